/*
 * Reads and writes the mail service's settings in an INI file through TUserSettings, all under one
 * key, and derives the mail root and the smart host's name and port from them. Read starts from
 * the struct's defaults and replaces a number only when its text parses. Write stores the route
 * and the smart host fields, then limits the file to its owner. A port written into SmartHost wins
 * over SmartHostPort, and the security mode's usual port comes last.
 */
#include "TMailSettings.h"

#include "TPaths.h"
#include "TProgramFolders.h"
#include "TUserSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString Key = QString::fromLatin1(TMailSettings::Key);

int ReadNumber(const TUserSettings& settings, const char* name, int defaultValue)
{
    bool ok = false;
    // Surrounding blanks are trimmed, so " 25 " reads as 25; an empty or non-numeric value keeps
    // the default.
    const int value = settings.Read(Key, QString::fromLatin1(name)).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

QString ReadText(const TUserSettings& settings, const char* name)
{
    return settings.Read(Key, QString::fromLatin1(name));
}

// "host:port" with a number after the last colon (an IPv6 address in
// brackets keeps its colons).
bool SplitPort(const QString& text, QString* host, int* port)
{
    const qsizetype colon = text.lastIndexOf(u':');
    // A colon at position 0 leaves no host, and a ']' after the last colon means that colon
    // belongs to a bracketed IPv6 address such as "[::1]", so there is no port; "[::1]:25" splits
    // into "[::1]" and 25.
    if (colon <= 0 || (text.startsWith(u'[') && text.lastIndexOf(u']') > colon))
        return false;
    bool ok = false;
    const int number = text.mid(colon + 1).toInt(&ok);
    // A port outside 1 to 65535, such as "host:0" or "host:70000", leaves the whole text as the
    // host name.
    if (!ok || number <= 0 || number > 65535)
        return false;
    *host = text.left(colon);
    *port = number;
    return true;
}

} // namespace

QString TMailSettings::FileBeside(const QString& programSettingsFile)
{
    return QFileInfo(programSettingsFile).absolutePath() + QStringLiteral("/VyoMailer.ini");
}

QString TMailSettings::DefaultFile()
{
    return FileBeside(TUserSettings().FileName());
}

TMailSettings TMailSettings::Read(const QString& file)
{
    const TUserSettings settings(file);
    TMailSettings s;
    // Any non-zero number selects the smart host; a missing or unreadable value gives DNS
    // delivery.
    s.route = ReadNumber(settings, "UseOption", 0) != 0 ? TMailRoute::SmartHost : TMailRoute::Dns;
    s.nameServer = ReadText(settings, "NameServer").trimmed();
    s.smartHost = ReadText(settings, "SmartHost").trimmed();
    s.smartHostPort = ReadNumber(settings, "SmartHostPort", 0);
    // An absent value keeps the StartTls default; a present but unknown text also becomes StartTls
    // in SecurityFromText.
    if (settings.ValueExists(Key, QStringLiteral("SmartHostSecurity")))
        s.security = SecurityFromText(ReadText(settings, "SmartHostSecurity"));
    s.userName = ReadText(settings, "SmartHostUser");
    s.password = ReadText(settings, "SmartHostPassword");
    s.caFile = ReadText(settings, "CAFile").trimmed();
    s.mailPath = ReadText(settings, "MailPath").trimmed();
    s.mxPort = ReadNumber(settings, "MXPort", 25);
    s.retryHours = ReadNumber(settings, "RetryHours", 48);
    return s;
}

void TMailSettings::Write(const QString& file) const
{
    {
        TUserSettings settings(file);
        settings.Write(Key, QStringLiteral("UseOption"), route == TMailRoute::SmartHost ? QStringLiteral("1") : QStringLiteral("0"));
        settings.Write(Key, QStringLiteral("NameServer"), nameServer);
        settings.Write(Key, QStringLiteral("SmartHost"), smartHost);
        // A port of 0 or less is stored as an empty value, which Read cannot parse, so it reads
        // back as the default 0.
        settings.Write(Key, QStringLiteral("SmartHostPort"), smartHostPort > 0 ? QString::number(smartHostPort) : QString());
        settings.Write(Key, QStringLiteral("SmartHostSecurity"), SecurityText(security));
        settings.Write(Key, QStringLiteral("SmartHostUser"), userName);
        settings.Write(Key, QStringLiteral("SmartHostPassword"), password);
        settings.Sync();
    }
    // The permissions are set on every write, so a file that had wider access before is narrowed
    // as well.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString TMailSettings::MailRoot() const
{
    if (mailPath.isEmpty())
        return TProgramFolders::ProgramFolder() + QStringLiteral("MailRoot/");
    // A Windows style MailPath is converted before the trailing slash is added, so callers can
    // append folder names directly.
    return TPaths::WithTrailingSlash(TPaths::FromWindows(mailPath));
}

QString TMailSettings::SmartHostName() const
{
    QString host;
    int port = 0;
    return SplitPort(smartHost, &host, &port) ? host : smartHost;
}

int TMailSettings::SmartHostPortNumber() const
{
    QString host;
    int port = 0;
    // Precedence example: SmartHost "relay:2525" with SmartHostPort 587 gives 2525; SmartHost
    // "relay" with port 0 and security Tls gives 465.
    if (SplitPort(smartHost, &host, &port))
        return port;
    if (smartHostPort > 0 && smartHostPort <= 65535)
        return smartHostPort;
    switch (security) {
    case TSmtpSecurity::None:
        return 25;
    case TSmtpSecurity::StartTls:
        return 587;
    case TSmtpSecurity::Tls:
        return 465;
    }
    // Reached only for a value outside the three enumerators.
    return 25;
}

QString TMailSettings::SecurityText(TSmtpSecurity security)
{
    switch (security) {
    case TSmtpSecurity::None:
        return QStringLiteral("none");
    case TSmtpSecurity::StartTls:
        return QStringLiteral("starttls");
    case TSmtpSecurity::Tls:
        return QStringLiteral("tls");
    }
    return QStringLiteral("starttls");
}

TSmtpSecurity TMailSettings::SecurityFromText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QStringLiteral("none"))
        return TSmtpSecurity::None;
    // "ssl" is taken as implicit TLS too; "starttls", an empty text or anything unknown gives
    // StartTls.
    if (t == QStringLiteral("tls") || t == QStringLiteral("ssl"))
        return TSmtpSecurity::Tls;
    return TSmtpSecurity::StartTls;
}
