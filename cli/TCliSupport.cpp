/*
 * Gives the quorvis-cli commands their console and their command lines. Every line goes out
 * through one writer that flushes at once, so standard output and standard error interleave in the
 * order they were written. A generic option parser splits the words. The server commands build on
 * it: Parse records the options and reads the account from the environment, and Connection later
 * lays those options over the stored settings, so Parse must run first. The console prompts answer
 * every login with the environment's credentials and print the server's replies.
 */
#include "TCliSupport.h"

#include "TApp.h"
#include "TProgramFolders.h"
#include "TStoreRecordClasses.h"
#include "TWebsites.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace TCli {

namespace {

// qPrintable gives the text in the local 8-bit encoding. The flush after each line means a step's
// line is out before the slow work that follows it.
void Line(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", qPrintable(text));
    std::fflush(stream);
}

} // namespace

void Out(const QString& text)
{
    Line(stdout, text);
}

void Err(const QString& text)
{
    Line(stderr, text);
}

// Exit code 2 marks a command line that was not understood. The commands return 1 when the work
// itself fails.
int Refuse(const QString& problem)
{
    Err(QStringLiteral("quorvis-cli: ") + problem);
    Err(QStringLiteral("Try quorvis-cli --help."));
    return 2;
}

// The text is taken by value so it can be changed in place. Other_Control covers tab, carriage
// return and line feed, so "a\tb\nc" becomes "a b c". The Unicode line and paragraph separators
// are tested apart because they are not in that category.
QString Cell(QString text)
{
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return text;
}

// Registering and seeding run even when the folder is refused. `allowed` runs only once the folder
// is known to exist and before the store is opened, so a refusal leaves the store unopened. An
// empty function counts as allowed.
bool OpenWebsite(const QString& folder, const std::function<bool()>& allowed)
{
    RegisterStoreRecordClasses();
    TProgramFolders::Seed();
    if (!QFileInfo(folder).isDir()) {
        Err(QStringLiteral("quorvis-cli: %1 is not a folder").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    if (allowed && !allowed())
        return false;
    return TWebsites::OpenFolder(folder); // the reason is on standard error when it fails
}

// A word not starting with "--" is positional, so "-x" or "-" is kept as a word. Text after the
// first "=" is the value: "--ca=a=b" gives ca = "a=b". A value option without "=" takes the next
// word whatever it is, even "--server". A repeated option keeps its last value. The first error
// stops the parse, so the returned line holds only what came before it.
TCommandLine ParseCommandLine(const QStringList& arguments, const QStringList& withValue, const QStringList& flags)
{
    TCommandLine line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (!a.startsWith(QLatin1StringView("--"))) {
            line.positional.append(a);
            continue;
        }
        QString name = a.mid(2);
        const qsizetype equals = name.indexOf(u'=');
        QString value;
        if (equals >= 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        }
        if (flags.contains(name)) {
            if (equals >= 0) {
                line.error = QStringLiteral("--%1 takes no value").arg(name);
                return line;
            }
            line.flags.insert(name);
        } else if (withValue.contains(name)) {
            if (equals < 0) {
                if (i + 1 >= arguments.size()) {
                    line.error = QStringLiteral("--%1 needs a value").arg(name);
                    return line;
                }
                value = arguments.at(++i);
            }
            line.values.insert(name, value);
        } else {
            line.error = QStringLiteral("unknown option --%1").arg(name);
            return line;
        }
    }
    return line;
}

// Whether an option was given is kept apart from its value, so "--server=" still counts as given
// and makes Connection clear the stored host. Both credentials must be non-empty. The folder is
// made absolute here but is not checked; OpenWebsite checks it.
QString TServerCommandLine::Parse(const QStringList& arguments, const QString& command)
{
    const TCommandLine line = ParseCommandLine(arguments, {QStringLiteral("server"), QStringLiteral("ca")});
    if (!line.error.isEmpty())
        return line.error;
    m_serverGiven = line.Has("server");
    m_caGiven = line.Has("ca");
    m_server = line.Value("server");
    m_caFile = line.Value("ca");
    const QStringList& positional = line.positional;
    if (positional.size() != 1)
        return QStringLiteral("%1 takes one website folder").arg(command);
    credentials = {qEnvironmentVariable("QUORVIS_SERVER_USER"), qEnvironmentVariable("QUORVIS_SERVER_PASSWORD")};
    if (credentials.userName.isEmpty() || credentials.password.isEmpty())
        return QStringLiteral("%1 takes the account's user name and password from "
                              "QUORVIS_SERVER_USER and QUORVIS_SERVER_PASSWORD")
            .arg(command);
    folder = QFileInfo(positional.first()).absoluteFilePath();
    return QString();
}

// --server is trimmed, and --ca is made absolute against the current directory at this call.
TServerConnection TServerCommandLine::Connection(const TUserSettings& settings) const
{
    TServerConnection connection = TServerConnection::FromSettings(settings);
    if (m_serverGiven)
        connection.host = m_server.trimmed();
    if (m_caGiven)
        connection.caFile = QFileInfo(m_caFile).absoluteFilePath();
    return connection;
}

void TConsolePrompts::ShowServerMessage(const QString& reply)
{
    Err(QStringLiteral("quorvis-cli: the secure server did not accept the step; its reply:"));
    Err(reply);
}

// CRLF becomes LF and trailing breaks are dropped, so "ok\r\n\r\n" prints as the one line "  ok".
// An empty reply still prints one line of two blanks.
void TConsolePrompts::ReplyReceived(const QString&, const QString& reply)
{
    QString shown = reply;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (shown.endsWith(u'\n'))
        shown.chop(1);
    for (const QString& line : shown.split(u'\n'))
        Out(QStringLiteral("  ") + line);
}

} // namespace TCli
