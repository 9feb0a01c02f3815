#include "TSqliteServerStore.h"

#include <QFile>

#include <sqlite3.h>

#include <string>

namespace {

const char* const Schema = R"sql(
CREATE TABLE IF NOT EXISTS counters (
  name TEXT PRIMARY KEY,
  next INTEGER NOT NULL
) STRICT;
INSERT OR IGNORE INTO counters (name, next) VALUES ('merchant_id', 1001);
CREATE TABLE IF NOT EXISTS accounts (
  merchant_id INTEGER PRIMARY KEY,
  user_name TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  created_us INTEGER NOT NULL,
  updated_us INTEGER NOT NULL
) STRICT;
CREATE TABLE IF NOT EXISTS merchant_settings (
  merchant_id INTEGER NOT NULL,
  kind TEXT NOT NULL,
  fields TEXT NOT NULL,
  updated_us INTEGER NOT NULL,
  PRIMARY KEY (merchant_id, kind)
) STRICT;
CREATE TABLE IF NOT EXISTS orders (
  id INTEGER PRIMARY KEY,
  merchant_id INTEGER NOT NULL,
  order_number INTEGER NOT NULL,
  checkout_key TEXT,
  document BLOB NOT NULL,
  total INTEGER,
  placed_us INTEGER NOT NULL,
  confirmed_us INTEGER,
  UNIQUE (merchant_id, checkout_key)
) STRICT;
CREATE INDEX IF NOT EXISTS orders_waiting ON orders (merchant_id, confirmed_us, id);
CREATE INDEX IF NOT EXISTS orders_by_number ON orders (merchant_id, order_number);
CREATE TABLE IF NOT EXISTS checkouts (
  checkout_key TEXT PRIMARY KEY,
  merchant_id INTEGER NOT NULL,
  cart TEXT NOT NULL,
  created_us INTEGER NOT NULL
) STRICT;
)sql";

} // namespace

