// Websites of the earlier releases imported into new websites made from the
// shipped template: the rows each release gives, what is logged, and what a
// failure leaves behind.
#include "TApp.h"
#include "TDatabase.h"
#include "TEarlierFileWriter.h"
#include "TEarlierWebsites.h"
#include "TGlobalResourceManager.h"
#include "TParadoxFixture.h"
#include "TParadoxHeader.h"
#include "TProgramFolders.h"
#include "TRecordingProgress.h"
#include "TStoreRecordClasses.h"
#include "TVyoImport.h"
#include "TWebsiteImport.h"
#include "TWebsites.h"
#include "TZipArchive.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QtTest>

#include <functional>
#include <memory>

using W = TEarlierFileWriter;
using MakeFn = std::function<QString(const QString& folder)>;
// Registered so QTest::addColumn and QFETCH can carry the std::function in a data row. A MakeFn
// builds an earlier-release website in the given folder and returns the path of its source file;
// WithPictures then writes beside that file.
Q_DECLARE_METATYPE(MakeFn)
// Spoils a website: its source folder and the new website's folder are given.
using SpoilFn = std::function<void(const QString& source, const QString& website)>;
// Registered for the same reason as MakeFn, so the rows of lateFailureLeavesTheTemplatesStore_data
// can each carry their own way of spoiling.
Q_DECLARE_METATYPE(SpoilFn)

namespace {

// Aborts the whole run with qFatal when a fixture cannot be written completely. A test never goes
// on with a half-written source website, which would fail later for a reason unrelated to the
// import.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    // QFile::open does not create folders, so nested fixture paths such as
    // "images/thumbs/rose_sml.jpg" need their parent folders made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Comparing the written count with the size also catches a short write, not only a failed
    // open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A file that cannot be opened reads as an empty QByteArray. An expected content such as "rose"
// then fails the comparison at the test's own check rather than here.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under the folder, relative to it.
QStringList Files(const QString& folder)
{
    // Hidden files are included, so a dot-file such as ".keep" in the template's Images folder is
    // listed; vyoTolvaneAgainstExpectedRows removes it before comparing.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // Sorted so before-and-after lists and expected lists compare equal regardless of the order
    // the iterator walks the folders.
    files.sort();
    return files;
}

// A vyoTolvane website with settings in every section the import reads.
QString VyoTolvane(const QString& folder, const QString& registration = QStringLiteral("AB-12"))
{
    // The base website comes from TEarlierWebsites. Its source file is then written over by the
    // writer below, which adds the settings sections, while the folder's other files stay as made.
    const QString source = TEarlierWebsites::VyoTolvane(folder);
    // Each section follows the same call shape: Section, BeginObject, its properties, End, End,
    // ComponentEnd. The lone ComponentEnd after the last section closes the whole stream before
    // Save.
    W w;
    w.Signature().BeginObject("TQuorvis_Tlv", "Quorvis").Property("WWWTitle").String("Rose Garden Tlv");
    // Every dirty flag is written as false. vyoTolvaneAgainstExpectedRows can then expect
    // ServerUpdated 0 with nothing marked dirty.
    for (const char* dirty : {"SrvRegistrationDirty", "SrvShoppingCartDirty", "SrvTaxationDirty", "SrvFreightDirty",
                              "SrvPromotionDirty", "SrvWorkflowDirty", "SrvCheckoutProcessDirty"})
        w.Property(QLatin1String(dirty)).Boolean(false);
    // The same number initTestCase passes to SetLanguage; it is expected back unchanged as
    // MerchantSettings.LanguageID.
    w.Property("ServerLanguage").Integer(3081).End().End();
    // The default registration "AB-12" is no number, so the expected MerchantID is 0. WebsiteName
    // becomes both the import's WebSiteDescription and the expected CartTitleText.
    w.Section("CompanyInfo", "TCompanyInfo").BeginObject("TCompanyInfo", "Company")
        .Property("BusinessName").String("Rose & Co")
        .Property("WebsiteName").String("Roses online")
        .Property("ZipCode").String("3065")
        .Property("RegistrationID").String(registration)
        .End().End().ComponentEnd();
    // Host alone gives the FTPSites row expected in vyoTolvaneAgainstExpectedRows, with port 21
    // though no port is written here.
    w.Section("ISP", "TISP").BeginObject("TISP", "ISP1")
        .Property("HostName").String("ftp.example.net")
        .Property("Login").String("rose")
        .Property("Password").String("secret")
        .End().End().ComponentEnd();
    // The two accepted payments give the expected PaymentMethods rows 1 and 4. The empty middle
    // line of ListAcceptedCC is dropped, leaving Visa and Mastercard. The colours come back with
    // their low byte first: 0x0000FF is expected as "#ff0000", and 0x123456 as "#563412".
    w.Section("ShoppingCart", "TShoppingCart").BeginObject("TShoppingCart", "Cart")
        .Property("AcceptCreditCardManual").Boolean(true)
        .Property("AcceptCheque").Boolean(true)
        .Property("CreditCardInstruction").String("Cards by phone")
        .Property("ListAcceptedCC").Lines({"Visa", "", "Mastercard"})
        .Property("TitleColor").Integer(0x0000FF)
        .Property("CellColor").Integer(0x123456)
        .End().End().ComponentEnd();
    // BGColor 0x00FF00 is expected in ChkoutBkColor as "00ff00", without a '#'. The two
    // description lines are expected joined by CRLF in DetailedMercDesc.
    w.Section("CheckoutProcess", "TCheckoutProcess").BeginObject("TCheckoutProcess", "Checkout")
        .Property("BGColor").Integer(0x00FF00)
        .Property("MerchantDescription").Lines({"Roses", "since 1920"})
        .End().End().ComponentEnd();
    // Both values are expected unchanged: mode 3 as DefaultFreightMode, and 55000 as
    // InitialFreightCharge.
    w.Section("Freight", "TFreight").BeginObject("TFreight", "Freight")
        .Property("FreightMode").Integer(3)
        .Property("Local").Currency(55000)
        .End().End().ComponentEnd();
    // Closes the stream opened by Signature; without it the saved source would end inside the last
    // section.
    w.ComponentEnd();
    if (!w.Save(source))
        qFatal("cannot write %s", qPrintable(source));
    // about.htm is copied as the one additional page. The lower-case "images" folder, with its
    // "thumbs" subfolder, must be found and copied into the website's "Images".
    WriteFile(QDir(folder).filePath(QStringLiteral("about.htm")), "<html><body>About</body></html>");
    WriteFile(QDir(folder).filePath(QStringLiteral("images/rose_large.jpg")), "large rose");
    WriteFile(QDir(folder).filePath(QStringLiteral("images/thumbs/rose_sml.jpg")), "small rose");
    return source;
}

// Pictures under "Res" (in other letter case) for the releases 2.01 to 3.02.
QString WithPictures(const QString& source)
{
    // The pictures go beside the source file, whatever folder the MakeFn chose. "RES" is written
    // in capitals so the import's letter-case matching of the picture folder is exercised.
    const QString folder = QFileInfo(source).absolutePath();
    WriteFile(folder + QStringLiteral("/RES/rose.jpg"), "rose");
    WriteFile(folder + QStringLiteral("/RES/Sub/leaf.gif"), "leaf");
    return source;
}

} // namespace

