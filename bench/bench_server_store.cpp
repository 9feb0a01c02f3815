// The secure server's store on SQLite and on PostgreSQL (a throwaway
// cluster on a Unix socket, fsync on), each against a bare durable
// transaction on the same database in the same run: PlaceOrder from several
// threads at once, and migrate-store's copy against bare inserts in one
// transaction.
//
//   bench_server_store [ORDERS [THREADS [COPIED]]]

#include "TPostgresCluster.h"
#include "TPostgresStoreConnection.h"
#include "TSqlServerStore.h"
#include "TSqliteServerStore.h"
#include "TSqliteStoreConnection.h"
#include "TStoreMigration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Peak resident size of this process; Linux reports ru_maxrss in kilobytes.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// 2015 bytes: 7 for the opening tag, 2000 filler and 8 for the closing tag. Every row in every
// phase writes these bytes.
const QByteArray Document = "<Order>" + QByteArray(2000, 'x') + "</Order>";

// Per second: one INSERT committed on its own, from each thread on its own connection.
double BareCommits(const TSqlServerStore::Connector& connect, int count, int threads)
{
    {
        // One short-lived connection creates the table, and IF NOT EXISTS lets this run on a
        // database that already has it. The braced words go through Dialect, so one text serves
        // both databases.
        std::unique_ptr<TStoreConnection> c = connect();
        c->Exec(c->Dialect("CREATE TABLE IF NOT EXISTS bench_bare (id {ROWID}, merchant_id {INT} NOT NULL, document {BLOB} NOT NULL){STRICT}")
                    .constData());
    }
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::unique_ptr<TStoreConnection> c = connect();
            for (int i = t; i < count; i += threads) {
                c->BeginWrite();
                c->Prepare("INSERT INTO bench_bare (merchant_id, document) VALUES (?, ?)")->Bind(1, qint64(1001)).BindBlob(2, Document).Step();
                c->Commit();
            }
        });
    for (std::thread& w : workers)
        w.join();
    // The elapsed milliseconds are floored at 1, so a run under a millisecond does not divide by
    // zero.
    return count * 1000.0 / std::max<qint64>(1, timer.elapsed());
}

// Per second: checkouts placed, each its own order, from threads sharing one store.
double PlacedOrders(TSqlServerStore& store, int count, int threads)
{
    // Shared counter handing out indices, so each order's checkout key is distinct across threads.
    std::atomic<int> next{0};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                store.PlaceOrder(1001, QStringLiteral("key%1").arg(i), 10000, [](quint32) { return TNewOrder{Document, {}}; }, TReceiptLimits());
        });
    for (std::thread& w : workers)
        w.join();
    return count * 1000.0 / std::max<qint64>(1, timer.elapsed());
}

} // namespace

