// The site build through the path the program takes: seeded themes, a store
// opened as the program opens one, and the whole build into the website's
// own output folder; page names and paging, the search index, what a second
// build and a changed price write, what a deleted product leaves behind, the
// navigation buttons, cancelling, and the failures the merchant is told of.

#include "EQuorvisError.h"
#include "TApp.h"
#include "TGifReader.h"
#include "TGlobalResourceManager.h"
#include "TJpegImage.h"
#include "TMerchant.h"
#include "TMoney.h"
#include "TProgramFolders.h"
#include "TProgress.h"
#include "TSiteBuild.h"
#include "TSiteOutput.h"
#include "TStoreSchema.h"
#include "TTestStore.h"
#include "TTheme.h"
#include "TThemeLayout.h"
#include "TdmSiteProducer.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QImage>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <memory>

namespace {

// Cancels when the build has stepped past the given number of categories.
class TCancelAfter : public TProgress
{
public:
    // Cancellation needs m_steps >= 0, so a negative count never cancels and zero cancels at the
    // first question. For example, with TCancelAfter(2) two calls of Step(1) bring m_done to 2,
    // and from then on every Cancelled() answers true.
    explicit TCancelAfter(int steps) : m_steps(steps) {}
    // Only adds to the running total. What one step stands for is up to the build's own calls, and
    // the test never checks it.
    void Step(int by) override { m_done += by; }
    bool Cancelled() const override { return m_steps >= 0 && m_done >= m_steps; }
    int m_steps;
    int m_done = 0;
};

// Runs the query and collects each result row as a list of its column values in column order, so
// the tests can read ids and flags by index. A query that matches nothing gives an empty list. The
// column count is read again for every row.
QList<QVariantList> Rows(TDatabase& db, const QString& sql)
{
    QList<QVariantList> rows;
    TStatement statement(db, sql);
    while (statement.Step()) {
        QVariantList row;
        for (int c = 0; c < statement.ColumnCount(); ++c)
            row.append(statement.Value(c));
        rows.append(row);
    }
    return rows;
}

} // namespace

// Each slot below builds the site of a store it opens itself. The app, the theme and the recorder
// are created fresh for every test by init, while m_env lasts as long as this object. Build is the
// one path into the site producer, and m_prepare lets a single test change the producer it hands
// over.
class tst_TSiteBuild : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests, so the program folder and its shipped themes are in place when
    // init and the theme copies need them.
    void initTestCase();
    void init();
    void cleanup();

    void sampleStoreGivesEveryPageKind();
    void secondBuildWritesNothing();
    void unchangedBuildIsSkippedUntilAnInputChanges_data();
    void unchangedBuildIsSkippedUntilAnInputChanges();
    void changedPriceRewritesOnlyItsPages();
    void deletedProductPageGoesMerchantFilesStay();
    void copiesLeftByAKilledBuildGo();
    void aspCartNamesItsPages();
    void withoutSearchNoSearchFiles();
    void paging_data();
    void paging();
    void searchIndexEntries();
    void navigationButtonsCarryCaptionsOnEveryFrame();
    void navigationHighlightStaysOnItsPage();
    void missingOffButtonStopsWith911();
    void cancelKeepsWhatWasWrittenAndRemovesNothing();
    void pageThatCannotBeWrittenStopsTheBuild();
    void failedCopiesAreReported();
    void websitesHaveTheirOwnOutputFolders();
    void categoryPageThatListsNothingIsOnePage_data();
    void categoryPageThatListsNothingIsOnePage();
    void missingTemplateStopsTheBuildNamingIt_data();
    void missingTemplateStopsTheBuildNamingIt();
    void missingNavigationPictureIsAFailure();
    void picturesOfOneNameStayApart();
    void productLinkClosesWhateverTheTemplate_data();
    void productLinkClosesWhateverTheTemplate();
    void extraPageHasOneTitleAndNoEmptyHeading();
    void logoAddressBringsTheLogo();

private:
    // A copy of the seeded sample store, opened.
    void OpenSample();
    // An empty store with one category per entry holding that many products.
    void OpenSmallStore(const QList<int>& productsPerCategory, bool search = true);
    TSiteBuildSummary Build(TProgress& progress = TProgress::None(), TCartKind cart = TCartKind::Standard);
    // Joins the name straight onto m_out with no separator added. Relative names such as
    // images/buy.gif therefore land inside the output folder only because m_out, as
    // OutputFolderFor gives it, already ends in one.
    QString Out(const QString& name) const { return m_out + name; }
    // Reads a built page back as UTF-8 text so that tests can search it with QString and regular
    // expressions.
    QString Page(const QString& name) const { return QString::fromUtf8(ReadTestFile(Out(name))); }
    // A copy of a shipped theme the test may change, made the current theme.
    QString UseThemeCopy(const QString& name);

    // Outlives every test function, unlike the members that init and cleanup replace. New store,
    // theme and picture folders are all made through it.
    TTestEnvironment m_env;
    // Created first in init and destroyed last in cleanup, so it brackets the app's whole life.
    std::unique_ptr<TMessageRecorder> m_messages;
    std::unique_ptr<TApp> m_app;
    // The theme Build hands to the producer. Tests replace it with a copy they can change or with
    // a broken theme, and init puts the shipped FlowerTolvane back before the next test.
    std::unique_ptr<TTheme> m_theme;
    // Folder of the store opened by OpenSample or OpenSmallStore. Tests write pictures and HTML
    // into it so that a build picks them up.
    QString m_store;
    // Output folder that TSiteBuild derives for m_store. Every Out and Page path starts here, and
    // the build removes files only inside it.
    QString m_out;
    // Collects the addresses a build would open in a browser. Tests compare it instead of a
    // browser window opening.
    QList<QUrl> m_opened;
    // Optional hook that Build calls after setting its own producer defaults, so the hook's values
    // win. It stays in force for every later Build in the same test.
    std::function<void(TdmSiteProducer&)> m_prepare;
};

void tst_TSiteBuild::initTestCase()
{
    TProgramFolders::Seed();
}

// Gives each test a fresh message recorder, app and default theme, so a theme swapped or a hook
// set in one test does not reach the next.
void tst_TSiteBuild::init()
{
    m_messages = std::make_unique<TMessageRecorder>();
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_theme = std::make_unique<TTheme>(TProgramFolders::ProgramFolder() + QStringLiteral("Themes/FlowerTolvane"));
    // Without these two resets, the addresses recorded and a data row's paging or text-bar hook
    // would carry into the next test.
    m_opened.clear();
    m_prepare = nullptr;
}

// Releases in the reverse order of init: theme, then app, then recorder.
void tst_TSiteBuild::cleanup()
{
    m_theme.reset();
    m_app.reset();
    m_messages.reset();
}

// Copies the seeded sample store into a new folder, opens it as the program does, and derives its
// output folder. A failing QVERIFY here returns only from this helper; the calling test carries on
// and fails later on whatever is missing.
void tst_TSiteBuild::OpenSample()
{
    m_store = m_env.NewFolder(QStringLiteral("sample"));
    QVERIFY(TTestStore::CopySample(m_store));
    QVERIFY(OpenStoreDatabase(m_store));
    m_out = TSiteBuild::OutputFolderFor(m_store);
}

