#include "TSqlServerStore.h"

#include "TPostgresStoreConnection.h"
#include "TSqliteStoreConnection.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Written once for both databases: {INT} is a 64-bit whole number, {ROWID}
// the row identity that numbers rows in the order they were added, {BLOB}
// bytes, {STRICT} SQLite's type checking.
const char* const Schema = R"sql(
CREATE TABLE IF NOT EXISTS counters (
  name TEXT PRIMARY KEY,
  next {INT} NOT NULL
){STRICT};
INSERT INTO counters (name, next) VALUES ('merchant_id', 1001) ON CONFLICT DO NOTHING;
CREATE TABLE IF NOT EXISTS accounts (
  merchant_id {INT} PRIMARY KEY,
  user_name TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  created_us {INT} NOT NULL,
  updated_us {INT} NOT NULL
){STRICT};
CREATE TABLE IF NOT EXISTS merchant_settings (
  merchant_id {INT} NOT NULL,
  kind TEXT NOT NULL,
  fields TEXT NOT NULL,
  updated_us {INT} NOT NULL,
  PRIMARY KEY (merchant_id, kind)
){STRICT};
CREATE TABLE IF NOT EXISTS orders (
  id {ROWID},
  merchant_id {INT} NOT NULL,
  order_number {INT} NOT NULL,
  checkout_key TEXT,
  document {BLOB} NOT NULL,
  total {INT},
  placed_us {INT} NOT NULL,
  confirmed_us {INT},
  UNIQUE (merchant_id, checkout_key)
){STRICT};
CREATE INDEX IF NOT EXISTS orders_waiting ON orders (merchant_id, confirmed_us, id);
CREATE INDEX IF NOT EXISTS orders_by_number ON orders (merchant_id, order_number);
CREATE TABLE IF NOT EXISTS checkouts (
  checkout_key TEXT PRIMARY KEY,
  merchant_id {INT} NOT NULL,
  cart TEXT NOT NULL,
  created_us {INT} NOT NULL
){STRICT};
)sql";

// One server's worth of request threads; PostgreSQL's own limit is 100.
constexpr int PostgresConnections = 8;

} // namespace

TSqlServerStore::Lease::Lease(TSqlServerStore& store, std::unique_ptr<TStoreConnection> connection)
    : m_store(&store)
    , m_connection(std::move(connection))
{
}

TSqlServerStore::Lease::~Lease()
{
    if (m_connection)
        m_store->GiveBack(std::move(m_connection));
}

TSqlServerStore::TSqlServerStore(Connector connect, int maxConnections, Tables tables)
    : m_connect(std::move(connect))
    , m_maxConnections(std::max(1, maxConnections))
{
    std::unique_ptr<TStoreConnection> first = m_connect();
    m_location = first->Location();
    m_backend = first->Kind();
    if (tables == Tables::Create)
        first->CreateSchema(Schema);
    m_idle.push_back(std::move(first));
    m_open = 1;
}

TSqlServerStore::~TSqlServerStore() = default;

bool TSqlServerStore::IsDatabaseUrl(const QString& location)
{
    return location.startsWith(QStringLiteral("postgresql://")) || location.startsWith(QStringLiteral("postgres://"));
}

std::unique_ptr<TSqlServerStore> TSqlServerStore::Open(const QString& location, Tables tables)
{
    if (IsDatabaseUrl(location))
        return std::make_unique<TSqlServerStore>([location] { return std::make_unique<TPostgresStoreConnection>(location); },
                                                 PostgresConnections, tables);
    if (location.contains(QStringLiteral("://")))
        throw EServerStoreError("the store is an SQLite file name or a postgresql:// URL, not " + location.toStdString());
    // One connection: SQLite takes one writer at a time, and the statements are short.
    return std::make_unique<TSqlServerStore>([location] { return std::make_unique<TSqliteStoreConnection>(location); }, 1, tables);
}

