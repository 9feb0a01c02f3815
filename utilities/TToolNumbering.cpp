/*
 * Hands out tool numbers and keeps the InstalledTools rows in the common database. NextToolID
 * takes a table lock and reads both the stored last number in InstalledToolDir and the highest
 * ToolID among the rows. It picks one above the larger of the two, writes it back, and releases
 * the lock. Add takes a number this way, then inserts the row. Every change calls TouchTable on
 * the table it wrote.
 */
#include "TToolNumbering.h"

#include "TDatabase.h"

#include <algorithm>

qint64 TToolNumbering::NextToolID(TDatabase& common, int attempts)
{
    TTableLock lock(common, attempts);
    const QVariant stored = common.Scalar(QStringLiteral("SELECT MAX(ToolID) FROM InstalledToolDir"));
    const QVariant highest = common.Scalar(QStringLiteral("SELECT MAX(ToolID) FROM InstalledTools"));
    // A null MAX, meaning an empty table, counts as 0, so the first number is 1. Taking the larger
    // value covers a counter that has fallen behind the rows: stored 7 and highest 9 give 10.
    const qint64 next = std::max(stored.isNull() ? 0 : stored.toLongLong(), highest.isNull() ? 0 : highest.toLongLong()) + 1;
    // InstalledToolDir gets a row inserted only when it has none at all; a row whose ToolID is
    // null is updated instead.
    if (stored.isNull() && common.Scalar(QStringLiteral("SELECT count(*) FROM InstalledToolDir")).toLongLong() == 0)
        common.Exec(QStringLiteral("INSERT INTO InstalledToolDir (ToolID) VALUES (?1)"), {next});
    else
        common.Exec(QStringLiteral("UPDATE InstalledToolDir SET ToolID = ?1"), {next});
    common.TouchTable(QStringLiteral("InstalledToolDir"));
    lock.Release();
    return next;
}

qint64 TToolNumbering::Add(TDatabase& common, const QString& name, const QString& fileName)
{
    // NextToolID has already released its lock when the row is inserted here.
    const qint64 id = NextToolID(common);
    common.Exec(QStringLiteral("INSERT INTO InstalledTools (ToolID, ToolName, ToolFilename) VALUES (?1, ?2, ?3)"),
                {id, name, fileName});
    common.TouchTable(QStringLiteral("InstalledTools"));
    return id;
}

void TToolNumbering::Update(TDatabase& common, qint64 id, const QString& name, const QString& fileName)
{
    common.Exec(QStringLiteral("UPDATE InstalledTools SET ToolName = ?2, ToolFilename = ?3 WHERE ToolID = ?1"),
                {id, name, fileName});
    common.TouchTable(QStringLiteral("InstalledTools"));
}

void TToolNumbering::Remove(TDatabase& common, qint64 id)
{
    common.Exec(QStringLiteral("DELETE FROM InstalledTools WHERE ToolID = ?1"), {id});
    common.TouchTable(QStringLiteral("InstalledTools"));
}
