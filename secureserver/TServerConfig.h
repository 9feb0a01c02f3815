#pragma once

#include <QString>

#include <stdexcept>

class EServerConfigError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The merchant's configuration of quorvis-server: a text file of
// "name = value" lines ("#" starts a comment), for example
//
//   listen = 0.0.0.0:443
//   certificate = /etc/quorvis-server/fullchain.pem
//   key = /etc/quorvis-server/privkey.pem
//   store = /var/lib/quorvis-server/store.db
//   mail-root = /var/spool/quorvis-server/mail
//   sender = orders@example.com
//   public-address = https://secure.example.com
//
// and optionally "registration = open" (closed by default),
// "max-connections" and "max-per-address"; the limits on receipts:
// "receipts-per-recipient" (5), "receipts-per-client" (20) within
// "receipt-window" seconds (3600); "admin = 127.0.0.1:9464" for
// /healthz and /metrics (a loopback address only); "redirect = 0.0.0.0:80"
// for a plain HTTP listener that sends clients to HTTPS, with
// "acme-challenges = FOLDER" for the certificate authority's http-01
// challenges; "handshake-timeout", "request-timeout" and "idle-timeout" in
// seconds; "threads" (network) and "workers" (answering requests). Relative
// file names are taken from the configuration file's folder.
struct TServerConfig
{
    QString listenAddress = QStringLiteral("0.0.0.0");
    quint16 listenPort = 443;
    QString certificateFile;
    QString keyFile;
    QString store;
    QString mailRoot;
    QString sender;
    QString publicAddress;
    bool openRegistration = false;
    int receiptsPerRecipient = 5;
    int receiptsPerClient = 20;
    int receiptWindowSeconds = 3600;
    int maxConnections = 2048;
    int maxPerAddress = 128;
    QString adminAddress; // empty: no admin listener
    quint16 adminPort = 0;
    QString redirectAddress; // empty: no port-80 listener
    quint16 redirectPort = 0;
    QString challengeFolder;
    int handshakeTimeoutMs = 10000;
    int requestTimeoutMs = 30000;
    int idleTimeoutMs = 60000;
    int threads = 0;
    int workers = 0;

    // Raises EServerConfigError naming the file, the line and what is wrong.
    static TServerConfig Read(const QString& fileName);
};
