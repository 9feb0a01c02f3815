#pragma once

#include "TCollection.h"
#include "TCustomerGroup.h"

#include <QList>
#include <QString>

// One group in the group tree, with the groups below it.
struct TGroupNode
{
    quint32 id = 0;
    QString name;
    QList<TGroupNode> children;
};

// Customer groups: all of them (the application object's shared collection)
// or those of one customer.
class TCustomerGroups : public TCollectionOf<TCustomerGroup>
{
public:
    using TCollectionOf::TCollectionOf;

    // A new top-level group numbered after the highest one (and recorded in
    // "EmailGroupsGen" when saved), in insert state; the caller sets it and saves.
    TRef<TCustomerGroup> NewGroup();

    // The groups reachable from the top level (an empty parent), each under
    // its parent, as the windows show them. A group whose parent is missing
    // is left out with everything below it. Reads the table afresh; the
    // collection's cursor and filter stay as they are.
    QList<TGroupNode> Tree() const;

protected:
    QString IdColumn() const override { return QStringLiteral("EmailGroupID"); }
};