// A prepared statement for one call, finalised when it goes.
class TSqliteServerStore::Statement
{
public:
    Statement(const TSqliteServerStore& store, const char* sql)
        : m_store(store)
    {
        if (sqlite3_prepare_v2(store.m_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            store.Fail(sql);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, qint64 value)
    {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Statement& Bind(int index, const QString& value)
    {
        const QByteArray text = value.toUtf8();
        sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindText(int index, const QByteArray& value)
    {
        sqlite3_bind_text(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindBlob(int index, const QByteArray& value)
    {
        sqlite3_bind_blob(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    bool Step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            m_store.Fail(sqlite3_sql(m_stmt));
        return false;
    }
    qint64 Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
    QByteArray Bytes(int column) const
    {
        const void* data = sqlite3_column_blob(m_stmt, column);
        return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, column));
    }
    QString Text(int column) const { return QString::fromUtf8(Bytes(column)); }

private:
    const TSqliteServerStore& m_store;
    sqlite3_stmt* m_stmt = nullptr;
};

TSqliteServerStore::TSqliteServerStore(const QString& fileName)
    : m_fileName(fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        const std::string why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw EServerStoreError("cannot open the store " + fileName.toStdString() + ": " + why);
    }
    sqlite3_busy_timeout(m_db, 5000);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec("PRAGMA foreign_keys=ON");
    Exec(Schema);
    QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner);
}

TSqliteServerStore::~TSqliteServerStore()
{
    sqlite3_close_v2(m_db);
}

void TSqliteServerStore::Exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        throw EServerStoreError("store: " + why);
    }
}

void TSqliteServerStore::Fail(const char* context) const
{
    throw EServerStoreError(std::string("store: ") + sqlite3_errmsg(m_db) + " (" + (context ? context : "") + ")");
}

std::optional<TServerAccount> TSqliteServerStore::FindAccount(quint32 merchantId)
{
    std::lock_guard lock(m_mutex);
    Statement s(*this, "SELECT user_name, password_hash FROM accounts WHERE merchant_id = ?");
    s.Bind(1, merchantId);
    if (!s.Step())
        return std::nullopt;
    return TServerAccount{merchantId, s.Text(0), s.Bytes(1)};
}

quint32 TSqliteServerStore::AddAccount(std::optional<quint32> merchantId, const QString& userName, const QByteArray& passwordHash)
{
    std::lock_guard lock(m_mutex);
    Exec("BEGIN IMMEDIATE");
    try {
        quint32 id = 0;
        if (merchantId) {
            id = *merchantId;
        } else {
            // Skips numbers an account added by hand already holds.
            Statement next(*this, "SELECT next FROM counters WHERE name = 'merchant_id'");
            next.Step();
            id = quint32(next.Int(0));
            for (;;) {
                Statement taken(*this, "SELECT 1 FROM accounts WHERE merchant_id = ?");
                taken.Bind(1, id);
                if (!taken.Step())
                    break;
                ++id;
            }
            Statement bump(*this, "UPDATE counters SET next = ? WHERE name = 'merchant_id'");
            bump.Bind(1, qint64(id) + 1).Step();
        }
        const qint64 now = NowMicroseconds();
        Statement insert(*this, "INSERT INTO accounts (merchant_id, user_name, password_hash, created_us, updated_us) VALUES (?, ?, ?, ?, ?)");
        insert.Bind(1, id).Bind(2, userName).BindText(3, passwordHash).Bind(4, now).Bind(5, now).Step();
        Exec("COMMIT");
        return id;
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void TSqliteServerStore::UpdateAccount(quint32 merchantId, const QString& userName, const QByteArray& passwordHash)
{
    std::lock_guard lock(m_mutex);
    Statement s(*this, "UPDATE accounts SET user_name = ?, password_hash = ?, updated_us = ? WHERE merchant_id = ?");
    s.Bind(1, userName).BindText(2, passwordHash).Bind(3, NowMicroseconds()).Bind(4, merchantId).Step();
}

void TSqliteServerStore::SetNextMerchantID(quint32 merchantId)
{
    std::lock_guard lock(m_mutex);
    Statement s(*this, "UPDATE counters SET next = ? WHERE name = 'merchant_id'");
    s.Bind(1, merchantId).Step();
}

void TSqliteServerStore::RemoveAccount(quint32 merchantId)
{
    std::lock_guard lock(m_mutex);
    Exec("BEGIN IMMEDIATE");
    try {
        for (const char* sql : {"DELETE FROM orders WHERE merchant_id = ?", "DELETE FROM merchant_settings WHERE merchant_id = ?",
                                "DELETE FROM accounts WHERE merchant_id = ?"}) {
            Statement s(*this, sql);
            s.Bind(1, merchantId).Step();
        }
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void TSqliteServerStore::SaveSettings(quint32 merchantId, const QString& kind, const QByteArray& fields)
{
    std::lock_guard lock(m_mutex);
    Statement s(*this, "INSERT INTO merchant_settings (merchant_id, kind, fields, updated_us) VALUES (?, ?, ?, ?) "
                       "ON CONFLICT (merchant_id, kind) DO UPDATE SET fields = excluded.fields, updated_us = excluded.updated_us");
    s.Bind(1, merchantId).Bind(2, kind).BindText(3, fields).Bind(4, NowMicroseconds()).Step();
}

std::optional<QByteArray> TSqliteServerStore::Settings(quint32 merchantId, const QString& kind)
{
    std::lock_guard lock(m_mutex);
    Statement s(*this, "SELECT fields FROM merchant_settings WHERE merchant_id = ? AND kind = ?");
    s.Bind(1, merchantId).Bind(2, kind);
    if (!s.Step())
        return std::nullopt;
    return s.Bytes(0);
}

void TSqliteServerStore::QueueOrder(quint32 merchantId, quint32 orderNumber, const QByteArray& document)
{
    std::lock_guard lock(m_mutex);
    Statement s(*this, "INSERT INTO orders (merchant_id, order_number, document, placed_us) VALUES (?, ?, ?, ?)");
    s.Bind(1, merchantId).Bind(2, orderNumber).BindBlob(3, document).Bind(4, NowMicroseconds()).Step();
}

std::optional<TWaitingOrder> TSqliteServerStore::FirstWaitingOrder(quint32 merchantId)
{
    std::lock_guard lock(m_mutex);
    Statement s(*this, "SELECT order_number, document FROM orders WHERE merchant_id = ? AND confirmed_us IS NULL ORDER BY id LIMIT 1");
    s.Bind(1, merchantId);
    if (!s.Step())
        return std::nullopt;
    return TWaitingOrder{quint32(s.Int(0)), s.Bytes(1)};
}

int TSqliteServerStore::WaitingOrders(quint32 merchantId)
{
    std::lock_guard lock(m_mutex);
    Statement s(*this, "SELECT COUNT(*) FROM orders WHERE merchant_id = ? AND confirmed_us IS NULL");
    s.Bind(1, merchantId).Step();
    return int(s.Int(0));
}

TConfirmOutcome TSqliteServerStore::ConfirmOrder(quint32 merchantId, quint32 orderNumber)
{
    std::lock_guard lock(m_mutex);
    Exec("BEGIN IMMEDIATE");
    try {
        TConfirmOutcome outcome = TConfirmOutcome::Unknown;
        Statement waiting(*this, "SELECT id FROM orders WHERE merchant_id = ? AND order_number = ? AND confirmed_us IS NULL ORDER BY id LIMIT 1");
        waiting.Bind(1, merchantId).Bind(2, orderNumber);
        if (waiting.Step()) {
            // Confirmation times are strictly increasing, so that they tell the
            // order of the confirmations even within one microsecond.
            Statement latest(*this, "SELECT COALESCE(MAX(confirmed_us), 0) FROM orders WHERE merchant_id = ?");
            latest.Bind(1, merchantId).Step();
            const qint64 at = std::max(NowMicroseconds(), latest.Int(0) + 1);
            Statement confirm(*this, "UPDATE orders SET confirmed_us = ? WHERE id = ?");
            confirm.Bind(1, at).Bind(2, waiting.Int(0)).Step();
            outcome = TConfirmOutcome::Confirmed;
        } else {
            Statement done(*this, "SELECT 1 FROM orders WHERE merchant_id = ? AND order_number = ? AND confirmed_us IS NOT NULL");
            done.Bind(1, merchantId).Bind(2, orderNumber);
            if (done.Step())
                outcome = TConfirmOutcome::AlreadyConfirmed;
        }
        Exec("COMMIT");
        return outcome;
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

QList<quint32> TSqliteServerStore::ConfirmedOrders(quint32 merchantId)
{
    std::lock_guard lock(m_mutex);
    Statement s(*this, "SELECT order_number FROM orders WHERE merchant_id = ? AND confirmed_us IS NOT NULL ORDER BY confirmed_us, id");
    s.Bind(1, merchantId);
    QList<quint32> numbers;
    while (s.Step())
        numbers.append(quint32(s.Int(0)));
    return numbers;
}

std::optional<qint64> TSqliteServerStore::AllWaitingOrders()
{
    std::lock_guard lock(m_mutex);
    // Per account, so that the waiting index answers it however many orders
    // were downloaded before.
    Statement s(*this, "SELECT COALESCE(SUM((SELECT COUNT(*) FROM orders o WHERE o.merchant_id = a.merchant_id AND o.confirmed_us IS NULL)), 0) "
                       "FROM accounts a");
    s.Step();
    return s.Int(0);
}

void TSqliteServerStore::DropWaitingOrders(quint32 merchantId)
{
    std::lock_guard lock(m_mutex);
    Statement s(*this, "DELETE FROM orders WHERE merchant_id = ? AND confirmed_us IS NULL");
    s.Bind(1, merchantId).Step();
}

void TSqliteServerStore::SaveCheckout(const QString& key, quint32 merchantId, const QByteArray& cart)
{
    std::lock_guard lock(m_mutex);
    Statement s(*this, "INSERT INTO checkouts (checkout_key, merchant_id, cart, created_us) VALUES (?, ?, ?, ?)");
    s.Bind(1, key).Bind(2, merchantId).BindText(3, cart).Bind(4, NowMicroseconds()).Step();
}

std::optional<std::pair<quint32, QByteArray>> TSqliteServerStore::Checkout(const QString& key)
{
    std::lock_guard lock(m_mutex);
    Statement s(*this, "SELECT merchant_id, cart FROM checkouts WHERE checkout_key = ?");
    s.Bind(1, key);
    if (!s.Step())
        return std::nullopt;
    return std::make_pair(quint32(s.Int(0)), s.Bytes(1));
}

std::optional<quint32> TSqliteServerStore::OrderOfCheckout(quint32 merchantId, const QString& key)
{
    std::lock_guard lock(m_mutex);
    Statement s(*this, "SELECT order_number FROM orders WHERE merchant_id = ? AND checkout_key = ?");
    s.Bind(1, merchantId).Bind(2, key);
    if (!s.Step())
        return std::nullopt;
    return quint32(s.Int(0));
}

quint32 TSqliteServerStore::PlaceOrder(quint32 merchantId, const QString& key, qint64 total,
                                       const std::function<QByteArray(quint32 orderNumber)>& document)
{
    std::lock_guard lock(m_mutex);
    Exec("BEGIN IMMEDIATE");
    try {
        Statement placed(*this, "SELECT order_number FROM orders WHERE merchant_id = ? AND checkout_key = ?");
        placed.Bind(1, merchantId).Bind(2, key);
        if (placed.Step()) {
            const quint32 number = quint32(placed.Int(0));
            Exec("COMMIT");
            return number;
        }
        Statement highest(*this, "SELECT COALESCE(MAX(order_number), 0) FROM orders WHERE merchant_id = ?");
        highest.Bind(1, merchantId).Step();
        const quint32 number = quint32(highest.Int(0) + 1);
        Statement insert(*this, "INSERT INTO orders (merchant_id, order_number, checkout_key, document, total, placed_us) "
                                "VALUES (?, ?, ?, ?, ?, ?)");
        insert.Bind(1, merchantId).Bind(2, number).Bind(3, key).BindBlob(4, document(number)).Bind(5, total).Bind(6, NowMicroseconds()).Step();
        Exec("COMMIT");
        return number;
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}
