/*
 * Builds the read-only line table of an order. Show refreshes the order's products and stores each
 * line as a QStringList of finished text in Column order, so data() only has to index into the
 * stored strings. The captions are language strings 5857 to 5863, one for each column.
 */
#include "TOrderLinesModel.h"

#include "TGlobalResourceManager.h"
#include "TOrder.h"

TOrderLinesModel::TOrderLinesModel(const TOrderFigures& figures, QObject* parent)
    : QAbstractTableModel(parent), m_figures(figures)
{
    Relabel();
}

void TOrderLinesModel::Relabel()
{
    m_captions.clear();
    // There are seven strings for seven columns: CodeColumn (0) takes 5857 and CustomFieldsColumn
    // (6) takes 5863.
    for (int string = 5857; string <= 5863; ++string)
        m_captions.append(LangStr(string));
    // The signal lets attached views repaint their captions after a language change.
    emit headerDataChanged(Qt::Horizontal, 0, CustomFieldsColumn);
}

void TOrderLinesModel::Show(TOrder* order)
{
    // The reset covers the whole rebuild. A null order leaves the table empty.
    beginResetModel();
    m_rows.clear();
    if (order) {
        TRef<TOrderProducts> lines = order->Products();
        lines->Refresh();
        for (int i = 0; i < lines->Count(); ++i) {
            TRef<TOrderProduct> line = lines->Items(i);
            // The rate is read once for both cells. An unreadable rate shows as "0%", and the
            // sub-total is then computed without tax.
            const std::optional<double> rate = line->ReadableTaxRate();
            m_rows.push_back({line->ProductCode(), line->Product(), m_figures.Currency(line->UnitPrice()),
                              m_figures.TaxRate(rate), QString::number(line->Quantity()),
                              m_figures.Currency(TOrderFigures::LineSubTotal(line->UnitPrice(), line->Quantity(), rate)),
                              line->CustomFields()});
        }
    }
    endResetModel();
}

int TOrderLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TOrderLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : CustomFieldsColumn + 1;
}

QVariant TOrderLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_rows[size_t(index.row())].value(index.column());
    // The price, tax, quantity and sub-total columns are right-aligned.
    if (role == Qt::TextAlignmentRole && index.column() >= PriceColumn && index.column() <= SubTotalColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant TOrderLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_captions.value(section);
    // Vertical headers number the lines from 1.
    return section + 1;
}
