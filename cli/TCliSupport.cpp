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

int Refuse(const QString& problem)
{
    Err(QStringLiteral("quorvis-cli: ") + problem);
    Err(QStringLiteral("Try quorvis-cli --help."));
    return 2;
}

QString Cell(QString text)
{
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return text;
}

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

QString TServerCommandLine::Parse(const QStringList& arguments, const QString& command)
{
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString a = arguments.at(i);
        const bool isServer = a == QLatin1StringView("--server") || a.startsWith(QLatin1StringView("--server="));
        const bool isCa = a == QLatin1StringView("--ca") || a.startsWith(QLatin1StringView("--ca="));
        if (!isServer && !isCa) {
            if (a.startsWith(QLatin1StringView("--")))
                return QStringLiteral("unknown option %1").arg(a);
            positional.append(a);
            continue;
        }
        QString value;
        if (a.contains(u'='))
            value = a.section(u'=', 1);
        else if (i + 1 < arguments.size())
            value = arguments.at(++i);
        else
            return QStringLiteral("%1 needs a value").arg(a);
        (isServer ? m_server : m_caFile) = value;
        (isServer ? m_serverGiven : m_caGiven) = true;
    }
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
