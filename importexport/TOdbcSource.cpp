#include "TOdbcSource.h"

#include "EQuorvisError.h"
#include "TGlobalResourceManager.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <charconv>
#include <cmath>

namespace {

// The parts of a connection string, braces kept: "Driver={A;B};PWD=x" is
// "Driver={A;B}" and "PWD=x".
QStringList Parts(const QString& connectionString)
{
    QStringList parts;
    QString part;
    int depth = 0;
    for (QChar c : connectionString) {
        if (c == u'{')
            ++depth;
        else if (c == u'}' && depth > 0)
            --depth;
        if (c == u';' && depth == 0) {
            parts.append(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.append(part);
    return parts;
}

QString Key(const QString& part) { return part.section(u'=', 0, 0).trimmed().toUpper(); }

QString CellText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        char text[400];
        const auto result = std::to_chars(text, text + sizeof(text), number, std::chars_format::fixed);
        return std::isfinite(number) && result.ec == std::errc() ? QString::fromLatin1(text, result.ptr - text) : QString();
    }
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: {
        const QDateTime at = value.toDateTime();
        return at.time() == QTime(0, 0) ? at.date().toString(Qt::ISODate)
                                        : at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
        // Pictures and other binary values have no text to import.
        return QString();
    default:
        return value.toString();
    }
}

// A table name in the data source's own quotes, a quote inside it doubled.
// Qt's driver leaves a name that begins or ends with a quote as it is and
// splits one at every ".", so the quote is only learnt from it. Empty when
// a name cannot be quoted safely.
QString QuotedName(const QSqlDriver& driver, const QString& name)
{
    const QString sample = driver.escapeIdentifier(QStringLiteral("a"), QSqlDriver::TableName);
    if (sample.size() == 3 && sample.at(1) == u'a' && sample.at(0) == sample.at(2) && !sample.at(0).isLetterOrNumber()) {
        const QChar quote = sample.at(0);
        return quote + QString(name).replace(quote, QString(2, quote)) + quote;
    }
    // A driver without quotes: only a plain name goes into the statement.
    for (QChar c : name)
        if (!c.isLetterOrNumber() && c != u'_')
            return QString();
    return name;
}

} // namespace

// One named connection of Qt's ODBC driver, removed again with its object.
class TOdbcSource::TConnection
{
public:
    explicit TConnection(const TImportConnection& connection)
    {
        static QAtomicInteger<quint64> counter;
        m_name = QStringLiteral("quorvis-odbc-%1").arg(counter.fetchAndAddRelaxed(1));
        QString reason;
        try {
            reason = Connect(connection);
        } catch (...) {
            QSqlDatabase::removeDatabase(m_name);
            throw;
        }
        if (reason.isNull())
            return;
        // A connection refused is not kept among Qt's named connections.
        QSqlDatabase::removeDatabase(m_name);
        throw EQuorvisError(LangStr(5959).arg(reason.trimmed()));
    }

    ~TConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    QSqlDatabase Database() const { return QSqlDatabase::database(m_name, false); }

private:
    // A null string when the connection is open, else the driver's reason.
    QString Connect(const TImportConnection& connection)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
        if (!db.isValid())
            return db.lastError().text() + u' ';
        const QString stored = connection.connectionString.trimmed();
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15;SQL_ATTR_CONNECTION_TIMEOUT=15"));
        db.setDatabaseName(ForQt(stored));
        if (db.open())
            return QString();
        QString reason = db.lastError().text();
        // When the driver manager finds no such source or driver, no
        // password would help: the merchant is not asked for one.
        const bool sourceFound = !reason.contains(QLatin1String("[Driver Manager]"));
        if (connection.askPassword && sourceFound) {
            if (const std::optional<QString> password = connection.askPassword(); password && !password->isEmpty()) {
                db.setDatabaseName(ForQt(stored + QStringLiteral(";PWD={") +
                                         QString(*password).replace(u'}', QStringLiteral("}}")) + u'}'));
                if (db.open())
                    return QString();
                reason = db.lastError().text();
            }
        }
        db.close();
        return reason + u' ';
    }

    // Qt's driver reads a string without "DRIVER=" or "SERVER=" as the name
    // of a data source and puts "DSN=" before it itself.
    static QString ForQt(const QString& connectionString)
    {
        const QStringList parts = Parts(connectionString);
        bool full = false;
        for (const QString& part : parts)
            full = full || Key(part) == u"DRIVER" || Key(part) == u"SERVER" || Key(part) == u"FILEDSN";
        if (full || !connectionString.trimmed().startsWith(QLatin1String("DSN="), Qt::CaseInsensitive))
            return connectionString;
        return connectionString.trimmed().mid(4);
    }

    QString m_name;
};

TOdbcSource::TOdbcSource(const TImportConnection& connection, const QString& table)
    : m_connection(std::make_unique<TConnection>(connection))
{
    QString wanted = table.trimmed();
    if (wanted.startsWith(u'[') && wanted.endsWith(u']'))
        wanted = wanted.mid(1, wanted.size() - 2);
    QSqlDatabase db = m_connection->Database();
    QString found;
    for (const QString& name : db.tables(QSql::Tables) + db.tables(QSql::Views))
        if (found.isEmpty() && name.compare(wanted, Qt::CaseInsensitive) == 0)
            found = name;
    if (found.isEmpty())
        throw EQuorvisError(LangStr(5958).arg(wanted, LangStr(5942)));
    const QString quoted = QuotedName(*db.driver(), found);
    if (quoted.isEmpty())
        throw EQuorvisError(LangStr(5958).arg(wanted, LangStr(5942)));
    m_select = QStringLiteral("SELECT * FROM ") + quoted;
    m_count = QStringLiteral("SELECT COUNT(*) FROM ") + quoted;
    m_query = std::make_unique<QSqlQuery>(db);
    m_query->setForwardOnly(true);
    if (!m_query->exec(m_select))
        throw EQuorvisError(LangStr(5959).arg(m_query->lastError().text().trimmed()));
    const QSqlRecord record = m_query->record();
    for (int i = 0; i < record.count(); ++i)
        m_columns.append(record.fieldName(i));
}

TOdbcSource::~TOdbcSource()
{
    m_query.reset();
    m_connection.reset();
}

QStringList TOdbcSource::Tables(const TImportConnection& connection)
{
    TConnection open(connection);
    const QSqlDatabase db = open.Database();
    return db.tables(QSql::Tables) + db.tables(QSql::Views);
}

QString TOdbcSource::Test(const TImportConnection& connection)
{
    try {
        TConnection open(connection);
        return QString();
    } catch (const EQuorvisError& error) {
        return error.Message();
    }
}

QString TOdbcSource::WithoutPassword(const QString& connectionString)
{
    QStringList kept;
    for (const QString& part : Parts(connectionString))
        if (Key(part) != u"PWD" && Key(part) != u"PASSWORD")
            kept.append(part);
    return kept.join(u';');
}

qint64 TOdbcSource::Count()
{
    QSqlQuery count(m_connection->Database());
    if (!count.exec(m_count) || !count.next())
        throw EQuorvisError(LangStr(5959).arg(count.lastError().text().trimmed()));
    return count.value(0).toLongLong();
}

bool TOdbcSource::Next(QStringList& cells, qint64& row)
{
    if (!m_query->next()) {
        if (m_query->lastError().isValid())
            throw EQuorvisError(LangStr(5959).arg(m_query->lastError().text().trimmed()));
        return false;
    }
    row = ++m_row;
    cells.clear();
    for (int i = 0; i < m_columns.size(); ++i)
        cells.append(CellText(m_query->value(i)));
    return true;
}
