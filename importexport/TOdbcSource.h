#pragma once

#include "TImportSource.h"

#include <memory>

class QSqlQuery;

// A table of any ODBC data source (Qt's ODBC driver over unixODBC) as an
// import source. The connection string is the merchant's; a password is
// never kept in it: when the source refuses a connection made without one,
// the password is asked for (TImportConnection::askPassword) and the
// connection tried once more with it. Only a table the data source lists
// can be read, so the table name never becomes SQL of its own.
class TOdbcSource : public TImportSource
{
public:
    // Raises EQuorvisError: 5959 with the driver's message when the data
    // source cannot be opened, 5958 when it has no such table.
    TOdbcSource(const TImportConnection& connection, const QString& table);
    ~TOdbcSource() override;

    static QStringList Tables(const TImportConnection& connection);
    // Empty when a connection can be made, else the reason the driver gives.
    static QString Test(const TImportConnection& connection);
    // The connection string with any password ("PWD=", "Password=") taken out.
    static QString WithoutPassword(const QString& connectionString);

    const QStringList& Columns() const override { return m_columns; }
    qint64 Count() override;
    bool Next(QStringList& cells, qint64& row) override;

    class TConnection;

private:
    std::unique_ptr<TConnection> m_connection;
    std::unique_ptr<QSqlQuery> m_query;
    QString m_select;
    QString m_count;
    QStringList m_columns;
    qint64 m_row = 0;
};