QStringList TSqlServerStore::TableNames()
{
    static const QStringList tables = [] {
        QStringList names;
        static const QRegularExpression create(QStringLiteral("CREATE TABLE IF NOT EXISTS (\\w+)"));
        for (const QRegularExpressionMatch& match : create.globalMatch(QString::fromUtf8(Schema)))
            names.append(match.captured(1));
        return names;
    }();
    return tables;
}

TSqlServerStore::Lease TSqlServerStore::Connection()
{
    std::unique_lock lock(m_mutex);
    m_freed.wait(lock, [this] { return !m_idle.empty() || m_open < m_maxConnections; });
    if (!m_idle.empty()) {
        std::unique_ptr<TStoreConnection> connection = std::move(m_idle.back());
        m_idle.pop_back();
        return Lease(*this, std::move(connection));
    }
    ++m_open;
    lock.unlock();
    try {
        return Lease(*this, m_connect());
    } catch (...) {
        lock.lock();
        --m_open;
        m_freed.notify_one();
        throw;
    }
}

void TSqlServerStore::GiveBack(std::unique_ptr<TStoreConnection> connection)
{
    std::lock_guard lock(m_mutex);
    // A connection the database dropped (a restart, a network fault) is not
    // handed out again; the next request opens a new one.
    if (connection->IsUsable())
        m_idle.push_back(std::move(connection));
    else
        --m_open;
    m_freed.notify_one();
}

std::optional<TServerAccount> TSqlServerStore::FindAccount(quint32 merchantId)
{
    Lease c = Connection();
    auto s = c->Prepare("SELECT user_name, password_hash FROM accounts WHERE merchant_id = ?");
    s->Bind(1, qint64(merchantId));
    if (!s->Step())
        return std::nullopt;
    return TServerAccount{merchantId, s->Text(0), s->Bytes(1)};
}

quint32 TSqlServerStore::AddAccount(std::optional<quint32> merchantId, const QString& userName, const QByteArray& passwordHash)
{
    Lease c = Connection();
    return InWriteTransaction(*c, [&] {
        quint32 id = 0;
        if (merchantId) {
            id = *merchantId;
        } else {
            // Skips numbers an account added by hand already holds.
            auto next = c->Prepare("SELECT next FROM counters WHERE name = 'merchant_id'");
            next->Step();
            id = quint32(next->Int(0));
            for (;;) {
                auto taken = c->Prepare("SELECT 1 FROM accounts WHERE merchant_id = ?");
                taken->Bind(1, qint64(id));
                if (!taken->Step())
                    break;
                ++id;
            }
            c->Prepare("UPDATE counters SET next = ? WHERE name = 'merchant_id'")->Bind(1, qint64(id) + 1).Step();
        }
        const qint64 now = NowMicroseconds();
        c->Prepare("INSERT INTO accounts (merchant_id, user_name, password_hash, created_us, updated_us) VALUES (?, ?, ?, ?, ?)")
            ->Bind(1, qint64(id))
            .Bind(2, userName)
            .BindText(3, passwordHash)
            .Bind(4, now)
            .Bind(5, now)
            .Step();
        return id;
    });
}

void TSqlServerStore::UpdateAccount(quint32 merchantId, const QString& userName, const QByteArray& passwordHash)
{
    Lease c = Connection();
    InWriteTransaction(*c, [&] {
        c->Prepare("UPDATE accounts SET user_name = ?, password_hash = ?, updated_us = ? WHERE merchant_id = ?")
            ->Bind(1, userName)
            .BindText(2, passwordHash)
            .Bind(3, NowMicroseconds())
            .Bind(4, qint64(merchantId))
            .Step();
    });
}

void TSqlServerStore::SetNextMerchantID(quint32 merchantId)
{
    Lease c = Connection();
    InWriteTransaction(*c, [&] {
        c->Prepare("UPDATE counters SET next = ? WHERE name = 'merchant_id'")->Bind(1, qint64(merchantId)).Step();
    });
}

