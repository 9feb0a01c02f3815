/*
 * Tests the website list and its folders without any window: folder normalising and numbering,
 * creating a website from a template archive, deleting folders, taking over an older startup list,
 * adding folders that already exist, opening websites, and building preview HTML and descriptions.
 * One TApp lives for the whole run; it is created in initTestCase from the environment's settings
 * file and is reached through m_app. Before each test, init closes any open website and clears the
 * sample flag, the StartupList and Settings keys, the Websites table and the program's folders. It
 * then makes WebSites again, so every test starts with an empty list and Website1 free. Rows fed
 * by the _data slots select each case through a kind string.
 */
#include "EQuorvisError.h"
#include "TApp.h"
#include "TGlobalResourceManager.h"
#include "TProgramFolders.h"
#include "TRecordingProgress.h"
#include "TShellState.h"
#include "TTestStore.h"
#include "TWebsites.h"
#include "TestSupport.h"
#include "WebsiteFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>

using namespace WebsiteFixtures;

// The website list and its folders without any window.
class tst_TWebsites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void normaliseFolder_data();
    void normaliseFolder();
    void newFoldersTakeTheFirstFreeNumber();
    void createExtractsTheTemplateAndListsTheWebsite();
    void failedCreationLeavesNoHalfMadeWebsite_data();
    void failedCreationLeavesNoHalfMadeWebsite();
    void deleteRemovesOnlyOwnWebsiteFolders_data();
    void deleteRemovesOnlyOwnWebsiteFolders();
    void deletingTheOpenWebsiteDetachesItsDatabase();
    void startupListIsTakenOverOnceIntoANewTable();
    void addExisting_data();
    void addExisting();
    void openingRemembersTheWebsiteAndReportsFailure();
    void openingTakesTheEarlierCartColoursOnce();
    void sampleStoreSetsItsFlagAndItsLogo();
    void previewEscapesEveryText_data();
    void previewEscapesEveryText();
    void richTextDescriptionsAreConvertedOrKept_data();
    void richTextDescriptionsAreConvertedOrKept();

private:
    // Callers append names such as "Samples" with no separator, and addExisting chops one
    // character off to reach the bare folder, so the value is expected to end in a slash.
    QString Home() const { return TProgramFolders::ProgramFolder(); }
    // Tests compare it with "Website1/" appended directly, so it also ends in a slash.
    QString Sites() const { return TWebsites::WebsitesFolder(); }
    // Starts the common database afresh, as on a first start.
    void NewCommonDatabase();

    // Declared before m_app, so it is destroyed after the app that was built from its settings
    // file.
    TTestEnvironment m_env;
    // Made once in initTestCase and dropped in cleanupTestCase; every test shares its settings and
    // databases.
    std::unique_ptr<TApp> m_app;
    // Records the messages shown during one test; the second member of each shown entry holds the
    // text, which openingRemembersTheWebsiteAndReportsFailure checks.
    std::unique_ptr<TMessageRecorder> m_messages;
    // Path of the good template archive, built once in the parent of the environment's home and
    // only read afterwards.
    QString m_template;
};

void tst_TWebsites::initTestCase()
{
    // The app is built before anything touches settings or databases, since the later calls all go
    // through it.
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    TGlobalResourceManager::Instance().SetLanguage(3081);
    // A known string is checked so that every later LangStr comparison runs against a loaded
    // language library.
    QCOMPARE(LangStr(1454), QStringLiteral("Website"));
    m_template = m_env.Home() + QStringLiteral("/../newsite.dat");
    MakeTemplate(m_template);
}

void tst_TWebsites::cleanupTestCase()
{
    // The recorder goes first, the reverse of the order in which init and initTestCase create
    // them.
    m_messages.reset();
    m_app.reset();
}

