#pragma once

#include "TStoreConnection.h"

struct pg_conn;

// The store in a PostgreSQL database, reached by a connection URL
// ("postgresql://user@host/database", any setting libpq takes). Writing
// transactions are SERIALIZABLE: the store's read-then-write steps (the next
// order number, the next merchant ID) stay correct with many servers on one
// database, and a conflict is retried.
class TPostgresStoreConnection : public TStoreConnection
{
public:
    // Raises EServerStoreError with libpq's reason.
    explicit TPostgresStoreConnection(const QString& url);
    ~TPostgresStoreConnection() override;

    Backend Kind() const override { return Backend::Postgresql; }
    QString Location() const override { return m_location; }

    std::unique_ptr<TStoreStatement> Prepare(const char* sql) override;
    void Exec(const char* sql) override;
    void BeginWrite() override;
    void BeginSnapshot() override;
    void Commit() override;
    void Rollback() noexcept override;
    bool IsUsable() const override;

    QByteArray Dialect(const char* schema) const override;
    void CreateSchema(const char* schema) override;
    QStringList Columns(const QString& table) override;
    void ContinueIdentity(const QString& table) override;

    // "?" placeholders as PostgreSQL's "$1", "$2"..., outside quotes.
    static QByteArray NumberedPlaceholders(const char* sql);
    // The URL as it may be shown: without a password.
    static QString Displayed(const QString& url);

private:
    QString m_location;
    pg_conn* m_conn = nullptr;
};
