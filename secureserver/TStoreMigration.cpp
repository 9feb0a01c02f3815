/*
 * Copies every table of one SQL store into an empty one. Copy reads the source inside a snapshot
 * transaction and writes the target inside a single write transaction. It first checks that the
 * tables exist and that their column sets match, then that the target holds only what a fresh
 * store holds. Rows stream from the source through EachRow and go into the target one INSERT each,
 * with every value bound by its kind, and the per-table counts are compared afterwards. Any
 * refusal or failure rolls back both transactions, so the target stays as it was.
 */
#include "TStoreMigration.h"

#include "TSqlServerStore.h"
#include "TSqliteStoreConnection.h"

#include <QSet>

namespace {

[[noreturn]] void Refuse(const QString& why)
{
    throw EServerStoreError(why.toStdString());
}

// Doubles each double quote and wraps the name in quotes, so a"b becomes "a""b" and any table or
// column name stays one identifier.
QByteArray Quoted(const QString& name)
{
    QString quoted = name;
    return '"' + quoted.replace(u'"', QStringLiteral("\"\"")).toUtf8() + '"';
}

QByteArray SelectAll(const QString& table, const QStringList& columns)
{
    QByteArrayList names;
    for (const QString& column : columns)
        names.append(Quoted(column));
    // In the order of the first column, the row identity where there is one,
    // so that a store copied keeps its orders in the order they were placed.
    return "SELECT " + names.join(", ") + " FROM " + Quoted(table) + " ORDER BY 1";
}

QList<QList<TStoreValue>> FirstRows(TStoreConnection& connection, const QString& table, const QStringList& columns, qsizetype limit)
{
    // The limit lets the emptiness test stop after one row more than it needs.
    auto s = connection.Prepare((SelectAll(table, columns) + " LIMIT " + QByteArray::number(limit)).constData());
    QList<QList<TStoreValue>> rows;
    while (s->Step()) {
        QList<TStoreValue> row;
        for (int i = 0; i < columns.size(); ++i)
            row.append(s->Value(i));
        rows.append(row);
    }
    return rows;
}

qint64 Count(TStoreConnection& connection, const QString& table)
{
    auto s = connection.Prepare(("SELECT COUNT(*) FROM " + Quoted(table)).constData());
    // COUNT(*) always yields exactly one row, so a single Step is enough.
    s->Step();
    return s->Int(0);
}

// Calls `row` for each row of the table, without holding the whole table in
// memory: PostgreSQL would otherwise hand over every row at once.
template <typename Row>
void EachRow(TStoreConnection& connection, const QString& table, const QStringList& columns, Row&& row)
{
    const QByteArray select = SelectAll(table, columns);
    if (connection.Kind() == TStoreConnection::Backend::Sqlite) {
        auto s = connection.Prepare(select.constData());
        while (s->Step())
            row(*s);
        return;
    }
    // A PostgreSQL cursor lives only inside a transaction; the source's snapshot transaction
    // provides one, and fetching 500 rows at a time bounds memory.
    connection.Exec(("DECLARE store_copy NO SCROLL CURSOR FOR " + select).constData());
    for (;;) {
        auto batch = connection.Prepare("FETCH FORWARD 500 FROM store_copy");
        bool any = false;
        while (batch->Step()) {
            any = true;
            row(*batch);
        }
        // A fetch that returns no rows means the cursor is used up.
        if (!any)
            break;
    }
    connection.Exec("CLOSE store_copy");
}

} // namespace

