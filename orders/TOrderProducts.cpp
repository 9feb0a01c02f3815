#include "TOrderProducts.h"

namespace {

std::shared_ptr<TDataSet> OfOrder(std::shared_ptr<TDataSet> table, quint32 orderNumber)
{
    // The column holds the number as text; the value is bound, never spliced in.
    if (table)
        table->SetFilter(QStringLiteral("OrderNumber = ?1"), {QString::number(orderNumber)});
    return table;
}

} // namespace

TOrderProducts::TOrderProducts(std::shared_ptr<TDataSet> table, quint32 orderNumber)
    : TCollectionOf(OfOrder(std::move(table), orderNumber)), m_orderNumber(orderNumber)
{
}

TRef<TOrderProduct> TOrderProducts::Add()
{
    TRef<TOrderProduct> line = StaticRefCast<TOrderProduct>(AppendBase());
    line->SetOrderNumber(m_orderNumber);
    return line;
}
