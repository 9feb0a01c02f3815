#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <stdexcept>

// A failure of the server's store; the handler answers it with a refusal
// page and the front logs the reason.
class EServerStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct TServerAccount
{
    quint32 merchantId = 0;
    QString userName;
    QByteArray passwordHash;
};

struct TWaitingOrder
{
    quint32 orderNumber = 0;
    QByteArray document;
};

enum class TConfirmOutcome { Confirmed, AlreadyConfirmed, Unknown };

// Everything the secure server keeps. Times are UTC microseconds and money
// ten-thousandths, both made by the program; every step that must happen
// once is guarded by a unique key, so a retried request changes nothing.
class TServerStore
{
public:
    virtual ~TServerStore();

    // ---- accounts
    virtual std::optional<TServerAccount> FindAccount(quint32 merchantId) = 0;
    // Adds the account under that merchant ID, or under the next one the store
    // hands out when none is given; returns the ID. Raises when the ID is taken.
    virtual quint32 AddAccount(std::optional<quint32> merchantId, const QString& userName, const QByteArray& passwordHash) = 0;
    virtual void UpdateAccount(quint32 merchantId, const QString& userName, const QByteArray& passwordHash) = 0;
    // The merchant ID the next registration gets (or the next free one after it).
    virtual void SetNextMerchantID(quint32 merchantId) = 0;
    // Closes the account; its settings and orders go with it.
    virtual void RemoveAccount(quint32 merchantId) = 0;

    // ---- settings: the last fields the desktop sent for each kind of page
    // ("Settings", "Freight", "Promotions", "Workflow", "ShoppingCart", "Tax"),
    // URL-encoded in UTF-8, without credentials or card details.
    virtual void SaveSettings(quint32 merchantId, const QString& kind, const QByteArray& fields) = 0;
    virtual std::optional<QByteArray> Settings(quint32 merchantId, const QString& kind) = 0;

    // ---- orders waiting for the merchant's download, first placed first
    virtual void QueueOrder(quint32 merchantId, quint32 orderNumber, const QByteArray& document) = 0;
    virtual std::optional<TWaitingOrder> FirstWaitingOrder(quint32 merchantId) = 0;
    virtual int WaitingOrders(quint32 merchantId) = 0;
    // Takes the first waiting order of that number off the queue.
    virtual TConfirmOutcome ConfirmOrder(quint32 merchantId, quint32 orderNumber) = 0;
    // The order numbers confirmed, in the order of their confirmation.
    virtual QList<quint32> ConfirmedOrders(quint32 merchantId) = 0;
    // The orders waiting of every merchant together, for the server's
    // monitoring; nothing when the store cannot count them cheaply.
    virtual std::optional<qint64> AllWaitingOrders() { return std::nullopt; }
    // Takes every waiting order of the merchant away unconfirmed (tests, and a
    // merchant closing the account).
    virtual void DropWaitingOrders(quint32 merchantId) = 0;

    // ---- checkouts: a shopper's cart between the cart page and the order
    virtual void SaveCheckout(const QString& key, quint32 merchantId, const QByteArray& cart) = 0;
    // The merchant and the cart; nothing when the key is unknown.
    virtual std::optional<std::pair<quint32, QByteArray>> Checkout(const QString& key) = 0;
    // The order number placed from that checkout, if one was.
    virtual std::optional<quint32> OrderOfCheckout(quint32 merchantId, const QString& key) = 0;
    // Places the checkout's order once: the first call numbers it (one more
    // than the merchant's highest), asks `document` for its document and
    // stores it, all in one transaction; later calls with the same key return
    // that number and store nothing. `total` in ten-thousandths.
    virtual quint32 PlaceOrder(quint32 merchantId, const QString& key, qint64 total,
                               const std::function<QByteArray(quint32 orderNumber)>& document) = 0;

    // UTC microseconds now.
    static qint64 NowMicroseconds();
};
