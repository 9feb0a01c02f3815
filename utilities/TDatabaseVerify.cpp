/*
 * Runs Verify Database on the store attached to the application. SQLite's integrity check comes
 * first and stops everything on any damage. A sound store is then copied beside itself and its
 * rows are counted per table. The catalogue consistency check runs next, and the tables are
 * counted again. KeepCopy writes the copy through SQLite's online backup into a .partial file and
 * renames it only once it is complete, so the final name never holds half a copy; Counts supplies
 * both tallies that the report compares.
 */
#include "TDatabaseVerify.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TCatalogueChecks.h"
#include "TDatabase.h"
#include "TFileWriter.h"
#include "TGlobalResourceManager.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each table the database names is counted except SQLite's own sqlite_ tables; a double quote in a
// name is doubled, so a table a"b is queried as "a""b".
QMap<QString, qint64> Counts(TDatabase& db)
{
    QMap<QString, qint64> counts;
    for (const QString& table : db.TableNames()) {
        if (table.startsWith(QStringLiteral("sqlite_")))
            continue;
        QString quoted = table;
        quoted.replace(u'"', QStringLiteral("\"\""));
        counts.insert(table, db.Scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(quoted)).toLongLong());
    }
    return counts;
}

void KeepCopy(TDatabase& db, const QString& target)
{
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    sqlite3* copy = nullptr;
    const QByteArray name = QFile::encodeName(partial);
    // The .partial file was removed just before, so the copy always starts as a new, empty
    // database.
    int rc = sqlite3_open_v2(name.constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString error;
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db.Handle(), "main");
        if (backup) {
            // A page count of -1 copies every page in one step; finish's code replaces the step's
            // only when the step reached SQLITE_DONE, so an earlier error is not hidden by a
            // successful finish.
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE)
                rc = finished;
        } else {
            rc = sqlite3_errcode(copy);
        }
    }
    if (rc != SQLITE_OK)
        error = copy ? QString::fromUtf8(sqlite3_errmsg(copy)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close_v2(copy);
    if (rc == SQLITE_OK) {
        ::chmod(name.constData(), 0600);
        const int fd = ::open(name.constData(), O_RDONLY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        // The rename replaces any copy left by an earlier run.
        if (std::rename(name.constData(), QFile::encodeName(target).constData()) != 0)
            error = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!error.isEmpty()) {
        QFile::remove(partial);
        throw EQuorvisError(QStringLiteral("The store could not be copied to %1 before the check: %2")
                                .arg(QDir::toNativeSeparators(target), error));
    }
}

} // namespace

QString TVerifyReport::Summary() const
{
    QStringList lines{LangStr(976)};
    for (auto it = changed.begin(); it != changed.end(); ++it)
        lines.append(QStringLiteral("%1: %2 rows before, %3 after").arg(it.key()).arg(it.value().first).arg(it.value().second));
    if (changed.isEmpty())
        lines.append(QStringLiteral("Nothing needed changing."));
    return lines.join(u'\n');
}

TVerifyReport TDatabaseVerify::Run(TApp& app, TProgress& progress)
{
    TDatabase* db = app.Database();
    if (!db)
        throw EQuorvisError(LangStr(5000));
    QStringList damage;
    {
        TStatement check(*db, QStringLiteral("PRAGMA integrity_check"));
        while (check.Step())
            damage.append(check.Value(0).toString());
    }
    // A sound store answers with exactly one row, "ok"; any other result, however many rows, is
    // treated as damage.
    if (damage != QStringList{QStringLiteral("ok")})
        throw EQuorvisError(QStringLiteral("The website database is damaged; nothing was changed. Restore it from a backup.\n")
                            + damage.join(u'\n'));

    TVerifyReport report;
    report.safetyCopy = app.StoreFolder() + QString::fromLatin1(SafetyCopyName);
    // The copy is taken before anything can delete rows; a failed copy throws, so the check never
    // runs without one.
    KeepCopy(*db, report.safetyCopy);
    const QMap<QString, qint64> before = Counts(*db);
    QFile::remove(ConsistencyMarkerFile(app.StoreFolder()));
    RunConsistencyCheck(app, progress);
    app.RebindCollections();
    const QMap<QString, qint64> after = Counts(*db);
    for (auto it = before.begin(); it != before.end(); ++it) {
        // A table that has vanished counts as 0 rows, and a table that appears only afterwards is
        // not reported; 120 rows before and 117 after gives changed["x"] = {120, 117}.
        const qint64 now = after.value(it.key(), 0);
        if (now != it.value())
            report.changed.insert(it.key(), {it.value(), now});
    }
    return report;
}
