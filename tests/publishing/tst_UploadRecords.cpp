// The FTP sites and the upload records in a store opened as the program
// opens one: numbering and defaults of new sites, the port's range, what an
// edit or a removal does to a site's upload times, times that come back
// exactly as they went in (across a change to summer time too), and the
// lookup of a file's record through the index on its name; and what stops
// an upload before it starts.

#include "EQuorvisError.h"
#include "TFTPSite.h"
#include "TFTPSiteList.h"
#include "TFTPSites.h"
#include "TGlobalResourceManager.h"
#include "TProgramFolders.h"
#include "TSiteBuild.h"
#include "TSiteUpload.h"
#include "TTestStore.h"
#include "TTheme.h"
#include "TUploadFile.h"
#include "TUploadFiles.h"
#include "TdmSiteProducer.h"

#include <QtTest>

#include <ctime>

// Each test gets a fresh app built from the test environment's settings file, with a website
// opened in a new "store" folder; cleanup drops the app so the next init starts over. So in every
// test the first site made gets ID 1.
class tst_UploadRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newSitesAreNumberedWithTheirDefaults();
    void cancelledNewSiteLeavesNoRow();
    void portIsAWholeNumberFrom1To65535_data();
    void portIsAWholeNumberFrom1To65535();
    void editDropsTimesOnlyForANewServerOrFolder_data();
    void editDropsTimesOnlyForANewServerOrFolder();
    void removedSiteTakesItsTimesAlong();
    void unknownSiteIsRefused();
    void timesComeBackExactly_data();
    void timesComeBackExactly();
    void namesMatchExactly();
    void lookupGoesThroughTheNameIndex();
    void uploadedNamesAndForgetting();
    void uploadRefusals_data();
    void uploadRefusals();

private:
    TTestEnvironment m_env;
    // Owned here and replaced per test; m_env stays for the whole run because it is a plain
    // member.
    std::unique_ptr<TApp> m_app;
    QByteArray m_timeZone;
};

void tst_UploadRecords::init()
{
    // The app must exist before the store opens, because every test reaches the sites and upload
    // records only through m_app.
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    QVERIFY(TTestStore::OpenWebsite(m_env.NewFolder(QStringLiteral("store")), {}));
}

void tst_UploadRecords::cleanup()
{
    m_app.reset();
}

// BeginAdd hands out a site filled with defaults but not yet stored, and FinishAdd with true gives
// it its ID. So the IDs are read only after both sites are finished: 1, then 2. The generator
// table FTPSitesGen is expected to hold 2 afterwards, the last ID handed out.
void tst_UploadRecords::newSitesAreNumberedWithTheirDefaults()
{
    TFTPSiteList list(*m_app->FTPSites(), *m_app->UploadFiles());
    TRef<TFTPSite> first = list.BeginAdd();
    QCOMPARE(first->Name(), LangStr(913));
    QCOMPARE(first->Host(), QStringLiteral("ftp.example.com"));
    QCOMPARE(first->Port(), 21);
    QCOMPARE(first->InitialDirectory(), QString());
    QVERIFY(first->UseTLS());
    list.FinishAdd(*first, true);
    TRef<TFTPSite> second = list.BeginAdd();
    list.FinishAdd(*second, true);
    QCOMPARE(first->ID(), 1u);
    QCOMPARE(second->ID(), 2u);
    QCOMPARE(m_app->Database()->Scalar(QStringLiteral("SELECT FTPSiteID FROM FTPSitesGen")).toLongLong(), 2);
    // Each site gets its upload column, and the port is kept as text.
    QVERIFY(m_app->UploadFiles()->HasDateField(1));
    QVERIFY(m_app->UploadFiles()->HasDateField(2));
    // The Port column reads back as the string "21", while GetProperty on the reloaded site still
    // yields the number 21.
    QCOMPARE(m_app->Database()->Scalar(QStringLiteral("SELECT Port FROM FTPSites WHERE FTPSiteID = 1")).toString(), QStringLiteral("21"));
    QCOMPARE(m_app->FTPSites()->ItemByID(2)->GetProperty(QStringLiteral("Port")).toInt(), 21);
}

