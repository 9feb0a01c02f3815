/*
 * Runs the order download from a credentials dialog that also reports its own progress. The dialog
 * passes itself to TOrderDownload as the progress receiver, so Start, SetMaximum, SetPosition,
 * SetText and Finish are called back during DownloadOrders. SetPosition and SetText process
 * events, so the window repaints and Cancel reaches reject mid-run. m_running, m_cancelled and
 * m_ran carry the run's state between btnOKClick, reject and Execute.
 */
#include "TfrmOrderDownload.h"

#include "TApp.h"
#include "TCommandRegistry.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "THttpsTransport.h"
#include "TOrderCustomerBook.h"
#include "TOrdersWindows.h"
#include "TServerConnection.h"
#include "TfrmServerMsg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

TfrmOrderDownload::TfrmOrderDownload(QWidget* parent)
    : TCredentialsDialog(parent, {"TfrmOrderDownload", "lblUserName", "edtUserName", "lblPassword", "edtPassword"})
    , lblUserName(UserNameLabel)
    , lblPassword(PasswordLabel)
    , edtUserName(UserNameEdit)
    , edtPassword(PasswordEdit)
{
    TWindowLook::MaskWithStars(edtPassword);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setTextVisible(false);
    AddBelowFields(pbProgress);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setTextFormat(Qt::PlainText);
    AddBelowFields(lblProgress);
    connect(btnOK, &QPushButton::clicked, this, &TfrmOrderDownload::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmOrderDownload::reject);
    UseWideMargins();
    setMinimumWidth(420);

    m_captions.AddTitle(this, 435);
    m_captions.Add(lblPrompt, 5842);
    m_captions.Add(lblUserName, 187);
    m_captions.Add(lblPassword, 188);
    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmOrderDownload::FormResourceManagerResourceChange);
    FormResourceManagerResourceChange();
}

TfrmOrderDownload::~TfrmOrderDownload() = default;

void TfrmOrderDownload::FormResourceManagerResourceChange()
{
    m_captions.Apply();
}

// Returns whether a download was run, not whether it succeeded; closing without OK gives false.
bool TfrmOrderDownload::Execute(QWidget* owner)
{
    TfrmOrderDownload window(owner);
    window.exec();
    return window.m_ran;
}

// Resets the inputs and progress only when no run is under way.
void TfrmOrderDownload::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_running)
        return;
    SetInputEnabled(true);
    pbProgress->setRange(0, 1);
    pbProgress->setValue(0);
    lblProgress->clear();
}

void TfrmOrderDownload::SetInputEnabled(bool enabled)
{
    for (QWidget* w : QList<QWidget*>{edtUserName, edtPassword, btnOK})
        w->setEnabled(enabled);
}

// While running, Cancel leaves the dialog open and marks the run cancelled; otherwise it closes as
// usual.
void TfrmOrderDownload::reject()
{
    if (m_running) {
        // The run ends at the next step; the request on its way is stopped now.
        m_cancelled = true;
        TServerRequests::AbortRequest();
        return;
    }
    QDialog::reject();
}

// The dialog closes with accept after each run, once any server message has been shown over it.
void TfrmOrderDownload::btnOKClick()
{
    if (m_running)
        return;
    TApp& app = TApp::Instance();
    const TServerConnection connection = TServerConnection::FromSettings(app.Settings());
    THttpsTransport transport(connection.caFile);
    std::unique_ptr<TOrderCustomerBook> customers = TOrderCustomerBook::OfStore(app);
    TOrderDownload download(app, transport, connection.host, customers.get(), *this);
    m_running = true;
    m_cancelled = false;
    SetInputEnabled(false);
    m_result = download.DownloadOrders({edtUserName->text(), edtPassword->text()});
    m_running = false;
    m_ran = true;
    if (!m_result.message.isEmpty())
        TfrmServerMsg::Execute(this, m_result.message);
    accept();
}

// Holds a busy guard until Finish releases it; the text and the last argument are ignored.
void TfrmOrderDownload::Start(const QString&, int maximum, bool)
{
    m_busy = std::make_unique<TBusyGuard>();
    SetMaximum(maximum);
    SetPosition(0);
}

// A range of 0..0 would make the bar a busy indicator, so a maximum of 0 becomes 0..1.
void TfrmOrderDownload::SetMaximum(int maximum)
{
    pbProgress->setRange(0, qMax(1, maximum));
}

void TfrmOrderDownload::SetPosition(int position)
{
    // Clamped so a position past the maximum shows a full bar.
    pbProgress->setValue(qMin(position, pbProgress->maximum()));
    QApplication::processEvents();
}

void TfrmOrderDownload::SetText(const QString& text)
{
    lblProgress->setText(text);
    QApplication::processEvents();
}

void TfrmOrderDownload::Finish()
{
    m_busy.reset();
}