// A database URL opens PostgreSQL, anything else a SQLite file. It returns a factory, and each
// call opens a new connection.
TSqlServerStore::Connector Connect(const QString& location)
{
    if (TSqlServerStore::IsDatabaseUrl(location))
        return [location] { return std::make_unique<TPostgresStoreConnection>(location); };
    return [location] { return std::make_unique<TSqliteStoreConnection>(location); };
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Positional, in order; a non-numeric argument reads as 0.
    const int orders = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 4;
    const int copied = argc > 3 ? std::atoi(argv[3]) : 50000;
    QTemporaryDir dir;
    TPostgresCluster cluster;
    // The cluster must start even for the SQLite figures, and the run ends without it.
    if (!cluster.Start()) {
        std::fprintf(stderr, "no PostgreSQL cluster: %s\n", qPrintable(cluster.ErrorString()));
        return 1;
    }

    std::printf("PlaceOrder: %d checkouts, documents of %lld bytes, %d threads; anchor: one bare INSERT per commit (PostgreSQL: same threads, SQLite: one connection)\n", orders,
                static_cast<long long>(Document.size()), threads);
    for (const bool postgres : {false, true}) {
        // The anchor and the store get separate databases, so neither's table or size affects the
        // other.
        const QString bare = postgres ? cluster.NewDatabase(QStringLiteral("bare")) : dir.path() + QStringLiteral("/bare.db");
        const QString location = postgres ? cluster.NewDatabase(QStringLiteral("store")) : dir.path() + QStringLiteral("/store.db");
        // SQLite takes one writer at a time: its anchor is one connection, as the store has.
        const double anchor = BareCommits(Connect(bare), orders, postgres ? threads : 1);
        std::unique_ptr<TSqlServerStore> store = TSqlServerStore::Open(location);
        const double placed = PlacedOrders(*store, orders, threads);
        std::printf("  %-10s store %7.0f/s  bare %7.0f/s  ratio %.2f\n", postgres ? "postgresql" : "sqlite", placed, anchor, placed / anchor);
    }

    // The copy: a store of `copied` orders into PostgreSQL and back, against
    // bare inserts of as many rows in one transaction.
    const QString source = dir.path() + QStringLiteral("/source.db");
    {
        TSqliteServerStore store(source);
        TSqlServerStore::Lease c = store.Connection();
        c->BeginWrite();
        for (int i = 0; i < copied; ++i)
            c->Prepare("INSERT INTO orders (merchant_id, order_number, checkout_key, document, total, placed_us) VALUES (?, ?, ?, ?, ?, ?)")
                ->Bind(1, qint64(1001 + i % 50))
                .Bind(2, qint64(i))
                .Bind(3, QStringLiteral("key%1").arg(i))
                .BindBlob(4, Document)
                .Bind(5, qint64(10000))
                .Bind(6, qint64(i))
                .Step();
        c->Commit();
    }
    std::printf("migrate-store: %d orders of %lld bytes\n", copied, static_cast<long long>(Document.size()));
    const long before = PeakKilobytes();
    // The order matters: the first pass copies the SQLite source into the PostgreSQL database
    // "copy", and the second reads that same database back into a SQLite file.
    for (const bool postgres : {true, false}) {
        const QString from = postgres ? source : cluster.Url(QStringLiteral("copy"));
        const QString to = postgres ? cluster.NewDatabase(QStringLiteral("copy")) : dir.path() + QStringLiteral("/back.db");
        const QString bare = postgres ? cluster.NewDatabase(QStringLiteral("barecopy")) : dir.path() + QStringLiteral("/barecopy.db");
        std::unique_ptr<TSqlServerStore> fromStore = TSqlServerStore::Open(from);
        std::unique_ptr<TSqlServerStore> toStore = TSqlServerStore::Open(to);
        QElapsedTimer timer;
        timer.start();
        TStoreMigration::Copy(*fromStore, *toStore);
        const double copy = copied * 1000.0 / std::max<qint64>(1, timer.elapsed());

        // The bare anchor inserts the same number of rows, with explicit ids, inside one
        // transaction.
        std::unique_ptr<TStoreConnection> c = Connect(bare)();
        c->Exec(c->Dialect("CREATE TABLE bench_bare (id {ROWID}, merchant_id {INT} NOT NULL, document {BLOB} NOT NULL){STRICT}").constData());
        timer.restart();
        c->BeginWrite();
        for (int i = 0; i < copied; ++i)
            c->Prepare("INSERT INTO bench_bare (id, merchant_id, document) VALUES (?, ?, ?)")->Bind(1, qint64(i + 1)).Bind(2, qint64(1001)).BindBlob(3, Document).Step();
        c->Commit();
        const double anchor = copied * 1000.0 / std::max<qint64>(1, timer.elapsed());
        std::printf("  into %-10s copy %7.0f rows/s  bare %7.0f rows/s  ratio %.2f\n", postgres ? "postgresql" : "sqlite", copy, anchor,
                    copy / anchor);
    }
    // The source estimate is rows times document size. Example: 50000 × 2015 / 1024 gives about
    // 98388 kB.
    std::printf("peak memory %ld kB (%ld kB before the copies; the source alone is %lld kB)\n", PeakKilobytes(), before,
                static_cast<long long>(copied) * Document.size() / 1024);
    return 0;
}
