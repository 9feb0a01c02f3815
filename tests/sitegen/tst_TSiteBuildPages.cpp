// What the site build makes of unusual but legal shop data, through the path
// the program takes: a website opened as the program opens one, its pages
// made by the page list's own operations, and the whole build into the
// website's output folder. Extra pages saved by editors in other encodings,
// pages kept off the navigation bar or followed by a line break, the
// breadcrumb of a category page, and product texts that look like template
// tags or slot placeholders.

#include "TApp.h"
#include "TDatabase.h"
#include "TMerchant.h"
#include "TStoreSchema.h"
#include "TExtraPages.h"
#include "TProgramFolders.h"
#include "TProgress.h"
#include "TSiteBuild.h"
#include "TTestStore.h"
#include "TTheme.h"
#include "TdmSiteProducer.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

// Runs each test through a website folder and a real build: init creates a message recorder, a
// TApp on the test environment's settings file and the shipped theme. OpenStore then makes a fresh
// store with two extra page files of known content. A test changes the database, the page files or
// the theme, and Build runs a TdmSiteProducer wrapped in a TSiteBuild into m_out. The checks read
// the produced files back through Page and BarLinks. The producer takes the theme when it is
// constructed, so a test that edits a theme copies the shipped one with CopyShippedTheme and
// replaces m_theme before it calls Build.
class tst_TSiteBuildPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageFileIsReadInItsOwnEncoding_data();
    void pageFileIsReadInItsOwnEncoding();
    void pageEditedOutsideKeepsItsEncoding();
    void navigationBarLinksEachEntryToItsOwnPage_data();
    void navigationBarLinksEachEntryToItsOwnPage();
    void pageWithLineBreakIsHighlightedOnItsPage_data();
    void pageWithLineBreakIsHighlightedOnItsPage();
    void categoryBreadcrumbIsItsOwn();
    void productTextIsNeverReadAsTemplate_data();
    void productTextIsNeverReadAsTemplate();
    void listTagInsideAListListsNothing_data();
    void listTagInsideAListListsNothing();
    void bannerOnEveryPageCounterOnTheHomePage_data();
    void bannerOnEveryPageCounterOnTheHomePage();

private:
    void OpenStore(const QList<int>& productsPerCategory);
    void Build(bool navAsText = false, int productsPerPage = 10);
    // The name is appended directly to m_out, so it is a path relative to the output folder, such
    // as "images/cup.png".
    QString Page(const QString& name) const { return QString::fromUtf8(ReadTestFile(m_out + name)); }
    // The navigation bar's links of a built page, in order, with what each shows.
    QList<QPair<QString, QString>> BarLinks(const QString& page) const;
    // The shipped theme copied into a theme folder of the test's, to be edited.
    QString CopyShippedTheme() const;

    TTestEnvironment m_env;
    // Created before the app and destroyed after it, so it exists for the whole of each test.
    std::unique_ptr<TMessageRecorder> m_messages;
    std::unique_ptr<TApp> m_app;
    std::unique_ptr<TTheme> m_theme;
    // The website folder made by the latest OpenStore call; every test calls OpenStore before it
    // touches the database or builds.
    QString m_store;
    // The output folder TSiteBuild gives for m_store; Page, BarLinks and the existence checks all
    // resolve names against it.
    QString m_out;
};

void tst_TSiteBuildPages::initTestCase()
{
    // Runs once per test binary, before any init, which builds the theme's path from
    // ProgramFolder.
    TProgramFolders::Seed();
}

void tst_TSiteBuildPages::init()
{
    m_messages = std::make_unique<TMessageRecorder>();
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    // Each test starts from the shipped theme; tests that need an edited theme replace it with a
    // copy before building.
    m_theme = std::make_unique<TTheme>(TProgramFolders::ProgramFolder() + QStringLiteral("Themes/FlowerTolvane"));
}

void tst_TSiteBuildPages::cleanup()
{
    // Released in the reverse of init's order, so the recorder is the last to go.
    m_theme.reset();
    m_app.reset();
    m_messages.reset();
}

