#include "TSqliteStoreConnection.h"

#include <QFile>

#include <sqlite3.h>

#include <string>

namespace {

// Wraps one prepared statement; a failed prepare raises through Fail inside the constructor, so no
// object is left behind without a statement to step.
class TSqliteStatement : public TStoreStatement
{
public:
    using TStoreStatement::Bind;

    TSqliteStatement(const TSqliteStoreConnection& connection, sqlite3* db, const char* sql)
        : m_connection(connection)
        , m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            connection.Fail(sql);
    }
    ~TSqliteStatement() override { sqlite3_finalize(m_stmt); }

    TStoreStatement& Bind(int index, qint64 value) override
    {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    TStoreStatement& BindText(int index, const QByteArray& utf8) override
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, since the array may be a
        // temporary, such as the one Bind(QString) makes with toUtf8.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    TStoreStatement& BindBlob(int index, const QByteArray& value) override
    {
        sqlite3_bind_blob(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    TStoreStatement& BindNull(int index) override
    {
        sqlite3_bind_null(m_stmt, index);
        return *this;
    }
    bool Step() override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            m_connection.Fail(sqlite3_sql(m_stmt));
        // The count is taken only when the statement finishes, from the connection's count for the
        // most recently completed INSERT, UPDATE or DELETE; a statement that is none of these
        // reports whatever that earlier count was.
        m_changes = sqlite3_changes(m_db);
        return false;
    }
    int ColumnCount() const override { return sqlite3_column_count(m_stmt); }
    TStoreValue Value(int column) const override
    {
        // Maps the storage class of the current row's column; text and blob both come out as bytes
        // but keep their kind, so a copied row binds each value back the same way.
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER:
            return TStoreValue::Integer(Int(column));
        case SQLITE_TEXT:
            return TStoreValue::Text(Bytes(column));
        case SQLITE_BLOB:
            return TStoreValue::Blob(Bytes(column));
        case SQLITE_NULL:
            return TStoreValue();
        default:
            // No table of the store holds a real number: money is in ten-thousandths.
            throw EServerStoreError("store: a real number in column " + std::to_string(column) + " of " + sqlite3_sql(m_stmt));
        }
    }
    qint64 Int(int column) const override { return sqlite3_column_int64(m_stmt, column); }
    QByteArray Bytes(int column) const override
    {
        // The data is fetched before its size so that the byte count matches the form the data was
        // returned in; a NULL or empty column gives null data with size 0, and so an empty array.
        const void* data = sqlite3_column_blob(m_stmt, column);
        return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, column));
    }
    qint64 Changes() const override { return m_changes; }

private:
    const TSqliteStoreConnection& m_connection;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    qint64 m_changes = 0;
};

} // namespace

TSqliteStoreConnection::TSqliteStoreConnection(const QString& fileName)
    : m_fileName(fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    // FULLMUTEX serialises use of the handle across threads. On failure SQLite usually still
    // returns a handle that carries the message and must be closed; a null handle means it could
    // not even allocate one.
    if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        const std::string why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw EServerStoreError("cannot open the store " + fileName.toStdString() + ": " + why);
    }
    // Statements wait up to five seconds for a lock held by another connection before failing as
    // busy.
    sqlite3_busy_timeout(m_db, 5000);
    try {
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");
        Exec("PRAGMA foreign_keys=ON");
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
    // Once the file exists, only its owner may read or write it.
    QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner);
}

TSqliteStoreConnection::~TSqliteStoreConnection()
{
    // close_v2 defers the close while statements are still unfinalised, and it accepts a null
    // handle.
    sqlite3_close_v2(m_db);
}

std::unique_ptr<TStoreStatement> TSqliteStoreConnection::Prepare(const char* sql)
{
    return std::make_unique<TSqliteStatement>(*this, m_db, sql);
}

void TSqliteStoreConnection::Exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        throw EServerStoreError("store " + m_fileName.toStdString() + ": " + why);
    }
}

// IMMEDIATE takes the write lock at BEGIN, waiting through the busy timeout there, instead of at
// the transaction's first write.
void TSqliteStoreConnection::BeginWrite()
{
    Exec("BEGIN IMMEDIATE");
}

void TSqliteStoreConnection::BeginSnapshot()
{
    // A deferred transaction reads one state of a WAL database once its first
    // statement has run; no writer waits for it.
    Exec("BEGIN");
}

void TSqliteStoreConnection::Commit()
{
    Exec("COMMIT");
}

void TSqliteStoreConnection::Rollback() noexcept
{
    // Errors are ignored, including the case where no transaction is open.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

QByteArray TSqliteStoreConnection::Dialect(const char* schema) const
{
    // Each placeholder is replaced wherever it occurs; for example "CREATE TABLE t (id {ROWID}, n
    // {INT}){STRICT}" becomes "CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER) STRICT".
    QByteArray text(schema);
    text.replace("{ROWID}", "INTEGER PRIMARY KEY");
    text.replace("{INT}", "INTEGER");
    text.replace("{BLOB}", "BLOB");
    text.replace("{STRICT}", " STRICT");
    return text;
}

void TSqliteStoreConnection::CreateSchema(const char* schema)
{
    // sqlite3_exec runs every statement of the text in turn, so one schema may hold several CREATE
    // statements.
    Exec(Dialect(schema).constData());
}

QStringList TSqliteStoreConnection::Columns(const QString& table)
{
    // Returns the names in column order; a table that does not exist yields no rows and so an
    // empty list, which the migration uses to detect a missing table.
    TSqliteStatement s(*this, m_db, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    s.Bind(1, table);
    QStringList names;
    while (s.Step())
        names.append(s.Text(0));
    return names;
}

void TSqliteStoreConnection::Fail(const char* context) const
{
    throw EServerStoreError("store " + m_fileName.toStdString() + ": " + sqlite3_errmsg(m_db) + " (" + (context ? context : "") + ")");
}
