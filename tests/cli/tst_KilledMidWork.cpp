// quorvis-cli killed with SIGKILL at random moments in the middle of its
// work, as a power cut or an impatient merchant would stop it. After every
// kill the store is sound (PRAGMA integrity_check), and the next run of the
// same command completes; in the end nothing is lost or doubled: the site is
// the site a build never stopped makes, and every order the server had is in
// the store exactly once. The random moments come from a seed printed with
// the test (QUORVIS_KILL_SEED gives it again).

#include "CliRunner.h"
#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TLoopbackFtpServer.h"
#include "TProgramFolders.h"
#include "TSecureServerDouble.h"
#include "TSiteBuild.h"
#include "TStoreSchema.h"
#include "TTestOrder.h"
#include "TTestStore.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

namespace {

constexpr int Kills = 20;

// Every file of the folder by its path within it, with a digest of its bytes.
// The sitemap's times are those of the files, which differ from folder to
// folder; its addresses are compared.
QMap<QString, QByteArray> Files(const QString& folder, const QStringList& leftOut = {})
{
    static const QRegularExpression times(QStringLiteral("<lastmod>[^<]*</lastmod>"));
    QMap<QString, QByteArray> files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString name = QDir(folder).relativeFilePath(it.next());
        if (leftOut.contains(name))
            continue;
        QByteArray bytes = ReadTestFile(it.filePath());
        if (name.startsWith(QStringLiteral("sitemap")))
            bytes = QString::fromUtf8(bytes).remove(times).toUtf8();
        files.insert(name, QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    }
    return files;
}

QString IntegrityOf(const QString& store)
{
    auto db = TDatabase::Open(store, TDatabase::OpenMode::OpenExisting);
    return db->Scalar(QStringLiteral("PRAGMA integrity_check")).toString();
}

} // namespace

class tst_KilledMidWork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buildKilledAnywhereLeavesNothingWrong();
    void downloadKilledAnywhereLosesAndDoublesNoOrder();
    void publishKilledAnywhereLeavesEveryFileOnlineWhole();
    void importKilledAnywhereLeavesTheStoreBeforeOrAfter();
    void backupKilledAnywhereLeavesTheLastArchiveOrANewOne();

private:
    struct TKilled
    {
        bool killed = false; // false: it had finished before the moment came
        int code = -1;
    };
    // Starts the command and kills it after `ms` milliseconds.
    TKilled RunAndKill(const QStringList& arguments, int ms, const QMap<QString, QString>& variables = {});
    TCliRun Run(const QStringList& arguments, const QMap<QString, QString>& variables = {});
    // A moment within (a little past) a run of `ms` milliseconds.
    int Moment(qint64 ms) { return int(m_random.bounded(quint32(ms * 11 / 10 + 1))); }

    TTestEnvironment m_env;
    QString m_config;
    QRandomGenerator m_random;
};

void tst_KilledMidWork::initTestCase()
{
    TProgramFolders::Seed();
    TGlobalResourceManager::Instance().SetLanguage(3081);
    m_config = m_env.NewFolder(QStringLiteral("config"));
    const quint32 seed = qEnvironmentVariableIsSet("QUORVIS_KILL_SEED") ? quint32(qEnvironmentVariableIntValue("QUORVIS_KILL_SEED"))
                                                                          : QRandomGenerator::global()->generate();
    m_random.seed(seed);
    qInfo("kill moments from seed %u (QUORVIS_KILL_SEED)", seed);
}

TCliRun tst_KilledMidWork::Run(const QStringList& arguments, const QMap<QString, QString>& variables)
{
    return RunCli(arguments, m_env.Home(), m_config, variables, 120000);
}

tst_KilledMidWork::TKilled tst_KilledMidWork::RunAndKill(const QStringList& arguments, int ms, const QMap<QString, QString>& variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVIS_HOME"), m_env.Home());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config);
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral(QUORVIS_CLI), arguments);
    TKilled result;
    if (!process.waitForStarted())
        return result;
    if (process.waitForFinished(ms)) {
        result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return result;
    }
    process.kill();
    process.waitForFinished();
    result.killed = true;
    return result;
}

