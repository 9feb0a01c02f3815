#pragma once

#include "TPythonServer.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real FTP server for tests (Debian's pyftpdlib, tests/support/ftp_server.py)
// on 127.0.0.1 at a port the system picks: one user, one folder. It records
// every command it receives, and ends with the object (or with the test
// program: it watches its standard input).
class TLoopbackFtpServer
{
public:
    struct Options
    {
        QString userName = QStringLiteral("merchant");
        QString password = QStringLiteral("s3cret");
        // Explicit TLS on both connections, with a certificate for 127.0.0.1
        // and localhost made for this server.
        bool tls = false;
        // Every STOR of a file of this name is answered with 550.
        QString refuse;
        // Every DELE of a file of this name is answered with 550 "Not enough
        // privileges", and the file stays.
        QString refuseDelete;
        // Every MKD of a folder of this name is answered with 550 "Permission denied".
        QString refuseFolder;
        // The first STOR of a file of this name gets part way, then the server
        // hangs up on the data and the control connection.
        QString dropOnce;
        // Renaming as most servers do (over a file of that name), only onto
        // a free name (550 otherwise, as some hosts answer), or not at all.
        enum class Rename { Allowed, NotOverAFile, Refused } rename = Rename::Allowed;
        // Every command answered, and every data connection taken, this many
        // milliseconds late: a distant server, each connection on its own.
        int delayMs = 0;
        // At most this many connections at once (0: no limit); the next is
        // answered 421 and closed, as many hosts do.
        int maxConnections = 0;
    };

    explicit TLoopbackFtpServer(const QString& root, const Options& options);
    explicit TLoopbackFtpServer(const QString& root) : TLoopbackFtpServer(root, Options()) {}
    ~TLoopbackFtpServer();
    TLoopbackFtpServer(const TLoopbackFtpServer&) = delete;
    TLoopbackFtpServer& operator=(const TLoopbackFtpServer&) = delete;

    bool IsRunning() const { return m_port != 0; }
    // Why it is not running.
    const QString& ErrorString() const { return m_error; }
    quint16 Port() const { return m_port; }
    const QString& UserName() const { return m_options.userName; }
    const QString& Password() const { return m_options.password; }
    // The certificate the server shows, to be trusted by the client (TLS only).
    QString CertificateFile() const;

    // The commands received so far, one each ("STOR /site/index.htm", "PASS ****").
    QStringList Commands() const;
    // Those whose verb is this one ("STOR").
    QStringList Commands(const QString& verb) const;
    // The files sent, in the order they were sent, by the path they were
    // meant for ("/site/index.htm"), whatever name carried them on the way.
    QStringList Stored() const;
    void ClearCommands();


private:
    bool MakeCertificate();

    Options m_options;
    QTemporaryDir m_work;
    TPythonServer m_server;
    quint16 m_port = 0;
    QString m_error;
};
