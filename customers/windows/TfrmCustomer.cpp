/*
 * A dialog that edits one customer, or makes a new one when the reference passed in is empty. It
 * has three tabs: the general fields, which AddField lays out in a grid, a note, and a list of the
 * groups the customer belongs to. The groups tab is hidden for a new customer. The first row of
 * the group list is an add row with ID 0, and every other row carries a group ID. The context
 * menu, double-click, Enter and Delete all lead to AddToGroup, ShowGroupProperties or
 * RemoveFromGroup, which act on the group objects at once rather than at OK. OK copies the fields
 * into the customer and saves it, and Execute returns the saved ID, or 0 when the dialog is
 * cancelled.
 */
#include "TfrmCustomer.h"

#include "TApp.h"
#include "TCustomerGroups.h"
#include "TCustomerLook.h"
#include "TCustomers.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TOkCancelButtons.h"
#include "TfrmGroupProperties.h"
#include "TfrmGroupSelect.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// This role holds 0 on the add row and the group's ID on every group row.
constexpr int IdRole = Qt::UserRole;

} // namespace

TfrmCustomer::TfrmCustomer(QWidget* parent, TRef<TCustomer> customer)
    : QDialog(parent), m_customer(std::move(customer))
{
    setObjectName(QStringLiteral("TfrmCustomer"));
    pcCustomer = new QTabWidget(this);
    pcCustomer->setObjectName(QStringLiteral("pcCustomer"));

    tsGeneral = new QWidget;
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    m_fields = new QGridLayout(tsGeneral);
    // The edits sit in columns 1 and 3, and the stretch of 3 to 2 gives the left-hand edits more
    // width.
    m_fields->setColumnStretch(1, 3);
    m_fields->setColumnStretch(3, 2);
    // The label goes in the given column and the edit in the next one. A span of 3 makes the edit
    // run from column 1 through column 3, across the right-hand label column.
    edtName = AddField("edtName", 5741, 0, 0, 3);
    edtEmail = AddField("edtEmail", 229, 1, 0, 3);
    edtAddress1 = AddField("edtAddress1", 5742, 2, 0, 3);
    // Caption 0 makes no label, so the second address line sits under the first with an empty
    // label cell.
    edtAddress2 = AddField("edtAddress2", 0, 3, 0, 3);
    edtCity = AddField("edtCity", 5743, 4, 0);
    edtState = AddField("edtState", 5744, 4, 2);
    edtPostCode = AddField("edtPostCode", 5745, 5, 0);
    edtCountry = AddField("edtCountry", 5746, 5, 2);
    edtPhone = AddField("edtPhone", 5736, 6, 0);
    edtFax = AddField("edtFax", 5747, 6, 2);
    edtMobile = AddField("edtMobile", 5748, 7, 0);
    edtWebPage = AddField("edtWebPage", 5749, 8, 0, 3);
    // The stretch on row 9 keeps the fields packed at the top of the tab.
    m_fields->setRowStretch(9, 1);

    tsNote = new QWidget;
    tsNote->setObjectName(QStringLiteral("tsNote"));
    memNote = new QPlainTextEdit(tsNote);
    memNote->setObjectName(QStringLiteral("memNote"));
    auto* noteLayout = new QVBoxLayout(tsNote);
    noteLayout->addWidget(memNote);

    tsGroups = new QWidget;
    tsGroups->setObjectName(QStringLiteral("tsGroups"));
    lvwGroups = new QTreeWidget(tsGroups);
    lvwGroups->setObjectName(QStringLiteral("lvwGroups"));
    lvwGroups->setHeaderHidden(true);
    lvwGroups->setRootIsDecorated(false);
    lvwGroups->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter catches Enter and Delete on the list; see eventFilter.
    lvwGroups->installEventFilter(this);
    auto* groupsLayout = new QVBoxLayout(tsGroups);
    groupsLayout->addWidget(lvwGroups);
    connect(lvwGroups, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OpenRow(item); });

    mnuGroupRow = new QMenu(this);
    mnuGroupRow->setObjectName(QStringLiteral("mnuGroupRow"));
    mnuAddToGroup = mnuGroupRow->addAction(QString());
    mnuAddToGroup->setObjectName(QStringLiteral("mnuAddToGroup"));
    connect(mnuAddToGroup, &QAction::triggered, this, &TfrmCustomer::AddToGroup);
    mnuRemoveFromGroup = mnuGroupRow->addAction(QString());
    mnuRemoveFromGroup->setObjectName(QStringLiteral("mnuRemoveFromGroup"));
    connect(mnuRemoveFromGroup, &QAction::triggered, this, &TfrmCustomer::RemoveFromGroup);
    mnuGroupProperties = mnuGroupRow->addAction(QString());
    mnuGroupProperties->setObjectName(QStringLiteral("mnuGroupProperties"));
    connect(mnuGroupProperties, &QAction::triggered, this, &TfrmCustomer::ShowGroupProperties);
    connect(lvwGroups, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* item = lvwGroups->itemAt(at);
        if (!item)
            return;
        lvwGroups->setCurrentItem(item);
        // The add row is known by its ID of 0. On it only Add is enabled and is the default
        // action. On a group row, Remove and Properties are enabled and Properties is the default.
        const bool addRow = item->data(0, IdRole).toLongLong() == 0;
        mnuAddToGroup->setEnabled(addRow);
        mnuRemoveFromGroup->setEnabled(!addRow);
        mnuGroupProperties->setEnabled(!addRow);
        mnuGroupRow->setDefaultAction(addRow ? mnuAddToGroup : mnuGroupProperties);
        // The point is in viewport coordinates, because a scroll area's context menu signal
        // reports it that way.
        mnuGroupRow->popup(lvwGroups->viewport()->mapToGlobal(at));
    });

    pcCustomer->addTab(tsGeneral, QString());
    pcCustomer->addTab(tsNote, QString());
    pcCustomer->addTab(tsGroups, QString());

    auto* okCancel = new TOkCancelButtons(this);
    btnOK = okCancel->btnOK;
    btnCancel = okCancel->btnCancel;
    connect(btnOK, &QPushButton::clicked, this, &TfrmCustomer::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcCustomer, 1);
    layout->addWidget(okCancel);
    resize(560, 420);

    Caption(m_captions, this, 5737);
    m_captions.AddTab(pcCustomer, 0, 5738);
    m_captions.AddTab(pcCustomer, 1, 5739);
    m_captions.AddTab(pcCustomer, 2, 5740);
    Caption(m_captions, mnuAddToGroup, 5750);
    Caption(m_captions, mnuRemoveFromGroup, 5731);
    Caption(m_captions, mnuGroupProperties, 5751);
    WatchLanguage(this, [this] {
        m_captions.Apply();
        // The add row's text is not in m_captions, so it is reset by hand here. It is always
        // top-level item 0 because FillGroups creates it first.
        if (lvwGroups->topLevelItemCount() > 0)
            lvwGroups->topLevelItem(0)->setText(0, LangStr(1423));
    });
    m_captions.Apply();
    Load();
}

