// quorvis-cli as a merchant's script runs it: a real process with its own
// program folder and settings, on a copy of the sample store.

#include "CliRunner.h"
#include "TApp.h"
#include "TDatabase.h"
#include "TMerchant.h"
#include "TProgramFolders.h"
#include "TSiteGenSettings.h"
#include "TTestStore.h"
#include "TUserSettings.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

// Runs quorvis-cli as its own process for every check, through Cli, on one sample store that
// initTestCase copies into WebSites/Tolvane, with a config folder of its own. Each test reads the
// exit code, the summary line on standard output and the messages on standard error, then looks at
// the files on disk. Usage mistakes are expected to end with status 2, and problems found while
// building with status 1. Only buildsTheWebsiteAndThenWritesNothing builds into the store's own
// Site folder. The others build elsewhere with --out, or on stores of their own.
class tst_QuorvisCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void helpListsTheCommands();
    void wrongUseIsRefused_data();
    void wrongUseIsRefused();
    void buildsTheWebsiteAndThenWritesNothing();
    void rebuildMakesOnlyWhatChangedUnlessFull();
    void optionsChooseOutputThemeAndCart();
    void remembersTheThemeOfTheWebsite();
    void brokenShopIsNotReportedAsBuilt_data();
    void brokenShopIsNotReportedAsBuilt();
    void cartTakesTheColoursAnEarlierReleaseKept();

private:
    using TRun = TCliRun;
    // Starts one quorvis-cli process with these arguments and returns its exit code and output.
    // Each call is a fresh process, so only files on disk carry over from one call to the next.
    TRun Cli(const QStringList& arguments);

    TTestEnvironment m_env;
    // Config folder handed to every run; settings written under it, as
    // remembersTheThemeOfTheWebsite does, are what the process then reads.
    QString m_config;
    // The sample store's website folder; a build without --out writes into the Site folder inside
    // it.
    QString m_site;
};

void tst_QuorvisCli::initTestCase()
{
    m_config = m_env.NewFolder(QStringLiteral("config"));
    TProgramFolders::Seed();
    m_site = m_env.NewFolder(QStringLiteral("WebSites/Tolvane"));
    // Every test that uses m_site works on this one copy, so the price raised in
    // rebuildMakesOnlyWhatChangedUnlessFull stays in the store for the tests after it.
    QVERIFY(TTestStore::CopySample(m_site));
}

tst_QuorvisCli::TRun tst_QuorvisCli::Cli(const QStringList& arguments)
{
    // Each run gets the environment's home folder and m_config, and nothing else of the test's own
    // state.
    return RunCli(arguments, m_env.Home(), m_config);
}

void tst_QuorvisCli::helpListsTheCommands()
{
    const TRun run = Cli({QStringLiteral("--help")});
    QCOMPARE(run.code, 0);
    // The help must show the build line with every option, spelled exactly as here.
    QVERIFY(run.out.contains(QStringLiteral("build WEBSITE_FOLDER [--out DIR] [--theme NAME] [--layout N] [--cart standard|asp] [--full]")));
}

void tst_QuorvisCli::wrongUseIsRefused_data()
{
    // Status-2 rows are refused while the arguments are read, before the folder x is looked at, so
    // x never has to exist; status-1 rows get past the arguments and fail on the folder, store,
    // theme or layout.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList() << 2 << "no command given";
    QTest::newRow("unknown command") << QStringList({"publish-all"}) << 2 << "unknown command publish-all";
    QTest::newRow("no folder") << QStringList({"build"}) << 2 << "build takes one website folder";
    QTest::newRow("unknown option") << QStringList({"build", "x", "--fast"}) << 2 << "unknown option --fast";
    QTest::newRow("no such cart") << QStringList({"build", "x", "--cart", "paper"}) << 2 << "--cart is standard or asp";
    QTest::newRow("option without its value") << QStringList({"build", "x", "--out"}) << 2 << "--out needs a value";
    QTest::newRow("flag with a value") << QStringList({"build", "x", "--full=yes"}) << 2 << "--full takes no value";
    QTest::newRow("no such folder") << QStringList({"build", "/nowhere/at/all"}) << 1 << "is not a folder";
    // An empty message is contained in any error text, so this row checks only the exit code.
    QTest::newRow("a folder without a store") << QStringList({"build", "."}) << 1 << "";
    // SITE becomes the real sample store in the test, so the theme and layout are checked against
    // an actual store.
    QTest::newRow("no such theme") << QStringList({"build", "SITE", "--theme", "Disco"}) << 1 << "there is no theme Disco; the themes are: FlowerTolvane, Harbour, Ledger";
    QTest::newRow("no such layout") << QStringList({"build", "SITE", "--layout", "2"}) << 1 << "has no layout 2";
}

void tst_QuorvisCli::wrongUseIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    arguments.replaceInStrings(QStringLiteral("SITE"), m_site);
    // A lone "." is swapped for a new empty folder: a real folder that holds no store.
    if (arguments.value(1) == u'.')
        arguments[1] = m_env.NewFolder(QStringLiteral("empty"));
    const TRun run = Cli(arguments);
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // No refused run may report anything as written.
    QVERIFY(!run.out.contains(QStringLiteral("written")));
}

