/*
 * Starts a Python FTP server as a child process, with command-line switches built from Options,
 * and reads back the log it writes into a private temporary folder. The constructor checks that
 * folder, has openssl make a self-signed certificate when TLS is asked for, then hands the
 * arguments to TPythonServer. On any failure the port stays 0 and the error text is set. Commands,
 * Commands(verb) and Stored all read the same commands.log, so they see whatever the server has
 * written by the time they are called. ClearCommands empties that log.
 */
#include "TLoopbackFtpServer.h"

#include <QFile>
#include <QFileInfo>

TLoopbackFtpServer::TLoopbackFtpServer(const QString& root, const Options& options)
    : m_options(options)
{
    // The log, key and certificate all live in this folder; without it the port stays 0, so
    // IsRunning is false.
    if (!m_work.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // MakeCertificate sets m_error itself; returning here leaves the port at 0.
    if (options.tls && !MakeCertificate())
        return;
    // The log path given to the server is the one Commands and ClearCommands open.
    QStringList arguments{QStringLiteral(QUORVIS_FTP_SERVER_SCRIPT),
                          QStringLiteral("--root"), root,
                          QStringLiteral("--user"), options.userName,
                          QStringLiteral("--password"), options.password,
                          QStringLiteral("--log"), m_work.filePath(QStringLiteral("commands.log"))};
    // The key name must match the file MakeCertificate told openssl to write the key to.
    if (options.tls)
        arguments << QStringLiteral("--tls") << CertificateFile() << m_work.filePath(QStringLiteral("key.pem"));
    if (!options.refuse.isEmpty())
        arguments << QStringLiteral("--refuse") << options.refuse;
    if (!options.refuseDelete.isEmpty())
        arguments << QStringLiteral("--refuse-delete") << options.refuseDelete;
    if (!options.refuseFolder.isEmpty())
        arguments << QStringLiteral("--refuse-mkd") << options.refuseFolder;
    if (!options.dropOnce.isEmpty())
        arguments << QStringLiteral("--drop-once") << options.dropOnce;
    // Rename::Allowed adds no switch, leaving the server's own renaming behaviour.
    if (options.rename == Options::Rename::Refused)
        arguments << QStringLiteral("--refuse-rename");
    else if (options.rename == Options::Rename::NotOverAFile)
        arguments << QStringLiteral("--refuse-rename-over");
    // Zero or a negative value leaves the switch out, so the server adds no delay.
    if (options.delayMs > 0)
        arguments << QStringLiteral("--delay") << QString::number(options.delayMs);
    if (options.maxConnections > 0)
        arguments << QStringLiteral("--max-connections") << QString::number(options.maxConnections);
    // On failure the reason comes from TPythonServer, which is given the error file and the hint
    // to show.
    if (m_server.Start(arguments, m_work.filePath(QStringLiteral("server.err")), QStringLiteral("the FTP server did not start (is python3-pyftpdlib installed?)")))
        m_port = m_server.Port();
    else
        m_error = m_server.ErrorString();
}

TLoopbackFtpServer::~TLoopbackFtpServer() = default;


QString TLoopbackFtpServer::CertificateFile() const
{
    return m_work.filePath(QStringLiteral("cert.pem"));
}

bool TLoopbackFtpServer::MakeCertificate()
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), m_work.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"), CertificateFile(),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    // A run still going after 20 s and a nonzero exit both count as failure; openssl's standard
    // error is appended to the message.
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl could not make a certificate: ") + QString::fromUtf8(openssl.readAllStandardError());
        return false;
    }
    return true;
}

QStringList TLoopbackFtpServer::Commands() const
{
    QFile log(m_work.filePath(QStringLiteral("commands.log")));
    // Before the server has written anything, or when it never started, the log may be missing;
    // the answer is then an empty list.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the final newline, and any blank lines.
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList TLoopbackFtpServer::Commands(const QString& verb) const
{
    QStringList found;
    // Whole verbs are compared: "STO" matches neither "STOR /a" nor "STOU /a", while "STOR"
    // matches "STOR /a".
    for (const QString& command : Commands())
        if (command == verb || command.startsWith(verb + u' '))
            found.append(command);
    return found;
}

QStringList TLoopbackFtpServer::Stored() const
{
    // Suffix of a temporary upload name; it is cut off so that the path reported is the one the
    // file was meant for.
    static const QString part = QStringLiteral(".quorvis-part");
    QStringList stored;
    for (QString command : Commands(QStringLiteral("STOR"))) {
        if (command.endsWith(part))
            command.chop(part.size());
        // sizeof "STOR" is 5 (four letters plus the terminating null), which skips the verb and
        // its space: "STOR /site/a.htm.quorvis-part" becomes "/site/a.htm".
        stored.append(command.mid(qsizetype(sizeof "STOR")));
    }
    return stored;
}

void TLoopbackFtpServer::ClearCommands()
{
    QFile log(m_work.filePath(QStringLiteral("commands.log")));
    // Truncate empties the log, so later calls to Commands see only what arrives after this; the
    // file is closed when log leaves scope.
    log.open(QIODevice::WriteOnly | QIODevice::Truncate);
}
