/*
 * Keeps the Categories table as an in-memory tree and serves it to Qt views as a one-column item
 * model. Load groups the rows by parent and attaches them downward from the hidden root m_root,
 * whose id is 0, and fills m_nodes with every attached id. Each model index carries its Node as
 * the internal pointer, and RowOf turns a node back into a row. A move runs Place, which changes
 * the children lists and tells the views, and then Renumber, which writes the result in one
 * transaction. Nodes are owned by their parent's children vector, and m_nodes only borrows them.
 */
#include "TCategoryTree.h"

#include "EQuorvisError.h"
#include "TGlobalResourceManager.h"

#include <QBrush>
#include <QFont>
#include <QMimeData>
#include <QSet>

const QString TCategoryTree::CategoryMimeType = QStringLiteral("application/x-quorvis-category");
const QString TCategoryTree::ProductsMimeType = QStringLiteral("application/x-quorvis-products");

namespace {

// Identifiers are decimal text in the table; the numeric index finds "05" as 5.
const QString WriteParentSql = QStringLiteral("UPDATE Categories SET ParentCategory = ?1 WHERE CAST(CategoryID AS INTEGER) = ?2");
const QString WriteOrderSql = QStringLiteral("UPDATE Categories SET CategoryOrder = ?1 WHERE CAST(CategoryID AS INTEGER) = ?2");
const QString WriteStatusSql = QStringLiteral("UPDATE Categories SET Status = ?1 WHERE CAST(CategoryID AS INTEGER) = ?2");

// The order a category gets from its position among its siblings.
constexpr int FirstOrder = 5;

} // namespace

TCategoryTree::TCategoryTree(std::shared_ptr<TDatabase> db, QObject* parent)
    : QAbstractItemModel(parent), m_db(std::move(db))
{
}

TCategoryTree::~TCategoryTree() = default;

void TCategoryTree::Load()
{
    struct Row
    {
        qint64 id;
        QString name;
        int status;
    };
    // Rows are keyed by parent id, with each list in the query's order, which becomes the sibling
    // order; key 0 collects the top level.
    QHash<qint64, QList<Row>> byParent;
    // Only the first row read for a numeric id is kept, so "5" and "05" become one category.
    QSet<qint64> seen;
    {
        // The "ParentIndex" order: by parent, then by CategoryOrder.
        TStatement rows(*m_db, QStringLiteral(
            "SELECT CAST(CategoryID AS INTEGER), CategoryName, TRIM(COALESCE(ParentCategory, '')), COALESCE(Status, 0) "
            "FROM Categories ORDER BY ParentCategory, CategoryOrder, rowid"));
        while (rows.Step()) {
            const qint64 id = rows.Int64(0);
            // A row without a usable identifier cannot be told apart from the top level.
            if (id <= 0 || seen.contains(id))
                continue;
            seen.insert(id);
            const QString parentText = rows.Value(2).toString();
            // An empty or NULL parent means the top level. Text that is not a number also gives 0
            // through toLongLong, so such a category lands at the top level too.
            const qint64 parentId = parentText.isEmpty() ? 0 : parentText.toLongLong();
            byParent[parentId].append({id, rows.Value(1).toString(), int(rows.Int64(3))});
        }
    }

    // The reset begins only once reading is done, so views keep the old tree until the new one is
    // built.
    beginResetModel();
    // Clearing the root's children destroys every old node, so m_nodes must be emptied with it.
    m_root.children.clear();
    m_nodes.clear();
    // Walked from the top level, each category once: parents that loop back
    // on themselves are never reached, so they cannot make the walk endless.
    std::vector<Node*> pending{&m_root};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        const auto it = byParent.constFind(node->id);
        if (it == byParent.constEnd())
            continue;
        for (const Row& row : *it) {
            if (m_nodes.contains(row.id))
                continue;
            auto child = std::make_unique<Node>();
            child->id = row.id;
            child->name = row.name;
            child->status = row.status;
            child->parent = node;
            m_nodes.insert(row.id, child.get());
            node->children.push_back(std::move(child));
        }
        // The stack hands out children in reverse order, which changes only the visiting order,
        // because each children list is already final.
        for (const auto& child : node->children)
            pending.push_back(child.get());
    }
    endResetModel();
}

