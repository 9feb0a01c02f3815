/*
 * Keeps the server's accounts, settings, orders, checkouts, outgoing mail, invitations and
 * password resets in SQL tables, with one schema and one set of statements for both SQLite and
 * PostgreSQL. Each public operation leases a connection from a bounded pool through Connection(),
 * prepares and steps its statements on it, and the Lease hands it to GiveBack when it goes out of
 * scope. Writes run through InWriteTransaction, so a read and the write that depends on it commit
 * together, as in the numbering of PlaceOrder and InsertAccount. The pool's idle list and open
 * count are shared under one mutex and condition variable. The static helpers work on the
 * connection their caller already holds.
 */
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
CREATE TABLE IF NOT EXISTS outbox (
  id {ROWID},
  merchant_id {INT} NOT NULL,
  order_number {INT} NOT NULL,
  name TEXT NOT NULL,
  sender TEXT NOT NULL,
  recipient TEXT NOT NULL,
  recipient_key TEXT NOT NULL,
  subject TEXT NOT NULL,
  body TEXT NOT NULL,
  receipt {INT} NOT NULL,
  client_address TEXT NOT NULL,
  held TEXT,
  created_us {INT} NOT NULL,
  written_us {INT},
  UNIQUE (merchant_id, order_number, name)
){STRICT};
CREATE INDEX IF NOT EXISTS outbox_pending ON outbox (written_us, id);
CREATE INDEX IF NOT EXISTS outbox_by_recipient ON outbox (recipient_key, created_us);
CREATE INDEX IF NOT EXISTS outbox_by_client ON outbox (client_address, created_us);
CREATE TABLE IF NOT EXISTS invitations (
  id {ROWID},
  user_name TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  merchant_id {INT},
  created_us {INT} NOT NULL,
  expires_us {INT} NOT NULL,
  claimed_us {INT},
  claimed_by {INT}
){STRICT};
CREATE TABLE IF NOT EXISTS password_resets (
  token_hash TEXT PRIMARY KEY,
  merchant_id {INT} NOT NULL,
  created_us {INT} NOT NULL,
  expires_us {INT} NOT NULL,
  used_us {INT}
){STRICT};
CREATE INDEX IF NOT EXISTS password_resets_by_merchant ON password_resets (merchant_id, created_us);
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

// The store is held by pointer, so the defaulted move copies it into the new lease while the
// moved-from lease keeps an empty connection.
TSqlServerStore::Lease::Lease(TSqlServerStore& store, std::unique_ptr<TStoreConnection> connection)
    : m_store(&store)
    , m_connection(std::move(connection))
{
}

TSqlServerStore::Lease::~Lease()
{
    // Only a lease that still owns its connection returns it; after a move the source's pointer is
    // null, so each connection is given back once.
    if (m_connection)
        m_store->GiveBack(std::move(m_connection));
}

// A maxConnections of zero or less is raised to 1, so Connection() always has a slot to wait for.
TSqlServerStore::TSqlServerStore(Connector connect, int maxConnections, Tables tables)
    : m_connect(std::move(connect))
    , m_maxConnections(std::max(1, maxConnections))
{
    // Connecting here, before any request, makes a wrong location or a failed schema throw from
    // the constructor.
    std::unique_ptr<TStoreConnection> first = m_connect();
    // Location and backend are read once from this first connection and reported for the store's
    // whole life; later connections come from the same connector.
    m_location = first->Location();
    m_backend = first->Kind();
    // Running the schema again on an existing database changes nothing: every table and index uses
    // IF NOT EXISTS, and the seed row uses ON CONFLICT DO NOTHING, so an existing merchant counter
    // is not reset to 1001.
    if (tables == Tables::Create)
        first->CreateSchema(Schema);
    m_idle.push_back(std::move(first));
    // m_open counts every connection that exists, idle or leased; this first one is idle, so the
    // first lease reuses it.
    m_open = 1;
}

TSqlServerStore::~TSqlServerStore() = default;

bool TSqlServerStore::IsDatabaseUrl(const QString& location)
{
    // Matching is by prefix and case-sensitive, so an upper-case scheme is not taken as a URL here
    // and is then rejected by the "://" check in Open.
    return location.startsWith(QStringLiteral("postgresql://")) || location.startsWith(QStringLiteral("postgres://"));
}

