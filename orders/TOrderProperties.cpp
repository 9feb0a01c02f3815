/*
 * Narrows the property table to the rows of one order by binding the order number to intOrderId,
 * and stamps that number on every property it adds.
 */
#include "TOrderProperties.h"

namespace {

std::shared_ptr<TDataSet> OfOrder(std::shared_ptr<TDataSet> table, quint32 orderNumber)
{
    // The number is bound as an integer, matching the column's qint64 declaration.
    if (table)
        table->SetFilter(QStringLiteral("intOrderId = ?1"), {qint64(orderNumber)});
    return table;
}

} // namespace

TOrderProperties::TOrderProperties(std::shared_ptr<TDataSet> table, quint32 orderNumber)
    : TCollectionOf(OfOrder(std::move(table), orderNumber)), m_orderNumber(orderNumber)
{
}

TRef<TOrderProperty> TOrderProperties::Add()
{
    TRef<TOrderProperty> property = StaticRefCast<TOrderProperty>(AppendBase());
    property->SetOrderNumber(m_orderNumber);
    return property;
}
