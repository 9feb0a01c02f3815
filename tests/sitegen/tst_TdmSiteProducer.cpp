/*
 * Checks how TdmSiteProducer fills the site and cart tags of templates for a small store. It also
 * covers building the navigation bar and page head, cleaning search text, preparing templates, and
 * rendering them as UTF-8 pages. init builds everything afresh for each test: a settings-backed
 * TApp, a new store database, a one-layout theme written as an ini file, and merchant data with
 * awkward values, then a producer over them. cleanup frees them with the producer first. Tests set
 * the producer's public fields, such as currentPageID, outputFolder or navAsText, before calling
 * it, because its output depends on them.
 */
#include "TApp.h"
#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TPageText.h"
#include "TProgress.h"
#include "TStoreSchema.h"
#include "TTheme.h"
#include "TGifWriter.h"
#include "TdmSiteProducer.h"
#include "TestSupport.h"

#include <QImage>
#include <QtTest>

// The site and cart tags of a small store of the current layout, with a theme
// made by the test.
class tst_TdmSiteProducer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void siteTags_data();
    void siteTags();
    void cartTags_data();
    void cartTags();
    void htmlText();
    void namesWithMarkupAreEscapedEverywhere();
    void picturesWrittenKeepTheirSizeThroughTheBuild();
    void navigationBar_data();
    void navigationBar();
    void decorateHead();
    void searchTextCleaning_data();
    void searchTextCleaning();
    void pageContentComesFromThePageFile();
    void templatesArePreparedFromWorkingCopies();
    void templatesOfEitherEncodingBecomeUtf8Pages();
    void pagesDeclareUtf8_data();
    void pagesDeclareUtf8();

private:
    // Inserts a row straight into AdditionalPages; the columns are the ones the navigation and
    // escaping tests vary.
    void AddPage(qint64 id, const QString& title, double order, bool home, bool inBar, bool lineBreak);

    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::unique_ptr<TTheme> m_theme;
    std::unique_ptr<TdmSiteProducer> m_producer;
    QString m_store;
};

