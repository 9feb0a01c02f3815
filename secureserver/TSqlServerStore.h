#pragma once

#include "TServerStore.h"
#include "TStoreConnection.h"

#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The server's store over SQL: every operation written once, run on SQLite
// or on PostgreSQL through TStoreConnection. Connections are kept in a small
// pool; an operation holds one for its statements only. Every write runs in
// a write transaction, single statements too: PostgreSQL checks conflicts
// only between SERIALIZABLE transactions, so one plain insert beside the
// numbering in PlaceOrder could otherwise hand out an order number twice.
class TSqlServerStore : public TServerStore
{
public:
    using Connector = std::function<std::unique_ptr<TStoreConnection>()>;

    enum class Tables { Create, AsTheyAre };

    // Connects once at once, so that a wrong location fails here, and creates
    // the tables that are missing unless told to leave them. Raises EServerStoreError.
    TSqlServerStore(Connector connect, int maxConnections, Tables tables = Tables::Create);
    ~TSqlServerStore() override;

    // A "postgresql://" or "postgres://" URL, or else the name of an SQLite file.
    static std::unique_ptr<TSqlServerStore> Open(const QString& location, Tables tables = Tables::Create);
    static bool IsDatabaseUrl(const QString& location);
    // The tables of the store, in the order they are created.
    static QStringList TableNames();

    QString Location() const { return m_location; }
    TStoreConnection::Backend Backend() const { return m_backend; }

    // A connection of the pool, given back when it goes.
    class Lease
    {
    public:
        Lease(TSqlServerStore& store, std::unique_ptr<TStoreConnection> connection);
        ~Lease();
        Lease(Lease&&) = default;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        TStoreConnection* operator->() const { return m_connection.get(); }
        TStoreConnection& operator*() const { return *m_connection; }

    private:
        TSqlServerStore* m_store = nullptr;
        std::unique_ptr<TStoreConnection> m_connection;
    };
    Lease Connection();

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
    std::optional<qint64> AllWaitingOrders() override;
    TConfirmOutcome ConfirmOrder(quint32 merchantId, quint32 orderNumber) override;
    QList<quint32> ConfirmedOrders(quint32 merchantId) override;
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

private:
    void GiveBack(std::unique_ptr<TStoreConnection> connection);
    // These run inside a transaction the caller holds on `c`.
    static quint32 InsertAccount(TStoreConnection& c, std::optional<quint32> merchantId, const QString& userName,
                                 const QByteArray& passwordHash);
    static void InsertMail(TStoreConnection& c, const TOutboxMail& mail, qint64 now);
    static QString OverReceiptLimits(TStoreConnection& c, const TOutboxMail& mail, const TReceiptLimits& limits, qint64 now);

    Connector m_connect;
    QString m_location;
    TStoreConnection::Backend m_backend = TStoreConnection::Backend::Sqlite;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<std::unique_ptr<TStoreConnection>> m_idle;
    int m_open = 0;
    int m_maxConnections = 1;
};
