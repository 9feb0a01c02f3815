/*
 * Lists the stored workflow actions in two columns, the kind with a drawn picture and a one-line
 * summary, with Add, Edit and Delete buttons. Load rebuilds every row from the application's
 * workflow collection, and each row keeps its action's ID under IdRole, which Edit and Delete use
 * to fetch the action again. Add and Edit run the action dialog, store its fields into the action
 * and save it. The row is only filled after a save succeeds. UpdateButtons runs after every
 * handler and after each selection change.
 */
#include "TfrmWorkFlow.h"

#include "TApp.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TSelectActionForm.h"
#include "TWorkFlows.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The pictures of the four actions, drawn here: an envelope for the
// receipt, an envelope with a flag for the notice, a speech box for the
// message and two chain links for the link.
QIcon ActionImage(int image)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x20, 0x30, 0x60);
    p.setPen(QPen(ink, 1.2));
    // 0 and 1 share the envelope, and 1 adds a filled square at the top right. Any value other
    // than 0, 1 and 2 falls to the default, which draws two overlapping outlined rounded
    // rectangles.
    switch (image) {
    case 0:
    case 1:
        p.setBrush(QColor(0xf4, 0xf0, 0xd8));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawPolyline(QPolygonF({QPointF(1.5, 4.5), QPointF(8, 10), QPointF(14.5, 4.5)}));
        if (image == 1) {
            p.setBrush(QColor(0xc0, 0x30, 0x30));
            p.drawRect(QRectF(10.5, 0.5, 4, 4));
        }
        break;
    case 2:
        p.setBrush(QColor(0xdc, 0xea, 0xf8));
        p.drawRoundedRect(QRectF(1.5, 2.5, 13, 9), 2, 2);
        p.drawPolygon(QPolygonF({QPointF(4, 11.5), QPointF(4, 15), QPointF(8, 11.5)}));
        break;
    default:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x10, 0x50, 0xa0), 2));
        p.drawRoundedRect(QRectF(1.5, 5.5, 8, 5), 2.5, 2.5);
        p.drawRoundedRect(QRectF(6.5, 5.5, 8, 5), 2.5, 2.5);
        break;
    }
    return QIcon(pixmap);
}

} // namespace

TfrmWorkFlow::TfrmWorkFlow(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("TfrmWorkFlow"));
    lstWorkFlow = Named<QTreeWidget>(this, "lstWorkFlow");
    lstWorkFlow->setColumnCount(2);
    lstWorkFlow->setHeaderHidden(true);
    lstWorkFlow->setRootIsDecorated(false);
    lstWorkFlow->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstWorkFlow->setSelectionMode(QAbstractItemView::SingleSelection);
    lstWorkFlow->setAllColumnsShowFocus(true);
    // The kind column fits its text and the summary column takes the remaining width.
    lstWorkFlow->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lstWorkFlow->header()->setStretchLastSection(true);
    connect(lstWorkFlow, &QTreeWidget::itemSelectionChanged, this, &TfrmWorkFlow::UpdateButtons);
    // A double-click goes through btnEditClick, whose enabled check makes it do nothing on a row
    // without a positive ID.
    connect(lstWorkFlow, &QTreeWidget::itemDoubleClicked, this, [this] { btnEditClick(); });

    btnAdd = Named<QPushButton>(this, "btnAdd");
    btnEdit = Named<QPushButton>(this, "btnEdit");
    btnDelete = Named<QPushButton>(this, "btnDelete");
    Caption(m_captions, btnAdd, 5);
    Caption(m_captions, btnEdit, 6);
    Caption(m_captions, btnDelete, 164);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmWorkFlow::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmWorkFlow::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmWorkFlow::btnDeleteClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lstWorkFlow, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    WatchLanguage(this, [this] { FormResourceManagerResourceChange(); });
    // The list is still empty here, so this only applies the button captions. UpdateButtons then
    // disables Edit and Delete until rows exist.
    FormResourceManagerResourceChange();
    UpdateButtons();
}

TfrmWorkFlow::~TfrmWorkFlow() = default;

void TfrmWorkFlow::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    // The first column and the summary are language texts too.
    if (lstWorkFlow->topLevelItemCount() > 0)
        TMessenger::Run([this] { Load(); });
}

void TfrmWorkFlow::Load()
{
    // The list is cleared before reading so repeated loads do not duplicate rows. Refresh runs
    // before Count so the loop sees the stored actions.
    lstWorkFlow->clear();
    TRef<TWorkFlows> workflows = TApp::Instance().WorkFlows();
    workflows->Refresh();
    for (int i = 0; i < workflows->Count(); ++i) {
        TRef<TWorkFlow> workflow = workflows->Items(i);
        auto* row = new QTreeWidgetItem(lstWorkFlow);
        row->setData(0, IdRole, qint64(workflow->ID()));
        FillRow(row, *workflow);
    }
    // When there are no actions, topLevelItem(0) is null and SelectRow only clears the selection.
    SelectRow(lstWorkFlow->topLevelItem(0));
    UpdateButtons();
}