void tst_QuorvisCli::buildsTheWebsiteAndThenWritesNothing()
{
    const TRun first = Cli({QStringLiteral("build"), m_site});
    QVERIFY2(first.code == 0, qPrintable(first.err));
    // The first build goes into an empty Site folder, so nothing can be unchanged, removed or
    // skipped; capture 1 is files written and capture 2 is pages made.
    static const QRegularExpression summary(
        QStringLiteral("^written (\\d+), unchanged 0, removed 0; pages made (\\d+), skipped as unchanged 0\\n$"));
    const QRegularExpressionMatch m = summary.match(first.out);
    QVERIFY2(m.hasMatch(), qPrintable(first.out));
    QVERIFY(first.err.contains(QStringLiteral("Building your website...")));
    const QString site = m_site + QStringLiteral("/Site/");
    // A spot check of pages, the cart script and the stylesheet in the default output folder.
    for (const char* name : {"index.htm", "viewcart.htm", "search.htm", "addproduct.js", "images/style.css"})
        QVERIFY2(QFileInfo::exists(site + QLatin1String(name)), name);

    const TRun second = Cli({QStringLiteral("build"), m_site});
    QCOMPARE(second.code, 0);
    // Building an unchanged store again rewrites nothing, and every file the first run wrote now
    // counts as unchanged: written 57 first, then written 0, unchanged 57.
    QVERIFY2(second.out.startsWith(QStringLiteral("written 0, unchanged %1, removed 0; pages made ").arg(m.captured(1))),
             qPrintable(second.out));
}

void tst_QuorvisCli::rebuildMakesOnlyWhatChangedUnlessFull()
{
    // A folder of this test's own, so its counts do not depend on what other tests built.
    const QString out = m_env.NewFolder(QStringLiteral("rebuilt"));
    static const QRegularExpression summary(
        QStringLiteral("^written (\\d+), unchanged (\\d+), removed 0; pages made (\\d+), skipped as unchanged (\\d+)\\n$"));
    const auto build = [&](const QStringList& extra) {
        const TRun run = Cli(QStringList{QStringLiteral("build"), m_site, QStringLiteral("--out"), out} + extra);
        const QRegularExpressionMatch m = summary.match(run.out);
        // QVERIFY2 returns from the function it is in, and the outer lambda returns a match, so it
        // sits in a void lambda; a failure is recorded and the match is still returned.
        [&] { QVERIFY2(run.code == 0 && m.hasMatch(), qPrintable(run.out + run.err)); }();
        return m;
    };
    // Built into an empty folder, so capture 3 is the full number of pages.
    const int pages = build({}).captured(3).toInt();
    QVERIFY(pages > 10);
    // Built again with no change, so the next counts come from the price edit alone.
    build({});

    // One price: its product's page and the page of its category; the others are not made.
    {
        auto db = TDatabase::Open(m_site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
        // The lowest enabled product with a detail page, so the change lands on a page that gets
        // made.
        const QString product = db->Scalar(QStringLiteral("SELECT MIN(ProductID) FROM Products WHERE Enabled = 1 AND DetPage = 1")).toString();
        db->Exec(QStringLiteral("UPDATE Products SET Cost = Cost + 100 WHERE ProductID = ?1"), {product});
    }
    QRegularExpressionMatch m = build({});
    // At least the product's page and its category page are written again.
    QVERIFY2(m.captured(1).toInt() >= 2, qPrintable(m.captured(0)));
    // A single price change must remake fewer than half of the pages.
    QVERIFY2(m.captured(3).toInt() < pages / 2, qPrintable(m.captured(0)));
    // Each page is either made or skipped: with 40 pages and 3 made, 37 must be skipped.
    QCOMPARE(m.captured(3).toInt() + m.captured(4).toInt(), pages);

    // --full makes every page, and finds every one right.
    m = build({QStringLiteral("--full")});
    // Nothing changed since the last build, so a full build makes every page yet writes none of
    // them.
    QCOMPARE(m.captured(1).toInt(), 0);
    QCOMPARE(m.captured(3).toInt(), pages);
    QCOMPARE(m.captured(4).toInt(), 0);
    // Pages made on one thread are byte for byte those the helpers made.
    m = build({QStringLiteral("--full"), QStringLiteral("--threads"), QStringLiteral("1")});
    // With written 0, every page made on one thread matched the file the multi-thread build had
    // left.
    QCOMPARE(m.captured(1).toInt(), 0);
    QCOMPARE(m.captured(3).toInt(), pages);
    const TRun none = Cli({QStringLiteral("build"), m_site, QStringLiteral("--out"), out, QStringLiteral("--threads"), QStringLiteral("0")});
    // Zero threads is refused with a nonzero status and an error naming --threads.
    QVERIFY2(none.code != 0 && none.err.contains(QStringLiteral("--threads")), qPrintable(none.err));
}

void tst_QuorvisCli::optionsChooseOutputThemeAndCart()
{
    const QString out = m_env.NewFolder(QStringLiteral("elsewhere"));
    const TRun run = Cli({QStringLiteral("build"), m_site, QStringLiteral("--out"), out, QStringLiteral("--theme=Harbour"),
                          QStringLiteral("--cart"), QStringLiteral("asp"), QStringLiteral("--layout"), QStringLiteral("1")});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // The asp cart writes viewcart.asp in place of viewcart.htm.
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/viewcart.asp")));
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/viewcart.htm")));
    // The stylesheet begins with the theme's name, which shows which theme was used.
    QVERIFY(ReadTestFile(out + QStringLiteral("/images/style.css")).startsWith("/* Harbour"));
}

void tst_QuorvisCli::remembersTheThemeOfTheWebsite()
{
    quint32 merchant = 0;
    {
        TApp app(m_env.SettingsFile());
        QVERIFY(OpenStoreDatabase(m_site));
        // The merchant id is read in-process from the store, and its TApp is closed before the
        // settings are written.
        merchant = app.Merchant()->ID();
    }
    TUserSettings settings(m_config + QStringLiteral("/Halden/Zavuvizeza.ini"));
    // No --theme is passed below, so Ledger can only come from the theme remembered for this
    // merchant.
    TSiteGenSettings(settings).SetLastTheme(merchant, QStringLiteral("Ledger"));
    const QString out = m_env.NewFolder(QStringLiteral("remembered"));
    const TRun run = Cli({QStringLiteral("build"), m_site, QStringLiteral("--out"), out});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY(ReadTestFile(out + QStringLiteral("/images/style.css")).startsWith("/* Ledger"));
}

void tst_QuorvisCli::brokenShopIsNotReportedAsBuilt_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("a product's picture gone") << "picture" << "not in the site: images/gone.jpg";
    QTest::newRow("the theme's cart template gone") << "template" << "has no page template Viewcart.htm";
}