void tst_TSiteBuildPages::OpenStore(const QList<int>& productsPerCategory)
{
    // A new folder on each call, so each data row of a test builds its own store.
    m_store = m_env.NewFolder(QStringLiteral("store"));
    // Each list entry is one category's product count, as the checks bear out: {3} gives Flower 1
    // to 3 on category1_1.htm. An empty list gives no products, and the breadcrumb test inserts
    // its own.
    QVERIFY(TTestStore::OpenWebsite(m_store, productsPerCategory));
    m_out = TSiteBuild::OutputFolderFor(m_store);
    // The pages' files, as the page list writes them.
    TExtraPages pages(*m_app->Database(), m_store);
    // The new website's two pages, ids 1 and 2, have no files yet; both must be reported as
    // written before the next lines overwrite them.
    QVERIFY(pages.WriteMissingFiles() == 2);
    // Known contents, which the navigation test looks for on whichever page a bar link leads to.
    WriteTestFile(pages.PageFile(1), "<HTML><BODY><p>Welcome</p></BODY></HTML>");
    WriteTestFile(pages.PageFile(2), "<HTML><BODY><p>About us</p></BODY></HTML>");
}

void tst_TSiteBuildPages::Build(bool navAsText, int productsPerPage)
{
    // The producer's options are all set before TSiteBuild takes it, and the cart kind is fixed so
    // every run makes the same cart page.
    TdmSiteProducer producer(m_app->DatabasePtr(), *m_theme, m_app->Settings(), TProgress::None());
    producer.cartKind = TCartKind::Standard;
    producer.navAsText = navAsText;
    producer.productsPerPage = productsPerPage;
    TSiteBuild build(producer, m_out);
    build.openBrowser = nullptr;
    const TSiteBuildSummary summary = build.Run();
    // The summary must show the run was not cancelled, or the checks after it would read an
    // incomplete output folder.
    QVERIFY(!summary.cancelled);
}

