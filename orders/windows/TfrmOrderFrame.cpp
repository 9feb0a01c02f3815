/*
 * Shows an orders collection as a group tree, a grid and a detail frame, and keeps the three in
 * step. Bind wraps the collection in a TOrderGridModel for the grid. The model's reset, layout,
 * insert, remove and cursor signals fold into one queued CatchUp, which shows the current order
 * again and emits OrdersChanged. Choosing a group filters the collection and tries to keep the
 * order that was shown. A status set in the grid, or by dropping orders onto the tree, is saved
 * and the status group is refreshed.
 */
#include "TfrmOrderFrame.h"

#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TOrderGridModel.h"
#include "TOrderGroupTree.h"
#include "TOrdersWindows.h"
#include "TfrmOrder.h"
#include "TfrmOrderForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// The status column's pick list: the two status texts.
class TStatusPickList : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Builds a combo box holding the two status texts; picking one commits it at once instead of
    // waiting for focus to leave the cell.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* list = new QComboBox(parent);
        list->setObjectName(QStringLiteral("cmbStatus"));
        list->addItems({LangStr(1330), LangStr(1331)});
        // A choice is stored at once, as the merchant makes it.
        connect(list, &QComboBox::activated, list, [this, list] {
            // createEditor is const, and the delegate's signals can only be emitted through a
            // non-const object.
            auto* self = const_cast<TStatusPickList*>(this);
            emit self->commitData(list);
            emit self->closeEditor(list);
        });
        return list;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* list = static_cast<QComboBox*>(editor);
        // A stored text that is not in the list gives findText -1, so the first entry is selected.
        list->setCurrentIndex(qMax(0, list->findText(index.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The chosen text becomes the cell's edit value; the grid model turns it into a status.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }
};

} // namespace

TfrmOrderFrame::TfrmOrderFrame(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmOrderFrame"));
    tvwGroups = new TOrderGroupTree(this);
    tvwGroups->setObjectName(QStringLiteral("tvwGroups"));
    tvwGroups->setMinimumWidth(150);
    grdOrders = new QTableView(this);
    grdOrders->setObjectName(QStringLiteral("grdOrders"));
    grdOrders->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdOrders->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts only from a click on the selected row or from the edit key, so a double-click
    // stays free to open the order window.
    grdOrders->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    grdOrders->setDragEnabled(true);
    grdOrders->setDragDropMode(QAbstractItemView::DragOnly);
    grdOrders->setDefaultDropAction(Qt::MoveAction);
    grdOrders->verticalHeader()->hide();
    grdOrders->horizontalHeader()->setStretchLastSection(true);
    grdOrders->setWordWrap(false);
    grdOrders->setAlternatingRowColors(true);
    // Only the status column gets the pick list.
    grdOrders->setItemDelegateForColumn(TOrderGridModel::StatusColumn, new TStatusPickList(grdOrders));
    // The frame sees the grid's keys first, so Enter and Delete act on the order (see
    // eventFilter).
    grdOrders->installEventFilter(this);
    frmOrder = new TfrmOrder(this);

    splOrders = new QSplitter(Qt::Vertical, this);
    splOrders->setObjectName(QStringLiteral("splOrders"));
    splOrders->addWidget(grdOrders);
    splOrders->addWidget(frmOrder);
    splOrders->setStretchFactor(0, 2);
    splOrders->setStretchFactor(1, 5);
    splGroups = new QSplitter(Qt::Horizontal, this);
    splGroups->setObjectName(QStringLiteral("splGroups"));
    splGroups->addWidget(tvwGroups);
    splGroups->addWidget(splOrders);
    splGroups->setStretchFactor(1, 1);
    splGroups->setSizes({170, 800});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splGroups);

    connect(tvwGroups, &QTreeWidget::currentItemChanged, this, &TfrmOrderFrame::tvwGroupsChange);
    connect(tvwGroups, &TOrderGroupTree::OrdersDropped, this, &TfrmOrderFrame::SetStatus);
    connect(grdOrders, &QAbstractItemView::doubleClicked, this, &TfrmOrderFrame::OpenOrderWindow);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmOrderFrame::FormResourceManagerResourceChange);
}

TfrmOrderFrame::~TfrmOrderFrame()
{
    // The layout is saved only when Bind created a model; Bind restores it under the same key.
    if (m_grid)
        TOrdersWindows::SaveGridLayout(grdOrders, QStringLiteral("vyoorders"));
}

void TfrmOrderFrame::Bind(TRef<TOrders> orders)
{
    m_orders = std::move(orders);
    // A null collection leaves the grid without a model, and the other methods then do nothing or
    // show no order.
    if (!m_orders)
        return;
    // The collection is set to the tree's group before the model is built, so the first rows are
    // already filtered.
    m_orders->ShowGroup(tvwGroups->SelectedGroup());
    m_grid = new TOrderGridModel(m_orders.get(), TOrderFigures(), this);
    grdOrders->setModel(m_grid);
    TOrdersWindows::RestoreGridLayout(grdOrders, QStringLiteral("vyoorders"));
    // The collection tells of its changes while its table is still at work
    // (a delete, a reload): the frame looks at it again once that is over.
    const auto changed = [this] {
        // The flag folds a burst of signals into one CatchUp: a delete sends both rowsRemoved and
        // currentRowChanged, but only the first queues a call.
        if (m_catchUpPending)
            return;
        m_catchUpPending = true;
        QMetaObject::invokeMethod(this, &TfrmOrderFrame::CatchUp, Qt::QueuedConnection);
    };
    connect(m_grid, &QAbstractItemModel::modelReset, this, changed);
    connect(m_grid, &QAbstractItemModel::layoutChanged, this, changed);
    connect(m_grid, &QAbstractItemModel::rowsInserted, this, changed);
    // An order whose status changed leaves a status group; the grid catches
    // up once the edit that changed it is over.
    connect(m_grid, &QAbstractItemModel::dataChanged, this, &TfrmOrderFrame::RefreshStatusGroup, Qt::QueuedConnection);
    connect(m_grid, &QAbstractItemModel::rowsRemoved, this, changed);
    // The cursor moves with the merchant, and with rows that go.
    connect(grdOrders->selectionModel(), &QItemSelectionModel::currentRowChanged, this, changed);
    // Starts on the first row so the detail frame has an order to show.
    if (m_grid->rowCount() > 0)
        grdOrders->setCurrentIndex(m_grid->index(0, 0));
    ShowCurrentOrder();
}