// FinishAdd with false throws the site from BeginAdd away. No row is left, and no upload column
// exists for ID 1, the ID it would have had.
void tst_UploadRecords::cancelledNewSiteLeavesNoRow()
{
    TFTPSiteList list(*m_app->FTPSites(), *m_app->UploadFiles());
    TRef<TFTPSite> site = list.BeginAdd();
    list.FinishAdd(*site, false);
    QCOMPARE(m_app->FTPSites()->Count(), 0);
    QVERIFY(!m_app->UploadFiles()->HasDateField(1));
}

// Boundary rows: 0 and 65536 lie just outside, 1 and 65535 are the two ends, 2121 is an inner
// value, and -21 checks negatives.
void tst_UploadRecords::portIsAWholeNumberFrom1To65535_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("1") << 1 << true;
    QTest::newRow("2121") << 2121 << true;
    QTest::newRow("65535") << 65535 << true;
    QTest::newRow("65536") << 65536 << false;
    QTest::newRow("negative") << -21 << false;
}

void tst_UploadRecords::portIsAWholeNumberFrom1To65535()
{
    QFETCH(int, port);
    QFETCH(bool, accepted);
    TFTPSiteList list(*m_app->FTPSites(), *m_app->UploadFiles());
    TRef<TFTPSite> site = list.BeginAdd();
    // SetPort either takes the value or throws EQuorvisError. The catch branch checks that the
    // message names the refused value and that the site keeps its default 21.
    try {
        site->SetPort(port);
        QVERIFY(accepted);
        QCOMPARE(site->Port(), port);
    } catch (const EQuorvisError& e) {
        QVERIFY(!accepted);
        QCOMPARE(e.Message(), LangStr(5205).arg(port));
        QCOMPARE(site->Port(), 21);
    }
    // The site is stored whether or not the port was accepted, so the UPDATE below has a row to
    // change.
    list.FinishAdd(*site, true);
    // Text that is no number (an earlier release's) reads as 0, which no upload accepts.
    m_app->Database()->Exec(QStringLiteral("UPDATE FTPSites SET Port = 'twenty-one'"));
    // Refresh rereads the table, so ItemByID returns the row as the UPDATE left it and not the
    // port set above.
    m_app->FTPSites()->Refresh();
    QCOMPARE(m_app->FTPSites()->ItemByID(site->ID())->Port(), 0);
}

// Columns: which field the edit changes, whether FinishEdit is confirmed, and whether the upload
// time of index.htm survives. Only a confirmed change of host or initial directory drops the
// times.
void tst_UploadRecords::editDropsTimesOnlyForANewServerOrFolder_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("timesKept");
    QTest::newRow("port") << "port" << true << true;
    QTest::newRow("name and home page") << "name" << true << true;
    QTest::newRow("encryption") << "tls" << true << true;
    QTest::newRow("host") << "host" << true << false;
    QTest::newRow("initial directory") << "folder" << true << false;
    QTest::newRow("host, cancelled") << "host" << false << true;
}

void tst_UploadRecords::editDropsTimesOnlyForANewServerOrFolder()
{
    QFETCH(QString, field);
    QFETCH(bool, ok);
    QFETCH(bool, timesKept);
    // The site starts on port 2121 and folder /shop, so that setting port 21 and folder /shop/new
    // are real changes.
    const qint64 id = TTestStore::AddFtpSite(2121, QStringLiteral("/shop"));
    TRef<TUploadFiles> files = m_app->UploadFiles();
    // The time carries 250 ms, so a kept record must match to the millisecond for NeedsUpload to
    // answer false.
    const QDateTime time(QDate(2024, 5, 1), QTime(10, 0, 0, 250), Qt::UTC);
    files->RecordUpload(QStringLiteral("index.htm"), id, time);

    TFTPSiteList list(*m_app->FTPSites(), *files);
    TRef<TFTPSite> site = m_app->FTPSites()->ItemByID(id);
    // BeginEdit comes before any setter. FinishEdit then keeps or drops the site's upload times;
    // the cancelled host row shows that FinishEdit(false) keeps them.
    list.BeginEdit(*site);
    if (field == QLatin1String("port"))
        site->SetPort(21);
    else if (field == QLatin1String("name")) {
        site->SetName(QStringLiteral("Shop"));
        site->SetHomePage(QStringLiteral("https://shop.example/"));
    }
    else if (field == QLatin1String("tls"))
        site->SetUseTLS(true);
    else if (field == QLatin1String("host"))
        site->SetHost(QStringLiteral("ftp.elsewhere.example"));
    else
        site->SetInitialDirectory(QStringLiteral("/shop/new"));
    list.FinishEdit(*site, ok);

    // With the same time, NeedsUpload is false only while the record survives. Once the column is
    // gone, it is true.
    QCOMPARE(files->NeedsUpload(QStringLiteral("index.htm"), id, time), !timesKept);
    QCOMPARE(files->HasDateField(id), timesKept);
    // The next upload makes the column again, and every file counts as never sent.
    files->AddDateField(id);
    // Calling AddDateField again on a kept column leaves its times alone, so both cases expect the
    // same answer as before.
    QCOMPARE(files->NeedsUpload(QStringLiteral("index.htm"), id, time), !timesKept);
}