// TTestStore::OpenWebsite fills an empty store with one category per entry; for example {14, 3}
// gives fourteen products in category 1 and three in category 2.
void tst_TSiteBuild::OpenSmallStore(const QList<int>& productsPerCategory, bool search)
{
    m_store = m_env.NewFolder(QStringLiteral("small"));
    QVERIFY(TTestStore::OpenWebsite(m_store, productsPerCategory, search));
    // Affects every MerchantSettings row. It makes search entries carry each product's brief
    // description, which is why searchIndexEntries expects entries such as "Flower 1 - Brief of
    // flower 1".
    m_app->Database()->Exec(QStringLiteral("UPDATE MerchantSettings SET BriefDescInSearch = 1"));
    m_out = TSiteBuild::OutputFolderFor(m_store);
}

// Copies every file under the shipped theme into a new folder, keeping each relative path, and
// makes the copy the current theme. The old m_theme is dropped. The returned path ends in '/' so
// callers can append "singlepage/…" directly.
QString tst_TSiteBuild::UseThemeCopy(const QString& name)
{
    const QString from = TProgramFolders::ProgramFolder() + QStringLiteral("Themes/") + name;
    // The millisecond suffix keeps two copies of one theme made in the same run in separate
    // folders, for example two data rows that both copy Ledger.
    const QString to = m_env.NewFolder(QStringLiteral("Themes/%1-%2").arg(name).arg(QDateTime::currentMSecsSinceEpoch()));
    for (QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        // file.mid(from.size()) keeps the path below the theme together with its leading slash.
        // For example, ".../Themes/Ledger/singlepage/content.htm" yields "/singlepage/content.htm"
        // under the copy.
        WriteTestFile(to + file.mid(from.size()), ReadTestFile(file));
    }
    m_theme = std::make_unique<TTheme>(to);
    return to + u'/';
}

// Builds a new producer and TSiteBuild on every call and keeps neither afterwards. Anything a
// second build knows about the first must therefore come from the output folder or the store.
TSiteBuildSummary tst_TSiteBuild::Build(TProgress& progress, TCartKind cart)
{
    TdmSiteProducer producer(m_app->DatabasePtr(), *m_theme, m_app->Settings(), progress);
    // Fixed defaults for every test: the standard cart unless one is passed, picture buttons
    // rather than text links, and ten products a page. m_prepare runs afterwards and can override
    // any of them.
    producer.cartKind = cart;
    producer.navAsText = false;
    producer.productsPerPage = 10;
    if (m_prepare)
        m_prepare(producer);
    TSiteBuild build(producer, m_out);
    // Records the address instead of starting a browser, so tests can check whether a build opens
    // the site and which page it opens.
    build.openBrowser = [this](const QUrl& url) { m_opened.append(url); };
    return build.Run();
}

// A first build into an empty folder. Nothing can count as unchanged or removed, so every file
// apart from the build list must have been written.
void tst_TSiteBuild::sampleStoreGivesEveryPageKind()
{
    OpenSample();
    const TSiteBuildSummary summary = Build();
    QVERIFY(!summary.cancelled);
    QVERIFY2(summary.failures.isEmpty(), qPrintable(summary.failures.join(u'\n')));
    QCOMPARE(summary.unchanged, 0);
    QCOMPARE(summary.removed, 0);
    // Names come back relative to m_out with '/' separators, as the image entries checked below
    // show.
    const QStringList files = FilesUnder(m_out, true);
    QCOMPARE(summary.written + 1, files.size()); // and the build's own list
    for (const char* name : {"index.htm", "index.html", "index.asp", "default.htm", "viewcart.htm", "addproduct.js", "search.htm",
                             "search.js", "images/buy.gif", "images/style.css", "images/checkout.gif", "images/recalculate.gif",
                             "images/back.gif", "images/home.gif", "images/genby.jpg", "images/webnavoffcart.gif",
                             "images/webnavoncart.gif", "images/webnavoffsearch.gif", "images/webnavonsearch.gif", ".quorvis-build"})
        QVERIFY2(files.contains(QLatin1String(name)), name);
    // The home page is the page marked so; the others have their own files and buttons.
    const QList<QVariantList> pages = Rows(*m_app->Database(), 
        QStringLiteral("SELECT PageID, IsHomePage, PageTitle FROM AdditionalPages WHERE IncludeInNavigationBar = 1"));
    // For each page in the navigation bar, its off button must exist. Non-home pages get a
    // webcontent file of their own. The home page has no such file, and its highlighted button
    // shows on index.htm instead.
    for (const QVariantList& page : pages) {
        const QString id = page.at(0).toString();
        QVERIFY(files.contains(QStringLiteral("images/webnavoff%1.gif").arg(id)));
        if (!page.at(1).toBool())
            QVERIFY2(files.contains(QStringLiteral("webcontent%1.htm").arg(id)), qPrintable(id));
        else
            QVERIFY(Page(QStringLiteral("index.htm")).contains(QStringLiteral("src=\"images/webnavon%1.gif\"").arg(id)));
    }
    QVERIFY(Page(QStringLiteral("index.htm")).contains(QStringLiteral("<a href=\"index.htm\">")));
    // index.html must carry exactly the same text as index.htm.
    QCOMPARE(Page(QStringLiteral("index.html")), Page(QStringLiteral("index.htm")));
    // One page at least per category, one page per product with a page of its own.
    const QList<QVariantList> categories = Rows(*m_app->Database(), QStringLiteral("SELECT CategoryID FROM Categories WHERE Status = 0"));
    for (const QVariantList& c : categories)
        QVERIFY(files.contains(QStringLiteral("category%1_1.htm").arg(c.at(0).toString())));
    // Only enabled products marked DetPage = 1 are expected to have a prod<ID>.htm of their own.
    const QList<QVariantList> products = Rows(*m_app->Database(), QStringLiteral("SELECT ProductID FROM Products WHERE Enabled = 1 AND DetPage = 1"));
    for (const QVariantList& p : products)
        QVERIFY(files.contains(QStringLiteral("prod%1.htm").arg(p.at(0).toString())));
    // Every picture a page names is in the site.
    static const QRegularExpression picture(QStringLiteral("src=\"(images/[^\"]+)\""));
    // Scans every .htm page, but not .html or .asp, for src="images/…". Each picture named must be
    // among the built files, and a failure message names both the page and the picture.
    for (const QString& name : files) {
        if (!name.endsWith(QStringLiteral(".htm")))
            continue;
        for (auto m = picture.globalMatch(Page(name)); m.hasNext();) {
            const QString target = m.next().captured(1);
            QVERIFY2(files.contains(target), qPrintable(name + QStringLiteral(" shows ") + target));
        }
    }
    // Exactly one address is opened: the built index.htm as a local file.
    QCOMPARE(m_opened, QList<QUrl>({QUrl::fromLocalFile(Out(QStringLiteral("index.htm")))}));
}

