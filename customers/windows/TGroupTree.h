#pragma once

#include "TCustomerGroups.h"

#include <QTreeWidget>

// A tree of customer groups. Every node carries a marker (Qt::UserRole): the
// group's ID, or for the nodes above the groups a number of 0 or below. Only
// group nodes take a dropped customer card.
class TGroupTree : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr int MarkerRole = Qt::UserRole;
    static constexpr qint64 AllCustomersMarker = -1;
    static constexpr qint64 GroupsMarker = -2;
    static constexpr qint64 NoParentMarker = -3;

    explicit TGroupTree(QWidget* parent = nullptr);

    static qint64 Marker(const QTreeWidgetItem* item);
    QTreeWidgetItem* NodeOf(qint64 marker) const;
    qint64 SelectedMarker() const;
    // A node with the group icons (closed, and open when selected).
    static QTreeWidgetItem* NewGroupNode(QTreeWidgetItem* parent, quint32 id, const QString& name);
    // Adds the groups under the parent node, each under its own parent.
    static void AddGroups(QTreeWidgetItem* parent, const QList<TGroupNode>& groups);

signals:
    void CustomerDropped(QTreeWidgetItem* node, quint32 customerId);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QTreeWidgetItem* GroupNodeAt(const QPoint& point) const;
};
