#pragma once

#include "TServerStore.h"

#include <memory>
#include <mutex>

struct sqlite3;

// The store in one SQLite file: write-ahead log, synchronous=FULL (a reply
// is sent only after what it reports is on disk), STRICT tables. One
// connection serialised by a mutex: the statements are short, and the slow
// work of a request (password hashing, TLS) happens outside it.
class TSqliteServerStore : public TServerStore
{
public:
    // Creates the file and its tables when missing. Raises EServerStoreError.
    explicit TSqliteServerStore(const QString& fileName);
    ~TSqliteServerStore() override;

    std::optional<TServerAccount> FindAccount(quint32 merchantId) override;
    quint32 AddAccount(std::optional<quint32> merchantId, const QString& userName, const QByteArray& passwordHash) override;
    void UpdateAccount(quint32 merchantId, const QString& userName, const QByteArray& passwordHash) override;
    void SetNextMerchantID(quint32 merchantId) override;
    void RemoveAccount(quint32 merchantId) override;

    void SaveSettings(quint32 merchantId, const QString& kind, const QByteArray& fields) override;
    std::optional<QByteArray> Settings(quint32 merchantId, const QString& kind) override;

    void QueueOrder(quint32 merchantId, quint32 orderNumber, const QByteArray& document) override;
    std::optional<TWaitingOrder> FirstWaitingOrder(quint32 merchantId) override;
    int WaitingOrders(quint32 merchantId) override;
    TConfirmOutcome ConfirmOrder(quint32 merchantId, quint32 orderNumber) override;
    QList<quint32> ConfirmedOrders(quint32 merchantId) override;
    std::optional<qint64> AllWaitingOrders() override;
    void DropWaitingOrders(quint32 merchantId) override;

    void SaveCheckout(const QString& key, quint32 merchantId, const QByteArray& cart) override;
    std::optional<std::pair<quint32, QByteArray>> Checkout(const QString& key) override;
    std::optional<quint32> OrderOfCheckout(quint32 merchantId, const QString& key) override;
    TPlacedOrder PlaceOrder(quint32 merchantId, const QString& key, qint64 total,
                            const std::function<TNewOrder(quint32 orderNumber)>& make, const TReceiptLimits& limits) override;

    QList<TOutboxMail> PendingMails(int limit) override;
    void MarkMailWritten(qint64 id) override;
    QList<TOutboxMail> MailsOfOrder(quint32 merchantId, quint32 orderNumber) override;

    qint64 AddInvitation(const QString& userName, const QByteArray& passwordHash, std::optional<quint32> merchantId,
                         qint64 expiresMicroseconds) override;
    QList<TInvitation> OpenInvitations(const QString& userName) override;
    std::optional<quint32> ClaimInvitation(qint64 invitationId, const QString& kind, const QByteArray& settings) override;

    bool AddPasswordReset(quint32 merchantId, const QByteArray& tokenHash, qint64 expiresMicroseconds, int maxPerWindow,
                          qint64 windowMicroseconds) override;
    std::optional<quint32> PasswordResetMerchant(const QByteArray& tokenHash) override;
    std::optional<quint32> UsePasswordReset(const QByteArray& tokenHash, const QByteArray& passwordHash) override;

    const QString& FileName() const { return m_fileName; }

private:
    class Statement;
    void Exec(const char* sql);
    // These run inside a transaction the caller holds.
    quint32 InsertAccount(std::optional<quint32> merchantId, const QString& userName, const QByteArray& passwordHash);
    void InsertMail(const TOutboxMail& mail, qint64 now);
    QString OverReceiptLimits(const TOutboxMail& mail, const TReceiptLimits& limits, qint64 now);
    static TOutboxMail MailFrom(const Statement& s);
    [[noreturn]] void Fail(const char* context) const;

    QString m_fileName;
    sqlite3* m_db = nullptr;
    std::mutex m_mutex;
};