// Each test builds source websites under the home's "sources" folder and usually opens a fresh
// website made from the shipped template. It then runs an import into that website and checks the
// open store's rows through Rows and Value, plus the files, warnings and log the import leaves.
class tst_VyoImport : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once before everything; init and cleanup run around every test function,
    // and around every row of a data-driven one.
    void initTestCase();
    void init();
    void cleanup();

    void unknownSourceIsRefusedBeforeAnything();
    void releasesBeforeVyoTolvane_data();
    void releasesBeforeVyoTolvane();
    void freightPerProductGivesModeFourAndNoRange();
    void release201ReadsEveryProductRecord();
    void release201WithoutCategoriesAndInWindows1252();
    void release302PagesReplacedOnlyWhenOldRowsExist();
    void pageFilesOutsideTheSourceFolderAreNotCopied();
    void vyoTolvaneAgainstExpectedRows();
    void orphanRowsAreLoggedAndSkipped();
    void lateFailureLeavesTheTemplatesStore_data();
    void lateFailureLeavesTheTemplatesStore();
    void linksUnderResAreNotFollowed();
    void windows1252TextsAndDamagedSectionsAreRead();
    void damagedProductBlockIsSaidLoudly();
    void sequenceListsImportedAndFailedAndSkipsUnknown();
    void websiteThatCannotBeMadeIsSkipped();
    void progressThatStopsTheImportLeavesNothing();

private:
    // A new website from the shipped template, opened.
    QString OpenNewWebsite();
    // Dereferences the open database as is, so a website must be open first, through
    // OpenNewWebsite or TWebsites::OpenFolder.
    TDatabase& Store() { return *m_app->Database(); }
    // Every column comes back as text, so expectations compare strings such as "125000" or "2.5"
    // rather than numbers.
    QList<QStringList> Rows(const QString& sql);
    // The first column of the first row. An empty result gives an empty string, because
    // QList::value returns a default-constructed value when out of range.
    QString Value(const QString& sql) { return Rows(sql).value(0).value(0); }
    QByteArray HashStore();
    // Under the home's "sources" folder, which init removes before each test. An empty name gives
    // the folder itself, which unknownSourceIsRefusedBeforeAnything uses as "a folder picked
    // instead of a file".
    QString Source(const QString& name) const { return m_env.Home() + QStringLiteral("/sources/") + name; }

    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    // Made anew for every test in init. damagedProductBlockIsSaidLoudly reads its shown messages,
    // so it must only hold what the current test caused.
    std::unique_ptr<TMessageRecorder> m_messages;
    QString m_folder;
};

void tst_VyoImport::initTestCase()
{
    // One application for the whole run, built on the test environment's settings file. The
    // language and the store record classes are set up once, before any test opens a store.
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    TGlobalResourceManager::Instance().SetLanguage(3081);
    RegisterStoreRecordClasses();

    // scripts/screenshot pictures an import of these websites:
    // QUORVIS_WRITE_EARLIER_WEBSITES=<folder> tst_VyoImport unknownSourceIsRefusedBeforeAnything
    // writes a 2.01 website, a vyoTolvane website and one whose last table is
    // damaged, and lists their source files in <folder>/sources.txt.
    const QString websites = qEnvironmentVariable("QUORVIS_WRITE_EARLIER_WEBSITES");
    // Without the variable, the run only prepares the application and the tests proceed as usual.
    if (websites.isEmpty())
        return;
    QDir root(websites);
    // A failed QVERIFY here stops initTestCase and with it every test in the run.
    for (const char* name : {"Rose Garden 2.01", "Rose Garden", "Tulip Corner"})
        QVERIFY(root.mkpath(QLatin1String(name)));
    // "Tulip Corner" gets the same damage as the "the last table damaged" row of
    // lateFailureLeavesTheTemplatesStore: WorkFlow.db replaced by 3000 'x' bytes.
    const QString broken = TEarlierWebsites::VyoTolvane(root.filePath(QStringLiteral("Tulip Corner")));
    WriteFile(QFileInfo(broken).absolutePath() + QStringLiteral("/WWWdb/WorkFlow.db"), QByteArray(3000, 'x'));
    // The false argument gives the 2.01 catalogue, as the "2.01" row of
    // releasesBeforeVyoTolvane_data shows.
    const QStringList sources{TEarlierWebsites::Catalogue(root.filePath(QStringLiteral("Rose Garden 2.01")), false),
                              TEarlierWebsites::VyoTolvane(root.filePath(QStringLiteral("Rose Garden"))), broken};
    // One source path per line, with a newline after the last, so a reader of sources.txt gets
    // three complete lines.
    WriteFile(root.filePath(QStringLiteral("sources.txt")), sources.join(QLatin1Char('\n')).toUtf8() + '\n');
}

// Returns the program to having no websites. The open store is closed, the common Websites list
// and the remembered imported sources are emptied, and the websites and sources folders are
// removed. The closing comes first, so the open website's folder is not in use when it is deleted.
void tst_VyoImport::init()
{
    // The old recorder is destroyed before the new one is made, so two recorders never exist at
    // the same time.
    m_messages.reset();
    m_messages = std::make_unique<TMessageRecorder>();
    m_app->CloseDatabase();
    m_app->CommonDatabase()->Exec(QStringLiteral("DELETE FROM Websites"));
    m_app->Settings().DeleteKey(QStringLiteral("Imported Files"));
    QDir(TWebsites::WebsitesFolder()).removeRecursively();
    QDir(m_env.Home() + QStringLiteral("/sources")).removeRecursively();
}

// Closes whatever store the test left open, including one a failing check left behind, before init
// of the next test deletes its folder.
void tst_VyoImport::cleanup()
{
    m_app->CloseDatabase();
}

// Unpacks the shipped template into a new website folder and opens it; failing to open aborts the
// run. The tests join the returned folder straight to names, as in folder + "Log.txt", so it ends
// with a separator. A second call opens another fresh website, and later queries go to that one.
QString tst_VyoImport::OpenNewWebsite()
{
    const QString folder = TWebsites::NewWebsiteFolder();
    TZipArchive::Extract(TProgramFolders::ShippedData() + QStringLiteral("/newsite.dat"), folder);
    if (!TWebsites::OpenFolder(folder))
        qFatal("cannot open %s", qPrintable(folder));
    m_folder = folder;
    return folder;
}

// Steps the statement to its end and turns each column to text with QVariant::toString.
QList<QStringList> tst_VyoImport::Rows(const QString& sql)
{
    QList<QStringList> rows;
    TStatement statement(Store(), sql);
    while (statement.Step()) {
        QStringList row;
        for (int i = 0; i < statement.ColumnCount(); ++i)
            row.append(statement.Value(i).toString());
        rows.append(row);
    }
    return rows;
}

// A SHA-256 over every table's name followed by its rows, in TableNames order. Two equal hashes
// mean no table gained, lost or changed a row. Hashing the name too means rows moved to another
// table also change the result.
QByteArray tst_VyoImport::HashStore()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& table : Store().TableNames()) {
        hash.addData(table.toUtf8());
        Store().HashRows(table, hash);
    }
    return hash.result();
}

// The constructor alone must throw EInvalidWebsiteError for a file of no known release; QFAIL is
// reached only if it does not. The same file through TWebsiteImport must then be skipped before
// any website folder or list entry is made.
void tst_VyoImport::unknownSourceIsRefusedBeforeAnything()
{
    WriteFile(Source(QStringLiteral("notes.txt")), "Not a website.\r\n");
    try {
        TVyoImport import(Source(QStringLiteral("notes.txt")));
        QFAIL("an unknown source was taken");
    } catch (const EInvalidWebsiteError& error) {
        QCOMPARE(error.Message(), LangStr(1543));
    }
    TWebsites websites;
    const TWebsiteImport::TOutcome outcome = TWebsiteImport(websites).Import(Source(QStringLiteral("notes.txt")));
    QCOMPARE(outcome.result, TWebsiteImport::TResult::Skipped);
    QCOMPARE(outcome.message, LangStr(1543));
    QVERIFY(outcome.folder.isEmpty());
    QVERIFY(!QFileInfo::exists(TWebsites::WebsitesFolder() + QStringLiteral("Website1")));
    QVERIFY(websites.List().isEmpty());

    // A path typed wrong, and a folder picked instead of a file, are said to be
    // missing rather than of no known release.
    for (const QString& path : {Source(QStringLiteral("shopp.qvs")), Source(QString())}) {
        const TWebsiteImport::TOutcome missing = TWebsiteImport(websites).Import(path);
        QCOMPARE(missing.result, TWebsiteImport::TResult::Skipped);
        QVERIFY2(missing.message.startsWith(LangStr(6061).section(QLatin1Char('%'), 0, 0)), qPrintable(missing.message));
        QVERIFY(!QFileInfo::exists(TWebsites::WebsitesFolder() + QStringLiteral("Website1")));
    }
    QVERIFY(websites.List().isEmpty());
}