// Two sites hold times for the same file name. Removing one drops only its column, and the other
// site's time for index.htm still stands.
void tst_UploadRecords::removedSiteTakesItsTimesAlong()
{
    const qint64 kept = TTestStore::AddFtpSite(21, QString());
    const qint64 removed = TTestStore::AddFtpSite(2121, QString());
    TRef<TUploadFiles> files = m_app->UploadFiles();
    const QDateTime time = QDateTime::currentDateTimeUtc();
    files->RecordUpload(QStringLiteral("index.htm"), kept, time);
    files->RecordUpload(QStringLiteral("index.htm"), removed, time);
    TFTPSiteList list(*m_app->FTPSites(), *files);
    list.Remove(*m_app->FTPSites()->ItemByID(removed));
    QCOMPARE(m_app->FTPSites()->Count(), 1);
    QVERIFY(!files->HasDateField(removed));
    QVERIFY(!files->NeedsUpload(QStringLiteral("index.htm"), kept, time));
}

// No site 42 exists in a fresh store. ItemByID throws instead of returning an empty reference, and
// the test fails if the call returns.
void tst_UploadRecords::unknownSiteIsRefused()
{
    try {
        m_app->FTPSites()->ItemByID(42);
        QFAIL("no error");
    } catch (const EQuorvisError& e) {
        QCOMPARE(e.Message(), LangStr(1278));
    }
}

void tst_UploadRecords::timesComeBackExactly_data()
{
    QTest::addColumn<QDateTime>("time");
    // The hour that the change to summer time skips in Berlin (02:00 to 03:00
    // local time is 01:00 to 02:00 UTC), and the hour that comes twice in autumn.
    QTest::newRow("skipped hour") << QDateTime(QDate(2024, 3, 31), QTime(1, 30, 0, 123), Qt::UTC);
    // 02:30 UTC is a real instant, even though 02:30 local time does not exist in Berlin that day.
    // The row checks that the clock reading alone does not move the stored time.
    QTest::newRow("UTC hour named like a skipped local one") << QDateTime(QDate(2024, 3, 31), QTime(2, 30, 0, 7), Qt::UTC);
    // 00:30 UTC is 02:30 summer time and 01:30 UTC is 02:30 winter time, so only the UTC instant
    // tells these two rows apart.
    QTest::newRow("hour that comes twice") << QDateTime(QDate(2024, 10, 27), QTime(0, 30, 0), Qt::UTC);
    QTest::newRow("its second coming") << QDateTime(QDate(2024, 10, 27), QTime(1, 30, 0), Qt::UTC);
    // 23:59:59.999 at +10:00 is 13:59:59.999 UTC the same day. The instant, including its last
    // millisecond, must come back.
    QTest::newRow("given with an offset") << QDateTime(QDate(2025, 1, 15), QTime(23, 59, 59, 999), Qt::OffsetFromUTC, 10 * 3600);
}