QString tst_TSiteBuildPages::CopyShippedTheme() const
{
    // The copy lives in the test environment, so edits never reach the shipped theme.
    const QString theme = m_env.NewFolder(QStringLiteral("Themes/Mine"));
    const QString shipped = TProgramFolders::ProgramFolder() + QStringLiteral("Themes/FlowerTolvane");
    // Walks every file, subfolders included, keeping each one's path relative to the shipped
    // theme.
    for (QDirIterator it(shipped, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QString to = theme + u'/' + QDir(shipped).relativeFilePath(file);
        // QFile::copy creates no folders, so each target's parent folder is made first.
        QDir().mkpath(QFileInfo(to).path());
        // Any failed copy gives an empty path, which the list-tag test rejects with isEmpty.
        if (!QFile::copy(file, to))
            return QString();
    }
    return theme;
}

QList<QPair<QString, QString>> tst_TSiteBuildPages::BarLinks(const QString& name) const
{
    const QString page = Page(name);
    // Only the first navbar is read; the end is searched from its start, so a closing nav earlier
    // in the page is not taken.
    const qsizetype start = page.indexOf(QStringLiteral("<nav class=\"navbar\""));
    const qsizetype end = page.indexOf(QStringLiteral("</nav>"), start);
    const QString bar = page.mid(start, end - start);
    // A link either wraps an image, whose alt lands in group 2, or holds plain text in group 3;
    // only one of them matches, so joining them gives the shown title either way. For example <a
    // href="index.htm">Home</a> gives ("index.htm", "Home").
    static const QRegularExpression link(QStringLiteral("<a href=\"([^\"]*)\">(?:<img [^>]*alt=\"([^\"]*)\"[^>]*>|([^<]*))</a>"));
    QList<QPair<QString, QString>> links;
    for (auto m = link.globalMatch(bar); m.hasNext();) {
        const QRegularExpressionMatch match = m.next();
        links.append({match.captured(1), match.captured(2) + match.captured(3)});
    }
    return links;
}

void tst_TSiteBuildPages::pageFileIsReadInItsOwnEncoding_data()
{
    // The raw bytes of the page file as an editor saved them; the language column becomes the
    // shop's LanguageID, and shown is the text expected right after <p> in the built page.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("shown");
    // What the page's file holds after the build; empty: the bytes as they were.
    QTest::addColumn<QByteArray>("stored");

    QTest::newRow("Windows-1252 without a declaration")
        << QByteArray("<html><body><p>Caf\xe9 cr\xe8me</p></body></html>") << 3081 << QStringLiteral("Café crème") << QByteArray();
    QTest::newRow("UTF-8 without a declaration")
        << QByteArray("<html><body><p>Caf\xc3\xa9 cr\xc3\xa8me</p></body></html>") << 3081 << QStringLiteral("Café crème")
        << QByteArray();
    QTest::newRow("a declared Cyrillic code page")
        << QByteArray("<html><head><meta charset=\"windows-1251\"></head><body><p>\xcf\xf0\xe8\xe2\xe5\xf2</p></body></html>") << 3081
        << QStringLiteral("Привет") << QByteArray();
    QTest::newRow("Latin-1 declared the old way")
        << QByteArray("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></head>"
                      "<body><p>Caf\xe9</p></body></html>")
        << 3081 << QStringLiteral("Café") << QByteArray();
    // The declaration and the bytes disagree; the expected text is the same as in the undeclared
    // rows.
    QTest::newRow("UTF-8 declared but saved in the code page")
        << QByteArray("<html><head><meta charset=\"utf-8\"></head><body><p>Caf\xe9 cr\xe8me</p></body></html>") << 3081
        << QStringLiteral("Café crème") << QByteArray();
    QTest::newRow("Big5 in a Traditional Chinese shop")
        << QByteArray("<html><body><p>\xaa\xb4\xba\xc0\xaa\xe1\xa7\xf4</p></body></html>") << 1028 << QStringLiteral("玫瑰花束")
        << QByteArray();
    // PICTURE becomes an absolute path at run time; afterwards only the src is expected to change,
    // to the picture's place inside the site, and every other byte stays as saved.
    QTest::newRow("Windows-1252 with a picture to bring into the site")
        << QByteArray("<html><body><p>Caf\xe9 cr\xe8me</p><img src=\"PICTURE\"></body></html>") << 3081 << QStringLiteral("Café crème")
        << QByteArray("<html><body><p>Caf\xe9 cr\xe8me</p><img src=\"images/cup.png\"></body></html>");
}

void tst_TSiteBuildPages::pageFileIsReadInItsOwnEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, language);
    QFETCH(QString, shown);
    QFETCH(QByteArray, stored);
    OpenStore({1});
    // The shop's language is set per row before the build reads the page.
    m_app->Database()->Exec(QStringLiteral("UPDATE MerchantSettings SET LanguageID = ?1"), {language});
    // A picture the merchant's editor linked from outside the website.
    const QString picture = m_env.NewFolder(QStringLiteral("pictures")) + QStringLiteral("/cup.png");
    QImage cup(4, 4, QImage::Format_RGB32);
    cup.fill(Qt::darkRed);
    QVERIFY(cup.save(picture));
    // The picture's absolute path goes into the page bytes as UTF-8; rows without PICTURE are
    // unaffected.
    bytes.replace("PICTURE", picture.toUtf8());
    // A new page, then saved by the merchant's editor.
    TExtraPages pages(*m_app->Database(), m_store);
    // NewPage returns the new page's id, and its built page is named webcontent<id>.htm.
    const qint64 id = pages.NewPage(QStringLiteral("Menu"));
    const QString file = pages.PageFile(id);
    WriteTestFile(file, bytes);
    // The file's time is set an hour back, so any rewrite by the build would show as a changed
    // modification time.
    const QDateTime saved = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(saved, QFileDevice::FileModificationTime));
    }

    Build();
    const QString page = Page(QStringLiteral("webcontent%1.htm").arg(id));
    // The expected text must follow <p> directly, so a wrong reading of the bytes fails here.
    QVERIFY2(page.contains(QStringLiteral("<p>") + shown), qPrintable(page));
    // A byte that could not be read in the chosen encoding would show as the replacement
    // character.
    QVERIFY(!page.contains(QChar(QChar::ReplacementCharacter)));
    // Published in UTF-8, and saying so once.
    static const QRegularExpression charset(QStringLiteral("charset\\s*="), QRegularExpression::CaseInsensitiveOption);
    // Exactly one charset declaration in the output, whether the source had none, a meta charset
    // or the http-equiv form, so the source's own declaration is not kept beside the new one.
    QCOMPARE(page.count(charset), 1);
    QVERIFY(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    // Empty stored: the file's bytes and time are untouched. Otherwise the file holds the
    // rewritten src and the picture is in the output's images folder, byte for byte.
    if (stored.isEmpty()) {
        QCOMPARE(ReadTestFile(file), bytes);
        QCOMPARE(QFileInfo(file).lastModified(), saved);
    } else {
        QCOMPARE(ReadTestFile(file), stored);
        QCOMPARE(ReadTestFile(m_out + QStringLiteral("images/cup.png")), ReadTestFile(picture));
    }
    // The next build finds the file as it left it.
    const QByteArray after = ReadTestFile(file);
    Build();
    QCOMPARE(ReadTestFile(file), after);
    QCOMPARE(Page(QStringLiteral("webcontent%1.htm").arg(id)), page);
}