// The lambdas capture location by value, so each new pool connection reopens the same database.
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

// The list is derived from the schema text itself, so a table added to Schema shows up here
// without a second list to keep in step; CREATE INDEX lines do not match the pattern.
QStringList TSqlServerStore::TableNames()
{
    // Built once, on the first call; C++ makes the initialization of a function-local static
    // thread-safe.
    static const QStringList tables = [] {
        QStringList names;
        // \w+ stops at the space before the parenthesis, so each match captures just the table
        // name, for example "counters".
        static const QRegularExpression create(QStringLiteral("CREATE TABLE IF NOT EXISTS (\\w+)"));
        for (const QRegularExpressionMatch& match : create.globalMatch(QString::fromUtf8(Schema)))
            names.append(match.captured(1));
        return names;
    }();
    return tables;
}

// Reuses the connection returned most recently, and opens a new one only when none is idle and the
// pool is below its limit.
TSqlServerStore::Lease TSqlServerStore::Connection()
{
    std::unique_lock lock(m_mutex);
    // The predicate is checked again after every wakeup, so spurious wakeups and wakeups taken by
    // other threads are harmless.
    m_freed.wait(lock, [this] { return !m_idle.empty() || m_open < m_maxConnections; });
    if (!m_idle.empty()) {
        std::unique_ptr<TStoreConnection> connection = std::move(m_idle.back());
        m_idle.pop_back();
        return Lease(*this, std::move(connection));
    }
    // The slot is reserved before unlocking, so threads that connect at the same time cannot push
    // the pool past m_maxConnections.
    ++m_open;
    // Connecting may be slow; it runs outside the lock, so other threads can lease and give back
    // connections meanwhile.
    lock.unlock();
    try {
        return Lease(*this, m_connect());
    } catch (...) {
        // A failed connect gives up its reserved slot and wakes one waiter, which can then try a
        // connect of its own.
        lock.lock();
        --m_open;
        m_freed.notify_one();
        throw;
    }
}

// Called only from Lease's destructor, with a connection that is non-null there.
void TSqlServerStore::GiveBack(std::unique_ptr<TStoreConnection> connection)
{
    std::lock_guard lock(m_mutex);
    // A connection the database dropped (a restart, a network fault) is not
    // handed out again; the next request opens a new one.
    if (connection->IsUsable())
        m_idle.push_back(std::move(connection));
    else
        --m_open;
    // One waiter is woken in both cases: either an idle connection appeared or a slot opened for a
    // new one.
    m_freed.notify_one();
}

// Merchant ids are widened to qint64 to bind; every quint32 value fits.
std::optional<TServerAccount> TSqlServerStore::FindAccount(quint32 merchantId)
{
    Lease c = Connection();
    auto s = c->Prepare("SELECT user_name, password_hash FROM accounts WHERE merchant_id = ?");
    s->Bind(1, qint64(merchantId));
    // No row means no account; the primary key allows at most one.
    if (!s->Step())
        return std::nullopt;
    return TServerAccount{merchantId, s->Text(0), s->Bytes(1)};
}

// With an id the account takes it as given; without one InsertAccount draws the next free number,
// and the counter read, its update and the insert commit together.
quint32 TSqlServerStore::AddAccount(std::optional<quint32> merchantId, const QString& userName, const QByteArray& passwordHash)
{
    Lease c = Connection();
    return InWriteTransaction(*c, [&] { return InsertAccount(*c, merchantId, userName, passwordHash); });
}

// An id with no account changes no row; otherwise both fields and updated_us are rewritten.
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

// Only moves the counter. InsertAccount still skips ids already in use, so a value below existing
// accounts does not produce a duplicate id.
void TSqlServerStore::SetNextMerchantID(quint32 merchantId)
{
    Lease c = Connection();
    InWriteTransaction(*c, [&] {
        c->Prepare("UPDATE counters SET next = ? WHERE name = 'merchant_id'")->Bind(1, qint64(merchantId)).Step();
    });
}