// TZ is set to Europe/Berlin and tzset is called, so local-time conversions in this process follow
// Berlin's rules. The previous value is put back at the end.
void tst_UploadRecords::timesComeBackExactly()
{
    QFETCH(QDateTime, time);
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const qint64 id = TTestStore::AddFtpSite(21, QString());
    TRef<TUploadFiles> files = m_app->UploadFiles();
    // A new site has no record yet, so any time needs an upload.
    QVERIFY(files->NeedsUpload(QStringLiteral("index.htm"), id, time));
    files->RecordUpload(QStringLiteral("index.htm"), id, time);
    QVERIFY(!files->NeedsUpload(QStringLiteral("index.htm"), id, time));
    // Read back through a fresh table, as the next upload would.
    m_app->FTPSites()->Refresh();
    files->DataSet()->Close();
    files->DataSet()->Open();
    QVERIFY(!files->NeedsUpload(QStringLiteral("index.htm"), id, time));
    // After NeedsUpload, CurrentItem is the record it looked at. The operator == compares
    // instants; the epoch milliseconds also pin the stored value to the exact millisecond.
    QVERIFY(files->CurrentItem()->DateTime() == time);
    QCOMPARE(files->CurrentItem()->DateTime().toMSecsSinceEpoch(), time.toMSecsSinceEpoch());
    // A millisecond, or two seconds, later is another time: the file has changed.
    QVERIFY(files->NeedsUpload(QStringLiteral("index.htm"), id, time.addMSecs(1)));
    // Two seconds later also counts as a change, so the stored times allow no coarse rounding.
    QVERIFY(files->NeedsUpload(QStringLiteral("index.htm"), id, time.addSecs(2)));
    // An empty earlier value is treated as unset, so TZ is removed rather than set to an empty
    // string.
    if (previous.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
}

// Names are compared case by case, backslashes included. "Logo.gif" and "logo.gif" make two
// records, and "Images" differs from "images".
void tst_UploadRecords::namesMatchExactly()
{
    const qint64 id = TTestStore::AddFtpSite(21, QString());
    TRef<TUploadFiles> files = m_app->UploadFiles();
    const QDateTime time = QDateTime::currentDateTimeUtc();
    files->RecordUpload(QStringLiteral("images\\Logo.gif"), id, time);
    QVERIFY(!files->NeedsUpload(QStringLiteral("images\\Logo.gif"), id, time));
    QVERIFY(files->NeedsUpload(QStringLiteral("images\\logo.gif"), id, time));
    QVERIFY(files->NeedsUpload(QStringLiteral("Images\\Logo.gif"), id, time));
    files->RecordUpload(QStringLiteral("images\\logo.gif"), id, time);
    // Two rows exist, one for each spelling that differs only in case.
    QCOMPARE(files->Count(), 2);
    // A second site's time is its own.
    const qint64 other = TTestStore::AddFtpSite(2121, QString());
    QVERIFY(files->NeedsUpload(QStringLiteral("images\\Logo.gif"), other, time));
    // Recording the same name for a second site reuses the existing row, so the count stays 2.
    // Only that site's time is written, and the first site's time is untouched.
    files->RecordUpload(QStringLiteral("images\\Logo.gif"), other, time.addSecs(-60));
    QCOMPARE(files->Count(), 2);
    QVERIFY(!files->NeedsUpload(QStringLiteral("images\\Logo.gif"), id, time));
    // Row IDs are 1 and 2, given in the order the names were first recorded.
    QCOMPARE(m_app->Database()->Scalar(QStringLiteral("SELECT MAX(ID) FROM UploadFile")).toLongLong(), 2);
}

// Asks SQLite for the plan of the lookup by name. Column 3 of each EXPLAIN QUERY PLAN row holds
// its detail text. Both phrasings are accepted, because SQLite says COVERING INDEX when the index
// alone answers the query. On failure the whole plan is printed.
void tst_UploadRecords::lookupGoesThroughTheNameIndex()
{
    TDatabase& db = *m_app->Database();
    QStringList plan;
    TStatement explain(db, QStringLiteral("EXPLAIN QUERY PLAN SELECT rowid FROM \"UploadFile\" WHERE \"vchName\" = ?1 LIMIT 1"));
    explain.Bind(1, QStringLiteral("index.htm"));
    while (explain.Step())
        plan.append(explain.Value(3).toString());
    QVERIFY2(plan.join(u' ').contains(QStringLiteral("USING COVERING INDEX UploadFileByName"))
                 || plan.join(u' ').contains(QStringLiteral("USING INDEX UploadFileByName")),
             qPrintable(plan.join(u' ')));
}

// UploadedNames lists only the given site's files, here in alphabetical order. ForgetUpload
// removes one file for one site, which makes that file need an upload again. A site ID with no
// records gives an empty list.
void tst_UploadRecords::uploadedNamesAndForgetting()
{
    const qint64 id = TTestStore::AddFtpSite(21, QString());
    const qint64 other = TTestStore::AddFtpSite(2121, QString());
    TRef<TUploadFiles> files = m_app->UploadFiles();
    const QDateTime time = QDateTime::currentDateTimeUtc();
    files->RecordUpload(QStringLiteral("prod2.htm"), id, time);
    files->RecordUpload(QStringLiteral("images\\a.gif"), id, time);
    files->RecordUpload(QStringLiteral("prod3.htm"), other, time);
    QCOMPARE(files->UploadedNames(id), QStringList({"images\\a.gif", "prod2.htm"}));
    files->ForgetUpload(QStringLiteral("prod2.htm"), id);
    QCOMPARE(files->UploadedNames(id), QStringList({"images\\a.gif"}));
    QVERIFY(files->NeedsUpload(QStringLiteral("prod2.htm"), id, time));
    QCOMPARE(files->UploadedNames(other), QStringList({"prod3.htm"}));
    QCOMPARE(files->UploadedNames(99), QStringList());
}

void tst_UploadRecords::uploadRefusals_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("built"); // 0: no folder, 1: a folder no build finished in, 2: a complete build
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("message");
    // A host of a single space counts as no host.
    QTest::newRow("no host") << " " << "anna" << 2 << 21 << LangStr(915);
    QTest::newRow("no user") << "ftp.shop.example" << "" << 2 << 21 << LangStr(916);
    QTest::newRow("not built") << "ftp.shop.example" << "anna" << 0 << 21 << LangStr(917);
    QTest::newRow("no port") << "ftp.shop.example" << "anna" << 2 << 0 << LangStr(5205).arg(0);
    // A user name holding CR LF and a further command is refused, since FTP commands end at a line
    // break.
    QTest::newRow("a line break in the user name") << "ftp.shop.example" << "anna\r\nDELE index.htm" << 2 << 21 << LangStr(5217);
    // The real message for this row needs the site folder, which is known only inside the test, so
    // the row carries "5218" and the test replaces it.
    QTest::newRow("no complete build") << "ftp.shop.example" << "anna" << 1 << 21 << "5218";
    // When everything is in order, Refusal returns an empty string.
    QTest::newRow("all there") << "ftp.shop.example" << "anna" << 2 << 21 << QString();
}