void tst_TSiteBuildPages::pageEditedOutsideKeepsItsEncoding()
{
    OpenStore({1});
    TExtraPages pages(*m_app->Database(), m_store);
    const qint64 id = pages.NewPage(QStringLiteral("Menu"));
    const QString picture = m_env.NewFolder(QStringLiteral("pictures")) + QStringLiteral("/cup.png");
    QImage cup(4, 4, QImage::Format_RGB32);
    cup.fill(Qt::darkRed);
    QVERIFY(cup.save(picture));
    // The merchant's editor saved the page in Windows-1252, and with a picture from elsewhere.
    WriteTestFile(pages.PageFile(id), "<html><body><p>Caf\xe9 cr\xe8me</p><img src=\"" + picture.toUtf8() + "\"></body></html>");
    // What the page list does once the editor is closed.
    pages.LocalisePictures(id);
    QCOMPARE(ReadTestFile(pages.PageFile(id)), QByteArray("<html><body><p>Caf\xe9 cr\xe8me</p><img src=\"images/cup.png\"></body></html>"));
    QVERIFY(QFileInfo::exists(pages.PagesFolder() + QStringLiteral("images/cup.png")));
    // Nothing to do: the file is not written again.
    const QDateTime saved = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile f(pages.PageFile(id));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(saved, QFileDevice::FileModificationTime));
    }
    pages.LocalisePictures(id);
    // The second call finds the src already local and leaves the file's time as set.
    QCOMPARE(QFileInfo(pages.PageFile(id)).lastModified(), saved);
}

void tst_TSiteBuildPages::navigationBarLinksEachEntryToItsOwnPage_data()
{
    QTest::addColumn<bool>("asText");
    QTest::addColumn<QString>("offTheBar"); // page ids
    // Page 1 is the home page and page 2 is About, as OpenStore made them.
    QTest::newRow("the home page off the bar, pictures") << false << "1";
    QTest::newRow("the home page off the bar, text") << true << "1";
    QTest::newRow("every page off the bar") << false << "1,2";
    QTest::newRow("every page on the bar") << true << "";
}