void TSqlServerStore::RemoveAccount(quint32 merchantId)
{
    Lease c = Connection();
    InWriteTransaction(*c, [&] {
        for (const char* sql : {"DELETE FROM orders WHERE merchant_id = ?", "DELETE FROM merchant_settings WHERE merchant_id = ?",
                                "DELETE FROM accounts WHERE merchant_id = ?"})
            c->Prepare(sql)->Bind(1, qint64(merchantId)).Step();
    });
}

void TSqlServerStore::SaveSettings(quint32 merchantId, const QString& kind, const QByteArray& fields)
{
    Lease c = Connection();
    InWriteTransaction(*c, [&] {
        c->Prepare("INSERT INTO merchant_settings (merchant_id, kind, fields, updated_us) VALUES (?, ?, ?, ?) "
                   "ON CONFLICT (merchant_id, kind) DO UPDATE SET fields = excluded.fields, updated_us = excluded.updated_us")
            ->Bind(1, qint64(merchantId))
            .Bind(2, kind)
            .BindText(3, fields)
            .Bind(4, NowMicroseconds())
            .Step();
    });
}

std::optional<QByteArray> TSqlServerStore::Settings(quint32 merchantId, const QString& kind)
{
    Lease c = Connection();
    auto s = c->Prepare("SELECT fields FROM merchant_settings WHERE merchant_id = ? AND kind = ?");
    s->Bind(1, qint64(merchantId)).Bind(2, kind);
    if (!s->Step())
        return std::nullopt;
    return s->Bytes(0);
}

void TSqlServerStore::QueueOrder(quint32 merchantId, quint32 orderNumber, const QByteArray& document)
{
    Lease c = Connection();
    InWriteTransaction(*c, [&] {
        c->Prepare("INSERT INTO orders (merchant_id, order_number, document, placed_us) VALUES (?, ?, ?, ?)")
            ->Bind(1, qint64(merchantId))
            .Bind(2, qint64(orderNumber))
            .BindBlob(3, document)
            .Bind(4, NowMicroseconds())
            .Step();
    });
}

std::optional<TWaitingOrder> TSqlServerStore::FirstWaitingOrder(quint32 merchantId)
{
    Lease c = Connection();
    auto s = c->Prepare("SELECT order_number, document FROM orders WHERE merchant_id = ? AND confirmed_us IS NULL ORDER BY id LIMIT 1");
    s->Bind(1, qint64(merchantId));
    if (!s->Step())
        return std::nullopt;
    return TWaitingOrder{quint32(s->Int(0)), s->Bytes(1)};
}

int TSqlServerStore::WaitingOrders(quint32 merchantId)
{
    Lease c = Connection();
    auto s = c->Prepare("SELECT COUNT(*) FROM orders WHERE merchant_id = ? AND confirmed_us IS NULL");
    s->Bind(1, qint64(merchantId)).Step();
    return int(s->Int(0));
}

TConfirmOutcome TSqlServerStore::ConfirmOrder(quint32 merchantId, quint32 orderNumber)
{
    Lease c = Connection();
    return InWriteTransaction(*c, [&] {
        auto waiting = c->Prepare("SELECT id FROM orders WHERE merchant_id = ? AND order_number = ? AND confirmed_us IS NULL ORDER BY id LIMIT 1");
        waiting->Bind(1, qint64(merchantId)).Bind(2, qint64(orderNumber));
        if (waiting->Step()) {
            // Confirmation times are strictly increasing, so that they tell the
            // order of the confirmations even within one microsecond.
            auto latest = c->Prepare("SELECT COALESCE(MAX(confirmed_us), 0) FROM orders WHERE merchant_id = ?");
            latest->Bind(1, qint64(merchantId)).Step();
            const qint64 at = std::max(NowMicroseconds(), latest->Int(0) + 1);
            c->Prepare("UPDATE orders SET confirmed_us = ? WHERE id = ? AND confirmed_us IS NULL")->Bind(1, at).Bind(2, waiting->Int(0)).Step();
            return TConfirmOutcome::Confirmed;
        }
        auto done = c->Prepare("SELECT 1 FROM orders WHERE merchant_id = ? AND order_number = ? AND confirmed_us IS NOT NULL");
        done->Bind(1, qint64(merchantId)).Bind(2, qint64(orderNumber));
        return done->Step() ? TConfirmOutcome::AlreadyConfirmed : TConfirmOutcome::Unknown;
    });
}

