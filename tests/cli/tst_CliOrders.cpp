// quorvis-cli orders download as a merchant's script runs it: a real process
// with its own program folder and settings, against the test double of the
// secure server.

#include "CliRunner.h"
#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TSecureServerDouble.h"
#include "TStoreSchema.h"
#include "TestSupport.h"

#include <QDir>
#include <QtTest>

// Each test runs the command-line program against TSecureServerDouble with credentials in the
// environment. It checks stdout lines, stderr, the store database contents and what the server
// recorded.
class tst_CliOrders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fetchesEachOrderAndCountsThem();
    void nothingWaiting();
    void stopsAtAnOrderItCannotStore();
    void takesTheServerFromTheSettings();
    void wrongUseIsRefused_data();
    void wrongUseIsRefused();
    void shopperTextNeverSplitsALine();

private:
    using TRun = TCliRun;
    // When withCredentials is false, both variables are left out, for the "no credentials" row.
    TRun Cli(const QStringList& arguments, bool withCredentials = true);
    QStringList Stored();

    TTestEnvironment m_env;
    // One server for the whole case. init clears its queued orders and recorded requests.
    std::unique_ptr<TSecureServerDouble> m_server;
    QString m_config;
    QString m_site;
};

void tst_CliOrders::initTestCase()
{
    // Sets the language LangStr uses in this process, so the expected messages built below match.
    TGlobalResourceManager::Instance().SetLanguage(3081);
    m_server = std::make_unique<TSecureServerDouble>(m_env.NewFolder(QStringLiteral("certificates")));
    QVERIFY(m_server->IsListening());
    // Account 4242 matches the MerchantID that init writes into the store. The password contains
    // '&' and spaces.
    m_server->AddAccount(4242, QStringLiteral("fern"), QStringLiteral("petals & stems"));
    m_config = m_env.NewFolder(QStringLiteral("config"));
}

