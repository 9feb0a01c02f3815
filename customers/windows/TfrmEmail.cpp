/*
 * The e-mail composer: a recipient list, a subject line and an HTML body editor in a window of its
 * own. Recipients live in m_composition, and the tree widget is rebuilt from its Rows after every
 * change. Every send path (menu, both Ctrl+Enter keys, toolbar, OK) goes through Send and then
 * Deliver. Deliver builds all messages, asks about refused addresses, queues the messages and
 * connects the mail service. closeEvent may offer to send first, and m_sent decides whether the
 * dialog ends Accepted or Rejected.
 */
#include "TfrmEmail.h"

#include "TApp.h"
#include "TCustomerGroups.h"
#include "TCustomerLook.h"
#include "TCustomers.h"
#include "TEmailTemplates.h"
#include "TGlobalResourceManager.h"
#include "TMailQueue.h"
#include "TMailService.h"
#include "TMailSettings.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TfraWebPageEdit.h"
#include "TfrmCustomerGroupSelect.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmEmail::TfrmEmail(QWidget* parent)
    : QDialog(parent), m_composition(TApp::Instance().Customers(), TApp::Instance().CustomerGroups())
{
    setObjectName(QStringLiteral("TfrmEmail"));
    // A window of its own in the task bar, beside its owner.
    setWindowFlag(Qt::Window);
    setSizeGripEnabled(true);

    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    mnuFile = mnuMain->addMenu(QString());
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuSend = mnuFile->addAction(QString());
    mnuSend->setObjectName(QStringLiteral("mnuSend"));
    // WindowShortcut lets Ctrl+Return work from whichever child widget has focus.
    mnuSend->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    mnuSend->setShortcutContext(Qt::WindowShortcut);
    connect(mnuSend, &QAction::triggered, this, [this] { Send(); });
    mnuFile->addSeparator();
    mnuClose = mnuFile->addAction(QString());
    mnuClose->setObjectName(QStringLiteral("mnuClose"));
    connect(mnuClose, &QAction::triggered, this, &QWidget::close);
    // Ctrl+Enter sends from anywhere in the window, the keypad's Enter too.
    auto* sendKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    connect(sendKey, &QShortcut::activated, this, [this] { Send(); });

    tlbMain = new QToolBar(this);
    tlbMain->setObjectName(QStringLiteral("tlbMain"));
    tlbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbSend = tlbMain->addAction(style()->standardIcon(QStyle::SP_DialogApplyButton), QString());
    tbSend->setObjectName(QStringLiteral("tbSend"));
    connect(tbSend, &QAction::triggered, this, [this] { Send(); });

    pnlRecipients = new QWidget(this);
    pnlRecipients->setObjectName(QStringLiteral("pnlRecipients"));
    btnTo = new QPushButton(pnlRecipients);
    btnTo->setObjectName(QStringLiteral("btnTo"));
    btnTo->setAutoDefault(false);
    connect(btnTo, &QPushButton::clicked, this, &TfrmEmail::ChooseRecipient);
    lvwRecipients = new QTreeWidget(pnlRecipients);
    lvwRecipients->setObjectName(QStringLiteral("lvwRecipients"));
    lvwRecipients->setHeaderHidden(true);
    lvwRecipients->setRootIsDecorated(false);
    lvwRecipients->setFixedHeight(84);
    // The Delete key reaches the tree widget itself, while mouse releases reach its viewport, so
    // both objects are filtered.
    lvwRecipients->installEventFilter(this);
    lvwRecipients->viewport()->installEventFilter(this);
    auto* recipients = new QHBoxLayout(pnlRecipients);
    recipients->setContentsMargins(0, 0, 0, 0);
    recipients->addWidget(btnTo, 0, Qt::AlignTop);
    recipients->addWidget(lvwRecipients, 1);

    lblSubject = new QLabel(this);
    lblSubject->setObjectName(QStringLiteral("lblSubject"));
    edtSubject = new QLineEdit(this);
    edtSubject->setObjectName(QStringLiteral("edtSubject"));
    // The label's mnemonic moves focus to the subject field.
    lblSubject->setBuddy(edtSubject);
    fraWebPageEdit = new TfraWebPageEdit(this);
    fraWebPageEdit->setObjectName(QStringLiteral("fraWebPageEdit"));
    // Without a base folder pictures and links stay as written: the
    // recipient has no store folder to find them in.
    fraWebPageEdit->SetFirstText(QString());

    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, [this] { Send(); });
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmEmail::reject);
    // OK and Cancel stay hidden; their connections still lead to Send and reject if they are ever
    // shown.
    btnOK->hide();
    btnCancel->hide();

    sbStatus = new QStatusBar(this);
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(mnuMain);
    layout->addWidget(tlbMain);
    layout->addWidget(pnlRecipients);
    auto* subject = new QHBoxLayout;
    subject->addWidget(lblSubject);
    subject->addWidget(edtSubject, 1);
    layout->addLayout(subject);
    layout->addWidget(fraWebPageEdit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    layout->addWidget(sbStatus);
    resize(760, 600);

    Caption(m_captions, this, 5758);
    Caption(m_captions, mnuFile, 441);
    Caption(m_captions, mnuSend, 5759);
    Caption(m_captions, mnuClose, 205);
    Caption(m_captions, tbSend, 5759);
    Caption(m_captions, btnTo, 5760);
    Caption(m_captions, lblSubject, 5761);
    Caption(m_captions, btnOK, 100);
    Caption(m_captions, btnCancel, 99);
    WatchLanguage(this, [this] { FormResourceManagerResourceChange(); });
    FormResourceManagerResourceChange();
}

