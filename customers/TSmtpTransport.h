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
    // smart host) or used as it is (a recipient's mail server). Whenever TLS
    // is used, the certificate is checked.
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
};