// Keeps each file's modification time after the first build. The second build must write nothing
// and leave every time untouched, so files whose content would not change are not rewritten at
// all.
void tst_TSiteBuild::secondBuildWritesNothing()
{
    OpenSample();
    const TSiteBuildSummary first = Build();
    QMap<QString, QDateTime> dates;
    for (const QString& name : FilesUnder(m_out, true))
        dates.insert(name, QFileInfo(Out(name)).lastModified());
    const TSiteBuildSummary second = Build();
    QCOMPARE(second.written, 0);
    // Every file the first build wrote must be recognised as unchanged by the second. The build
    // list is counted in neither figure.
    QCOMPARE(second.unchanged, first.written);
    QCOMPARE(second.removed, 0);
    for (auto it = dates.cbegin(); it != dates.cend(); ++it)
        QVERIFY2(QFileInfo(Out(it.key())).lastModified() == it.value(), qPrintable(it.key()));
}

// Each row names one input to change after the site has settled, and whether the next build should
// still report itself up to date. Only the arriving order is expected to leave the site untouched.
void tst_TSiteBuild::unchangedBuildIsSkippedUntilAnInputChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("skipped");
    QTest::newRow("nothing") << "nothing" << true;
    QTest::newRow("an order arrives") << "order" << true;
    QTest::newRow("the shop renamed") << "merchant" << false;
    QTest::newRow("a product picture replaced") << "picture" << false;
    QTest::newRow("a picture from outside the website replaced") << "outside" << false;
    QTest::newRow("a theme picture touched") << "theme" << false;
    QTest::newRow("a built page edited by hand") << "edited" << false;
    QTest::newRow("a built page deleted") << "deleted" << false;
    QTest::newRow("another page size") << "paging" << false;
    QTest::newRow("another secure server") << "server" << false;
}

void tst_TSiteBuild::unchangedBuildIsSkippedUntilAnInputChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, skipped);
    // Four products in one category. Product 1 gets an 8×8 picture inside the store's Images
    // folder, and product 2 gets one from a folder outside the store.
    OpenSmallStore({4});
    auto picture = [](int size, Qt::GlobalColor colour) {
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(colour);
        return TJpegImage::Encode(image, 80);
    };
    const QString outside = m_env.NewFolder(QStringLiteral("elsewhere")) + QStringLiteral("/far.jpg");
    WriteTestFile(m_store + QStringLiteral("/Images/one.jpg"), picture(8, Qt::red));
    WriteTestFile(outside, picture(8, Qt::blue));
    m_app->Database()->Exec(QStringLiteral("UPDATE Products SET ImageFile = 'Images\\one.jpg', ImageOverText = ImageFile "
                                           "WHERE ProductID = 1"));
    // The absolute path outside the store is bound to ?1 and fills both picture columns of product
    // 2.
    m_app->Database()->Exec(QStringLiteral("UPDATE Products SET ImageFile = ?1, ImageOverText = ?1 WHERE ProductID = 2"), {outside});

    // The first build may make the theme's working copies, which the second
    // then sees; from then on nothing changes.
    Build();
    Build();
    // Only this third build is checked. It is the settled state every data row changes from.
    QVERIFY(Build().upToDate);

    // Kept so that the "edited" and "deleted" rows can show the next build restoring exactly these
    // bytes.
    const QByteArray page = ReadTestFile(Out(QStringLiteral("prod1.htm")));
    if (change == u"order")
        m_app->Database()->Exec(QStringLiteral("INSERT INTO CustomerOrders (OrderNumber, CustomerName) VALUES ('1001', 'Ann')"));
    else if (change == u"merchant")
        m_app->Database()->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantName = 'Larger'"));
    else if (change == u"picture")
        WriteTestFile(m_store + QStringLiteral("/Images/one.jpg"), picture(9, Qt::green));
    else if (change == u"outside")
        WriteTestFile(outside, picture(9, Qt::yellow));
    else if (change == u"theme") {
        // Only the modification time of buy.gif moves, an hour back, while its bytes stay the
        // same. The row still expects a rebuild, so the build must take a changed time as a
        // changed input.
        QFile buy(m_theme->File(QStringLiteral("singlepage/images/buy.gif")));
        QVERIFY(buy.open(QIODevice::ReadWrite));
        QVERIFY(buy.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    } else if (change == u"edited")
        WriteTestFile(Out(QStringLiteral("prod1.htm")), "changed by hand");
    else if (change == u"deleted")
        QVERIFY(QFile::remove(Out(QStringLiteral("prod1.htm"))));
    else if (change == u"paging")
        m_prepare = [](TdmSiteProducer& producer) { producer.productsPerPage = 2; }; // four products: two pages
    else if (change == u"server")
        m_app->Settings().Write(QStringLiteral("Settings"), QStringLiteral("servername"), QStringLiteral("other.example"));

    const TSiteBuildSummary summary = Build();
    // A skipped build must write nothing but still count files as unchanged. Every other row must
    // write at least one file.
    QCOMPARE(summary.upToDate, skipped);
    if (skipped) {
        QCOMPARE(summary.written, 0);
        QVERIFY(summary.unchanged > 0);
    } else {
        QVERIFY(summary.written > 0);
    }
    // A page edited by hand or deleted must come back as exactly the settled bytes, not as the
    // edited text.
    if (change == u"edited" || change == u"deleted")
        QCOMPARE(ReadTestFile(Out(QStringLiteral("prod1.htm"))), page);
    // A replaced picture must be copied again under images/. The picture from outside the store
    // lands there under its own file name, far.jpg.
    if (change == u"picture")
        QCOMPARE(ReadTestFile(Out(QStringLiteral("images/one.jpg"))), ReadTestFile(m_store + QStringLiteral("/Images/one.jpg")));
    if (change == u"outside")
        QCOMPARE(ReadTestFile(Out(QStringLiteral("images/far.jpg"))), ReadTestFile(outside));
    // And once built again, it is settled again.
    QVERIFY(Build().upToDate);
}

void tst_TSiteBuild::changedPriceRewritesOnlyItsPages()
{
    // Builds fourteen products in category 1 and three in category 2, then changes one price and
    // builds again through its own producer. That producer leaves productsPerPage and the cart at
    // their defaults rather than the Build helper's.
    OpenSmallStore({14, 3});
    Build();
    // Rows of three, ten a page: product 13 opens the second page of the first category.
    m_app->Database()->Exec(QStringLiteral("UPDATE Products SET Cost = 995000 WHERE ProductID = 13"));
    TdmSiteProducer producer(m_app->DatabasePtr(), *m_theme, m_app->Settings(), TProgress::None());
    producer.navAsText = false;
    TSiteBuild build(producer, m_out);
    build.openBrowser = nullptr;
    build.Run();
    QStringList written;
    // Files() maps each output name to whether this run wrote it. QMap keeps its keys sorted, so
    // written comes out in name order, which the QCOMPARE below depends on.
    for (auto it = build.Output().Files().cbegin(); it != build.Output().Files().cend(); ++it)
        if (it.value())
            written.append(it.key());
    // Only the page listing product 13 and product 13's own page are rewritten. category1_1.htm
    // and every page of category 2 stay as they were.
    QCOMPARE(written, QStringList({QStringLiteral("category1_2.htm"), QStringLiteral("prod13.htm")}));
    QVERIFY(Page(QStringLiteral("prod13.htm")).contains(QStringLiteral("109.45"))); // 99.50 and 10% tax
}

