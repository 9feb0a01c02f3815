#pragma once

#include "TGridColumns.h"
#include "TOrderFigures.h"

class TOrders;

// The orders grid: number, date, status, customer, e-mail, phone and total of
// each order of the collection (after its filter). The status shows as its
// text and takes either text or 0 and 1 when edited, and is stored at once;
// rows can be dragged onto a group, carrying their order numbers.
class TOrderGridModel : public TGridColumns
{
    Q_OBJECT

public:
    static constexpr const char* MimeType = "application/x-quorvis-order-numbers";
    enum Column { NumberColumn, DateColumn, StatusColumn, CustomerColumn, EmailColumn, PhoneColumn, TotalColumn };

    explicit TOrderGridModel(TOrders* orders, const TOrderFigures& figures = TOrderFigures(), QObject* parent = nullptr);

    // Sets the column captions from the language library.
    void Relabel();
    // The order number of a row; 0 when there is none.
    quint32 OrderNumber(int row) const;
    // The row of an order; -1 when the collection does not show it.
    int RowOf(quint32 number) const;
    // Sets the status of an order and saves it (language strings 1330, 1331
    // or the number itself); false when the value is no status.
    bool SetStatus(int row, const QVariant& value);

    // The order numbers a drag carries.
    static QList<quint32> NumbersIn(const QMimeData* data);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    QVariant Raw(int row, const QString& field) const;

    TOrders* m_orders;
    TOrderFigures m_figures;
};
