/*
 * Implements the store connection over libpq. The constructor opens and configures the connection,
 * Prepare hands out TPostgresStatement objects, and the transaction, schema and identity methods
 * run SQL through Exec. A statement collects its parameters as binary values, sends them with its
 * SQL in one PQexecParams on its first Step, and then walks the rows of that one result. Failures
 * become EServerStoreError, or EServerStoreConflict for serialisation failures and deadlocks, and
 * their messages carry the location without its password. Statements hold the connection pointer
 * without owning it, so they must not outlive the connection.
 */
#include "TPostgresStoreConnection.h"

#include <QUrl>
#include <QtEndian>

#include <libpq-fe.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Type identifiers of PostgreSQL's built-in types (pg_type.oid).
constexpr Oid BoolOid = 16;
constexpr Oid ByteaOid = 17;
constexpr Oid Int8Oid = 20;
constexpr Oid Int2Oid = 21;
constexpr Oid Int4Oid = 23;
constexpr Oid TextOid = 25;

// Taken inside the transaction that creates the tables, so that servers
// started together do not create the same table at once.
constexpr const char* SchemaLockKey = "7305849120311";

// TResult clears the PGresult when it leaves scope, including when Raise throws. Copying is
// deleted so that no result is cleared twice.
struct TResult
{
    PGresult* result = nullptr;
    explicit TResult(PGresult* r) : result(r) {}
    ~TResult() { PQclear(result); }
    TResult(const TResult&) = delete;
    TResult& operator=(const TResult&) = delete;
};

// A command without rows and a query with rows both count as success.
bool Succeeded(const PGresult* result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

[[noreturn]] void Raise(const QString& location, PGconn* conn, const PGresult* result, const char* context)
{
    // There is no SQLSTATE without a result, for example when the connection itself failed.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    QByteArray why = result ? QByteArray(PQresultErrorMessage(result)) : QByteArray();
    // When the result has no message, the connection's own error message is used instead.
    if (why.trimmed().isEmpty())
        why = PQerrorMessage(conn);
    const std::string message = "store " + location.toStdString() + ": " + why.trimmed().toStdString() + " (" + (context ? context : "") + ")";
    // Serialisation failure and deadlock: the transaction may simply be run again.
    if (state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0))
        throw EServerStoreConflict(message);
    throw EServerStoreError(message);
}

class TPostgresStatement : public TStoreStatement
{
public:
    using TStoreStatement::Bind;

    TPostgresStatement(const QString& location, PGconn* conn, const char* sql)
        : m_location(location)
        , m_conn(conn)
        , m_sql(TPostgresStoreConnection::NumberedPlaceholders(sql))
    {
    }
    ~TPostgresStatement() override { PQclear(m_result); }

    // An int8 is sent as 8 big-endian bytes, which is PostgreSQL's binary format for it.
    TStoreStatement& Bind(int index, qint64 value) override
    {
        QByteArray bytes(8, Qt::Uninitialized);
        qToBigEndian(value, bytes.data());
        return Set(index, Int8Oid, bytes);
    }
    TStoreStatement& BindText(int index, const QByteArray& utf8) override { return Set(index, TextOid, utf8); }
    TStoreStatement& BindBlob(int index, const QByteArray& value) override { return Set(index, ByteaOid, value); }
    // The slot goes back to its defaults: type 0, so the server infers it, and null.
    TStoreStatement& BindNull(int index) override
    {
        Parameter& p = At(index);
        p = Parameter();
        return *this;
    }

    bool Step() override
    {
        // Only the first Step runs the statement; later Steps move through the stored rows.
        // Bindings made after the first Step have no effect.
        if (!m_result) {
            std::vector<Oid> types;
            std::vector<const char*> values;
            std::vector<int> lengths, formats;
            for (const Parameter& p : m_parameters) {
                types.push_back(p.type);
                // A null pointer is SQL's NULL to libpq; an empty text is not.
                values.push_back(p.null ? nullptr : p.bytes.isEmpty() ? "" : p.bytes.constData());
                lengths.push_back(int(p.bytes.size()));
                // Each parameter is sent in binary (format 1), and the final 1 asks for binary
                // results. That is why Int decodes big-endian bytes.
                formats.push_back(1);
            }
            // Binary both ways: bytes go as they are, with no escaping to get wrong.
            m_result = PQexecParams(m_conn, m_sql.constData(), int(m_parameters.size()), types.data(), values.data(), lengths.data(),
                                    formats.data(), 1);
            // On failure m_result is still set, so the destructor clears it.
            if (!Succeeded(m_result))
                Raise(m_location, m_conn, m_result, m_sql.constData());
            // The row starts at -1 so the first increment lands on row 0. With 3 rows, Step
            // returns true three times and then false.
            m_row = -1;
        }
        return ++m_row < PQntuples(m_result);
    }

