#pragma once

#include "TOrderFigures.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class TOrder;

// The line grid of an order, read-only: product code, product, unit price
// without tax, tax rate, quantity, the line's sub-total with its tax, and the
// shopper's custom field choices. Filled from the order's lines when shown.
class TOrderLinesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { CodeColumn, ProductColumn, PriceColumn, TaxColumn, QuantityColumn, SubTotalColumn, CustomFieldsColumn };

    explicit TOrderLinesModel(const TOrderFigures& figures = TOrderFigures(), QObject* parent = nullptr);

    // The lines of the order; none for no order.
    void Show(TOrder* order);
    void Relabel();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TOrderFigures m_figures;
    std::vector<QStringList> m_rows;
    QStringList m_captions;
};
