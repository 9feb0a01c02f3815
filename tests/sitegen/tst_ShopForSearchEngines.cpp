// The shop as search engines read it. Its sitemap.xml and robots.txt as the
// build writes them: exactly the pages written, absolute under the merchant's
// web address, valid sitemap XML, a removed product's page gone from it,
// nothing without an address, and a sitemap index once the shop outgrows one
// file. Each product page's canonical address, Open Graph tags and schema.org
// data, with a name that tries to break out of them. Every picture of a
// list with its own size and a text, and the ones down the list loading late.

#include "TApp.h"
#include "TProgramFolders.h"
#include "TProgress.h"
#include "TSiteBuild.h"
#include "TSitemap.h"
#include "TTestStore.h"
#include "TTheme.h"
#include "TdmSiteProducer.h"
#include "TGlobalResourceManager.h"
#include "TGifWriter.h"
#include "TJpegImage.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

const QString SitemapNamespace = QStringLiteral("http://www.sitemaps.org/schemas/sitemap/0.9");

// The <loc> of every <url> (or <sitemap>) of a sitemap file, checking the
// document's root, namespace and lastmod form on the way; empty on a fault.
QStringList Locations(const QByteArray& xml, const QString& root, QString* fault)
{
    QXmlStreamReader reader(xml);
    QStringList locations;
    bool inRoot = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.namespaceUri() != SitemapNamespace) {
            *fault = QStringLiteral("element %1 outside the sitemap namespace").arg(reader.name());
            return {};
        }
        if (!inRoot) {
            if (reader.name() != root) {
                *fault = QStringLiteral("root %1, not %2").arg(reader.name(), root);
                return {};
            }
            inRoot = true;
        } else if (reader.name() == QLatin1StringView("loc")) {
            locations.append(reader.readElementText());
        } else if (reader.name() == QLatin1StringView("lastmod")) {
            const QString time = reader.readElementText();
            if (!QDateTime::fromString(time, Qt::ISODate).isValid()) {
                *fault = QStringLiteral("lastmod %1").arg(time);
                return {};
            }
        }
    }
    if (reader.hasError())
        *fault = reader.errorString();
    return locations;
}

} // namespace

class tst_ShopForSearchEngines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsExactlyThePagesWritten();
    void shopAddressFromWhatTheMerchantTyped_data();
    void shopAddressFromWhatTheMerchantTyped();
    void noAddressNoSitemapAndTheBuildSaysSo();
    void largeShopGetsASitemapIndex();
    void productPageCarriesItsDataInert();
    void categoryPagesNameThemselvesAndTheirNeighbours();
    void picturesCarryTheirSizeAndLoadLazilyDownTheList();

private:
    TSiteBuildSummary Build();
    QStringList PagesWritten() const;

    TTestEnvironment m_env;
    std::unique_ptr<TMessageRecorder> m_messages;
    std::unique_ptr<TApp> m_app;
    std::unique_ptr<TTheme> m_theme;
    QString m_store;
    QString m_out;
};

void tst_ShopForSearchEngines::initTestCase()
{
    TProgramFolders::Seed();
}

void tst_ShopForSearchEngines::init()
{
    m_messages = std::make_unique<TMessageRecorder>();
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_theme = std::make_unique<TTheme>(TProgramFolders::ProgramFolder() + QStringLiteral("Themes/FlowerTolvane"));
    m_store = m_env.NewFolder(QStringLiteral("store"));
    QVERIFY(TTestStore::OpenWebsite(m_store, {3, 2}));
    m_out = TSiteBuild::OutputFolderFor(m_store);
    m_app->Database()->Exec(QStringLiteral("UPDATE MerchantSettings SET MainURL = 'https://flowers.example/shop'"));
}

void tst_ShopForSearchEngines::cleanup()
{
    m_theme.reset();
    m_app.reset();
    m_messages.reset();
}

TSiteBuildSummary tst_ShopForSearchEngines::Build()
{
    TdmSiteProducer producer(m_app->DatabasePtr(), *m_theme, m_app->Settings(), TProgress::None());
    producer.cartKind = TCartKind::Standard;
    TSiteBuild build(producer, m_out);
    build.openBrowser = nullptr;
    return build.Run();
}