// The root is not in m_nodes, so an id of 0 gives null here. Callers that mean the top level test
// for 0 themselves, as Children and AddNode do.
TCategoryTree::Node* TCategoryTree::Find(qint64 id) const
{
    return m_nodes.value(id, nullptr);
}

// Raises EQuorvisError for an id not in the tree before the calling move changes anything.
TCategoryTree::Node* TCategoryTree::Require(qint64 id) const
{
    Node* node = Find(id);
    if (!node)
        throw EQuorvisError(LangStr(1278));
    return node;
}

// Searches the parent's children one by one, so the node must not be the root, which has no
// parent.
int TCategoryTree::RowOf(const Node* node) const
{
    const auto& siblings = node->parent->children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == node)
            return int(i);
    return -1;
}

QModelIndex TCategoryTree::IndexOf(const Node* node) const
{
    if (!node || node == &m_root)
        return QModelIndex();
    // Place moves the owning pointer, not the Node, so this pointer survives moves. It is valid
    // only until RemoveNode or Load destroys the node.
    return createIndex(RowOf(node), 0, const_cast<Node*>(node));
}

QModelIndex TCategoryTree::IndexOf(qint64 id) const
{
    return IndexOf(Find(id));
}

qint64 TCategoryTree::IdAt(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer())->id : 0;
}

QString TCategoryTree::Name(qint64 id) const
{
    const Node* node = Find(id);
    return node ? node->name : QString();
}

bool TCategoryTree::Hidden(qint64 id) const
{
    const Node* node = Find(id);
    return node && node->status != 0;
}

qint64 TCategoryTree::ParentOf(qint64 id) const
{
    const Node* node = Find(id);
    return node && node->parent ? node->parent->id : 0;
}

QList<qint64> TCategoryTree::Children(qint64 parentId) const
{
    const Node* node = parentId == 0 ? &m_root : Find(parentId);
    QList<qint64> ids;
    if (node)
        for (const auto& child : node->children)
            ids.append(child->id);
    return ids;
}

qint64 TCategoryTree::First() const
{
    return m_root.children.empty() ? 0 : m_root.children.front()->id;
}

bool TCategoryTree::HasPreviousSibling(qint64 id) const
{
    const Node* node = Find(id);
    return node && RowOf(node) > 0;
}

bool TCategoryTree::HasNextSibling(qint64 id) const
{
    const Node* node = Find(id);
    return node && RowOf(node) + 1 < int(node->parent->children.size());
}

bool TCategoryTree::IsSelfOrDescendant(qint64 ancestor, qint64 id) const
{
    // Walks up the parent chain from id. With 3 > 7 > 9, IsSelfOrDescendant(3, 9) visits 9, 7 and
    // 3 and is true; IsSelfOrDescendant(9, 3) visits only 3 and is false.
    for (const Node* node = Find(id); node && node != &m_root; node = node->parent)
        if (node->id == ancestor)
            return true;
    return false;
}

void TCategoryTree::Place(Node* node, Node* newParent, int row)
{
    Node* oldParent = node->parent;
    const int oldRow = RowOf(node);
    // Within the same parent, size still counts the node, so the last row it can take is size - 1.
    // Under a new parent it may go after all size children.
    row = std::clamp(row, 0, int(newParent->children.size()) - (oldParent == newParent ? 1 : 0));
    if (oldParent == newParent && oldRow == row)
        return;
    // The views count the destination before the node leaves its place.
    const int destination = oldParent == newParent && row > oldRow ? row + 1 : row;
    // Example: with siblings A B C D, moving B from row 1 to row 2 gives A C B D. Qt counts the
    // destination with B still in place, which is before D at 3, hence row + 1. endMoveRows
    // follows only if beginMoveRows accepted the move.
    const bool told = beginMoveRows(IndexOf(oldParent), oldRow, oldRow, IndexOf(newParent), destination);
    std::unique_ptr<Node> owned = std::move(oldParent->children[size_t(oldRow)]);
    oldParent->children.erase(oldParent->children.begin() + oldRow);
    owned->parent = newParent;
    newParent->children.insert(newParent->children.begin() + row, std::move(owned));
    if (told)
        endMoveRows();
}

