// The generated shop in a real browser: names that hold markup, quotes,
// backslashes, the cart's own separators and letters of other scripts come
// back from the pages and from the cart exactly as the merchant wrote them,
// the cart script keeps one line per product identifier, and the search page
// finds pages by words of any case.

#include "TApp.h"
#include "TCategories.h"
#include "TCategory.h"
#include "THeadlessBrowser.h"
#include "TJpegImage.h"
#include "TLoopbackWebServer.h"
#include "TMerchant.h"
#include "TProduct.h"
#include "TProducts.h"
#include "TProgramFolders.h"
#include "TProgress.h"
#include "TSiteBuild.h"
#include "TStoreSchema.h"
#include "TTax.h"
#include "TTaxes.h"
#include "TTheme.h"
#include "TdmSiteProducer.h"
#include "TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

const QString CategoryName = QString::fromUtf8("Tom's \"Best\" <script>alert('c')</script> & Co | A; Ärger 玫瑰");
const QString ProductName = QString::fromUtf8("Rose \"Noir\" \\ <b>bold</b> </script> & | ; Øre 花");
const QString ProductCode = QStringLiteral("R\"1|2;3");
const QString Colour = QStringLiteral("Deep \"red\" & <white>");
const QString CartTitle = QStringLiteral("Ann's \"best\" \\ cart</script>\r\n");

} // namespace

class tst_ShopInBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void namesReadBackFromThePages();
    void cartKeepsEveryFieldIntact();
    void cartMatchesProductsByIdentifierOnly();
    void searchFindsWordsOfAnyCase_data();
    void searchFindsWordsOfAnyCase();

private:
    qint64 AddProduct(qint64 category, const QString& name, const QString& code, const QString& colours);
    QJsonValue Eval(const QString& expression);
    void Open(const QString& page);
    void AddToCart(qint64 product, int quantity);

    TTestEnvironment m_env;
    std::unique_ptr<TMessageRecorder> m_messages;
    std::unique_ptr<TApp> m_app;
    std::unique_ptr<TTheme> m_theme;
    std::unique_ptr<TLoopbackWebServer> m_server;
    std::unique_ptr<THeadlessBrowser> m_browser;
    qint64 m_category = 0;
    qint64 m_product = 0;
    qint64 m_twin = 0;
};

qint64 tst_ShopInBrowser::AddProduct(qint64 category, const QString& name, const QString& code, const QString& colours)
{
    TRef<TProduct> product = m_app->Products()->NewProduct();
    product->SetCategoryID(category);
    product->SetName(name);
    product->SetCode(code);
    product->SetCost(TMoney::FromDouble(12.5));
    product->SetShortDescription(name);
    product->SetLongDescription(QStringLiteral("<p>Long</p>"));
    product->SetEnabled(true);
    product->SetDetPage(true);
    product->SetUseColor(!colours.isEmpty());
    product->SetUseSize(false);
    product->Field(QStringLiteral("ProductColor")).SetValue(colours);
    product->Field(QStringLiteral("CostExTax")).SetValue(qint64(1));
    product->SetLargeImage(QStringLiteral("Images\\flower.jpg"));
    product->SetThumbnail(QStringLiteral("Images\\flower.jpg"));
    product->Save();
    return product->ID();
}