// One row per earlier release. "products" is the expected Products count, "host" and "port" the
// expected FTP site, and "plain" the number of descriptions expected in the log as not rich text.
void tst_VyoImport::releasesBeforeVyoTolvane_data()
{
    QTest::addColumn<MakeFn>("make");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("products");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    // Descriptions that are no rich text: logged, stored as they are.
    QTest::addColumn<int>("plain");

    // The second argument selects between the 2.01 and 2.03 catalogue, which differ in their
    // product count: 2 against 3.
    QTest::newRow("2.01") << MakeFn([](const QString& f) { return TEarlierWebsites::Catalogue(f, false); })
                          << "Rose Garden" << 2 << "ftp.example.net" << "21" << 2;
    QTest::newRow("2.03") << MakeFn([](const QString& f) { return TEarlierWebsites::Catalogue(f, true); })
                          << "Rose Garden" << 3 << "ftp.example.net" << "21" << 2;
    QTest::newRow("2.04") << MakeFn(TEarlierWebsites::Release204) << "Rose Garden 2.04" << 3 << "ftp.example.net"
                          << "21" << 2;
    QTest::newRow("3.02") << MakeFn(TEarlierWebsites::Release302) << "Rose Garden 3.02" << 3 << "ftp.example.net"
                          << "2121" << 2;
}

void tst_VyoImport::releasesBeforeVyoTolvane()
{
    QFETCH(MakeFn, make);
    QFETCH(QString, name);
    QFETCH(int, products);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(int, plain);
    // Pictures are added only after the release's own files exist, and the list of source files is
    // taken after both. The last check then proves the import wrote nothing into the source
    // folder.
    const QString source = WithPictures(make(Source(QStringLiteral("shop"))));
    const QStringList sourceFiles = Files(Source(QStringLiteral("shop")));
    const QString folder = OpenNewWebsite();

    // Records what the import reports: whether it started, its captions, how often it finished,
    // and the last position and maximum.
    TRecordingProgress progress;
    TVyoImport import(source);
    QVERIFY(import.Import(progress));
    QCOMPARE(import.WebSiteName(), name);
    QVERIFY(progress.started);
    QCOMPARE(progress.captions.value(0), LangStr(1561));
    // Exactly one finish for one import; a second would mean the end was reported twice.
    QCOMPARE(progress.finished, 1);
    // The position must have moved and must not pass the maximum.
    QVERIFY(progress.position > 0 && progress.position <= progress.maximum);

    // " roses " and "Roses" are one category, named as first read.
    QCOMPARE(Rows(QStringLiteral("SELECT CategoryName, ParentCategory FROM Categories ORDER BY CAST(CategoryID AS INTEGER)")),
             (QList<QStringList>{{"Roses", "0"}, {"Tulips", "0"}}));
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM Products")).toInt(), products);
    // The JOIN with casts on both sides keeps R1 only if its CategoryID names an existing
    // category, whether either column holds the identifier as text or as a number. The cost is
    // expected as 125000, ten thousand times the old 12.50 of the fixtures.
    QCOMPARE(Rows(QStringLiteral("SELECT p.ProductName, p.Cost, p.Enabled, p.ImageOverText, p.ImageFile FROM Products p "
                                 "JOIN Categories c ON CAST(c.CategoryID AS INTEGER) = CAST(p.CategoryID AS INTEGER) "
                                 "WHERE p.ProductCode = 'R1'")),
             (QList<QStringList>{{"Red Rose", "125000", "1", "rose.jpg", "lrgrose.jpg"}}));
    // A product without a picture gets none.
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM Products WHERE ImageFile = 'lrg'")), QStringLiteral("0"));
    // Exactly one product has neither a text over the picture nor a picture file, checked with
    // IFNULL so NULL and empty both count.
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM Products WHERE IFNULL(ImageOverText, '') = '' AND IFNULL(ImageFile, '') = ''")),
             QStringLiteral("1"));

    // The FTP site without its login.
    QCOMPARE(Rows(QStringLiteral("SELECT FTPSiteName, Host, Port FROM FTPSites")),
             (QList<QStringList>{{"Imported", host, port}}));
    // The whole row, joined with '|', must not contain the ISP password anywhere, in any column.
    QVERIFY(!Rows(QStringLiteral("SELECT * FROM FTPSites")).value(0).join(u'|').contains(QStringLiteral("secret")));

    // The expected colours of the fixed MerchantSettings row; ServerUpdated 0 with
    // SecureServerActive 1.
    QCOMPARE(Rows(QStringLiteral("SELECT TitleColor, TitleFontColor, CellColor, CellFontColor, ServerUpdated, "
                                 "SecureServerActive FROM MerchantSettings")),
             (QList<QStringList>{{"#000080", "#ffffff", "#808080", "#000000", "0", "1"}}));

    // Pictures from "RES" into "Images", subfolders too.
    QCOMPARE(ReadFile(folder + QStringLiteral("Images/rose.jpg")), QByteArray("rose"));
    QCOMPARE(ReadFile(folder + QStringLiteral("Images/Sub/leaf.gif")), QByteArray("leaf"));

    // The log beside the store, not in the working directory.
    QCOMPARE(import.LogFile(), folder + QStringLiteral("Log.txt"));
    // Checked against the working directory, where a log written by relative path would land.
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(QStringLiteral("Log.txt"))));
    const QString log = QString::fromUtf8(ReadFile(import.LogFile()));
    // Each plain description is marked in the log by a line of 50 asterisks, so their count must
    // equal "plain".
    QCOMPARE(log.count(QString(50, u'*')), plain);
    if (plain > 0) {
        // The log block for R1 uses CRLF line ends and this field order, with the error text after
        // "Error: ".
        QVERIFY2(log.contains(QStringLiteral("\r\nProduct: R1\r\nName: Red Rose\r\nCategory: Roses\r\nError: ")),
                 qPrintable(log));
        QVERIFY2(import.Warnings().contains(LangStr(6044).arg(plain)), qPrintable(import.Warnings().join(u'\n')));
    }
    // The backup folder the import may make inside the website is gone after a successful import.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral(".import-backup")));
    // Nothing is written beside the source, which may be on a disk that cannot be written.
    QCOMPARE(Files(Source(QStringLiteral("shop"))), sourceFiles);
}

