/*
 * Shows a group tree and a customer card view side by side in a splitter, with pop-up menus and
 * keys that lead to the customer and group operations. Selecting a tree node (NodeSelected) picks
 * the collection the cards show, either all customers or one group's members, and records its
 * marker in m_shownMarker. Changes to the groups model either patch the tree in place (inserts,
 * renames) or rebuild it on a later event loop turn. m_updatingTree is set around every
 * programmatic tree edit so the currentItemChanged and itemChanged handlers ignore it. Most edits
 * end in ReopenView, which refreshes the shown collection and keeps the current card where it can.
 */
#include "TfrmCustomerFrame.h"

#include "TApp.h"
#include "TCustomerCardView.h"
#include "TCustomerLook.h"
#include "TGlobalResourceManager.h"
#include "TGroupTree.h"
#include "TMessenger.h"
#include "TfrmCustomer.h"
#include "TfrmEmail.h"
#include "TfrmGroupProperties.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QSplitter>
#include <QTimer>

// The app's customers and groups are taken only when the app is open; otherwise m_customers and
// m_groups stay empty, and the operations that check them do nothing. The constructor ends by
// building the tree, which selects a node and so fills the card view, and then applies the
// captions.
TfrmCustomerFrame::TfrmCustomerFrame(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmCustomerFrame"));
    tvwGroups = new TGroupTree(this);
    tvwGroups->setObjectName(QStringLiteral("tvwGroups"));
    tvwGroups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwGroups->setContextMenuPolicy(Qt::CustomContextMenu);
    tvwGroups->installEventFilter(this);
    otlkCustomerView = new TCustomerCardView(this);
    otlkCustomerView->setObjectName(QStringLiteral("otlkCustomerView"));
    otlkCustomerView->setContextMenuPolicy(Qt::CustomContextMenu);
    otlkCustomerView->installEventFilter(this);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splCustomers"));
    splitter->addWidget(tvwGroups);
    splitter->addWidget(otlkCustomerView);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({210, 560});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    mnuTree = new QMenu(this);
    mnuTree->setObjectName(QStringLiteral("mnuTree"));
    mnuTreeAddGroup = mnuTree->addAction(QString(), this, &TfrmCustomerFrame::AddGroup);
    mnuTreeAddGroup->setObjectName(QStringLiteral("mnuTreeAddGroup"));
    mnuTreeSendEmail = mnuTree->addAction(QString(), this, &TfrmCustomerFrame::SendEmailToGroup);
    mnuTreeSendEmail->setObjectName(QStringLiteral("mnuTreeSendEmail"));
    mnuTreeRenameGroup = mnuTree->addAction(QString(), this, &TfrmCustomerFrame::RenameGroup);
    mnuTreeRenameGroup->setObjectName(QStringLiteral("mnuTreeRenameGroup"));
    mnuTreeDeleteGroup = mnuTree->addAction(QString(), this, &TfrmCustomerFrame::DeleteGroup);
    mnuTreeDeleteGroup->setObjectName(QStringLiteral("mnuTreeDeleteGroup"));
    // A right-click on a group node (positive marker) makes that node current, so the menu's
    // actions work on it. On a fixed node or on empty space, only adding a group stays enabled.
    connect(tvwGroups, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* node = tvwGroups->itemAt(at);
        const bool group = TGroupTree::Marker(node) > 0;
        if (group)
            tvwGroups->setCurrentItem(node);
        for (QAction* a : {mnuTreeSendEmail, mnuTreeRenameGroup, mnuTreeDeleteGroup})
            a->setEnabled(group);
        mnuTree->popup(tvwGroups->viewport()->mapToGlobal(at));
    });

    mnuCards = new QMenu(this);
    mnuCards->setObjectName(QStringLiteral("mnuCards"));
    mnuCardSendEmail = mnuCards->addAction(QString(), this, &TfrmCustomerFrame::SendEmailToCustomer);
    mnuCardSendEmail->setObjectName(QStringLiteral("mnuCardSendEmail"));
    mnuCards->addSeparator();
    mnuCardAddCustomer = mnuCards->addAction(QString(), this, &TfrmCustomerFrame::AddCustomer);
    mnuCardAddCustomer->setObjectName(QStringLiteral("mnuCardAddCustomer"));
    mnuCardEditCustomer = mnuCards->addAction(QString(), this, &TfrmCustomerFrame::EditCustomer);
    mnuCardEditCustomer->setObjectName(QStringLiteral("mnuCardEditCustomer"));
    mnuCards->setDefaultAction(mnuCardEditCustomer);
    mnuCardRemoveFromGroup = mnuCards->addAction(QString(), this, &TfrmCustomerFrame::RemoveCustomerFromGroup);
    mnuCardRemoveFromGroup->setObjectName(QStringLiteral("mnuCardRemoveFromGroup"));
    mnuCardDeleteCustomer = mnuCards->addAction(QString(), this, &TfrmCustomerFrame::DeleteCustomer);
    mnuCardDeleteCustomer->setObjectName(QStringLiteral("mnuCardDeleteCustomer"));
    // With no records the menu does not open at all. The card under the mouse becomes current, and
    // removal from a group is enabled only while a group node is selected.
    connect(otlkCustomerView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!HasRecords())
            return;
        const QModelIndex index = otlkCustomerView->indexAt(at);
        if (index.isValid())
            otlkCustomerView->setCurrentIndex(index);
        mnuCardRemoveFromGroup->setEnabled(SelectedGroupID() > 0);
        mnuCards->popup(otlkCustomerView->viewport()->mapToGlobal(at));
    });
    connect(otlkCustomerView, &QAbstractItemView::doubleClicked, this, &TfrmCustomerFrame::EditCustomer);

    // The guard keeps tree changes made by this class from being taken as user selections here or
    // as user renames in the next handler.
    connect(tvwGroups, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (!m_updatingTree)
            NodeSelected(node);
    });
    connect(tvwGroups, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node) {
        if (!m_updatingTree)
            NodeRenamed(node);
    });
    connect(tvwGroups, &TGroupTree::CustomerDropped, this, &TfrmCustomerFrame::DropCustomerOnGroup);

    Caption(m_captions, mnuTreeAddGroup, 5724);
    Caption(m_captions, mnuTreeSendEmail, 5728);
    Caption(m_captions, mnuTreeRenameGroup, 5725);
    Caption(m_captions, mnuTreeDeleteGroup, 5726);
    Caption(m_captions, mnuCardSendEmail, 5728);
    Caption(m_captions, mnuCardAddCustomer, 5729);
    Caption(m_captions, mnuCardEditCustomer, 5730);
    Caption(m_captions, mnuCardRemoveFromGroup, 5731);
    Caption(m_captions, mnuCardDeleteCustomer, 5732);
    WatchLanguage(this, [this] { FormResourceManagerResourceChange(); });

    TApp& app = TApp::Instance();
    if (app.IsOpen()) {
        m_customers = app.Customers();
        m_groups = app.CustomerGroups();
        // Keeps the tree in step with the groups, wherever they change.
        connect(m_groups.get(), &QAbstractItemModel::modelReset, this, &TfrmCustomerFrame::ScheduleRebuild);
        connect(m_groups.get(), &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { GroupsInserted(first, last); });
        connect(m_groups.get(), &QAbstractItemModel::rowsRemoved, this, &TfrmCustomerFrame::ScheduleRebuild);
        connect(m_groups.get(), &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) { GroupsChanged(from.row(), to.row()); });
    }
    RebuildTree();
    FormResourceManagerResourceChange();
}