void TfrmWorkFlow::FillRow(QTreeWidgetItem* row, const TWorkFlow& workflow)
{
    // Any action other than the three named cases keeps image 0 and text 1021. For example, a
    // DisplayLink with subject "Thanks" and page "x.htm" gets image 3 and the summary "- [Thanks]
    // x.htm".
    int image = 0;
    QString kind;
    QString summary;
    switch (workflow.Action()) {
    case TWorkFlow::Notification:
        image = 1;
        kind = LangStr(1020);
        summary = QStringLiteral("- ") + LangStr(1019) + QStringLiteral(": ") + workflow.WhoEmail() + QStringLiteral(". [")
            + workflow.Subject() + QStringLiteral("] ") + workflow.MessageBody();
        break;
    case TWorkFlow::DisplayMessage:
        image = 2;
        kind = LangStr(1022);
        summary = QStringLiteral("- ") + workflow.MessageBody();
        break;
    case TWorkFlow::DisplayLink:
        image = 3;
        kind = LangStr(1023);
        summary = QStringLiteral("- [") + workflow.Subject() + QStringLiteral("] ") + workflow.WebPage();
        break;
    default:
        kind = LangStr(1021);
        summary = QStringLiteral("- [") + workflow.Subject() + QStringLiteral("] ") + workflow.MessageBody();
        break;
    }
    // A message of several lines is listed on one.
    summary.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    row->setText(0, kind);
    row->setText(1, summary);
    row->setForeground(1, QColor(0x00, 0x00, 0x80));
    row->setIcon(0, ActionImage(image));
    // The picture number is kept with the row beside its icon.
    row->setData(0, ImageRole, image);
}

void TfrmWorkFlow::SelectRow(QTreeWidgetItem* row)
{
    lstWorkFlow->clearSelection();
    if (row) {
        lstWorkFlow->setCurrentItem(row);
        row->setSelected(true);
    }
}

void TfrmWorkFlow::UpdateButtons()
{
    // Edit and Delete need a selected row whose ID is above zero, since ID 0 marks a row with no
    // action.
    const bool any = lstWorkFlow->topLevelItemCount() > 0 && !lstWorkFlow->selectedItems().isEmpty()
        && lstWorkFlow->selectedItems().constFirst()->data(0, IdRole).toLongLong() > 0;
    btnEdit->setEnabled(any);
    btnDelete->setEnabled(any);
}

void TfrmWorkFlow::btnAddClick()
{
    TSelectActionForm dialog(window());
    // A new action starts out as a receipt in the dialog.
    dialog.SetAction(TWorkFlow::Receipt);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TMessenger::Run([&] {
        TRef<TWorkFlow> workflow = TApp::Instance().WorkFlows()->NewWorkflow();
        try {
            dialog.StoreTo(*workflow);
            // A cancelled dialog has already returned, so this store only runs for an accepted
            // one.
            workflow->Save();
        } catch (...) {
            // An action that cannot be stored is not listed either.
            workflow->Cancel();
            throw;
        }
        // The row is created only after Save succeeds, and the ID is read after the save, so the
        // row holds the stored action's ID.
        auto* row = new QTreeWidgetItem(lstWorkFlow);
        row->setData(0, IdRole, qint64(workflow->ID()));
        FillRow(row, *workflow);
        SelectRow(row);
    });
    UpdateButtons();
}

void TfrmWorkFlow::btnEditClick()
{
    QTreeWidgetItem* row = lstWorkFlow->currentItem();
    // The enabled check repeats the button's own rule because a double-click calls this without
    // the button.
    if (!row || !btnEdit->isEnabled())
        return;
    TMessenger::Run([&] {
        TRef<TWorkFlow> workflow = TApp::Instance().WorkFlows()->ItemByID(row->data(0, IdRole).toLongLong());
        TSelectActionForm dialog(window());
        dialog.LoadFrom(*workflow);
        if (dialog.exec() != QDialog::Accepted)
            return;
        try {
            dialog.StoreTo(*workflow);
            workflow->Save();
        } catch (...) {
            workflow->Cancel();
            throw;
        }
        // Only the texts and picture are refreshed. The row's ID stays the same.
        FillRow(row, *workflow);
    });
    UpdateButtons();
}

void TfrmWorkFlow::btnDeleteClick()
{
    QTreeWidgetItem* row = lstWorkFlow->currentItem();
    // Because of the short-circuit, the confirmation is only asked once a row exists and Delete is
    // enabled.
    if (!row || !btnDelete->isEnabled() || !TMessenger::Current().Confirm(LangStr(1337)))
        return;
    TMessenger::Run([&] {
        const qint64 id = row->data(0, IdRole).toLongLong();
        TRef<TWorkFlow> workflow = TApp::Instance().WorkFlows()->ItemByID(id);
        // The action is deleted from the store before the row is removed, so if Delete throws, the
        // row stays listed.
        workflow->Delete();
        delete row;
        // The selection moves to the top row, or is cleared when the last row was deleted.
        SelectRow(lstWorkFlow->topLevelItem(0));
    });
    UpdateButtons();
}
