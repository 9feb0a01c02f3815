#pragma once

#include "TOrders.h"

#include <QTreeWidget>

#include <optional>

// The group tree of the orders window: all orders, today's orders, the
// incomplete and the completed ones. Orders dragged from the grid may be
// dropped on the incomplete or the completed group, which gives them that
// status; the other two groups only filter and refuse a drop.
class TOrderGroupTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TOrderGroupTree(QWidget* parent = nullptr);

    QTreeWidgetItem* Node(TOrderGroup group) const;
    TOrderGroup Group(const QTreeWidgetItem* node) const;
    TOrderGroup SelectedGroup() const;
    void Relabel();

signals:
    // Orders dropped on the node of a status.
    void OrdersDropped(const QList<quint32>& numbers, quint32 status);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The status a drop at that point gives; nothing over the other nodes.
    std::optional<quint32> StatusAt(const QPoint& position) const;
};