void tst_ShopInBrowser::initTestCase()
{
    m_messages = std::make_unique<TMessageRecorder>();
    TProgramFolders::Seed();
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    const QString store = m_env.NewFolder(QStringLiteral("store"));
    TStoreSchema::CreateNewStore(store + QStringLiteral("/store.db"));
    QVERIFY(OpenStoreDatabase(store));
    QImage flower(24, 24, QImage::Format_RGB32);
    flower.fill(Qt::red);
    WriteTestFile(store + QStringLiteral("/Images/flower.jpg"), TJpegImage::Encode(flower, 80));

    TRef<TMerchant> merchant = m_app->Merchant();
    merchant->SetName(QStringLiteral("Test & \"Shop\""));
    merchant->SetCartTitleText(CartTitle);
    merchant->SetAcceptInternationalOrders(false);
    merchant->SetShowPriceIncTax(true);
    merchant->SetShowTaxAmount(true);
    merchant->BeginEdit();
    merchant->Field(QStringLiteral("CreateDetPg")).SetValue(true);
    merchant->Field(QStringLiteral("CreateSearch")).SetValue(true);
    merchant->Field(QStringLiteral("ShowQty")).SetValue(true);
    merchant->Save();
    TRef<TTax> tax = m_app->Taxes()->Add();
    tax->SetName(QStringLiteral("GST"));
    tax->SetDomesticRate(10.0);
    tax->SetInternationalRate(0.0);
    tax->Save();
    QCOMPARE(qint64(tax->ID()), qint64(1));
    TRef<TCategory> category = m_app->Categories()->NewCategory();
    category->SetName(CategoryName);
    category->SetDescription(QStringLiteral("Flowers for a test"));
    category->SetParentID(0);
    category->SetStatus(0);
    category->Save();
    m_category = category->ID();
    m_product = AddProduct(m_category, ProductName, ProductCode, Colour + QStringLiteral("\r\nPlain"));
    // A product whose name holds the first one's identifier between bars, as a cart line would.
    m_twin = AddProduct(m_category, QStringLiteral("|%1|").arg(m_product), QStringLiteral("TWIN"), QString());

    m_theme = std::make_unique<TTheme>(TProgramFolders::ProgramFolder() + QStringLiteral("Themes/FlowerTolvane"));
    TdmSiteProducer producer(m_app->DatabasePtr(), *m_theme, m_app->Settings(), TProgress::None());
    const QString out = m_env.NewFolder(QStringLiteral("site"));
    TSiteBuild pages(producer, out);
    pages.WriteCommonFiles();
    QVERIFY(pages.WritePages());
    pages.WriteCartPage();
    QVERIFY2(m_messages->shown.isEmpty(), qPrintable(m_messages->shown.value(0).second));

    m_server = std::make_unique<TLoopbackWebServer>(out);
    QVERIFY2(m_server->IsListening(), qPrintable(m_server->ErrorString()));
    m_browser = std::make_unique<THeadlessBrowser>();
    QString error;
    QVERIFY2(m_browser->Start(&error), qPrintable(error));
}

void tst_ShopInBrowser::cleanupTestCase()
{
    m_browser.reset();
    m_server.reset();
    m_theme.reset();
    m_app.reset();
}

void tst_ShopInBrowser::init()
{
    // Every test starts with an empty cart on a page of the shop.
    Open(QStringLiteral("index.htm"));
    Eval(QStringLiteral("document.cookie = 'Products=; expires=Thu, 01 Jan 1970 00:00:00 GMT'"));
    m_browser->ClearScriptErrors();
}

QJsonValue tst_ShopInBrowser::Eval(const QString& expression)
{
    QString error;
    const QJsonValue value = m_browser->Evaluate(expression, &error);
    if (!error.isEmpty())
        qWarning("%s: %s", qPrintable(expression.left(80)), qPrintable(error));
    return value;
}

void tst_ShopInBrowser::Open(const QString& page)
{
    QString error;
    QVERIFY2(m_browser->Navigate(m_server->Url(u'/' + page), &error), qPrintable(error));
}

void tst_ShopInBrowser::AddToCart(qint64 product, int quantity)
{
    Open(QStringLiteral("prod%1.htm").arg(product));
    Eval(QStringLiteral("(function () { var f = document.forms.form_1; if (f.elements.qty) f.elements.qty.value = '%1';"
                        " f.querySelector('input.buy').click(); })()")
             .arg(quantity));
    QString error;
    QVERIFY2(m_browser->WaitFor(QStringLiteral("location.pathname.endsWith('/viewcart.htm') && document.readyState == 'complete'"
                                               " && !!document.querySelector('.carttable')"),
                                10000, &error),
             qPrintable(error));
}