void tst_TSiteBuildPages::navigationBarLinksEachEntryToItsOwnPage()
{
    QFETCH(bool, asText);
    QFETCH(QString, offTheBar);
    OpenStore({1});
    // SkipEmptyParts makes the empty row take no page off the bar.
    for (const QString& id : offTheBar.split(u',', Qt::SkipEmptyParts))
        m_app->Database()->Exec(QStringLiteral("UPDATE AdditionalPages SET IncludeInNavigationBar = 0 WHERE PageID = ?1"), {id.toInt()});
    Build(asText);
    QVERIFY(Page(QStringLiteral("index.htm")).contains(QStringLiteral("<p>Welcome</p>")));
    const QHash<QString, QString> content{{QStringLiteral("Home"), QStringLiteral("<p>Welcome</p>")},
                                          {QStringLiteral("About"), QStringLiteral("<p>About us</p>")}};
    // The bar is checked on the home page, About, a category page and the cart page, so each kind
    // of page builds the same links.
    for (const char* name : {"index.htm", "webcontent2.htm", "category1_1.htm", "viewcart.htm"}) {
        const QList<QPair<QString, QString>> links = BarLinks(QLatin1String(name));
        QVERIFY2(!links.isEmpty(), name);
        QSet<QString> shown;
        for (const auto& [href, title] : links) {
            // Every link on the bar must name a file in the output folder.
            QVERIFY2(QFileInfo::exists(m_out + href), qPrintable(href));
            shown.insert(title);
            // For Home and About, the linked page must hold that page's own content, so a link
            // that leads to the other page fails; other entries are only checked to exist.
            if (content.contains(title))
                QVERIFY2(Page(href).contains(content.value(title)), qPrintable(QString::fromLatin1(name) + u' ' + title + u' ' + href));
        }
        for (const QString& title : content.keys())
            QCOMPARE(shown.contains(title), !offTheBar.contains(title == u"Home" ? u'1' : u'2'));
    }
}

void tst_TSiteBuildPages::pageWithLineBreakIsHighlightedOnItsPage_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("lineBreak");
    // The title and the LineBreak flag are written to page 2 before the build.
    QTest::newRow("a line break after it") << "About" << true;
    QTest::newRow("a title of only ~~") << "~~" << false;
    QTest::newRow("~~ in the title and a line break") << "Gifts ~~ Cards~~" << true;
}

void tst_TSiteBuildPages::pageWithLineBreakIsHighlightedOnItsPage()
{
    QFETCH(QString, title);
    QFETCH(bool, lineBreak);
    OpenStore({1});
    m_app->Database()->Exec(QStringLiteral("UPDATE AdditionalPages SET PageTitle = ?1, LineBreak = ?2 WHERE PageID = 2"),
                            {title, lineBreak});
    // Another page after it, so that its line break shows.
    TExtraPages pages(*m_app->Database(), m_store);
    // A page after page 2, so that its line break has something to separate.
    const qint64 after = pages.NewPage(QStringLiteral("Contact"));
    Build();
    // Each button with the size the picture made of it has.
    const QSize size = QImage(m_out + QStringLiteral("images/webnavon2.gif")).size();
    QVERIFY(!size.isEmpty());
    QCOMPARE(QImage(m_out + QStringLiteral("images/webnavoff2.gif")).size(), size);
    // The width and height fill only the last literal, so %1 in webnav%1.gif is left for on2 or
    // off2 below; the alt carries the title HTML-escaped.
    const QString entry = QStringLiteral("<a href=\"webcontent2.htm\"><img border=\"0\" align=\"top\" src=\"images/webnav%1.gif\" alt=\"")
        + title.toHtmlEscaped() + QStringLiteral("\" width=\"%1\" height=\"%2\"></a>").arg(size.width()).arg(size.height());
    const QString own = Page(QStringLiteral("webcontent2.htm"));
    QVERIFY2(own.contains(entry.arg(QStringLiteral("on2"))), qPrintable(own));
    // The <BR> follows page 2's own button exactly when LineBreak is set.
    QCOMPARE(own.contains(entry.arg(QStringLiteral("on2")) + QStringLiteral("<BR>")), lineBreak);
    // Every other page shows page 2 with its off button and never names its on picture.
    for (const QString& other : {QStringLiteral("index.htm"), QStringLiteral("webcontent%1.htm").arg(after)}) {
        QVERIFY2(Page(other).contains(entry.arg(QStringLiteral("off2"))), qPrintable(other));
        QVERIFY(!Page(other).contains(QStringLiteral("images/webnavon2.gif")));
    }
    // Its button pictures are made under their own names.
    QVERIFY(QFileInfo::exists(m_out + QStringLiteral("images/webnavon2.gif")));
    QVERIFY(QFileInfo::exists(m_out + QStringLiteral("images/webnavoff2.gif")));
}

