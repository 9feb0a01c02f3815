/*
 * The customer window: a menu bar, three checkable picture buttons down the left, and a stacked
 * widget with the customer, template and log pages. The buttons sit in an exclusive QButtonGroup
 * whose IDs equal the stack indexes, and SetPage keeps the stack and the buttons in step. Customer
 * buttons and menu actions call TfrmCustomerFrame slots directly. UpdateActions enables them from
 * the page, whether the frame has records, and whether a group is selected; it reruns on selection
 * changes, menu opening, page switches and language changes. Geometry is restored on the first
 * show and saved on close, and closing first asks any visible composer window owned by this one.
 */
#include "TfrmCustomerList.h"

#include "TApp.h"
#include "TCommandRegistry.h"
#include "TCustomerLook.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TfrmCustomerFrame.h"
#include "TfrmEmail.h"
#include "TfrmEmailFrame.h"
#include "TfrmEmailLogFrame.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Settings key used together with objectName() both to read and to write the window geometry.
const QString PlacementKey = QStringLiteral("Placement");

} // namespace

TfrmCustomerList::TfrmCustomerList(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmCustomerList"));
    setSizeGripEnabled(true);
    // A QDialog has no maximize button by default; this adds one.
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    mnuGroups = mnuMain->addMenu(QString());
    mnuGroups->setObjectName(QStringLiteral("mnuGroups"));
    mnuCustomers = mnuMain->addMenu(QString());
    mnuCustomers->setObjectName(QStringLiteral("mnuCustomers"));

    // Makes a checkable, auto-raised tool button with its text under a 40-pixel icon. The
    // 104-pixel minimum width and fixed vertical size keep the side column tidy.
    auto pictureButton = [this](const char* name, const QIcon& icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1StringView(name));
        b->setIcon(icon);
        b->setIconSize(QSize(40, 40));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setMinimumWidth(104);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        return b;
    };
    btnCustomers = pictureButton("btnCustomers", TCustomerIcons::CustomersPage());
    btnEmail = pictureButton("btnEmail", TCustomerIcons::TemplatesPage());
    btnEmailLog = pictureButton("btnEmailLog", TCustomerIcons::LogPage());
    auto* pictures = new QButtonGroup(this);
    pictures->setExclusive(true);
    // Button IDs are the Page values, which must match the order pages are added to nbPages
    // (customer 0, templates 1, log 2). idClicked passes the ID straight to SetPage, so a new page
    // must keep this order.
    pictures->addButton(btnCustomers, CustomerPage);
    pictures->addButton(btnEmail, EmailPage);
    pictures->addButton(btnEmailLog, EmailLogPage);
    connect(pictures, &QButtonGroup::idClicked, this, &TfrmCustomerList::SetPage);

    nbPages = new QStackedWidget(this);
    nbPages->setObjectName(QStringLiteral("nbPages"));

    // Created without a parent; nbPages->addWidget takes ownership.
    auto* customerPage = new QWidget;
    customerPage->setObjectName(QStringLiteral("pgCustomer"));
    fraCustomers = new TfrmCustomerFrame(customerPage);
    // Auto-default is turned off so pressing Enter inside the page does not fire one of these
    // buttons as the dialog's default.
    auto button = [customerPage](const char* name) {
        auto* b = new QPushButton(customerPage);
        b->setObjectName(QLatin1StringView(name));
        b->setAutoDefault(false);
        return b;
    };
    btnSendEmail = button("btnSendEmail");
    btnAddCustomer = button("btnAddCustomer");
    btnEditCustomer = button("btnEditCustomer");
    btnDeleteCustomer = button("btnDeleteCustomer");
    btnImport = button("btnImport");
    btnExport = button("btnExport");
    btnClose = button("btnClose");
    auto* customerButtons = new QHBoxLayout;
    // Row order: add, edit and delete, a 12-pixel gap, send, then a stretch that pushes import,
    // export and close to the right edge.
    for (QPushButton* b : {btnAddCustomer, btnEditCustomer, btnDeleteCustomer})
        customerButtons->addWidget(b);
    customerButtons->addSpacing(12);
    customerButtons->addWidget(btnSendEmail);
    customerButtons->addStretch();
    for (QPushButton* b : {btnImport, btnExport, btnClose})
        customerButtons->addWidget(b);
    auto* customerLayout = new QVBoxLayout(customerPage);
    customerLayout->setContentsMargins(0, 0, 0, 0);
    customerLayout->addWidget(fraCustomers, 1);
    customerLayout->addLayout(customerButtons);
    nbPages->addWidget(customerPage);

    auto* emailPage = new QWidget;
    emailPage->setObjectName(QStringLiteral("pgEmail"));
    fraEmail = new TfrmEmailFrame(emailPage);
    auto* emailClose = new QPushButton(emailPage);
    emailClose->setObjectName(QStringLiteral("btnCloseTemplates"));
    emailClose->setAutoDefault(false);
    connect(emailClose, &QPushButton::clicked, this, &QWidget::close);
    auto* emailLayout = new QVBoxLayout(emailPage);
    emailLayout->setContentsMargins(0, 0, 0, 0);
    emailLayout->addWidget(fraEmail, 1);
    auto* emailButtons = new QHBoxLayout;
    emailButtons->addStretch();
    emailButtons->addWidget(emailClose);
    emailLayout->addLayout(emailButtons);
    nbPages->addWidget(emailPage);

    // The log frame has no page wrapper or close button of its own; its CloseRequested signal
    // closes the whole window.
    fraEmailLog = new TfrmEmailLogFrame;
    nbPages->addWidget(fraEmailLog);
    connect(fraEmailLog, &TfrmEmailLogFrame::CloseRequested, this, &QWidget::close);

    auto* side = new QVBoxLayout;
    side->addWidget(btnCustomers);
    side->addWidget(btnEmail);
    side->addWidget(btnEmailLog);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addLayout(side);
    body->addWidget(nbPages, 1);
    auto* layout = new QVBoxLayout(this);
    // setMenuBar places the bar above the rest of the layout rather than as an ordinary row.
    layout->setMenuBar(mnuMain);
    layout->addLayout(body, 1);

    // Group actions go straight to the customer frame; this window only enables and disables them
    // in UpdateActions.
    mnuAddGroup = mnuGroups->addAction(QString(), fraCustomers, &TfrmCustomerFrame::AddGroup);
    mnuAddGroup->setObjectName(QStringLiteral("mnuAddGroup"));
    mnuRenameGroup = mnuGroups->addAction(QString(), fraCustomers, &TfrmCustomerFrame::RenameGroup);
    mnuRenameGroup->setObjectName(QStringLiteral("mnuRenameGroup"));
    mnuDeleteGroup = mnuGroups->addAction(QString(), fraCustomers, &TfrmCustomerFrame::DeleteGroup);
    mnuDeleteGroup->setObjectName(QStringLiteral("mnuDeleteGroup"));
    mnuGroups->addSeparator();
    mnuClose = mnuGroups->addAction(QString(), this, &QWidget::close);
    mnuClose->setObjectName(QStringLiteral("mnuClose"));
    mnuSendEmail = mnuCustomers->addAction(QString(), fraCustomers, &TfrmCustomerFrame::SendEmailToCustomer);
    mnuSendEmail->setObjectName(QStringLiteral("mnuSendEmail"));
    mnuCustomers->addSeparator();
    mnuAddCustomer = mnuCustomers->addAction(QString(), fraCustomers, &TfrmCustomerFrame::AddCustomer);
    mnuAddCustomer->setObjectName(QStringLiteral("mnuAddCustomer"));
    mnuEditCustomer = mnuCustomers->addAction(QString(), fraCustomers, &TfrmCustomerFrame::EditCustomer);
    mnuEditCustomer->setObjectName(QStringLiteral("mnuEditCustomer"));
    mnuRemoveFromGroup = mnuCustomers->addAction(QString(), fraCustomers, &TfrmCustomerFrame::RemoveCustomerFromGroup);
    mnuRemoveFromGroup->setObjectName(QStringLiteral("mnuRemoveFromGroup"));
    mnuDeleteCustomer = mnuCustomers->addAction(QString(), fraCustomers, &TfrmCustomerFrame::DeleteCustomer);
    mnuDeleteCustomer->setObjectName(QStringLiteral("mnuDeleteCustomer"));
    mnuCustomers->addSeparator();
    // Export is direction 1 and import direction 0 in OpenImport. The menu lists export first,
    // while the buttons below list import first.
    mnuExport = mnuCustomers->addAction(QString(), this, [this] { OpenImport(1); });
    mnuExport->setObjectName(QStringLiteral("mnuExport"));
    mnuImport = mnuCustomers->addAction(QString(), this, [this] { OpenImport(0); });
    mnuImport->setObjectName(QStringLiteral("mnuImport"));

    connect(btnSendEmail, &QPushButton::clicked, fraCustomers, &TfrmCustomerFrame::SendEmailToCustomer);
    connect(btnAddCustomer, &QPushButton::clicked, fraCustomers, &TfrmCustomerFrame::AddCustomer);
    connect(btnEditCustomer, &QPushButton::clicked, fraCustomers, &TfrmCustomerFrame::EditCustomer);
    connect(btnDeleteCustomer, &QPushButton::clicked, fraCustomers, &TfrmCustomerFrame::DeleteCustomer);
    connect(btnImport, &QPushButton::clicked, this, [this] { OpenImport(0); });
    connect(btnExport, &QPushButton::clicked, this, [this] { OpenImport(1); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // UpdateActions runs on a frame selection change and again just before either menu opens, so
    // enabled states are fresh when seen.
    connect(fraCustomers, &TfrmCustomerFrame::SelectionChanged, this, &TfrmCustomerList::UpdateActions);
    connect(mnuCustomers, &QMenu::aboutToShow, this, &TfrmCustomerList::UpdateActions);
    connect(mnuGroups, &QMenu::aboutToShow, this, &TfrmCustomerList::UpdateActions);

    Caption(m_captions, this, 5720);
    // The customers button shares the window's caption entry, and the three close controls share
    // one entry.
    Caption(m_captions, btnCustomers, 5720);
    Caption(m_captions, btnEmail, 5721);
    Caption(m_captions, btnEmailLog, 5722);
    Caption(m_captions, mnuGroups, 5723);
    Caption(m_captions, mnuAddGroup, 5724);
    Caption(m_captions, mnuRenameGroup, 5725);
    Caption(m_captions, mnuDeleteGroup, 5726);
    Caption(m_captions, mnuClose, 205);
    Caption(m_captions, mnuCustomers, 5727);
    Caption(m_captions, mnuSendEmail, 5728);
    Caption(m_captions, mnuAddCustomer, 5729);
    Caption(m_captions, mnuEditCustomer, 5730);
    Caption(m_captions, mnuRemoveFromGroup, 5731);
    Caption(m_captions, mnuDeleteCustomer, 5732);
    Caption(m_captions, mnuExport, 5733);
    Caption(m_captions, mnuImport, 5734);
    Caption(m_captions, btnSendEmail, 5728);
    Caption(m_captions, btnAddCustomer, 5729);
    Caption(m_captions, btnEditCustomer, 5730);
    Caption(m_captions, btnDeleteCustomer, 5732);
    Caption(m_captions, btnImport, 5734);
    Caption(m_captions, btnExport, 5733);
    Caption(m_captions, btnClose, 205);
    Caption(m_captions, emailClose, 205);
    // Captions are applied before UpdateActions, both now and on every language change.
    WatchLanguage(this, [this] { FormResourceManagerResourceChange(); });
    FormResourceManagerResourceChange();
    resize(900, 600);
    // The button group starts with nothing checked. SetPage checks btnCustomers and runs
    // UpdateActions for the first page.
    SetPage(CustomerPage);
}

TfrmCustomerList::~TfrmCustomerList() = default;

void TfrmCustomerList::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    UpdateActions();
}