void tst_UploadRecords::uploadRefusals()
{
    QFETCH(QString, host);
    QFETCH(QString, user);
    QFETCH(int, built);
    QFETCH(int, port);
    QFETCH(QString, message);
    TUploadSettings settings;
    settings.host = host;
    settings.userName = user;
    settings.port = port;
    const QString site = m_env.NewFolder(QStringLiteral("store/Site"));
    // The marker file is removed first, so each row starts with none. With built 2 the marker has
    // the #complete line; with built 1 it lacks it.
    QFile::remove(site + QStringLiteral("/.quorvis-build"));
    if (built == 2)
        WriteTestFile(site + QStringLiteral("/.quorvis-build"), "#quorvis-build 2\n#complete\nindex.htm\t1\n");
    else if (built == 1)
        WriteTestFile(site + QStringLiteral("/.quorvis-build"), "#quorvis-build 2\nindex.htm\t1\n");
    // With built 0, localRoot points at a folder that is never created.
    settings.localRoot = built > 0 ? site : m_env.Home() + QStringLiteral("/store/NotBuilt");
    if (message == u"5218")
        message = LangStr(5218).arg(QDir::toNativeSeparators(site));
    QCOMPARE(TSiteUpload::Refusal(settings), message);
}

QTEST_GUILESS_MAIN(tst_UploadRecords)
#include "tst_UploadRecords.moc"