TfrmEmail::~TfrmEmail() = default;

void TfrmEmail::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    // Runs after Apply, so the toolbar action ends up with the caption minus its '&' marks, e.g.
    // "S&end" becomes "Send".
    tbSend->setText(tbSend->text().remove(u'&'));
}

// A positive recipient ID adds that customer, a negative ID adds the group with the negated ID (-4
// adds group 4), and 0 is skipped. A templateId of 0 means no template. The window deletes itself
// on close, so the modal path returns nullptr instead of a pointer that may be gone.
TfrmEmail* TfrmEmail::Open(QWidget* owner, const QList<qint64>& recipients, quint32 templateId, bool modal)
{
    auto* composer = new TfrmEmail(owner);
    composer->setAttribute(Qt::WA_DeleteOnClose);
    TApp& app = TApp::Instance();
    for (const qint64 id : recipients) {
        TMessenger::Run([&] {
            if (id > 0)
                composer->AddCustomer(*app.Customers()->ItemByID(id));
            else if (id < 0)
                composer->AddGroup(*app.CustomerGroups()->ItemByID(-id));
        });
    }
    if (templateId > 0)
        TMessenger::Run([&] { composer->UseTemplate(*app.EmailTemplates()->ItemByID(templateId)); });
    if (modal) {
        composer->exec();
        return nullptr;
    }
    composer->show();
    return composer;
}

void TfrmEmail::AddCustomer(TCustomer& customer)
{
    // The list is redrawn only when m_composition.AddCustomer returns true.
    if (m_composition.AddCustomer(customer))
        ListRecipients();
}

void TfrmEmail::AddGroup(TCustomerGroup& group)
{
    if (m_composition.AddGroup(group))
        ListRecipients();
}

// Rebuilds every row in Rows order with no sorting, so a row's position in the tree equals its
// index in m_composition; RemoveSelectedRecipient relies on this.
void TfrmEmail::ListRecipients()
{
    lvwRecipients->clear();
    const QIcon person = TCustomerIcons::Customer();
    const QIcon group = TCustomerIcons::Group();
    for (const TRecipient& row : m_composition.Rows()) {
        auto* item = new QTreeWidgetItem(lvwRecipients, QStringList{row.caption});
        item->setIcon(0, row.IsGroup() ? group : person);
        item->setData(0, Qt::UserRole, row.id);
    }
}

void TfrmEmail::SetSubject(const QString& subject)
{
    edtSubject->setText(subject);
}

void TfrmEmail::SetBodyHtml(const QString& html)
{
    // The HTML goes through BodyOf before the editor receives it.
    fraWebPageEdit->SetFirstText(BodyOf(html));
}

void TfrmEmail::UseTemplate(TEmailTemplate& emailTemplate)
{
    SetSubject(emailTemplate.Subject());
    SetBodyHtml(emailTemplate.MessageBody());
}

QString TfrmEmail::Subject() const
{
    return edtSubject->text();
}

