#include "TCustomerGroups.h"

#include "TIdentifiers.h"

#include <QHash>
#include <QSet>

TRef<TCustomerGroup> TCustomerGroups::NewGroup()
{
    return StaticRefCast<TCustomerGroup>(NewRecordBase(IdentifierKinds::EmailGroups));
}

namespace {

struct TGroupRow
{
    quint32 id;
    QString name;
};

void AddChildren(TGroupNode& node, const QHash<qint64, QList<TGroupRow>>& byParent, QSet<quint32>& placed)
{
    for (const TGroupRow& row : byParent.value(node.id)) {
        // A group is placed once, whatever the stored parents say.
        if (placed.contains(row.id))
            continue;
        placed.insert(row.id);
        TGroupNode child{row.id, row.name, {}};
        AddChildren(child, byParent, placed);
        node.children.append(std::move(child));
    }
}

} // namespace

QList<TGroupNode> TCustomerGroups::Tree() const
{
    if (!DataSet())
        return {};
    // Top-level groups have an empty parent; one stored as 0 names no group
    // either and is shown at the top as well.
    TStatement statement(DataSet()->Database(),
                         QStringLiteral("SELECT EmailGroupID, EmailGroupName, COALESCE(ParentGroupID, 0) FROM EmailGroups"
                                        " ORDER BY EmailGroupName COLLATE NOCASE, EmailGroupID"));
    QHash<qint64, QList<TGroupRow>> byParent;
    while (statement.Step()) {
        const qint64 id = statement.Int64(0);
        if (id <= 0)
            continue;
        byParent[statement.Int64(2)].append({quint32(id), statement.Value(1).toString()});
    }
    TGroupNode root;
    QSet<quint32> placed;
    AddChildren(root, byParent, placed);
    return root.children;
}