void tst_TSiteBuildPages::categoryBreadcrumbIsItsOwn()
{
    // An empty list gives a store without products, so the test sets up its own categories.
    OpenStore({});
    TDatabase& db = *m_app->Database();
    // Gifts > Vases, then Seasonal Bouquets at the top: each with products.
    db.Exec(QStringLiteral("INSERT INTO Categories (CategoryID, CategoryName, ParentCategory, CategoryOrder, Status) VALUES "
                           "(1, 'Gifts', '0', 1, 0), (2, 'Vases', '1', 2, 0), (3, 'Seasonal Bouquets', '0', 3, 0)"));
    // Product p goes to category (p - 1) / 4 + 1: products 1 to 4 to Gifts, 5 to 8 to Vases, 9 to
    // 12 to Seasonal Bouquets.
    for (int p = 1; p <= 12; ++p)
        db.Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductName, ProductCode, Cost, CostExTax, Enabled, DetPage, "
                               "\"Order\") VALUES (?1, ?2, 'Item ' || ?1, 'I-' || ?1, 100000, 1, 1, 1, ?1)"),
                {p, (p - 1) / 4 + 1});
    // The merchant put a breadcrumb above the list on the category page of a theme of their own.
    const QString theme = CopyShippedTheme();
    const QString categoryPage = theme + QStringLiteral("/singlepage/Modcategorypage.htm");
    // The edited copy of categorypage.htm takes the place of Modcategorypage.htm in the copied
    // theme.
    QFile::remove(categoryPage);
    QString edited = QString::fromUtf8(ReadTestFile(theme + QStringLiteral("/singlepage/categorypage.htm")));
    // The HorizontalCategory tag goes in a trail paragraph in front of the product list, where the
    // checks can find it.
    edited.replace(QStringLiteral("<div class=\"products\">"),
                   QStringLiteral("<p class=\"trail\"><#HorizontalCategory></p><div class=\"products\">"));
    WriteTestFile(categoryPage, edited.toUtf8());
    // Replaced before Build, which hands *m_theme to the producer.
    m_theme = std::make_unique<TTheme>(theme);
    Build(false, 2); // rows of three: a category's four products on two pages

    // The captured trail has every tag removed, so only link texts and separators are compared.
    static const QRegularExpression trail(QStringLiteral("<p class=\"trail\">(.*)</p>"));
    auto trailOf = [](const QString& page) {
        static const QRegularExpression link(QStringLiteral("<[^>]*>"));
        return trail.match(page).captured(1).remove(link);
    };
    // Both pages of each category show that category's own path: the parent and then Vases for the
    // subcategory, only the name for a top-level category, with the separator escaped as &gt;.
    const QList<QPair<QString, QString>> expected{{QStringLiteral("category1_1.htm"), QStringLiteral("Gifts")},
                                                  {QStringLiteral("category1_2.htm"), QStringLiteral("Gifts")},
                                                  {QStringLiteral("category2_1.htm"), QStringLiteral("Gifts &gt; Vases")},
                                                  {QStringLiteral("category2_2.htm"), QStringLiteral("Gifts &gt; Vases")},
                                                  {QStringLiteral("category3_1.htm"), QStringLiteral("Seasonal Bouquets")},
                                                  {QStringLiteral("category3_2.htm"), QStringLiteral("Seasonal Bouquets")}};
    for (const auto& [name, shown] : expected)
        QVERIFY2(trailOf(Page(name)) == shown, qPrintable(name + QStringLiteral(": ") + trailOf(Page(name))));
}

void tst_TSiteBuildPages::productTextIsNeverReadAsTemplate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    // Each row's name and description hold text that looks like the theme's tags, slot markers or
    // placeholders.
    QTest::newRow("a later slot's placeholder in a name") << "Pastel #productname3# Roses" << "Soft colours";
    QTest::newRow("slot markers and a buy button placeholder in a name") << "Offer ~#/2 #BuyBtn2# ~#3 end" << "Plain";
    QTest::newRow("a tag in a description") << "Lilies" << "Ask <#MerchantEmail> about <#ProductName>, #DomPrice2#";
    QTest::newRow("a name full of # and <#") << "#<#ProductList>##productname2#<#" << "<#";
}

