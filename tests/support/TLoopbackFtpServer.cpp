#include "TLoopbackFtpServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

TLoopbackFtpServer::TLoopbackFtpServer(const QString& root, const Options& options)
    : m_options(options)
{
    if (!m_work.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if (options.tls && !MakeCertificate())
        return;
    QStringList arguments{QStringLiteral(QUORVIS_FTP_SERVER_SCRIPT),
                          QStringLiteral("--root"), root,
                          QStringLiteral("--user"), options.userName,
                          QStringLiteral("--password"), options.password,
                          QStringLiteral("--log"), m_work.filePath(QStringLiteral("commands.log"))};
    if (options.tls)
        arguments << QStringLiteral("--tls") << CertificateFile() << m_work.filePath(QStringLiteral("key.pem"));
    if (!options.refuse.isEmpty())
        arguments << QStringLiteral("--refuse") << options.refuse;
    if (!options.dropOnce.isEmpty())
        arguments << QStringLiteral("--drop-once") << options.dropOnce;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardErrorFile(m_work.filePath(QStringLiteral("server.err")));
    m_process.start(Python(), arguments);
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("%1 did not start: %2").arg(Python(), m_process.errorString());
        return;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray output;
    while (timer.elapsed() < 10000 && !output.contains('\n')) {
        if (m_process.state() != QProcess::Running)
            break;
        m_process.waitForReadyRead(200);
        output += m_process.readAllStandardOutput();
    }
    if (output.startsWith("PORT "))
        m_port = quint16(output.mid(5).trimmed().toUInt());
    if (m_port == 0) {
        QFile err(m_work.filePath(QStringLiteral("server.err")));
        err.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("the FTP server did not start (is python3-pyftpdlib installed?): ")
            + QString::fromUtf8(err.readAll().right(2000));
    }
}

TLoopbackFtpServer::~TLoopbackFtpServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing its input ends it; a server that does not go is stopped.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString TLoopbackFtpServer::Python()
{
    const QString debian = QStringLiteral("/usr/bin/python3");
    return QFileInfo(debian).isExecutable() ? debian : QStringLiteral("python3");
}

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
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl could not make a certificate: ") + QString::fromUtf8(openssl.readAllStandardError());
        return false;
    }
    return true;
}

QStringList TLoopbackFtpServer::Commands() const
{
    QFile log(m_work.filePath(QStringLiteral("commands.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList TLoopbackFtpServer::Commands(const QString& verb) const
{
    QStringList found;
    for (const QString& command : Commands())
        if (command == verb || command.startsWith(verb + u' '))
            found.append(command);
    return found;
}

void TLoopbackFtpServer::ClearCommands()
{
    QFile log(m_work.filePath(QStringLiteral("commands.log")));
    log.open(QIODevice::WriteOnly | QIODevice::Truncate);
}