void TCategoryTree::Renumber(const Node* node)
{
    TTransaction transaction(*m_db);
    // The parent is written as decimal text; a top-level node gets "0", which Load reads back as
    // the top level.
    m_db->Cached(WriteParentSql).Execute({QString::number(node->parent->id), node->id});
    auto order = m_db->Cached(WriteOrderSql);
    const auto& siblings = node->parent->children;
    // Sibling orders become 5, 6, 7 and so on by position. The siblings the node left keep their
    // old orders, and the gap does not change their relative order.
    for (size_t i = 0; i < siblings.size(); ++i)
        order.Execute({qint64(i) + FirstOrder, siblings[i]->id});
    m_db->TouchData();
    transaction.Commit();
}

void TCategoryTree::MoveUp(qint64 id)
{
    Node* node = Require(id);
    const int row = RowOf(node);
    if (row == 0)
        return;
    Place(node, node->parent, row - 1);
    Renumber(node);
}

void TCategoryTree::MoveDown(qint64 id)
{
    Node* node = Require(id);
    const int row = RowOf(node);
    if (row + 1 >= int(node->parent->children.size()))
        return;
    Place(node, node->parent, row + 1);
    Renumber(node);
}

void TCategoryTree::MoveUpLevel(qint64 id)
{
    Node* node = Require(id);
    Node* parent = node->parent;
    if (parent == &m_root)
        return;
    // The parent's row in the grandparent puts the node just before its old parent.
    Place(node, parent->parent, RowOf(parent));
    Renumber(node);
}

void TCategoryTree::MakeTopLevel(qint64 id)
{
    Node* node = Require(id);
    if (node->parent == &m_root)
        return;
    Node* ancestor = node->parent;
    // With 3 > 7 > 9, MakeTopLevel(9) climbs from 7 to 3 and places 9 just before 3 at the top
    // level.
    while (ancestor->parent != &m_root)
        ancestor = ancestor->parent;
    Place(node, &m_root, RowOf(ancestor));
    // The top level is renumbered too, so that the place shown is the place
    // the category keeps when the tree is read again.
    Renumber(node);
}

void TCategoryTree::MoveBefore(qint64 id, qint64 targetId)
{
    Node* node = Require(id);
    Node* target = Require(targetId);
    // Also refuses a drop onto itself, since an id counts as its own descendant.
    if (IsSelfOrDescendant(id, targetId))
        throw EQuorvisError(LangStr(5010));
    Node* parent = target->parent;
    int row = RowOf(target);
    // Example: with A B C D, moving A before C turns C's row 2 into 1, and inserting A at row 1 of
    // B C D gives B A C D.
    if (node->parent == parent && RowOf(node) < row)
        --row; // counted without the node itself
    Place(node, parent, row);
    Renumber(node);
}

void TCategoryTree::MoveInto(qint64 id, qint64 targetId)
{
    Node* node = Require(id);
    Node* target = Require(targetId);
    if (IsSelfOrDescendant(id, targetId))
        throw EQuorvisError(LangStr(5010));
    // When the target is already the node's parent, the clamp in Place turns size into size - 1,
    // so the node moves to the end.
    Place(node, target, int(target->children.size()));
    Renumber(node);
}

