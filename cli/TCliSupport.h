#pragma once

#include "TProgress.h"
#include "TServerConnection.h"
#include "TServerPrompts.h"
#include "TServerRequests.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// What the commands of quorvis-cli share: their lines on standard output and
// standard error, the refusal of a command line they do not understand, and
// the command line of the commands that talk to the secure server.
namespace TCli {

void Out(const QString& text);
void Err(const QString& text);
// Says what is wrong and where help is; the exit code of a wrong command line.
int Refuse(const QString& problem);
// A value as one cell of a tab-separated line: tabs, line breaks and other
// control characters (what a shopper or a server may put in a text) become
// blanks, so that a value never splits its line.
QString Cell(QString text);

// A command's words after its name: positional words, and "--name value",
// "--name=value" and "--flag" options among them in any order.
struct TCommandLine
{
    QStringList positional;
    QHash<QString, QString> values;
    QSet<QString> flags;
    // Empty when every option is known and has its value; else what is wrong.
    QString error;

    bool Has(const char* name) const { return values.contains(QLatin1StringView(name)); }
    QString Value(const char* name) const { return values.value(QLatin1StringView(name)); }
    bool Flag(const char* name) const { return flags.contains(QLatin1StringView(name)); }
};
// `withValue` are the options that take a value, `flags` those that take none.
TCommandLine ParseCommandLine(const QStringList& arguments, const QStringList& withValue, const QStringList& flags = {});

// What every program does before its first window, then the website's store
// in `folder` opened in the application object. False, the reason on standard
// error, when the folder is missing or its store cannot be opened, or when
// `allowed` (run before the store is opened) refuses, having said why.
bool OpenWebsite(const QString& folder, const std::function<bool()>& allowed = {});

// One website folder, "--server HOST[:PORT]" and "--ca FILE" (each also as
// "--name=value") after it, and the account's user name and password from
// QUORVIS_SERVER_USER and QUORVIS_SERVER_PASSWORD.
struct TServerCommandLine
{
    QString folder; // absolute
    TServerCredentials credentials;

    // Empty when the arguments are right; otherwise what is wrong with them.
    // `command` names the command in the messages ("send-settings").
    QString Parse(const QStringList& arguments, const QString& command);
    // The secure server of the settings, with what the options change; its
    // host is empty when neither names one.
    TServerConnection Connection(const TUserSettings& settings) const;

private:
    QString m_server;
    QString m_caFile;
    bool m_serverGiven = false;
    bool m_caGiven = false;
};

// The secure server's prompts on a console: the account's credentials as
// given (from the environment); replies and refusals are printed.
class TConsolePrompts : public TServerPrompts
{
public:
    explicit TConsolePrompts(TServerCredentials credentials) : m_credentials(std::move(credentials)) {}
    std::optional<TServerCredentials> Login() override { return m_credentials; }
    std::optional<TServerCredentials> NewAccount() override { return m_credentials; }
    void ShowServerMessage(const QString& reply) override;
    void ReplyReceived(const QString& step, const QString& reply) override;

private:
    TServerCredentials m_credentials;
};

// Each step's line ("Step 2 of 6: Sending your freight settings...").
class TConsoleSteps : public TProgress
{
public:
    void SetText(const QString& text) override { Out(text); }
};

} // namespace TCli