QString TfrmEmail::BodyHtml()
{
    return fraWebPageEdit->GetFirstText();
}

void TfrmEmail::ChooseRecipient()
{
    const TfrmCustomerGroupSelect::TChoice choice = TfrmCustomerGroupSelect::Execute(this);
    // An empty choice from Cancel adds nothing.
    TMessenger::Run([&] {
        if (choice.customer)
            AddCustomer(*choice.customer);
        else if (choice.group)
            AddGroup(*choice.group);
    });
}

void TfrmEmail::RemoveSelectedRecipient()
{
    QTreeWidgetItem* item = lvwRecipients->currentItem();
    if (!item)
        return;
    // Removes by tree position, which matches the composition index because ListRecipients keeps
    // the same order.
    m_composition.RemoveRow(lvwRecipients->indexOfTopLevelItem(item));
    ListRecipients();
}

// When Deliver fails the window stays open with its contents. m_sent is set before close() so the
// first branch of closeEvent reports Accepted.
bool TfrmEmail::Send()
{
    if (!Deliver())
        return false;
    m_sent = true;
    close();
    return true;
}

bool TfrmEmail::Deliver()
{
    // With no recipients nothing is built; an information message is shown and the window stays.
    if (m_composition.Rows().isEmpty()) {
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(1307));
        return false;
    }
    // declined is set inside the lambda, so the result is true only when Run succeeds and the
    // merchant did not turn down the partial send.
    bool declined = false;
    const bool sent = TMessenger::Run([this, &declined] {
        TApp& app = TApp::Instance();
        // Everything is checked before the first message leaves.
        QStringList refused;
        // Messages are built from the merchant's trimmed address, the store folder, the subject
        // and the body. Addresses that fail go into refused.
        const QList<TMailMessage> messages =
            m_composition.Messages(app.Merchant()->EmailAddress().trimmed(), app.StoreFolder(), Subject(), BodyHtml(), &refused);
        // Members of a group whose addresses fail the check get nothing; the
        // merchant sees who, and chooses whether the others get it.
        if (!refused.isEmpty()
            && !TMessenger::Current().Confirm(LangStr(5793).arg(TEmailComposition::RefusedList(refused)).arg(messages.size()))) {
            declined = true;
            return;
        }
        const QString settingsFile = MailSettingsFile();
        const TMailSettings settings = TMailSettings::Read(settingsFile);
        // The returned flag records whether this call started the service, which decides the
        // second Connect below.
        const bool started = TMailService::Connect(settings.MailRoot(), settingsFile);
        TMailQueue queue(settings.MailRoot());
        TEmailComposition::Queue(messages, queue);
        // A service that ran already may have been ending with the queue it
        // saw: it is asked again now that the messages are there.
        if (!started)
            TMailService::Connect(settings.MailRoot(), settingsFile);
    });
    return sent && !declined;
}

void TfrmEmail::reject()
{
    close();
}

void TfrmEmail::closeEvent(QCloseEvent* event)
{
    // The dialog's own close handling would reject(), which closes again.
    if (m_closing || !AsksBeforeClosing()) {
        event->accept();
        QDialog::done(m_sent ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    // The question is skipped when m_closing is set or AsksBeforeClosing returns false.
    switch (AskYesNoCancel(this, LangStr(1304))) {
    case TAnswer::Yes:
        // Closes once the mail has gone; otherwise the window stays.
        if (!Deliver()) {
            event->ignore();
            return;
        }
        m_sent = true;
        event->accept();
        QDialog::done(QDialog::Accepted);
        return;
    case TAnswer::No:
        // m_closing makes any later close event go straight through without asking again.
        m_closing = true;
        event->accept();
        QDialog::done(QDialog::Rejected);
        return;
    case TAnswer::Cancel:
        // Cancel keeps the window and its contents as they are.
        event->ignore();
        return;
    }
}

bool TfrmEmail::eventFilter(QObject* watched, QEvent* event)
{
    // The Delete key removes the current recipient and is swallowed so the tree does not handle it
    // too.
    if (watched == lvwRecipients && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        RemoveSelectedRecipient();
        return true;
    }
    if (watched == lvwRecipients->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // A click where there is no row picks another recipient.
        if (!lvwRecipients->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            ChooseRecipient();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