void tst_TdmSiteProducer::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_store = m_env.NewFolder(QStringLiteral("store"));
    // The store file must be created before OpenStoreDatabase can open it.
    TStoreSchema::CreateNewStore(m_store + QStringLiteral("/store.db"));
    QVERIFY(OpenStoreDatabase(m_store));
    const QString theme = m_env.NewFolder(QStringLiteral("Themes/Garden"));
    QFile settings(theme + QStringLiteral("/settings.ini"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // The link colour has a doubled '#', the visited colour is a name, and the layout directory
    // ends in a backslash. No third optional colour and no background are given, so the site rows
    // show the producer's normalising and its fallbacks.
    settings.write("[theme]\nname=Garden\nauthor=Quorvis\nLayoutCount=1\n[layout1]\ndirectory=singlepage\\\n"
                   "CurrLinkColor=##112233\nVisitedLinkColor=navy\nActiveLinkColor=#FF3300\nCurrFontName=Georgia\n"
                   "CurrFontSize=12\nCurrBorderAroundSmallImages=1\nOptionalColor2=#003311\n");
    settings.close();
    m_theme = std::make_unique<TTheme>(theme);
    // The server name with its port is what the ActionURL cart row expects to find at the front of
    // the post address.
    m_app->Settings().Write(QStringLiteral("Settings"), QStringLiteral("servername"), QStringLiteral("secure.example:8443"));
    TRef<TMerchant> merchant = m_app->Merchant();
    merchant->SetID(4242);
    merchant->SetName(QStringLiteral("Flowers Tolvane"));
    merchant->SetAddress(QStringLiteral("1 Garden Lane"));
    merchant->SetEmailAddress(QStringLiteral("shop@tolvane.example"));
    merchant->SetBriefDescription(QStringLiteral("<html><body><p>Fresh <b>flowers</b></p></body></html>"));
    merchant->SetKeywordsMetaTags(QStringLiteral("roses\r\nlilies"));
    // A title colour with a doubled '#' and a cell colour with none; the cart rows expect both as
    // '#' and six lower-case hex digits.
    merchant->SetTitleColor(QStringLiteral("##000080"));
    merchant->SetCellColor(QStringLiteral("c0c0c0"));
    merchant->SetShowPriceExTax(true);
    // The banner holds a raw '&' and a template tag; the BannerText row expects both back
    // untouched.
    merchant->SetBannerText(QStringLiteral("<a href=\"https://banners.example/?a=1&b=2\">Swap <#MerchantName></a>"));
    // The cart title mixes an apostrophe, double quotes, a backslash, a closing script tag and a
    // CR LF, to test escaping inside a script string.
    merchant->SetCartTitleText(QStringLiteral("Ann's \"best\" \\ cart</script>\r\nnext"));
    // A Windows path to a .bmp logo; the site rows expect it as images/shop.gif.
    merchant->Field(QStringLiteral("MerchantLogoLocation")).SetAsString(QStringLiteral("C:\\Logos\\shop.bmp"));
    merchant->Save();
    m_producer = std::make_unique<TdmSiteProducer>(m_app->DatabasePtr(), *m_theme, m_app->Settings(), TProgress::None());
}

void tst_TdmSiteProducer::cleanup()
{
    // Frees the producer before the theme and app it was built from, the reverse of creation.
    m_producer.reset();
    m_theme.reset();
    m_app.reset();
}

void tst_TdmSiteProducer::AddPage(qint64 id, const QString& title, double order, bool home, bool inBar, bool lineBreak)
{
    m_app->Database()->Exec(QStringLiteral("INSERT INTO AdditionalPages (PageID, PageTitle, PageOrder, IsHomePage, "
                                           "IncludeInNavigationBar, LineBreak) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
                            {id, title, order, home, inBar, lineBreak});
}

void tst_TdmSiteProducer::siteTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Site tags match whatever their letter case, unlike the cart tags below.
    QTest::newRow("merchant name, any case") << "<h1><#merchantname></h1><#WWWTitle>" << "<h1>Flowers Tolvane</h1>Flowers Tolvane";
    QTest::newRow("merchant identifier") << "<#MerchantID>" << "4242";
    QTest::newRow("address and mail") << "<#BusinessAddress>|<#MerchantEmail>" << "1 Garden Lane|shop@tolvane.example";
    QTest::newRow("merchant's own HTML") << "<#BusinessBriefDescription>" << "<p>Fresh <b>flowers</b></p>";
    // Only the logo's base name survives: the folder goes, the extension becomes .gif, and the
    // address points into images.
    QTest::newRow("logo address") << "<#WebSiteLogo>" << "images/shop.gif";
    QTest::newRow("logo with no border") << "<#MerchantLogo>" << "<img src=\"images/shop.gif\" ALT=\"Flowers Tolvane\" border=0>";
    QTest::newRow("colours in one form") << "<#LinksColor> <#VisitedLinksColor> <#ActiveLinksColor> <#BackGround>"
                                         << "#112233 #000080 #ff3300 #ffffff";
    // The theme has no OptionalColor3, and the row expects the value of OptionalColor2 instead.
    QTest::newRow("no third colour") << "<#OptionalColor3>" << "#003311";
    QTest::newRow("font") << "<#SelectedFont>" << "<font face=\"Georgia\" size=12>";
    // Only the small-picture border is set in the theme, yet both tags give border=1.
    QTest::newRow("borders follow the small pictures") << "<#SmallImagesBorder> <#LargeImagesBorder>" << "border=1 border=1";
    QTest::newRow("theme") << "<#ThemeName> by <#ThemeAuthor>" << "Garden by Quorvis";
    QTest::newRow("standard cart form") << "<#Form>"
                                        << "<form method=\"GET\" action=\"viewcart.htm\" name=\"form_1\" onSubmit=\"return addProductToCart(this)\">";
    QTest::newRow("header script") << "<#HeaderScript>" << "<SCRIPT language=JAVASCRIPT   SRC=\"addproduct.js\"></SCRIPT>";
    QTest::newRow("buttons") << "<#BackBtn> <#HomeBtn> <#RecalculateBtn> <#CheckoutBtn>"
                             << "images/back.gif images/home.gif images/recalculate.gif images/checkout.gif";
    // Unknown tags and tags with no data both vanish, leaving the text around them joined.
    QTest::newRow("unknown tag and no data") << "a<#Nothing>b<#BusinessType>c" << "abc";
    // The banner is inserted verbatim: its raw '&' stays and the MerchantName tag inside it is not
    // expanded.
    QTest::newRow("banner as pasted, never read as template") << "<#BannerText>"
                                                              << "<a href=\"https://banners.example/?a=1&b=2\">Swap <#MerchantName></a>";
    QTest::newRow("search code") << "<#SearchCode>" << "<script LANGUAGE=\"javascript\" SRC=\"search.js\"></script>";
    // ProVersion is answered only by ProduceCart, so Produce drops it like an unknown tag.
    QTest::newRow("cart tag is no site tag") << "<#ProVersion>" << "";
}

void tst_TdmSiteProducer::siteTags()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(m_producer->Produce(text), expected);
}