TfrmCustomerFrame::~TfrmCustomerFrame()
{
    // The view is detached before the members holding the shown collections are destroyed, which
    // happens after this body runs.
    otlkCustomerView->SetCollection(nullptr);
}

void TfrmCustomerFrame::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    otlkCustomerView->SetRowLabels(LangStr(5735), LangStr(5736));
    // The fixed nodes are renamed under the guard, so itemChanged does not treat the new text as a
    // user rename.
    m_updatingTree = true;
    if (QTreeWidgetItem* all = tvwGroups->NodeOf(TGroupTree::AllCustomersMarker))
        all->setText(0, LangStr(1294));
    if (QTreeWidgetItem* groups = tvwGroups->NodeOf(TGroupTree::GroupsMarker))
        groups->setText(0, LangStr(1295));
    m_updatingTree = false;
}

void TfrmCustomerFrame::RebuildTree()
{
    m_rebuildPending = false;
    // The selection to restore is the current node's marker, or all customers when none is
    // current. A group just inserted takes its place, and std::exchange clears it so the deferred
    // step of GroupsInserted cannot reuse it.
    qint64 selected = tvwGroups->currentItem() ? TGroupTree::Marker(tvwGroups->currentItem()) : TGroupTree::AllCustomersMarker;
    if (const qint64 added = std::exchange(m_selectAfterChange, 0))
        selected = added;
    // Expanded nodes are remembered by marker because clear() destroys the items.
    QSet<qint64> expanded;
    for (QTreeWidgetItemIterator it(tvwGroups); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert(TGroupTree::Marker(*it));

    m_updatingTree = true;
    tvwGroups->clear();
    auto* all = new QTreeWidgetItem(tvwGroups, QStringList{LangStr(1294)});
    all->setData(0, TGroupTree::MarkerRole, TGroupTree::AllCustomersMarker);
    all->setIcon(0, TCustomerIcons::AllCustomers());
    auto* groups = new QTreeWidgetItem(tvwGroups, QStringList{LangStr(1295)});
    groups->setData(0, TGroupTree::MarkerRole, TGroupTree::GroupsMarker);
    groups->setIcon(0, TCustomerIcons::Group());
    // The groups node holds the groups; it is never selected itself.
    groups->setFlags(Qt::ItemIsEnabled);
    if (m_groups)
        TGroupTree::AddGroups(groups, m_groups->Tree());
    // Every group node becomes editable for in-place renaming; the fixed nodes stay read-only.
    for (QTreeWidgetItemIterator it(tvwGroups); *it; ++it) {
        if (TGroupTree::Marker(*it) > 0)
            (*it)->setFlags((*it)->flags() | Qt::ItemIsEditable);
        if (expanded.contains(TGroupTree::Marker(*it)))
            (*it)->setExpanded(true);
    }
    groups->setExpanded(true);
    // Only a group or the all-customers node may be restored; the groups node falls back to all
    // customers. A group that no longer exists also falls back: if group 7 was deleted, NodeOf(7)
    // is null, so keep becomes all.
    QTreeWidgetItem* keep = tvwGroups->NodeOf(selected > 0 || selected == TGroupTree::AllCustomersMarker ? selected : TGroupTree::AllCustomersMarker);
    if (!keep)
        keep = all;
    // The node is made current under the guard, and NodeSelected is then called exactly once.
    // NodeSelected returns early when that marker is already shown.
    tvwGroups->setCurrentItem(keep);
    m_updatingTree = false;
    NodeSelected(keep);
}

// Several group signals in one turn lead to a single rebuild. RebuildTree clears the flag itself,
// so if it runs directly before the timer fires, the timer then does nothing.
void TfrmCustomerFrame::ScheduleRebuild()
{
    // A change to the groups can arrive in the middle of an operation that
    // holds nodes of the tree; the tree is built again once it is over.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildPending)
            RebuildTree();
    });
}

