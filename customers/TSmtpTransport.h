#pragma once

#include "TMailSettings.h"

#include <QByteArray>
#include <QString>

// One SMTP server to hand a message to.
struct TSmtpServer
{
    QString host;
    int port = 25;
    TSmtpSecurity security = TSmtpSecurity::StartTls;
    // With STARTTLS: whether a server that offers no TLS is refused (the
    // smart host, whose certificate is checked, since the merchant's login
    // goes to it) or used as mail servers use one another (a recipient's mail
    // server): encrypted when it offers TLS, whatever its certificate, and in
    // plain text when its TLS fails.
    bool requireTls = true;
    QString userName;
    QString password;
    QString caFile;
};

// What became of one message at one server.
struct TSmtpResult
{
    enum class Kind { Delivered, Temporary, Permanent };
    Kind kind = Kind::Temporary;
    // The reply code of the failing step (or the last one), 0 when the server never answered.
    int code = 0;
    // The server's reply to the failing step, or why there was no reply.
    QString reply;
    // False when no SMTP session came about (no connection, TLS refused):
    // another server of the same domain may be tried.
    bool connected = false;
    // The failure is one of the session or of the settings (no connection,
    // TLS refused, login refused), not of the message: every other message
    // to the same server would fail the same way.
    bool sessionFailed = false;
};

// Hands one message to one server. The real one speaks SMTP through libcurl;
// tests may put a scripted one in its place.
class TSmtpTransport
{
public:
    virtual ~TSmtpTransport() = default;
    virtual TSmtpResult Send(const TSmtpServer& server, const QString& from, const QString& to, const QByteArray& message) = 0;
};

class TCurlSmtpTransport : public TSmtpTransport
{
public:
    TCurlSmtpTransport();
    ~TCurlSmtpTransport() override;
    TSmtpResult Send(const TSmtpServer& server, const QString& from, const QString& to, const QByteArray& message) override;

    // Seconds to wait for a connection and for the whole exchange.
    int connectTimeout = 30;
    int timeout = 300;

private:
    TSmtpResult SendOnce(const TSmtpServer& server, const QString& from, const QString& to, const QByteArray& message,
                         bool plainText);
};
