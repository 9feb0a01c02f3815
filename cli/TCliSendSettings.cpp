// quorvis-cli send-settings: the merchant's settings sent to the secure
// server headless, through the same send sequence as the windows.

#include "TCliCommands.h"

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

#include <cstdio>

namespace {

void Line(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", qPrintable(text));
    std::fflush(stream);
}

// The account's credentials come from the environment; replies and
// refusals are printed.
class TConsolePrompts : public TServerPrompts
{
public:
    explicit TConsolePrompts(TServerCredentials credentials) : m_credentials(std::move(credentials)) {}
    std::optional<TServerCredentials> Login() override { return m_credentials; }
    std::optional<TServerCredentials> NewAccount() override { return m_credentials; }
    void ShowServerMessage(const QString& reply) override
    {
        Line(stderr, QStringLiteral("quorvis-cli: the secure server did not accept the step; its reply:"));
        Line(stderr, reply);
    }
    void ReplyReceived(const QString&, const QString& reply) override
    {
        QString shown = reply;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        while (shown.endsWith(u'\n'))
            shown.chop(1);
        for (const QString& line : shown.split(u'\n'))
            Line(stdout, QStringLiteral("  ") + line);
    }

private:
    TServerCredentials m_credentials;
};

// Each step's line ("Step 2 of 6: Sending your freight settings...").
class TConsoleSteps : public TProgress
{
public:
    void SetText(const QString& text) override { Line(stdout, text); }
};

int Refuse(const QString& problem)
{
    Line(stderr, QStringLiteral("quorvis-cli: ") + problem);
    Line(stderr, QStringLiteral("Try quorvis-cli --help."));
    return 2;
}

} // namespace

int TCliCommands::SendSettings(const QStringList& arguments)
{
    QStringList positional;
    QString server;
    QString caFile;
    bool serverGiven = false;
    bool caGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString a = arguments.at(i);
        QString value;
        const bool isServer = a == QLatin1StringView("--server") || a.startsWith(QLatin1StringView("--server="));
        const bool isCa = a == QLatin1StringView("--ca") || a.startsWith(QLatin1StringView("--ca="));
        if (!isServer && !isCa) {
            if (a.startsWith(QLatin1StringView("--")))
                return Refuse(QStringLiteral("unknown option %1").arg(a));
            positional.append(a);
            continue;
        }
        if (a.contains(u'=')) {
            value = a.section(u'=', 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments.at(++i);
        } else {
            return Refuse(QStringLiteral("%1 needs a value").arg(a));
        }
        (isServer ? server : caFile) = value;
        (isServer ? serverGiven : caGiven) = true;
    }
    if (positional.size() != 1)
        return Refuse(QStringLiteral("send-settings takes one website folder"));
    const TServerCredentials credentials{qEnvironmentVariable("QUORVIS_SERVER_USER"), qEnvironmentVariable("QUORVIS_SERVER_PASSWORD")};
    if (credentials.userName.isEmpty() || credentials.password.isEmpty())
        return Refuse(QStringLiteral("send-settings takes the account's user name and password from "
                                     "QUORVIS_SERVER_USER and QUORVIS_SERVER_PASSWORD"));
    const QString folder = QFileInfo(positional.first()).absoluteFilePath();

    try {
        TApp application;
        RegisterStoreRecordClasses();
        TProgramFolders::Seed();
        if (!QFileInfo(folder).isDir()) {
            Line(stderr, QStringLiteral("quorvis-cli: %1 is not a folder").arg(QDir::toNativeSeparators(folder)));
            return 1;
        }
        const bool sample = QFileInfo(folder).canonicalFilePath() == QFileInfo(TWebsites::SampleStoreFolder()).canonicalFilePath();
        if (!TShellState::UploadAllowed(sample, application.ReadSetting(QStringLiteral("Settings"), QStringLiteral("debug")))) {
            Line(stderr, QStringLiteral("quorvis-cli: ") + LangStr(729));
            return 1;
        }
        if (!OpenStoreDatabase(folder))
            return 1; // the reason is on standard error already
        TServerConnection connection = TServerConnection::FromSettings(application.Settings());
        if (serverGiven)
            connection.host = server.trimmed();
        if (caGiven)
            connection.caFile = QFileInfo(caFile).absoluteFilePath();
        if (connection.host.isEmpty()) {
            Line(stderr, QStringLiteral("quorvis-cli: no secure server is set; give --server HOST[:PORT]"));
            return 1;
        }
        THttpsTransport transport(connection.caFile);
        TServerRequests requests(application, transport, connection.host);
        TConsolePrompts prompts(credentials);
        TConsoleSteps steps;
        TSettingsSender sender(application, requests, prompts, steps, TMessenger::Current());
        TSendSettingsRequest request;
        request.merchantId = application.Merchant()->ID();
        const TSendOutcome outcome = sender.SendSettingsToServer(request);
        if (outcome == TSendOutcome::Sent && request.merchantId == 0)
            Line(stderr, QStringLiteral("registered as merchant %1").arg(application.Merchant()->ID()));
        return outcome == TSendOutcome::Sent ? 0 : 1;
    } catch (const EQuorvisError& e) {
        Line(stderr, QStringLiteral("quorvis-cli: ") + e.Message());
        return 1;
    }
}