void tst_TWebsites::init()
{
    // One recorder at a time: the old one uninstalls itself.
    m_messages.reset();
    m_messages = std::make_unique<TMessageRecorder>();
    // Tests assert that nothing is open after Create, so a website left open by an earlier test
    // would break them.
    m_app->CloseDatabase();
    // openingRemembersTheWebsiteAndReportsFailure sets the flag and
    // sampleStoreSetsItsFlagAndItsLogo asserts it, so each test starts with it off.
    TShellState::SetSampleStore(false);
    // A leftover startup list would feed the next TakeOverStartupList call.
    m_app->Settings().DeleteKey(QStringLiteral("StartupList"));
    // Settings holds LastWebID, which sampleStoreSetsItsFlagAndItsLogo expects to be 0.
    m_app->Settings().DeleteKey(QStringLiteral("Settings"));
    // The rows are emptied but the table is kept, so ordinary tests run against a table that
    // already exists, in which TakeOverStartupList takes nothing.
    m_app->CommonDatabase()->Exec(QStringLiteral("DELETE FROM Websites"));
    QDir(Sites()).removeRecursively();
    QDir(Home() + QStringLiteral("Samples")).removeRecursively();
    QDir(Home() + QStringLiteral("Elsewhere")).removeRecursively();
    // WebSites is made again empty, so NewWebsiteFolder hands out Website1 first.
    QDir().mkpath(Sites());
}

void tst_TWebsites::NewCommonDatabase()
{
    // The common database is closed before its files are removed, so no open connection keeps
    // them.
    m_app->CloseCommonDatabase();
    const QString file = TProgramFolders::CommonDatabaseFile();
    // The main file goes together with its write-ahead log and shared-memory files; a leftover log
    // could bring back old rows.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix);
    // Reopening makes the file and its table afresh, which is the state in which the startup list
    // is taken over.
    QVERIFY(m_app->CommonDatabase());
}

void tst_TWebsites::normaliseFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("normal");

    QTest::newRow("adds the trailing slash") << "/srv/shops/Roses" << "/srv/shops/Roses/";
    QTest::newRow("keeps one of several") << "/srv/shops/Roses///" << "/srv/shops/Roses/";
    QTest::newRow("backslashes") << "\\srv\\shops\\Roses\\" << "/srv/shops/Roses/";
    QTest::newRow("doubled separators inside") << "/srv//shops/Roses" << "/srv/shops/Roses/";
    // Worked example: "." is dropped and "old/.." cancel out, which leaves /srv/shops/Roses with
    // one trailing slash.
    QTest::newRow("dot parts") << "/srv/./shops/old/../Roses" << "/srv/shops/Roses/";
    QTest::newRow("blanks are part of the name") << "/srv/my shops/Roses and Lilies" << "/srv/my shops/Roses and Lilies/";
    // The root keeps its single slash rather than gaining a second one.
    QTest::newRow("root") << "/" << "/";
    // An empty folder must not turn into "/".
    QTest::newRow("empty stays empty") << "" << "";
}

void tst_TWebsites::normaliseFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, normal);
    QCOMPARE(TWebsites::NormaliseFolder(folder), normal);
    // Normalising an already normal folder must return it unchanged.
    QCOMPARE(TWebsites::NormaliseFolder(normal), normal);
}

void tst_TWebsites::newFoldersTakeTheFirstFreeNumber()
{
    const QString first = TWebsites::NewWebsiteFolder();
    const QString second = TWebsites::NewWebsiteFolder();
    QCOMPARE(first, Sites() + QStringLiteral("Website1/"));
    QCOMPARE(second, Sites() + QStringLiteral("Website2/"));
    QVERIFY(QFileInfo(first).isDir());

    QVERIFY(QDir(first).removeRecursively());
    // Once Website1 has been removed, its number is free again and is handed out first.
    QCOMPARE(TWebsites::NewWebsiteFolder(), first);

    // A file of that name, or a listed website whose folder has gone, keeps its number.
    WriteTestFile(Sites() + QStringLiteral("Website3"), "not a folder");
    // Worked example: Website1 and Website2 exist, Website3 is a file and Website4 is passed in as
    // a listed folder, so 5 is the first free number.
    QCOMPARE(TWebsites::NewWebsiteFolder({Sites() + QStringLiteral("Website4/")}), Sites() + QStringLiteral("Website5/"));

    // Without a WebSites folder, it is made.
    QVERIFY(QDir(Sites()).removeRecursively());
    // Even with the parent folder gone, numbering restarts at 1 and the folder is created.
    QCOMPARE(TWebsites::NewWebsiteFolder(), first);
}