// prod99.htm and images/mine.gif were never written by a build. They must survive, while pages the
// last build wrote and this one no longer makes are removed.
void tst_TSiteBuild::deletedProductPageGoesMerchantFilesStay()
{
    OpenSmallStore({3});
    Build();
    WriteTestFile(Out(QStringLiteral("prod99.htm")), "the merchant's own page");
    WriteTestFile(Out(QStringLiteral("images/mine.gif")), "GIF89a");
    QVERIFY(QFileInfo::exists(Out(QStringLiteral("prod2.htm"))));
    // Deleting product 2 and extra page 2 leaves their product page, content page and navigation
    // buttons without a source.
    m_app->Database()->Exec(QStringLiteral("DELETE FROM Products WHERE ProductID = 2"));
    m_app->Database()->Exec(QStringLiteral("DELETE FROM AdditionalPages WHERE PageID = 2"));
    const TSiteBuildSummary summary = Build();
    QVERIFY(!QFileInfo::exists(Out(QStringLiteral("prod2.htm"))));
    QVERIFY(!QFileInfo::exists(Out(QStringLiteral("webcontent2.htm"))));
    QVERIFY(!QFileInfo::exists(Out(QStringLiteral("images/webnavoff2.gif"))));
    QCOMPARE(summary.removed, 4); // the page, the extra page and its two buttons
    QCOMPARE(ReadTestFile(Out(QStringLiteral("prod99.htm"))), QByteArray("the merchant's own page"));
    QVERIFY(QFileInfo::exists(Out(QStringLiteral("images/mine.gif"))));
    // The category page no longer links to the deleted product either.
    QVERIFY(!Page(QStringLiteral("category1_1.htm")).contains(QStringLiteral("prod2.htm")));
}

void tst_TSiteBuild::copiesLeftByAKilledBuildGo()
{
    OpenSmallStore({3});
    Build();
    // A build that began to write and was killed while it replaced these
    // files leaves them beside them; files of the merchant's only look alike.
    {
        // BeginWriting on the last build's list, with no end to the writing before the object goes
        // out of scope, stands in for a build killed part way. The braces make sure the object is
        // destroyed before the next build opens the folder.
        TSiteOutput killed(m_out);
        killed.BeginWriting(killed.LastBuild());
    }
    // The build's stray copies carry the full output name followed by .tmp<digits>-<digits>. The
    // merchant's look-alikes differ from that form: notes.tmp names no built file, prod1.htm.tmpl
    // has a letter after tmp, and a.tmp1-x ends in a letter.
    const QStringList left{QStringLiteral("prod1.htm.tmp4242-7"), QStringLiteral("images/webnavoff1.gif.tmp17-0"),
                           QStringLiteral(".quorvis-build.tmp9-1")};
    const QStringList mine{QStringLiteral("notes.tmp"), QStringLiteral("prod1.htm.tmpl"), QStringLiteral("images/a.tmp1-x")};
    for (const QString& name : left + mine)
        WriteTestFile(Out(name), "part of a page");
    // A changed price gives the cancelled build pages to write, so it really starts before
    // stopping after one step.
    m_app->Database()->Exec(QStringLiteral("UPDATE Products SET Cost = Cost + 100"));
    // A build stopped part way takes nothing away, and leaves the next complete one to.
    TCancelAfter cancel(1);
    QVERIFY(Build(cancel).cancelled);
    for (const QString& name : left)
        QVERIFY2(QFileInfo::exists(Out(name)), qPrintable(name));
    // Another price change gives the complete build pages to write as well, so it runs through the
    // whole site rather than stopping as up to date.
    m_app->Database()->Exec(QStringLiteral("UPDATE Products SET Cost = Cost + 100"));
    const TSiteBuildSummary summary = Build();
    for (const QString& name : left)
        QVERIFY2(!QFileInfo::exists(Out(name)), qPrintable(name));
    for (const QString& name : mine)
        QVERIFY2(QFileInfo::exists(Out(name)), qPrintable(name));
    // Clearing stray copies is not counted among removed pages.
    QCOMPARE(summary.removed, 0);
    // The build list it writes names none of the temporary page copies.
    QVERIFY(!ReadTestFile(Out(QStringLiteral(".quorvis-build"))).contains(".htm.tmp"));
    QVERIFY(TSiteOutput(m_out).LastBuild().clean);

    // Killed again: the list says the folder may hold copies until a
    // complete build has looked.
    m_app->Database()->Exec(QStringLiteral("UPDATE Products SET Cost = Cost + 100"));
    {
        TSiteOutput killed(m_out);
        killed.BeginWriting(killed.LastBuild());
    }
    QVERIFY(!TSiteOutput(m_out).LastBuild().clean);
    WriteTestFile(Out(left.first()), "part of a page");
    QVERIFY(!Build().cancelled);
    QVERIFY(!QFileInfo::exists(Out(left.first())));
    QVERIFY(TSiteOutput(m_out).LastBuild().clean);
}

// With the ASP cart, the cart and extra pages take .asp names and addproduct.js is not written.
// The home, category, product and search pages keep .htm, and their links and forms point at the
// .asp names.
void tst_TSiteBuild::aspCartNamesItsPages()
{
    OpenSmallStore({2});
    const TSiteBuildSummary summary = Build(TProgress::None(), TCartKind::Asp);
    const QStringList files = FilesUnder(m_out, true);
    for (const char* name : {"viewcart.asp", "webcontent2.asp", "index.asp", "index.htm", "category1_1.htm", "prod1.htm", "search.htm"})
        QVERIFY2(files.contains(QLatin1String(name)), name);
    for (const char* name : {"viewcart.htm", "webcontent2.htm", "addproduct.js"})
        QVERIFY2(!files.contains(QLatin1String(name)), name);
    QVERIFY(Page(QStringLiteral("index.htm")).contains(QStringLiteral("href=\"webcontent2.asp\"")));
    QVERIFY(Page(QStringLiteral("prod1.htm")).contains(QStringLiteral("action=\"viewcart.asp\"")));
    // The cart's pictures keep their place as they load, as on every page.
    const QString cart = Page(QStringLiteral("viewcart.asp"));
    // Reads each cart button's size from the copy in the output folder. The cart page's img tag
    // must then carry those numbers; for example, a 60×20 back.gif must appear as width="60"
    // height="20">.
    for (const auto& [picture, alt] : {std::pair{"back", "Back"}, {"home", "Home"}, {"recalculate", "Recalculate"}}) {
        const QSize size = QImage(Out(QStringLiteral("images/%1.gif").arg(QLatin1String(picture)))).size();
        QVERIFY(!size.isEmpty());
        QVERIFY2(cart.contains(QStringLiteral("src=\"images/%1.gif\" alt=\"%2\" border=\"0\" width=\"%3\" height=\"%4\">")
                                   .arg(QLatin1String(picture), QLatin1String(alt))
                                   .arg(size.width())
                                   .arg(size.height())),
                 picture);
    }
    QVERIFY(m_opened.isEmpty()); // an ASP site needs its server
    QVERIFY(!summary.cancelled);
}

