// Checkouts while quorvis-server is killed with SIGKILL at random moments
// and started again on the same folder, shoppers' browsers repeating what
// was not answered: every answered checkout is one order, none is stored
// twice, and the merchant's download (quorvis-cli, as a script runs it)
// fetches each order once and nothing on a second run.
//
// QUORVIS_KILL_CHECKOUTS sets the number of checkouts (1,500 here, so that
// CI stays quick; bench_secure_server --kills runs 10,000) and
// QUORVIS_KILL_SEED the moments of the kills.

#include "CliRunner.h"
#include "TDatabase.h"
#include "TServerTestKit.h"
#include "TStoreSchema.h"
#include "TestSupport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include <sqlite3.h>

namespace {

// Every row of a one-column query on the server's store, read only.
QStringList Column(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    QStringList values;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                values.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return values;
}

} // namespace

class tst_CheckoutsUnderKills : public QObject
{
    Q_OBJECT

private slots:
    void everyAnsweredCheckoutIsOneOrderDownloadedOnce();

private:
    TTestEnvironment m_env;
};

void tst_CheckoutsUnderKills::everyAnsweredCheckoutIsOneOrderDownloadedOnce()
{
    const int checkouts = qEnvironmentVariableIntValue("QUORVIS_KILL_CHECKOUTS") > 0 ? qEnvironmentVariableIntValue("QUORVIS_KILL_CHECKOUTS") : 1500;
    const quint32 seed = qEnvironmentVariableIsSet("QUORVIS_KILL_SEED") ? quint32(qEnvironmentVariableIntValue("QUORVIS_KILL_SEED"))
                                                                        : QRandomGenerator::global()->generate();
    qInfo("checkouts %d, kill seed %u (QUORVIS_KILL_SEED repeats the moments)", checkouts, seed);

    const QString folder = m_env.NewFolder(QStringLiteral("server"));
    const QString store = folder + QStringLiteral("/store.db");
    const quint32 merchant = TTrialShop::Prepare(store);
    TServerProcess server{QStringLiteral(QUORVIS_SERVER)};
    QVERIFY(server.Start({QStringLiteral("--try"), folder}));

    const TKillRun run = CheckoutsUnderKills(server, folder, merchant, checkouts, 5, 6, seed);
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    QCOMPARE(run.kills, 5);
    qInfo("%d checkouts in %.1f s with %d kills, %d steps repeated", checkouts, run.seconds, run.kills, run.retries);
    QCOMPARE(run.answeredKeys.size(), checkouts);
    server.Stop();

    // One order for each answered checkout, and no other.
    const QStringList keys = Column(store, "SELECT checkout_key FROM orders");
    QCOMPARE(keys.size(), checkouts);
    const QSet<QString> stored(keys.cbegin(), keys.cend());
    const QSet<QString> answered(run.answeredKeys.cbegin(), run.answeredKeys.cend());
    QCOMPARE(answered.size(), checkouts);
    QVERIFY(stored == answered);
    const QStringList numbers = Column(store, "SELECT order_number FROM orders");
    QCOMPARE(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), checkouts);

    // One receipt for each order, whatever was killed when, and none queued
    // twice: every mail file is one of the outbox, every mail the outbox
    // wrote is there once. (Beyond the receipt limits they are held, not lost.)
    // The file of a mail is named by its merchant, order and rule.
    const QStringList receipts =
        Column(store, "SELECT 'm' || merchant_id || '-o' || order_number || '-' || name FROM outbox WHERE receipt = 1");
    QCOMPARE(receipts.size(), checkouts);
    QCOMPARE(QSet<QString>(receipts.cbegin(), receipts.cend()).size(), checkouts);
    QSet<QString> written;
    for (const QString& name :
         Column(store, "SELECT 'm' || merchant_id || '-o' || order_number || '-' || name FROM outbox WHERE written_us IS NOT NULL"))
        written.insert(name + QStringLiteral(".eml"));
    const QStringList queued = QDir(folder + QStringLiteral("/mail/Queue")).entryList({QStringLiteral("*.eml")}, QDir::Files);
    QVERIFY(!queued.isEmpty());
    QCOMPARE(QSet<QString>(queued.cbegin(), queued.cend()), written);

    // The merchant's download, as a script runs it.
    QVERIFY(server.Start({QStringLiteral("--try"), folder}));
    const QString site = m_env.Home() + QStringLiteral("/WebSites/Fern");
    QDir().mkpath(site);
    TStoreSchema::CreateNewStore(site + QStringLiteral("/store.db"));
    TDatabase::Open(site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting)
        ->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantID = %1").arg(merchant));
    const QString config = m_env.NewFolder(QStringLiteral("config"));
    WriteTestFile(config + QStringLiteral("/Halden/Zavuvizeza.ini"),
                  QStringLiteral("[Settings]\nServerName=%1\nServerCAFile=%2\n").arg(server.Host(), server.Authority()).toUtf8());
    const QMap<QString, QString> credentials{{QStringLiteral("QUORVIS_SERVER_USER"), TTrialShop::UserName},
                                             {QStringLiteral("QUORVIS_SERVER_PASSWORD"), TTrialShop::Password}};
    TCliRun download = RunCli({QStringLiteral("orders"), QStringLiteral("download"), site}, m_env.Home(), config, credentials, 240000);
    QVERIFY2(download.code == 0, qPrintable(download.err.right(2000)));
    QVERIFY2(download.out.endsWith(QStringLiteral("fetched %1\n").arg(checkouts)), qPrintable(download.out.right(200)));
    auto desktop = TDatabase::Open(site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    QCOMPARE(desktop->Scalar(QStringLiteral("SELECT COUNT(*) FROM CustomerOrders")).toInt(), checkouts);
    QCOMPARE(desktop->Scalar(QStringLiteral("SELECT COUNT(DISTINCT OrderNumber) FROM CustomerOrders")).toInt(), checkouts);
    desktop.reset();
    download = RunCli({QStringLiteral("orders"), QStringLiteral("download"), site}, m_env.Home(), config, credentials, 60000);
    QVERIFY2(download.code == 0, qPrintable(download.err));
    QCOMPARE(download.out, QStringLiteral("fetched 0\n"));
}

QTEST_GUILESS_MAIN(tst_CheckoutsUnderKills)
#include "tst_CheckoutsUnderKills.moc"