    int ColumnCount() const override { return m_result ? PQnfields(m_result) : 0; }

    TStoreValue Value(int column) const override
    {
        // Bool and the integer types map to Integer, bytea to Blob, and every other type to its
        // raw bytes as Text.
        if (PQgetisnull(m_result, m_row, column))
            return TStoreValue();
        switch (PQftype(m_result, column)) {
        case BoolOid:
        case Int2Oid:
        case Int4Oid:
        case Int8Oid:
            return TStoreValue::Integer(Int(column));
        case ByteaOid:
            return TStoreValue::Blob(Bytes(column));
        default:
            return TStoreValue::Text(Bytes(column));
        }
    }

    qint64 Int(int column) const override
    {
        if (PQgetisnull(m_result, m_row, column))
            return 0;
        const char* data = PQgetvalue(m_result, m_row, column);
        switch (PQftype(m_result, column)) {
        case Int8Oid:
            return qFromBigEndian<qint64>(data);
        case Int4Oid:
            return qFromBigEndian<qint32>(data);
        case Int2Oid:
            return qFromBigEndian<qint16>(data);
        case BoolOid:
            // A binary bool is one byte, zero or not.
            return data[0] ? 1 : 0;
        default:
            throw EServerStoreError("store " + m_location.toStdString() + ": column " + std::to_string(column) + " is not a whole number (" +
                                    m_sql.toStdString() + ")");
        }
    }

    QByteArray Bytes(int column) const override
    {
        // The length comes from PQgetlength because binary values are not NUL-terminated.
        return QByteArray(PQgetvalue(m_result, m_row, column), PQgetlength(m_result, m_row, column));
    }

    // PQcmdTuples gives an empty string for commands that report no count, and atoll turns that
    // into 0.
    qint64 Changes() const override { return m_result ? std::atoll(PQcmdTuples(m_result)) : 0; }

private:
    struct Parameter
    {
        Oid type = 0;
        QByteArray bytes;
        bool null = true;
    };

    // Indexes start at 1, as the "$n" placeholders do. Binding index 3 first creates entries 1 and
    // 2 as nulls.
    Parameter& At(int index)
    {
        if (index > int(m_parameters.size()))
            m_parameters.resize(size_t(index));
        return m_parameters[size_t(index - 1)];
    }
    TStoreStatement& Set(int index, Oid type, const QByteArray& bytes)
    {
        Parameter& p = At(index);
        p.type = type;
        p.bytes = bytes;
        p.null = false;
        return *this;
    }

    QString m_location;
    PGconn* m_conn = nullptr;
    QByteArray m_sql;
    std::vector<Parameter> m_parameters;
    PGresult* m_result = nullptr;
    int m_row = -1;
};

} // namespace

TPostgresStoreConnection::TPostgresStoreConnection(const QString& url)
    : m_location(Displayed(url))
{
    QByteArray conninfo = url.toUtf8();
    // A database that does not answer should not hold a server's start-up forever.
    if (!conninfo.contains("connect_timeout="))
        conninfo += conninfo.contains('?') ? "&connect_timeout=15" : "?connect_timeout=15";
    m_conn = PQconnectdb(conninfo.constData());
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        const std::string why = m_conn ? QByteArray(PQerrorMessage(m_conn)).trimmed().toStdString() : "out of memory";
        // The connection is freed here because the destructor does not run when the constructor
        // throws.
        PQfinish(m_conn);
        m_conn = nullptr;
        throw EServerStoreError("cannot open the store " + m_location.toStdString() + ": " + why);
    }
    // The notices of "CREATE TABLE IF NOT EXISTS" would otherwise go to standard error.
    PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);
    // The client encoding is set to UTF8 so that text bound and read by statements is UTF-8.
    if (PQsetClientEncoding(m_conn, "UTF8") != 0) {
        const std::string why = QByteArray(PQerrorMessage(m_conn)).trimmed().toStdString();
        PQfinish(m_conn);
        m_conn = nullptr;
        throw EServerStoreError("cannot open the store " + m_location.toStdString() + ": " + why);
    }
}

TPostgresStoreConnection::~TPostgresStoreConnection()
{
    PQfinish(m_conn);
}

QString TPostgresStoreConnection::Displayed(const QString& url)
{
    QUrl parsed(url);
    if (!parsed.isValid())
        return QStringLiteral("(a PostgreSQL URL)");
    return parsed.toString(QUrl::RemovePassword | QUrl::RemoveQuery);
}