// A store opened without search gets no search page, script or button, and index.htm does not link
// to search.htm.
void tst_TSiteBuild::withoutSearchNoSearchFiles()
{
    OpenSmallStore({2}, false);
    Build();
    const QStringList files = FilesUnder(m_out, true);
    QVERIFY(!files.contains(QStringLiteral("search.htm")));
    QVERIFY(!files.contains(QStringLiteral("search.js")));
    QVERIFY(!files.contains(QStringLiteral("images/webnavoffsearch.gif")));
    QVERIFY(!Page(QStringLiteral("index.htm")).contains(QStringLiteral("search.htm")));
}

void tst_TSiteBuild::paging_data()
{
    QTest::addColumn<int>("products");
    QTest::addColumn<int>("pages");
    QTest::newRow("an empty category: one page") << 0 << 1;
    QTest::newRow("exactly full: no trailing page") << 12 << 1; // rows of three reach twelve at ten a page
    QTest::newRow("25 products at 10 a page") << 25 << 3;
}

// Pages 1 to the expected count must exist and the next number must not. Next appears on every
// page but the last, and Previous on every page but the first; with three pages, page 1 has Next
// only, page 2 both, and page 3 Previous only.
void tst_TSiteBuild::paging()
{
    QFETCH(int, products);
    QFETCH(int, pages);
    OpenSmallStore({products});
    // A brief style of one product to a row, so that ten a page means ten.
    if (products == 25)
        m_app->Database()->Exec(QStringLiteral("UPDATE Categories SET BriefStyle = 'List'"));
    Build();
    const QStringList files = FilesUnder(m_out, true);
    for (int n = 1; n <= pages; ++n)
        QVERIFY2(files.contains(QStringLiteral("category1_%1.htm").arg(n)), qPrintable(QString::number(n)));
    QVERIFY(!files.contains(QStringLiteral("category1_%1.htm").arg(pages + 1)));
    for (int n = 1; n <= pages; ++n) {
        const QString page = Page(QStringLiteral("category1_%1.htm").arg(n));
        QCOMPARE(page.contains(QStringLiteral("Next Page")), n < pages);
        QCOMPARE(page.contains(QStringLiteral("Previous Page")), n > 1);
    }
    // Ten, ten and the five left, each product once.
    if (products == 25) {
        // Counts the hidden pid inputs on each page: 10, 10 and 5. Because those add up to exactly
        // 25, the 25 distinct ids left after removing duplicates prove that no product is repeated
        // or left out.
        static const QRegularExpression listed(QStringLiteral("name=\"pid\" value=\"(\\d+)\""));
        QStringList seen;
        for (int n = 1; n <= pages; ++n) {
            QStringList onPage;
            for (auto m = listed.globalMatch(Page(QStringLiteral("category1_%1.htm").arg(n))); m.hasNext();)
                onPage.append(m.next().captured(1));
            QCOMPARE(onPage.size(), n < pages ? 10 : 5);
            seen += onPage;
        }
        seen.removeDuplicates();
        QCOMPARE(seen.size(), 25);
    }
}

// The category name carries markup, an escaped ampersand and quotes. The index is read from the
// hidden list field, with the field's own &amp; escaping undone first.
void tst_TSiteBuild::searchIndexEntries()
{
    OpenSmallStore({2});
    m_app->Database()->Exec(QStringLiteral("UPDATE Categories SET CategoryName = '<b>Roses</b> &amp; \"more\"' WHERE CategoryID = 1"));
    Build();
    const QString page = Page(QStringLiteral("search.htm"));
    static const QRegularExpression list(QStringLiteral("NAME=\"list\" VALUE='([^']*)'"));
    const QString index = list.match(page).captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // Markup goes, and of "&amp;" only the letters and ";" stay.
    QCOMPARE(index, QStringLiteral("category1_1.htm~Roses amp; more|^Flower 1 - Brief of flower 1*"
                                   "category1_1.htm~Roses amp; more|^Flower 2 - Brief of flower 2*"
                                   "category1_1.htm~Roses amp; more|^Roses amp; more - About Cat1*"));
}

// Compares the built off button of page 2 with the theme's plain picture. They must have the same
// number of frames (more than one), the built button must loop forever, and each frame must keep
// its delay and disposal.
void tst_TSiteBuild::navigationButtonsCarryCaptionsOnEveryFrame()
{
    OpenSmallStore({1});
    Build();
    const TThemeLayout* layout = m_theme->Layout(0);
    const TGifAnimation plain = TGifReader::Read(m_theme->File(layout->offButton.picture));
    const TGifAnimation button = TGifReader::Read(Out(QStringLiteral("images/webnavoff2.gif")));
    QVERIFY(plain.frames.size() > 1);
    QCOMPARE(button.frames.size(), plain.frames.size());
    QVERIFY(button.LoopsForever());
    const QColor ink = QColor(layout->offButton.fontColour);
    for (size_t i = 0; i < button.frames.size(); ++i) {
        QCOMPARE(button.frames[i].delayHundredths, plain.frames[i].delayHundredths);
        QCOMPARE(button.frames[i].disposal, plain.frames[i].disposal);
        // The caption is drawn in the layout's colour, without smoothing: its pixels are exactly that colour.
        int inked = 0;
        const QImage& image = button.frames[i].image;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += QColor(image.pixel(x, y)).rgb() == ink.rgb() && plain.frames[i].image.pixel(x, y) != image.pixel(x, y);
        QVERIFY2(inked > 20, qPrintable(QString::number(inked)));
    }
    // The page's own button is the highlighted one on its page only.
    QVERIFY(Page(QStringLiteral("webcontent2.htm")).contains(QStringLiteral("images/webnavon2.gif")));
    QVERIFY(Page(QStringLiteral("index.htm")).contains(QStringLiteral("images/webnavoff2.gif")));
}

void tst_TSiteBuild::navigationHighlightStaysOnItsPage()
{
    // Category and product pages show no highlighted button at all. The search and cart pages each
    // highlight their own button.
    OpenSmallStore({1});
    Build();
    // The last extra page is "About"; category, product and search pages highlight nothing of it.
    for (const char* name : {"category1_1.htm", "prod1.htm"}) {
        const QString page = Page(QLatin1String(name));
        QVERIFY2(!page.contains(QStringLiteral("webnavon")), name);
    }
    QVERIFY(Page(QStringLiteral("search.htm")).contains(QStringLiteral("images/webnavonsearch.gif")));
    QVERIFY(Page(QStringLiteral("viewcart.htm")).contains(QStringLiteral("images/webnavoncart.gif")));
}

