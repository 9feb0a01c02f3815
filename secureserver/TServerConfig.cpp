/*
 * Reads the server's configuration file into a TServerConfig and throws an EServerConfigError at
 * the first fault, naming the file and, where it applies, the line. Blank lines and lines starting
 * with "#" are skipped. Each other line must be "name = value", and a name may appear only once.
 * Relative file names are resolved against the configuration file's own folder. After the last
 * line, the file must have given certificate, key and store, and a mail root must come with a
 * valid sender.
 */
#include "TServerConfig.h"

#include "TEmailAddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

[[noreturn]] void Refuse(const QString& fileName, int line, const QString& why)
{
    const QString where = line > 0 ? QStringLiteral("%1:%2").arg(fileName).arg(line) : fileName;
    throw EServerConfigError((where + QStringLiteral(": ") + why).toStdString());
}

} // namespace

TServerConfig TServerConfig::Read(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        Refuse(fileName, 0, QStringLiteral("cannot be read: ") + file.errorString());
    const QDir folder = QFileInfo(fileName).absoluteDir();
    // A relative value such as "certs/key.pem" in a file under /etc/srv becomes
    // /etc/srv/certs/key.pem. An absolute value stays as given, and cleanPath folds any ".." and
    // doubled separators.
    auto path = [&](const QString& value) { return QDir::cleanPath(folder.absoluteFilePath(value)); };

    TServerConfig config;
    QSet<QString> seen;
    // Counts every line read, blanks and comments included, so the number in a message matches the
    // line an editor shows.
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Only the first "=" splits the line, so a value may itself contain "=".
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            Refuse(fileName, number, QStringLiteral("expected \"name = value\""));
        // Names are lower-cased, so "Listen" and "listen" are the same setting and also count as a
        // repeat of each other.
        const QString name = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed();
        if (seen.contains(name))
            Refuse(fileName, number, QStringLiteral("\"%1\" is given twice").arg(name));
        seen.insert(name);
        bool ok = true;
        if (name == QLatin1StringView("listen")) {
            // The last colon is used so that an IPv6 address splits before its port: "[::1]:8443"
            // gives port 8443, and the address "::1" once the brackets are removed. A missing
            // colon, a non-numeric port or one above 65535 is refused.
            const qsizetype colon = value.lastIndexOf(u':');
            const uint port = colon < 0 ? 0 : value.mid(colon + 1).toUInt(&ok);
            if (colon < 0 || !ok || port > 65535)
                Refuse(fileName, number, QStringLiteral("listen needs ADDRESS:PORT"));
            config.listenAddress = value.left(colon).remove(u'[').remove(u']');
            config.listenPort = quint16(port);
        } else if (name == QLatin1StringView("certificate")) {
            config.certificateFile = path(value);
        } else if (name == QLatin1StringView("key")) {
            config.keyFile = path(value);
        } else if (name == QLatin1StringView("store")) {
            // A value containing "://" is kept exactly as written. Anything else is treated as a
            // file name relative to the configuration's folder.
            config.store = value.contains(QStringLiteral("://")) ? value : path(value);
        } else if (name == QLatin1StringView("mail-root")) {
            config.mailRoot = path(value);
        } else if (name == QLatin1StringView("sender")) {
            config.sender = value;
        } else if (name == QLatin1StringView("public-address")) {
            // Only the scheme is checked; the rest of the address is taken as written.
            if (!value.startsWith(QStringLiteral("https://")) && !value.startsWith(QStringLiteral("http://")))
                Refuse(fileName, number, QStringLiteral("public-address is the server's address, https://..."));
            config.publicAddress = value;
        } else if (name == QLatin1StringView("receipts-per-recipient") || name == QLatin1StringView("receipts-per-client")
                   || name == QLatin1StringView("receipt-window")) {
            const int count = value.toInt(&ok);
            // Zero is accepted for the two receipt counts but not for the window, and negatives
            // are refused for all three. The conditional that follows picks which field receives
            // the count.
            if (!ok || count < 0 || (count == 0 && name == QLatin1StringView("receipt-window")))
                Refuse(fileName, number, QStringLiteral("%1 needs a number").arg(name));
            (name == QLatin1StringView("receipts-per-recipient") ? config.receiptsPerRecipient
             : name == QLatin1StringView("receipts-per-client")  ? config.receiptsPerClient
                                                                 : config.receiptWindowSeconds) = count;
        } else if (name == QLatin1StringView("registration")) {
            if (value != QLatin1StringView("open") && value != QLatin1StringView("closed"))
                Refuse(fileName, number, QStringLiteral("registration is \"open\" or \"closed\""));
            config.openRegistration = value == QLatin1StringView("open");
        } else if (name == QLatin1StringView("max-connections") || name == QLatin1StringView("max-per-address")) {
            const int count = value.toInt(&ok);
            // Both connection caps must be at least 1.
            if (!ok || count < 1)
                Refuse(fileName, number, QStringLiteral("%1 needs a positive number").arg(name));
            (name == QLatin1StringView("max-connections") ? config.maxConnections : config.maxPerAddress) = count;
        } else {
            Refuse(fileName, number, QStringLiteral("unknown setting \"%1\"").arg(name));
        }
    }
    // Checked only after the whole file is read, since these settings may appear on any line; the
    // error carries no line number.
    for (const char* required : {"certificate", "key", "store"})
        if (!seen.contains(QLatin1String(required)))
            Refuse(fileName, 0, QStringLiteral("\"%1\" is missing").arg(QLatin1String(required)));
    // Mails without a sender could never be queued; better to say so now
    // than to log it for every order.
    if (!config.mailRoot.isEmpty() && !IsValidEmailAddress(config.sender))
        Refuse(fileName, 0, QStringLiteral("mail-root needs \"sender\", the address mail comes from"));
    return config;
}
