#pragma once

#include "TCollection.h"
#include "TRecordDeclaration.h"

class TCustomer;
class TCustomers;

// One customer group: a row of "EmailGroups". Groups form a tree through
// their parent; a group is the unit of mass mailing.
class TCustomerGroup : public TRecord<TCustomerGroup>
{
public:
    explicit TCustomerGroup(std::shared_ptr<TDataSet> table);
    ~TCustomerGroup() override;

    quint32 ID() const { return Read(Cols().ID); }
    QString Name() const { return Read(Cols().Name); }
    void SetName(const QString& value) { Write(Cols().Name, value); }
    // 0 for a top-level group, whose parent column is empty.
    quint32 ParentGroupID() const;
    // 0 empties the column.
    void SetParentGroupID(qint64 id);

    // The group's customers by name, Z to A. Made on first request and kept
    // by the group, which reopens it when its membership changes here.
    TRef<TCustomers> Members();

    // Puts the customer into the group; a second time changes nothing.
    void AddMember(const TCustomer& customer);
    void RemoveMember(const TCustomer& customer);
    // Deletes the group and its memberships; its customers stay. Refuses with
    // language string 1279, and changes nothing, while it has sub-groups.
    void Delete();

    // The declared columns and properties, in their order.
    struct Columns : TRecordDeclaration
    {
        Columns() : TRecordDeclaration("TCustomerGroup", "EmailGroups") {}
        TColumn<quint32> ID{this, "ID", "EmailGroupID", P::Unsigned, ReadOnly};
        TColumn<QString> Name{this, "Name", "EmailGroupName", P::String};
        TColumn<qint64> ParentColumn{this, "ParentGroupID", "ParentGroupID", P::Unsigned, Unpublished};
        TPublished ParentGroupIDProperty{this, "ParentGroupID", "ParentGroupID", P::Unsigned, &TCustomerGroup::ParentGroupID,
                                         &TCustomerGroup::SetParentGroupID};
        TPublished SubGroupsProperty{this, "SubGroups", &TCustomerGroup::SubGroupsCollection};
        TPublished MembersProperty{this, "Members", &TCustomerGroup::MembersCollection};
    };
    static const Columns& Cols();

private:
    // Declared for the property list; sub-groups are found by the parent column.
    TRef<TCollection> SubGroupsCollection() { return TRef<TCollection>(); }
    TRef<TCollection> MembersCollection();
    void MembershipChanged();

    TRef<TCustomers> m_members;
};
