/*
 * Wraps one customer-group row. Members come from a join query that is built once and cached in
 * m_members. AddMember and RemoveMember edit the CustomerGroupsMM link table and then refresh that
 * cache. Delete removes the link rows and the record in one transaction, and refuses first when
 * any group names this one as its parent.
 */
#include "TCustomerGroup.h"

#include "TCustomer.h"
#include "TCustomers.h"
#include "TGlobalResourceManager.h"

TCustomerGroup::TCustomerGroup(std::shared_ptr<TDataSet> table)
    : TRecord(std::move(table))
{
}

TCustomerGroup::~TCustomerGroup() = default;

quint32 TCustomerGroup::ParentGroupID() const
{
    return StoredUnsigned(Read(Cols().ParentColumn));
}

void TCustomerGroup::SetParentGroupID(qint64 id)
{
    // A top-level group stores an empty parent rather than 0, so SetValue writes a null QVariant,
    // which the typed Write cannot do. Tree shows either form at the top.
    if (id == 0)
        SetValue(Cols().ParentColumn.Name(), QVariant());
    else
        Write(Cols().ParentColumn, id);
}

TRef<TCustomers> TCustomerGroup::Members()
{
    // The group's ID is bound into the query at its first call. Later changes reach the cache only
    // through MembershipChanged.
    if (!m_members) {
        // Equal names keep the order in which the customers were added.
        auto query = std::make_shared<TQuery>(
            DataSet()->DatabasePtr(),
            QStringLiteral("SELECT Customers.* FROM Customers JOIN CustomerGroupsMM"
                           " ON Customers.CustomerID = CustomerGroupsMM.CustomerID"
                           " WHERE CustomerGroupsMM.EmailGroupID = ?1"
                           " ORDER BY Customers.CustomerName COLLATE NOCASE DESC, Customers.CustomerID"),
            QVariantList{qint64(ID())});
        m_members = TRef<TCustomers>(new TCustomers(std::move(query)));
    }
    return m_members;
}

TRef<TCollection> TCustomerGroup::MembersCollection()
{
    return Members();
}

void TCustomerGroup::MembershipChanged()
{
    // Nothing to do when Members was never asked for, because its first call reads the table
    // afresh anyway.
    if (m_members)
        m_members->Refresh();
}

void TCustomerGroup::AddMember(const TCustomer& customer)
{
    TDatabase& db = DataSet()->Database();
    const QVariantList pair{qint64(customer.ID()), qint64(ID())};
    TTransaction transaction(db);
    // The count runs in the same transaction as the insert, so the pair is never stored twice.
    // Example: adding customer 5 to group 3 a second time finds count 1 and inserts nothing.
    const qint64 count =
        db.Scalar(QStringLiteral("SELECT COUNT(*) FROM CustomerGroupsMM WHERE CustomerID = ?1 AND EmailGroupID = ?2"), pair)
            .toLongLong();
    if (count > 0)
        return;
    db.Exec(QStringLiteral("INSERT INTO CustomerGroupsMM (CustomerID, EmailGroupID) VALUES (?1, ?2)"), pair);
    transaction.Commit();
    // The cached members are refreshed only after the commit, so they see the new row.
    MembershipChanged();
}

void TCustomerGroup::RemoveMember(const TCustomer& customer)
{
    DataSet()->Database().Exec(QStringLiteral("DELETE FROM CustomerGroupsMM WHERE CustomerID = ?1 AND EmailGroupID = ?2"),
                               {qint64(customer.ID()), qint64(ID())});
    MembershipChanged();
}

void TCustomerGroup::Delete()
{
    TDatabase& db = DataSet()->Database();
    const qint64 id = ID();
    TTransaction transaction(db);
    // The sub-group check comes before any delete, so a refusal leaves both the links and the
    // record as they were.
    const qint64 subGroups =
        db.Scalar(QStringLiteral("SELECT COUNT(*) FROM EmailGroups WHERE ParentGroupID = ?1"), {id}).toLongLong();
    if (subGroups > 0)
        throw EQuorvisError(LangStr(1279));
    // The link rows go first. Both deletions are committed together.
    db.Exec(QStringLiteral("DELETE FROM CustomerGroupsMM WHERE EmailGroupID = ?1"), {id});
    DeleteRecord();
    transaction.Commit();
}

const TCustomerGroup::Columns& TCustomerGroup::Cols()
{
    // Built once, on the first call, and shared by every later call.
    static const Columns columns;
    return columns;
}