void tst_TWebsites::createExtractsTheTemplateAndListsTheWebsite()
{
    TWebsites websites;
    // Create extracts whatever archive is set here, so it must be set first.
    websites.SetTemplateArchive(m_template);

    // The progress follows the archive: its size, then a step per file.
    TRecordingProgress progress;
    // The ampersand in the name is stored as typed, as the name comparison below shows.
    const qint64 id = websites.Create(QStringLiteral("Roses & Co"), QStringLiteral("Cut flowers"), progress);
    QVERIFY(progress.maximum > 0);
    // Every step announced by the maximum must be reported, so a progress bar ends full.
    QCOMPARE(progress.stepped, progress.maximum);

    const QList<TWebsite> list = websites.List();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().id, id);
    QCOMPARE(list.first().name, QStringLiteral("Roses & Co"));
    QCOMPARE(list.first().description, QStringLiteral("Cut flowers"));
    // The folder gets the first free number and a trailing slash.
    QCOMPARE(list.first().path, Sites() + QStringLiteral("Website1/"));
    QVERIFY(QFileInfo(list.first().path + QStringLiteral("store.db")).isFile());
    QVERIFY(QFileInfo(list.first().path + QStringLiteral("HTML/images")).isDir());
    // Not opened: the merchant chooses it first.
    QVERIFY(!m_app->IsOpen());

    // The overload without a progress object gives the second website the next number.
    QCOMPARE(websites.Find(websites.Create(QStringLiteral("Lilies"), QString()))->path, Sites() + QStringLiteral("Website2/"));
}

void tst_TWebsites::failedCreationLeavesNoHalfMadeWebsite_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing template") << "missing";
    QTest::newRow("not an archive") << "garbage";
    QTest::newRow("cut-off archive") << "truncated";
    QTest::newRow("entry climbing out of the folder") << "unsafe";
    QTest::newRow("file that cannot be written") << "unwritable";
    QTest::newRow("archive without a store") << "no store";
    QTest::newRow("store that is not a database") << "bad store";
}

void tst_TWebsites::failedCreationLeavesNoHalfMadeWebsite()
{
    QFETCH(QString, kind);
    // The broken archive goes in a fresh folder so the shared template stays intact.
    const QString archive = m_env.NewFolder(QStringLiteral("templates")) + QStringLiteral("/newsite.dat");
    const QByteArray store = ReadTestFile(m_template);
    if (kind == QLatin1StringView("garbage")) {
        // Thirty bytes that begin with the ZIP local-header signature are repeated 50 times,
        // giving 1500 bytes that look like an archive but are not one.
        WriteTestFile(archive, QByteArray("PK\x03\x04 this is not what it seems", 30).repeated(50));
    } else if (kind == QLatin1StringView("truncated")) {
        // The first half of the good template gives an archive that ends part way.
        WriteTestFile(archive, store.left(store.size() / 2));
    } else if (kind == QLatin1StringView("unsafe")) {
        // The second entry would land two levels above the extraction folder.
        MakeRawArchive(archive, {{"readme.txt", "first"}, {"../../escaped.txt", "out"}});
    } else if (kind == QLatin1StringView("unwritable")) {
        // A folder stands where the store file is to go.
        MakeRawArchive(archive, {{"store.db/", {}}, {"store.db", "bytes"}});
    } else if (kind == QLatin1StringView("no store")) {
        MakeRawArchive(archive, {{"HTML/", {}}, {"readme.txt", "nothing else"}});
    } else if (kind == QLatin1StringView("bad store")) {
        // 4096 bytes of 'x' stand where the store database should be.
        MakeRawArchive(archive, {{"store.db", QByteArray(4096, 'x')}});
    }

    TWebsites websites;
    websites.SetTemplateArchive(archive);
    // Every kind must end in EQuorvisError, not in a partly listed website.
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, websites.Create(QStringLiteral("Half made"), QString()));

    QVERIFY(websites.List().isEmpty());
    // Whatever was extracted before the failure must be gone, including the numbered folder.
    QCOMPARE(Entries(Sites()), QStringList());
    QVERIFY(!QFileInfo::exists(Home() + QStringLiteral("escaped.txt")));
    // Both places the climbing entry could reach are checked.
    QVERIFY(!QFileInfo::exists(Sites() + QStringLiteral("escaped.txt")));
    // The number was not used up.
    QCOMPARE(TWebsites::NewWebsiteFolder(), Sites() + QStringLiteral("Website1/"));
}