void tst_TSiteBuildPages::productTextIsNeverReadAsTemplate()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    OpenStore({3});
    TDatabase& db = *m_app->Database();
    // An address is set so that a MerchantEmail tag, if filled from the description, would show up
    // in the check below.
    db.Exec(QStringLiteral("UPDATE MerchantSettings SET EmailAddress = 'shop@example.net'"));
    db.Exec(QStringLiteral("UPDATE Products SET ProductName = ?1, ShortDescription = ?2 WHERE ProductID = 1"), {name, description});
    Build();
    const QString page = Page(QStringLiteral("category1_1.htm"));
    // The expected name is escaped by the producer's own HtmlText, so the check follows its
    // escaping.
    const QString escaped = TdmSiteProducer::HtmlText(name);
    // Rows of three: the first product's card, then the other two, each with its own name.
    QVERIFY2(page.contains(QStringLiteral("<h2 class=\"card-name\">") + escaped + QStringLiteral("</h2>")), qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("name=\"pde\" value=\"") + escaped + u'"'));
    // The description is expected exactly as stored, inside the card's text.
    QVERIFY(page.contains(QStringLiteral("<div class=\"card-text\">") + description + QStringLiteral("</div>")));
    // Placeholders in product 1 that name later slots must not change them: products 2 and 3 keep
    // their own names.
    for (int p = 2; p <= 3; ++p) {
        QVERIFY(page.contains(QStringLiteral("<h2 class=\"card-name\">Flower %1</h2>").arg(p)));
        QVERIFY(page.contains(QStringLiteral("name=\"pde\" value=\"Flower %1\"").arg(p)));
    }
    // Exactly three cards, so no marker in the text made or removed a slot.
    QCOMPARE(page.count(QStringLiteral("<article class=\"card\">")), 3);
    // The MerchantEmail tag in a description must not be replaced by the address.
    QVERIFY(!page.contains(QStringLiteral("shop@example.net\" about")) && !page.contains(QStringLiteral("Ask shop@")));
    // The product's own page shows the same.
    QVERIFY(Page(QStringLiteral("prod1.htm")).contains(QStringLiteral("name=\"pde\" value=\"") + escaped + u'"'));
}

void tst_TSiteBuildPages::listTagInsideAListListsNothing_data()
{
    // A merchant pasted a tag into the very template it fills: the build used
    // to fill it again inside itself until the program ran out of stack.
    QTest::addColumn<QString>("source"); // in the shipped data
    QTest::addColumn<QString>("file");   // the theme's file the build reads
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("before"); // the tag goes in front of it
    QTest::newRow("list on the product page") << QStringLiteral("Themes/FlowerTolvane/singlepage/productpage.htm")
                                              << QStringLiteral("Modproductpage.htm") << QStringLiteral("<#ProductList>")
                                              << QStringLiteral("</body>");
    // The tag goes in front of every place the slot's name placeholder appears in the list row.
    QTest::newRow("list in a list row") << QStringLiteral("Themes/FlowerTolvane/singlepage/BriefStyle.tbl")
                                        << QStringLiteral("BriefStyle.tbl") << QStringLiteral("<#ProductList>")
                                        << QStringLiteral("#productname1#");
    // Here the source and target names differ: the product table from CommonFiles is written as
    // the theme's DetailedStyle.tbl.
    QTest::newRow("product in its own table") << QStringLiteral("CommonFiles/prods.tbl") << QStringLiteral("DetailedStyle.tbl")
                                              << QStringLiteral("<#Product>") << QStringLiteral("<#ProductName>");
}