void tst_VyoImport::freightPerProductGivesModeFourAndNoRange()
{
    // The default 2.04 source is written over with one that names per-product freight and a single
    // charge. Expected: freight mode 4 and no ranges, since per-product charges make none.
    const QString source = TEarlierWebsites::Release204(Source(QStringLiteral("shop")));
    W w;
    w.Signature().BeginObject("TQuorvis_204", "Quorvis")
        .Property("WWWTitle").String("Per product")
        .Property("FreightMode").Ident("FreightPerProduct")
        .Property("FPC1").Currency(25000)
        .End().End();
    w.ComponentEnd();
    QVERIFY(w.Save(source));
    // A new website for each import, so the second source's checks are not mixed with the first
    // one's rows.
    OpenNewWebsite();
    TVyoImport import(source);
    QVERIFY(import.Import());
    QCOMPARE(Value(QStringLiteral("SELECT DefaultFreightMode FROM MerchantSettings")), QStringLiteral("4"));
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM FreightModeRanges")), QStringLiteral("0"));
    // No host: no FTP site.
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM FTPSites")), QStringLiteral("0"));

    // Per order: one range from the old charges.
    const QString perOrder = TEarlierWebsites::Release204(Source(QStringLiteral("order")));
    // The untouched 2.04 fixture in another folder, whose freight charges give the single range
    // checked below.
    OpenNewWebsite();
    TVyoImport second(perOrder);
    QVERIFY(second.Import());
    QCOMPARE(Value(QStringLiteral("SELECT DefaultFreightMode FROM MerchantSettings")), QStringLiteral("1"));
    QCOMPARE(Rows(QStringLiteral("SELECT ModeType, AmountLocal, Minimum FROM FreightModeRanges")),
             (QList<QStringList>{{"1", "25000", "0"}}));
}

// The products file declares one record but holds three. All three are imported and the difference
// is both warned about (6026, with 3 read and 1 declared) and logged. Costs traced from the
// records: "12.50" gives 125000, "2,5" with a decimal comma gives 25000, and "a lot" gives 0 with
// a warning (6045) naming the value and product code.
void tst_VyoImport::release201ReadsEveryProductRecord()
{
    const QString folder = Source(QStringLiteral("shop"));
    const QString source = TEarlierWebsites::Catalogue(folder, false);
    // Three records where the file says one.
    QVERIFY(W::Products201({{"Roses", "R1", "Red Rose", "12.50", "", "", "", ""},
                            {"Roses", "R2", "White Rose", "2,5", "", "", "", ""},
                            {"Tulips", "T1", "Tulip", "a lot", "", "", "", ""}},
                           1)
                .Save(QDir(folder).filePath(QStringLiteral("shop.DAT"))));
    OpenNewWebsite();
    TVyoImport import(source);
    QVERIFY(import.Import());
    QCOMPARE(Rows(QStringLiteral("SELECT ProductCode, Cost FROM Products ORDER BY ProductCode")),
             (QList<QStringList>{{"R1", "125000"}, {"R2", "25000"}, {"T1", "0"}}));
    QVERIFY2(import.Warnings().contains(LangStr(6026).arg(3).arg(1)), qPrintable(import.Warnings().join(u'\n')));
    QVERIFY(import.Warnings().contains(LangStr(6045).arg(QStringLiteral("a lot"), QStringLiteral("T1"))));
    // Every record of the file, none left out for its name or category.
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM Categories")), QStringLiteral("2"));
    const QString log = QString::fromUtf8(ReadFile(import.LogFile()));
    QVERIFY2(log.contains(LangStr(6026).arg(3).arg(1)), qPrintable(log));
}

void tst_VyoImport::release201WithoutCategoriesAndInWindows1252()
{
    const QString folder = Source(QStringLiteral("shop"));
    const QString source = TEarlierWebsites::Catalogue(folder, false);
    // An empty and a blank ("  ") category name are both expected under the one category named
    // LangStr(6048), while "Gâteaux" keeps its own. The accented names must come back unchanged,
    // and C2's empty name stays empty.
    QVERIFY(W::Products201({{"", "C1", QStringLiteral("Cr\u00e8me br\u00fbl\u00e9e"), "4", "", "", "", ""},
                            {"  ", "C2", "", "5", "", "", "", ""},
                            {QStringLiteral("G\u00e2teaux"), "G1", "Cake", "6", "", "", "", ""}},
                           3)
                .Save(QDir(folder).filePath(QStringLiteral("shop.DAT"))));
    OpenNewWebsite();
    TVyoImport import(source);
    QVERIFY(import.Import());
    // Products without a category name share one category named for them.
    QCOMPARE(Rows(QStringLiteral("SELECT c.CategoryName, p.ProductCode, p.ProductName FROM Products p JOIN Categories c "
                                 "ON CAST(c.CategoryID AS INTEGER) = CAST(p.CategoryID AS INTEGER) ORDER BY p.ProductCode")),
             (QList<QStringList>{{LangStr(6048), "C1", QStringLiteral("Cr\u00e8me br\u00fbl\u00e9e")},
                                 {LangStr(6048), "C2", ""},
                                 {QStringLiteral("G\u00e2teaux"), "G1", "Cake"}}));
}

// Runs two imports of 3.02 sources. The first source has no page table, so a page the website
// already had survives. Its tax table exists but is empty, so the template's taxes are replaced by
// nothing. The second source holds a Links table, so the website's own page is replaced by the
// imported ones.
void tst_VyoImport::release302PagesReplacedOnlyWhenOldRowsExist()
{
    const QString folder = Source(QStringLiteral("shop"));
    const QString source = TEarlierWebsites::Release302(folder);
    OpenNewWebsite();
    // Inserted before the import, so it shows whether the import removed pages it had no rows for.
    m_app->ExecSQL(QStringLiteral("INSERT INTO AdditionalPages (PageID, PageTitle) VALUES (1, 'Own page')"));
    const QString taxesBefore = Value(QStringLiteral("SELECT COUNT(*) FROM Taxes"));
    TVyoImport import(source);
    QVERIFY(import.Import());
    // No old page table: the website's own page stays.
    QCOMPARE(Rows(QStringLiteral("SELECT PageTitle FROM AdditionalPages")), (QList<QStringList>{{"Own page"}}));
    // The old tax table is empty too, and the taxes are replaced by it.
    QVERIFY(taxesBefore.toInt() > 0);
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM Taxes")), QStringLiteral("0"));

    W w;
    w.Signature().BeginObject("TQuorvis_302", "Quorvis").Property("WWWTitle").String("Pages").End().End();
    // "ABOUT.HTM" must find about.htm, and "pages\\map.htm" must find Pages/Map.htm. Backslashes
    // and letter case both differ from the files on disk. Visible "True" and "False" become
    // IncludeInNavigationBar 1 and 0.
    w.MemorySection("Links", W::SavedTable(2, {"Name", "URL", "Visible"},
                                           {{"About", "ABOUT.HTM", "True"}, {"Map", "pages\\map.htm", "False"}}));
    w.MemorySection("TaxationRates", W::SavedTable(1, {"Category", "Domestic", "International"},
                                                   {{"GST", "10", "2.5"}}));
    w.ComponentEnd();
    QVERIFY(w.Save(QDir(folder).filePath(QStringLiteral("SHOP.VYO"))));
    WriteFile(QDir(folder).filePath(QStringLiteral("about.htm")), "about");
    WriteFile(QDir(folder).filePath(QStringLiteral("Pages/Map.htm")), "map");
    const QString website = OpenNewWebsite();
    m_app->ExecSQL(QStringLiteral("INSERT INTO AdditionalPages (PageID, PageTitle) VALUES (1, 'Own page')"));
    TVyoImport second(source);
    QVERIFY(second.Import());
    const QList<QStringList> pages =
        Rows(QStringLiteral("SELECT PageID, PageTitle, IncludeInNavigationBar FROM AdditionalPages ORDER BY PageID"));
    // The website's own page is gone: only the two imported pages remain.
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages[0].mid(1), (QStringList{"About", "1"}));
    QCOMPARE(pages[1].mid(1), (QStringList{"Map", "0"}));
    // Each page's file is copied to HTML/Page<PageID>.htm, with the identifier read back from the
    // table rather than assumed.
    QCOMPARE(ReadFile(website + QStringLiteral("HTML/Page%1.htm").arg(pages[0][0])), QByteArray("about"));
    QCOMPARE(ReadFile(website + QStringLiteral("HTML/Page%1.htm").arg(pages[1][0])), QByteArray("map"));
    QCOMPARE(Rows(QStringLiteral("SELECT TaxName, TaxPercentage, International FROM Taxes")),
             (QList<QStringList>{{"GST", "10", "2.5"}}));
}

