/*
 * Modal dialog that holds a TfrmOrderFrame above a row of buttons. The constructor binds the frame
 * to the application's orders only when a website is open. OrdersChanged enables the order buttons
 * from the collection's count, once at start and again whenever the frame reports a change.
 * Download refreshes the list only after a download has run, and Export hands over to the import
 * and export window.
 */
#include "TfrmOrders.h"

#include "TApp.h"
#include "TCommandRegistry.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TOrders.h"
#include "TOrdersWindows.h"
#include "TfrmOrderDownload.h"
#include "TfrmOrderFrame.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmOrders::TfrmOrders(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TfrmOrders"));
    setModal(true);
    frmOrders = new TfrmOrderFrame(this);
    // One entry per button, in left-to-right order: the member it fills, its object name and its
    // caption string.
    const struct {
        QPushButton** button;
        const char* name;
        int string;
    } buttons[] = {{&btnDownload, "btnDownload", 589}, {&btnOpen, "btnOpen", 271}, {&btnDelete, "btnDelete", 164},
                   {&btnExport, "btnExport", 592},     {&btnClose, "btnClose", 205}};
    auto* row = new QHBoxLayout;
    for (const auto& b : buttons) {
        *b.button = new QPushButton(this);
        (*b.button)->setObjectName(QLatin1StringView(b.name));
        (*b.button)->setAutoDefault(false);
        m_captions.Add(*b.button, b.string);
        // The stretch before Close pushes that button to the right end of the row.
        if (*b.button == btnClose)
            row->addStretch();
        row->addWidget(*b.button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frmOrders, 1);
    layout->addLayout(row);
    resize(1120, 800);
    m_captions.AddTitle(this, 334);

    connect(btnDownload, &QPushButton::clicked, this, &TfrmOrders::btnDownloadClick);
    // btnOpen prints the current order.
    connect(btnOpen, &QPushButton::clicked, frmOrders, &TfrmOrderFrame::PrintCurrentOrder);
    connect(btnDelete, &QPushButton::clicked, frmOrders, &TfrmOrderFrame::DeleteCurrentOrder);
    connect(btnExport, &QPushButton::clicked, this, &TfrmOrders::btnExportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(frmOrders, &TfrmOrderFrame::OrdersChanged, this, &TfrmOrders::OrdersChanged);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmOrders::FormResourceManagerResourceChange);
    FormResourceManagerResourceChange();

    if (TApp::Instance().IsOpen())
        frmOrders->Bind(TApp::Instance().Orders());
    // Runs even when no website is open, so Print and Delete start disabled.
    OrdersChanged();
}

TfrmOrders::~TfrmOrders()
{
    // The shared collection outlives the window: the next one opens on all orders.
    if (frmOrders->Orders())
        frmOrders->Orders()->ShowGroup(TOrderGroup::All);
}

void TfrmOrders::Execute(QWidget* owner, int)
{
    // Runs modally on the stack. Destroying the dialog on return resets the shared collection to
    // all orders.
    TfrmOrders window(owner);
    window.exec();
}

void TfrmOrders::FormResourceManagerResourceChange()
{
    m_captions.Apply();
}

void TfrmOrders::OrdersChanged()
{
    // False when no collection is bound.
    const bool any = frmOrders->Orders() && frmOrders->Orders()->Count() > 0;
    btnOpen->setEnabled(any);
    btnDelete->setEnabled(any);
}

void TfrmOrders::btnDownloadClick()
{
    // When no download ran, the list stays as it is.
    if (!TfrmOrderDownload::Execute(this))
        return;
    if (TOrders* orders = frmOrders->Orders())
        orders->Refresh();
    frmOrders->ShowCurrentOrder();
    OrdersChanged();
}

void TfrmOrders::btnExportClick()
{
    // The export direction of the import and export window, for orders (3).
    TOpenRequest request;
    request.page = 1;
    request.kind = 3;
    TCommandRegistry::Instance().OpenFeature(QString::fromLatin1(WindowNames::Import), this, request);
}