void tst_TdmSiteProducer::cartTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("colours normalised") << "<#TitleColor> <#CellColor> <#TitleFontColor>" << "#000080 #c0c0c0 #ffffff";
    // Cart tags match exact case only; the lower-case spelling gives nothing.
    QTest::newRow("exact case only") << "<#CurrencySymbol>|<#currencysymbol>" << "$|";
    QTest::newRow("post address") << "<#ActionURL>" << "https://secure.example:8443/Vadurizavozud/GetOrderInfoFwd.asp";
    // Flags come out as the words true and false; only ShowExTax was set in init.
    QTest::newRow("flags") << "<#ShowExTax> <#ShowIncTax> <#AcceptInternational>" << "true false false";
    QTest::newRow("version and merchant") << "<#ProVersion>/<#MerchantID>" << "aotAdz278/4242";
    QTest::newRow("cart title inside a script string") << "t=\"<#ShoppingCartText>\""
                                                       << "t=\"Ann\\'s \\\"best\\\" \\\\ cart\\x3C/script\\x3Enext\"";
}

void tst_TdmSiteProducer::cartTags()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(m_producer->ProduceCart(text), expected);
}

void tst_TdmSiteProducer::namesWithMarkupAreEscapedEverywhere()
{
    TRef<TMerchant> merchant = m_app->Merchant();
    merchant->SetName(QStringLiteral("<script>alert(1)</script> \"A&B\" Ann's"));
    merchant->Save();
    AddPage(1, QStringLiteral("Q&A <i>"), 1, true, true, false);
    // The expected single escaping of the name: the apostrophe as &#39; and every other special
    // character as Qt escapes it.
    const QString escaped = QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt; &quot;A&amp;B&quot; Ann&#39;s");
    QCOMPARE(m_producer->Produce(QStringLiteral("<#MerchantName>")), escaped);
    // The same escaped name must appear in the logo's ALT, in the head's TITLE and, for page
    // titles, in the bar's alt.
    QVERIFY(m_producer->Produce(QStringLiteral("<#MerchantLogo>")).contains(QStringLiteral("ALT=\"") + escaped + u'"'));
    QVERIFY(m_producer->DecorateSiteHead(QStringLiteral("<head></head>")).contains(QStringLiteral("<TITLE>") + escaped + QStringLiteral("</TITLE>")));
    QVERIFY(m_producer->BuildNavigationBar(false).contains(QStringLiteral("alt=\"Q&amp;A &lt;i&gt;\"")));
}

