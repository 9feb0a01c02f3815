#pragma once

#include <QString>
#include <QStringList>

// An ODBC data source for tests without any system configuration: Debian's
// SQLite ODBC driver is registered under the name "QuorvisSQLite" in an
// odbcinst.ini of the test's own folder (ODBCSYSINI), and each source is a
// SQLite file the test fills.
namespace TOdbcTestKit {

// Points unixODBC at `folder` for this process and the programs it starts;
// false when the driver is not installed.
bool RegisterSqliteDriver(const QString& folder);
QString ConnectionString(const QString& databaseFile);
// Runs each statement on the SQLite file, made when missing.
void Fill(const QString& databaseFile, const QStringList& statements);

} // namespace TOdbcTestKit