void tst_KilledMidWork::buildKilledAnywhereLeavesNothingWrong()
{
    const QString site = m_env.NewFolder(QStringLiteral("Flowers Tolvane"));
    QVERIFY(TTestStore::CopySample(site));
    const QString store = site + QStringLiteral("/store.db");
    // The site a build that was never stopped makes, and how long it takes.
    const QString reference = m_env.Home() + QStringLiteral("/reference");
    QVERIFY2(Run({QStringLiteral("build"), site, QStringLiteral("--out"), reference}).code == 0, "the first build");
    const QString out = m_env.Home() + QStringLiteral("/site");
    QElapsedTimer timer;
    timer.start();
    QVERIFY2(Run({QStringLiteral("build"), site, QStringLiteral("--out"), out}).code == 0, "a build into the site's folder");
    const qint64 duration = qMax<qint64>(timer.elapsed(), 50);
    // The build's list has the files' times, which differ from folder to folder.
    const QStringList lists{QStringLiteral(".quorvis-build")};
    QVERIFY(Files(reference, lists).size() > 100);

    int killed = 0;
    for (int i = 0; i < Kills; ++i) {
        // A change before each build, so that every build has pages to write.
        {
            auto db = TDatabase::Open(store, TDatabase::OpenMode::OpenExisting);
            db->Exec(QStringLiteral("UPDATE Products SET Cost = Cost + 100"));
        }
        QVERIFY2(Run({QStringLiteral("build"), site, QStringLiteral("--out"), reference}).code == 0, "the reference build");
        const TKilled run = RunAndKill({QStringLiteral("build"), site, QStringLiteral("--out"), out}, Moment(duration));
        killed += run.killed;
        QVERIFY(run.killed || run.code == 0);
        QCOMPARE(IntegrityOf(store), QStringLiteral("ok"));
        const TCliRun next = Run({QStringLiteral("build"), site, QStringLiteral("--out"), out});
        QVERIFY2(next.code == 0, qPrintable(next.err));
        // Whatever the stopped build left, the next one makes the site whole.
        const QMap<QString, QByteArray> made = Files(out, lists);
        const QMap<QString, QByteArray> expected = Files(reference, lists);
        QStringList differ;
        for (const QString& name : QSet<QString>(made.keyBegin(), made.keyEnd()) | QSet<QString>(expected.keyBegin(), expected.keyEnd()))
            if (made.value(name) != expected.value(name))
                differ.append(name);
        differ.sort();
        QVERIFY2(differ.isEmpty(), qPrintable(QStringLiteral("after kill %1: %2").arg(i + 1).arg(differ.join(QStringLiteral(", ")))));
    }
    qInfo("build: %d of %d runs killed mid-work, %d integrity checks passed", killed, Kills, Kills);
    QVERIFY(killed >= Kills / 4); // most runs are stopped part way
}

void tst_KilledMidWork::downloadKilledAnywhereLosesAndDoublesNoOrder()
{
    TSecureServerDouble server(m_env.NewFolder(QStringLiteral("certificates")));
    QVERIFY(server.IsListening());
    server.AddAccount(4242, QStringLiteral("fern"), QStringLiteral("petals & stems"));
    const QString site = m_env.NewFolder(QStringLiteral("Fern"));
    const QString store = site + QStringLiteral("/store.db");
    TStoreSchema::CreateNewStore(store);
    TDatabase::Open(store, TDatabase::OpenMode::OpenExisting)
        ->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantID = 4242, MerchantName = 'Fern & Frond'"));
    const QStringList download{QStringLiteral("orders"), QStringLiteral("download"), site, QStringLiteral("--server"), server.Host(),
                               QStringLiteral("--ca"), server.CaFile()};
    const QMap<QString, QString> credentials{{QStringLiteral("QUORVIS_SERVER_USER"), QStringLiteral("fern")},
                                             {QStringLiteral("QUORVIS_SERVER_PASSWORD"), QStringLiteral("petals & stems")}};
    QList<quint32> sent;
    quint32 next = 7001;
    auto queue = [&](int count) {
        for (int n = 0; n < count; ++n) {
            TTestOrder order = TTestOrder::Sample(next);
            order.customerName = QStringLiteral("Shopper %1").arg(next);
            server.QueueOrder(order);
            sent.append(next++);
        }
    };
    queue(20);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(Run(download, credentials).code == 0);
    const qint64 duration = qMax<qint64>(timer.elapsed(), 50);

    int killed = 0;
    for (int i = 0; i < Kills; ++i) {
        queue(20);
        const TKilled run = RunAndKill(download, Moment(duration), credentials);
        killed += run.killed;
        QVERIFY(run.killed || run.code == 0);
        QCOMPARE(IntegrityOf(store), QStringLiteral("ok"));
        const TCliRun again = Run(download, credentials);
        QVERIFY2(again.code == 0, qPrintable(again.err));
        QCOMPARE(server.OrdersWaiting(), 0);
    }
    // Every order the server had is in the store once, and none other.
    auto db = TDatabase::Open(store, TDatabase::OpenMode::OpenExisting);
    QStringList stored = db->Scalar(QStringLiteral("SELECT group_concat(OrderNumber, ' ') FROM (SELECT OrderNumber FROM CustomerOrders "
                                                   "ORDER BY CAST(OrderNumber AS INTEGER))"))
                             .toString()
                             .split(u' ', Qt::SkipEmptyParts);
    QStringList expected;
    for (quint32 number : std::as_const(sent))
        expected.append(QString::number(number));
    QCOMPARE(stored, expected);
    qInfo("download: %d of %d runs killed mid-work, %d integrity checks passed, %lld orders each stored once", killed, Kills, Kills,
          qlonglong(sent.size()));
    QVERIFY(killed >= Kills / 4); // most runs are stopped part way
}

