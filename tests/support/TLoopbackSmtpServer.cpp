/*
 * Starts a Python SMTP server as a child process. It saves each accepted message as a .eml file,
 * with a .json file of its envelope, in a messages folder of a private temporary directory, and
 * takes its recipient rules from rules.json in the same directory. The constructor writes empty
 * rules, makes certificates through TTestCertificates when TLS is wanted, then passes the switches
 * to TPythonServer. Messages rebuilds the list from the folder on each call and WaitForMessages
 * polls it. SetRules rewrites the rules file, which the running server is pointed at through
 * --control.
 */
#include "TLoopbackSmtpServer.h"

#include "TTestCertificates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <exception>

TLoopbackSmtpServer::TLoopbackSmtpServer(const Options& options)
{
    if (!m_work.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // The folder is made before the server starts, since it is handed to the server as the place
    // to write messages.
    QDir().mkpath(m_work.filePath(QStringLiteral("messages")));
    // Written before the server starts, so that rules.json exists and holds empty lists from the
    // first session on.
    SetRules({}, {});
    QStringList arguments{QStringLiteral(QUORVIS_SMTP_SERVER_SCRIPT),
                          QStringLiteral("--folder"), m_work.filePath(QStringLiteral("messages")),
                          QStringLiteral("--control"), m_work.filePath(QStringLiteral("rules.json"))};
    if (options.tls != Tls::None) {
        // TTestCertificates::Make reports failure by throwing; the exception becomes the error
        // text, and the port stays 0.
        try {
            const TTestCertificates certificates = TTestCertificates::Make(m_work.filePath(QStringLiteral("certificates")));
            // Kept for CaFile, so that the client can trust the server's certificate.
            m_caFile = certificates.caFile;
            arguments << QStringLiteral("--cert") << certificates.certificateFile << QStringLiteral("--key") << certificates.keyFile;
        } catch (const std::exception& e) {
            m_error = QStringLiteral("no certificate: ") + QString::fromLocal8Bit(e.what());
            return;
        }
        // Implicit is tested first, so requireStartTls only has an effect in StartTls mode.
        if (options.tls == Tls::Implicit)
            arguments << QStringLiteral("--implicit-tls");
        else if (options.requireStartTls)
            arguments << QStringLiteral("--require-starttls");
    }
    // The password is passed only together with a user name; an empty user name means sessions
    // need no login.
    if (!options.userName.isEmpty())
        arguments << QStringLiteral("--user") << options.userName << QStringLiteral("--password") << options.password;
    // On failure the reason comes from TPythonServer, which is given the error file and the hint
    // to show.
    if (m_server.Start(arguments, m_work.filePath(QStringLiteral("server.err")), QStringLiteral("the SMTP server did not start (is python3-aiosmtpd installed?)")))
        m_port = m_server.Port();
    else
        m_error = m_server.ErrorString();
}

TLoopbackSmtpServer::~TLoopbackSmtpServer() = default;


QList<TLoopbackSmtpServer::Message> TLoopbackSmtpServer::Messages() const
{
    QList<Message> messages;
    const QDir dir(m_work.filePath(QStringLiteral("messages")));
    // QDir::Name sorts the entries by file name, so the list follows the order of the names the
    // server gives its files.
    for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        Message m;
        QFile eml(dir.filePath(name));
        if (eml.open(QIODevice::ReadOnly))
            m.bytes = eml.readAll();
        // completeBaseName drops only the last suffix: "a.b.eml" pairs with "a.b.json".
        QFile info(dir.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".json")));
        // Without its envelope file a message keeps only its bytes, with the other fields at their
        // defaults.
        if (info.open(QIODevice::ReadOnly)) {
            // Text that is not valid JSON yields an empty object, so every field keeps its
            // default.
            const QJsonObject o = QJsonDocument::fromJson(info.readAll()).object();
            m.mailFrom = o.value(QStringLiteral("mail_from")).toString();
            for (const QJsonValue& v : o.value(QStringLiteral("rcpt_tos")).toArray())
                m.rcptTos.append(v.toString());
            m.tls = o.value(QStringLiteral("tls")).toBool();
            m.authenticated = o.value(QStringLiteral("authenticated")).toBool();
            m.helo = o.value(QStringLiteral("helo")).toString();
        }
        messages.append(m);
    }
    return messages;
}

bool TLoopbackSmtpServer::WaitForMessages(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    // Each pass rereads the folder and then sleeps 50 ms. The count is checked before the time, so
    // a count already reached returns true even with a timeout of 0.
    while (Messages().size() < count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

void TLoopbackSmtpServer::SetRules(const QStringList& refuse, const QStringList& later)
{
    QJsonObject o;
    o.insert(QStringLiteral("refuse"), QJsonArray::fromStringList(refuse));
    o.insert(QStringLiteral("later"), QJsonArray::fromStringList(later));
    const QString file = m_work.filePath(QStringLiteral("rules.json"));
    // The rules go to rules.json.new first and are renamed into place, so the watched name only
    // ever holds a complete file. QFile::rename does not replace an existing file, hence the
    // removal just before it.
    QFile f(file + QStringLiteral(".new"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(o).toJson());
        f.close();
        QFile::remove(file);
        f.rename(file);
    }
}
