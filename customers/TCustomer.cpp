/*
 * A customer record whose groups come from a join through CustomerGroupsMM, sorted by group name
 * without regard to case. The join is built once, on first ask, and kept. Deleting a customer
 * removes its group links and its row in one transaction, then refreshes any groups already
 * loaded.
 */
#include "TCustomer.h"

#include "TCustomerGroups.h"

TCustomer::TCustomer(std::shared_ptr<TDataSet> table)
    : TRecord(std::move(table))
{
}

TCustomer::~TCustomer() = default;

TRef<TCustomerGroups> TCustomer::Groups()
{
    // The query binds the ID it has at that moment, and later calls reuse the same collection.
    if (!m_groups) {
        auto query = std::make_shared<TQuery>(
            DataSet()->DatabasePtr(),
            QStringLiteral("SELECT EmailGroups.* FROM EmailGroups JOIN CustomerGroupsMM"
                           " ON EmailGroups.EmailGroupID = CustomerGroupsMM.EmailGroupID"
                           " WHERE CustomerGroupsMM.CustomerID = ?1 ORDER BY EmailGroups.EmailGroupName COLLATE NOCASE"),
            QVariantList{qint64(ID())});
        m_groups = TRef<TCustomerGroups>(new TCustomerGroups(std::move(query)));
    }
    return m_groups;
}

TRef<TCollection> TCustomer::GroupsCollection()
{
    return Groups();
}

void TCustomer::Delete()
{
    TDatabase& db = DataSet()->Database();
    const qint64 id = ID();
    // Both deletes share one transaction, committed only after the record's own row is deleted.
    TTransaction transaction(db);
    db.Exec(QStringLiteral("DELETE FROM CustomerGroupsMM WHERE CustomerID = ?1"), {id});
    DeleteRecord();
    transaction.Commit();
    if (m_groups)
        m_groups->Refresh();
}

const TCustomer::Columns& TCustomer::Cols()
{
    // Built on the first call and shared by every customer, since a function-local static is made
    // once.
    static const Columns columns;
    return columns;
}