// Four links point at a file above the source folder, at an absolute path, at a symbolic link
// leading outside, and at a file that does not exist. Each one still gives an AdditionalPages row,
// but no file is copied. The first three get the warnings checked below and the missing file gets
// 6040; note that 6040 takes the file before the name.
void tst_VyoImport::pageFilesOutsideTheSourceFolderAreNotCopied()
{
    const QString folder = Source(QStringLiteral("shop"));
    const QString source = TEarlierWebsites::Release302(folder);
    WriteFile(Source(QStringLiteral("secret.htm")), "not the website's");
    QVERIFY(QFile::link(Source(QStringLiteral("secret.htm")), QDir(folder).filePath(QStringLiteral("linked.htm"))));
    W w;
    w.Signature().BeginObject("TQuorvis_302", "Quorvis").Property("WWWTitle").String("Pages").End().End();
    w.MemorySection("Links", W::SavedTable(2, {"Name", "URL", "Visible"},
                                           {{"Up", "..\\secret.htm", "True"},
                                            {"Absolute", Source(QStringLiteral("secret.htm")), "True"},
                                            {"Linked", "linked.htm", "True"},
                                            {"Gone", "gone.htm", "True"}}));
    // A tax table that cannot be loaded: no taxes, and the merchant is told.
    w.MemorySection("TaxationRates", "[INFO]\r\nVersion=2\r\nRecords=4\r\n[FIELD]\r\nCategory=String\r\n[DATA]\r\nGST\r\n");
    w.ComponentEnd();
    QVERIFY(w.Save(QDir(folder).filePath(QStringLiteral("SHOP.VYO"))));
    const QString website = OpenNewWebsite();
    TVyoImport import(source);
    QVERIFY(import.Import());
    // Every page is there, none with a file from outside.
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM AdditionalPages")), QStringLiteral("4"));
    QCOMPARE(Files(website + QStringLiteral("HTML")), QStringList{});
    QVERIFY(import.Warnings().contains(LangStr(6039).arg(QStringLiteral("Up"), QStringLiteral("..\\secret.htm"))));
    QVERIFY(import.Warnings().contains(LangStr(6039).arg(QStringLiteral("Linked"), QStringLiteral("linked.htm"))));
    QVERIFY(import.Warnings().contains(LangStr(6040).arg(QStringLiteral("gone.htm"), QStringLiteral("Gone"))));
    QCOMPARE(import.Warnings().filter(QStringLiteral("Absolute")).size(), 1);
    // Filtered by the message text with its argument left empty.
    QCOMPARE(import.Warnings().filter(LangStr(6035).arg(QString())).size(), 1);
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM Taxes")), QStringLiteral("0"));
    QVERIFY(QString::fromUtf8(ReadFile(import.LogFile())).contains(LangStr(6035).arg(QString())));
}

void tst_VyoImport::vyoTolvaneAgainstExpectedRows()
{
    const QString source = VyoTolvane(Source(QStringLiteral("shop")));
    const QString folder = OpenNewWebsite();
    const QString taxesBefore = Value(QStringLiteral("SELECT COUNT(*) FROM Taxes"));
    TRecordingProgress progress;
    TVyoImport import(source);
    // The release is known from the constructor, before Import runs.
    QCOMPARE(import.Release(), TEarlierRelease::VyoTolvane);
    QVERIFY(import.Import(progress));
    // Every step is reported: the position ends at the maximum, 17.
    QCOMPARE(progress.maximum, 17);
    QCOMPARE(progress.position, 17);
    QCOMPARE(import.WebSiteName(), QStringLiteral("Rose Garden Tlv"));
    QCOMPARE(import.WebSiteDescription(), QStringLiteral("Roses online"));

    // A registration that is no number gives 0; nothing dirty, yet not sent.
    QCOMPARE(Rows(QStringLiteral("SELECT MerchantID, MerchantName, MerchantZipCode, LanguageID, TitleColor, CellColor, "
                                 "ChkoutBkColor, CartTitleText, DetailedMercDesc, DefaultFreightMode, "
                                 "InitialFreightCharge, ServerUpdated FROM MerchantSettings")),
             (QList<QStringList>{{"0", "Rose & Co", "3065", "3081", "#ff0000", "#563412", "00ff00", "Roses online",
                                  "Roses\r\nsince 1920", "3", "55000", "0"}}));
    QCOMPARE(Rows(QStringLiteral("SELECT Method, Instruction, IsActive FROM PaymentMethods ORDER BY Method")),
             (QList<QStringList>{{"1", "Cards by phone", "1"}, {"4", "", "1"}}));
    QCOMPARE(Rows(QStringLiteral("SELECT CardName FROM AcceptedCard")), (QList<QStringList>{{"Visa"}, {"Mastercard"}}));
    QCOMPARE(Rows(QStringLiteral("SELECT FTPSiteName, Host, Port FROM FTPSites")),
             (QList<QStringList>{{"Imported", "ftp.example.net", "21"}}));

    // The cart's own page is not imported; the page's file is copied.
    const QList<QStringList> pages = Rows(QStringLiteral("SELECT PageID, PageTitle FROM AdditionalPages"));
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0][1], QStringLiteral("About us"));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("HTML/Page%1.htm").arg(pages[0][0])));

    // Category identifiers kept.
    QCOMPARE(Rows(QStringLiteral("SELECT CategoryID, ParentCategory, CategoryName, CategoryDescription, CategoryOrder "
                                 "FROM Categories ORDER BY CategoryID")),
             (QList<QStringList>{{"7", "0", "Roses", "All roses", "1"}, {"8", "0", "Tulips", "", "2"}}));
    // Weights and percentages keep their fractions.
    QCOMPARE(Rows(QStringLiteral("SELECT ModeType, MinWeight, MaxWeight, PercentageLocal, PercentageInternational "
                                 "FROM FreightModeRanges")),
             (QList<QStringList>{{"1", "0.5", "2.5", "2.5", "7.5"}}));
    // Products are ordered by code so R1 comes first. Their identifiers are read back and used for
    // the ProductFiles and custom-field links instead of being assumed.
    const QList<QStringList> products =
        Rows(QStringLiteral("SELECT ProductID, CategoryID, ProductName, Cost, PerUnitWeight, Enabled, ImageFile, "
                            "ImageOverText FROM Products ORDER BY ProductCode"));
    QCOMPARE(products.size(), 2);
    QCOMPARE(products[0].mid(1), (QStringList{"7", "Red Rose", "125000", "2.5", "1", "rose_large.jpg", "rose_sml.jpg"}));
    QCOMPARE(products[1].mid(1), (QStringList{"8", "Tulip", "40000", "0.25", "0", "", ""}));
    // Costs 125000 and 40000, weights 2.5 and 0.25 keep their fractions. The disabled tulip
    // without pictures gets Enabled 0 and empty picture fields.
    const QString rose = products[0][0];
    QCOMPARE(Rows(QStringLiteral("SELECT ProductID, Filename, Title FROM ProductFiles")),
             (QList<QStringList>{{rose, "care.pdf", "Care guide"}}));
    // Type 7 leaves the custom field's type unset.
    const QList<QStringList> fields =
        Rows(QStringLiteral("SELECT CustomFieldID, CustomFieldName, CustomFieldType, MaxValue FROM CustomFields "
                            "ORDER BY CustomFieldName"));
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields[0].mid(1), (QStringList{"Colour", "A Selection from a list", "0"}));
    // The "Note" field is the type-7 one: an empty type, with its maximum of 200 kept.
    QCOMPARE(fields[1].mid(1), (QStringList{"Note", "", "200"}));
    QCOMPARE(Rows(QStringLiteral("SELECT ProductID, CustomFieldID FROM ProductsCustomFieldsMM")),
             (QList<QStringList>{{rose, fields[0][0]}}));
    // Taxes are added to the website's own.
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM Taxes")).toInt(), taxesBefore.toInt() + 1);
    QCOMPARE(Rows(QStringLiteral("SELECT Name, Subject FROM Workflow")), (QList<QStringList>{{"Thanks", "Thank you"}}));

    // Pictures from "images" (other letter case), subfolders too.
    QStringList pictures = Files(folder + QStringLiteral("Images"));
    // Files lists hidden files too. The template's ".keep" is dropped so only the copied pictures
    // are compared.
    pictures.removeAll(QStringLiteral(".keep"));
    QCOMPARE(pictures, (QStringList{"rose_large.jpg", "thumbs/rose_sml.jpg"}));
    // A complete source with consistent tables gives no warning at all.
    QVERIFY2(import.Warnings().isEmpty(), qPrintable(import.Warnings().join(u'\n')));
}