void tst_ShopInBrowser::namesReadBackFromThePages()
{
    Open(QStringLiteral("category%1_1.htm").arg(m_category));
    const QJsonObject category = Eval(QStringLiteral(
        "({ title: document.querySelector('h1.title').textContent,"
        "   card: document.querySelector('.card-name').textContent,"
        "   alt: document.querySelector('.card-media img').alt,"
        "   pde: document.querySelector('input[name=pde]').value,"
        "   pcd: document.querySelector('input[name=pcd]').value,"
        "   options: Array.from(document.querySelector('select').options).map(o => o.text),"
        "   scripts: document.scripts.length })")).toObject();
    QCOMPARE(category.value(QStringLiteral("title")).toString(), CategoryName);
    QCOMPARE(category.value(QStringLiteral("card")).toString(), ProductName);
    QCOMPARE(category.value(QStringLiteral("alt")).toString(), ProductName);
    QCOMPARE(category.value(QStringLiteral("pde")).toString(), ProductName);
    QCOMPARE(category.value(QStringLiteral("pcd")).toString(), ProductCode);
    QCOMPARE(category.value(QStringLiteral("options")).toArray(), QJsonArray({Colour, QStringLiteral("Plain")}));
    // Only the shop's own script include: the names' "<script>" stayed text.
    QCOMPARE(category.value(QStringLiteral("scripts")).toInt(), 1);

    Open(QStringLiteral("prod%1.htm").arg(m_product));
    const QJsonObject product = Eval(QStringLiteral(
        "({ title: document.title, name: document.querySelector('h1.product-name').textContent,"
        "   crumb: document.querySelector('.breadcrumb a:last-child').textContent,"
        "   pdp: document.querySelector('input[name=pdp]').value,"
        "   dtax: document.querySelector('input[name=dtax]').value })")).toObject();
    QCOMPARE(product.value(QStringLiteral("title")).toString(), ProductName);
    QCOMPARE(product.value(QStringLiteral("name")).toString(), ProductName);
    QCOMPARE(product.value(QStringLiteral("crumb")).toString(), CategoryName);
    QCOMPARE(product.value(QStringLiteral("pdp")).toString(), QStringLiteral("12.50"));
    QCOMPARE(product.value(QStringLiteral("dtax")).toString(), QStringLiteral("0.1"));
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

void tst_ShopInBrowser::cartKeepsEveryFieldIntact()
{
    AddToCart(m_product, 2);
    const QJsonObject cart = Eval(QStringLiteral(
        "(function () { var f = document.forms.ordercart; var row = document.querySelectorAll('.carttable tr')[1];"
        "  return { title: document.querySelector('.carttitle').textContent,"
        "    cells: Array.from(row.cells).slice(1).map(c => c.textContent),"
        "    line: SplitString(StringCookieToArray(getCookie('Products'))[0], 16),"
        "    fields: Array.from(new FormData(f)).map(p => p[0]),"
        "    prodname: f.elements.prodname0.value, prodcode: f.elements.prodcode0.value,"
        "    quantity: f.elements.quantity0.value, count: f.elements.ProductCount.value }; })()")).toObject();
    QCOMPARE(cart.value(QStringLiteral("title")).toString(), QStringLiteral("Ann's \"best\" \\ cart"));
    const QJsonArray cells = cart.value(QStringLiteral("cells")).toArray();
    QCOMPARE(cells.at(0).toString(), ProductName);
    QCOMPARE(cells.at(1).toString(), ProductCode);
    // Tax 10% of 12.50, the price with it, and two of them.
    QCOMPARE(cells.at(2).toString(), TdmSiteProducer::CurrencySymbol() + QStringLiteral("1.25"));
    QCOMPARE(cells.at(3).toString(), TdmSiteProducer::CurrencySymbol() + QStringLiteral("13.75"));
    QCOMPARE(cells.at(4).toString(), TdmSiteProducer::CurrencySymbol() + QStringLiteral("27.50"));
    const QJsonArray line = cart.value(QStringLiteral("line")).toArray();
    QCOMPARE(line.size(), 16);
    QCOMPARE(line.at(0).toString(), QStringLiteral("2"));
    QCOMPARE(line.at(1).toString(), QString::number(m_product));
    QCOMPARE(line.at(2).toString(), ProductName);
    QCOMPARE(line.at(3).toString(), QStringLiteral("12.50"));
    QCOMPARE(line.at(8).toString(), QStringLiteral("12.50"));
    QCOMPARE(line.at(11).toString(), QStringLiteral("0.1"));
    QCOMPARE(line.at(14).toString(), ProductCode);
    // The secure server reads the fields in this order, and quotes of names and codes as entities.
    QStringList expected;
    for (const char* name : {"quantity", "prodname", "prodcode", "unitprice", "domestictax", "internationaltax", "localdelivery",
                             "interstatedelivery", "internationaldelivery", "prodweight", "unitpriceextax", "customfields"})
        expected.append(QLatin1String(name) + u'0');
    expected << QStringLiteral("ProductCount") << QStringLiteral("MerchantID") << QStringLiteral("Version");
    QStringList fields;
    for (const QJsonValue& v : cart.value(QStringLiteral("fields")).toArray())
        fields.append(v.toString());
    QCOMPARE(fields, expected);
    QCOMPARE(cart.value(QStringLiteral("prodname")).toString(), QString(ProductName).replace(u'"', QStringLiteral("&quot;")));
    QCOMPARE(cart.value(QStringLiteral("prodcode")).toString(), QString(ProductCode).replace(u'"', QStringLiteral("&quot;")));
    QCOMPARE(cart.value(QStringLiteral("quantity")).toString(), QStringLiteral("2"));
    QCOMPARE(cart.value(QStringLiteral("count")).toString(), QStringLiteral("1"));
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

void tst_ShopInBrowser::cartMatchesProductsByIdentifierOnly()
{
    AddToCart(m_twin, 1);
    AddToCart(m_product, 3);
    // The same product again replaces its quantity; the twin's line is untouched.
    AddToCart(m_product, 5);
    auto lines = [this] {
        return Eval(QStringLiteral("StringCookieToArray(getCookie('Products')).map(l => SplitString(l, 2).join(' x '))")).toArray();
    };
    QCOMPARE(lines(), QJsonArray({QStringLiteral("1 x %1").arg(m_twin), QStringLiteral("5 x %1").arg(m_product)}));

    // A quantity of nought in the cart takes the line out of the table.
    Eval(QStringLiteral("(function () { var q = document.forms.ordercart.elements.quantity1; q.value = '0'; "
                        "q.dispatchEvent(new Event('change')); })()"));
    QString error;
    QVERIFY2(m_browser->WaitFor(QStringLiteral("document.readyState == 'complete' && !!document.forms.ordercart "
                                               "&& document.forms.ordercart.elements.ProductCount.value == '1'"),
                                10000, &error),
             qPrintable(error));
    QCOMPARE(Eval(QStringLiteral("document.querySelectorAll('.carttable tr')[1].cells[1].textContent")).toString(),
             QStringLiteral("|%1|").arg(m_product));
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

void tst_ShopInBrowser::searchFindsWordsOfAnyCase_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("found");
    QTest::newRow("a product word in capitals") << "NOIR" << 1;
    QTest::newRow("letters of another script") << QString::fromUtf8("ärger") << 1;
    QTest::newRow("two words, both present") << "rose bold" << 1;
    QTest::newRow("a word nowhere") << "tulip" << 0;
    // The index keeps "Tom's" as "Toms": the shopper's words are cleaned alike.
    QTest::newRow("an apostrophe, as the index drops it") << "tom's" << 1;
    QTest::newRow("quotes and an ampersand around a word") << "\"noir\" &" << 1;
    QTest::newRow("punctuation alone") << "' \"" << 0;
}

void tst_ShopInBrowser::searchFindsWordsOfAnyCase()
{
    QFETCH(QString, query);
    QFETCH(int, found);
    Open(QStringLiteral("search.htm?q=") + QString::fromLatin1(QUrl::toPercentEncoding(query)));
    QString error;
    QVERIFY2(m_browser->WaitFor(QStringLiteral("!!document.querySelector('.searchsummary')"), 10000, &error), qPrintable(error));
    const QJsonArray links = Eval(QStringLiteral("Array.from(document.querySelectorAll('.searchlist a')).map(a => a.getAttribute('href'))")).toArray();
    QCOMPARE(links.size(), found);
    if (found)
        QCOMPARE(links.at(0).toString(), QStringLiteral("category%1_1.htm").arg(m_category));
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

QTEST_MAIN(tst_ShopInBrowser)
#include "tst_ShopInBrowser.moc"