void tst_TWebsites::deleteRemovesOnlyOwnWebsiteFolders_data()
{
    QTest::addColumn<QString>("kind");
    // The fate is carried as an int and compared as an int.
    QTest::addColumn<int>("fate");
    using F = TWebsites::TFolderFate;

    QTest::newRow("store under WebSites") << "own" << int(F::Removed);
    QTest::newRow("under WebSites without a store") << "no store" << int(F::KeptNotAWebsite);
    QTest::newRow("outside WebSites") << "outside" << int(F::KeptOutside);
    QTest::newRow("link under WebSites to a folder outside") << "link" << int(F::KeptOutside);
    QTest::newRow("path climbing out with ..") << "climbing" << int(F::KeptOutside);
    QTest::newRow("WebSites itself") << "websites" << int(F::KeptOutside);
    QTest::newRow("the program folder") << "home" << int(F::KeptOutside);
    // A listed folder that no longer exists is reported rather than treated as an error.
    QTest::newRow("folder already gone") << "gone" << int(F::Missing);
}

void tst_TWebsites::deleteRemovesOnlyOwnWebsiteFolders()
{
    QFETCH(QString, kind);
    QFETCH(int, fate);

    const QString outside = Home() + QStringLiteral("Elsewhere/Shop");
    // This website outside WebSites exists in every row and must survive all of them.
    TTestStore::MakeWebsite(outside, QStringLiteral("Elsewhere"));
    // Another website under WebSites, which must survive whatever happens.
    const QString neighbour = Sites() + QStringLiteral("Website9");
    TTestStore::MakeWebsite(neighbour, QStringLiteral("Neighbour"));

    QString path;
    // By default the outside store must stay; the own row clears this to demand that the whole
    // folder is gone instead.
    QString mustStay = outside + QStringLiteral("/store.db");
    if (kind == QLatin1StringView("own")) {
        path = Sites() + QStringLiteral("Website1");
        TTestStore::MakeWebsite(path, QStringLiteral("Own"));
        mustStay.clear();
    } else if (kind == QLatin1StringView("no store")) {
        path = Sites() + QStringLiteral("Website1");
        QDir().mkpath(path);
        WriteTestFile(path + QStringLiteral("/notes.txt"), "the merchant's notes");
        // A folder under WebSites without a store keeps the merchant's files.
        mustStay = path + QStringLiteral("/notes.txt");
    } else if (kind == QLatin1StringView("outside")) {
        path = outside;
    } else if (kind == QLatin1StringView("link")) {
        path = Sites() + QStringLiteral("Website1");
        // The link lies under WebSites but points outside, so deleting must not follow it into
        // Elsewhere.
        QVERIFY(QFile::link(outside, path));
    } else if (kind == QLatin1StringView("climbing")) {
        // The path starts under WebSites but rises two levels from Website9 and ends in the
        // outside shop.
        path = Sites() + QStringLiteral("Website9/../../Elsewhere/Shop");
    } else if (kind == QLatin1StringView("websites")) {
        path = Sites();
        // Deleting WebSites itself would also take the neighbour, so its store is what must stay.
        mustStay = neighbour + QStringLiteral("/store.db");
    } else if (kind == QLatin1StringView("home")) {
        path = Home();
        mustStay = neighbour + QStringLiteral("/store.db");
    } else {
        // The gone row lists Website1 without ever creating it.
        path = Sites() + QStringLiteral("Website1");
    }
    // Stored as written: older lists were not normalised.
    TDatabase& common = *m_app->CommonDatabase();
    // The path is bound as parameter ?1, so odd characters in it need no quoting.
    common.Exec(QStringLiteral("INSERT INTO Websites (vchBusinessName, vchBusinessDesc, vchPath) VALUES ('Doomed', '', ?1)"), {path});
    const qint64 id = common.LastInsertRowId();

    TWebsites websites;
    const TWebsites::TDeleteResult result = websites.Delete(id);
    // The fate explains what became of the folder, while the row itself is removed in every case.
    QCOMPARE(int(result.folder), fate);
    QVERIFY(!websites.Find(id));
    // init closed any open website, so none can be closed here.
    QVERIFY(!result.closedOpenWebsite);
    if (mustStay.isEmpty())
        QVERIFY(!QFileInfo::exists(path));
    else
        QVERIFY2(QFileInfo(mustStay).isFile(), qPrintable(mustStay));
    // Whatever the row, the outside and neighbour stores are still there.
    QVERIFY(QFileInfo(outside + QStringLiteral("/store.db")).isFile());
    QVERIFY(QFileInfo(neighbour + QStringLiteral("/store.db")).isFile());
}