void tst_VyoImport::orphanRowsAreLoggedAndSkipped()
{
    const QString folder = Source(QStringLiteral("shop"));
    const QString source = VyoTolvane(folder);
    using H = TParadoxHeader;
    const QString wwwDb = QDir(folder).filePath(QStringLiteral("WWWdb"));
    // Image rows for product 101 and for a product 999 that does not exist; the second is expected
    // as warning 6036 for row 2 of "Images".
    TParadoxFixture::Write(wwwDb + QStringLiteral("/Images.db"),
                           {{"ProductID", H::Long, 4}, {"ImageType", H::Short, 2}, {"FileName", H::Alpha, 60}},
                           {{101, 0, "rose_large.jpg"}, {999, 1, "ghost.jpg"}}, "x");
    // Row 2 repeats row 1 and is made once. Row 3 links a custom field 77 that does not exist
    // (6037). Row 4 links a product 998 that does not exist (6036). Only one link is made in the
    // end.
    TParadoxFixture::Write(wwwDb + QStringLiteral("/CustomFieldsLinker.db"),
                           {{"ProductID", H::Long, 4}, {"CustomFieldID", H::Long, 4}},
                           {{101, 55}, {101, 55}, {102, 77}, {998, 56}}, "x");
    // The two mode-1 ranges overlap, 0 to 100 and 50 to 200. Both are stored, along with the
    // mode-2 row, and one warning (6038) names the overlap.
    TParadoxFixture::Write(wwwDb + QStringLiteral("/FreightRanges.db"),
                           {{"ModeType", H::Short, 2}, {"Minimum", H::Currency, 8}, {"Maximum", H::Currency, 8},
                            {"AmountLocal", H::Currency, 8}, {"AmountDomestic", H::Currency, 8},
                            {"AmountInternational", H::Currency, 8}, {"MinWeight", H::Number, 8},
                            {"MaxWeight", H::Number, 8}, {"WeightLocal", H::Currency, 8},
                            {"WeightDomestic", H::Currency, 8}, {"WeightInternational", H::Currency, 8},
                            {"PercentageLocal", H::Number, 8}, {"PercentageDomestic", H::Number, 8},
                            {"PercentageInternational", H::Number, 8}},
                           {{1, 0.0, 100.0, 5.0, 5.0, 5.0, 0, 0, 0, 0, 0, 0, 0, 0},
                            {1, 50.0, 200.0, 9.0, 9.0, 9.0, 0, 0, 0, 0, 0, 0, 0, 0},
                            {2, 0.0, 100.0, 0, 0, 0, 0, 5, 1, 1, 1, 0, 0, 0}},
                           "x");
    // A subcategory stored before its parent.
    TParadoxFixture::Write(wwwDb + QStringLiteral("/CATEGORY.DB"),
                           {{"CategoryID", H::Long, 4}, {"ParentID", H::Long, 4}, {"CatName", H::Alpha, 60},
                            {"Desc", H::Memo, 10}, {"Seq", H::Short, 2}},
                           {{8, 7, "Tulips", QVariant(), 2}, {7, 0, "Flowers", QVariant(), 1}}, "x");
    OpenNewWebsite();
    TVyoImport import(source);
    QVERIFY(import.Import());
    QCOMPARE(Rows(QStringLiteral("SELECT CategoryID, ParentCategory, CategoryName FROM Categories ORDER BY CategoryID")),
             (QList<QStringList>{{"7", "0", "Flowers"}, {"8", "7", "Tulips"}}));
    const QStringList warnings = import.Warnings();
    QVERIFY2(warnings.contains(LangStr(6036).arg(2).arg(QStringLiteral("Images"), QStringLiteral("999"))),
             qPrintable(warnings.join(u'\n')));
    QVERIFY(warnings.contains(LangStr(6037).arg(3).arg(QStringLiteral("CustomFieldsLinker"), QStringLiteral("77"))));
    QVERIFY(warnings.contains(LangStr(6036).arg(4).arg(QStringLiteral("CustomFieldsLinker"), QStringLiteral("998"))));
    // Overlapping old ranges are stored as given and named.
    QVERIFY(warnings.contains(LangStr(6038).arg(1).arg(2).arg(1)));
    QCOMPARE(warnings.filter(QStringLiteral("freight ranges")).size(), 1);
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM FreightModeRanges")), QStringLiteral("3"));
    // The rest is there; a link the table holds twice is made once.
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM ProductsCustomFieldsMM")), QStringLiteral("1"));
    QCOMPARE(Value(QStringLiteral("SELECT ImageFile FROM Products WHERE ProductCode = 'R1'")),
             QStringLiteral("rose_large.jpg"));
    const QString log = QString::fromUtf8(ReadFile(import.LogFile()));
    QVERIFY2(log.contains(QStringLiteral("999")), qPrintable(log));
}

void tst_VyoImport::lateFailureLeavesTheTemplatesStore_data()
{
    QTest::addColumn<SpoilFn>("spoil");
    QTest::addColumn<QString>("reason");

    // The last table read is filled with 3000 'x' bytes, so the failure comes after everything
    // before it was imported. The expected message names the table.
    QTest::newRow("the last table damaged")
        << SpoilFn([](const QString& source, const QString&) {
               WriteFile(QDir(source).filePath(QStringLiteral("WWWdb/WorkFlow.db")), QByteArray(3000, 'x'));
           })
        << "WorkFlow";
    // A folder where a picture is to go: the first picture is copied, the
    // second cannot be.
    QTest::newRow("a picture that cannot be copied")
        << SpoilFn([](const QString&, const QString& website) {
               // A folder made at the target path of the thumbnail. rose_large.jpg is copied, then
               // the copy of rose_sml.jpg fails.
               QDir().mkpath(website + QStringLiteral("Images/thumbs/rose_sml.jpg"));
           })
        << "rose_sml.jpg";
}

