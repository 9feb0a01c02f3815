// quorvis-cli send-settings and submit-site: the merchant's settings, or the
// shop's submission to search sites, sent to the secure server headless,
// through the same send sequence as the windows.

#include "TCliCommands.h"
#include "TCliSupport.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TGlobalResourceManager.h"
#include "THttpsTransport.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TProgramFolders.h"
#include "TProgress.h"
#include "TServerConnection.h"
#include "TServerPrompts.h"
#include "TSettingsSender.h"
#include "TShellState.h"
#include "TStoreRecordClasses.h"
#include "TWebsites.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

using TCli::Err;
using TCli::Out;
using TCli::Refuse;
using TCli::TConsolePrompts;
using TCli::TConsoleSteps;

// Opens the website of the command line and hands a sender over its secure
// server to `send`, whose outcome is the exit code: 0 when sent.
int SendThrough(const QStringList& arguments, const QString& command,
                const std::function<TSendOutcome(TApp&, TSettingsSender&)>& send)
{
    TCli::TServerCommandLine line;
    const QString wrong = line.Parse(arguments, command);
    if (!wrong.isEmpty())
        return Refuse(wrong);
    const QString& folder = line.folder;

    try {
        TApp application;
        // The sample store is never sent, and is not even opened for it.
        const auto notTheSample = [&] {
            const bool sample = QFileInfo(folder).canonicalFilePath() == QFileInfo(TWebsites::SampleStoreFolder()).canonicalFilePath();
            if (TShellState::UploadAllowed(sample, application.ReadSetting(QStringLiteral("Settings"), QStringLiteral("debug"))))
                return true;
            Err(QStringLiteral("quorvis-cli: ") + LangStr(729));
            return false;
        };
        if (!TCli::OpenWebsite(folder, notTheSample))
            return 1;
        const TServerConnection connection = line.Connection(application.Settings());
        if (connection.host.isEmpty()) {
            Err(QStringLiteral("quorvis-cli: no secure server is set; give --server HOST[:PORT]"));
            return 1;
        }
        THttpsTransport transport(connection.caFile);
        TServerRequests requests(application, transport, connection.host);
        TConsolePrompts prompts(line.credentials);
        TConsoleSteps steps;
        TSettingsSender sender(application, requests, prompts, steps, TMessenger::Current());
        return send(application, sender) == TSendOutcome::Sent ? 0 : 1;
    } catch (const EQuorvisError& e) {
        Err(QStringLiteral("quorvis-cli: ") + e.Message());
        return 1;
    }
}

} // namespace

int TCliCommands::SendSettings(const QStringList& arguments)
{
    return SendThrough(arguments, QStringLiteral("send-settings"), [](TApp& application, TSettingsSender& sender) {
        TSendSettingsRequest request;
        request.merchantId = application.Merchant()->ID();
        const TSendOutcome outcome = sender.SendSettingsToServer(request);
        if (outcome == TSendOutcome::Sent && request.merchantId == 0)
            Err(QStringLiteral("registered as merchant %1").arg(application.Merchant()->ID()));
        return outcome;
    });
}

int TCliCommands::SubmitSite(const QStringList& arguments)
{
    return SendThrough(arguments, QStringLiteral("submit-site"), [](TApp& application, TSettingsSender& sender) {
        // Only an account the server knows can be submitted; asking without
        // one would send the login of no account.
        if (application.Merchant()->ID() == 0) {
            Err(QStringLiteral("quorvis-cli: the website has no merchant ID yet; send-settings registers one"));
            return TSendOutcome::Stopped;
        }
        return sender.SubmitSiteToSearchSites();
    });
}