void tst_KilledMidWork::publishKilledAnywhereLeavesEveryFileOnlineWhole()
{
    const QString site = m_env.NewFolder(QStringLiteral("Publish Tolvane"));
    QVERIFY(TTestStore::CopySample(site));
    const QString store = site + QStringLiteral("/store.db");
    QVERIFY2(Run({QStringLiteral("build"), site}).code == 0, "the first build");
    const QString built = TSiteBuild::OutputFolderFor(site);
    const QString online = m_env.NewFolder(QStringLiteral("ftp")) + QStringLiteral("/shop");
    QVERIFY(QDir().mkpath(online));
    TLoopbackFtpServer server(QFileInfo(online).path());
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    QVERIFY(Run({QStringLiteral("sites"), site, QStringLiteral("--add"), QStringLiteral("Shop"), QStringLiteral("--host"),
                 QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(server.Port()), QStringLiteral("--dir"),
                 QStringLiteral("/shop"), QStringLiteral("--plain"), QStringLiteral("--connections"), QStringLiteral("2")})
                .code
            == 0);
    const QStringList publish{QStringLiteral("publish"), site, QStringLiteral("--site"), QStringLiteral("Shop")};
    const QMap<QString, QString> credentials{{QStringLiteral("QUORVIS_FTP_USER"), server.UserName()},
                                             {QStringLiteral("QUORVIS_FTP_PASSWORD"), server.Password()}};
    const QStringList lists{QStringLiteral(".quorvis-build")};
    const TCliRun first = Run(publish, credentials);
    QVERIFY2(first.code == 0, qPrintable(first.err));
    QCOMPARE(Files(online), Files(built, lists));
    // New prices on every product page, built to the end before the upload.
    const auto change = [&] {
        {
            auto db = TDatabase::Open(store, TDatabase::OpenMode::OpenExisting);
            db->Exec(QStringLiteral("UPDATE Products SET Cost = Cost + 100"));
        }
        return Run({QStringLiteral("build"), site}).code == 0;
    };
    // How long a publish of such a change takes (the first sent every file).
    QVERIFY2(change(), "a build");
    QElapsedTimer timer;
    timer.start();
    QVERIFY(Run(publish, credentials).code == 0);
    const qint64 duration = qMax<qint64>(timer.elapsed(), 50);

    int killed = 0;
    for (int i = 0; i < Kills; ++i) {
        QVERIFY2(change(), "a build");
        const QMap<QString, QByteArray> before = Files(online);
        const QMap<QString, QByteArray> after = Files(built, lists);
        const TKilled run = RunAndKill(publish, Moment(duration), credentials);
        killed += run.killed;
        QVERIFY(run.killed || run.code == 0);
        QCOMPARE(IntegrityOf(store), QStringLiteral("ok"));
        // Every file a shopper can be served is the old one or the new one,
        // never part of one; what was cut off waits under its temporary name.
        const QMap<QString, QByteArray> served = Files(online);
        for (auto it = served.cbegin(); it != served.cend(); ++it) {
            if (it.key().endsWith(QLatin1String(".quorvis-part")))
                continue;
            QVERIFY2(it.value() == before.value(it.key()) || it.value() == after.value(it.key()),
                     qPrintable(QStringLiteral("after kill %1: %2 is neither").arg(i + 1).arg(it.key())));
        }
        const TCliRun next = Run(publish, credentials);
        QVERIFY2(next.code == 0, qPrintable(next.err));
        QCOMPARE(Files(online), after);
    }
    qInfo("publish: %d of %d runs killed mid-work, %d integrity checks passed", killed, Kills, Kills);
    QVERIFY(killed >= Kills / 4);
}