// The shop's pages in the output folder: home, extra, category and product pages.
QStringList tst_ShopForSearchEngines::PagesWritten() const
{
    QStringList pages;
    for (const QString& name : QDir(m_out).entryList(QDir::Files)) {
        if (name.startsWith(QStringLiteral("prod")) || name.startsWith(QStringLiteral("category"))
            || name.startsWith(QStringLiteral("webcontent")))
            pages.append(QStringLiteral("https://flowers.example/shop/") + name);
    }
    pages.append(QStringLiteral("https://flowers.example/shop/"));
    pages.sort();
    return pages;
}

void tst_ShopForSearchEngines::listsExactlyThePagesWritten()
{
    TSiteBuildSummary summary = Build();
    QVERIFY(summary.notes.isEmpty());
    QString fault;
    QStringList listed = Locations(ReadTestFile(m_out + QStringLiteral("sitemap.xml")), QStringLiteral("urlset"), &fault);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    listed.sort();
    QCOMPARE(listed, PagesWritten());
    QVERIFY(listed.contains(QStringLiteral("https://flowers.example/shop/prod1.htm")));
    QCOMPARE(ReadTestFile(m_out + QStringLiteral("robots.txt")),
             QByteArray("User-agent: *\nAllow: /\n\nSitemap: https://flowers.example/shop/sitemap.xml\n"));

    // A product taken off the shop leaves the sitemap with its page.
    const QString product = m_app->Database()->Scalar(QStringLiteral("SELECT MAX(CAST(ProductID AS INTEGER)) FROM Products")).toString();
    m_app->Database()->Exec(QStringLiteral("DELETE FROM Products WHERE CAST(ProductID AS INTEGER) = ?1"), {product.toLongLong()});
    summary = Build();
    QVERIFY(!QFileInfo::exists(m_out + QStringLiteral("prod%1.htm").arg(product)));
    listed = Locations(ReadTestFile(m_out + QStringLiteral("sitemap.xml")), QStringLiteral("urlset"), &fault);
    listed.sort();
    QCOMPARE(listed, PagesWritten());
    QVERIFY(!listed.contains(QStringLiteral("https://flowers.example/shop/prod%1.htm").arg(product)));

    // A build that changes nothing leaves both files as they are.
    const QDateTime before = QFileInfo(m_out + QStringLiteral("sitemap.xml")).lastModified();
    QTest::qWait(20);
    TdmSiteProducer producer(m_app->DatabasePtr(), *m_theme, m_app->Settings(), TProgress::None());
    producer.cartKind = TCartKind::Standard;
    TSiteBuild again(producer, m_out);
    again.openBrowser = nullptr;
    again.skipUnchanged = false;
    again.Run();
    QCOMPARE(QFileInfo(m_out + QStringLiteral("sitemap.xml")).lastModified(), before);
}

void tst_ShopForSearchEngines::shopAddressFromWhatTheMerchantTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shop");
    QTest::newRow("bare host") << "flowers.example" << "https://flowers.example/";
    QTest::newRow("folder without slash") << "http://flowers.example/shop" << "http://flowers.example/shop/";
    QTest::newRow("the home page's file") << "https://flowers.example/shop/index.htm" << "https://flowers.example/shop/";
    QTest::newRow("query and fragment") << "https://flowers.example/?ref=card#top" << "https://flowers.example/";
    QTest::newRow("blanks around") << "  https://flowers.example/  " << "https://flowers.example/";
    QTest::newRow("not the web") << "ftp://flowers.example/" << "";
    QTest::newRow("a login in it") << "https://fern:petals@flowers.example/" << "";
    QTest::newRow("nothing") << "" << "";
}

void tst_ShopForSearchEngines::shopAddressFromWhatTheMerchantTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, shop);
    QCOMPARE(TSitemap::ShopAddress(typed), shop);
}

