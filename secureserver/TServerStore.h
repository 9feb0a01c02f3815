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

// A mail waiting in the outbox to be written into the mail queue. `name`
// tells it apart from the order's other mails ("receipt-12" for the receipt
// of workflow rule 12), so that the queue file made from order and name is
// the same however often the write is retried.
struct TOutboxMail
{
    qint64 id = 0;
    quint32 merchantId = 0;
    quint32 orderNumber = 0;
    QString name;
    QString from;
    QString to;
    QString subject;
    QString htmlBody;
    // A receipt goes to whatever address a shopper typed, and is limited.
    bool receipt = false;
    QString clientAddress;
    // Why the mail is not sent; empty for a mail that goes out.
    QString held;
};

// How many receipts the checkout sends to one recipient, and on behalf of one
// client address, within the window; a receipt beyond either is held.
struct TReceiptLimits
{
    int perRecipient = 5;
    int perClient = 20;
    qint64 windowMicroseconds = 3600LL * 1000 * 1000;
};

// What an order is made of when it is placed: its document and its mails.
struct TNewOrder
{
    QByteArray document;
    QList<TOutboxMail> mails;
};

struct TPlacedOrder
{
    quint32 orderNumber = 0;
    bool placedNow = false;      // false when the checkout had placed it before
    QList<TOutboxMail> held;     // the mails held this time, to be logged
};

struct TInvitation
{
    qint64 id = 0;
    QByteArray passwordHash;
};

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
    // than the merchant's highest), asks `make` for its document and mails
    // and stores them, all in one transaction, so that an order never exists
    // without its mails nor a mail without its order; a receipt over the
    // limits is stored held. Later calls with the same key return that
    // number and store nothing. When `make` raises, nothing is stored and the
    // exception goes on to the caller. `total` in ten-thousandths.
    virtual TPlacedOrder PlaceOrder(quint32 merchantId, const QString& key, qint64 total,
                                    const std::function<TNewOrder(quint32 orderNumber)>& make, const TReceiptLimits& limits) = 0;

    // ---- the outbox: mails committed with what they report, written into
    // the mail queue afterwards
    // The mails not written yet and not held, oldest first.
    virtual QList<TOutboxMail> PendingMails(int limit) = 0;
    virtual void MarkMailWritten(qint64 id) = 0;
    // Every mail of an order (tests, and a keeper looking for a receipt).
    virtual QList<TOutboxMail> MailsOfOrder(quint32 merchantId, quint32 orderNumber) = 0;

    // ---- invitations: an account made ready by the server's keeper and
    // claimed by the first RegisterClient that carries its credentials
    virtual qint64 AddInvitation(const QString& userName, const QByteArray& passwordHash, std::optional<quint32> merchantId,
                                 qint64 expiresMicroseconds) = 0;
    // The unclaimed, unexpired invitations of that user name.
    virtual QList<TInvitation> OpenInvitations(const QString& userName) = 0;
    // Claims the invitation and opens its account with the invited
    // credentials and these settings, in one transaction; nothing when it
    // was claimed meanwhile or has expired.
    virtual std::optional<quint32> ClaimInvitation(qint64 invitationId, const QString& kind, const QByteArray& settings) = 0;

    // ---- password resets: a token, kept as its hash only, valid until it
    // expires or is used. False, and nothing stored, when the merchant has
    // asked `maxPerWindow` times within the last `windowMicroseconds` already.
    virtual bool AddPasswordReset(quint32 merchantId, const QByteArray& tokenHash, qint64 expiresMicroseconds, int maxPerWindow,
                                  qint64 windowMicroseconds) = 0;
    // The merchant of an unused, unexpired token.
    virtual std::optional<quint32> PasswordResetMerchant(const QByteArray& tokenHash) = 0;
    // Uses the token once: sets the account's password; nothing when the
    // token is unknown, used or expired.
    virtual std::optional<quint32> UsePasswordReset(const QByteArray& tokenHash, const QByteArray& passwordHash) = 0;

    // UTC microseconds now.
    static qint64 NowMicroseconds();
};
