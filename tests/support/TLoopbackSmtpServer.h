#pragma once

#include "TPythonServer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real SMTP server for tests (Debian's aiosmtpd, tests/support/smtp_server.py)
// on 127.0.0.1 at a port the system picks, with a certificate made for it by
// a test authority (TTestCertificates). It keeps every message it accepts,
// and ends with the object (or with the test program: it watches its input).
class TLoopbackSmtpServer
{
public:
    enum class Tls { None, StartTls, Implicit };
    struct Options
    {
        Tls tls = Tls::StartTls;
        // Refuses MAIL before STARTTLS.
        bool requireStartTls = true;
        // With a user name, every session must log in (over TLS).
        QString userName;
        QString password;
    };

    // One message as the server received it.
    struct Message
    {
        QByteArray bytes;
        QString mailFrom;
        QStringList rcptTos;
        bool tls = false;
        bool authenticated = false;
        QString helo;
    };

    explicit TLoopbackSmtpServer(const Options& options);
    TLoopbackSmtpServer() : TLoopbackSmtpServer(Options()) {}
    ~TLoopbackSmtpServer();
    TLoopbackSmtpServer(const TLoopbackSmtpServer&) = delete;
    TLoopbackSmtpServer& operator=(const TLoopbackSmtpServer&) = delete;

    bool IsRunning() const { return m_port != 0; }
    const QString& ErrorString() const { return m_error; }
    quint16 Port() const { return m_port; }
    // The authority that signed the server's certificate, for the client to trust.
    const QString& CaFile() const { return m_caFile; }

    QList<Message> Messages() const;
    // Waits until the server holds at least `count` messages.
    bool WaitForMessages(int count, int timeoutMs = 10000) const;
    // Recipients refused for good (550) and put off (451) from now on.
    void SetRules(const QStringList& refuse, const QStringList& later);


private:
    QTemporaryDir m_work;
    TPythonServer m_server;
    quint16 m_port = 0;
    QString m_error;
    QString m_caFile;
};
