#pragma once

#include "TProducts.h"
#include "TRef.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

#include <vector>

// The product grid of the catalogue window: the chosen columns of the
// products collection (filtered to a category and sorted by the window), with
// the tax shown by its name, prices with the regional decimal separator, and
// the selected rows dragged as product identifiers (onto the category tree,
// or onto another row to reorder).
class TProductGrid : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Code, Name, Price, Tax, Weight, Enabled, DetailPage, ColumnCount };

    explicit TProductGrid(TRef<TProducts> products, QObject* parent = nullptr);

    // The tax names by TaxID, read again (the grid shows a product's tax by name).
    void SetTaxNames(QHash<qint64, QString> names);
    // The column captions, in Column order.
    void SetCaptions(const QStringList& captions);
    // The product identifier of a row; 0 when there is none.
    qint64 ProductID(int row) const;
    // The row of a product; -1 when the grid does not show it.
    int RowOf(qint64 productId) const;
    // A cell as the merchant sees it (the spreadsheet export writes the same).
    QVariant Cell(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

private:
    int Field(Column column) const;
    QVariant Raw(int row, Column column) const;

    TRef<TProducts> m_products;
    QHash<qint64, QString> m_taxNames;
    QStringList m_captions;
    mutable std::vector<int> m_fields; // dataset field index by column
};
