#pragma once

#include "TDatabase.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// The category tree of the catalogue window: every category reachable from
// the top level, each under its parent in the order of CategoryOrder. It is
// the model the window's tree shows, and it carries out the moves the
// merchant makes in it, writing each into the store at once: the parent of
// the moved category and the order of its new siblings (their position plus
// 5). It knows nothing of windows: the questions a drop asks are the window's.
class TCategoryTree : public QAbstractItemModel
{
    Q_OBJECT

public:
    static constexpr int IdRole = Qt::UserRole + 1;
    static constexpr int HiddenRole = Qt::UserRole + 2;
    // What a dragged category carries: its identifier as decimal text.
    static const QString CategoryMimeType;
    // What dragged products carry: their identifiers, one a line.
    static const QString ProductsMimeType;

    explicit TCategoryTree(std::shared_ptr<TDatabase> db, QObject* parent = nullptr);
    ~TCategoryTree() override;

    // Reads the tree again from the store. A category whose parent chain never
    // reaches the top level (a damaged store) is left out rather than looped over.
    void Load();

    bool Contains(qint64 id) const { return m_nodes.contains(id); }
    QModelIndex IndexOf(qint64 id) const;
    // 0 for an invalid index.
    qint64 IdAt(const QModelIndex& index) const;
    QString Name(qint64 id) const;
    bool Hidden(qint64 id) const;
    // 0 for a top-level category.
    qint64 ParentOf(qint64 id) const;
    // The children of a category, or the top level for 0, in their order.
    QList<qint64> Children(qint64 parentId) const;
    // The first top-level category; 0 when there is none.
    qint64 First() const;
    int Count() const { return int(m_nodes.size()); }

    bool HasPreviousSibling(qint64 id) const;
    bool HasNextSibling(qint64 id) const;
    bool HasParent(qint64 id) const { return ParentOf(id) != 0; }
    // Whether `id` is `ancestor` itself or lies anywhere below it: a category
    // dropped there would become its own ancestor.
    bool IsSelfOrDescendant(qint64 ancestor, qint64 id) const;

    // The moves of the window's buttons, menus and drops. Each writes the
    // moved category's parent and renumbers its new siblings; a move that
    // would put a category inside its own subtree raises EQuorvisError (5010)
    // and changes nothing.
    void MoveUp(qint64 id);
    void MoveDown(qint64 id);
    // Out of its parent, just before it.
    void MoveUpLevel(qint64 id);
    // Just before its top-level ancestor.
    void MakeTopLevel(qint64 id);
    // Just before the target, among the target's siblings.
    void MoveBefore(qint64 id, qint64 targetId);
    // Last among the target's children.
    void MoveInto(qint64 id, qint64 targetId);

    // Hides the category and everything below it, or shows them all again
    // when it is hidden now. Returns whether they are hidden afterwards.
    bool ToggleHidden(qint64 id);

    // A category just saved by its dialog: shown last under its parent (0: at
    // the top level), and its siblings renumbered.
    void AddNode(qint64 id, const QString& name, qint64 parentId, int status);
    void Rename(qint64 id, const QString& name);
    // Takes the category and everything below it out of the tree (the store
    // is its caller's).
    void RemoveNode(qint64 id);

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

private:
    struct Node
    {
        qint64 id = 0;
        QString name;
        int status = 0;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };

    Node* Find(qint64 id) const;
    Node* Require(qint64 id) const;
    int RowOf(const Node* node) const;
    QModelIndex IndexOf(const Node* node) const;
    // Moves the node to `row` of the new parent's children (counted without
    // the node itself), telling the views.
    void Place(Node* node, Node* newParent, int row);
    // Writes the node's parent and its siblings' order into the store.
    void Renumber(const Node* node);
    void Forget(const Node* node);

    std::shared_ptr<TDatabase> m_db;
    Node m_root;
    QHash<qint64, Node*> m_nodes;
};
