/*
 * Runs the program's resize, backup, verify and restore commands as child processes on scratch
 * folders and checks exit codes, printed lines and the files left behind. The helpers at the top
 * make an in-memory BMP picture and fill a store's CustomerOrders table; MakeWebsite combines them
 * into a small website with a store, a picture and a page. The last test kills restores over a
 * website at spread-out moments and checks that the store is whole and is either the backed-up one
 * or the one it replaced, never a mix.
 */
#include "CliRunner.h"

#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TJpegImage.h"
#include "TStoreSchema.h"
#include "TUserSettings.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTest>
#include <QThread>

#include <signal.h>

namespace {

// Always BMP bytes, whatever name the file is later given, so a file named .gif holds a BMP
// picture.
QByteArray Bmp(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Replaces every order with count rows in one transaction. Each row has 400 copies of one letter
// cycling through a–z; row 27 gets 'b' because 27 % 26 = 1. Thousands of rows make a store large
// enough for a restore to take measurable time.
void SetOrders(const QString& store, int count, const QString& name)
{
    std::shared_ptr<TDatabase> db = TDatabase::Open(store);
    TTransaction transaction(*db);
    db->Exec(QStringLiteral("DELETE FROM CustomerOrders"));
    for (int i = 0; i < count; ++i)
        db->Exec(QStringLiteral("INSERT INTO CustomerOrders (OrderNumber, CustomerName, Instructions) VALUES (?1, ?2, ?3)"),
                 {QString::number(i), name, QString(400, QChar(u'a' + i % 26))});
    transaction.Commit();
}

} // namespace

class tst_CliUtilities : public QObject
{
    Q_OBJECT

private:
    TTestEnvironment m_env;
    QString m_config;

    TCliRun Cli(const QStringList& arguments) { return RunCli(arguments, m_env.Home(), m_config); }

    QString MakeWebsite(const QString& name, int orders)
    {
        const QString folder = m_env.NewFolder(name);
        TStoreSchema::CreateNewStore(folder + QStringLiteral("/store.db"));
        SetOrders(folder + QStringLiteral("/store.db"), orders, QStringLiteral("old"));
        WriteTestFile(folder + QStringLiteral("/Images/rose.bmp"), Bmp(30, 20));
        WriteTestFile(folder + QStringLiteral("/HTML/Page1.htm"), "<p>Roses</p>");
        return folder;
    }

private slots:
    void initTestCase()
    {
        // The LangStr strings the tests compare against come from this language.
        TGlobalResourceManager::Instance().SetLanguage(3081);
        m_config = m_env.NewFolder(QStringLiteral("config"));
    }

    void resizeFolder()
    {
        const QString src = m_env.NewFolder(QStringLiteral("pictures"));
        const QString dest = m_env.NewFolder(QStringLiteral("resized"));
        // The upper-case name shows that the output keeps the base name's case but takes the new
        // extension, giving ROSE.jpg.
        WriteTestFile(src + QStringLiteral("/ROSE.BMP"), Bmp(1200, 900));
        WriteTestFile(src + QStringLiteral("/tulip.bmp"), Bmp(300, 200));
        WriteTestFile(src + QStringLiteral("/tulip.gif"), Bmp(300, 200));
        WriteTestFile(src + QStringLiteral("/broken.jpg"), "no picture here");
        // The resizer window's settings are the defaults.
        {
            TUserSettings resizer(m_config + QStringLiteral("/Halden/Resizer.ini"));
            resizer.Write(QStringLiteral("Software\\Halden\\Resizer"), QStringLiteral("ThumbWidth"), QStringLiteral("100"));
            resizer.Write(QStringLiteral("Software\\Halden\\Resizer"), QStringLiteral("ThumbHeight"), QStringLiteral("100"));
        }

        const TCliRun run = Cli({QStringLiteral("resize"), src, QStringLiteral("--dest"), dest,
                                 QStringLiteral("--large-size"), QStringLiteral("640x480"),
                                 QStringLiteral("--thumb-format"), QStringLiteral("gif"), QStringLiteral("--quality"),
                                 QStringLiteral("500")});
        // Exit code 1 because one file failed, even though two pictures were resized.
        QCOMPARE(run.code, 1);
        QVERIFY2(run.out.endsWith(QStringLiteral("resized 2, skipped 1, failed 1\n")), qPrintable(run.out + run.err));
        QVERIFY(run.err.contains(QStringLiteral("broken.jpg: ")));
        QVERIFY(run.err.contains(QStringLiteral("tulip.gif: skipped")));
        QCOMPARE(FilesUnder(dest), (QStringList{"ROSE.jpg", "ROSE_sml.gif", "tulip.jpg", "tulip_sml.gif"}));
        QCOMPARE(QImageReader(dest + QStringLiteral("/ROSE.jpg")).size(), QSize(640, 480));
        // 1200 × 900 fits 640 × 480 exactly, and in the 100 × 100 thumbnail box the 4:3 shape
        // gives 100 × 75.
        QCOMPARE(QImageReader(dest + QStringLiteral("/ROSE_sml.gif")).size(), QSize(100, 75));
    }

    void resizeRefusesItsOwnFolder()
    {
        const QString src = m_env.NewFolder(QStringLiteral("own"));
        WriteTestFile(src + QStringLiteral("/rose.bmp"), Bmp(900, 600));
        // The source written with a trailing "/." is the destination under another spelling, and
        // it is still refused with nothing written.
        const TCliRun run = Cli({QStringLiteral("resize"), src + QStringLiteral("/."), QStringLiteral("--dest"), src});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(LangStr(1336)), qPrintable(run.err));
        QCOMPARE(FilesUnder(src), QStringList{"rose.bmp"});
        // Leaving out --dest is a usage error and exits with 2.
        QCOMPARE(Cli({QStringLiteral("resize"), src}).code, 2);
    }

