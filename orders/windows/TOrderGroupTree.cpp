/*
 * Shows the four order groups as top-level nodes, each tagged with its TOrderGroup in UserRole,
 * and accepts dropped order numbers from the grid. Entering accepts any drag that carries numbers.
 * Moving and dropping accept only over the Incomplete or Completed node. A drop emits
 * OrdersDropped with the numbers and that node's status, and the receiver applies the change.
 */
#include "TOrderGroupTree.h"

#include "TGlobalResourceManager.h"
#include "TOrderGridModel.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

TOrderGroupTree::TOrderGroupTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    // Nodes are created in enum order, so Node indexes by the enum value and Relabel maps node i
    // to string 1326+i, from All (1326) to Completed (1329).
    for (TOrderGroup group : {TOrderGroup::All, TOrderGroup::Today, TOrderGroup::Incomplete, TOrderGroup::Completed}) {
        auto* node = new QTreeWidgetItem(this);
        node->setData(0, Qt::UserRole, int(group));
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    Relabel();
    // The All group starts selected.
    setCurrentItem(Node(TOrderGroup::All));
}

void TOrderGroupTree::Relabel()
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setText(0, LangStr(1326 + i));
}

QTreeWidgetItem* TOrderGroupTree::Node(TOrderGroup group) const
{
    return topLevelItem(int(group));
}

TOrderGroup TOrderGroupTree::Group(const QTreeWidgetItem* node) const
{
    // A null node counts as All.
    return node ? TOrderGroup(node->data(0, Qt::UserRole).toInt()) : TOrderGroup::All;
}

TOrderGroup TOrderGroupTree::SelectedGroup() const
{
    return Group(currentItem());
}

std::optional<quint32> TOrderGroupTree::StatusAt(const QPoint& position) const
{
    const QTreeWidgetItem* node = itemAt(position);
    if (!node)
        return std::nullopt;
    switch (Group(node)) {
    case TOrderGroup::Incomplete:
        return OrderStatus::Incomplete;
    case TOrderGroup::Completed:
        return OrderStatus::Completed;
    default:
        return std::nullopt;
    }
}

void TOrderGroupTree::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering is accepted over any node, so that move events follow; dragMoveEvent then decides
    // for each position.
    if (!TOrderGridModel::NumbersIn(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TOrderGroupTree::dragMoveEvent(QDragMoveEvent* event)
{
    if (StatusAt(event->position().toPoint()) && !TOrderGridModel::NumbersIn(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TOrderGroupTree::dropEvent(QDropEvent* event)
{
    // The node is checked again at the drop point, since the last move event may have been over
    // another place.
    const std::optional<quint32> status = StatusAt(event->position().toPoint());
    const QList<quint32> numbers = TOrderGridModel::NumbersIn(event->mimeData());
    if (!status || numbers.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit OrdersDropped(numbers, *status);
}
