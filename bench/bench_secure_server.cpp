// quorvis-server under load, on loopback, against anchors measured in the
// same run on the same machine:
//   1. bare TLS requests on the server's own front (a page that touches no
//      store): kept alive, and each on a new connection;
//   2. a bare durable order transaction: one row inserted and committed in
//      an SQLite file in WAL mode with synchronous=FULL, as the store does;
//   3. complete checkouts for a set time: a new TLS connection, the cart's
//      post (GetOrderInfoFwd), the checkout page, PlaceOrder and the
//      completion page (two commits), from several client threads, with a
//      store prefilled with downloaded orders and the merchant's download
//      (GetSingleOrder and ConfirmSingleOrder) running beside them;
//   4. the same while connections trickle a byte every two seconds;
//   5. with --kills N: N checkouts through five SIGKILLs of the server.
// It prints checkouts/s, p50/p95/p99, their ratio to the anchors and the
// peak memory of the server and of this program. The goals: 200 checkouts/s,
// p95 under 100 ms, and under the trickle p99 under 250 ms.
//
//   bench_secure_server [--seconds 60] [--orders 500000] [--clients 8]
//                       [--trickle 500] [--kills 0] [--folder DIR]
//                       [--server PATH] [--threads N] [--workers N]
//
// --folder keeps the prefilled store between runs; --server measures
// another build of quorvis-server (an older one, for before/after figures).
// The client runs on the same processors as the server: on a machine of two
// cores, the figures are the server's share of them.

#include "TLocalAuthority.h"
#include "TServerTestKit.h"
#include "TSqliteServerStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Settings from the command line. A zero `threads` or `workers` writes no such line into the
// server's config. A zero `trickle` skips the trickle phase. A positive `kills` replaces the timed
// benchmark with KillRun. An empty `folder` means a temporary directory.
struct TOptions
{
    double seconds = 60;
    int orders = 500000;
    int clients = 8;
    int trickle = 500;
    int kills = 0;
    QString folder;
    // Defaults to the build's QUORVIS_SERVER path; --server points it at another binary.
    QString server = QStringLiteral(QUORVIS_SERVER);
    int threads = 0;
    int workers = 0;
};

// Peak resident size of this process from getrusage; Linux reports ru_maxrss in kilobytes.
long OwnPeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Takes the vector by value, so sorting leaves the caller's latencies in their order. An empty set
// gives 0.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank, truncated and clamped to the last element. Example: 200 values at p 0.95 give
    // index 190, the 191st smallest; p 1.0 would give 200, clamped to 199.
    const std::size_t at = std::min(values.size() - 1, std::size_t(p * double(values.size())));
    return values[at];
}

