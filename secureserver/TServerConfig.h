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
// "max-connections", "max-per-address", and the limits on receipts:
// "receipts-per-recipient" (5), "receipts-per-client" (20) within
// "receipt-window" seconds (3600). Relative file names are taken from the
// configuration file's folder.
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

    // Raises EServerConfigError naming the file, the line and what is wrong.
    static TServerConfig Read(const QString& fileName);
};