void TfrmCustomerList::SetPage(int page)
{
    // Out-of-range pages are clamped rather than refused: SetPage(5) shows the log page and
    // SetPage(-1) the customer page.
    page = std::clamp(page, int(CustomerPage), int(EmailLogPage));
    nbPages->setCurrentIndex(page);
    (page == CustomerPage ? btnCustomers : page == EmailPage ? btnEmail : btnEmailLog)->setChecked(true);
    UpdateActions();
}

// Equals a Page value because the stack indexes were built in enum order.
int TfrmCustomerList::Page() const
{
    return nbPages->currentIndex();
}

void TfrmCustomerList::UpdateActions()
{
    // The menus work on the customer page; on the others they rest.
    const bool customers = Page() == CustomerPage;
    // A selected group ID of zero or less counts as no group, which disables rename, delete and
    // remove-from-group.
    const bool records = fraCustomers->HasRecords();
    const bool group = fraCustomers->SelectedGroupID() > 0;
    mnuAddGroup->setEnabled(customers);
    mnuRenameGroup->setEnabled(customers && group);
    mnuDeleteGroup->setEnabled(customers && group);
    mnuSendEmail->setEnabled(customers && records);
    mnuAddCustomer->setEnabled(customers);
    mnuEditCustomer->setEnabled(customers && records);
    mnuRemoveFromGroup->setEnabled(customers && records && group);
    mnuDeleteCustomer->setEnabled(customers && records);
    mnuExport->setEnabled(customers);
    mnuImport->setEnabled(customers);
    // The page buttons depend on records only, since they are visible only on the customer page.
    btnSendEmail->setEnabled(records);
    btnEditCustomer->setEnabled(records);
    btnDeleteCustomer->setEnabled(records);
}