void tst_VyoImport::lateFailureLeavesTheTemplatesStore()
{
    QFETCH(SpoilFn, spoil);
    QFETCH(QString, reason);
    const QString folder = Source(QStringLiteral("shop"));
    const QString source = VyoTolvane(folder);
    const QString website = OpenNewWebsite();
    // A picture of the template that the import replaces, until it fails.
    WriteFile(website + QStringLiteral("Images/rose_large.jpg"), "template's");
    // Spoiled before the snapshots, so the spoiling itself counts as "before" and only the
    // import's changes are compared.
    spoil(folder, website);
    const QByteArray before = HashStore();
    const QStringList filesBefore = Files(website);

    TRecordingProgress progress;
    TVyoImport import(source);
    try {
        import.Import(progress);
        QFAIL("the import did not fail");
    } catch (const EImportFailureError& error) {
        QVERIFY2(error.Message().startsWith(QStringLiteral("Import Failed: ")), qPrintable(error.Message()));
        QVERIFY2(error.Message().contains(reason), qPrintable(error.Message()));
        // Progress is finished even when the import ends by throwing.
        QVERIFY(progress.finished >= 1);
        QCOMPARE(HashStore(), before);
        // Nothing copied stays; only the log is new.
        QStringList after = Files(website);
        after.removeAll(QStringLiteral("Log.txt"));
        // Files are compared by name, and the replaced picture by content, so a restored name
        // holding the import's bytes would still fail.
        QCOMPARE(after, filesBefore);
        QCOMPARE(ReadFile(website + QStringLiteral("Images/rose_large.jpg")), QByteArray("template's"));
        const QString log = QString::fromUtf8(ReadFile(website + QStringLiteral("Log.txt")));
        QVERIFY2(log.contains(error.Message()), qPrintable(log));
    }
    // The store works on: another source imports into it.
    TVyoImport next(TEarlierWebsites::Release204(Source(QStringLiteral("next"))));
    QVERIFY(next.Import());
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM Products")), QStringLiteral("3"));
}

void tst_VyoImport::linksUnderResAreNotFollowed()
{
    const QString folder = Source(QStringLiteral("shop"));
    const QString source = WithPictures(TEarlierWebsites::Release204(folder));
    WriteFile(Source(QStringLiteral("private/key.txt")), "private");
    // A cycle (RES/Sub/loop leads back to RES), a link to a folder outside, and a link to a file
    // outside. Each of the three is expected to give one "is a link" warning and nothing copied.
    QVERIFY(QFile::link(QDir(folder).filePath(QStringLiteral("RES")), QDir(folder).filePath(QStringLiteral("RES/Sub/loop"))));
    QVERIFY(QFile::link(Source(QStringLiteral("private")), QDir(folder).filePath(QStringLiteral("RES/outside"))));
    QVERIFY(QFile::link(Source(QStringLiteral("private/key.txt")), QDir(folder).filePath(QStringLiteral("RES/key.txt"))));
    // Deeper than the bound.
    QString deep = QDir(folder).filePath(QStringLiteral("RES"));
    // The loop runs from 0 to MaxPictureDepth inclusive, so it adds one level more than the bound.
    // With a bound of 3, for example, the picture ends up at RES/d/d/d/d/deep.gif and must be
    // skipped with one "folders deep" warning.
    for (int i = 0; i <= TVyoImport::MaxPictureDepth; ++i)
        deep += QStringLiteral("/d");
    WriteFile(deep + QStringLiteral("/deep.gif"), "deep");
    const QString website = OpenNewWebsite();
    TVyoImport import(source);
    QVERIFY(import.Import());
    const QStringList files = Files(website + QStringLiteral("Images"));
    QVERIFY2(files.contains(QStringLiteral("rose.jpg")) && files.contains(QStringLiteral("Sub/leaf.gif")), qPrintable(files.join(u' ')));
    QVERIFY2(!files.join(u' ').contains(QStringLiteral("key.txt")) && !files.join(u' ').contains(QStringLiteral("deep.gif"))
                 && !files.join(u' ').contains(QStringLiteral("loop")),
             qPrintable(files.join(u' ')));
    // Warnings are filtered by their English wording here, not through LangStr.
    QCOMPARE(import.Warnings().filter(QStringLiteral("is a link")).size(), 3);
    QCOMPARE(import.Warnings().filter(QStringLiteral("folders deep")).size(), 1);
}

void tst_VyoImport::windows1252TextsAndDamagedSectionsAreRead()
{
    const QString source = TEarlierWebsites::Release204(Source(QStringLiteral("shop")));
    // An empty lower-case picture folder, so the import finds a folder with nothing to copy.
    QDir().mkpath(Source(QStringLiteral("shop/res")));
    W w;
    w.Signature().BeginObject("TQuorvis_204", "Quorvis")
        .Property("WWWTitle").String(QStringLiteral("Caf\u00e9 Ros\u00e9"))
        .Property("Host").String("ftp.example.net")
        .Property("Port").Integer(0)
        .End().End();
    // The single bytes in this section must be read as the accented letters expected in
    // DetailedMercDesc.
    w.MemorySection("MerchantDetailedDescription", "Fleurs d'\xe9t\xe9");
    // A section of a class no release had: what was read before it stays.
    w.Section("Theme", "TNoSuchClass").BeginObject("TNoSuchClass", "Theme").End().End().ComponentEnd();
    w.ComponentEnd();
    QVERIFY(w.Save(source));
    OpenNewWebsite();
    TVyoImport import(source);
    QVERIFY(import.Import());
    QCOMPARE(import.WebSiteName(), QStringLiteral("Caf\u00e9 Ros\u00e9"));
    QCOMPARE(Value(QStringLiteral("SELECT DetailedMercDesc FROM MerchantSettings")), QStringLiteral("Fleurs d'\u00e9t\u00e9"));
    // No port: the FTP site takes the usual one, and the merchant is told.
    QCOMPARE(Value(QStringLiteral("SELECT Port FROM FTPSites")), QStringLiteral("21"));
    QVERIFY(import.Warnings().contains(LangStr(6046).arg(0)));
    // The message with an empty argument, trimmed, so it can be found inside the warning and the
    // log whatever argument was filled in.
    const QString rest = LangStr(6024).arg(QString()).trimmed();
    QCOMPARE(import.Warnings().filter(rest).size(), 1);
    QVERIFY(QString::fromUtf8(ReadFile(import.LogFile())).contains(rest));
    // An empty picture folder copies nothing.
    QVERIFY(import.Counts().contains(qMakePair(QStringLiteral("pictures"), qint64(0))));
}

void tst_VyoImport::damagedProductBlockIsSaidLoudly()
{
    const QString folder = Source(QStringLiteral("shop"));
    const QString source = TEarlierWebsites::Catalogue(folder, true);
    // A products file whose text declares 9 records but holds one line, under the header value
    // 29523. No product is imported, and the reader's message appears once in the warnings, in the
    // log, and at the start of a message shown to the merchant.
    QVERIFY(W::Products(29523, "[INFO]\r\nVersion=1\r\nRecords=9\r\n[FIELD]\r\nCategory=String,100\r\n[DATA]\r\nRoses\r\n")
                .Save(QDir(folder).filePath(QStringLiteral("shop.DAT"))));
    OpenNewWebsite();
    TVyoImport import(source);
    QVERIFY(import.Import());
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM Products")), QStringLiteral("0"));
    const QString shown = LangStr(6008);
    QVERIFY2(import.Warnings().filter(shown).size() == 1, qPrintable(import.Warnings().join(u'\n')));
    QVERIFY(QString::fromUtf8(ReadFile(import.LogFile())).contains(shown));
    // The reader's own message reached the merchant.
    bool told = false;
    // Each recorded entry is a pair; only its second part, the shown text, is compared.
    for (const auto& message : std::as_const(m_messages->shown))
        told = told || message.second.startsWith(shown);
    QVERIFY(told);
}

