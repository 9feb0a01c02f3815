/*
 * Exercises website backup and restore, and the store check. Backup packs a website folder's store
 * and its Files, HTML and Images folders into a zip archive with a manifest, and VerifyArchive
 * rereads it. RestoreInto unpacks an archive into a new folder, while RestoreReplacing swaps it
 * into the existing folder and keeps the replaced parts beside it. Every website comes from
 * MakeWebsite, which numbers its folders through m_sites, so each test works on a fresh copy under
 * the shared test environment. Failures arrive as EQuorvisError, and Message turns them into text
 * so a test can check both that a call failed and what it said.
 */
#include "EQuorvisError.h"
#include "TApp.h"
#include "TDatabase.h"
#include "TDatabaseBackup.h"
#include "TDatabaseVerify.h"
#include "TGlobalResourceManager.h"
#include "TRecordingProgress.h"
#include "TStoreSchema.h"
#include "TZipArchive.h"
#include "TestSupport.h"
#include "WebsiteFixtures.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <atomic>
#include <sys/stat.h>
#include <thread>

namespace {

// Adds count orders numbered from `from` in a single transaction, so other connections see all of
// them or none; orders 1 to 50 get totals 10000 to 500000.
void AddOrders(TDatabase& db, int from, int count)
{
    TTransaction transaction(db);
    for (int i = from; i < from + count; ++i)
        db.Exec(QStringLiteral("INSERT INTO CustomerOrders (OrderNumber, CustomerName, Total) VALUES (?1, ?2, ?3)"),
                {QString::number(i), QStringLiteral("Customer %1").arg(i), i * 10000});
    transaction.Commit();
}

qint64 Count(const QString& storeFile, const QString& table)
{
    std::shared_ptr<TDatabase> db = TDatabase::Open(storeFile, TDatabase::OpenMode::OpenExisting);
    // The table name is pasted into the query text, so callers can pass a WHERE clause after it.
    return db->Scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
}

// Returns the message of an EQuorvisError thrown by work, or an empty string when work returns
// normally; any other exception passes through.
QString Message(const std::function<void()>& work)
{
    try {
        work();
    } catch (const EQuorvisError& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

class tst_DatabaseBackup : public QObject
{
    Q_OBJECT

private:
    TTestEnvironment m_env;
    // Counts the websites made, giving each its own folder name: site1, site2 and so on.
    int m_sites = 0;

    // A website folder with a store of `orders` orders, a product, a page, a
    // picture and a download.
    QString MakeWebsite(int orders = 50)
    {
        const QString folder = m_env.NewFolder(QStringLiteral("site%1").arg(++m_sites));
        TStoreSchema::CreateNewStore(folder + QStringLiteral("/store.db"));
        std::shared_ptr<TDatabase> db = TDatabase::Open(folder + QStringLiteral("/store.db"));
        AddOrders(*db, 1, orders);
        db->Exec(QStringLiteral("INSERT INTO Categories (CategoryID, ParentCategory) VALUES ('1', '0')"));
        db->Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, DetPage) VALUES ('1', '1', 1)"));
        db->Exec(QStringLiteral("INSERT INTO PaymentMethods (Method, rtPassword) VALUES (3, 'gateway secret')"));
        WriteTestFile(folder + QStringLiteral("/HTML/Page1.htm"), "<p>About our roses</p>");
        WriteTestFile(folder + QStringLiteral("/Images/rose.jpg"), QByteArray(5000, 'r'));
        WriteTestFile(folder + QStringLiteral("/Files/care-guide.pdf"), "%PDF-1.4 care guide");
        // Site holds built pages, which the backups are expected to leave out, so it shows whether
        // a backup copies only the listed folders.
        WriteTestFile(folder + QStringLiteral("/Site/index.html"), "built pages are made again, not kept");
        return folder;
    }

private slots:
    void initTestCase() { TGlobalResourceManager::Instance().SetLanguage(3081); }

    void backupWhileAnotherConnectionWrites()
    {
        const QString site = MakeWebsite(200);
        const QString archive = m_env.Home() + QStringLiteral("/live.vyb");
        // The program's own connection, with a commit still in the write-ahead log.
        std::shared_ptr<TDatabase> live = TDatabase::Open(site + QStringLiteral("/store.db"));
        // With automatic checkpoints off, the order added next stays in the write-ahead log rather
        // than the main file, so the backup must read through the log to include it.
        live->Exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        AddOrders(*live, 1000, 1);

        std::atomic<bool> stop = false;
        std::atomic<int> written = 0;
        // A second connection keeps committing five orders at a time while the backups run, until
        // told to stop or after 2000 batches, so each backup sees a store that is changing
        // underneath it.
        std::thread writer([&] {
            std::shared_ptr<TDatabase> other = TDatabase::Open(site + QStringLiteral("/store.db"));
            for (int i = 0; !stop && i < 2000; ++i) {
                AddOrders(*other, 2000 + i * 5, 5);
                written += 5;
            }
        });
        TRecordingProgress progress;
        TBackupManifest made;
        // Three backups over the same archive check that an existing archive is replaced each
        // time.
        for (int round = 0; round < 3; ++round)
            made = TDatabaseBackup::Backup(site, archive, progress);
        stop = true;
        writer.join();
        QVERIFY(written > 0);

        QCOMPARE(progress.captions.value(0), LangStr(977));
        QVERIFY(!QFile::exists(archive + QStringLiteral(".partial")));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(archive).constData(), &st), 0);
        // Only the owner may read or write the archive.
        QCOMPARE(st.st_mode & 0777, mode_t(0600));

        const TBackupManifest checked = TDatabaseBackup::VerifyArchive(archive);
        QCOMPARE(checked.rowCounts, made.rowCounts);
        const qint64 orders = made.rowCounts.value(QStringLiteral("CustomerOrders"));
        // At least the 200 orders from MakeWebsite plus order 1000 from the log; the writer's
        // batches may add more, in steps of five.
        QVERIFY(orders >= 201);
        QCOMPARE(made.rowCounts.value(QStringLiteral("PaymentMethods")), 1);
        // store.db is packed apart from the file list, and Site/index.html is left out.
        QCOMPARE(made.files, (QStringList{"Files/care-guide.pdf", "HTML/Page1.htm", "Images/rose.jpg"}));

        const QString restored = m_env.Home() + QStringLiteral("/restored/site");
        TDatabaseBackup::RestoreInto(archive, restored, progress);
        QCOMPARE(Count(restored + QStringLiteral("/store.db"), QStringLiteral("CustomerOrders")), orders);
        // The order that was only in the write-ahead log must reach the restored store.
        QCOMPARE(Count(restored + QStringLiteral("/store.db"), QStringLiteral("CustomerOrders WHERE OrderNumber = '1000'")), 1);
        QCOMPARE(ReadTestFile(restored + QStringLiteral("/Images/rose.jpg")), ReadTestFile(site + QStringLiteral("/Images/rose.jpg")));
        QCOMPARE(FilesUnder(restored), (QStringList{"Files/care-guide.pdf", "HTML/Page1.htm", "Images/rose.jpg", "store.db"}));
        // The store stayed open and in use all along.
        AddOrders(*live, 1001, 1);
    }