    void backupVerifyRestore()
    {
        const QString site = MakeWebsite(QStringLiteral("shop"), 25);
        const QString archive = m_env.Home() + QStringLiteral("/shop.vyb");
        TCliRun run = Cli({QStringLiteral("backup"), site, archive});
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.startsWith(LangStr(978)), qPrintable(run.out + run.err));
        QVERIFY(run.out.contains(QStringLiteral("CustomerOrders\t25\n")));

        run = Cli({QStringLiteral("verify"), archive});
        QCOMPARE(run.code, 0);
        QVERIFY(run.out.contains(QStringLiteral("CustomerOrders\t25\n")));

        const QString restored = m_env.Home() + QStringLiteral("/restored");
        run = Cli({QStringLiteral("restore"), archive, restored});
        QCOMPARE(run.code, 0);
        QCOMPARE(FilesUnder(restored), (QStringList{"HTML/Page1.htm", "Images/rose.bmp", "store.db"}));

        // Verifying a folder instead of an archive leaves a store.db.pre-verify copy beside the
        // store.
        run = Cli({QStringLiteral("verify"), restored});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(run.out.startsWith(LangStr(976)));
        QVERIFY(QFile::exists(restored + QStringLiteral("/store.db.pre-verify")));

        // Into a folder that holds something: refused, nothing touched.
        run = Cli({QStringLiteral("restore"), archive, site});
        QCOMPARE(run.code, 1);

        {
            // While this handle holds the store open, a replacing restore is refused. The closing
            // brace releases the handle before the next run.
            std::shared_ptr<TDatabase> open = TDatabase::Open(site + QStringLiteral("/store.db"));
            run = Cli({QStringLiteral("restore"), archive, site, QStringLiteral("--replace")});
            QCOMPARE(run.code, 1);
            QVERIFY2(run.err.contains(QStringLiteral("open")), qPrintable(run.err));
        }
        // The refused restore made no pre-restore copy, so it stopped before touching the store.
        QVERIFY(!QFile::exists(site + QStringLiteral("/store.db.pre-restore")));
        run = Cli({QStringLiteral("restore"), archive, site, QStringLiteral("--replace")});
        QCOMPARE(run.code, 0);
        QVERIFY(QFile::exists(site + QStringLiteral("/store.db.pre-restore")));

        // A target whose folder is a file.
        run = Cli({QStringLiteral("backup"), site, archive + QStringLiteral("/again.vyb")});
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.contains(LangStr(779)));
    }

    // Killed at any moment, a restore over a website leaves its old store or
    // the restored one, each whole.
    void killedRestoreLeavesOldOrNew()
    {
        // 6000 orders named old go into the archive, so a restore has enough to write for a kill
        // to land mid-way.
        const QString site = MakeWebsite(QStringLiteral("killed"), 6000);
        const QString store = site + QStringLiteral("/store.db");
        const QString archive = m_env.Home() + QStringLiteral("/killed.vyb");
        QCOMPARE(Cli({QStringLiteral("backup"), site, archive}).code, 0);

        QElapsedTimer timer;
        timer.start();
        SetOrders(store, 10, QStringLiteral("new"));
        QProcess full;
        full.start(QStringLiteral(QUORVIS_CLI), {QStringLiteral("restore"), archive, site, QStringLiteral("--replace")});
        QVERIFY(full.waitForFinished(60000));
        // At least 20 ms, so that the kill moments below still spread out on a fast machine.
        const qint64 whole = std::max<qint64>(timer.restart(), 20);

        int sawOld = 0, sawNew = 0;
        // Kill moments are whole × i / 8. For example, with whole at 400 ms they are 0, 50, … 450
        // ms, so the first kills land at the start and the last at or past a full restore's
        // length.
        for (int i = 0; i < 10; ++i) {
            SetOrders(store, 10, QStringLiteral("new"));
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // Points the child at the test's home and config folders.
            environment.insert(QStringLiteral("QUORVIS_HOME"), m_env.Home());
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config);
            process.setProcessEnvironment(environment);
            process.start(QStringLiteral(QUORVIS_CLI), {QStringLiteral("restore"), archive, site, QStringLiteral("--replace")});
            QVERIFY(process.waitForStarted());
            QThread::msleep(quint64(whole * i / 8));
            ::kill(pid_t(process.processId()), SIGKILL);
            process.waitForFinished();

            std::shared_ptr<TDatabase> db = TDatabase::Open(store, TDatabase::OpenMode::OpenExisting);
            QCOMPARE(db->Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            const int orders = db->Scalar(QStringLiteral("SELECT count(*) FROM CustomerOrders")).toInt();
            const int oldRows = db->Scalar(QStringLiteral("SELECT count(*) FROM CustomerOrders WHERE CustomerName = 'old'")).toInt();
            // 6000 orders, all named old, means the restore finished. 10 orders with none named
            // old means the store was left as it was. Anything else is a mix.
            if (orders == 6000 && oldRows == 6000)
                ++sawOld;
            else if (orders == 10 && oldRows == 0)
                ++sawNew;
            else
                QFAIL(qPrintable(QStringLiteral("a mix after a kill at %1 ms: %2 orders, %3 from the backup")
                                     .arg(whole * i / 8).arg(orders).arg(oldRows)));
        }
        qInfo() << "restored" << sawOld << "times, left as it was" << sawNew << "times; a whole restore takes" << whole << "ms";
    }
};

QTEST_GUILESS_MAIN(tst_CliUtilities)
#include "tst_CliUtilities.moc"