void tst_VyoImport::sequenceListsImportedAndFailedAndSkipsUnknown()
{
    const QString good = VyoTolvane(Source(QStringLiteral("good")));
    const QString failing = VyoTolvane(Source(QStringLiteral("failing")));
    // The tax table zeroed with 2048 bytes makes this vyoTolvane website fail during import.
    WriteFile(Source(QStringLiteral("failing/WWWdb/Taxes.db")), QByteArray(2048, '\0'));
    WriteFile(Source(QStringLiteral("junk.qvs")), "junk");
    const QString noName = TEarlierWebsites::Release204(Source(QStringLiteral("noname")));
    W w;
    // A blank title and an empty host login, with a brief description given as rich text.
    w.Signature().BeginObject("TQuorvis_204", "Quorvis").Property("WWWTitle").String("  ")
        .Property("HostLogin").String("").End().End();
    w.MemorySection("MerchantBriefDescription", "{\\rtf1 Roses \\b since\\b0  1920}");
    w.ComponentEnd();
    QVERIFY(w.Save(noName));

    TWebsites websites;
    TWebsiteImport import(websites);
    TRecordingProgress progress;
    QList<TWebsiteImport::TOutcome> outcomes;
    // One TWebsiteImport and one progress are shared across the four sources, in this order, to
    // show that the failed and unknown sources do not stop the later ones. Finish afterwards
    // leaves no store open.
    for (const QString& source : {failing, Source(QStringLiteral("junk.qvs")), good, noName})
        outcomes.append(import.Import(source, progress));
    TWebsiteImport::Finish();
    QVERIFY(!m_app->IsOpen());

    QCOMPARE(outcomes[0].result, TWebsiteImport::TResult::Failed);
    QVERIFY2(outcomes[0].message.startsWith(QStringLiteral("Import Failed: ")), qPrintable(outcomes[0].message));
    // A failed website is still made and listed, under "Failed Import : " followed by its source
    // path, with its log in its own folder.
    QCOMPARE(outcomes[0].name, QStringLiteral("Failed Import : ") + failing);
    QCOMPARE(outcomes[0].logFile, outcomes[0].folder + QStringLiteral("Log.txt"));
    QCOMPARE(outcomes[1].result, TWebsiteImport::TResult::Skipped);
    QVERIFY(outcomes[1].folder.isEmpty());
    QCOMPARE(outcomes[2].result, TWebsiteImport::TResult::Imported);
    QCOMPARE(outcomes[2].release, int(TEarlierRelease::VyoTolvane));
    QVERIFY(outcomes[2].counts.contains(qMakePair(QStringLiteral("products"), qint64(2))));
    // No name: listed under its source; the description converted from rich text.
    QVERIFY2(outcomes[3].result == TWebsiteImport::TResult::Imported, qPrintable(outcomes[3].message));
    // A blank title makes the website listed under its source path.
    QCOMPARE(outcomes[3].name, noName);
    QVERIFY2(outcomes[3].description.contains(QStringLiteral("<b>since</b>"), Qt::CaseInsensitive), qPrintable(outcomes[3].description));

    const QList<TWebsite> listed = websites.List();
    // The failed, the good and the unnamed website are listed, but not the junk source. The failed
    // one comes first and uses its name as its description.
    QCOMPARE(listed.size(), 3);
    QCOMPARE(listed[0].name, QStringLiteral("Failed Import : ") + failing);
    QCOMPARE(listed[0].description, listed[0].name);
    QCOMPARE(listed[1].name, QStringLiteral("Rose Garden Tlv"));
    QCOMPARE(listed[1].description, QStringLiteral("Roses online"));
    QCOMPARE(listed[1].id, outcomes[2].websiteID);
    // Compared with SameFolder rather than as plain strings.
    QVERIFY(TWebsites::SameFolder(listed[1].path, outcomes[2].folder));
    // Only what was imported is remembered.
    QStringList remembered = m_app->Settings().ValueNames(QStringLiteral("Imported Files"));
    remembered.sort();
    QStringList expected{good, noName};
    expected.sort();
    QCOMPARE(remembered, expected);
    // Three folders: the unknown source got none.
    QCOMPARE(QDir(TWebsites::WebsitesFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
    // The failed website opens, as the template made it.
    QVERIFY(TWebsites::OpenFolder(outcomes[0].folder));
    QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM Products")), QStringLiteral("0"));
}

void tst_VyoImport::websiteThatCannotBeMadeIsSkipped()
{
    const QString source = TEarlierWebsites::Release204(Source(QStringLiteral("shop")));
    TWebsites websites;
    // A template archive that does not exist. The release is still recognised, but no website can
    // be made. The import is skipped with a message naming the archive, and it leaves no folder,
    // list entry, open store or remembered source.
    websites.SetTemplateArchive(m_env.Home() + QStringLiteral("/gone.dat"));
    const TWebsiteImport::TOutcome outcome = TWebsiteImport(websites).Import(source);
    QCOMPARE(outcome.result, TWebsiteImport::TResult::Skipped);
    QCOMPARE(outcome.release, int(TEarlierRelease::Release204));
    QVERIFY2(outcome.message.contains(QStringLiteral("gone.dat")), qPrintable(outcome.message));
    QVERIFY(websites.List().isEmpty());
    QCOMPARE(QDir(TWebsites::WebsitesFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
    QVERIFY(!m_app->IsOpen());
    QVERIFY(m_app->Settings().ValueNames(QStringLiteral("Imported Files")).isEmpty());

    // Imported, but the list cannot take its row (a damaged common
    // database): the website is not kept, and the source is not recorded as
    // imported, so the next import offers it again.
    websites.SetTemplateArchive(QString());
    TDatabase& common = *m_app->CommonDatabase();
    // Every insert into the common Websites table is aborted. The trigger is dropped right after
    // the import, so later tests and init's DELETE run on a normal table.
    common.Exec(QStringLiteral("CREATE TRIGGER Refuse BEFORE INSERT ON Websites BEGIN SELECT RAISE(ABORT, 'full'); END"));
    const TWebsiteImport::TOutcome unlisted = TWebsiteImport(websites).Import(source);
    common.Exec(QStringLiteral("DROP TRIGGER Refuse"));
    QCOMPARE(unlisted.result, TWebsiteImport::TResult::Skipped);
    QVERIFY(!unlisted.message.isEmpty());
    QCOMPARE(QDir(TWebsites::WebsitesFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
    QVERIFY(!m_app->IsOpen());
    QVERIFY(m_app->Settings().ValueNames(QStringLiteral("Imported Files")).isEmpty());
}

void tst_VyoImport::progressThatStopsTheImportLeavesNothing()
{
    // A progress that stops the import its own way, half through the steps.
    struct TStop
    {
    };
    class TStoppingProgress : public TRecordingProgress
    {
    public:
        // Lets the position be recorded first, then throws a type the import cannot know. This
        // shows whether a stop from the progress ends the import without leaving a website behind.
        void SetPosition(int value) override
        {
            TRecordingProgress::SetPosition(value);
            if (value == 9)
                throw TStop();
        }
    };
    const QString source = VyoTolvane(Source(QStringLiteral("shop")));
    TWebsites websites;
    TStoppingProgress progress;
    bool stopped = false;
    try {
        // The outcome is not used: the TStop is expected to pass through Import to this catch.
        TWebsiteImport(websites).Import(source, progress);
    } catch (const TStop&) {
        stopped = true;
    }
    QVERIFY(stopped);
    // Even when stopped this way, the progress is finished, the store is closed and no website
    // folder or list entry remains.
    QVERIFY(progress.finished >= 1);
    QVERIFY(!m_app->IsOpen());
    QVERIFY(websites.List().isEmpty());
    QCOMPARE(QDir(TWebsites::WebsitesFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
}

// Runs the slots with a core application instead of a GUI one. The .moc include after it supplies
// the meta-object code for the Q_OBJECT class declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_VyoImport)
#include "tst_VyoImport.moc"