    void failuresLeaveTheOldArchive_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder is a file") << "folder-is-file";
        QTest::newRow("cancel while writing") << "cancel";
        QTest::newRow("no store in the folder") << "no-store";
    }
    void failuresLeaveTheOldArchive()
    {
        QFETCH(QString, kind);
        const QString site = MakeWebsite();
        // Each row gets its own folder, holding an old archive that every failure must leave
        // intact.
        QString archive = m_env.NewFolder(QStringLiteral("fail-") + kind) + QStringLiteral("/shop.vyb");
        WriteTestFile(archive, "the backup of last week");
        TRecordingProgress progress;
        if (kind == u"folder-is-file") {
            // The new archive path lies under the old archive, which is a file, so the archive
            // cannot be created there.
            archive = archive + QStringLiteral("/shop.vyb");
        } else if (kind == u"cancel") {
            // A 4 MiB picture (4 << 20 bytes) gives the backup enough to write, and the progress
            // is cancelled before the backup starts.
            WriteTestFile(site + QStringLiteral("/Images/big.bmp"), QByteArray(4 << 20, 'x'));
            progress.Cancel();
        } else {
            QFile::remove(site + QStringLiteral("/store.db"));
        }
        const QString message = Message([&] { TDatabaseBackup::Backup(site, archive, progress); });
        // The message must start with the general backup failure text on its own line and carry
        // some characters of detail after it.
        QVERIFY2(message.startsWith(LangStr(779) + u'\n'), qPrintable(message));
        QVERIFY(message.size() > LangStr(779).size() + 3);
        QVERIFY(!QFile::exists(archive + QStringLiteral(".partial")));
        // For the folder-is-file row, the old archive is the parent of the path passed to Backup.
        const QString old = kind == u"folder-is-file" ? QFileInfo(archive).path() : archive;
        QCOMPARE(ReadTestFile(old), QByteArray("the backup of last week"));
        // No partial or temporary file may be left beside the old archive.
        QCOMPARE(FilesUnder(QFileInfo(old).path()), QStringList{"shop.vyb"});
    }

    void archiveInsideTheWebsiteLeavesItselfOut()
    {
        const QString site = MakeWebsite();
        // The second backup finds the first archive inside Files, and neither archive may end up
        // among the entries.
        const QString archive = site + QStringLiteral("/Files/shop.vyb");
        TDatabaseBackup::Backup(site, archive, TProgress::None());
        TDatabaseBackup::Backup(site, archive, TProgress::None());
        // The manifest comes first, then the store, then the website's files.
        QCOMPARE(TZipArchive::Entries(archive),
                 (QStringList{"manifest.json", "store.db", "Files/care-guide.pdf", "HTML/Page1.htm", "Images/rose.jpg"}));
        TDatabaseBackup::VerifyArchive(archive);
    }

    void withoutPictures()
    {
        const QString site = MakeWebsite();
        const QString archive = m_env.Home() + QStringLiteral("/nopics.vyb");
        TDatabaseBackup::TOptions options;
        // Turning pictures off leaves the Images folder out of the archive.
        options.pictures = false;
        TDatabaseBackup::Backup(site, archive, TProgress::None(), options);
        QCOMPARE(TZipArchive::Entries(archive),
                 (QStringList{"manifest.json", "store.db", "Files/care-guide.pdf", "HTML/Page1.htm"}));
    }

    void flippedByteFailsVerifyAndRestore()
    {
        const QString site = MakeWebsite(300);
        const QString archive = m_env.Home() + QStringLiteral("/flipped.vyb");
        TDatabaseBackup::Backup(site, archive, TProgress::None());
        QByteArray bytes = ReadTestFile(archive);
        // In the middle of the store's compressed data (a flip near its start
        // may land on a code length that no symbol uses).
        const qsizetype at = bytes.indexOf("store.db") + 5000;
        // Flipping one bit there corrupts the compressed store, which every check that reads the
        // archive must detect.
        bytes[at] = char(bytes[at] ^ 0x10);
        WriteTestFile(archive, bytes);

        QVERIFY(!Message([&] { TDatabaseBackup::VerifyArchive(archive); }).isEmpty());
        const QString target = m_env.Home() + QStringLiteral("/flipped-restore");
        QVERIFY(!Message([&] { TDatabaseBackup::RestoreInto(archive, target, TProgress::None()); }).isEmpty());
        // A failed restore into a new folder must not leave that folder behind.
        QVERIFY(!QFileInfo::exists(target));
        const QByteArray store = ReadTestFile(site + QStringLiteral("/store.db"));
        QVERIFY(!Message([&] { TDatabaseBackup::RestoreReplacing(archive, site, TProgress::None()); }).isEmpty());
        QCOMPARE(ReadTestFile(site + QStringLiteral("/store.db")), store);
        // A failed replacing restore leaves the store as it was and keeps no saved copy of it.
        QVERIFY(!QFileInfo::exists(site + QStringLiteral("/store.db.pre-restore")));
    }

    void replaceKeepsTheOldStoreAndRefusesAnOpenWebsite()
    {
        const QString site = MakeWebsite(10);
        const QString archive = m_env.Home() + QStringLiteral("/replace.vyb");
        // The archive holds 10 orders; the 7 added next bring the live store to 17.
        TDatabaseBackup::Backup(site, archive, TProgress::None());
        {
            std::shared_ptr<TDatabase> db = TDatabase::Open(site + QStringLiteral("/store.db"));
            AddOrders(*db, 500, 7);
        }
        WriteTestFile(site + QStringLiteral("/Images/rose.jpg"), "a newer rose");

        {
            std::shared_ptr<TDatabase> open = TDatabase::Open(site + QStringLiteral("/store.db"));
            // An open connection makes the store count as in use, so the replacing restore must
            // refuse with a message mentioning that it is open, and the 17 orders stay readable.
            QVERIFY(TDatabaseBackup::StoreInUse(site + QStringLiteral("/store.db")));
            const QString refused = Message([&] { TDatabaseBackup::RestoreReplacing(archive, site, TProgress::None()); });
            QVERIFY2(refused.contains(QStringLiteral("open")), qPrintable(refused));
            QCOMPARE(open->Scalar(QStringLiteral("SELECT count(*) FROM CustomerOrders")).toInt(), 17);
        }
        // Once the connection goes out of scope, the store is free and the restore goes ahead.
        QVERIFY(!TDatabaseBackup::StoreInUse(site + QStringLiteral("/store.db")));
        TDatabaseBackup::RestoreReplacing(archive, site, TProgress::None());
        QCOMPARE(Count(site + QStringLiteral("/store.db"), QStringLiteral("CustomerOrders")), 10);
        // The replaced store is kept beside the new one as store.db.pre-restore with its 17
        // orders, and the replaced Images folder is kept as Images.pre-restore.
        QCOMPARE(Count(site + QStringLiteral("/store.db.pre-restore"), QStringLiteral("CustomerOrders")), 17);
        QCOMPARE(ReadTestFile(site + QStringLiteral("/Images/rose.jpg")), QByteArray(5000, 'r'));
        QCOMPARE(ReadTestFile(site + QStringLiteral("/Images.pre-restore/rose.jpg")), QByteArray("a newer rose"));
        // Site is not in the archive, and the restore leaves it alone.
        QVERIFY(QFileInfo::exists(site + QStringLiteral("/Site/index.html")));
        // No working folders named .restoring-* remain, hidden ones included.
        QCOMPARE(QDir(site).entryList({QStringLiteral(".restoring-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    void refusedArchives_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("earlier release's tables") << "paradox" << "earlier release";
        QTest::newRow("no store") << "empty" << "not a website backup";
        // Each row pairs an archive kind with text the refusal must contain; for a file that is
        // not a zip, the message names the archive file.
        QTest::newRow("not a zip") << "text" << "flowers.vyb";
    }
    void refusedArchives()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        const QString archive = m_env.NewFolder(QStringLiteral("refused-") + kind) + QStringLiteral("/flowers.vyb");
        if (kind == u"paradox")
            WebsiteFixtures::MakeRawArchive(archive, {{"Products.DB", "paradox"}, {"Categories.DB", "paradox"}, {"ProductsGen.DB", "x"}});
        else if (kind == u"empty")
            WebsiteFixtures::MakeRawArchive(archive, {{"readme.txt", "hello"}});
        else
            WriteTestFile(archive, "Dear customer");
        const QString target = m_env.Home() + QStringLiteral("/refused-target-") + kind;
        const QString message = Message([&] { TDatabaseBackup::RestoreInto(archive, target, TProgress::None()); });
        QVERIFY2(message.contains(expected), qPrintable(message));
        // A refused archive never creates the target folder.
        QVERIFY(!QFileInfo::exists(target));
    }

    void verifyRepairsEachTimeAndKeepsACopy()
    {
        const QString site = MakeWebsite(3);
        TApp app(m_env.SettingsFile());
        // The store is opened through the application, so TDatabaseVerify works on app.Database().
        QVERIFY(OpenStoreDatabase(site));
        for (int round = 0; round < 2; ++round) {
            // Each round adds a product in category 42, which no category row has, so the store
            // holds 2 products and the check keeps 1; product IDs 10 and 11 keep the rounds apart.
            app.Database()->Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, DetPage) VALUES (?1, '42', 1)"),
                                 {QString::number(10 + round)});
            const TVerifyReport report = TDatabaseVerify::Run(app, TProgress::None());
            QCOMPARE(report.changed.value(QStringLiteral("Products")), qMakePair(qint64(2), qint64(1)));
            QVERIFY(report.Summary().startsWith(LangStr(976)));
            QVERIFY(report.Summary().contains(QStringLiteral("Products: 2 rows before, 1 after")));
            // The pre-verify copy is taken before the repair, so it holds 2 products, and it is
            // replaced on each round.
            QCOMPARE(Count(site + QStringLiteral("/store.db.pre-verify"), QStringLiteral("Products")), 2);
        }
        // After the repairs, a third run has nothing left to change.
        const TVerifyReport clean = TDatabaseVerify::Run(app, TProgress::None());
        QVERIFY(clean.changed.isEmpty());
    }

    void verifyReportsDamageAndChangesNothing()
    {
        const QString site = MakeWebsite(3);
        {
            std::shared_ptr<TDatabase> db = TDatabase::Open(site + QStringLiteral("/store.db"));
            db->Exec(QStringLiteral("CREATE TABLE Junk (a)"));
            db->Exec(QStringLiteral("CREATE INDEX JunkA ON Junk (a)"));
            db->Exec(QStringLiteral("CREATE TABLE Spare (b)"));
            db->Exec(QStringLiteral("CREATE INDEX SpareB ON Spare (b)"));
            db->Exec(QStringLiteral("INSERT INTO Junk VALUES (1), (2), (3)"));
            // An index that no longer matches its table, as a torn write leaves one.
            db->Exec(QStringLiteral("PRAGMA writable_schema=ON"));
            // Pointing JunkA's root page at SpareB's makes the index read the pages of an index on
            // another table.
            db->Exec(QStringLiteral("UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = 'SpareB') "
                                    "WHERE name = 'JunkA'"));
            db->Exec(QStringLiteral("PRAGMA writable_schema=OFF"));
            // A repair would remove this orphaned product, so the product count shows whether a
            // repair ran.
            db->Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, DetPage) VALUES ('9', '42', 1)"));
        }
        TApp app(m_env.SettingsFile());
        QVERIFY(OpenStoreDatabase(site));
        // The damage must stop the run with a message that names the broken index.
        const QString message = Message([&] { TDatabaseVerify::Run(app, TProgress::None()); });
        QVERIFY2(message.contains(QStringLiteral("damaged")), qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("JunkA")));
        // The orphan is still there and no pre-verify copy was made, so nothing was changed.
        QCOMPARE(app.Database()->Scalar(QStringLiteral("SELECT count(*) FROM Products")).toInt(), 2);
        QVERIFY(!QFileInfo::exists(site + QStringLiteral("/store.db.pre-verify")));
    }
};

QTEST_GUILESS_MAIN(tst_DatabaseBackup)
#include "tst_DatabaseBackup.moc"