void tst_CliOrders::init()
{
    m_site = m_env.Home() + QStringLiteral("/WebSites/Fern");
    // Removing and recreating the folder gives each test an empty website folder with a fresh
    // database.
    QDir(m_site).removeRecursively();
    QDir().mkpath(m_site);
    TStoreSchema::CreateNewStore(m_site + QStringLiteral("/store.db"));
    auto db = TDatabase::Open(m_site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    // Ties the store to the server account added in initTestCase.
    db->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantID = 4242, MerchantName = 'Fern & Frond'"));
    // Only takesTheServerFromTheSettings writes this file. Removing it keeps "no server set" and
    // the other tests relying on the command line alone.
    QFile::remove(m_config + QStringLiteral("/Halden/Zavuvizeza.ini"));
    // Clearing requests lets wrongUseIsRefused check that no request reached the server, and
    // clearing orders keeps OrdersWaiting per test.
    m_server->ClearOrders();
    m_server->ClearRequests();
}

tst_CliOrders::TRun tst_CliOrders::Cli(const QStringList& arguments, bool withCredentials)
{
    QMap<QString, QString> credentials;
    if (withCredentials) {
        credentials.insert(QStringLiteral("QUORVIS_SERVER_USER"), QStringLiteral("fern"));
        credentials.insert(QStringLiteral("QUORVIS_SERVER_PASSWORD"), QStringLiteral("petals & stems"));
    }
    return RunCli(arguments, m_env.Home(), m_config, credentials, 60000);
}

QStringList tst_CliOrders::Stored()
{
    // Returns each stored order as "number name". With no rows, group_concat yields NULL, which
    // becomes an empty string and then an empty list.
    auto db = TDatabase::Open(m_site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    return db->Scalar(QStringLiteral("SELECT group_concat(OrderNumber || ' ' || CustomerName, ';') FROM CustomerOrders"))
        .toString()
        .split(u';', Qt::SkipEmptyParts);
}

void tst_CliOrders::fetchesEachOrderAndCountsThem()
{
    TTestOrder second = TTestOrder::Sample(5002);
    second.customerName = QStringLiteral("Tom Harrow");
    second.customerEmail = QStringLiteral("tom@harrow.example");
    m_server->QueueOrder(TTestOrder::Sample(5001));
    m_server->QueueOrder(second);
    // The server and CA are given on the command line, with --ca in its joined "--ca=" form.
    const TRun run = Cli({QStringLiteral("orders"), QStringLiteral("download"), m_site, QStringLiteral("--server"), m_server->Host(),
                          QStringLiteral("--ca=") + m_server->CaFile()});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    // Columns are order number, date and time, customer name and total.
    QCOMPARE(lines.at(0), QStringLiteral("order 5001\t2003-07-04 09:05:00\tIsla Penrose\t45.50"));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("order 5002\t")) && lines.at(1).contains(QStringLiteral("Tom Harrow")),
             qPrintable(lines.at(1)));
    QCOMPARE(lines.at(2), QStringLiteral("fetched 2"));
    QVERIFY(run.err.contains(LangStr(1282)));
    QCOMPARE(Stored(), QStringList({"5001 Isla Penrose", "5002 Tom Harrow"}));
    // Each shopper is in the address book.
    auto db = TDatabase::Open(m_site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    // The ORDER BY in the subquery lists customers in the order they were added.
    QCOMPARE(db->Scalar(QStringLiteral("SELECT group_concat(c, ';') FROM (SELECT CustomerName || ' ' || EmailAddress AS c "
                                            "FROM Customers ORDER BY CustomerID)")).toString(),
             QStringLiteral("Isla Penrose isla.penrose@example.net;Tom Harrow tom@harrow.example"));
    // ConfirmedOrders is not cleared between tests, so only its last two entries are compared.
    QCOMPARE(m_server->ConfirmedOrders().mid(m_server->ConfirmedOrders().size() - 2), QList<quint32>({5001, 5002}));
}

void tst_CliOrders::nothingWaiting()
{
    const TRun run = Cli({QStringLiteral("orders"), QStringLiteral("download"), m_site, QStringLiteral("--server"), m_server->Host(),
                          QStringLiteral("--ca"), m_server->CaFile()});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // With nothing waiting, stdout is exactly the count line.
    QCOMPARE(run.out, QStringLiteral("fetched 0\n"));
    QVERIFY(run.err.contains(LangStr(1281)));
    QVERIFY(Stored().isEmpty());
}

void tst_CliOrders::stopsAtAnOrderItCannotStore()
{
    TTestOrder bad = TTestOrder::Sample(5102);
    // An unusable tax rate on the first product makes the second order impossible to store.
    bad.products[0].taxRate = QStringLiteral("GST");
    m_server->QueueOrder(TTestOrder::Sample(5101));
    m_server->QueueOrder(bad);
    const TRun run = Cli({QStringLiteral("orders"), QStringLiteral("download"), m_site, QStringLiteral("--server"), m_server->Host(),
                          QStringLiteral("--ca"), m_server->CaFile()});
    QCOMPARE(run.code, 1);
    // The first order is stored before the second one fails, so the count reads 1 and the exit
    // code is 1.
    QVERIFY(run.out.endsWith(QStringLiteral("fetched 1\n")));
    QVERIFY2(run.err.contains(LangStr(5802).arg(5102).arg(QStringLiteral("GST"), QStringLiteral("Red Roses"))), qPrintable(run.err));
    QCOMPARE(Stored(), QStringList{QStringLiteral("5101 Isla Penrose")});
    // The failed order stays waiting on the server.
    QCOMPARE(m_server->OrdersWaiting(), 1);
}

void tst_CliOrders::takesTheServerFromTheSettings()
{
    // Writes the settings file at the same path that init removes, so only this test has a server
    // configured there.
    WriteTestFile(m_config + QStringLiteral("/Halden/Zavuvizeza.ini"),
                  QStringLiteral("[Settings]\nServerName=%1\nServerCAFile=%2\n").arg(m_server->Host(), m_server->CaFile()).toUtf8());
    m_server->QueueOrder(TTestOrder::Sample(5201));
    // No --server or --ca option, so both must come from the file.
    const TRun run = Cli({QStringLiteral("orders"), QStringLiteral("download"), m_site});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY(run.out.endsWith(QStringLiteral("fetched 1\n")));
}

void tst_CliOrders::wrongUseIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("credentials");
    QTest::addColumn<int>("code");
    // Usage errors, including missing credentials, expect 2. A missing folder or unset server
    // expects 1.
    QTest::newRow("no orders command") << QStringList{"orders"} << true << 2;
    QTest::newRow("unknown orders command") << QStringList{"orders", "upload", "x"} << true << 2;
    QTest::newRow("no folder") << QStringList{"orders", "download"} << true << 2;
    QTest::newRow("unknown option") << QStringList{"orders", "download", "x", "--port", "1"} << true << 2;
    QTest::newRow("ca without value") << QStringList{"orders", "download", "x", "--ca"} << true << 2;
    QTest::newRow("no credentials") << QStringList{"orders", "download", "x"} << false << 2;
    QTest::newRow("not a folder") << QStringList{"orders", "download", "/nonexistent/shop"} << true << 1;
    QTest::newRow("no server set") << QStringList{"orders", "download", "SITE"} << true << 1;
}

void tst_CliOrders::wrongUseIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, credentials);
    QFETCH(int, code);
    // The data rows are fixed text, so SITE is replaced here with the folder init just prepared.
    arguments.replaceInStrings(QStringLiteral("SITE"), m_site);
    const TRun run = Cli(arguments, credentials);
    QCOMPARE(run.code, code);
    QVERIFY(!run.err.isEmpty());
    // No refused use reaches the server.
    QVERIFY(m_server->Requests().isEmpty());
}

void tst_CliOrders::shopperTextNeverSplitsALine()
{
    TTestOrder order = TTestOrder::Sample(5101);
    order.customerName = QStringLiteral("Ann\tBell\nfetched 99"); // as the order document carries it
    m_server->QueueOrder(order);
    const TRun run = Cli({QStringLiteral("orders"), QStringLiteral("download"), m_site, QStringLiteral("--server"), m_server->Host(),
                          QStringLiteral("--ca"), m_server->CaFile()});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // Exactly four tab-separated columns, so the tab inside the name did not add one.
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("order 5101\t")) && lines.at(0).split(u'\t').size() == 4, qPrintable(lines.at(0)));
    // The tab and newline both become spaces, which keeps the injected "fetched 99" inside the
    // name column and leaves only two output lines.
    QCOMPARE(lines.at(0).split(u'\t').at(2), QStringLiteral("Ann Bell fetched 99"));
    QCOMPARE(lines.at(1), QStringLiteral("fetched 1"));
}

QTEST_GUILESS_MAIN(tst_CliOrders)
#include "tst_CliOrders.moc"