// The new rows are read now, while these row numbers still name them; the nodes are added in a
// deferred step. If a rebuild is pending by then, that step is skipped, because the rebuild
// already includes the rows and selects m_selectAfterChange.
void TfrmCustomerFrame::GroupsInserted(int first, int last)
{
    struct TNew {
        qint64 id;
        QString name;
        qint64 parent;
    };
    QList<TNew> added;
    for (int row = first; row <= last; ++row)
        added.append({ModelValue(m_groups.get(), row, QStringLiteral("EmailGroupID")).toLongLong(),
                      ModelValue(m_groups.get(), row, QStringLiteral("EmailGroupName")).toString(),
                      ModelValue(m_groups.get(), row, QStringLiteral("ParentGroupID")).toLongLong()});
    // The new group is selected, also when the tree is built again first.
    if (!added.isEmpty() && added.last().id > 0)
        m_selectAfterChange = added.last().id;
    QTimer::singleShot(0, this, [this, added] {
        if (m_rebuildPending)
            return;
        for (const TNew& group : added) {
            // Rows without a positive ID are skipped, and so are groups already in the tree, so a
            // repeated signal never adds a second node.
            if (group.id <= 0 || tvwGroups->NodeOf(group.id))
                continue;
            // A group whose parent is missing from the tree, or which has no parent, goes under
            // the groups node.
            QTreeWidgetItem* parent = group.parent > 0 ? tvwGroups->NodeOf(group.parent) : nullptr;
            if (!parent)
                parent = tvwGroups->NodeOf(TGroupTree::GroupsMarker);
            m_updatingTree = true;
            QTreeWidgetItem* node = TGroupTree::NewGroupNode(parent, quint32(group.id), group.name);
            node->setFlags(node->flags() | Qt::ItemIsEditable);
            parent->setExpanded(true);
            m_updatingTree = false;
        }
        if (const qint64 select = std::exchange(m_selectAfterChange, 0))
            SelectMarker(select);
    });
}