TfrmCustomer::~TfrmCustomer() = default;

QLineEdit* TfrmCustomer::AddField(const char* name, int label, int row, int column, int span)
{
    auto* edit = new QLineEdit(tsGeneral);
    edit->setObjectName(QLatin1StringView(name));
    if (label > 0) {
        auto* caption = new QLabel(tsGeneral);
        // Skipping the first three characters turns "edtCity" into "lblCity". Every name passed in
        // must therefore begin with a three-letter prefix.
        caption->setObjectName(QStringLiteral("lbl") + QLatin1StringView(name + 3));
        caption->setBuddy(edit);
        Caption(m_captions, caption, label);
        m_fields->addWidget(caption, row, column);
    }
    m_fields->addWidget(edit, row, column + 1, 1, span);
    return edit;
}

void TfrmCustomer::Load()
{
    // The dialog always opens on the general tab, whatever tab was showing before.
    pcCustomer->setCurrentWidget(tsGeneral);
    const int groupsTab = pcCustomer->indexOf(tsGroups);
    if (!m_customer) {
        // findChildren reaches every line edit, so adding a field needs no change here.
        for (QLineEdit* e : findChildren<QLineEdit*>())
            e->clear();
        memNote->clear();
        // The groups tab is hidden for a new customer, and the group actions also return early
        // when there is no customer.
        pcCustomer->setTabVisible(groupsTab, false);
        edtName->setFocus();
        return;
    }
    TCustomer& c = *m_customer;
    edtName->setText(c.Name());
    edtEmail->setText(c.EmailAddress());
    edtAddress1->setText(c.Address1());
    edtAddress2->setText(c.Address2());
    edtCity->setText(c.City());
    edtState->setText(c.State());
    edtPostCode->setText(c.PostCode());
    edtCountry->setText(c.Country());
    edtPhone->setText(c.Phone());
    edtFax->setText(c.Fax());
    edtMobile->setText(c.Mobile());
    edtWebPage->setText(c.WebPage());
    memNote->setPlainText(c.Note());
    pcCustomer->setTabVisible(groupsTab, true);
    FillGroups();
    edtName->setFocus();
}

void TfrmCustomer::FillGroups()
{
    lvwGroups->clear();
    auto* add = new QTreeWidgetItem(lvwGroups, QStringList{LangStr(1423)});
    add->setIcon(0, TCustomerIcons::AddRow());
    add->setData(0, IdRole, 0);
    TRef<TCustomerGroups> groups = m_customer->Groups();
    // The groups are refreshed before they are read, so the list matches the store at load time.
    // The columns are looked up by name.
    groups->Refresh();
    const QIcon folder = TCustomerIcons::Group();
    for (int row = 0; row < groups->rowCount(); ++row) {
        auto* item = new QTreeWidgetItem(lvwGroups, QStringList{ModelValue(groups.get(), row, QStringLiteral("EmailGroupName")).toString()});
        item->setIcon(0, folder);
        item->setData(0, IdRole, ModelValue(groups.get(), row, QStringLiteral("EmailGroupID")));
    }
    // With the add row current, Enter on a freshly loaded list starts adding the customer to a
    // group.
    lvwGroups->setCurrentItem(add);
}