void tst_TSiteBuild::missingOffButtonStopsWith911()
{
    OpenSmallStore({1});
    const QString theme = m_env.NewFolder(QStringLiteral("Themes/NoButtons"));
    // A theme whose only layout points at a singlepage folder containing no files, so the build
    // finds no navigation pictures.
    WriteTestFile(theme + QStringLiteral("/settings.ini"), "[theme]\r\nname=No buttons\r\nLayoutCount=1\r\n[layout1]\r\ndirectory=singlepage\\\r\n");
    m_theme = std::make_unique<TTheme>(theme);
    // QFAIL returns from the test rather than throwing, so it is never caught by the handler. Only
    // a thrown EQuorvisError reaches it.
    try {
        Build();
        QFAIL("the build went on without navigation pictures");
    } catch (const EQuorvisError& e) {
        // The message must equal the program's text for key 911 exactly, not merely contain it.
        QCOMPARE(e.Message(), LangStr(911));
    }
    // The next build with a theme that has them goes through.
    m_theme = std::make_unique<TTheme>(TProgramFolders::ProgramFolder() + QStringLiteral("Themes/FlowerTolvane"));
    // A failed build leaves nothing that stops the next build with a complete theme.
    QVERIFY(!Build().cancelled);
}

// A folder stands where prod2.htm belongs, so writing the page fails and the build throws an error
// naming that page.
void tst_TSiteBuild::pageThatCannotBeWrittenStopsTheBuild()
{
    OpenSmallStore({1, 1, 1});
    // A folder where a product's page belongs: the page cannot be written.
    QVERIFY(QDir().mkpath(Out(QStringLiteral("prod2.htm"))));
    try {
        Build();
        QFAIL("the build reported success without the page");
    } catch (const EQuorvisError& e) {
        QVERIFY2(e.Message().contains(QStringLiteral("prod2.htm")), qPrintable(e.Message()));
    }
    // What was written is remembered, and nothing else is taken for a page.
    const QByteArray manifest = ReadTestFile(Out(QStringLiteral(".quorvis-build")));
    // Matching with the newline before and the tab after ties the check to a whole entry, so a
    // name that only ends in prod1.htm would not satisfy it. prod1.htm was written before the
    // failure and is listed; prod2.htm must not appear in the list at all.
    QVERIFY(manifest.contains("\nprod1.htm\t"));
    QVERIFY(!manifest.contains("prod2.htm"));
    // Once the folder is gone the next build goes through and writes the page.
    QVERIFY(QDir(Out(QStringLiteral("prod2.htm"))).removeRecursively());
    const TSiteBuildSummary next = Build();
    QVERIFY(next.failures.isEmpty());
    QVERIFY(Page(QStringLiteral("prod2.htm")).contains(QStringLiteral("Flower 2")));
}

// Four categories of one product each. prod1.htm is overwritten with "stale" and product 4 is
// deleted, and then the build is cancelled after two steps.
void tst_TSiteBuild::cancelKeepsWhatWasWrittenAndRemovesNothing()
{
    OpenSmallStore({1, 1, 1, 1});
    Build();
    WriteTestFile(Out(QStringLiteral("prod1.htm")), "stale"); // shows whether the build reached it again
    m_app->Database()->Exec(QStringLiteral("DELETE FROM Products WHERE ProductID = 4"));
    TCancelAfter cancel(2);
    // The first Build has already recorded index.htm, so the list is cleared to see whether the
    // cancelled build opens anything.
    m_opened.clear();
    const TSiteBuildSummary summary = Build(cancel);
    QVERIFY(summary.cancelled);
    QCOMPARE(summary.removed, 0);
    QVERIFY(Page(QStringLiteral("prod1.htm")).contains(QStringLiteral("Flower 1")));
    QVERIFY(QFileInfo::exists(Out(QStringLiteral("prod4.htm")))); // not reached: not removed either
    QVERIFY(m_opened.isEmpty());
    // The build after it finishes the work: the page of the deleted product goes then.
    const TSiteBuildSummary next = Build();
    QVERIFY(!next.cancelled);
    QVERIFY(!QFileInfo::exists(Out(QStringLiteral("prod4.htm"))));
}

// A failed copy of a picture does not stop the build as a failed page does. It becomes one entry
// in failures, starting with the picture's name, and the pages are still written.
void tst_TSiteBuild::failedCopiesAreReported()
{
    OpenSmallStore({1});
    // A folder where a picture should go: the copy cannot be made.
    QDir().mkpath(Out(QStringLiteral("images/buy.gif")));
    const TSiteBuildSummary summary = Build();
    QCOMPARE(summary.failures.size(), 1);
    QVERIFY2(summary.failures.first().startsWith(QStringLiteral("images/buy.gif")), qPrintable(summary.failures.first()));
    QVERIFY(QFileInfo::exists(Out(QStringLiteral("category1_1.htm"))));
}

// The second store is created empty, so its build makes no category page. The two output folders
// differ even though the merchants share an identifier.
void tst_TSiteBuild::websitesHaveTheirOwnOutputFolders()
{
    // Two websites whose merchants both have identifier 0.
    OpenSmallStore({1});
    const QString first = m_out;
    Build();
    const QString other = m_env.NewFolder(QStringLiteral("other"));
    TStoreSchema::CreateNewStore(other + QStringLiteral("/store.db"));
    QVERIFY(OpenStoreDatabase(other));
    m_out = TSiteBuild::OutputFolderFor(other);
    QVERIFY(first != m_out);
    Build();
    QVERIFY(QFileInfo::exists(first + QStringLiteral("category1_1.htm")));
    QVERIFY(!QFileInfo::exists(m_out + QStringLiteral("category1_1.htm")));
}

namespace {

// Cancels once the build has asked more often than any finished build of
// the test's store would: a build that never ends is stopped and seen.
class TRunaway : public TProgress
{
public:
    // Cancelled is const in TProgress, so the counter is mutable. Every question adds one, and the
    // 501st question cancels.
    bool Cancelled() const override { return ++m_asked > 500; }
    mutable int m_asked = 0;
};

} // namespace

void tst_TSiteBuild::categoryPageThatListsNothingIsOnePage_data()
{
    QTest::addColumn<bool>("listRemoved");
    QTest::addColumn<int>("perPage");
    QTest::newRow("the product list taken out of the template") << true << 10;
    QTest::newRow("no products a page") << false << 0;
}

// Two categories of 3 and 25 products. Either the edited Modcategorypage.htm in a theme copy lacks
// the product list tag, or zero products a page is asked for. Either way each category gets one
// page, and the build must finish before TRunaway stops it.
void tst_TSiteBuild::categoryPageThatListsNothingIsOnePage()
{
    QFETCH(bool, listRemoved);
    QFETCH(int, perPage);
    OpenSmallStore({3, 25});
    const QString theme = UseThemeCopy(QStringLiteral("FlowerTolvane"));
    if (listRemoved) {
        // The merchant edits the category page and deletes the tag.
        QString page = QString::fromUtf8(ReadTestFile(theme + QStringLiteral("singlepage/categorypage.htm")));
        QVERIFY(page.contains(QStringLiteral("<#ProductList>")));
        page.remove(QStringLiteral("<#ProductList>"));
        WriteTestFile(theme + QStringLiteral("singlepage/Modcategorypage.htm"), page.toUtf8());
    }
    m_prepare = [perPage](TdmSiteProducer& producer) { producer.productsPerPage = perPage; };
    TRunaway runaway;
    const TSiteBuildSummary summary = Build(runaway);
    QVERIFY2(!summary.cancelled, "the build went on making pages");
    const QStringList files = FilesUnder(m_out);
    for (const char* name : {"category1_1.htm", "category2_1.htm", "index.htm", "search.htm"})
        QVERIFY2(files.contains(QLatin1String(name)), name);
    QVERIFY(!files.contains(QStringLiteral("category1_2.htm")));
    QVERIFY(!files.contains(QStringLiteral("category2_2.htm")));
    QVERIFY(!Page(QStringLiteral("category2_1.htm")).contains(QStringLiteral("Next Page")));
}