void tst_TWebsites::deletingTheOpenWebsiteDetachesItsDatabase()
{
    TWebsites websites;
    websites.SetTemplateArchive(m_template);
    const qint64 id = websites.Create(QStringLiteral("Open Shop"), QString());
    const qint64 other = websites.Create(QStringLiteral("Other Shop"), QString());
    QVERIFY(websites.Open(id));
    QVERIFY(TWebsites::IsOpenWebsite(*websites.Find(id)));
    // Only the website that was opened is reported as open.
    QVERIFY(!TWebsites::IsOpenWebsite(*websites.Find(other)));

    // Deleting another website leaves the open one alone.
    QVERIFY(!websites.Delete(other).closedOpenWebsite);
    QVERIFY(m_app->IsOpen());

    // Deleting the open website closes it first, which the result reports, and then removes its
    // folder.
    const TWebsites::TDeleteResult result = websites.Delete(id);
    QVERIFY(result.closedOpenWebsite);
    QCOMPARE(result.folder, TWebsites::TFolderFate::Removed);
    QVERIFY(!m_app->IsOpen());
    QVERIFY(!QFileInfo::exists(Sites() + QStringLiteral("Website1")));
    QVERIFY(websites.List().isEmpty());
}

void tst_TWebsites::startupListIsTakenOverOnceIntoANewTable()
{
    const QString florist = Home() + QStringLiteral("Elsewhere/Florist");
    const QString nameless = Home() + QStringLiteral("Elsewhere/Nameless");
    TTestStore::MakeWebsite(florist, QStringLiteral("Tolvane Florist"), QStringLiteral("Flowers for every day"));
    TTestStore::MakeWebsite(nameless, QStringLiteral("   "), QStringLiteral("No name given"));
    TUserSettings& settings = m_app->Settings();
    // Each folder is written as an entry name under StartupList with an empty value; this one is
    // padded with blanks.
    settings.Write(QStringLiteral("StartupList"), QStringLiteral("  ") + florist + QStringLiteral("  "), QString());
    // This folder does not exist, so it is not taken over.
    settings.Write(QStringLiteral("StartupList"), Home() + QStringLiteral("Elsewhere/Gone"), QString());
    // The backslash form with a trailing separator must come out normalised.
    settings.Write(QStringLiteral("StartupList"), QString(nameless).replace(u'/', u'\\') + u'\\', QString());

    // A table that was there before takes nothing over.
    m_app->CloseCommonDatabase();
    // Reopening the existing file keeps its table, and a table that was already there takes
    // nothing over.
    QVERIFY(m_app->CommonDatabase());
    TWebsites websites;
    QCOMPARE(websites.TakeOverStartupList(), 0);
    QVERIFY(websites.List().isEmpty());

    NewCommonDatabase();
    // Two of the three entries are taken over; the missing Gone folder is skipped.
    QCOMPARE(websites.TakeOverStartupList(), 2);
    QList<TWebsite> list = websites.List();
    QCOMPARE(list.size(), 2);
    // The rows are sorted by path because the order of List is not relied on.
    std::sort(list.begin(), list.end(), [](const TWebsite& a, const TWebsite& b) { return a.path < b.path; });
    QCOMPARE(list.at(0).path, florist + u'/');
    QCOMPARE(list.at(0).name, QStringLiteral("Tolvane Florist"));
    QCOMPARE(list.at(0).description, QStringLiteral("Flowers for every day"));
    QCOMPARE(list.at(1).path, nameless + u'/');
    // A name made only of blanks becomes this placeholder, while the description still comes from
    // the store.
    QCOMPARE(list.at(1).name, QStringLiteral("Untitled -------"));
    QCOMPARE(list.at(1).description, QStringLiteral("No name given"));

    // Once only, also after the merchant deleted them all.
    QCOMPARE(websites.TakeOverStartupList(), 0);
    websites.Delete(list.at(0).id);
    websites.Delete(list.at(1).id);
    // Deleting every row does not make the list eligible for another takeover.
    QCOMPARE(websites.TakeOverStartupList(), 0);
    QVERIFY(websites.List().isEmpty());
    // The folders outside the program's own stay.
    QVERIFY(QFileInfo(florist + QStringLiteral("/store.db")).isFile());
}