void tst_TdmSiteProducer::navigationBar_data()
{
    QTest::addColumn<bool>("asText");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QString>("expected");
    // The home page comes first as index.htm even though About has the lower PageOrder. About,
    // with ID 3, links to webcontent3.htm, and its LineBreak puts <BR> after its separator. The
    // hidden page is left out and View Cart comes last.
    QTest::newRow("text across") << true << false
                                 << "<a href=\"index.htm\">Home</a> | <a href=\"webcontent3.htm\">About</a> | <BR>"
                                    "<a href=\"viewcart.htm\">View Cart</a>";
    QTest::newRow("text down") << true << true
                               << "[ <a href=\"index.htm\">Home</a> ]<br>[ <a href=\"webcontent3.htm\">About</a> ]<br>"
                                  "[ <a href=\"viewcart.htm\">View Cart</a> ]<br>";
    // With pictures, the current page (ID 2, the home page) uses webnavon and its ID, the others
    // use webnavoff and theirs, and the cart uses webnavoffcart.
    QTest::newRow("pictures across")
        << false << false
        << "<a href=\"index.htm\"><img border=\"0\" align=\"top\" src=\"images/webnavon2.gif\" alt=\"Home\"></a>"
           "<a href=\"webcontent3.htm\"><img border=\"0\" align=\"top\" src=\"images/webnavoff3.gif\" alt=\"About\"></a><BR>"
           "<a href=\"viewcart.htm\"><img border=\"0\" align=\"top\" src=\"images/webnavoffcart.gif\" alt=\"View Cart\"></a>";
}

void tst_TdmSiteProducer::navigationBar()
{
    QFETCH(bool, asText);
    QFETCH(bool, vertical);
    QFETCH(QString, expected);
    AddPage(3, QStringLiteral("About"), 1, false, true, true);
    AddPage(2, QStringLiteral("Home"), 2, true, true, false);
    AddPage(4, QStringLiteral("Hidden"), 3, false, false, false);
    // These fields steer BuildNavigationBar; highlighting by page with currentPageID 2 marks the
    // home page as the current one.
    m_producer->navAsText = asText;
    m_producer->navHighlight = TNavHighlight::Page;
    m_producer->currentPageID = 2;
    m_producer->currentPageTitle = QStringLiteral("Home");
    QCOMPARE(m_producer->BuildNavigationBar(vertical), expected);
    // ListPages(true) counts all three rows, the hidden one included, plus the cart: 4.
    QCOMPARE(m_producer->ListPages(true).size(), 4); // with the hidden page and the cart
}

void tst_TdmSiteProducer::decorateHead()
{
    const QString page = QStringLiteral("<html><head></head><body bgcolor=\"#fff\"></body></html>");
    // Body attributes taken from a page file are added to the body tag ahead of the tag's own
    // bgcolor.
    m_producer->pageBodyAttributes = QStringLiteral("onload=\"go()\"");
    // The header script, title and meta tags go just inside the head. The keyword lines become
    // comma-separated, the description loses its markup, and the link colours are added to the
    // body tag.
    QCOMPARE(m_producer->DecorateSiteHead(page),
             QStringLiteral("<html><head><SCRIPT language=JAVASCRIPT   SRC=\"addproduct.js\"></SCRIPT><TITLE>Flowers Tolvane</TITLE>\r"
                            "<META name=\"GENERATOR\" content=\"Quorvis Professional 3.00 [6th February 2001]\">\r"
                            "<META name=\"keywords\" content=\"roses,lilies\">\r"
                            "<META name=\"description\" content=\"Fresh flowers\"></head>"
                            "<body Link=\"#112233\" vlink=\"#000080\" alink=\"#ff3300\" onload=\"go()\" bgcolor=\"#fff\"></body></html>"));
    // With the ASP cart kind, the header script is not added to the head.
    m_producer->cartKind = TCartKind::Asp;
    QVERIFY(!m_producer->DecorateSiteHead(page).contains(QStringLiteral("addproduct.js")));
}

void tst_TdmSiteProducer::searchTextCleaning_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Tags and entities go without leaving a blank, so "Red" and "roses" join into one word.
    QTest::newRow("markup and entities go") << "<b>Red</b>&nbsp;roses &lt;x&gt;" << "Redroses x";
    // Quotes and the characters ~ | ^ * are removed, but the blanks around them stay, which leaves
    // two blanks together.
    QTest::newRow("quotes and the index separators go") << "\"Tulips\" ~|^* 'mixed'" << "Tulips  mixed";
    QTest::newRow("digits and + to ; stay") << "12 stems, 3.5 kg/box: A+;" << "12 stems, 3.5 kg/box: A+;";
    QTest::newRow("letters of any script stay") << QString::fromUtf8("Rosé 玫瑰花束 Œillets") << QString::fromUtf8("Rosé 玫瑰花束 Œillets");
    // A character outside the first plane is a surrogate pair in QString and must be kept whole.
    QTest::newRow("letters outside the first plane stay") << QString::fromUtf8("\U00020000a") << QString::fromUtf8("\U00020000a");
}