void TfrmOrderFrame::CatchUp()
{
    // Cleared first, so a signal raised by ShowCurrentOrder itself queues a new CatchUp instead of
    // being dropped.
    m_catchUpPending = false;
    ShowCurrentOrder();
    emit OrdersChanged();
}

void TfrmOrderFrame::FormResourceManagerResourceChange()
{
    tvwGroups->Relabel();
    if (m_grid)
        m_grid->Relabel();
}

TRef<TOrder> TfrmOrderFrame::CurrentOrder() const
{
    if (!m_orders || !m_grid)
        return TRef<TOrder>();
    const quint32 number = m_grid->OrderNumber(grdOrders->currentIndex().row());
    // A number of 0 is taken to mean no order.
    return number ? m_orders->FindByNumber(number) : TRef<TOrder>();
}

bool TfrmOrderFrame::GotoOrder(quint32 number)
{
    // Without a model the row is -1 and the cursor stays where it is.
    const int row = m_grid ? m_grid->RowOf(number) : -1;
    if (row < 0)
        return false;
    grdOrders->setCurrentIndex(m_grid->index(row, 0));
    ShowCurrentOrder();
    return true;
}

void TfrmOrderFrame::ShowCurrentOrder()
{
    // After a reload or a filter the cursor can be lost; it goes to the first row when there is
    // one, and otherwise the detail frame gets a null order.
    if (m_grid && !grdOrders->currentIndex().isValid() && m_grid->rowCount() > 0)
        grdOrders->setCurrentIndex(m_grid->index(0, 0));
    frmOrder->ShowOrder(CurrentOrder());
}

void TfrmOrderFrame::tvwGroupsChange()
{
    if (!m_orders)
        return;
    // The order shown before the group changes, or 0 when none was shown.
    const quint32 shown = frmOrder->Order() ? frmOrder->Order()->ID() : 0;
    m_orders->ShowGroup(tvwGroups->SelectedGroup());
    // When the new group does not hold that order, the current or first row is shown instead.
    if (!GotoOrder(shown))
        ShowCurrentOrder();
    emit OrdersChanged();
}

void TfrmOrderFrame::SetStatus(const QList<quint32>& numbers, quint32 status)
{
    if (!m_orders)
        return;
    // Each dropped number still found in the collection gets the new status and is saved; numbers
    // that are not found are skipped.
    TMessenger::Run([&] {
        for (quint32 number : numbers) {
            if (TRef<TOrder> order = m_orders->FindByNumber(number)) {
                order->SetStatus(status);
                order->Save();
            }
        }
    });
    // Refreshed before showing the order again, so the detail frame reads from the updated group.
    RefreshStatusGroup();
    ShowCurrentOrder();
}

void TfrmOrderFrame::RefreshStatusGroup()
{
    const TOrderGroup group = tvwGroups->SelectedGroup();
    // Only these two groups depend on the status, so only they are reloaded; other groups keep
    // their rows.
    if (m_orders && (group == TOrderGroup::Incomplete || group == TOrderGroup::Completed))
        m_orders->Refresh();
}

void TfrmOrderFrame::OpenOrderWindow()
{
    // window() makes the top-level window the owner; nothing opens when there is no current order.
    if (TRef<TOrder> order = CurrentOrder())
        TfrmOrderForm::Open(window(), order);
}

void TfrmOrderFrame::DeleteCurrentOrder()
{
    // Read before the delete so that the cursor can come back to the same place afterwards.
    const int row = grdOrders->currentIndex().row();
    if (!frmOrder->DeleteOrder())
        return;
    // Keeps the same row index, or the new last row: deleting row 3 of 4 leaves 3 rows, and
    // qMin(3, 2) puts the cursor on row 2.
    if (m_grid->rowCount() > 0)
        grdOrders->setCurrentIndex(m_grid->index(qMin(row, m_grid->rowCount() - 1), 0));
    ShowCurrentOrder();
    emit OrdersChanged();
}

void TfrmOrderFrame::PrintCurrentOrder()
{
    frmOrder->PrintOrder();
}

bool TfrmOrderFrame::eventFilter(QObject* watched, QEvent* event)
{
    // While a cell is edited its keys go to the editor, not to the grid.
    if (watched == grdOrders && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenOrderWindow();
            // Consumed, so the grid does not also act on the key.
            return true;
        }
        if (key == Qt::Key_Delete) {
            DeleteCurrentOrder();
            return true;
        }
    }
    // Other events and other watched objects go on to the base filter.
    return QWidget::eventFilter(watched, event);
}