void tst_TWebsites::addExisting_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("refusal");

    // "@" stands for the program folder without its trailing slash and is replaced in addExisting.
    const QString shop = QStringLiteral("@/Elsewhere/Shop");
    QTest::newRow("a new folder") << "@/Elsewhere/Other" << false << "";
    QTest::newRow("the listed folder") << shop << true << "";
    QTest::newRow("listed, with more slashes") << "@/Elsewhere//Shop///" << true << "";
    QTest::newRow("listed, with backslashes") << "@\\Elsewhere\\Shop" << true << "";
    QTest::newRow("listed, through a link") << "@/Elsewhere/ShopLink" << true << "";
    // The refusal column holds the language string number as text; an empty value means the folder
    // is accepted.
    QTest::newRow("a folder without a store") << "@/Elsewhere/Empty" << false << "1392";
    QTest::newRow("a folder that is not there") << "@/Elsewhere/Nowhere" << false << "1392";
}

void tst_TWebsites::addExisting()
{
    QFETCH(QString, chosen);
    QFETCH(bool, listed);
    QFETCH(QString, refusal);
    const QString base = Home() + QStringLiteral("Elsewhere");
    // Home() ends in a slash and each row starts "@/", so the slash is chopped to avoid doubling
    // it.
    chosen.replace(QStringLiteral("@"), Home().chopped(1));

    TTestStore::MakeWebsite(base + QStringLiteral("/Shop"), QStringLiteral("Shop"));
    TTestStore::MakeWebsite(base + QStringLiteral("/Other"), QString(), QStringLiteral("Other's description"));
    QDir().mkpath(base + QStringLiteral("/Empty"));
    // ShopLink points at Shop, so choosing it must be seen as the listed folder.
    QVERIFY(QFile::link(base + QStringLiteral("/Shop"), base + QStringLiteral("/ShopLink")));

    TWebsites websites;
    // Shop is listed before the row's folder is tried, so duplicates can be detected.
    const qint64 shopId = websites.AddExisting(base + QStringLiteral("/Shop")).id;
    QVERIFY(shopId > 0);

    if (!refusal.isEmpty()) {
        try {
            // Refused folders throw, and the message must be the language string named by the row.
            websites.AddExisting(chosen);
            QFAIL("the folder was listed");
        } catch (const EQuorvisError& e) {
            QCOMPARE(e.Message(), LangStr(refusal.toInt()));
        }
        // A refused folder adds no row.
        QCOMPARE(websites.List().size(), 1);
        return;
    }
    const TWebsites::TAddResult result = websites.AddExisting(chosen);
    QCOMPARE(result.alreadyListed, listed);
    QCOMPARE(websites.List().size(), listed ? 1 : 2);
    if (listed) {
        // A duplicate, however it is written, returns the existing id instead of a new row.
        QCOMPARE(result.id, shopId);
    } else {
        const TWebsite added = *websites.Find(result.id);
        // The stored path is the normalised form of what was chosen.
        QCOMPARE(added.path, TWebsites::NormaliseFolder(chosen));
        QCOMPARE(added.name, QStringLiteral("Untitled -------"));
        // The name is empty in Other's store, so the placeholder name is used, but the description
        // is read from the store.
        QCOMPARE(added.description, QStringLiteral("Other's description"));
    }
}

