/*
 * Gives the test process a unixODBC configuration of its own. RegisterSqliteDriver writes an
 * odbcinst.ini that names the SQLite ODBC driver "QuorvisSQLite", plus an empty odbc.ini, into a
 * folder, and points the environment at them. ConnectionString builds a connection string naming
 * that driver directly. Fill writes data through TDatabase. The driver name exists only in that
 * file, so RegisterSqliteDriver has to succeed before connection strings are used.
 */
#include "TOdbcTestKit.h"

#include "TDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool TOdbcTestKit::RegisterSqliteDriver(const QString& folder)
{
    QString driver;
    // The first path that exists wins; the isEmpty test keeps a later candidate from replacing it.
    for (const QString& candidate :
         {QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"), QStringLiteral("/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so"),
          QStringLiteral("/usr/lib/odbc/libsqlite3odbc.so"), QStringLiteral("/usr/lib64/libsqlite3odbc.so")})
        if (driver.isEmpty() && QFileInfo::exists(candidate))
            driver = candidate;
    if (driver.isEmpty())
        return false;
    QDir().mkpath(folder);
    QFile ini(folder + QStringLiteral("/odbcinst.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // encodeName gives the driver path in the local file-name encoding.
    ini.write("[QuorvisSQLite]\nDescription=SQLite 3 for tests\nDriver=" + QFile::encodeName(driver) + "\n");
    ini.close();
    QFile odbcIni(folder + QStringLiteral("/odbc.ini"));
    if (!odbcIni.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // odbc.ini stays empty: there are no named sources, and connection strings name the driver
    // instead.
    odbcIni.close();
    // ODBCSYSINI names the folder, ODBCINSTINI the driver file within it, and ODBCINI the full
    // path of the source file; qputenv changes this process's environment, which programs started
    // afterwards inherit.
    qputenv("ODBCSYSINI", QFile::encodeName(folder));
    qputenv("ODBCINSTINI", "odbcinst.ini");
    qputenv("ODBCINI", QFile::encodeName(folder + QStringLiteral("/odbc.ini")));
    return true;
}

QString TOdbcTestKit::ConnectionString(const QString& databaseFile)
{
    // NoCreat: a missing file is refused, not made empty.
    return QStringLiteral("Driver={QuorvisSQLite};Database=%1;NoCreat=1").arg(databaseFile);
}

void TOdbcTestKit::Fill(const QString& databaseFile, const QStringList& statements)
{
    // The statements run in order; their results are not checked here.
    std::shared_ptr<TDatabase> db = TDatabase::Open(databaseFile);
    for (const QString& statement : statements)
        db->Exec(statement);
}