void tst_TSiteBuild::missingTemplateStopsTheBuildNamingIt_data()
{
    QTest::addColumn<QString>("file");
    // The names are written with the capitals they have in the Ledger theme, for example
    // Viewcart.htm.
    for (const char* name : {"content.htm", "categorypage.htm", "productpage.htm", "Viewcart.htm", "Search.htm"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Builds once with a Ledger copy and keeps every file's bytes. It then removes one template and
// its Mod copy (the Mod removal is allowed to find nothing) and renames a product so the build has
// work to do.
void tst_TSiteBuild::missingTemplateStopsTheBuildNamingIt()
{
    QFETCH(QString, file);
    OpenSmallStore({2});
    const QString theme = UseThemeCopy(QStringLiteral("Ledger"));
    QVERIFY(!Build().cancelled);
    const QMap<QString, QByteArray> before = [this] {
        QMap<QString, QByteArray> files;
        for (const QString& name : FilesUnder(m_out, true))
            files.insert(name, ReadTestFile(Out(name)));
        return files;
    }();
    // The theme loses the template and the working copy made from it.
    QVERIFY(QFile::remove(theme + QStringLiteral("singlepage/") + file));
    QFile::remove(theme + QStringLiteral("singlepage/Mod") + file);
    m_app->Database()->Exec(QStringLiteral("UPDATE Products SET ProductName = 'Renamed' WHERE ProductID = 1"));
    try {
        Build();
        QFAIL("the build reported success without the template");
    } catch (const EQuorvisError& e) {
        QVERIFY2(e.Message().contains(file), qPrintable(e.Message()));
    }
    // Nothing was removed or emptied; the last good site stays as it was.
    QCOMPARE(FilesUnder(m_out, true), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (it.key() != QStringLiteral(".quorvis-build"))
            QVERIFY2(ReadTestFile(Out(it.key())) == it.value(), qPrintable(it.key()));
    // With the template back the next build goes through.
    m_theme = std::make_unique<TTheme>(TProgramFolders::ProgramFolder() + QStringLiteral("Themes/Ledger"));
    QVERIFY(!Build().cancelled);
    QVERIFY(Page(QStringLiteral("prod1.htm")).contains(QStringLiteral("Renamed")));
}

// Removes the layout's off button picture from a theme copy. The failures must mention webnav and
// the missing file's name.
void tst_TSiteBuild::missingNavigationPictureIsAFailure()
{
    OpenSmallStore({1});
    const QString theme = UseThemeCopy(QStringLiteral("FlowerTolvane"));
    const QString picture = m_theme->File(m_theme->Layout(0)->offButton.picture);
    QVERIFY(QFile::remove(picture));
    const TSiteBuildSummary summary = Build();
    QVERIFY2(summary.failures.join(u'\n').contains(QStringLiteral("webnav")), qPrintable(summary.failures.join(u'\n')));
    QVERIFY2(summary.failures.join(u'\n').contains(QFileInfo(picture).fileName()), qPrintable(summary.failures.join(u'\n')));
    // A bar of text links needs no pictures.
    m_prepare = [](TdmSiteProducer& producer) { producer.navAsText = true; };
    QVERIFY(Build().failures.isEmpty());
    Q_UNUSED(theme);
}

// Three pictures: two named red.jpg in different folders, and one in folder b named RED.JPG that
// differs from another only by case. Their colours differ, so their bytes differ too.
void tst_TSiteBuild::picturesOfOneNameStayApart()
{
    OpenSmallStore({3});
    auto picture = [](Qt::GlobalColor colour) {
        QImage image(6, 6, QImage::Format_RGB32);
        image.fill(colour);
        return TJpegImage::Encode(image, 80);
    };
    WriteTestFile(m_store + QStringLiteral("/Images/a/red.jpg"), picture(Qt::red));
    WriteTestFile(m_store + QStringLiteral("/Images/b/red.jpg"), picture(Qt::darkRed));
    WriteTestFile(m_store + QStringLiteral("/Images/b/RED.JPG"), picture(Qt::magenta));
    m_app->Database()->Exec(QStringLiteral("UPDATE Products SET ImageFile = 'Images\\a\\red.jpg', ImageOverText = ImageFile WHERE ProductID = 1"));
    m_app->Database()->Exec(QStringLiteral("UPDATE Products SET ImageFile = 'Images\\b\\red.jpg', ImageOverText = ImageFile WHERE ProductID = 2"));
    m_app->Database()->Exec(QStringLiteral("UPDATE Products SET ImageFile = 'Images\\b\\RED.JPG', ImageOverText = ImageFile WHERE ProductID = 3"));
    QVERIFY(Build().failures.isEmpty());
    // Case-insensitive, so it finds the picture on each page whatever capitals its output name
    // has.
    static const QRegularExpression shown(QStringLiteral("src=\"(images/red[^\"]*)\""), QRegularExpression::CaseInsensitiveOption);
    QSet<QString> names;
    for (int id = 1; id <= 3; ++id) {
        const QString page = Page(QStringLiteral("prod%1.htm").arg(id));
        const QString name = shown.match(page).captured(1);
        QVERIFY2(!name.isEmpty(), qPrintable(page));
        const QString source = QStringList{QStringLiteral("a/red.jpg"), QStringLiteral("b/red.jpg"), QStringLiteral("b/RED.JPG")}.at(id - 1);
        QCOMPARE(ReadTestFile(Out(name)), ReadTestFile(m_store + QStringLiteral("/Images/") + source));
        // Lower-casing before counting shows the three output names stay apart even where a file
        // system ignores case.
        names.insert(name.toLower());
    }
    QCOMPARE(names.size(), 3);
    QVERIFY(FilesUnder(m_out).contains(QStringLiteral("images/red.jpg"))); // the first keeps its plain name
    // The same names again on the next build: published addresses stay put.
    m_app->Database()->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantName = 'Again'"));
    const QString before = Page(QStringLiteral("prod3.htm"));
    Build();
    // After a change that rewrites the pages, product 3's picture keeps the name the first build
    // gave it.
    QCOMPARE(shown.match(Page(QStringLiteral("prod3.htm"))).captured(1), shown.match(before).captured(1));
}

void tst_TSiteBuild::productLinkClosesWhateverTheTemplate_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<bool>("pictureTagRemoved");
    QTest::newRow("a product without a picture") << false << false;
    QTest::newRow("the picture tag taken out of the style") << true << true;
}

// Turns on detailed pages for every product and builds with a Ledger copy. One row has no picture;
// the other removes <#SmallImage>, which directly follows <#ProductLinkOnly> in the detailed
// style.
void tst_TSiteBuild::productLinkClosesWhateverTheTemplate()
{
    QFETCH(bool, withPicture);
    QFETCH(bool, pictureTagRemoved);
    OpenSmallStore({2});
    m_app->Database()->Exec(QStringLiteral("UPDATE MerchantSettings SET CreateDetPg = 1"));
    m_app->Database()->Exec(QStringLiteral("UPDATE Products SET DetPage = 1"));
    if (withPicture) {
        QImage image(6, 6, QImage::Format_RGB32);
        image.fill(Qt::green);
        WriteTestFile(m_store + QStringLiteral("/Images/fern.jpg"), TJpegImage::Encode(image, 80));
        m_app->Database()->Exec(QStringLiteral("UPDATE Products SET ImageFile = 'Images\\fern.jpg'"));
    }
    const QString theme = UseThemeCopy(QStringLiteral("Ledger"));
    if (pictureTagRemoved) {
        QString style = QString::fromUtf8(ReadTestFile(theme + QStringLiteral("singlepage/DetailedStyle.tbl")));
        QVERIFY(style.contains(QStringLiteral("<#ProductLinkOnly><#SmallImage>")));
        style.remove(QStringLiteral("<#SmallImage>"));
        WriteTestFile(theme + QStringLiteral("singlepage/DetailedStyle.tbl"), style.toUtf8());
    }
    Build();
    // No link stays open over the order form: a click in the card message would follow it.
    static const QRegularExpression tag(QStringLiteral("<(/?)(a|form|input|textarea|select)\\b"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : {QStringLiteral("prod1.htm"), QStringLiteral("prod2.htm"), QStringLiteral("category1_1.htm")}) {
        const QString page = Page(name);
        // Only the product's own page must carry the link; for the other pages this condition is
        // met by the second clause.
        QVERIFY(page.contains(QStringLiteral("<a href=\"prod1.htm\">")) || name != QStringLiteral("prod1.htm"));
        bool open = false;
        // A link must close before another link opens and before any form element. At the end of
        // the page no link may be left open.
        for (auto m = tag.globalMatch(page); m.hasNext();) {
            const QRegularExpressionMatch t = m.next();
            const bool closing = !t.captured(1).isEmpty();
            const QString element = t.captured(2).toLower();
            if (element == u"a") {
                QVERIFY2(closing || !open, qPrintable(name + QStringLiteral(": a link inside a link at ") + QString::number(t.capturedStart())));
                open = !closing;
            } else {
                QVERIFY2(!open, qPrintable(name + QStringLiteral(": <") + element + QStringLiteral("> inside a link")));
            }
        }
        QVERIFY2(!open, qPrintable(name));
    }
}

// The extra page is saved as a whole document with a title of its own. Every .htm page must still
// hold exactly one title tag, whatever its capitals, and no empty heading.
void tst_TSiteBuild::extraPageHasOneTitleAndNoEmptyHeading()
{
    OpenSmallStore({1});
    // Saved as the page editor saves a page: a whole document with its own title.
    WriteTestFile(m_store + QStringLiteral("/HTML/Page2.htm"),
                  "<HTML>\r\n<HEAD>\r\n<TITLE>About us</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<p>Since 1990.</p>\r\n</BODY>\r\n</HTML>\r\n");
    Build();
    static const QRegularExpression title(QStringLiteral("<title"), QRegularExpression::CaseInsensitiveOption);
    // The back-reference \1 makes the closing tag match the opening level, so <h2></h2> is found
    // but <h2></h3> is not.
    static const QRegularExpression emptyHeading(QStringLiteral("<h([1-6])[^>]*>\\s*</h\\1>"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : FilesUnder(m_out)) {
        if (!name.endsWith(QStringLiteral(".htm")))
            continue;
        const QString page = Page(name);
        QCOMPARE(page.count(title), 1);
        QVERIFY2(!emptyHeading.match(page).hasMatch(), qPrintable(name + QStringLiteral(": ") + emptyHeading.match(page).captured(0)));
    }
    // The shop's title, as on every page; the page file's own goes.
    QVERIFY(Page(QStringLiteral("webcontent2.htm")).contains(QStringLiteral("<TITLE>Small</TITLE>")));
    QVERIFY(Page(QStringLiteral("webcontent2.htm")).contains(QStringLiteral("Since 1990.")));
    QVERIFY(Page(QStringLiteral("index.htm")).contains(QStringLiteral("<TITLE>Small</TITLE>")));
}

// A Harbour copy whose content page shows the logo through <#WebSiteLogo> and <#WebSiteName>. The
// logo comes from a folder outside the store and has a space in its file name.
void tst_TSiteBuild::logoAddressBringsTheLogo()
{
    OpenSmallStore({1});
    // A page the merchant made from an older Harbour, naming the logo by its address.
    const QString theme = UseThemeCopy(QStringLiteral("Harbour"));
    QString content = QString::fromUtf8(ReadTestFile(theme + QStringLiteral("singlepage/content.htm")));
    content.replace(QStringLiteral("<#MerchantLogo>"), QStringLiteral("<img src=\"<#WebSiteLogo>\" alt=\"<#WebSiteName>\">"));
    WriteTestFile(theme + QStringLiteral("singlepage/Modcontent.htm"), content.toUtf8());
    // A logo picked from outside the website's folder.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString logo = m_env.NewFolder(QStringLiteral("Pictures")) + QStringLiteral("/shop logo.jpg");
    WriteTestFile(logo, TJpegImage::Encode(image, 80));
    m_app->Database()->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantLogoLocation = ?1"), {logo});
    QVERIFY(Build().failures.isEmpty());
    // The space stays in the address as it is, and the copy under images/ matches the source byte
    // for byte.
    QVERIFY2(Page(QStringLiteral("index.htm")).contains(QStringLiteral("<img src=\"images/shop logo.jpg\"")),
             qPrintable(Page(QStringLiteral("index.htm"))));
    QCOMPARE(ReadTestFile(Out(QStringLiteral("images/shop logo.jpg"))), ReadTestFile(logo));
    // A logo that is gone is a failure of the build, not a silent broken picture.
    QVERIFY(QFile::remove(logo));
    // Both the source and the earlier copy are removed, and renaming the shop makes the build
    // write the pages again. The build must then report the picture by its output name.
    QFile::remove(Out(QStringLiteral("images/shop logo.jpg")));
    m_app->Database()->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantName = 'Renamed'"));
    QVERIFY(Build().failures.join(u'\n').contains(QStringLiteral("images/shop logo.jpg")));
}

// The test class is declared in this .cpp file, so the moc output for its Q_OBJECT is included
// below it.
QTEST_MAIN(tst_TSiteBuild)
#include "tst_TSiteBuild.moc"