// Only the text of nodes already in the tree is updated. The guard stops NodeRenamed from saving
// the name straight back to the group.
void TfrmCustomerFrame::GroupsChanged(int first, int last)
{
    m_updatingTree = true;
    for (int row = first; row <= last; ++row) {
        const qint64 id = ModelValue(m_groups.get(), row, QStringLiteral("EmailGroupID")).toLongLong();
        if (QTreeWidgetItem* node = id > 0 ? tvwGroups->NodeOf(id) : nullptr)
            node->setText(0, ModelValue(m_groups.get(), row, QStringLiteral("EmailGroupName")).toString());
    }
    m_updatingTree = false;
}

// When the current node changes, setCurrentItem already reaches NodeSelected through the signal.
// The explicit call runs only when the cards still show another marker, for example when the node
// was current already.
void TfrmCustomerFrame::SelectMarker(qint64 marker)
{
    if (QTreeWidgetItem* node = tvwGroups->NodeOf(marker)) {
        tvwGroups->setCurrentItem(node);
        if (TGroupTree::Marker(tvwGroups->currentItem()) != m_shownMarker)
            NodeSelected(node);
    }
}

// Reselecting the shown marker does nothing, except for all customers while the view has no
// collection yet. If the group lookup fails, the previous cards stay and no signal is emitted. For
// a group, m_shownGroup and m_members hold the group and its member collection while the view
// shows them; the groups node changes nothing but still emits.
void TfrmCustomerFrame::NodeSelected(QTreeWidgetItem* node)
{
    const qint64 marker = TGroupTree::Marker(node);
    if (marker == m_shownMarker && (marker != TGroupTree::AllCustomersMarker || otlkCustomerView->Collection()))
        return;
    if (marker > 0 && m_groups) {
        TRef<TCustomerGroup> group;
        if (!TMessenger::Run([&] { group = m_groups->ItemByID(marker); }))
            return;
        m_shownGroup = group;
        m_members = group->Members();
        m_members->Refresh();
        m_shownMarker = marker;
        ShowCustomers(m_members.get());
    } else if (marker == TGroupTree::AllCustomersMarker) {
        m_shownGroup = TRef<TCustomerGroup>();
        m_members = TRef<TCustomers>();
        m_shownMarker = marker;
        ShowCustomers(m_customers.get());
    }
    emit SelectionChanged();
}