bool TCategoryTree::ToggleHidden(qint64 id)
{
    Node* node = Require(id);
    // Any hidden state is shown again, not only status 1: a category hidden
    // by another value could otherwise never be shown from here.
    const int status = node->status != 0 ? 0 : 1;
    // The loop is indexed because push_back can reallocate the vector. Each pass appends the
    // children of the node at i, so the whole subtree is collected in breadth-first order.
    std::vector<Node*> subtree{node};
    for (size_t i = 0; i < subtree.size(); ++i)
        for (const auto& child : subtree[i]->children)
            subtree.push_back(child.get());
    {
        // The store is written before the nodes, so if a write throws, the model keeps its old
        // status.
        TTransaction transaction(*m_db);
        auto write = m_db->Cached(WriteStatusSql);
        for (const Node* n : subtree)
            write.Execute({status, n->id});
        m_db->TouchData();
        transaction.Commit();
    }
    for (Node* n : subtree) {
        n->status = status;
        const QModelIndex index = IndexOf(n);
        emit dataChanged(index, index);
    }
    return status != 0;
}

void TCategoryTree::AddNode(qint64 id, const QString& name, qint64 parentId, int status)
{
    if (m_nodes.contains(id))
        return;
    // An unknown parent raises before anything changes; a known id returns above without writing.
    Node* parent = parentId == 0 ? &m_root : Require(parentId);
    auto node = std::make_unique<Node>();
    node->id = id;
    node->name = name;
    node->status = status;
    node->parent = parent;
    Node* added = node.get();
    const int row = int(parent->children.size());
    beginInsertRows(IndexOf(parent), row, row);
    parent->children.push_back(std::move(node));
    m_nodes.insert(id, added);
    endInsertRows();
    Renumber(added);
}

void TCategoryTree::Rename(qint64 id, const QString& name)
{
    Node* node = Require(id);
    // Changes only the model; nothing is written to the store.
    node->name = name;
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index);
}

void TCategoryTree::Forget(const Node* node)
{
    // Works depth-first, so every id below the node leaves m_nodes too. This must run before the
    // erase that destroys these nodes.
    for (const auto& child : node->children)
        Forget(child.get());
    m_nodes.remove(node->id);
}

void TCategoryTree::RemoveNode(qint64 id)
{
    Node* node = Find(id);
    if (!node)
        return;
    Node* parent = node->parent;
    const int row = RowOf(node);
    beginRemoveRows(IndexOf(parent), row, row);
    Forget(node);
    // Erasing the owning pointer destroys the whole subtree.
    parent->children.erase(parent->children.begin() + row);
    endRemoveRows();
}

QModelIndex TCategoryTree::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    const Node* node = parent.isValid() ? static_cast<Node*>(parent.internalPointer()) : &m_root;
    if (row >= int(node->children.size()))
        return QModelIndex();
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex TCategoryTree::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    return IndexOf(static_cast<Node*>(child.internalPointer())->parent);
}

int TCategoryTree::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const Node* node = parent.isValid() ? static_cast<Node*>(parent.internalPointer()) : &m_root;
    return int(node->children.size());
}

int TCategoryTree::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TCategoryTree::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Node* node = static_cast<Node*>(index.internalPointer());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->name;
    case IdRole:
        return node->id;
    case HiddenRole:
        return node->status != 0;
    case Qt::FontRole:
        // Hidden rows show in grey italics, while shown rows keep the view's defaults.
        if (node->status != 0) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return QVariant();
    case Qt::ForegroundRole:
        return node->status != 0 ? QVariant(QBrush(Qt::gray)) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags TCategoryTree::flags(const QModelIndex& index) const
{
    // The empty area of the view accepts drops, which there stand for the top level.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList TCategoryTree::mimeTypes() const
{
    return {CategoryMimeType, ProductsMimeType};
}

QMimeData* TCategoryTree::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty() || !indexes.first().isValid())
        return nullptr;
    auto* mime = new QMimeData;
    // Only the first index is packed, as its id in decimal text, so a drag carries one category.
    mime->setData(CategoryMimeType, QByteArray::number(IdAt(indexes.first())));
    return mime;
}