void tst_ShopForSearchEngines::noAddressNoSitemapAndTheBuildSaysSo()
{
    QVERIFY(Build().notes.isEmpty());
    QVERIFY(QFileInfo::exists(m_out + QStringLiteral("sitemap.xml")));
    m_app->Database()->Exec(QStringLiteral("UPDATE MerchantSettings SET MainURL = ''"));
    const TSiteBuildSummary summary = Build();
    QCOMPARE(summary.notes, QStringList{LangStr(5231)});
    QVERIFY(summary.failures.isEmpty());
    // An earlier sitemap would point at pages that may be gone: it goes too.
    QVERIFY(!QFileInfo::exists(m_out + QStringLiteral("sitemap.xml")));
    QVERIFY(!QFileInfo::exists(m_out + QStringLiteral("robots.txt")));
}

void tst_ShopForSearchEngines::largeShopGetsASitemapIndex()
{
    QList<TSitemap::TPage> pages;
    const QDateTime changed(QDate(2026, 12, 1), QTime(9, 30), Qt::UTC);
    for (int i = 1; i <= TSitemap::MaxAddresses + 2; ++i)
        pages.append({QStringLiteral("prod%1.htm").arg(i), changed.addSecs(i)});
    pages.append({QStringLiteral("index.htm"), changed});
    pages.append({QStringLiteral("index.asp"), changed});
    const auto files = TSitemap::Files(QStringLiteral("https://flowers.example/"), pages);
    QCOMPARE(files.size(), 4);
    QCOMPARE(files.at(0).first, QStringLiteral("sitemap.xml"));
    QString fault;
    QCOMPARE(Locations(files.at(0).second, QStringLiteral("sitemapindex"), &fault),
             QStringList({"https://flowers.example/sitemap1.xml", "https://flowers.example/sitemap2.xml"}));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QStringList first = Locations(files.at(1).second, QStringLiteral("urlset"), &fault);
    const QStringList second = Locations(files.at(2).second, QStringLiteral("urlset"), &fault);
    QCOMPARE(first.size(), TSitemap::MaxAddresses);
    // The home page first and once, whatever names hold it.
    QCOMPARE(first.first(), QStringLiteral("https://flowers.example/"));
    QCOMPARE(first.size() + second.size(), TSitemap::MaxAddresses + 3);
    QCOMPARE(QSet<QString>(first.cbegin(), first.cend()).size() + second.size(), TSitemap::MaxAddresses + 3);
    QCOMPARE(files.at(3).first, QStringLiteral("robots.txt"));
}

