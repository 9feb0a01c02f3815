/*
 * A tree widget of customer groups in which each node holds a number in the marker role, and a
 * node whose number is above 0 is a group. The tree sorts its nodes by their text and never starts
 * a drag itself. It accepts a drop only when the drag carries the customer card format and only
 * onto a group node. On a drop it parses the card's data as a customer ID and emits
 * CustomerDropped, leaving any change of membership to whatever receives that signal. AddGroups
 * builds nested nodes recursively from TGroupNode lists, and all of those nodes share one icon.
 */
#include "TGroupTree.h"

#include "TCustomerCardView.h"
#include "TCustomerLook.h"
#include "TWindowKit.h"

#include <QDragEnterEvent>
#include <QMimeData>

namespace {

// Both pictures are added at 16 and 32 pixels, so Qt can pick either size. Because the open
// picture goes to the Selected mode, a selected node shows it.
QIcon GroupIcon()
{
    // Closed, and open while the node is selected.
    QIcon icon;
    const QIcon closed = TCustomerIcons::Group();
    const QIcon open = TCustomerIcons::GroupOpen();
    for (const int size : {16, 32}) {
        icon.addPixmap(closed.pixmap(size, size), QIcon::Normal);
        icon.addPixmap(open.pixmap(size, size), QIcon::Selected);
    }
    return icon;
}

} // namespace

// Because sorting is on from construction, each node added later takes its place among its
// siblings in ascending order of its text.
TGroupTree::TGroupTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
}

qint64 TGroupTree::Marker(const QTreeWidgetItem* item)
{
    // Both a null item and an item with no marker data give 0, since an empty QVariant converts to
    // 0.
    return item ? item->data(0, MarkerRole).toLongLong() : 0;
}

QTreeWidgetItem* TGroupTree::NodeOf(qint64 marker) const
{
    // This visits every node, depth first, and returns the first node whose marker matches. It
    // returns nullptr when none matches. The const_cast is there because the iterator takes a
    // non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<TGroupTree*>(this)); *it; ++it)
        if (Marker(*it) == marker)
            return *it;
    return nullptr;
}

qint64 TGroupTree::SelectedMarker() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // When several nodes are selected, only the first one counts. When none is selected the result
    // is 0.
    return selected.isEmpty() ? 0 : Marker(selected.first());
}

QTreeWidgetItem* TGroupTree::NewGroupNode(QTreeWidgetItem* parent, quint32 id, const QString& name)
{
    // The icon is built on the first call and then shared by every node. The ID is stored as
    // qint64 so that it compares directly with the negative markers.
    static const QIcon icon = GroupIcon();
    auto* node = new QTreeWidgetItem(parent, QStringList{name});
    node->setData(0, MarkerRole, qint64(id));
    node->setIcon(0, icon);
    return node;
}

void TGroupTree::AddGroups(QTreeWidgetItem* parent, const QList<TGroupNode>& groups)
{
    // Each group's children go under the node just created for that group, so the nodes nest as
    // deeply as the data does. An empty list adds nothing.
    for (const TGroupNode& group : groups)
        AddGroups(NewGroupNode(parent, group.id, group.name), group.children);
}

QTreeWidgetItem* TGroupTree::GroupNodeAt(const QPoint& point) const
{
    QTreeWidgetItem* item = itemAt(point);
    // Only a node with a marker above 0 is a target. Empty space and the marker nodes at or below
    // 0 (for example -1 or -2) give nullptr.
    return Marker(item) > 0 ? item : nullptr;
}

void TGroupTree::dragEnterEvent(QDragEnterEvent* event)
{
    // The drag is entered on the data format alone. The check of the node under the cursor happens
    // on every move.
    if (event->mimeData()->hasFormat(QString::fromLatin1(TCustomerCardView::MimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TGroupTree::dragMoveEvent(QDragMoveEvent* event)
{
    // Ignoring the move over a non-group node shows the no-drop cursor there.
    if (event->mimeData()->hasFormat(QString::fromLatin1(TCustomerCardView::MimeType))
        && GroupNodeAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TGroupTree::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* node = GroupNodeAt(event->position().toPoint());
    const QByteArray data = event->mimeData()->data(QString::fromLatin1(TCustomerCardView::MimeType));
    if (!node || data.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The data is read as a decimal number. For example, a payload of "42" sends 42.
    emit CustomerDropped(node, data.toUInt());
}