QList<quint32> TSqlServerStore::ConfirmedOrders(quint32 merchantId)
{
    Lease c = Connection();
    auto s = c->Prepare("SELECT order_number FROM orders WHERE merchant_id = ? AND confirmed_us IS NOT NULL ORDER BY confirmed_us, id");
    s->Bind(1, qint64(merchantId));
    QList<quint32> numbers;
    while (s->Step())
        numbers.append(quint32(s->Int(0)));
    return numbers;
}

void TSqlServerStore::DropWaitingOrders(quint32 merchantId)
{
    Lease c = Connection();
    InWriteTransaction(*c, [&] {
        c->Prepare("DELETE FROM orders WHERE merchant_id = ? AND confirmed_us IS NULL")->Bind(1, qint64(merchantId)).Step();
    });
}

void TSqlServerStore::SaveCheckout(const QString& key, quint32 merchantId, const QByteArray& cart)
{
    Lease c = Connection();
    InWriteTransaction(*c, [&] {
        c->Prepare("INSERT INTO checkouts (checkout_key, merchant_id, cart, created_us) VALUES (?, ?, ?, ?)")
            ->Bind(1, key)
            .Bind(2, qint64(merchantId))
            .BindText(3, cart)
            .Bind(4, NowMicroseconds())
            .Step();
    });
}

std::optional<std::pair<quint32, QByteArray>> TSqlServerStore::Checkout(const QString& key)
{
    Lease c = Connection();
    auto s = c->Prepare("SELECT merchant_id, cart FROM checkouts WHERE checkout_key = ?");
    s->Bind(1, key);
    if (!s->Step())
        return std::nullopt;
    return std::make_pair(quint32(s->Int(0)), s->Bytes(1));
}

std::optional<quint32> TSqlServerStore::OrderOfCheckout(quint32 merchantId, const QString& key)
{
    Lease c = Connection();
    auto s = c->Prepare("SELECT order_number FROM orders WHERE merchant_id = ? AND checkout_key = ?");
    s->Bind(1, qint64(merchantId)).Bind(2, key);
    if (!s->Step())
        return std::nullopt;
    return quint32(s->Int(0));
}

quint32 TSqlServerStore::PlaceOrder(quint32 merchantId, const QString& key, qint64 total,
                                    const std::function<QByteArray(quint32 orderNumber)>& document)
{
    Lease c = Connection();
    return InWriteTransaction(*c, [&] {
        auto placed = c->Prepare("SELECT order_number FROM orders WHERE merchant_id = ? AND checkout_key = ?");
        placed->Bind(1, qint64(merchantId)).Bind(2, key);
        if (placed->Step())
            return quint32(placed->Int(0));
        auto highest = c->Prepare("SELECT COALESCE(MAX(order_number), 0) FROM orders WHERE merchant_id = ?");
        highest->Bind(1, qint64(merchantId)).Step();
        const quint32 number = quint32(highest->Int(0) + 1);
        c->Prepare("INSERT INTO orders (merchant_id, order_number, checkout_key, document, total, placed_us) VALUES (?, ?, ?, ?, ?, ?)")
            ->Bind(1, qint64(merchantId))
            .Bind(2, qint64(number))
            .Bind(3, key)
            .BindBlob(4, document(number))
            .Bind(5, total)
            .Bind(6, NowMicroseconds())
            .Step();
        return number;
    });
}