void tst_TWebsites::openingRemembersTheWebsiteAndReportsFailure()
{
    TWebsites websites;
    websites.SetTemplateArchive(m_template);
    const qint64 id = websites.Create(QStringLiteral("Shop"), QString());
    // The flag is set beforehand to show that opening an ordinary website clears it.
    TShellState::SetSampleStore(true);
    QVERIFY(websites.Open(id));
    QVERIFY(m_app->IsOpen());
    QVERIFY(!TShellState::SampleStore());
    QCOMPARE(m_app->CurrentWebsiteFolder(), Sites() + QStringLiteral("Website1/"));
    QCOMPARE(TWebsites::LastWebID(), id);
    // The id is also saved as LastWebID under Settings in the settings file.
    QCOMPARE(m_app->ReadSetting(QStringLiteral("Settings"), QStringLiteral("LastWebID")), QString::number(id));
    QVERIFY(m_messages->shown.isEmpty());

    // A folder that lost its store stays listed; the open website was let go.
    const qint64 broken = websites.Create(QStringLiteral("Broken"), QString());
    // The store is removed, so opening fails while the folder is still listed.
    QVERIFY(QFile::remove(websites.Find(broken)->path + QStringLiteral("store.db")));
    QVERIFY(!websites.Open(broken));
    // The earlier website was closed before the failed attempt.
    QVERIFY(!m_app->IsOpen());
    QCOMPARE(m_messages->shown.size(), 1);
    // Exactly one message is shown, and it starts with the failure text.
    QVERIFY(m_messages->shown.first().second.startsWith(LangStr(1338)));
    QVERIFY(websites.Find(broken));
}

void tst_TWebsites::openingTakesTheEarlierCartColoursOnce()
{
    TWebsites websites;
    websites.SetTemplateArchive(m_template);
    const qint64 id = websites.Create(QStringLiteral("Shop"), QString());
    const QString store = websites.Find(id)->path + QStringLiteral("store.db");
    {
        // The connection lives only inside this block, so it is closed before Open.
        auto db = TDatabase::Open(store, TDatabase::OpenMode::OpenExisting);
        // MerchantID 77 selects the settings key below, and TitleColor is cleared.
        db->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantID = 77, TitleColor = NULL"));
    }
    // Where an earlier release kept the cart's colours.
    const QString key = QStringLiteral("PlugIns\\Standard\\77\\Colors");
    m_app->Settings().Write(key, QStringLiteral("TitleColor"), QStringLiteral("clMaroon"));
    m_app->Settings().Write(key, QStringLiteral("CellColor"), QStringLiteral("$00E1FFFF"));
    QVERIFY(websites.Open(id));
    QVERIFY(m_messages->shown.isEmpty());
    // Each call opens a new connection, so it reads what Open saved to the file.
    auto colours = [&store] {
        auto db = TDatabase::Open(store, TDatabase::OpenMode::OpenExisting);
        // In SQL a NULL joined with || makes the whole result NULL, so one matching string proves
        // that all four colours are set.
        return TTestStore::Column(*db, QStringLiteral("SELECT TitleColor || ' ' || TitleFontColor || ' ' || CellColor || ' ' || "
                                                      "CellFontColor FROM MerchantSettings"));
    };
    // The maroon title and the cell colour come from the two settings written above.
    QCOMPARE(colours(), QStringList({QStringLiteral("#800000 #ffffff #ffffe1 #000000")}));
    // Taken once: the merchant's own choice afterwards stays.
    m_app->Settings().Write(key, QStringLiteral("TitleColor"), QStringLiteral("clLime"));
    QVERIFY(websites.Open(id));
    QCOMPARE(colours(), QStringList({QStringLiteral("#800000 #ffffff #ffffe1 #000000")}));
}

