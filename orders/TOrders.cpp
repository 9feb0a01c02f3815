/*
 * Creates orders in the collection, finds them by number and filters them by group; every filter
 * binds its values as parameters.
 */
#include "TOrders.h"

#include "TDataSet.h"

TRef<TOrder> TOrders::Add()
{
    TRef<TOrder> order = StaticRefCast<TOrder>(AppendBase());
    // New orders start as Incomplete.
    order->SetStatus(OrderStatus::Incomplete);
    return order;
}

TRef<TOrder> TOrders::FindByNumber(quint32 number)
{
    // The search looks for the number as decimal text in IdColumn; 0 is never searched for.
    if (!DataSet() || number == 0 || !DataSet()->Locate(IdColumn(), QString::number(number)))
        return TRef<TOrder>();
    return CurrentItem();
}

void TOrders::ShowGroup(TOrderGroup group, QDate today)
{
    switch (group) {
    case TOrderGroup::All:
        SetFilter(QString());
        break;
    case TOrderGroup::Today:
        // Dates are stored as ISO text, which orders as the dates do.
        SetFilter(QStringLiteral("DateAndTime >= ?1"), {FieldStorage::DateTimeText(QDateTime(today, QTime(0, 0)))});
        break;
    case TOrderGroup::Incomplete:
        SetFilter(QStringLiteral("OrderStatus = ?1"), {qint64(OrderStatus::Incomplete)});
        break;
    case TOrderGroup::Completed:
        SetFilter(QStringLiteral("OrderStatus = ?1"), {qint64(OrderStatus::Completed)});
        break;
    }
}