void tst_QuorvisCli::brokenShopIsNotReportedAsBuilt()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    const QString site = m_env.NewFolder(QStringLiteral("WebSites/Broken ") + fault);
    QVERIFY(TTestStore::CopySample(site));
    QStringList arguments{QStringLiteral("build"), site};
    if (fault == u"picture") {
        auto store = TDatabase::Open(site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
        // The stored name has a backslash and a capital I, while the expected error names
        // images/gone.jpg.
        store->Exec(QStringLiteral("UPDATE Products SET ImageFile = 'Images\\gone.jpg' WHERE ProductID = "
                                   "(SELECT MIN(ProductID) FROM Products WHERE Enabled = 1)"));
    } else {
        // A theme of the merchant's own, missing the cart page.
        const QString themes = TProgramFolders::ProgramFolder() + QStringLiteral("Themes/");
        // Copies the Ledger theme into a new theme, Cut: mid(themes.size() + 6) drops "Ledger", so
        // Themes/Ledger/images/a.gif becomes Themes/Cut/images/a.gif.
        for (QDirIterator it(themes + QStringLiteral("Ledger"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            // "iewcart" matches both Viewcart and viewcart, so the cart template is left out
            // whatever its case.
            if (!file.contains(QStringLiteral("iewcart")))
                WriteTestFile(themes + QStringLiteral("Cut") + file.mid(themes.size() + 6), ReadTestFile(file));
        }
        arguments << QStringLiteral("--theme") << QStringLiteral("Cut");
    }
    const TRun run = Cli(arguments);
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    if (fault == u"template")
        QVERIFY(!QFileInfo::exists(site + QStringLiteral("/Site/index.htm")));
}

void tst_QuorvisCli::cartTakesTheColoursAnEarlierReleaseKept()
{
    const QString site = m_env.NewFolder(QStringLiteral("WebSites/Earlier"));
    // A second store, so setting its merchant to 88 and clearing its title colour leaves the
    // sample store alone.
    TTestStore::MakeWebsite(site, QStringLiteral("Earlier"));
    {
        auto db = TDatabase::Open(site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
        db->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantID = 88, TitleColor = NULL"));
    }
    TUserSettings settings(m_config + QStringLiteral("/Halden/Zavuvizeza.ini"));
    // With the column cleared, the only title colour left is this settings entry for merchant 88.
    settings.Write(QStringLiteral("PlugIns\\Standard\\88\\Colors"), QStringLiteral("TitleColor"), QStringLiteral("clMaroon"));
    const QString out = m_env.NewFolder(QStringLiteral("earlier-site"));
    const TRun run = Cli({QStringLiteral("build"), site, QStringLiteral("--out"), out});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QString cart = QString::fromUtf8(ReadTestFile(out + QStringLiteral("/viewcart.htm")));
    // clMaroon from the settings must reach the cart as #800000.
    QVERIFY2(cart.contains(QStringLiteral("titleColor: \"#800000\"")), qPrintable(cart.left(2000)));
    auto db = TDatabase::Open(site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    // The build also stores the colour back in the store's own column.
    QCOMPARE(db->Scalar(QStringLiteral("SELECT TitleColor FROM MerchantSettings")).toString(), QStringLiteral("#800000"));
}

QTEST_MAIN(tst_QuorvisCli)
#include "tst_QuorvisCli.moc"
