#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// What a custom (ODBC) source needs beyond a path: its connection string and
// a way to ask for its password, which is never stored. No answer, or an
// empty one, means no password.
struct TImportConnection
{
    QString connectionString;
    std::function<std::optional<QString>()> askPassword;
};

// The records an import reads, one at a time, whatever holds them.
class TImportSource
{
public:
    virtual ~TImportSource() = default;

    virtual const QStringList& Columns() const = 0;
    // The number of records; the source is read once more for it.
    virtual qint64 Count() = 0;
    // The next record, one cell per column, and its row (the line of a text
    // file); false at the end. An unreadable record raises EQuorvisError.
    virtual bool Next(QStringList& cells, qint64& row) = 0;
    // What the source noticed while reading (cells left out), since the last call.
    virtual QStringList TakeWarnings() { return {}; }

    // The source of a template's driver: `folder` is its source path (a folder
    // for text files, the database file for Access), `table` the table or file
    // read. Raises EQuorvisError (5876) when it cannot be opened and 5877 for
    // the drivers this system cannot read yet. A custom template reads
    // `connection`, with "#path" in its string standing for `folder`.
    static std::unique_ptr<TImportSource> Open(int driverId, const QString& folder, const QString& table, int codePage,
                                               const TImportConnection& connection = {});
};