// The collection is set on the view before it is refreshed. The first card becomes current
// whenever there are rows.
void TfrmCustomerFrame::ShowCustomers(TCollection* customers)
{
    otlkCustomerView->SetCollection(customers);
    if (customers)
        customers->Refresh();
    if (otlkCustomerView->model() && otlkCustomerView->model()->rowCount() > 0)
        otlkCustomerView->setCurrentIndex(otlkCustomerView->model()->index(0, otlkCustomerView->modelColumn()));
}

// The current card's ID is taken before the refresh, and the view returns to that card afterwards.
// If the customer left the shown collection, for example through deletion or removal from the
// group, the first card becomes current.
void TfrmCustomerFrame::ReopenView()
{
    const quint32 current = otlkCustomerView->CurrentCustomerID();
    if (TCollection* shown = otlkCustomerView->Collection())
        shown->Refresh();
    if (!otlkCustomerView->GoToCustomer(current) && HasRecords())
        otlkCustomerView->setCurrentIndex(otlkCustomerView->model()->index(0, otlkCustomerView->modelColumn()));
    emit SelectionChanged();
}

// The lookup goes through all customers, not the shown group's members, so it works the same in a
// group view.
TRef<TCustomer> TfrmCustomerFrame::CurrentCustomer() const
{
    const quint32 id = otlkCustomerView->CurrentCustomerID();
    if (id == 0 || !m_customers)
        return TRef<TCustomer>();
    TRef<TCustomer> customer;
    TMessenger::Run([&] { customer = m_customers->ItemByID(id); });
    return customer;
}

// Only positive markers are group IDs; the fixed nodes map to 0.
quint32 TfrmCustomerFrame::SelectedGroupID() const
{
    const qint64 marker = tvwGroups->SelectedMarker();
    return marker > 0 ? quint32(marker) : 0;
}

bool TfrmCustomerFrame::HasRecords() const
{
    return otlkCustomerView->HasRecords();
}

void TfrmCustomerFrame::AddCustomer()
{
    if (!m_customers)
        return;
    // A null customer makes the dialog create a new one; a return of 0 means Cancel.
    const quint32 id = TfrmCustomer::Execute(this, TRef<TCustomer>());
    if (id == 0)
        return;
    // The view switches to all customers before the refresh, so the new customer's card can be
    // found even when a group was shown.
    SelectMarker(TGroupTree::AllCustomersMarker);
    m_customers->Refresh();
    otlkCustomerView->GoToCustomer(id);
    emit SelectionChanged();
}

void TfrmCustomerFrame::EditCustomer()
{
    if (!HasRecords())
        return;
    TRef<TCustomer> customer = CurrentCustomer();
    if (!customer)
        return;
    const quint32 id = TfrmCustomer::Execute(this, customer);
    if (id == 0)
        return;
    // The refresh shows the stored edits, and the saved customer's card is then made current
    // again.
    ReopenView();
    otlkCustomerView->GoToCustomer(id);
}

void TfrmCustomerFrame::DeleteCustomer()
{
    if (!HasRecords())
        return;
    TRef<TCustomer> customer = CurrentCustomer();
    if (!customer || !TMessenger::Current().Confirm(LangStr(1297)))
        return;
    TMessenger::Run([&] { customer->Delete(); });
    ReopenView();
}

void TfrmCustomerFrame::RemoveCustomerFromGroup()
{
    const quint32 groupId = SelectedGroupID();
    TRef<TCustomer> customer = CurrentCustomer();
    if (groupId == 0 || !customer)
        return;
    // The group is looked up again by ID from the selected node, not taken from m_shownGroup.
    TMessenger::Run([&] { m_groups->ItemByID(groupId)->RemoveMember(*customer); });
    ReopenView();
}

