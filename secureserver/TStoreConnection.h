#pragma once

#include "TServerStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <thread>
#include <type_traits>

// A value as the store holds it: nothing, a whole number, UTF-8 text or
// bytes. Whole rows are copied through it from one kind of database to the
// other, so it keeps text and bytes apart.
struct TStoreValue
{
    enum class Kind { Null, Integer, Text, Blob };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    QByteArray bytes;

    static TStoreValue Integer(qint64 value) { return {Kind::Integer, value, {}}; }
    static TStoreValue Text(const QByteArray& value) { return {Kind::Text, 0, value}; }
    static TStoreValue Blob(const QByteArray& value) { return {Kind::Blob, 0, value}; }
    bool operator==(const TStoreValue& other) const = default;
};

// A serialisation conflict between two transactions on a server database:
// the whole transaction is run again.
class EServerStoreConflict : public EServerStoreError
{
public:
    using EServerStoreError::EServerStoreError;
};

// One statement with its parameters bound by position from 1 and its result
// read row by row, columns from 0.
class TStoreStatement
{
public:
    virtual ~TStoreStatement();

    virtual TStoreStatement& Bind(int index, qint64 value) = 0;
    virtual TStoreStatement& BindText(int index, const QByteArray& utf8) = 0;
    virtual TStoreStatement& BindBlob(int index, const QByteArray& value) = 0;
    virtual TStoreStatement& BindNull(int index) = 0;
    TStoreStatement& Bind(int index, const QString& value) { return BindText(index, value.toUtf8()); }
    TStoreStatement& Bind(int index, const TStoreValue& value);

    // Runs the statement the first time; true while there is a row to read.
    virtual bool Step() = 0;
    virtual int ColumnCount() const = 0;
    virtual TStoreValue Value(int column) const = 0;
    virtual qint64 Int(int column) const = 0;
    virtual QByteArray Bytes(int column) const = 0;
    QString Text(int column) const { return QString::fromUtf8(Bytes(column)); }
    // Rows an INSERT, UPDATE or DELETE changed.
    virtual qint64 Changes() const = 0;
};

// A connection to the database behind the store: statements written once
// with "?" placeholders, and the few places where SQLite and PostgreSQL
// differ (column types, STRICT, identity columns, the catalogue, locking).
class TStoreConnection
{
public:
    enum class Backend { Sqlite, Postgresql };

    virtual ~TStoreConnection();

    virtual Backend Kind() const = 0;
    // Where the store is, for messages: the file, or the URL without its password.
    virtual QString Location() const = 0;

    virtual std::unique_ptr<TStoreStatement> Prepare(const char* sql) = 0;
    virtual void Exec(const char* sql) = 0;

    // A transaction that writes: on SQLite it takes the write lock at once,
    // on PostgreSQL it is SERIALIZABLE and may end in EServerStoreConflict.
    virtual void BeginWrite() = 0;
    // A transaction that reads one consistent state of the whole store.
    virtual void BeginSnapshot() = 0;
    virtual void Commit() = 0;
    // Never raises: it runs while another failure is on its way out.
    virtual void Rollback() noexcept = 0;
    // False once the connection is lost; the store then opens another.
    virtual bool IsUsable() const = 0;

    // The schema text with {INT}, {BLOB}, {ROWID} and {STRICT} made this
    // database's own.
    virtual QByteArray Dialect(const char* schema) const = 0;
    // Creates the tables the schema names, once even when several servers
    // start together.
    virtual void CreateSchema(const char* schema) = 0;
    virtual QStringList Columns(const QString& table) = 0;
    // After rows were copied in with their identities: new rows continue after them.
    virtual void ContinueIdentity(const QString& table) = 0;
};

// Runs `work` in a write transaction: committed when it returns, rolled back
// when it raises, and run again (a few times) after a conflict.
template <typename Work>
auto InWriteTransaction(TStoreConnection& connection, Work&& work)
{
    for (int attempt = 1;; ++attempt) {
        connection.BeginWrite();
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                connection.Commit();
                return;
            } else {
                auto result = work();
                connection.Commit();
                return result;
            }
        } catch (const EServerStoreConflict&) {
            connection.Rollback();
            if (attempt >= 50)
                throw;
            // The other transaction gets a moment to finish, each waiter a
            // different one, so that they do not collide again in step.
            std::this_thread::sleep_for(std::chrono::microseconds(200 * attempt + (std::hash<std::thread::id>()(std::this_thread::get_id()) % 500)));
        } catch (...) {
            connection.Rollback();
            throw;
        }
    }
}