// Direction 0 opens page 0 with kind 1; direction 1 opens page 1 with kind 2. The tree is rebuilt
// only when OpenFeature returns true.
void TfrmCustomerList::OpenImport(int direction)
{
    // Customers are import kind 1 and export kind 2.
    TOpenRequest request;
    request.page = direction;
    request.kind = direction == 0 ? 1 : 2;
    if (TCommandRegistry::Instance().OpenFeature(QString::fromLatin1(WindowNames::Import), this, request))
        fraCustomers->RebuildTree();
}

// m_placed limits the restore to the first show, so hiding and showing again keeps the user's
// current position.
void TfrmCustomerList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // The setting holds Base64 text. When nothing was saved the decoded bytes are empty,
    // restoreGeometry is skipped, and the 900×600 size set in the constructor stays.
    const QByteArray geometry =
        QByteArray::fromBase64(TApp::Instance().ReadSetting(PlacementKey, objectName()).toLatin1());
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

// Escape on a QDialog calls reject(). Routing it to close() sends it through closeEvent, so
// composers are asked and the geometry is saved.
void TfrmCustomerList::reject()
{
    close();
}

void TfrmCustomerList::closeEvent(QCloseEvent* event)
{
    // Open composers are asked first: one the merchant keeps keeps the window open.
    for (TfrmEmail* composer : findChildren<TfrmEmail*>()) {
        if (composer->isVisible() && !composer->close()) {
            event->ignore();
            return;
        }
    }
    // Geometry is written only once the close goes ahead; a refused close saves nothing.
    TApp::Instance().WriteSetting(PlacementKey, objectName(), QString::fromLatin1(saveGeometry().toBase64()));
    event->accept();
    // done() sets the Rejected result and ends a modal exec() if one is running.
    QDialog::done(QDialog::Rejected);
}