// All rows keyed by the merchant go in one transaction, with the accounts row last. Invitation
// rows are not in this list.
void TSqlServerStore::RemoveAccount(quint32 merchantId)
{
    Lease c = Connection();
    InWriteTransaction(*c, [&] {
        // The shoppers' carts and the mails written to them go too: a closed
        // account leaves no shopper's address behind.
        for (const char* sql : {"DELETE FROM orders WHERE merchant_id = ?", "DELETE FROM merchant_settings WHERE merchant_id = ?",
                                "DELETE FROM password_resets WHERE merchant_id = ?", "DELETE FROM outbox WHERE merchant_id = ?",
                                "DELETE FROM checkouts WHERE merchant_id = ?", "DELETE FROM accounts WHERE merchant_id = ?"})
            c->Prepare(sql)->Bind(1, qint64(merchantId)).Step();
    });
}

void TSqlServerStore::SaveSettings(quint32 merchantId, const QString& kind, const QByteArray& fields)
{
    Lease c = Connection();
    InWriteTransaction(*c, [&] {
        // One row per merchant and kind: saving the same kind again replaces fields and updated_us
        // in place instead of failing on the primary key.
        c->Prepare("INSERT INTO merchant_settings (merchant_id, kind, fields, updated_us) VALUES (?, ?, ?, ?) "
                   "ON CONFLICT (merchant_id, kind) DO UPDATE SET fields = excluded.fields, updated_us = excluded.updated_us")
            ->Bind(1, qint64(merchantId))
            .Bind(2, kind)
            .BindText(3, fields)
            .Bind(4, NowMicroseconds())
            .Step();
    });
}

// nullopt means that no settings of this kind were ever saved for the merchant.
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
        // checkout_key and total stay NULL. In both databases a unique constraint treats NULLs as
        // distinct, so any number of queued orders can share a merchant. The order number is
        // stored as the caller gives it.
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
    // Oldest first by row id, which follows insertion order; the orders_waiting index on
    // (merchant_id, confirmed_us, id) serves both the filter and the sort.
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
    // COUNT(*) always yields one row, so the result of Step is not checked; the count is narrowed
    // to int.
    s->Bind(1, qint64(merchantId)).Step();
    return int(s->Int(0));
}

std::optional<qint64> TSqlServerStore::AllWaitingOrders()
{
    Lease c = Connection();
    // Per account, so that the waiting index answers it however many orders
    // were downloaded before; PostgreSQL's SUM is a decimal, read as a whole number.
    auto s = c->Prepare("SELECT CAST(COALESCE(SUM((SELECT COUNT(*) FROM orders o WHERE o.merchant_id = a.merchant_id "
                        "AND o.confirmed_us IS NULL)), 0) AS BIGINT) FROM accounts a");
    // An aggregate without GROUP BY always yields one row, so the optional returned here always
    // holds a value.
    s->Step();
    return s->Int(0);
}

// Confirms the oldest waiting row with this number. If the number is only on confirmed rows the
// result is AlreadyConfirmed, and if it is on no row at all, Unknown. When a number is on several
// waiting rows, each call confirms one of them.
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
            // Example: if the clock reads 5000 and the latest confirmation is 5000, the result is
            // 5001; if the clock reads 7000, it is 7000.
            const qint64 at = std::max(NowMicroseconds(), latest->Int(0) + 1);
            // The confirmed_us IS NULL guard leaves a row unchanged if it was confirmed after the
            // select.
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
    // Listed in confirmation order, with id breaking ties between equal times.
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
        // Confirmed orders stay, so ConfirmedOrders and the AlreadyConfirmed outcome of
        // ConfirmOrder still see them.
        c->Prepare("DELETE FROM orders WHERE merchant_id = ? AND confirmed_us IS NULL")->Bind(1, qint64(merchantId)).Step();
    });
}