void TfrmCustomerFrame::DropCustomerOnGroup(QTreeWidgetItem* node, quint32 customerId)
{
    const qint64 marker = TGroupTree::Marker(node);
    if (marker <= 0 || customerId == 0)
        return;
    // The drop shows the group it went to.
    SelectMarker(marker);
    TMessenger::Run([&] {
        TRef<TCustomer> customer = m_customers->ItemByID(customerId);
        m_groups->ItemByID(marker)->AddMember(*customer);
    });
    ReopenView();
    otlkCustomerView->GoToCustomer(customerId);
}

void TfrmCustomerFrame::SendEmailToCustomer()
{
    if (!HasRecords())
        return;
    const quint32 id = otlkCustomerView->CurrentCustomerID();
    // A customer is passed as a positive ID; SendEmailToGroup passes a group as its negated ID, so
    // group 7 becomes -7.
    if (id > 0)
        TfrmEmail::Open(window(), {qint64(id)}, 0, false);
}

void TfrmCustomerFrame::AddGroup()
{
    // The new group reaches the tree through the model's rowsInserted signal, which adds its node
    // and selects it.
    if (m_groups)
        TfrmGroupProperties::Execute(this, TRef<TCustomerGroup>());
}

void TfrmCustomerFrame::RenameGroup()
{
    QTreeWidgetItem* node = tvwGroups->currentItem();
    // Editing happens in place; the edited text reaches NodeRenamed through itemChanged.
    if (TGroupTree::Marker(node) > 0)
        tvwGroups->editItem(node, 0);
}

// If the group lookup fails, the edited text stays in the node unsaved. A blank name brings a
// warning and restores the stored name under the guard; an unchanged name saves nothing.
void TfrmCustomerFrame::NodeRenamed(QTreeWidgetItem* node)
{
    const qint64 id = TGroupTree::Marker(node);
    if (id <= 0)
        return;
    TRef<TCustomerGroup> group;
    if (!TMessenger::Run([&] { group = m_groups->ItemByID(id); }))
        return;
    const QString name = node->text(0);
    if (name.trimmed().isEmpty()) {
        // A group keeps its name rather than have none.
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(1301));
        m_updatingTree = true;
        node->setText(0, group->Name());
        m_updatingTree = false;
        return;
    }
    if (name == group->Name())
        return;
    TMessenger::Run([&] {
        group->SetName(name);
        group->Save();
    });
}

void TfrmCustomerFrame::DeleteGroup()
{
    const quint32 id = SelectedGroupID();
    if (id == 0 || !TMessenger::Current().Confirm(LangStr(1297)))
        return;
    // The node is removed only once the delete succeeded, and deleting the item also deletes its
    // child nodes. The view then falls back to all customers.
    const bool deleted = TMessenger::Run([&] { m_groups->ItemByID(id)->Delete(); });
    if (!deleted)
        return;
    m_updatingTree = true;
    delete tvwGroups->NodeOf(id);
    m_updatingTree = false;
    SelectMarker(TGroupTree::AllCustomersMarker);
}

void TfrmCustomerFrame::ShowGroupProperties()
{
    const quint32 id = SelectedGroupID();
    if (id == 0)
        return;
    TRef<TCustomerGroup> group;
    if (TMessenger::Run([&] { group = m_groups->ItemByID(id); }))
        TfrmGroupProperties::Execute(this, group);
}

void TfrmCustomerFrame::SendEmailToGroup()
{
    const quint32 id = SelectedGroupID();
    if (id > 0)
        TfrmEmail::Open(window(), {-qint64(id)}, 0, true);
}

// Handled keys are consumed even when the operation finds nothing to act on, such as Delete with
// no group selected. All other events go to the base class.
bool TfrmCustomerFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == tvwGroups) {
            if (key == Qt::Key_Delete) {
                DeleteGroup();
                return true;
            }
            if (key == Qt::Key_Space) {
                RenameGroup();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ShowGroupProperties();
                return true;
            }
        }
        if (watched == otlkCustomerView) {
            if (key == Qt::Key_Delete) {
                DeleteCustomer();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                EditCustomer();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
