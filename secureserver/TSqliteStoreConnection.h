#pragma once

#include "TStoreConnection.h"

struct sqlite3;

// The store in one SQLite file: write-ahead log, synchronous=FULL (a reply
// is sent only after what it reports is on disk), STRICT tables.
class TSqliteStoreConnection : public TStoreConnection
{
public:
    // Creates the file when missing. Raises EServerStoreError.
    explicit TSqliteStoreConnection(const QString& fileName);
    ~TSqliteStoreConnection() override;

    Backend Kind() const override { return Backend::Sqlite; }
    QString Location() const override { return m_fileName; }

    std::unique_ptr<TStoreStatement> Prepare(const char* sql) override;
    void Exec(const char* sql) override;
    void BeginWrite() override;
    void BeginSnapshot() override;
    void Commit() override;
    void Rollback() noexcept override;
    bool IsUsable() const override { return m_db != nullptr; }

    QByteArray Dialect(const char* schema) const override;
    void CreateSchema(const char* schema) override;
    QStringList Columns(const QString& table) override;
    void ContinueIdentity(const QString&) override {}

    [[noreturn]] void Fail(const char* context) const;

private:
    QString m_fileName;
    sqlite3* m_db = nullptr;
};