void tst_TSiteBuildPages::listTagInsideAListListsNothing()
{
    QFETCH(QString, source);
    QFETCH(QString, file);
    QFETCH(QString, tag);
    QFETCH(QString, before);
    OpenStore({3});
    const QString theme = CopyShippedTheme();
    QVERIFY(!theme.isEmpty());
    // The text is read from the shipped data, not from the copy, and written under the name the
    // build reads.
    QString text = QString::fromUtf8(ReadTestFile(TProgramFolders::ShippedData() + u'/' + source));
    // The marker must be present, otherwise no tag would be inserted and the test would check
    // nothing.
    QVERIFY(text.contains(before, Qt::CaseInsensitive));
    // QString::replace inserts the tag in front of every occurrence, ignoring case.
    text.replace(before, tag + before, Qt::CaseInsensitive);
    WriteTestFile(theme + QStringLiteral("/singlepage/") + file, text.toUtf8());
    m_theme = std::make_unique<TTheme>(theme);
    Build();

    // The category lists its three products once each, and every product page
    // is written, naming its own product.
    const QString category = Page(QStringLiteral("category1_1.htm"));
    for (int p = 1; p <= 3; ++p) {
        // Each product appears exactly once in the list, and each product page still names its own
        // product.
        QCOMPARE(category.count(QStringLiteral("name=\"pde\" value=\"Flower %1\"").arg(p)), 1);
        QVERIFY(Page(QStringLiteral("prod%1.htm").arg(p)).contains(QStringLiteral("Flower %1").arg(p)));
    }
}

void tst_TSiteBuildPages::bannerOnEveryPageCounterOnTheHomePage_data()
{
    QTest::addColumn<bool>("aboutPage");
    QTest::newRow("home and about") << true;
    QTest::newRow("home page alone") << false;
}

void tst_TSiteBuildPages::bannerOnEveryPageCounterOnTheHomePage()
{
    QFETCH(bool, aboutPage);
    OpenStore({2});
    // Without page 2, the pages checked below are the home page and the shop's generated pages.
    if (!aboutPage)
        m_app->Database()->Exec(QStringLiteral("DELETE FROM AdditionalPages WHERE PageID = 2"));
    // CreateSearch makes the build write search.htm, one of the pages checked below.
    m_app->Database()->Exec(QStringLiteral("UPDATE MerchantSettings SET CreateSearch = 1, CounterText = ?1"),
                            {QStringLiteral("<img src=\"https://count.example/c.gif\" alt=\"visits\">")});
    // The store of a release that kept no banner: the column is gone until
    // the website is opened again.
    m_app->CloseDatabase();
    {
        // Opened directly rather than through the app, so the BannerText column can be dropped
        // from the file.
        auto db = TDatabase::Open(m_store + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
        QVERIFY(TStoreSchema::DropColumn(*db, QStringLiteral("MerchantSettings"), QStringLiteral("BannerText")));
    }
    QVERIFY(OpenStoreDatabase(m_store));
    QCOMPARE(m_app->Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('MerchantSettings') "
                                                      "WHERE name = 'BannerText' AND type = 'TEXT'")),
             QVariant(qint64(1)));
    const QString banner = QStringLiteral("<a href=\"https://banners.example/?id=7\"><img src=\"https://banners.example/b7.gif\"></a>");
    {
        TRef<TMerchant> merchant = m_app->Merchant();
        // The restored column starts empty, so the banner comes only from what is saved next.
        QCOMPARE(merchant->BannerText(), QString());
        merchant->SetBannerText(banner);
        // Saved inside the block, so the merchant reference is released before the build runs.
        merchant->Save();
    }
    Build();

    const QString counter = QStringLiteral("https://count.example/c.gif");
    QStringList pages{QStringLiteral("index.htm"), QStringLiteral("category1_1.htm"), QStringLiteral("prod1.htm"),
                      QStringLiteral("search.htm"), QStringLiteral("viewcart.htm")};
    if (aboutPage)
        pages.append(QStringLiteral("webcontent2.htm"));
    // Every page listed carries the banner, while the counter appears exactly once on index.htm
    // and on no other page.
    for (const QString& name : std::as_const(pages)) {
        const QString page = Page(name);
        QVERIFY2(page.contains(banner), qPrintable(name));
        QCOMPARE(page.count(counter), name == QLatin1StringView("index.htm") ? 1 : 0);
    }
}

QTEST_MAIN(tst_TSiteBuildPages)
#include "tst_TSiteBuildPages.moc"
