#pragma once

#include "TCustomerGroups.h"
#include "TCustomers.h"
#include "TWindowKit.h"

#include <QWidget>

class QAction;
class QMenu;
class QTreeWidgetItem;
class TCustomerCardView;
class TGroupTree;

// Page "Customer" of the customer window: the group tree on the left (all
// customers, then the groups under their parents) and the cards of the
// customers of the selected node on the right. A card dropped on a group
// puts its customer into the group.
class TfrmCustomerFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmCustomerFrame(QWidget* parent = nullptr);
    ~TfrmCustomerFrame() override;

    // The operations of the page; buttons, menus, pop-up menus and keys lead here.
    void AddCustomer();
    void EditCustomer();
    void DeleteCustomer();
    void RemoveCustomerFromGroup();
    void SendEmailToCustomer();
    void AddGroup();
    void RenameGroup();
    void DeleteGroup();
    void ShowGroupProperties();
    void SendEmailToGroup();
    // What a drop of the customer's card on the group's node does.
    void DropCustomerOnGroup(QTreeWidgetItem* node, quint32 customerId);

    // The customer of the current card, from all customers; none when no card is current.
    TRef<TCustomer> CurrentCustomer() const;
    // The group of the selected node; 0 when the node is not a group's.
    quint32 SelectedGroupID() const;
    bool HasRecords() const;
    // Builds the tree again from the stored groups, keeping the selection.
    void RebuildTree();

    TGroupTree* tvwGroups = nullptr;
    TCustomerCardView* otlkCustomerView = nullptr;
    QMenu* mnuTree = nullptr;
    QAction* mnuTreeAddGroup = nullptr;
    QAction* mnuTreeSendEmail = nullptr;
    QAction* mnuTreeRenameGroup = nullptr;
    QAction* mnuTreeDeleteGroup = nullptr;
    QMenu* mnuCards = nullptr;
    QAction* mnuCardSendEmail = nullptr;
    QAction* mnuCardAddCustomer = nullptr;
    QAction* mnuCardEditCustomer = nullptr;
    QAction* mnuCardRemoveFromGroup = nullptr;
    QAction* mnuCardDeleteCustomer = nullptr;

signals:
    // The selected node or the shown customers changed (menus follow).
    void SelectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormResourceManagerResourceChange();
    void NodeSelected(QTreeWidgetItem* node);
    void ShowCustomers(TCollection* customers);
    void ReopenView();
    void ScheduleRebuild();
    void GroupsInserted(int first, int last);
    void GroupsChanged(int first, int last);
    void NodeRenamed(QTreeWidgetItem* node);
    void SelectMarker(qint64 marker);

    TCaptionTable m_captions;
    TRef<TCustomers> m_customers;
    TRef<TCustomerGroups> m_groups;
    TRef<TCustomerGroup> m_shownGroup;
    TRef<TCustomers> m_members;
    qint64 m_shownMarker = 0;
    bool m_updatingTree = false;
    bool m_rebuildPending = false;
    qint64 m_selectAfterChange = 0;
};