void tst_ShopForSearchEngines::productPageCarriesItsDataInert()
{
    const QString name = QStringLiteral("Rose \"Queen\" </script><b>bold</b> & <!-- co");
    const qint64 id = m_app->Database()->Scalar(QStringLiteral("SELECT MIN(CAST(ProductID AS INTEGER)) FROM Products")).toLongLong();
    m_app->Database()->Exec(QStringLiteral("UPDATE Products SET ProductName = ?1, ProductCode = 'RQ-1', Cost = 123456, CostExTax = NULL, "
                                           "ShortDescription = '<p>Deep <i>red</i> roses</p>' WHERE CAST(ProductID AS INTEGER) = ?2"),
                            {name, id});
    Build();
    const QString page = QString::fromUtf8(ReadTestFile(m_out + QStringLiteral("prod%1.htm").arg(id)));
    static const QRegularExpression script(QStringLiteral("<script type=\"application/ld\\+json\">(.*?)</script>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = script.match(page);
    QVERIFY2(m.hasMatch(), qPrintable(page.left(2000)));
    // Nothing in the data can end its element or open markup.
    QVERIFY(!m.captured(1).contains(u'<'));
    QJsonParseError error;
    const QJsonObject product = QJsonDocument::fromJson(m.captured(1).toUtf8(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(product.value(QStringLiteral("@type")).toString(), QStringLiteral("Product"));
    QCOMPARE(product.value(QStringLiteral("name")).toString(), name);
    QCOMPARE(product.value(QStringLiteral("sku")).toString(), QStringLiteral("RQ-1"));
    QCOMPARE(product.value(QStringLiteral("description")).toString(), QStringLiteral("Deep red roses"));
    const QJsonObject offer = product.value(QStringLiteral("offers")).toObject();
    // The price the page shows.
    QCOMPARE(offer.value(QStringLiteral("price")).toString(), QStringLiteral("12.35"));
    QVERIFY(page.contains(TdmSiteProducer::CurrencySymbol() + QStringLiteral("12.35")));
    QCOMPARE(offer.value(QStringLiteral("url")).toString(), QStringLiteral("https://flowers.example/shop/prod%1.htm").arg(id));
    QVERIFY(page.contains(QStringLiteral("<link rel=\"canonical\" href=\"https://flowers.example/shop/prod%1.htm\">").arg(id)));
    QVERIFY(page.contains(QStringLiteral("<meta property=\"og:title\" content=\"Rose &quot;Queen&quot; &lt;/script&gt;&lt;b&gt;bold&lt;/b&gt; &amp; &lt;!-- co\">")));
    // The rest of the page is still whole after the head.
    QVERIFY(page.indexOf(QStringLiteral("</head>"), 0, Qt::CaseInsensitive) > m.capturedEnd());
}

void tst_ShopForSearchEngines::categoryPagesNameThemselvesAndTheirNeighbours()
{
    // Three products a page: the first category's three fill one page, and
    // with two more it takes two.
    const QString first = m_app->Database()->Scalar(QStringLiteral("SELECT CategoryID FROM Products ORDER BY CAST(ProductID AS INTEGER)")).toString();
    for (int i = 0; i < 2; ++i)
        m_app->Database()->Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductName, ProductCode, Cost, Enabled) "
                                               "VALUES (?1, ?2, ?3, 'X', 10000, 1)"),
                                {QString::number(900 + i), first, QStringLiteral("Extra %1").arg(i)});
    TdmSiteProducer producer(m_app->DatabasePtr(), *m_theme, m_app->Settings(), TProgress::None());
    producer.cartKind = TCartKind::Standard;
    producer.productsPerPage = 3;
    TSiteBuild build(producer, m_out);
    build.openBrowser = nullptr;
    build.Run();
    const QString one = QString::fromUtf8(ReadTestFile(m_out + QStringLiteral("category%1_1.htm").arg(first)));
    const QString two = QString::fromUtf8(ReadTestFile(m_out + QStringLiteral("category%1_2.htm").arg(first)));
    QVERIFY(one.contains(QStringLiteral("<link rel=\"canonical\" href=\"https://flowers.example/shop/category%1_1.htm\">").arg(first)));
    QVERIFY(one.contains(QStringLiteral("<link rel=\"next\" href=\"category%1_2.htm\">").arg(first)));
    QVERIFY(!one.contains(QStringLiteral("rel=\"prev\"")));
    QVERIFY(two.contains(QStringLiteral("<link rel=\"prev\" href=\"category%1_1.htm\">").arg(first)));
    QVERIFY(!two.contains(QStringLiteral("rel=\"next\"")));
    QVERIFY(!QFileInfo::exists(m_out + QStringLiteral("category%1_3.htm").arg(first)));
}

namespace {

// A JPEG as a phone writes it: stored sideways, with the EXIF orientation
// (6: turn right) that shows it upright.
QByteArray SidewaysPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray jpeg = TJpegImage::Encode(image, 80);
    QByteArray tiff("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff)).append(exif);
    return jpeg.insert(2, segment);
}

} // namespace

void tst_ShopForSearchEngines::picturesCarryTheirSizeAndLoadLazilyDownTheList()
{
    // Nine products in a category of their own: pictures of every kind, two
    // of one name from different folders, one shared, one product without.
    auto picture = [this](const QString& name, int width, int height, const char* format) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(QDir().mkpath(QFileInfo(m_store + u'/' + name).path()));
        if (qstrcmp(format, "GIF") == 0)
            WriteTestFile(m_store + u'/' + name, TGifWriter::Encode(image));
        else
            QVERIFY(image.save(m_store + u'/' + name, format));
    };
    picture(QStringLiteral("Images/a/red.jpg"), 40, 20, "JPG");
    picture(QStringLiteral("Images/b/red.jpg"), 30, 60, "JPG");
    picture(QStringLiteral("Images/leaf.png"), 17, 9, "PNG");
    picture(QStringLiteral("Images/leaf.gif"), 12, 5, "GIF");
    picture(QStringLiteral("Images/leaf.bmp"), 21, 13, "BMP");
    WriteTestFile(m_store + QStringLiteral("/Images/phone.jpg"), SidewaysPhoto(40, 30));
    const QStringList pictures{QStringLiteral("Images\\a\\red.jpg"), QStringLiteral("Images\\b\\red.jpg"), QStringLiteral("Images\\phone.jpg"),
                               QStringLiteral("Images\\leaf.png"),    QString(),                              QStringLiteral("Images\\leaf.gif"),
                               QStringLiteral("Images\\leaf.bmp"),    QStringLiteral("Images\\a\\red.jpg"),  QStringLiteral("Images\\b\\red.jpg")};
    m_app->Database()->Exec(QStringLiteral("INSERT INTO Categories (CategoryID, ParentCategory, CategoryName) VALUES ('77', '0', 'Pictures')"));
    for (int i = 0; i < pictures.size(); ++i)
        m_app->Database()->Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductName, ProductCode, Cost, Enabled, "
                                               "ImageFile, ImageOverText) VALUES (?1, '77', ?2, 'X', 10000, 1, ?3, ?3)"),
                                {QString::number(800 + i), QStringLiteral("Leaf %1").arg(i + 1), pictures.at(i)});
    const TSiteBuildSummary summary = Build();
    QVERIFY2(summary.failures.isEmpty(), qPrintable(summary.failures.join(u'\n')));
    const QString page = QString::fromUtf8(ReadTestFile(m_out + QStringLiteral("category77_1.htm")));

    // Where each product stands in the list: the order its page is first linked.
    QHash<QString, int> position;
    static const QRegularExpression link(QStringLiteral("href=\"prod(\\d+)\\.htm\""));
    for (const QRegularExpressionMatch& m : link.globalMatch(page))
        if (!position.contains(m.captured(1)))
            position.insert(m.captured(1), int(position.size()) + 1);
    QCOMPARE(position.size(), 9);

    static const QRegularExpression img(QStringLiteral("<img [^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribute(QStringLiteral("(\\w+)=\"([^\"]*)\""));
    QSet<int> pictured;
    QSet<int> late;
    for (const QRegularExpressionMatch& m : img.globalMatch(page)) {
        QHash<QString, QString> a;
        for (const QRegularExpressionMatch& at : attribute.globalMatch(m.captured()))
            a.insert(at.captured(1).toLower(), at.captured(2));
        const QString tag = m.captured();
        QVERIFY2(a.contains(QStringLiteral("alt")), qPrintable(tag));
        // The size the picture in the site shows at, upright.
        QImageReader reader(m_out + a.value(QStringLiteral("src")));
        reader.setAutoTransform(true);
        const QImage shown = reader.read();
        QVERIFY2(!shown.isNull(), qPrintable(tag));
        QCOMPARE(a.value(QStringLiteral("width")).toInt(), shown.width());
        QCOMPARE(a.value(QStringLiteral("height")).toInt(), shown.height());
        if (!a.value(QStringLiteral("alt")).startsWith(QStringLiteral("Leaf ")))
            continue;
        const int at = position.value(QString::number(800 + a.value(QStringLiteral("alt")).mid(5).toInt() - 1));
        QVERIFY(at > 0);
        pictured.insert(at);
        const bool lazy = a.value(QStringLiteral("loading")) == u"lazy";
        QVERIFY2(lazy == (at > 6), qPrintable(QStringLiteral("%1 at %2").arg(tag).arg(at)));
        if (lazy)
            late.insert(at);
    }
    QCOMPARE(pictured.size(), 9); // the one without a picture has its button
    QCOMPARE(late, (QSet<int>{7, 8, 9}));
    // The phone's photo stands upright; the product page's own picture loads at once.
    QVERIFY(page.contains(QStringLiteral("ALT=\"Leaf 3\" width=\"30\" height=\"40\"")));
    QVERIFY(!ReadTestFile(m_out + QStringLiteral("prod808.htm")).contains("loading="));
}

QTEST_MAIN(tst_ShopForSearchEngines)
#include "tst_ShopForSearchEngines.moc"