void TfrmCustomer::OpenRow(QTreeWidgetItem* item)
{
    if (!item)
        return;
    if (item->data(0, IdRole).toLongLong() == 0)
        AddToGroup();
    else
        ShowGroupProperties();
}

void TfrmCustomer::AddToGroup()
{
    if (!m_customer)
        return;
    const quint32 id = TfrmGroupSelect::Execute(this);
    // When the selector returns 0, nothing changes.
    if (id == 0)
        return;
    // A group that is already listed is not added a second time; the match is on the ID stored in
    // each row.
    for (int i = 0; i < lvwGroups->topLevelItemCount(); ++i)
        if (lvwGroups->topLevelItem(i)->data(0, IdRole).toLongLong() == id)
            return;
    TMessenger::Run([&] {
        TRef<TCustomerGroup> group = TApp::Instance().CustomerGroups()->ItemByID(id);
        // The row is added only after AddMember returns. If it throws, Run stops there and the
        // list is left as it was.
        group->AddMember(*m_customer);
        auto* item = new QTreeWidgetItem(lvwGroups, QStringList{group->Name()});
        item->setIcon(0, TCustomerIcons::Group());
        item->setData(0, IdRole, qint64(id));
        lvwGroups->setCurrentItem(item);
    });
}

void TfrmCustomer::RemoveFromGroup()
{
    QTreeWidgetItem* item = lvwGroups->currentItem();
    if (!m_customer || !item)
        return;
    const qint64 id = item->data(0, IdRole).toLongLong();
    // IDs at or below 0, which includes the add row, are never removed, and the user must confirm
    // before any removal.
    if (id <= 0 || !TMessenger::Current().Confirm(LangStr(1302)))
        return;
    TMessenger::Run([&] {
        TApp::Instance().CustomerGroups()->ItemByID(id)->RemoveMember(*m_customer);
        // Deleting the item also takes it out of the tree. This happens only after RemoveMember
        // has returned without throwing.
        delete item;
    });
}

void TfrmCustomer::ShowGroupProperties()
{
    QTreeWidgetItem* item = lvwGroups->currentItem();
    const qint64 id = item ? item->data(0, IdRole).toLongLong() : 0;
    if (id <= 0)
        return;
    TRef<TCustomerGroup> group;
    // If the lookup fails, Run returns false and no properties dialog opens.
    if (!TMessenger::Run([&] { group = TApp::Instance().CustomerGroups()->ItemByID(id); }))
        return;
    TfrmGroupProperties::Execute(this, group, true);
}

bool TfrmCustomer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvwGroups && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenRow(lvwGroups->currentItem());
            // Returning true consumes the key, so the tree never handles it itself.
            return true;
        }
        if (key == Qt::Key_Delete) {
            RemoveFromGroup();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmCustomer::btnOKClick()
{
    const bool saved = TMessenger::Run([this] {
        // A new customer is created only here, so cancelling the dialog leaves no record behind.
        TRef<TCustomer> c = m_customer ? m_customer : TApp::Instance().Customers()->NewCustomer();
        c->SetName(edtName->text());
        // Only the e-mail address is trimmed. Every other field is stored exactly as typed.
        c->SetEmailAddress(edtEmail->text().trimmed());
        c->SetAddress1(edtAddress1->text());
        c->SetAddress2(edtAddress2->text());
        c->SetCity(edtCity->text());
        c->SetState(edtState->text());
        c->SetPostCode(edtPostCode->text());
        c->SetCountry(edtCountry->text());
        c->SetPhone(edtPhone->text());
        c->SetFax(edtFax->text());
        c->SetMobile(edtMobile->text());
        c->SetWebPage(edtWebPage->text());
        c->SetNote(memNote->toPlainText());
        try {
            c->Save();
        } catch (...) {
            // The pending changes are cancelled and the exception is thrown again, so Run reports
            // the failure and the dialog stays open.
            c->Cancel();
            throw;
        }
        // The ID is recorded only after the save succeeds.
        m_savedId = c->ID();
    });
    if (saved)
        accept();
}

quint32 TfrmCustomer::Execute(QWidget* parent, TRef<TCustomer> customer)
{
    TfrmCustomer dialog(parent, std::move(customer));
    // The dialog runs modally and is destroyed on return. A cancelled dialog gives 0.
    return dialog.exec() == QDialog::Accepted ? dialog.CustomerID() : 0;
}
