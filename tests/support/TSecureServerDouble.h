#pragma once

#include "TTestCertificates.h"
#include "TTestOrder.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A stand-in for the hosting secure server: HTTPS on 127.0.0.1 at a port the
// system picks, with a certificate made when it starts (trust CaFile() to
// reach it; a client that does not is refused in the handshake). It runs in
// threads of its own, so a test may block (a process, a modal dialog) while
// the program talks to it.
//
// It is a thin cpp-httplib front over the secure server's own handlers
// (secureserver/, the same that answer in quorvis-server) and an SQLite
// store in the folder, with registration open to any desktop: registration
// hands out a new merchant ID; the updates, the password reminder and the
// search-site submission check the account's credentials and answer
// "Result=OK"; "GetSingleOrder.asp" hands out the waiting orders one at a
// time and "ConfirmSingleOrder.asp" takes them off the queue. A refused
// login is answered with an HTML page. Every request is recorded, with its
// form fields in the order they came; a test can tell it to fail, drop or
// delay a given request.
class TSecureServerDouble
{
public:
    struct Request
    {
        QByteArray method;
        QString page; // the last part of the path: "UpdateFreight.asp"
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Decoded with the code page the "CodePage" header names (1252 when none).
        QList<QPair<QString, QString>> fields;

        QByteArray Header(const QByteArray& name) const;
        // The first field of that name (names compared exactly); empty when none.
        QString Field(const QString& name) const;
        QStringList FieldNames() const;
        QStringList Values(const QString& name) const;
        QString Action() const { return Field(QStringLiteral("Action")); }
    };

    // The server keeps only a hash of the password: CheckPassword tells
    // whether a password is the account's.
    struct Account
    {
        quint32 merchantId = 0;
        QString userName;
    };

    // Makes its certificates in the folder (created when missing).
    explicit TSecureServerDouble(const QString& folder);
    ~TSecureServerDouble();
    TSecureServerDouble(const TSecureServerDouble&) = delete;
    TSecureServerDouble& operator=(const TSecureServerDouble&) = delete;

    bool IsListening() const;
    quint16 Port() const;
    // "127.0.0.1:port": what the program's "servername" setting holds.
    QString Host() const;
    // The authority that signed the server's certificate.
    QString CaFile() const;

    QList<Request> Requests() const;
    // The requests to one page (and one Action, when given), in order.
    QList<Request> Requests(const QString& page, const QString& action = QString()) const;
    void ClearRequests();

    // ---- accounts
    // Settings without an e-mail address get one, so that password reminders
    // can be sent.
    void AddAccount(quint32 merchantId, const QString& userName, const QString& password);
    std::optional<Account> FindAccount(quint32 merchantId) const;
    bool CheckPassword(quint32 merchantId, const QString& password) const;
    // The merchant ID the next registration gets (1001 at first, then one more
    // each time); an account that holds it already is removed.
    void SetNextMerchantID(quint32 merchantId);

    // ---- failures: the next `times` requests to the page (with that Action,
    // when one is given) are answered so instead of as the server would.
    // The answer's body with this HTTP status.
    void FailRequest(const QString& page, const QByteArray& body, int status = 200, const QString& action = QString(), int times = 1);
    // The connection closes in the middle of the reply.
    void DropRequest(const QString& page, const QString& action = QString(), int times = 1);
    // Answered as usual, after a wait.
    void DelayRequest(const QString& page, int delayMs, const QString& action = QString(), int times = 1);

    // ---- orders waiting for the merchant: the first account added
    // A document that has no "ordersleft" element gets one, right after its
    // root element's start tag, with the number of orders then waiting.
    void QueueOrder(quint32 orderNumber, const QByteArray& document);
    // The order's document (TTestOrder::Document) under its number.
    void QueueOrder(const TTestOrder& order);
    int OrdersWaiting() const;
    // Takes every waiting order off the queue, unconfirmed.
    void ClearOrders();
    QList<quint32> ConfirmedOrders() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};
