#pragma once

#include "TImportSource.h"

#include <QByteArray>

#include <memory>

// A table of an Access database (Jet 3 or Jet 4 file) as an import source,
// read through libmdb. Only the merchant's own tables are offered, never the
// database's system tables. Numbers, dates and flags are written out by us in
// one fixed form ("-1234.5", "2024-03-01 14:30:00", "True"), whatever the
// locale; text and memo cells come as they are stored. The row of a record is
// its number in the table, from 1.
class TAccessSource : public TImportSource
{
public:
    // Raises EQuorvisError: 5876 when the file cannot be read, 5957 when it is
    // no Jet 3 or 4 database or is damaged, 5958 when the table is not in it.
    TAccessSource(const QString& fileName, const QString& table);
    // The same over a database held in memory.
    TAccessSource(const QByteArray& bytes, const QString& table);
    ~TAccessSource() override;

    // The merchant's tables of a database, in the order the database lists them.
    static QStringList Tables(const QString& fileName);
    static QStringList Tables(const QByteArray& bytes);

    const QStringList& Columns() const override { return m_columns; }
    qint64 Count() override;
    bool Next(QStringList& cells, qint64& row) override;

    struct TDatabaseFile;

private:
    void OpenTable(const QString& table);

    std::unique_ptr<TDatabaseFile> m_file;
    QStringList m_columns;
    qint64 m_row = 0;
};