void tst_TWebsites::sampleStoreSetsItsFlagAndItsLogo()
{
    // init removed Samples, so no sample store exists yet.
    QVERIFY(!TWebsites::SampleStoreExists());
    const QString sample = Home() + QStringLiteral("Samples/Flowers Tolvane");
    TTestStore::MakeWebsite(sample, QStringLiteral("Flowers Tolvane"));
    QVERIFY(TWebsites::SampleStoreExists());
    // The folder is reported with a trailing slash.
    QCOMPARE(TWebsites::SampleStoreFolder(), sample + u'/');

    QVERIFY(TWebsites::OpenSampleStore());
    QVERIFY(TShellState::SampleStore());
    QCOMPARE(m_app->CurrentWebsiteFolder(), sample + u'/');
    // Saved: another connection sees it.
    m_app->CloseDatabase();
    auto db = TDatabase::Open(sample + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    // Opening the sample writes the logo path into its store.
    QCOMPARE(db->Scalar(QStringLiteral("SELECT MerchantLogoLocation FROM MerchantSettings")).toString(),
             sample + QStringLiteral("/Images/logo.gif"));
    // The sample is not remembered as the last website.
    QCOMPARE(TWebsites::LastWebID(), 0);
}

void tst_TWebsites::previewEscapesEveryText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");
    // expected lists texts that must appear and absent lists texts that must not.
    QTest::addColumn<QStringList>("absent");

    // The name appears in bold and its markup only as entities.
    QTest::newRow("script in the name") << "<script>alert('x')</script>" << "" << "/srv/a/"
                                        << QStringList{"<b>&lt;script&gt;alert('x')&lt;/script&gt;</b>"} << QStringList{"<script"};
    QTest::newRow("markup in the description") << "Shop" << "<img src=x onerror=alert(1)> & more"
                                               << "/srv/a/" << QStringList{"&lt;img src=x onerror=alert(1)&gt; &amp; more"}
                                               << QStringList{"<img"};
    // Both Windows and Unix line breaks become "<br>" followed by a newline.
    QTest::newRow("line breaks of the description") << "Shop" << "first\r\nsecond\nthird" << "/srv/a/"
                                                    << QStringList{"first<br>\nsecond<br>\nthird"} << QStringList{};
    // Quotes become &quot;, and the path is escaped inside the Database Path line.
    QTest::newRow("quotes and the path") << "\"Best\" Roses" << "" << "/srv/<odd> & \"path\"/"
                                         << QStringList{"&quot;Best&quot; Roses", "<b>Database Path :&nbsp</b>/srv/&lt;odd&gt; &amp; &quot;path&quot;/</font>"}
                                         << QStringList{"<odd>"};
    // Placeholder-like text in the name or description is escaped, so it is never filled in as a
    // placeholder.
    QTest::newRow("tag-like text is not filled again") << "<#Path>" << "<#BusinessName>" << "/srv/a/"
                                                       << QStringList{"<b>&lt;#Path&gt;</b>", "&lt;#BusinessName&gt;"}
                                                       << QStringList{};
}

void tst_TWebsites::previewEscapesEveryText()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, path);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);

    const QString html = TWebsites::PreviewHtml(name, description, path);
    // The page frame uses CRLF line endings.
    QVERIFY(html.startsWith(QStringLiteral("<HTML>\r\n<body bgcolor = \"#E8E9FD\">\r\n")));
    QVERIFY(html.contains(QStringLiteral("<font face=\"verdana\" size=\"1\"><u>Merchant Details</u>:</font>")));
    QVERIFY(html.trimmed().endsWith(QStringLiteral("</body>\r\n</HTML>")));
    // No placeholder of the template may be left unfilled, and no user text can bring one back.
    QVERIFY(!html.contains(QStringLiteral("<#")));
    for (const QString& text : expected)
        QVERIFY2(html.contains(text), qPrintable(text + QStringLiteral("\n---\n") + html));
    for (const QString& text : absent)
        QVERIFY2(!html.contains(text), qPrintable(text + QStringLiteral("\n---\n") + html));
}

void tst_TWebsites::richTextDescriptionsAreConvertedOrKept_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("contains");
    QTest::addColumn<bool>("unchanged");

    // The ampersand in the rich text must come out escaped in the result.
    QTest::newRow("rich text") << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\b Fresh\\b0  flowers & more\\par}" << "Fresh" << false;
    // Text that is not rich text is returned exactly, with its angle brackets left as they are.
    QTest::newRow("plain text is kept") << "Fresh flowers <daily>" << "Fresh flowers <daily>" << true;
}

void tst_TWebsites::richTextDescriptionsAreConvertedOrKept()
{
    QFETCH(QString, text);
    QFETCH(QString, contains);
    QFETCH(bool, unchanged);
    const QString description = TWebsites::DescriptionFromRtf(text);
    QVERIFY2(description.contains(contains), qPrintable(description));
    // Equality tells whether the text was converted or kept.
    QCOMPARE(description == text, unchanged);
    if (!unchanged) {
        QVERIFY(!description.contains(QStringLiteral("rtf1")));
        QVERIFY(description.contains(QStringLiteral("&amp;")));
    }
}

QTEST_GUILESS_MAIN(tst_TWebsites)
#include "tst_TWebsites.moc"