QByteArray TPostgresStoreConnection::NumberedPlaceholders(const char* sql)
{
    QByteArray out;
    char quote = 0;
    int number = 0;
    for (const char* c = sql; *c; ++c) {
        // Inside quotes, a '?' is copied as it is. A doubled quote such as 'it''s' closes and
        // reopens the quote, so tracking stays correct. For example, "SELECT '?', ?" gives "SELECT
        // '?', $1".
        if (quote) {
            if (*c == quote)
                quote = 0;
        } else if (*c == '\'' || *c == '"') {
            quote = *c;
        } else if (*c == '?') {
            out += '$' + QByteArray::number(++number);
            continue;
        }
        out += *c;
    }
    return out;
}

std::unique_ptr<TStoreStatement> TPostgresStoreConnection::Prepare(const char* sql)
{
    return std::make_unique<TPostgresStatement>(m_location, m_conn, sql);
}

void TPostgresStoreConnection::Exec(const char* sql)
{
    // TResult frees the result even when Raise throws.
    TResult result(PQexec(m_conn, sql));
    if (!Succeeded(result.result))
        Raise(m_location, m_conn, result.result, sql);
}

void TPostgresStoreConnection::BeginWrite()
{
    // Conflicts in these transactions surface from Raise as EServerStoreConflict, which the caller
    // can retry.
    Exec("BEGIN ISOLATION LEVEL SERIALIZABLE");
}

void TPostgresStoreConnection::BeginSnapshot()
{
    // The snapshot is read-only and repeatable-read, so every read in it sees the same committed
    // state.
    Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

void TPostgresStoreConnection::Commit()
{
    Exec("COMMIT");
}

void TPostgresStoreConnection::Rollback() noexcept
{
    // It is noexcept, so the result and any error are discarded.
    PQclear(PQexec(m_conn, "ROLLBACK"));
}

bool TPostgresStoreConnection::IsUsable() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

QByteArray TPostgresStoreConnection::Dialect(const char* schema) const
{
    QByteArray text(schema);
    // BY DEFAULT, not ALWAYS: a store copied in keeps its row identities.
    text.replace("{ROWID}", "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    text.replace("{INT}", "BIGINT");
    text.replace("{BLOB}", "BYTEA");
    // {STRICT} has no PostgreSQL counterpart and is removed.
    text.replace("{STRICT}", "");
    return text;
}

void TPostgresStoreConnection::CreateSchema(const char* schema)
{
    // An explicit transaction is used because pg_advisory_xact_lock is released only at COMMIT or
    // ROLLBACK. The lock therefore covers the whole schema step.
    Exec("BEGIN");
    try {
        Exec(QByteArray("SELECT pg_advisory_xact_lock(").append(SchemaLockKey).append(")").constData());
        Exec(Dialect(schema).constData());
        Exec("COMMIT");
    } catch (...) {
        // Rolling back before rethrowing takes the connection out of the failed transaction.
        Rollback();
        throw;
    }
}

QStringList TPostgresStoreConnection::Columns(const QString& table)
{
    // The statement is built on the stack rather than through Prepare, and it is read by Step,
    // like any prepared one.
    TPostgresStatement s(m_location, m_conn,
                         "SELECT column_name::text FROM information_schema.columns WHERE table_schema = current_schema() AND table_name = ? "
                         "ORDER BY ordinal_position");
    s.Bind(1, table);
    QStringList names;
    while (s.Step())
        names.append(s.Text(0));
    return names;
}

void TPostgresStoreConnection::ContinueIdentity(const QString& table)
{
    TPostgresStatement identities(m_location, m_conn,
                                  "SELECT column_name::text FROM information_schema.columns WHERE table_schema = current_schema() "
                                  "AND table_name = ? AND is_identity = 'YES'");
    identities.Bind(1, table);
    while (identities.Step()) {
        const QByteArray name = identities.Bytes(0);
        // Both identifiers are quoted by libpq and freed with PQfreemem once they are copied into
        // the SQL text.
        char* quotedTable = PQescapeIdentifier(m_conn, table.toUtf8().constData(), size_t(table.toUtf8().size()));
        char* quotedColumn = PQescapeIdentifier(m_conn, name.constData(), size_t(name.size()));
        // For example, if the largest ID is 41, setval(..., 42, false) makes the next value 42; an
        // empty table gives COALESCE 0, so the next value is 1.
        const QByteArray sql = QByteArray("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE((SELECT MAX(") + quotedColumn + ") FROM " +
                               quotedTable + "), 0) + 1, false)";
        const QByteArray tableName = quotedTable;
        PQfreemem(quotedTable);
        PQfreemem(quotedColumn);
        TPostgresStatement set(m_location, m_conn, sql.constData());
        // A single Step runs the statement; its row is not read.
        set.BindText(1, tableName).BindText(2, name).Step();
    }
}
