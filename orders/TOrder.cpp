/*
 * Reads and writes one CustomerOrders row through TRecord. The order number is kept as text in
 * OrderNumber: ID parses it back, and SetID checks its range before writing it. The lines and
 * payment details are collections over their own tables. Each is made on first request from the
 * order's number and kept in a member. Delete removes both, together with the row, in one
 * transaction.
 */
#include "TOrder.h"

#include "TGlobalResourceManager.h"
#include "TValueText.h"

#include <limits>

TOrder::TOrder(std::shared_ptr<TDataSet> table)
    : TRecord(std::move(table))
{
}

TOrder::~TOrder() = default;

quint32 TOrder::ID() const
{
    // A value that is not a number, or is outside the quint32 range, gives 0. For example, "-3"
    // gives 0, and "4294967296" is one above the largest, so it gives 0.
    const std::optional<qint64> number = ValueText::Integer(GetString(QStringLiteral("OrderNumber")));
    if (!number || *number < 0 || *number > qint64(std::numeric_limits<quint32>::max()))
        return 0;
    return quint32(*number);
}

void TOrder::SetID(qint64 number)
{
    constexpr qint64 largest = std::numeric_limits<quint32>::max();
    if (number < 1 || number > largest)
        throw EQuorvisError(LangStr(5008).arg(number).arg(QStringLiteral("ID")).arg(largest));
    SetValue(QStringLiteral("OrderNumber"), QString::number(number));
}

TRef<TOrderProducts> TOrder::Products()
{
    if (!m_products) {
        auto table = std::make_shared<TTable>(DataSet()->DatabasePtr(), QStringLiteral("CustomerOrderProducts"));
        // The collection is bound to the number ID() returns at this first call, and the member
        // keeps it afterwards.
        m_products = TRef<TOrderProducts>(new TOrderProducts(std::move(table), ID()));
    }
    return m_products;
}

TRef<TOrderProperties> TOrder::Properties()
{
    if (!m_properties) {
        auto table = std::make_shared<TTable>(DataSet()->DatabasePtr(), QStringLiteral("OrderProperties"));
        m_properties = TRef<TOrderProperties>(new TOrderProperties(std::move(table), ID()));
    }
    return m_properties;
}

void TOrder::Delete()
{
    TDatabase& db = DataSet()->Database();
    const quint32 number = ID();
    TTransaction transaction(db);
    // The lines are matched on the number bound as text, and the properties on the number bound as
    // an integer.
    db.Exec(QStringLiteral("DELETE FROM CustomerOrderProducts WHERE OrderNumber = ?1"), {QString::number(number)});
    db.Exec(QStringLiteral("DELETE FROM OrderProperties WHERE intOrderId = ?1"), {qint64(number)});
    DeleteRecord();
    // Commit comes only after all three deletions, so the lines, the properties and the row are
    // committed together.
    transaction.Commit();
    // The kept collections are refreshed after the commit, so they stop showing the rows just
    // deleted.
    if (m_products)
        m_products->Refresh();
    if (m_properties)
        m_properties->Refresh();
}

const TOrder::Columns& TOrder::Cols()
{
    // A function-local static, built once on the first call and shared by every later one.
    static const Columns columns;
    return columns;
}