void tst_TdmSiteProducer::searchTextCleaning()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TdmSiteProducer::CleanSearchText(text), expected);
}

void tst_TdmSiteProducer::pageContentComesFromThePageFile()
{
    AddPage(5, QStringLiteral("About"), 1, false, true, false);
    // The page file is named Page plus the page ID in the store's HTML folder; its picture sits in
    // a subfolder of that folder.
    QDir().mkpath(m_store + QStringLiteral("/HTML/pics"));
    QFile picture(m_store + QStringLiteral("/HTML/pics/shop.jpg"));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write("jpg");
    picture.close();
    QFile file(m_store + QStringLiteral("/HTML/Page5.htm"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><head><style>p{}</style></head><body class=\"about\"><p>Our shop <img src=\"pics/shop.jpg\"></p></body></html>");
    file.close();
    const QString out = m_env.NewFolder(QStringLiteral("site"));
    // Ends in '/' because names are appended directly; the picture copy lands under it.
    m_producer->outputFolder = out + u'/';
    m_producer->currentPageID = 5;
    // Only the body comes back, with the picture copied into the output's images folder and the
    // address pointing there.
    QCOMPARE(m_producer->Produce(QStringLiteral("<#PageContent>")), QStringLiteral("<p>Our shop <img src=\"images/shop.jpg\"></p>"));
    // The head's contents and the body tag's attributes are kept in fields, which DecorateSiteHead
    // later uses.
    QCOMPARE(m_producer->pageHead, QStringLiteral("<style>p{}</style>"));
    QCOMPARE(m_producer->pageBodyAttributes, QStringLiteral(" class=\"about\""));
    QVERIFY(QFile::exists(out + QStringLiteral("/images/shop.jpg")));
    // With no file for page 99, the content is the escaped language string.
    m_producer->currentPageID = 99;
    QCOMPARE(m_producer->Produce(QStringLiteral("<#PageContent>")), LangStr(1444).toHtmlEscaped());
}

void tst_TdmSiteProducer::templatesArePreparedFromWorkingCopies()
{
    const QString d = m_theme->Layout(0)->directory;
    // The theme's product page has its template tag escaped; preparing must produce an unescaped
    // working copy and leave this file alone.
    WriteTestFile(d + QStringLiteral("productpage.htm"), "<html>&lt;#MerchantName&gt;</html>");
    // A Mod-prefixed file already present is used as it stands as the category template.
    WriteTestFile(d + QStringLiteral("Modcategorypage.htm"), "merchant's own category page");
    WriteTestFile(d + QStringLiteral("content.htm"), "content");
    const QString common = m_env.NewFolder(QStringLiteral("CommonFiles"));
    WriteTestFile(common + QStringLiteral("/prods.tbl"), "<form><td><#ProductName></td></form>");
    WriteTestFile(common + QStringLiteral("/prodslong.tbl"), "<td>brief</td>");
    WriteTestFile(common + QStringLiteral("/files.tbl"), "&lt;#FileName&gt;");
    // Ends in '/' because the table names are appended directly.
    m_producer->commonFilesFolder = common + u'/';
    m_producer->PrepareTemplates();

    // Working copies are made once; the theme's own files stay as they were.
    QCOMPARE(m_producer->ProductTemplate(), QStringLiteral("<html><#MerchantName></html>"));
    QCOMPARE(ReadTestFile(d + QStringLiteral("Modproductpage.htm")), QByteArray("<html><#MerchantName></html>"));
    QCOMPARE(ReadTestFile(d + QStringLiteral("productpage.htm")), QByteArray("<html>&lt;#MerchantName&gt;</html>"));
    QCOMPARE(m_producer->CategoryTemplate(), QStringLiteral("merchant's own category page"));
    QCOMPARE(m_producer->ContentTemplate(), QStringLiteral("content"));
    // Style tables come from the common files when the layout has none, with the hidden fields.
    QCOMPARE(m_producer->DetailedStyleTemplate(), QStringLiteral("<form><td><#ProductName></td><#hiddenfields></form>"));
    QCOMPARE(m_producer->BriefStyleTemplate(), QStringLiteral("<#hiddenfields><td>brief</td>"));
    // The brief style file is named in the layout directory even though its text came from the
    // common files.
    QCOMPARE(m_producer->BriefStyleFile(), d + QStringLiteral("BriefStyle.tbl"));
    QCOMPARE(m_producer->FilesTemplate(), QStringLiteral("<#FileName>"));
    QCOMPARE(m_producer->FieldsTemplate(), QString()); // missing: empty
}

void tst_TdmSiteProducer::templatesOfEitherEncodingBecomeUtf8Pages()
{
    TRef<TMerchant> merchant = m_app->Merchant();
    merchant->SetName(QStringLiteral("花店 Tolvane"));
    merchant->Save();
    // Pages are rendered from this folder into out, so the source and output files are separate.
    const QString d = m_env.NewFolder(QStringLiteral("templates"));
    // "Café" in Windows-1252, and a page that declares UTF-8.
    WriteTestFile(d + QStringLiteral("/old.htm"), "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
                                         "</head><body>Caf\xe9 <#MerchantName></body></html>");
    WriteTestFile(d + QStringLiteral("/new.htm"), "<html><head><meta charset=\"utf-8\"></head><body>Caf\xc3\xa9</body></html>");
    const QString out = m_env.NewFolder(QStringLiteral("out"));
    // RenderTemplateFile returns true when it wrote the output file.
    QVERIFY(m_producer->RenderTemplateFile(d + QStringLiteral("/old.htm"), out + QStringLiteral("/old.htm")));
    const QString old = QString::fromUtf8(ReadTestFile(out + QStringLiteral("/old.htm")));
    QVERIFY2(old.contains(QStringLiteral("Café 花店 Tolvane")), qPrintable(old));
    // The windows-1252 declaration is replaced by a UTF-8 one, matching the bytes written.
    QVERIFY(old.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    QVERIFY(!old.contains(QStringLiteral("windows-1252")));
    QVERIFY(m_producer->RenderTemplateFile(d + QStringLiteral("/new.htm"), out + QStringLiteral("/new.htm")));
    QVERIFY(QString::fromUtf8(ReadTestFile(out + QStringLiteral("/new.htm"))).contains(QStringLiteral("Café")));
    // The same page again is not written: its file keeps its date.
    const QDateTime before = QFileInfo(out + QStringLiteral("/old.htm")).lastModified();
    // Rendering the same page to an output that already holds identical text returns false and
    // leaves the file's time alone.
    QVERIFY(!m_producer->RenderTemplateFile(d + QStringLiteral("/old.htm"), out + QStringLiteral("/old.htm")));
    QCOMPARE(QFileInfo(out + QStringLiteral("/old.htm")).lastModified(), before);
    // Preparing a Windows-1252 template keeps its bytes in that encoding.
    WriteTestFile(d + QStringLiteral("/esc.htm"), "Caf\xe9 &lt;#MerchantName&gt;");
    // Unescaping in place keeps the single-byte encoding, so the E9 byte survives.
    TPageText::UnescapeTemplate(d + QStringLiteral("/esc.htm"));
    QCOMPARE(ReadTestFile(d + QStringLiteral("/esc.htm")), QByteArray("Caf\xe9 <#MerchantName>"));
}

void tst_TdmSiteProducer::pagesDeclareUtf8_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("expected");
    // An existing UTF-8 declaration in any case and quoting leaves the page unchanged.
    QTest::newRow("already UTF-8") << "<html><HEAD><META CHARSET='UTF-8'></HEAD></html>"
                                   << "<html><HEAD><META CHARSET='UTF-8'></HEAD></html>";
    QTest::newRow("another set named") << "<head><meta charset=windows-1252><title>t</title></head>"
                                       << "<head><meta charset=\"utf-8\"><title>t</title></head>";
    // A Content-Type meta naming another set is replaced whole by the short charset form.
    QTest::newRow("in a content type") << "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset = iso-8859-1\"></head>"
                                       << "<head><meta charset=\"utf-8\"></head>";
    // A meta without a character set is skipped, and only the one that names a set is replaced.
    QTest::newRow("a meta without a set first") << "<head><meta name=x><meta charset=latin1></head>"
                                                << "<head><meta name=x><meta charset=\"utf-8\"></head>";
    // With no declaration at all, one is inserted right after the head start tag, attributes and
    // all.
    QTest::newRow("none named") << "<html><head lang=en><title>t</title></head>"
                                << "<html><head lang=en><meta charset=\"utf-8\"><title>t</title></head>";
    // "<header" is not taken for the head; the insertion goes into the real head after it.
    QTest::newRow("a header is not the head") << "<header><p>x</p></header><head></head>"
                                              << "<header><p>x</p></header><head><meta charset=\"utf-8\"></head>";
    // A text with no head is returned unchanged.
    QTest::newRow("no head at all") << "<p>just text</p>" << "<p>just text</p>";
}

void tst_TdmSiteProducer::pagesDeclareUtf8()
{
    QFETCH(QString, page);
    QFETCH(QString, expected);
    QCOMPARE(TdmSiteProducer::DeclareUtf8(page), expected);
}

void tst_TdmSiteProducer::picturesWrittenKeepTheirSizeThroughTheBuild()
{
    // The build writes the navigation buttons, then prepares the templates
    // (which empties the producer's caches) before the pages that show them.
    // Their sizes must come from what was written, not from the files, which
    // the writing thread may not have reached yet: here there are none.
    m_producer->outputFolder.clear();
    QImage button(120, 30, QImage::Format_RGB32);
    button.fill(Qt::darkBlue);
    // A 120 by 30 GIF; its size is expected back in the width and height attributes.
    m_producer->WriteToOutput(QStringLiteral("images/webnavoff1.gif"), TGifWriter::Encode(button));
    m_producer->PrepareTemplates();
    QCOMPARE(m_producer->PictureSizeAttributes(QStringLiteral("images/webnavoff1.gif")), QStringLiteral(" width=\"120\" height=\"30\""));
    // A picture that was never written gives no attributes.
    QCOMPARE(m_producer->PictureSizeAttributes(QStringLiteral("images/never-written.gif")), QString());
    // Forgetting the sizes clears what PrepareTemplates kept, so the same address then gives
    // nothing.
    m_producer->ForgetPictureSizes();
    QCOMPARE(m_producer->PictureSizeAttributes(QStringLiteral("images/webnavoff1.gif")), QString());
}

// Text on a page is escaped by hand, in one pass: exactly as Qt's escaping
// with the apostrophe added, whatever the text.
void tst_TdmSiteProducer::htmlText()
{
    QCOMPARE(TdmSiteProducer::HtmlText(QStringLiteral("Tom's \"A&B\" <b>")),
             QStringLiteral("Tom&#39;s &quot;A&amp;B&quot; &lt;b&gt;"));
    const QString plain = QStringLiteral("Plain name 12.50");
    QCOMPARE(TdmSiteProducer::HtmlText(plain), plain);
    QCOMPARE(TdmSiteProducer::HtmlText(QString()), QString());
    const QString pieces = QStringLiteral("&<>\"'a \u00e9\u4e2d");
    // A fixed seed makes every run draw the same texts.
    QRandomGenerator random(11);
    for (int round = 0; round < 5000; ++round) {
        QString text;
        // bounded(0, 10) excludes 10, so each text has zero to nine characters drawn from the
        // pieces.
        for (int i = random.bounded(0, 10); i > 0; --i)
            text += pieces.at(random.bounded(int(pieces.size())));
        QCOMPARE(TdmSiteProducer::HtmlText(text), text.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;")));
    }
}

QTEST_GUILESS_MAIN(tst_TdmSiteProducer)
#include "tst_TdmSiteProducer.moc"
