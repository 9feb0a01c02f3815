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
CREATE TABLE IF NOT EXISTS outbox (
  id INTEGER PRIMARY KEY,
  merchant_id INTEGER NOT NULL,
  order_number INTEGER NOT NULL,
  name TEXT NOT NULL,
  sender TEXT NOT NULL,
  recipient TEXT NOT NULL,
  recipient_key TEXT NOT NULL,
  subject TEXT NOT NULL,
  body TEXT NOT NULL,
  receipt INTEGER NOT NULL,
  client_address TEXT NOT NULL,
  held TEXT,
  created_us INTEGER NOT NULL,
  written_us INTEGER,
  UNIQUE (merchant_id, order_number, name)
) STRICT;
CREATE INDEX IF NOT EXISTS outbox_pending ON outbox (written_us, id);
CREATE INDEX IF NOT EXISTS outbox_by_recipient ON outbox (recipient_key, created_us);
CREATE INDEX IF NOT EXISTS outbox_by_client ON outbox (client_address, created_us);
CREATE TABLE IF NOT EXISTS invitations (
  id INTEGER PRIMARY KEY,
  user_name TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  merchant_id INTEGER,
  created_us INTEGER NOT NULL,
  expires_us INTEGER NOT NULL,
  claimed_us INTEGER,
  claimed_by INTEGER
) STRICT;
CREATE TABLE IF NOT EXISTS password_resets (
  token_hash TEXT PRIMARY KEY,
  merchant_id INTEGER NOT NULL,
  created_us INTEGER NOT NULL,
  expires_us INTEGER NOT NULL,
  used_us INTEGER
) STRICT;
CREATE INDEX IF NOT EXISTS password_resets_by_merchant ON password_resets (merchant_id, created_us);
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
    Statement& BindNull(int index)
    {
        sqlite3_bind_null(m_stmt, index);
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
    bool IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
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
        const quint32 id = InsertAccount(merchantId, userName, passwordHash);
        Exec("COMMIT");
        return id;
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

quint32 TSqliteServerStore::InsertAccount(std::optional<quint32> merchantId, const QString& userName, const QByteArray& passwordHash)
{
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
    return id;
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
                                "DELETE FROM password_resets WHERE merchant_id = ?", "DELETE FROM accounts WHERE merchant_id = ?"}) {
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

TPlacedOrder TSqliteServerStore::PlaceOrder(quint32 merchantId, const QString& key, qint64 total,
                                            const std::function<TNewOrder(quint32 orderNumber)>& make, const TReceiptLimits& limits)
{
    std::lock_guard lock(m_mutex);
    Exec("BEGIN IMMEDIATE");
    try {
        TPlacedOrder result;
        Statement placed(*this, "SELECT order_number FROM orders WHERE merchant_id = ? AND checkout_key = ?");
        placed.Bind(1, merchantId).Bind(2, key);
        if (placed.Step()) {
            result.orderNumber = quint32(placed.Int(0));
            Exec("COMMIT");
            return result;
        }
        Statement highest(*this, "SELECT COALESCE(MAX(order_number), 0) FROM orders WHERE merchant_id = ?");
        highest.Bind(1, merchantId).Step();
        result.orderNumber = quint32(highest.Int(0) + 1);
        result.placedNow = true;
        const TNewOrder order = make(result.orderNumber);
        const qint64 now = NowMicroseconds();
        Statement insert(*this, "INSERT INTO orders (merchant_id, order_number, checkout_key, document, total, placed_us) "
                                "VALUES (?, ?, ?, ?, ?, ?)");
        insert.Bind(1, merchantId).Bind(2, result.orderNumber).Bind(3, key).BindBlob(4, order.document).Bind(5, total).Bind(6, now).Step();
        for (TOutboxMail mail : order.mails) {
            mail.merchantId = merchantId;
            mail.orderNumber = result.orderNumber;
            if (mail.receipt && mail.held.isEmpty())
                mail.held = OverReceiptLimits(mail, limits, now);
            InsertMail(mail, now);
            if (!mail.held.isEmpty())
                result.held.append(mail);
        }
        Exec("COMMIT");
        return result;
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

QString TSqliteServerStore::OverReceiptLimits(const TOutboxMail& mail, const TReceiptLimits& limits, qint64 now)
{
    const qint64 since = now - limits.windowMicroseconds;
    Statement toRecipient(*this, "SELECT COUNT(*) FROM outbox WHERE receipt = 1 AND held IS NULL AND recipient_key = ? AND created_us > ?");
    toRecipient.Bind(1, mail.to.toLower()).Bind(2, since).Step();
    if (toRecipient.Int(0) >= limits.perRecipient)
        return QStringLiteral("more than %1 receipts to this address within the window").arg(limits.perRecipient);
    if (mail.clientAddress.isEmpty())
        return QString();
    Statement fromClient(*this, "SELECT COUNT(*) FROM outbox WHERE receipt = 1 AND held IS NULL AND client_address = ? AND created_us > ?");
    fromClient.Bind(1, mail.clientAddress).Bind(2, since).Step();
    if (fromClient.Int(0) >= limits.perClient)
        return QStringLiteral("more than %1 receipts for this client address within the window").arg(limits.perClient);
    return QString();
}

void TSqliteServerStore::InsertMail(const TOutboxMail& mail, qint64 now)
{
    Statement insert(*this, "INSERT INTO outbox (merchant_id, order_number, name, sender, recipient, recipient_key, subject, body, receipt, "
                            "client_address, held, created_us) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, mail.merchantId).Bind(2, mail.orderNumber).Bind(3, mail.name).Bind(4, mail.from).Bind(5, mail.to);
    insert.Bind(6, mail.to.toLower()).Bind(7, mail.subject).Bind(8, mail.htmlBody).Bind(9, mail.receipt ? 1 : 0).Bind(10, mail.clientAddress);
    if (mail.held.isEmpty())
        insert.BindNull(11);
    else
        insert.Bind(11, mail.held);
    insert.Bind(12, now).Step();
}

namespace {

const char* const MailColumns = "id, merchant_id, order_number, name, sender, recipient, subject, body, receipt, client_address, COALESCE(held, '')";

} // namespace

TOutboxMail TSqliteServerStore::MailFrom(const Statement& s)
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

QList<TOutboxMail> TSqliteServerStore::PendingMails(int limit)
{
    std::lock_guard lock(m_mutex);
    const std::string sql = std::string("SELECT ") + MailColumns + " FROM outbox WHERE written_us IS NULL AND held IS NULL ORDER BY id LIMIT ?";
    Statement s(*this, sql.c_str());
    s.Bind(1, limit);
    QList<TOutboxMail> mails;
    while (s.Step())
        mails.append(MailFrom(s));
    return mails;
}

void TSqliteServerStore::MarkMailWritten(qint64 id)
{
    std::lock_guard lock(m_mutex);
    Statement s(*this, "UPDATE outbox SET written_us = ? WHERE id = ? AND written_us IS NULL");
    s.Bind(1, NowMicroseconds()).Bind(2, id).Step();
}

QList<TOutboxMail> TSqliteServerStore::MailsOfOrder(quint32 merchantId, quint32 orderNumber)
{
    std::lock_guard lock(m_mutex);
    const std::string sql = std::string("SELECT ") + MailColumns + " FROM outbox WHERE merchant_id = ? AND order_number = ? ORDER BY id";
    Statement s(*this, sql.c_str());
    s.Bind(1, merchantId).Bind(2, orderNumber);
    QList<TOutboxMail> mails;
    while (s.Step())
        mails.append(MailFrom(s));
    return mails;
}

qint64 TSqliteServerStore::AddInvitation(const QString& userName, const QByteArray& passwordHash, std::optional<quint32> merchantId,
                                         qint64 expiresMicroseconds)
{
    std::lock_guard lock(m_mutex);
    Statement s(*this, "INSERT INTO invitations (user_name, password_hash, merchant_id, created_us, expires_us) VALUES (?, ?, ?, ?, ?)");
    s.Bind(1, userName).BindText(2, passwordHash);
    if (merchantId)
        s.Bind(3, *merchantId);
    else
        s.BindNull(3);
    s.Bind(4, NowMicroseconds()).Bind(5, expiresMicroseconds).Step();
    return sqlite3_last_insert_rowid(m_db);
}

QList<TInvitation> TSqliteServerStore::OpenInvitations(const QString& userName)
{
    std::lock_guard lock(m_mutex);
    Statement s(*this, "SELECT id, password_hash FROM invitations WHERE user_name = ? AND claimed_us IS NULL AND expires_us > ? ORDER BY id");
    s.Bind(1, userName).Bind(2, NowMicroseconds());
    QList<TInvitation> invitations;
    while (s.Step())
        invitations.append(TInvitation{s.Int(0), s.Bytes(1)});
    return invitations;
}

std::optional<quint32> TSqliteServerStore::ClaimInvitation(qint64 invitationId, const QString& kind, const QByteArray& settings)
{
    std::lock_guard lock(m_mutex);
    Exec("BEGIN IMMEDIATE");
    try {
        const qint64 now = NowMicroseconds();
        Statement open(*this, "SELECT user_name, password_hash, merchant_id FROM invitations WHERE id = ? AND claimed_us IS NULL AND expires_us > ?");
        open.Bind(1, invitationId).Bind(2, now);
        if (!open.Step()) {
            Exec("COMMIT");
            return std::nullopt;
        }
        const std::optional<quint32> pinned = open.IsNull(2) ? std::nullopt : std::optional<quint32>(quint32(open.Int(2)));
        const quint32 id = InsertAccount(pinned, open.Text(0), open.Bytes(1));
        Statement save(*this, "INSERT INTO merchant_settings (merchant_id, kind, fields, updated_us) VALUES (?, ?, ?, ?)");
        save.Bind(1, id).Bind(2, kind).BindText(3, settings).Bind(4, now).Step();
        Statement claim(*this, "UPDATE invitations SET claimed_us = ?, claimed_by = ? WHERE id = ?");
        claim.Bind(1, now).Bind(2, id).Bind(3, invitationId).Step();
        Exec("COMMIT");
        return id;
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

bool TSqliteServerStore::AddPasswordReset(quint32 merchantId, const QByteArray& tokenHash, qint64 expiresMicroseconds, int maxPerWindow,
                                          qint64 windowMicroseconds)
{
    std::lock_guard lock(m_mutex);
    Exec("BEGIN IMMEDIATE");
    try {
        const qint64 now = NowMicroseconds();
        Statement recent(*this, "SELECT COUNT(*) FROM password_resets WHERE merchant_id = ? AND created_us > ?");
        recent.Bind(1, merchantId).Bind(2, now - windowMicroseconds).Step();
        if (recent.Int(0) >= maxPerWindow) {
            Exec("COMMIT");
            return false;
        }
        Statement insert(*this, "INSERT INTO password_resets (token_hash, merchant_id, created_us, expires_us) VALUES (?, ?, ?, ?)");
        insert.BindText(1, tokenHash).Bind(2, merchantId).Bind(3, now).Bind(4, expiresMicroseconds).Step();
        Exec("COMMIT");
        return true;
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::optional<quint32> TSqliteServerStore::PasswordResetMerchant(const QByteArray& tokenHash)
{
    std::lock_guard lock(m_mutex);
    Statement s(*this, "SELECT merchant_id FROM password_resets WHERE token_hash = ? AND used_us IS NULL AND expires_us > ?");
    s.BindText(1, tokenHash).Bind(2, NowMicroseconds());
    if (!s.Step())
        return std::nullopt;
    return quint32(s.Int(0));
}

std::optional<quint32> TSqliteServerStore::UsePasswordReset(const QByteArray& tokenHash, const QByteArray& passwordHash)
{
    std::lock_guard lock(m_mutex);
    Exec("BEGIN IMMEDIATE");
    try {
        const qint64 now = NowMicroseconds();
        Statement valid(*this, "SELECT merchant_id FROM password_resets WHERE token_hash = ? AND used_us IS NULL AND expires_us > ?");
        valid.BindText(1, tokenHash).Bind(2, now);
        if (!valid.Step()) {
            Exec("COMMIT");
            return std::nullopt;
        }
        const quint32 merchantId = quint32(valid.Int(0));
        Statement use(*this, "UPDATE password_resets SET used_us = ? WHERE token_hash = ?");
        use.Bind(1, now).BindText(2, tokenHash).Step();
        Statement account(*this, "UPDATE accounts SET password_hash = ?, updated_us = ? WHERE merchant_id = ?");
        account.BindText(1, passwordHash).Bind(2, now).Bind(3, merchantId).Step();
        Exec("COMMIT");
        return merchantId;
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}