// Confirmed orders, as years of downloads leave them, in one transaction.
void Prefill(const QString& store, quint32 merchant, int orders)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(store).constData(), &db);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM orders", -1, &count, nullptr);
    sqlite3_step(count);
    const int have = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    if (have >= orders) {
        sqlite3_close(db);
        return;
    }
    std::printf("prefilling the store with %d downloaded orders...\n", orders - have);
    std::fflush(stdout);
    // Grows one document past 1500 bytes by repeating whole lines, then closes it. Every prefilled
    // row shares these bytes, and the OrderNumber inside stays 0 whatever the row's order_number
    // is.
    QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Order><OrderNumber>0</OrderNumber>";
    while (document.size() < 1500)
        document += "<Line><ProductCode>RR-12</ProductCode><ProductName>Red Roses</ProductName><Quantity>2</Quantity></Line>";
    document += "</Order>";
    // One transaction around all inserts, so half a million rows cost a single commit instead of
    // one each.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO orders (merchant_id, order_number, checkout_key, document, total, placed_us, confirmed_us) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    // Back-dates the first row by one minute per order, so placed times run a minute apart up to
    // about now. Example: orders 500000 puts row 0 at now minus 500000 minutes.
    const qint64 start = TServerStore::NowMicroseconds() - qint64(orders) * 60'000'000;
    for (int n = have; n < orders; ++n) {
        // Keys and order numbers follow `n`, which starts at the existing row count. A top-up
        // therefore continues the sequence instead of restarting at 0.
        const QByteArray key = "prefilled-" + QByteArray::number(n);
        sqlite3_bind_int64(insert, 1, merchant);
        sqlite3_bind_int64(insert, 2, 1'000'000 + n);
        sqlite3_bind_text(insert, 3, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        // The document outlives the statement, so SQLITE_STATIC avoids a copy. The key is rebuilt
        // each pass, so it is bound SQLITE_TRANSIENT and SQLite copies it.
        sqlite3_bind_blob(insert, 4, document.constData(), int(document.size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert, 5, 455000);
        sqlite3_bind_int64(insert, 6, start + qint64(n) * 60'000'000);
        sqlite3_bind_int64(insert, 7, start + qint64(n) * 60'000'000 + 1000);
        sqlite3_step(insert);
        // Reset keeps the prepared statement for the next row, and the next pass rebinds every
        // parameter.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Commits per second of one row each, durable, for `seconds`.
double DurableTransactions(const QString& folder, double seconds)
{
    const QString file = folder + QStringLiteral("/anchor.db");
    // The old anchor database and its log are removed, so each run measures from an empty table.
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-wal"));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    // WAL with synchronous=FULL: every commit is flushed before it returns, the durability the
    // store is measured against.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE orders (id INTEGER PRIMARY KEY, document BLOB NOT NULL, placed_us INTEGER NOT NULL) STRICT",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO orders (document, placed_us) VALUES (?, ?)", -1, &insert, nullptr);
    // About the size of a prefilled document, so the anchor writes comparable rows.
    const QByteArray document(1500, 'x');
    int done = 0;
    // One call is one transaction of one row. BEGIN IMMEDIATE takes the write lock at the start.
    // `done` is both the counter and the placed_us value.
    auto commit = [&] {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_blob(insert, 1, document.constData(), int(document.size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert, 2, done);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        ++done;
    };
    // Until the log has been checkpointed once and is written over in
    // place, as the server's long-running store is: a log still growing
    // costs every commit a metadata flush the server does not pay.
    QElapsedTimer warm;
    warm.start();
    // Warm-up stops at 1200 commits or 15 s, whichever comes first. `done` is then zeroed so
    // warm-up commits do not count.
    while (done < 1200 && warm.elapsed() < 15000)
        commit();
    done = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000)
        commit();
    // Uses the full elapsed time, including the last commit that ran past the limit. Example: 6000
    // commits in 5.02 s give about 1195/s.
    const double rate = done / (timer.nsecsElapsed() / 1e9);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return rate;
}

// Requests per second from `clients` threads on a page that touches no
// store, kept alive or each on a new connection.
double BareRequests(const QString& authority, quint16 port, int clients, double seconds, bool newConnections)
{
    // Atomic because every client thread adds to them.
    std::atomic<long> done{0};
    std::atomic<long> failed{0};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            // Each thread has its own client; only the timer and the counters are shared.
            THttpsTestClient client(authority);
            while (timer.elapsed() < seconds * 1000) {
                try {
                    // Kept alive, a thread connects only when its client is not open: on the first
                    // pass, or after the connection was dropped. With new connections, every
                    // request connects and then closes.
                    if (newConnections || !client.IsOpen())
                        client.Connect(QStringLiteral("127.0.0.1"), port);
                    client.Get("/Vadurizavozud/Complete.asp");
                    ++done;
                    if (newConnections)
                        client.Close();
                } catch (const EClientError&) {
                    ++failed;
                }
            }
        });
    for (std::thread& t : threads)
        t.join();
    if (failed)
        std::printf("  (%ld requests failed)\n", long(failed));
    return done / (timer.nsecsElapsed() / 1e9);
}

// Percentiles and worst cover successful checkouts only. `downloaded` counts orders the parallel
// download confirmed with Result=OK.
struct TCheckoutFigures
{
    double perSecond = 0;
    double p50 = 0, p95 = 0, p99 = 0, worst = 0; // milliseconds
    long checkouts = 0;
    long failed = 0;
    long downloaded = 0;
};

// Complete checkouts for `seconds` while the merchant downloads beside them.
TCheckoutFigures Checkouts(const QString& authority, quint16 port, quint32 merchant, int clients, double seconds)
{
    // Guards `latencies` only at the end, when each thread merges its own list, so no lock is
    // taken per checkout.
    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<long> failed{0};
    std::atomic<long> downloaded{0};
    std::atomic<bool> stop{false};
    // Hands each checkout a distinct `n` across all threads, used for both the cart and the order
    // form.
    std::atomic<int> next{0};
    QElapsedTimer timer;
    timer.start();

    // Runs until `stop`, which is set only after every checkout thread has joined, so downloads
    // overlap the whole timed period.
    std::thread download([&] {
        THttpsTestClient client(authority);
        while (!stop) {
            try {
                if (!client.IsOpen())
                    client.Connect(QStringLiteral("127.0.0.1"), port);
                const QByteArray document = client.Post("/Rav2Uvidaz/GetSingleOrder.asp", TTrialShop::OrderPageForm(merchant)).body;
                const qsizetype at = document.indexOf("<OrderNumber>");
                // Reads up to 12 characters after the 13-character tag and cuts at the next '<'.
                // Example: "<OrderNumber>1000042</Ord" gives 1000042. A missing tag or a 0 waits
                // 50 ms and asks again.
                const quint32 number = at < 0 ? 0 : document.mid(at + 13, 12).split('<').first().toUInt();
                if (!number) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    continue;
                }
                if (client.Post("/Rav2Uvidaz/ConfirmSingleOrder.asp", TTrialShop::OrderPageForm(merchant, number)).body.startsWith("Result=OK"))
                    ++downloaded;
            } catch (const EClientError&) {
                // After an error it waits 50 ms; the next pass reconnects if the client is no
                // longer open.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    });

    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            THttpsTestClient client(authority);
            std::vector<double> mine;
            // Each pass is one whole checkout on a new connection. Its latency runs from before
            // Connect, so it includes the TLS handshake.
            while (timer.elapsed() < seconds * 1000) {
                const int n = next++;
                QElapsedTimer one;
                one.start();
                try {
                    client.Connect(QStringLiteral("127.0.0.1"), port);
                    const THttpsTestClient::TAnswer cart = client.Post("/Vadurizavozud/GetOrderInfoFwd.asp", TTrialShop::CartForm(merchant, n));
                    // The cart must answer 303 and its redirect target 200. Only then is
                    // PlaceOrder posted, with the key taken from the cart's redirect location.
                    const bool ok = cart.status == 303 && client.Get(cart.location).status == 200;
                    const THttpsTestClient::TAnswer placed =
                        ok ? client.Post("/Vadurizavozud/PlaceOrder.asp", TTrialShop::OrderForm(TTrialShop::KeyOf(cart.location), n))
                           : THttpsTestClient::TAnswer();
                    // A checkout succeeds only if PlaceOrder redirects and the completion page
                    // shows the order number text; anything else counts as failed.
                    if (placed.status == 303 && client.Get(placed.location).body.contains("Your order number is"))
                        mine.push_back(one.nsecsElapsed() / 1e6);
                    else
                        ++failed;
                    client.Close();
                } catch (const EClientError&) {
                    ++failed;
                }
            }
            // Each thread merges its latencies once, after its loop ends.
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    for (std::thread& t : threads)
        t.join();
    // Measured after the checkout threads join, so checkouts that overran the limit are inside the
    // interval. The download is stopped only afterwards.
    const double elapsed = timer.nsecsElapsed() / 1e9;
    stop = true;
    download.join();

    TCheckoutFigures figures;
    figures.checkouts = long(latencies.size());
    // The rate counts successful checkouts only, over the whole elapsed time.
    figures.perSecond = latencies.size() / elapsed;
    figures.p50 = Percentile(latencies, 0.50);
    figures.p95 = Percentile(latencies, 0.95);
    figures.p99 = Percentile(latencies, 0.99);
    figures.worst = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    figures.failed = failed;
    figures.downloaded = downloaded;
    return figures;
}

void Print(const char* title, const TCheckoutFigures& f)
{
    std::printf("%s\n  %ld checkouts, %.1f/s; p50 %.1f ms, p95 %.1f ms, p99 %.1f ms, worst %.1f ms; %ld failed; %ld orders downloaded beside\n",
                title, f.checkouts, f.perSecond, f.p50, f.p95, f.p99, f.worst, f.failed, f.downloaded);
}

// Every option takes a value. A name with nothing after it, or an unknown name, returns false and
// main prints the usage. An unparsable number becomes 0, so --seconds abc fails the final check.
bool ParseOptions(const QStringList& arguments, TOptions& options)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString name = arguments.at(i);
        if (i + 1 >= arguments.size())
            return false;
        const QString value = arguments.at(++i);
        if (name == QLatin1StringView("--seconds"))
            options.seconds = value.toDouble();
        else if (name == QLatin1StringView("--orders"))
            options.orders = value.toInt();
        else if (name == QLatin1StringView("--clients"))
            options.clients = std::max(1, value.toInt());
        else if (name == QLatin1StringView("--trickle"))
            options.trickle = value.toInt();
        else if (name == QLatin1StringView("--kills"))
            options.kills = value.toInt();
        else if (name == QLatin1StringView("--folder"))
            options.folder = value;
        else if (name == QLatin1StringView("--server"))
            options.server = value;
        else if (name == QLatin1StringView("--threads"))
            options.threads = value.toInt();
        else if (name == QLatin1StringView("--workers"))
            options.workers = value.toInt();
        else
            return false;
    }
    return options.seconds > 0;
}

int KillRun(const TOptions& options, const QString& folder)
{
    // A fresh `kills` folder and store on every run, apart from the prefilled store of the timed
    // benchmark.
    const QString trial = folder + QStringLiteral("/kills");
    QDir(trial).removeRecursively();
    QDir().mkpath(trial);
    const quint32 merchant = TTrialShop::Prepare(trial + QStringLiteral("/store.db"));
    TServerProcess server(options.server);
    // Started with --try and the folder instead of a written config file.
    if (!server.Start({QStringLiteral("--try"), trial})) {
        std::printf("the server did not start\n");
        return 1;
    }
    std::printf("%d checkouts from %d clients through 5 SIGKILLs...\n", options.kills, options.clients);
    std::fflush(stdout);
    const TKillRun run = CheckoutsUnderKills(server, trial, merchant, options.kills, 5, options.clients, 20261213);
    std::printf("  %lld answered in %.1f s (%.1f/s), %d kills, %d steps repeated%s%s\n", qlonglong(run.answeredKeys.size()), run.seconds,
                run.answeredKeys.size() / run.seconds, run.kills, run.retries, run.failure.isEmpty() ? "" : "; FAILED: ",
                qPrintable(run.failure));
    // The download, over the protocol: each order once, then nothing.
    QSet<quint32> fetched;
    int twice = 0;
    THttpsTestClient client(server.Authority(), std::chrono::seconds(30));
    client.Connect(QStringLiteral("127.0.0.1"), server.Port());
    QElapsedTimer timer;
    timer.start();
    // Downloads until an answer holds no OrderNumber. Each number is confirmed, and any number
    // seen again is counted in `twice`.
    for (;;) {
        const QByteArray document = client.Post("/Rav2Uvidaz/GetSingleOrder.asp", TTrialShop::OrderPageForm(merchant)).body;
        const qsizetype at = document.indexOf("<OrderNumber>");
        if (at < 0)
            break;
        const quint32 number = document.mid(at + 13, 12).split('<').first().toUInt();
        if (fetched.contains(number))
            ++twice;
        fetched.insert(number);
        client.Post("/Rav2Uvidaz/ConfirmSingleOrder.asp", TTrialShop::OrderPageForm(merchant, number));
    }
    // One more request after the loop; it must report no orders left and carry no order.
    const QByteArray again = client.Post("/Rav2Uvidaz/GetSingleOrder.asp", TTrialShop::OrderPageForm(merchant)).body;
    server.Stop();
    sqlite3* db = nullptr;
    // Opened read-only after Stop, when the server no longer writes. Rows, distinct keys and
    // distinct numbers are printed beside the answered count for comparison.
    sqlite3_open_v2(QFile::encodeName(trial + QStringLiteral("/store.db")).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*), COUNT(DISTINCT checkout_key), COUNT(DISTINCT order_number) FROM orders", -1, &s, nullptr);
    sqlite3_step(s);
    std::printf("  store: %d orders, %d checkout keys, %d order numbers for %lld answered checkouts\n", sqlite3_column_int(s, 0),
                sqlite3_column_int(s, 1), sqlite3_column_int(s, 2), qlonglong(run.answeredKeys.size()));
    sqlite3_finalize(s);
    sqlite3_close(db);
    std::printf("  download: %lld orders in %.1f s, %d twice; a second download %s\n", qlonglong(fetched.size()), timer.nsecsElapsed() / 1e9,
                twice, again.contains("<ordersleft>0</ordersleft>") && !again.contains("<OrderNumber>") ? "fetched none" : "FETCHED MORE");
    // Exit 0 only with no failure, a download count equal to the answered checkouts, and nothing
    // fetched twice. The store counts and the second download are printed but do not change the
    // exit code.
    return run.failure.isEmpty() && fetched.size() == run.answeredKeys.size() && twice == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    TOptions options;
    if (!ParseOptions(application.arguments(), options)) {
        std::fprintf(stderr, "usage: bench_secure_server [--seconds 60] [--orders 500000] [--clients 8] [--trickle 500] [--kills 0]\n"
                             "                           [--folder DIR] [--server PATH] [--threads N] [--workers N]\n");
        return 2;
    }
    // Removed when main returns; with --folder, the folder and its store are kept.
    QTemporaryDir temporary;
    const QString folder = options.folder.isEmpty() ? temporary.path() : QDir(options.folder).absolutePath();
    QDir().mkpath(folder);
    std::printf("server: %s\n", qPrintable(options.server));
    // Kill mode returns here, before any store is prefilled or benchmark run.
    if (options.kills > 0)
        return KillRun(options, folder);

    const QString store = folder + QStringLiteral("/store.db");
    quint32 merchant = 0;
    // A new store gets its merchant from Prepare. An existing one is searched from id 1001 up to
    // 1099 for the first account found; if none is found, `merchant` stays 0.
    if (!QFileInfo::exists(store)) {
        merchant = TTrialShop::Prepare(store);
    } else {
        TSqliteServerStore existing(store);
        for (quint32 id = 1001; id < 1100 && !merchant; ++id)
            if (existing.FindAccount(id))
                merchant = id;
    }
    Prefill(store, merchant, options.orders);
    const TLocalAuthority certificates = TLocalAuthority::Make(folder + QStringLiteral("/certificates"));
    // Port 0 lets the system choose a free port. Paths are relative to the folder the config is
    // written in.
    QByteArray config = "listen = 127.0.0.1:0\ncertificate = certificates/server.pem\nkey = certificates/server.key\nstore = store.db\n"
                        "max-connections = 4096\n";
    if (options.threads > 0)
        config += "threads = " + QByteArray::number(options.threads) + '\n';
    if (options.workers > 0)
        config += "workers = " + QByteArray::number(options.workers) + '\n';
    QFile file(folder + QStringLiteral("/quorvis-server.conf"));
    file.open(QIODevice::WriteOnly);
    file.write(config);
    file.close();

    TServerProcess server(options.server);
    if (!server.Start({QStringLiteral("--config"), file.fileName()})) {
        std::printf("the server did not start: %s\n", qPrintable(server.ErrorLines().join(u' ')));
        return 1;
    }
    const quint16 port = server.ErrorLines().first().section(u':', -1).toUShort();
    const QString authority = certificates.caFile;
    // Anchors run at most 5 s each, however long the checkout phase is.
    const double anchorSeconds = std::min(options.seconds, 5.0);

    std::printf("\nanchors (%.0f s each, %d clients):\n", anchorSeconds, options.clients);
    std::fflush(stdout);
    const double keptAlive = BareRequests(authority, port, options.clients, anchorSeconds, false);
    std::printf("  bare TLS requests kept alive:     %8.0f/s\n", keptAlive);
    const double fresh = BareRequests(authority, port, options.clients, anchorSeconds, true);
    std::printf("  bare TLS requests, new connection: %7.0f/s\n", fresh);
    const double durable = DurableTransactions(folder, anchorSeconds);
    std::printf("  bare durable order transactions:  %8.0f/s\n", durable);
    std::fflush(stdout);

    const TCheckoutFigures plain = Checkouts(authority, port, merchant, options.clients, options.seconds);
    Print(qPrintable(QStringLiteral("\ncomplete checkouts for %1 s, %2 clients, %3 stored orders, download beside:")
                         .arg(options.seconds).arg(options.clients).arg(options.orders)),
          plain);
    // A checkout is a new connection with four requests and two commits.
    std::printf("  ratio to the anchors: %.3f of new-connection requests/4, %.3f of durable transactions/2\n",
                plain.perSecond / (fresh / 4), plain.perSecond / (durable / 2));
    // Example: fresh at 2000/s bounds checkouts at 500/s, so 250 checkouts/s prints a ratio of
    // 0.500.
    std::printf("  goals: 200/s %s, p95 < 100 ms %s\n", plain.perSecond >= 200 ? "met" : "NOT met", plain.p95 < 100 ? "met" : "NOT met");
    std::fflush(stdout);

    if (options.trickle > 0) {
        TTricklers tricklers(authority, port, options.trickle, std::chrono::seconds(2), true);
        tricklers.Start();
        QElapsedTimer waited;
        waited.start();
        // Waits until nine tenths of the tricklers are connected, or 30 s. Example: 500 tricklers
        // need 450.
        while (tricklers.Trickling() < options.trickle * 9 / 10 && waited.elapsed() < 30000)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::printf("\n%d connections trickling a byte every 2 s (after %.1f s)\n", tricklers.Trickling(), waited.elapsed() / 1000.0);
        // Capped at 30 s, so a long --seconds does not lengthen this phase.
        const TCheckoutFigures trickled = Checkouts(authority, port, merchant, options.clients, std::min(options.seconds, 30.0));
        Print("complete checkouts beside them:", trickled);
        std::printf("  trickling now %d, cut by the server %d; goal p99 < 250 ms %s\n", tricklers.Trickling(), tricklers.Cut(),
                    trickled.p99 < 250 ? "met" : "NOT met");
        tricklers.Stop();
    }
    std::printf("\npeak memory: server %ld kB, this program %ld kB\n", server.PeakKilobytes(), OwnPeakKilobytes());
    server.Stop();
    return 0;
}