void tst_KilledMidWork::importKilledAnywhereLeavesTheStoreBeforeOrAfter()
{
    const QString site = m_env.NewFolder(QStringLiteral("Import Tolvane"));
    const QString store = site + QStringLiteral("/store.db");
    TStoreSchema::CreateNewStore(store);
    const QString source = site + QStringLiteral("/products_export.csv");
    // A product file as another shop system writes it, every price new each time.
    const auto write = [&](int round) {
        QByteArray csv = "Handle,Title,Body (HTML),Vendor,Type,Tags,Variant SKU,Variant Price,Image Src\n";
        for (int n = 1; n <= 3000; ++n)
            csv += QStringLiteral("p%1,Product %1,<p>About %1</p>,Fern,Flowers > Group %2,,SKU%1,%3.%4,\n")
                       .arg(n)
                       .arg(n % 20)
                       .arg(n + round)
                       .arg(n % 100, 2, 10, QLatin1Char('0'))
                       .toUtf8();
        WriteTestFile(source, csv);
    };
    const QStringList import{QStringLiteral("import"), site, QStringLiteral("--template"), QStringLiteral("Shopify products"),
                             QStringLiteral("--source"), source};
    const auto products = [&] {
        auto db = TDatabase::Open(store, TDatabase::OpenMode::OpenExisting);
        return db->Scalar(QStringLiteral("SELECT COUNT(*) || '|' || IFNULL(GROUP_CONCAT(ProductCode || ':' || Cost || ':' || CategoryID, ';'), '') "
                                         "FROM (SELECT * FROM Products ORDER BY ProductCode)"))
            .toString();
    };
    write(0);
    QElapsedTimer timer;
    timer.start();
    const TCliRun first = Run(import);
    QVERIFY2(first.code == 0, qPrintable(first.err));
    const qint64 duration = qMax<qint64>(timer.elapsed(), 50);
    QVERIFY(products().startsWith(QStringLiteral("3000|")));

    int killed = 0;
    for (int i = 0; i < Kills; ++i) {
        write(i + 1);
        const QString before = products();
        const TKilled run = RunAndKill(import, Moment(duration));
        killed += run.killed;
        QVERIFY(run.killed || run.code == 0);
        QCOMPARE(IntegrityOf(store), QStringLiteral("ok"));
        const QString stopped = products();
        const TCliRun next = Run(import);
        QVERIFY2(next.code == 0, qPrintable(next.err));
        const QString after = products();
        QVERIFY(after != before);
        // One run is one transaction: the killed run changed every product or none.
        QVERIFY2(stopped == before || stopped == after, qPrintable(QStringLiteral("after kill %1: a part of the import").arg(i + 1)));
    }
    qInfo("import: %d of %d runs killed mid-work, %d integrity checks passed", killed, Kills, Kills);
    QVERIFY(killed >= Kills / 4);
}

void tst_KilledMidWork::backupKilledAnywhereLeavesTheLastArchiveOrANewOne()
{
    const QString site = m_env.NewFolder(QStringLiteral("Backup Tolvane"));
    QVERIFY(TTestStore::CopySample(site));
    const QString store = site + QStringLiteral("/store.db");
    const QString archive = m_env.NewFolder(QStringLiteral("backups")) + QStringLiteral("/Tolvane.vyb");
    const QStringList backup{QStringLiteral("backup"), site, archive};
    const TCliRun first = Run(backup);
    QVERIFY2(first.code == 0, qPrintable(first.err));
    // Timed on a second backup, which replaces an archive as every later one does.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(Run(backup).code == 0);
    const qint64 duration = qMax<qint64>(timer.elapsed(), 50);
    QByteArray last = ReadTestFile(archive);

    int killed = 0;
    for (int i = 0; i < Kills; ++i) {
        {
            auto db = TDatabase::Open(store, TDatabase::OpenMode::OpenExisting);
            db->Exec(QStringLiteral("UPDATE Products SET Cost = Cost + 100"));
        }
        const TKilled run = RunAndKill(backup, Moment(duration));
        killed += run.killed;
        QVERIFY(run.killed || run.code == 0);
        QCOMPARE(IntegrityOf(store), QStringLiteral("ok"));
        // The archive of that name is the last one, untouched, or a new one that verifies.
        const QByteArray left = ReadTestFile(archive);
        if (left != last) {
            const TCliRun verify = Run({QStringLiteral("verify"), archive});
            QVERIFY2(verify.code == 0, qPrintable(QStringLiteral("after kill %1: %2").arg(i + 1).arg(verify.err)));
        }
        const TCliRun next = Run(backup);
        QVERIFY2(next.code == 0, qPrintable(next.err));
        QVERIFY(Run({QStringLiteral("verify"), archive}).code == 0);
        QCOMPARE(QDir(QFileInfo(archive).path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u' '), QStringLiteral("Tolvane.vyb"));
        last = ReadTestFile(archive);
    }
    qInfo("backup: %d of %d runs killed mid-work, %d integrity checks passed", killed, Kills, Kills);
    QVERIFY(killed >= Kills / 4);
}

QTEST_GUILESS_MAIN(tst_KilledMidWork)
#include "tst_KilledMidWork.moc"