void TSqlServerStore::SaveCheckout(const QString& key, quint32 merchantId, const QByteArray& cart)
{
    Lease c = Connection();
    InWriteTransaction(*c, [&] {
        // checkout_key is the primary key, so saving a key that exists violates it rather than
        // replacing the cart.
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
    // The merchant comes from the stored row, so the caller learns which merchant the key belongs
    // to.
    return std::make_pair(quint32(s->Int(0)), s->Bytes(1));
}

std::optional<quint32> TSqlServerStore::OrderOfCheckout(quint32 merchantId, const QString& key)
{
    Lease c = Connection();
    // Finds the order PlaceOrder made from this checkout; at most one, by UNIQUE (merchant_id,
    // checkout_key).
    auto s = c->Prepare("SELECT order_number FROM orders WHERE merchant_id = ? AND checkout_key = ?");
    s->Bind(1, qint64(merchantId)).Bind(2, key);
    if (!s->Step())
        return std::nullopt;
    return quint32(s->Int(0));
}

// The caller's transaction holds the counter read, the search for a free id, the counter update
// and the insert together.
quint32 TSqlServerStore::InsertAccount(TStoreConnection& c, std::optional<quint32> merchantId, const QString& userName,
                                       const QByteArray& passwordHash)
{
    quint32 id = 0;
    // An explicit id is inserted as given, and the counter is left where it is; an id already in
    // use fails on the primary key.
    if (merchantId) {
        id = *merchantId;
    } else {
        // Skips numbers an account added by hand already holds.
        auto next = c.Prepare("SELECT next FROM counters WHERE name = 'merchant_id'");
        next->Step();
        id = quint32(next->Int(0));
        // Example: with the counter at 1001 and accounts 1001 and 1002 added by hand, it probes
        // 1001 and 1002, stops at 1003, and stores 1004 as next.
        for (;;) {
            auto taken = c.Prepare("SELECT 1 FROM accounts WHERE merchant_id = ?");
            taken->Bind(1, qint64(id));
            if (!taken->Step())
                break;
            ++id;
        }
        // Next is set one past the id just used, so the following call starts its search there.
        c.Prepare("UPDATE counters SET next = ? WHERE name = 'merchant_id'")->Bind(1, qint64(id) + 1).Step();
    }
    // One timestamp serves as both created_us and updated_us, so a new account shows them equal.
    const qint64 now = NowMicroseconds();
    c.Prepare("INSERT INTO accounts (merchant_id, user_name, password_hash, created_us, updated_us) VALUES (?, ?, ?, ?, ?)")
        ->Bind(1, qint64(id))
        .Bind(2, userName)
        .BindText(3, passwordHash)
        .Bind(4, now)
        .Bind(5, now)
        .Step();
    return id;
}

// Repeating a call with a key that already has an order returns that order's number with placedNow
// left false, and makes nothing new.
TPlacedOrder TSqlServerStore::PlaceOrder(quint32 merchantId, const QString& key, qint64 total,
                                         const std::function<TNewOrder(quint32 orderNumber)>& make, const TReceiptLimits& limits)
{
    Lease c = Connection();
    return InWriteTransaction(*c, [&] {
        TPlacedOrder result;
        auto placed = c->Prepare("SELECT order_number FROM orders WHERE merchant_id = ? AND checkout_key = ?");
        placed->Bind(1, qint64(merchantId)).Bind(2, key);
        if (placed->Step()) {
            result.orderNumber = quint32(placed->Int(0));
            return result;
        }
        // Numbers are per merchant, one past the highest in use: a highest of 41 gives 42, and a
        // merchant's first order gets 1. If the highest waiting orders were dropped, their numbers
        // are handed out again.
        auto highest = c->Prepare("SELECT COALESCE(MAX(order_number), 0) FROM orders WHERE merchant_id = ?");
        highest->Bind(1, qint64(merchantId)).Step();
        result.orderNumber = quint32(highest->Int(0) + 1);
        result.placedNow = true;
        // make runs only for a new order, after its number is chosen, so the document and the
        // mails can carry that number.
        const TNewOrder order = make(result.orderNumber);
        const qint64 now = NowMicroseconds();
        c->Prepare("INSERT INTO orders (merchant_id, order_number, checkout_key, document, total, placed_us) VALUES (?, ?, ?, ?, ?, ?)")
            ->Bind(1, qint64(merchantId))
            .Bind(2, qint64(result.orderNumber))
            .Bind(3, key)
            .BindBlob(4, order.document)
            .Bind(5, total)
            .Bind(6, now)
            .Step();
        // Each mail is copied so that the merchant and order number can be stamped on it. Held
        // mails are still stored, and are also reported back in result.held.
        for (TOutboxMail mail : order.mails) {
            mail.merchantId = merchantId;
            mail.orderNumber = result.orderNumber;
            // The check runs before InsertMail, so a mail never counts itself. Receipts stored
            // earlier in this same loop do count against later ones.
            if (mail.receipt && mail.held.isEmpty())
                mail.held = OverReceiptLimits(*c, mail, limits, now);
            InsertMail(*c, mail, now);
            if (!mail.held.isEmpty())
                result.held.append(mail);
        }
        return result;
    });
}

QString TSqlServerStore::OverReceiptLimits(TStoreConnection& c, const TOutboxMail& mail, const TReceiptLimits& limits, qint64 now)
{
    // The window is open at its start: only rows created strictly after since count.
    const qint64 since = now - limits.windowMicroseconds;
    // Only receipts that were not held count, so held mails do not use up the limit. Addresses are
    // compared through the lowercased recipient_key, so "A@x" and "a@x" count together.
    auto toRecipient = c.Prepare("SELECT COUNT(*) FROM outbox WHERE receipt = 1 AND held IS NULL AND recipient_key = ? AND created_us > ?");
    toRecipient->Bind(1, mail.to.toLower()).Bind(2, since).Step();
    // Example: with perRecipient at 3 and three receipts already in the window, this fourth one is
    // held.
    if (toRecipient->Int(0) >= limits.perRecipient)
        return QStringLiteral("more than %1 receipts to this address within the window").arg(limits.perRecipient);
    // Without a client address only the per-recipient limit applies, and an empty string lets the
    // mail go.
    if (mail.clientAddress.isEmpty())
        return QString();
    auto fromClient = c.Prepare("SELECT COUNT(*) FROM outbox WHERE receipt = 1 AND held IS NULL AND client_address = ? AND created_us > ?");
    fromClient->Bind(1, mail.clientAddress).Bind(2, since).Step();
    if (fromClient->Int(0) >= limits.perClient)
        return QStringLiteral("more than %1 receipts for this client address within the window").arg(limits.perClient);
    return QString();
}

void TSqlServerStore::InsertMail(TStoreConnection& c, const TOutboxMail& mail, qint64 now)
{
    // recipient keeps the address as given, while recipient_key stores the lowercased form that
    // OverReceiptLimits counts by. written_us stays NULL until MarkMailWritten.
    auto insert = c.Prepare("INSERT INTO outbox (merchant_id, order_number, name, sender, recipient, recipient_key, subject, body, receipt, "
                            "client_address, held, created_us) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert->Bind(1, qint64(mail.merchantId)).Bind(2, qint64(mail.orderNumber)).Bind(3, mail.name).Bind(4, mail.from).Bind(5, mail.to);
    // receipt is stored as 0 or 1, which matches the receipt = 1 filter in the counts.
    insert->Bind(6, mail.to.toLower()).Bind(7, mail.subject).Bind(8, mail.htmlBody).Bind(9, qint64(mail.receipt ? 1 : 0)).Bind(10, mail.clientAddress);
    // An empty reason is stored as NULL, so the held IS NULL filters in PendingMails and
    // OverReceiptLimits treat the mail as not held.
    if (mail.held.isEmpty())
        insert->BindNull(11);
    else
        insert->Bind(11, mail.held);
    insert->Bind(12, now).Step();
}

namespace {

// The column order must match the indexes MailFrom reads. COALESCE turns a NULL held into an empty
// string, so TOutboxMail::held is empty exactly when the mail is not held.
const char* const MailColumns = "id, merchant_id, order_number, name, sender, recipient, subject, body, receipt, client_address, COALESCE(held, '')";

// Reads the current row of a statement that selected MailColumns, index by index.
TOutboxMail MailFrom(const TStoreStatement& s)
{
    TOutboxMail mail;
    mail.id = s.Int(0);
    mail.merchantId = quint32(s.Int(1));
    mail.orderNumber = quint32(s.Int(2));
    mail.name = s.Text(3);
    mail.from = s.Text(4);
    mail.to = s.Text(5);
    mail.subject = s.Text(6);
    mail.htmlBody = s.Text(7);
    mail.receipt = s.Int(8) != 0;
    mail.clientAddress = s.Text(9);
    mail.held = s.Text(10);
    return mail;
}

} // namespace

QList<TOutboxMail> TSqlServerStore::PendingMails(int limit)
{
    Lease c = Connection();
    // Only mails that are neither written nor held, oldest first, at most limit of them; the limit
    // is bound as a parameter.
    const QByteArray sql = QByteArray("SELECT ") + MailColumns + " FROM outbox WHERE written_us IS NULL AND held IS NULL ORDER BY id LIMIT ?";
    auto s = c->Prepare(sql.constData());
    s->Bind(1, qint64(limit));
    QList<TOutboxMail> mails;
    while (s->Step())
        mails.append(MailFrom(*s));
    return mails;
}

void TSqlServerStore::MarkMailWritten(qint64 id)
{
    Lease c = Connection();
    InWriteTransaction(*c, [&] {
        // The guard keeps the first write time if an id is marked twice; an unknown id changes no
        // row.
        c->Prepare("UPDATE outbox SET written_us = ? WHERE id = ? AND written_us IS NULL")->Bind(1, NowMicroseconds()).Bind(2, id).Step();
    });
}

QList<TOutboxMail> TSqlServerStore::MailsOfOrder(quint32 merchantId, quint32 orderNumber)
{
    Lease c = Connection();
    // Every mail of the order, whether held, pending or written, in the order it was stored.
    const QByteArray sql = QByteArray("SELECT ") + MailColumns + " FROM outbox WHERE merchant_id = ? AND order_number = ? ORDER BY id";
    auto s = c->Prepare(sql.constData());
    s->Bind(1, qint64(merchantId)).Bind(2, qint64(orderNumber));
    QList<TOutboxMail> mails;
    while (s->Step())
        mails.append(MailFrom(*s));
    return mails;
}

qint64 TSqlServerStore::AddInvitation(const QString& userName, const QByteArray& passwordHash, std::optional<quint32> merchantId,
                                      qint64 expiresMicroseconds)
{
    Lease c = Connection();
    return InWriteTransaction(*c, [&] {
        auto s = c->Prepare("INSERT INTO invitations (user_name, password_hash, merchant_id, created_us, expires_us) VALUES (?, ?, ?, ?, ?) "
                            "RETURNING id");
        s->Bind(1, userName).BindText(2, passwordHash);
        // A pinned id is the one the claim will give the account; NULL lets InsertAccount number
        // it when the invitation is claimed.
        if (merchantId)
            s->Bind(3, qint64(*merchantId));
        else
            s->BindNull(3);
        s->Bind(4, NowMicroseconds()).Bind(5, expiresMicroseconds);
        if (!s->Step())
            throw EServerStoreError("store: the new invitation has no number");
        const qint64 id = s->Int(0);
        // SQLite writes the row when the statement has run to its end.
        while (s->Step()) {
        }
        return id;
    });
}

QList<TInvitation> TSqlServerStore::OpenInvitations(const QString& userName)
{
    Lease c = Connection();
    // Open means not yet claimed and not yet expired at the moment of the call; an invitation that
    // expires exactly now is already closed.
    auto s = c->Prepare("SELECT id, password_hash FROM invitations WHERE user_name = ? AND claimed_us IS NULL AND expires_us > ? ORDER BY id");
    s->Bind(1, userName).Bind(2, NowMicroseconds());
    QList<TInvitation> invitations;
    while (s->Step())
        invitations.append(TInvitation{s->Int(0), s->Bytes(1)});
    return invitations;
}

// Returns nullopt for an unknown, claimed or expired invitation. Otherwise it creates the account
// and its first settings row, and marks the invitation as claimed by the new id, in one
// transaction.
std::optional<quint32> TSqlServerStore::ClaimInvitation(qint64 invitationId, const QString& kind, const QByteArray& settings)
{
    Lease c = Connection();
    return InWriteTransaction(*c, [&]() -> std::optional<quint32> {
        const qint64 now = NowMicroseconds();
        auto open = c->Prepare("SELECT user_name, password_hash, merchant_id FROM invitations WHERE id = ? AND claimed_us IS NULL AND expires_us > ?");
        open->Bind(1, invitationId).Bind(2, now);
        if (!open->Step())
            return std::nullopt;
        // Read as a TStoreValue so that a NULL merchant_id becomes nullopt, and InsertAccount then
        // assigns the next free number.
        const TStoreValue pinnedValue = open->Value(2);
        const std::optional<quint32> pinned =
            pinnedValue.kind == TStoreValue::Kind::Null ? std::nullopt : std::optional<quint32>(quint32(pinnedValue.integer));
        const quint32 id = InsertAccount(*c, pinned, open->Text(0), open->Bytes(1));
        c->Prepare("INSERT INTO merchant_settings (merchant_id, kind, fields, updated_us) VALUES (?, ?, ?, ?)")
            ->Bind(1, qint64(id))
            .Bind(2, kind)
            .BindText(3, settings)
            .Bind(4, now)
            .Step();
        // claimed_us shares the time used for the expiry check and the settings row.
        c->Prepare("UPDATE invitations SET claimed_us = ?, claimed_by = ? WHERE id = ?")->Bind(1, now).Bind(2, qint64(id)).Bind(3, invitationId).Step();
        return id;
    });
}

// Returns false, and inserts nothing, when maxPerWindow resets were already created for the
// merchant within the window. Used and expired resets count alike. Example: with a maximum of 3
// and three resets in the window, the fourth returns false.
bool TSqlServerStore::AddPasswordReset(quint32 merchantId, const QByteArray& tokenHash, qint64 expiresMicroseconds, int maxPerWindow,
                                       qint64 windowMicroseconds)
{
    Lease c = Connection();
    return InWriteTransaction(*c, [&] {
        const qint64 now = NowMicroseconds();
        auto recent = c->Prepare("SELECT COUNT(*) FROM password_resets WHERE merchant_id = ? AND created_us > ?");
        recent->Bind(1, qint64(merchantId)).Bind(2, now - windowMicroseconds).Step();
        if (recent->Int(0) >= maxPerWindow)
            return false;
        c->Prepare("INSERT INTO password_resets (token_hash, merchant_id, created_us, expires_us) VALUES (?, ?, ?, ?)")
            ->BindText(1, tokenHash)
            .Bind(2, qint64(merchantId))
            .Bind(3, now)
            .Bind(4, expiresMicroseconds)
            .Step();
        return true;
    });
}

std::optional<quint32> TSqlServerStore::PasswordResetMerchant(const QByteArray& tokenHash)
{
    Lease c = Connection();
    // Only checks the token; nothing is marked used, so the same token can be looked up again.
    auto s = c->Prepare("SELECT merchant_id FROM password_resets WHERE token_hash = ? AND used_us IS NULL AND expires_us > ?");
    s->BindText(1, tokenHash).Bind(2, NowMicroseconds());
    if (!s->Step())
        return std::nullopt;
    return quint32(s->Int(0));
}

// Marks the token used and stores the new password hash together, so a second use of the token
// finds used_us set and returns nullopt.
std::optional<quint32> TSqlServerStore::UsePasswordReset(const QByteArray& tokenHash, const QByteArray& passwordHash)
{
    Lease c = Connection();
    return InWriteTransaction(*c, [&]() -> std::optional<quint32> {
        const qint64 now = NowMicroseconds();
        auto valid = c->Prepare("SELECT merchant_id FROM password_resets WHERE token_hash = ? AND used_us IS NULL AND expires_us > ?");
        valid->BindText(1, tokenHash).Bind(2, now);
        if (!valid->Step())
            return std::nullopt;
        const quint32 merchantId = quint32(valid->Int(0));
        c->Prepare("UPDATE password_resets SET used_us = ? WHERE token_hash = ?")->Bind(1, now).BindText(2, tokenHash).Step();
        c->Prepare("UPDATE accounts SET password_hash = ?, updated_us = ? WHERE merchant_id = ?")
            ->BindText(1, passwordHash)
            .Bind(2, now)
            .Bind(3, qint64(merchantId))
            .Step();
        return merchantId;
    });
}
