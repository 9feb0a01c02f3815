/*
 * Connects the settings sends to the application's windows. Each public entry builds a TWindowSend
 * for the length of one call, which reads the connection from the settings, wires transport,
 * requests, progress dialog, dialog prompts and a TSettingsSender together, and hands the call to
 * the sender. When the call returns, the progress dialog is closed and the owner window is raised
 * again. RegisterServerWindows adds the send window as a command, and adds a screenshot routine
 * that fills each server dialog with sample content.
 */
#include "TServerWindows.h"

#include "TApp.h"
#include "TCommandRegistry.h"
#include "TGlobalResourceManager.h"
#include "THttpsTransport.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TScreenshots.h"
#include "TServerConnection.h"
#include "TServerPrompts.h"
#include "TfrmGetUsernamePassword.h"
#include "TfrmSendToServer.h"
#include "TfrmServerMsg.h"
#include "TfrmShowUpload.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QWidget>

namespace {

// The prompts of a send as dialogs in front of the progress dialog.
class TWindowPrompts : public TServerPrompts
{
public:
    explicit TWindowPrompts(QWidget* owner) : m_owner(owner) {}

    std::optional<TServerCredentials> Login() override
    {
        TServerCredentials c;
        if (!TfrmGetUsernamePassword::Execute(Owner(), c.userName, c.password))
            return std::nullopt;
        return c;
    }
    std::optional<TServerCredentials> NewAccount() override
    {
        TServerCredentials c;
        if (!TfrmGetUsernamePassword::Execute(Owner(), c.userName, c.password, LangStr(5306)))
            return std::nullopt;
        return c;
    }
    void ShowServerMessage(const QString& reply) override { TfrmServerMsg::Execute(Owner(), reply); }

private:
    // Dialogs go in front of whatever modal window is active, such as the progress dialog or a
    // dialog opened over it. The fallback is the widget handed in, which is the progress dialog.
    QWidget* Owner() const
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal;
        return m_owner;
    }
    // A QPointer becomes null if the widget is deleted, so Owner never hands out a dangling
    // parent.
    QPointer<QWidget> m_owner;
};

// Everything one send needs, for as long as it runs. The progress dialog is
// modal: the owner takes no input until the send is over, and is brought to
// the front again afterwards.
class TWindowSend
{
public:
    // Members are initialised in declaration order, not in this list's order, and each one uses
    // those above it: the transport uses the connection's CA file, the requests use the transport
    // and host, the prompts use the progress dialog, and the sender uses all of them. Reordering
    // the member declarations would hand out objects that are not yet built.
    explicit TWindowSend(QWidget* owner)
        : m_owner(owner)
        , m_connection(TServerConnection::FromSettings(TApp::Instance().Settings()))
        , m_transport(m_connection.caFile)
        , m_requests(TApp::Instance(), m_transport, m_connection.host)
        , m_progress(owner)
        , m_prompts(&m_progress)
        , m_sender(TApp::Instance(), m_requests, m_prompts, m_progress, TMessenger::Current())
    {
        m_progress.setWindowModality(Qt::ApplicationModal);
    }
    // The body runs before the members are destroyed, so the progress dialog is finished while the
    // sender and the prompts still exist.
    ~TWindowSend()
    {
        m_progress.Finish();
        // The owner may have been deleted during the send, in which case the guarded pointer is
        // null and nothing is raised.
        if (m_owner) {
            m_owner->raise();
            m_owner->activateWindow();
        }
    }
    TWindowSend(const TWindowSend&) = delete;
    TWindowSend& operator=(const TWindowSend&) = delete;

    TSettingsSender& Sender() { return m_sender; }

private:
    QPointer<QWidget> m_owner;
    TServerConnection m_connection;
    THttpsTransport m_transport;
    TServerRequests m_requests;
    TfrmShowUpload m_progress;
    TWindowPrompts m_prompts;
    TSettingsSender m_sender;
};

void GrabWindows(QWidget* owner, const QString& folder, const QString& suffix)
{
    TfrmSendToServer prompt(owner);
    TScreenshots::Picture(prompt, folder, QStringLiteral("send-to-server") + suffix);

    TfrmGetUsernamePassword login(owner);
    login.edtUserName->setText(QStringLiteral("fernfrond"));
    login.edtPassword->setText(QStringLiteral("petals"));
    TScreenshots::Picture(login, folder, QStringLiteral("server-login") + suffix);

    TfrmShowUpload progress(owner);
    progress.pbProgress->setRange(0, 6);
    progress.pbProgress->setValue(3);
    progress.lblStep->setText(LangStr(1267).arg(3).arg(6).arg(LangStr(1260)));
    TScreenshots::Picture(progress, folder, QStringLiteral("server-progress") + suffix);

    TfrmServerMsg message(owner);
    message.WebBrowser1->ShowReply(QStringLiteral(
        "<html><head><title>Secure Server</title><script>alert('never run')</script></head>"
        "<body><h1>Login failed</h1><p>The merchant ID, user name or password is not correct.</p>"
        "<img src=\"https://tracker.example/pixel.gif\"></body></html>"));
    TScreenshots::Picture(message, folder, QStringLiteral("server-message") + suffix);
}

} // namespace

void TServerWindows::RegisterServerWindows()
{
    TCommandRegistry::Instance().Register(QLatin1StringView(WindowNames::SendToServer),
                                          [](QWidget* owner, int page) { OfferSendToServer(owner, page == 1); });
    TScreenshots::Register(QStringLiteral("server"), &GrabWindows);
}

TSendOutcome TServerWindows::SendSettingsToServer(QWidget* owner, const TSendSettingsRequest& request)
{
    // The outcome is taken before send goes out of scope, so the destructor's closing of the
    // dialog and raising of the owner happen after the result is known.
    TWindowSend send(owner);
    return send.Sender().SendSettingsToServer(request);
}

void TServerWindows::OfferSendToServer(QWidget* owner, bool ask)
{
    // A rejected confirmation returns before anything is built or sent.
    if (ask) {
        TfrmSendToServer prompt(owner);
        if (prompt.exec() != QDialog::Accepted)
            return;
    }
    TSendSettingsRequest request;
    // The request carries only the stored merchant ID, with empty new credentials and card. The
    // sender takes an ID of 0 as a registration and any other ID as an update, and the outcome is
    // not used here.
    request.merchantId = TApp::Instance().Merchant()->ID();
    SendSettingsToServer(owner, request);
}

TSendOutcome TServerWindows::SubmitSiteToSearchSites(QWidget* owner)
{
    TWindowSend send(owner);
    return send.Sender().SubmitSiteToSearchSites();
}

bool TServerWindows::RememberPassword(QWidget* owner, quint32 shownMerchantId)
{
    TWindowSend send(owner);
    return send.Sender().RememberPassword(shownMerchantId);
}