QList<QPair<QString, qint64>> TStoreMigration::Copy(TSqlServerStore& from, TSqlServerStore& to)
{
    // What a store holds before anything was put into it (the counters it
    // starts from), taken from a new store rather than written down twice.
    TSqlServerStore fresh([] { return std::make_unique<TSqliteStoreConnection>(QStringLiteral(":memory:")); }, 1);
    // The seed lease reads the in-memory store built above, whose rows are what any new store
    // starts with.
    TSqlServerStore::Lease seed = fresh.Connection();
    TSqlServerStore::Lease source = from.Connection();
    TSqlServerStore::Lease target = to.Connection();
    const QStringList tables = TSqlServerStore::TableNames();

    QList<QPair<QString, qint64>> copied;
    // The source is only read, so its transaction is rolled back at the end rather than committed.
    source->BeginSnapshot();
    try {
        target->BeginWrite();
        try {
            QList<QStringList> columnsOf;
            // Before anything else is checked, the source must have both the first listed table
            // and "accounts".
            if (source->Columns(tables.first()).isEmpty() || source->Columns(QStringLiteral("accounts")).isEmpty())
                Refuse(QStringLiteral("%1 is not a store of quorvis-server: it lacks the tables \"%2\" and \"accounts\"")
                           .arg(from.Location(), tables.first()));
            QList<bool> inSourceOf;
            for (const QString& table : tables) {
                const QStringList columns = target->Columns(table);
                const QStringList given = source->Columns(table);
                // A table the source's server did not have yet is copied as empty.
                inSourceOf.append(!given.isEmpty());
                columnsOf.append(columns);
                if (given.isEmpty())
                    continue;
                // Columns are compared as sets, so their order may differ; the copy then names the
                // target's columns in both the SELECT and the INSERT, which keeps values and
                // placeholders aligned.
                if (columns.isEmpty() || QSet<QString>(columns.begin(), columns.end()) != QSet<QString>(given.begin(), given.end()))
                    Refuse(QStringLiteral("the stores differ in the columns of the table \"%1\": %2 has (%3), %4 has (%5)")
                               .arg(table, from.Location(), given.join(QStringLiteral(", ")), to.Location(), columns.join(QStringLiteral(", "))));
            }
            // Only into a store that holds nothing yet: a copy merged into a
            // working store would give two merchants one ID, or an order twice.
            for (qsizetype i = 0; i < tables.size(); ++i) {
                const QList<QList<TStoreValue>> seeded = FirstRows(*seed, tables[i], columnsOf[i], 1000);
                // Reading one row more than the seed holds makes any extra or altered row show as
                // a difference; with two seeded rows, the target's first three rows must be
                // exactly those two.
                if (FirstRows(*target, tables[i], columnsOf[i], seeded.size() + 1) != seeded)
                    Refuse(QStringLiteral("the store %1 is not empty (its table \"%2\" holds data); the copy goes only into a new store")
                               .arg(to.Location(), tables[i]));
                // Seeded rows are removed where the source has the table, because the source's
                // rows replace them with their own identities; a table the source lacks keeps
                // them.
                if (!seeded.isEmpty() && inSourceOf[i])
                    target->Exec("DELETE FROM " + Quoted(tables[i]));
            }
            for (qsizetype i = 0; i < tables.size(); ++i) {
                const QStringList& columns = columnsOf[i];
                QByteArrayList names, marks;
                for (const QString& column : columns) {
                    names.append(Quoted(column));
                    marks.append("?");
                }
                const QByteArray insert = "INSERT INTO " + Quoted(tables[i]) + " (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")";
                qint64 rows = 0;
                if (!inSourceOf[i]) {
                    copied.append({tables[i], 0});
                    continue;
                }
                // Each row gets a freshly prepared INSERT, bound from the source's values in
                // column order starting at 1.
                EachRow(*source, tables[i], columns, [&](const TStoreStatement& row) {
                    auto s = target->Prepare(insert.constData());
                    for (int c = 0; c < columns.size(); ++c)
                        s->Bind(c + 1, row.Value(c));
                    s->Step();
                    ++rows;
                });
                const qint64 inSource = Count(*source, tables[i]);
                const qint64 inTarget = Count(*target, tables[i]);
                // Both the number of rows streamed and the target's count must equal the source's
                // count, all read within the two open transactions.
                if (rows != inSource || inTarget != inSource)
                    Refuse(QStringLiteral("the copy of the table \"%1\" does not agree: %2 rows in %3, %4 copied, %5 in %6")
                               .arg(tables[i]).arg(inSource).arg(from.Location()).arg(rows).arg(inTarget).arg(to.Location()));
                // New identities on the target continue after the copied ones; on a SQLite target
                // this call does nothing.
                target->ContinueIdentity(tables[i]);
                copied.append({tables[i], rows});
            }
            target->Commit();
        } catch (...) {
            target->Rollback();
            throw;
        }
    } catch (...) {
        source->Rollback();
        throw;
    }
    source->Rollback();
    return copied;
}
