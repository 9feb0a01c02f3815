// The generated shop in a real browser: names that hold markup, quotes,
// backslashes, the cart's own separators and letters of other scripts come
// back from the pages and from the cart exactly as the merchant wrote them,
// the cart script keeps one line per product and choice, the shopper's
// choices reach the fields the checkout posts, a cart of sixty lines keeps
// them all and a cart without room says so, and the search page finds pages
// by words of any case.

#include "TApp.h"
#include "TCategories.h"
#include "TCategory.h"
#include "TCustomField.h"
#include "TCustomFields.h"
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

// Holds an apostrophe, double quotes, a whole script element, an ampersand, a bar, a semicolon and
// non-Latin letters. The tests expect it back unchanged as the category page's heading and the
// product page's last breadcrumb. The search rows look up its "Ärger" in lower case and its
// "Tom's".
const QString CategoryName = QString::fromUtf8("Tom's \"Best\" <script>alert('c')</script> & Co | A; Ärger 玫瑰");
// Besides quotes and markup, this holds a backslash and a closing script tag, and both would break
// an inline script string. It must read back unchanged from headings, image alt text and hidden
// inputs. In the checkout post, only its double quotes become &quot;.
const QString ProductName = QString::fromUtf8("Rose \"Noir\" \\ <b>bold</b> </script> & | ; Øre 花");
// A code made of a quote, bars and semicolons. The tests compare it in the category page's pcd
// input, the cart table and field 14 of the cart line.
const QString ProductCode = QStringLiteral("R\"1|2;3");
// Used as the first line of a colour list, so the product's select starts with this text as one
// option.
const QString Colour = QStringLiteral("Deep \"red\" & <white>");
// cartKeepsEveryFieldIntact expects the cart title's text to be only what comes before
// "</script>", so neither that tag nor the line break shows as text.
const QString CartTitle = QStringLiteral("Ann's \"best\" \\ cart</script>\r\n");
// Name of the product that carries every custom field; choicesGoWithTheLineToTheCheckout expects
// it on both of that product's cart lines.
const QString GiftName = QString::fromUtf8("Gift \"box\" 礼物");
// A card message holding the separators of the order's choices text, quotes,
// an ampersand, a line break and Chinese.
const QString CardMessage = QString::fromUtf8("Love; \"you\" & me: 花\nline 2");

// A JavaScript literal of the value.
QString Js(const QJsonValue& value)
{
    // Wraps the value in a one-element array so that even a bare string is serialised with its
    // escapes, then drops the first and last characters. For example "two" gives ["two"], which
    // gives "two" with its quotes, and {"Color":"Red"} gives the object literal itself.
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace

// Builds one store, one generated site, a loopback server and a headless browser in initTestCase,
// and every test slot then shares them. The slots run in declaration order against the same cart
// storage, which init empties before each slot.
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
    void choicesGoWithTheLineToTheCheckout();
    void sixtyProductsAllStayInTheCart();
    void cartWithoutRoomTellsTheShopper();
    void cartWithoutStorageKeepsToTheCookie();
    void aspCartNamesTheCountryInItsPopUps();
    // Each _data slot supplies the rows that its test slot of the same name fetches with QFETCH
    // and runs once per row.
    void quantityThatIsNoNumberIsAskedAgain_data();
    void quantityThatIsNoNumberIsAskedAgain();
    void searchFindsWordsOfAnyCase_data();
    void searchFindsWordsOfAnyCase();

private:
    // Creates an enabled product at 12.50 with a detail page and returns its ID. colours holds
    // CRLF-separated lines, and an empty string turns colour off.
    qint64 AddProduct(qint64 category, const QString& name, const QString& code, const QString& colours);
    qint64 AddCategory(const QString& name);
    qint64 AddCustomField(const QString& name, const QString& type, int width, int height, const QString& defaultValue,
                          const QString& values);
    void Link(qint64 product, const QList<qint64>& fields);
    // Runs script in the current page. An error only becomes a warning, so the tests catch
    // failures through the values they compare.
    QJsonValue Eval(const QString& expression);
    void Open(const QString& page);
    // Like PressBuy, but then waits for the cart page to finish loading with its table.
    void AddToCart(qint64 product, int quantity, const QJsonObject& choices = {});
    // Fills in the product's form and presses its buy button, staying on the page.
    void PressBuy(qint64 product, int quantity, const QJsonObject& choices);
    // Reads the cart page currently shown.
    QJsonObject Checkout();

    // Supplies the settings file and the fresh folders for the store and the site.
    TTestEnvironment m_env;
    // Collects messages shown to the user; initTestCase requires none after the site build.
    std::unique_ptr<TMessageRecorder> m_messages;
    std::unique_ptr<TApp> m_app;
    std::unique_ptr<TTheme> m_theme;
    std::unique_ptr<TLoopbackWebServer> m_server;
    std::unique_ptr<THeadlessBrowser> m_browser;
    // IDs of the fixture records, set once in initTestCase. m_twin's name is m_product's ID
    // between bars, and m_gift is linked to all four custom fields.
    qint64 m_category = 0;
    qint64 m_product = 0;
    qint64 m_twin = 0;
    qint64 m_gift = 0;
    // The sixty "Many" product IDs in creation order. m_manyNames holds their names at the same
    // indexes.
    QList<qint64> m_many;
    // Output folder of the generated site; the ASP cart is written into its asp subfolder.
    QString m_site;
    QStringList m_manyNames;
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
    // Colour is switched on only when a list was given, so m_twin and the sixty products have no
    // colour select.
    product->SetUseColor(!colours.isEmpty());
    product->SetUseSize(false);
    // Each CRLF-separated line becomes one option: Colour + "\r\nPlain" reads back as the two
    // options Colour and "Plain".
    product->Field(QStringLiteral("ProductColor")).SetValue(colours);
    product->Field(QStringLiteral("CostExTax")).SetValue(qint64(1));
    // Both paths name the JPEG that initTestCase writes under the store's Images folder.
    product->SetLargeImage(QStringLiteral("Images\\flower.jpg"));
    product->SetThumbnail(QStringLiteral("Images\\flower.jpg"));
    product->Save();
    return product->ID();
}

// Creates a top-level category (parent 0) and returns its ID.
qint64 tst_ShopInBrowser::AddCategory(const QString& name)
{
    TRef<TCategory> category = m_app->Categories()->NewCategory();
    category->SetName(name);
    category->SetDescription(QStringLiteral("Flowers for a test"));
    category->SetParentID(0);
    category->SetStatus(0);
    category->Save();
    return category->ID();
}

// width and height go into the field's minimum and maximum values, so the card message field
// stores 40 and 4. values is a CRLF-separated list for drop-downs.
qint64 tst_ShopInBrowser::AddCustomField(const QString& name, const QString& type, int width, int height,
                                         const QString& defaultValue, const QString& values)
{
    TRef<TCustomField> field = m_app->CustomFields()->NewCustomField();
    field->SetName(name);
    field->SetDescription(QStringLiteral("Wrap it"));
    field->SetFieldType(type);
    field->SetMinValue(width);
    field->SetMaxValue(height);
    field->SetDefaultValue(defaultValue);
    field->SetValueList(values);
    field->Save();
    return field->ID();
}

// Links each given custom field to the product, in the order given, and fetches the product's
// available fields again for each one. A link that fails ends the test.
void tst_ShopInBrowser::Link(qint64 product, const QList<qint64>& fields)
{
    TRef<TProduct> p = m_app->Products()->ItemByID(product);
    for (qint64 field : fields) {
        TRef<TCustomFields> available = p->AvailableCustomFields();
        available->ItemByID(field);
        QVERIFY(available->LinkToProduct());
    }
}

// Builds the whole fixture in order. The message recorder comes first so that it catches anything
// shown. The program folders are seeded before TApp reads settings. The store is created and
// opened before any record is saved, and the site is written before the server serves its folder
// and the browser starts.
void tst_ShopInBrowser::initTestCase()
{
    m_messages = std::make_unique<TMessageRecorder>();
    TProgramFolders::Seed();
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    const QString store = m_env.NewFolder(QStringLiteral("store"));
    TStoreSchema::CreateNewStore(store + QStringLiteral("/store.db"));
    QVERIFY(OpenStoreDatabase(store));
    // A plain 24×24 red image written as JPEG at quality 80, so the product image paths point at a
    // real file.
    QImage flower(24, 24, QImage::Format_RGB32);
    flower.fill(Qt::red);
    WriteTestFile(store + QStringLiteral("/Images/flower.jpg"), TJpegImage::Encode(flower, 80));

    TRef<TMerchant> merchant = m_app->Merchant();
    merchant->SetName(QStringLiteral("Test & \"Shop\""));
    merchant->SetCartTitleText(CartTitle);
    merchant->SetAcceptInternationalOrders(false);
    merchant->SetShowPriceIncTax(true);
    merchant->SetShowTaxAmount(true);
    // These three flags are set by field name between BeginEdit and Save. The tests depend on
    // product pages, search.htm and a qty box existing.
    merchant->BeginEdit();
    merchant->Field(QStringLiteral("CreateDetPg")).SetValue(true);
    merchant->Field(QStringLiteral("CreateSearch")).SetValue(true);
    merchant->Field(QStringLiteral("ShowQty")).SetValue(true);
    merchant->Save();
    TRef<TTax> tax = m_app->Taxes()->Add();
    tax->SetName(QStringLiteral("GST"));
    // A 10% domestic rate gives the 0.1 read from dtax, and the 1.25 of tax on 12.50 in the cart.
    tax->SetDomesticRate(10.0);
    tax->SetInternationalRate(0.0);
    tax->Save();
    // The tests compare prices by a single tax, so this must be the store's first and only tax
    // record.
    QCOMPARE(qint64(tax->ID()), qint64(1));
    m_category = AddCategory(CategoryName);
    m_product = AddProduct(m_category, ProductName, ProductCode, Colour + QStringLiteral("\r\nPlain"));
    // A product whose name holds the first one's identifier between bars, as a cart line would.
    m_twin = AddProduct(m_category, QStringLiteral("|%1|").arg(m_product), QStringLiteral("TWIN"), QString());
    // A product with a colour and every kind of custom field, as the florist's roses have.
    const qint64 message = AddCustomField(QStringLiteral("Card message"), QStringLiteral("Multiple Line Edit box"), 40, 4, QString(), QString());
    // Single-line field: 12 and 0 land in the minimum and maximum values.
    const qint64 date = AddCustomField(QStringLiteral("Delivery date"), QStringLiteral("Single Line Edit box"), 12, 0, QString(), QString());
    // A check box whose default is "False"; left unticked, it appears in the choices as "Gift
    // wrap: No".
    const qint64 wrap = AddCustomField(QStringLiteral("Gift wrap"), QStringLiteral("Check box"), 0, 0, QStringLiteral("False"), QString());
    // The default is the list entry "Gold; silver", which holds the "; " that also separates
    // choices. It appears as "Ribbon: Gold; silver" when the shopper leaves it alone.
    const qint64 ribbon = AddCustomField(QStringLiteral("Ribbon"), QStringLiteral("A drop down list"), 0, 1, QStringLiteral("Gold; silver"),
                                         QString::fromUtf8("Red\r\nGold; silver\r\n金色"));
    // The second colour holds ": ", the other separator of the choices text, as in "Color: Blue:
    // navy".
    m_gift = AddProduct(m_category, GiftName, QStringLiteral("GIFT"), QStringLiteral("Red\r\nBlue: navy"));
    Link(m_gift, {message, date, wrap, ribbon});
    // Sixty products, half of them with Chinese names, each with a card message.
    const qint64 many = AddCategory(QStringLiteral("Many"));
    // Odd i gives an English name and even i a Chinese one, so the first two are "Bunch number 1"
    // and the Chinese name with 2. Codes run M1 to M60.
    for (int i = 1; i <= 60; ++i) {
        const QString name = i % 2 ? QStringLiteral("Bunch number %1").arg(i) : QString::fromUtf8("玫瑰花束第%1号").arg(i);
        m_many.append(AddProduct(many, name, QStringLiteral("M%1").arg(i), QString()));
        m_manyNames.append(name);
        Link(m_many.last(), {message});
    }

    // Pages are built with the FlowerTolvane theme from the program folder. m_theme is kept
    // because aspCartNamesTheCountryInItsPopUps builds from it again.
    m_theme = std::make_unique<TTheme>(TProgramFolders::ProgramFolder() + QStringLiteral("Themes/FlowerTolvane"));
    TdmSiteProducer producer(m_app->DatabasePtr(), *m_theme, m_app->Settings(), TProgress::None());
    const QString out = m_env.NewFolder(QStringLiteral("site"));
    m_site = out;
    // The common files, every page and the cart page are written to out; only WritePages reports
    // success.
    TSiteBuild pages(producer, out);
    pages.WriteCommonFiles();
    QVERIFY(pages.WritePages());
    pages.WriteCartPage();
    // If any message was shown during the build, the failure text is the first message's second
    // member.
    QVERIFY2(m_messages->shown.isEmpty(), qPrintable(m_messages->shown.value(0).second));

    // Serves the generated site folder, so page paths in Open are relative to it.
    m_server = std::make_unique<TLoopbackWebServer>(out);
    QVERIFY2(m_server->IsListening(), qPrintable(m_server->ErrorString()));
    m_browser = std::make_unique<THeadlessBrowser>();
    QString error;
    QVERIFY2(m_browser->Start(&error), qPrintable(error));
}

// Tears down in reverse order of creation: the browser before the server it talks to, and the
// theme and app last.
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
    // Empties both places the cart can live, local storage and the Products cookie. Setting an
    // expiry that has already passed deletes the cookie.
    Eval(QStringLiteral("localStorage.clear(); document.cookie = 'Products=; expires=Thu, 01 Jan 1970 00:00:00 GMT'"));
    // Each test's final ScriptErrors check then sees only errors from that test.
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

// Loads a page from the loopback server. A failed navigation ends only this helper, and the caller
// goes on.
void tst_ShopInBrowser::Open(const QString& page)
{
    QString error;
    QVERIFY2(m_browser->Navigate(m_server->Url(u'/' + page), &error), qPrintable(error));
}

// Opens the page first, so any script changes made to the previous page are lost.
void tst_ShopInBrowser::PressBuy(qint64 product, int quantity, const QJsonObject& choices)
{
    Open(QStringLiteral("prod%1.htm").arg(product));
    // Each choice is made in the control that follows the field's hidden name.
    Eval(QStringLiteral("(function (choices) { var f = document.forms.form_1; if (f.elements.qty) f.elements.qty.value = '%1';"
                        "  Array.from(f.elements).forEach(function (e) {"
                        "    var m = /^CF_Field(\\d+)Name$/.exec(e.name); if (!m || !(e.value in choices)) return;"
                        "    var c = f.elements['CF_Field' + m[1] + 'Value'];"
                        "    if (c.type == 'checkbox') c.checked = choices[e.value] == 'Yes'; else c.value = choices[e.value]; });"
                        "  f.querySelector('input.buy').click(); })(%2)")
             .arg(quantity)
             .arg(Js(choices)));
}

// Waits up to ten seconds for viewcart.htm to be loaded with its cart table; any earlier stop
// fails the test.
void tst_ShopInBrowser::AddToCart(qint64 product, int quantity, const QJsonObject& choices)
{
    PressBuy(product, quantity, choices);
    QString error;
    QVERIFY2(m_browser->WaitFor(QStringLiteral("location.pathname.endsWith('/viewcart.htm') && document.readyState == 'complete'"
                                               " && !!document.querySelector('.carttable')"),
                                10000, &error),
             qPrintable(error));
}

// Reads the first product card on the category page and the product page. It checks that every
// name comes back as the text the merchant typed.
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
    // Only the first line of the colour list is compared to Colour, with its quotes, ampersand and
    // angle brackets intact.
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
    // The price is written with two decimals and the tax as a rate, 10% giving 0.1.
    QCOMPARE(product.value(QStringLiteral("pdp")).toString(), QStringLiteral("12.50"));
    QCOMPARE(product.value(QStringLiteral("dtax")).toString(), QStringLiteral("0.1"));
    // A name breaking out of a string or tag would show up here as a script error.
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

// Adds two of m_product. It then compares the cart table, the stored line and the form the
// checkout posts.
void tst_ShopInBrowser::cartKeepsEveryFieldIntact()
{
    AddToCart(m_product, 2);
    // Row 1 is the first line after the header row, and its first cell is skipped. The first
    // stored cart entry is split into its 16 fields.
    const QJsonObject cart = Eval(QStringLiteral(
        "(function () { var f = document.forms.ordercart; var row = document.querySelectorAll('.carttable tr')[1];"
        "  return { title: document.querySelector('.carttitle').textContent,"
        "    cells: Array.from(row.cells).slice(1).map(c => c.textContent),"
        "    line: SplitString(StringCookieToArray(getCart())[0], 16),"
        "    fields: Array.from(new FormData(f)).map(p => p[0]),"
        "    prodname: f.elements.prodname0.value, prodcode: f.elements.prodcode0.value,"
        "    quantity: f.elements.quantity0.value, count: f.elements.ProductCount.value,"
        "    productid: f.elements.productid0.value, customfields: f.elements.customfields0.value }; })()")).toObject();
    QCOMPARE(cart.value(QStringLiteral("title")).toString(), QStringLiteral("Ann's \"best\" \\ cart"));
    const QJsonArray cells = cart.value(QStringLiteral("cells")).toArray();
    QCOMPARE(cells.at(0).toString(), ProductName);
    QCOMPARE(cells.at(1).toString(), ProductCode);
    // Tax 10% of 12.50, the price with it, and two of them.
    QCOMPARE(cells.at(2).toString(), TdmSiteProducer::CurrencySymbol() + QStringLiteral("1.25"));
    QCOMPARE(cells.at(3).toString(), TdmSiteProducer::CurrencySymbol() + QStringLiteral("13.75"));
    QCOMPARE(cells.at(4).toString(), TdmSiteProducer::CurrencySymbol() + QStringLiteral("27.50"));
    const QJsonArray line = cart.value(QStringLiteral("line")).toArray();
    // Field 0 is the quantity, 1 the product ID, 2 the name, 3 and 8 the price, 11 the tax rate
    // and 14 the code.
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
    // Thirteen per-line names, each with the line index 0 appended, then the three form-wide
    // fields. FormData keeps document order, so this also checks the order.
    for (const char* name : {"quantity", "prodname", "prodcode", "unitprice", "domestictax", "internationaltax", "localdelivery",
                             "interstatedelivery", "internationaldelivery", "prodweight", "unitpriceextax", "customfields",
                             "productid"})
        expected.append(QLatin1String(name) + u'0');
    expected << QStringLiteral("ProductCount") << QStringLiteral("MerchantID") << QStringLiteral("Version");
    QStringList fields;
    for (const QJsonValue& v : cart.value(QStringLiteral("fields")).toArray())
        fields.append(v.toString());
    QCOMPARE(fields, expected);
    // Only the double quotes turn into &quot;; the backslash, markup, bars and other letters stay
    // as they are.
    QCOMPARE(cart.value(QStringLiteral("prodname")).toString(), QString(ProductName).replace(u'"', QStringLiteral("&quot;")));
    QCOMPARE(cart.value(QStringLiteral("prodcode")).toString(), QString(ProductCode).replace(u'"', QStringLiteral("&quot;")));
    QCOMPARE(cart.value(QStringLiteral("quantity")).toString(), QStringLiteral("2"));
    QCOMPARE(cart.value(QStringLiteral("productid")).toString(), QString::number(m_product));
    // The colour the shopper left at its first choice is a choice all the same.
    QCOMPARE(cart.value(QStringLiteral("customfields")).toString(), QStringLiteral("Color: ") + Colour);
    // ProductCount is the number of lines, not the sum of quantities.
    QCOMPARE(cart.value(QStringLiteral("count")).toString(), QStringLiteral("1"));
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

// Adds the twin first and then m_product twice. The twin's line text holds "|id|" of m_product, so
// a text search of the cart would confuse the two.
void tst_ShopInBrowser::cartMatchesProductsByIdentifierOnly()
{
    AddToCart(m_twin, 1);
    AddToCart(m_product, 3);
    // The same product again replaces its quantity; the twin's line is untouched.
    AddToCart(m_product, 5);
    auto lines = [this] {
        // Keeps each line's first two fields, quantity and ID, so that a line with quantity 5 of
        // ID 42 reads "5 x 42".
        return Eval(QStringLiteral("StringCookieToArray(getCart()).map(l => SplitString(l, 2).join(' x '))")).toArray();
    };
    // Lines keep the order of their first addition, and the second addition of m_product set its
    // quantity to 5 rather than adding to 3.
    QCOMPARE(lines(), QJsonArray({QStringLiteral("1 x %1").arg(m_twin), QStringLiteral("5 x %1").arg(m_product)}));

    // A quantity of nought in the cart takes the line out of the table.
    Eval(QStringLiteral("(function () { var q = document.forms.ordercart.elements.quantity1; q.value = '0'; "
                        "q.dispatchEvent(new Event('change')); })()"));
    QString error;
    // The page reloads after the change; ProductCount reaching 1 shows the line is gone.
    QVERIFY2(m_browser->WaitFor(QStringLiteral("document.readyState == 'complete' && !!document.forms.ordercart "
                                               "&& document.forms.ordercart.elements.ProductCount.value == '1'"),
                                10000, &error),
             qPrintable(error));
    // The remaining row's name is the twin's, so only the changed line left.
    QCOMPARE(Eval(QStringLiteral("document.querySelectorAll('.carttable tr')[1].cells[1].textContent")).toString(),
             QStringLiteral("|%1|").arg(m_product));
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

// What the cart page shows and what its checkout posts.
QJsonObject tst_ShopInBrowser::Checkout()
{
    // Posted pairs go into one object, a later pair replacing an earlier one of the same name.
    // names are the second cells of the product rows, and choices are the full text of the rows
    // below them.
    return Eval(QStringLiteral(
                    "(function () { var post = {};"
                    "  for (var p of new FormData(document.forms.ordercart)) post[p[0]] = p[1];"
                    "  return { post: post,"
                    "    names: Array.from(document.querySelectorAll('.carttable tr.cartline')).map(r => r.cells[1].textContent),"
                    "    choices: Array.from(document.querySelectorAll('.carttable tr.cartfields')).map(r => r.textContent) }; })()"))
        .toObject();
}

// Adds the gift three times with two different sets of choices. It then checks the lines, the
// choices text and the posted fields.
void tst_ShopInBrowser::choicesGoWithTheLineToTheCheckout()
{
    // Choices are "Name: value" pairs joined by "; " in the order colour, card message, delivery
    // date, gift wrap, ribbon. The values themselves hold ": " and "; ", as well as a line break.
    const QString first = QStringLiteral("Color: Blue: navy; Card message: ") + CardMessage +
                          QStringLiteral("; Delivery date: 24/12/2026; Gift wrap: Yes; Ribbon: ") + QString::fromUtf8("金色");
    AddToCart(m_gift, 2,
              {{QStringLiteral("Color"), QStringLiteral("Blue: navy")}, {QStringLiteral("Card message"), CardMessage},
               {QStringLiteral("Delivery date"), QStringLiteral("24/12/2026")}, {QStringLiteral("Gift wrap"), QStringLiteral("Yes")},
               {QStringLiteral("Ribbon"), QString::fromUtf8("金色")}});
    // The same product with other choices is a line of its own; the fields left
    // empty are left out, the box left unticked says so.
    const QString second = QStringLiteral("Color: Red; Gift wrap: No; Ribbon: Gold; silver");
    // Only the colour is chosen, so the empty card message and date are left out. The box stays
    // unticked and the ribbon keeps its default.
    AddToCart(m_gift, 1, {{QStringLiteral("Color"), QStringLiteral("Red")}});
    // The first choices again replace the first line's quantity.
    AddToCart(m_gift, 5,
              {{QStringLiteral("Color"), QStringLiteral("Blue: navy")}, {QStringLiteral("Card message"), CardMessage},
               {QStringLiteral("Delivery date"), QStringLiteral("24/12/2026")}, {QStringLiteral("Gift wrap"), QStringLiteral("Yes")},
               {QStringLiteral("Ribbon"), QString::fromUtf8("金色")}});
    // Three additions give two lines: the third matched the first line's choices and replaced its
    // quantity 2 with 5.
    QJsonObject cart = Checkout();
    QCOMPARE(cart.value(QStringLiteral("names")).toArray(), QJsonArray({GiftName, GiftName}));
    QCOMPARE(cart.value(QStringLiteral("choices")).toArray(), QJsonArray({first, second}));
    QJsonObject post = cart.value(QStringLiteral("post")).toObject();
    QCOMPARE(post.value(QStringLiteral("ProductCount")).toString(), QStringLiteral("2"));
    QCOMPARE(post.value(QStringLiteral("quantity0")).toString(), QStringLiteral("5"));
    QCOMPARE(post.value(QStringLiteral("customfields0")).toString(), first);
    QCOMPARE(post.value(QStringLiteral("quantity1")).toString(), QStringLiteral("1"));
    QCOMPARE(post.value(QStringLiteral("customfields1")).toString(), second);
    QCOMPARE(post.value(QStringLiteral("productid0")).toString(), QString::number(m_gift));
    QCOMPARE(post.value(QStringLiteral("productid1")).toString(), QString::number(m_gift));
    QCOMPARE(post.value(QStringLiteral("prodname1")).toString(), QString(GiftName).replace(u'"', QStringLiteral("&quot;")));

    // A quantity changed in the cart changes its own line only.
    Eval(QStringLiteral("(function () { var q = document.forms.ordercart.elements.quantity1; q.value = '3';"
                        "  q.dispatchEvent(new Event('change')); })()"));
    QString error;
    // Waits for the reloaded cart to show the new quantity before reading it again.
    QVERIFY2(m_browser->WaitFor(QStringLiteral("document.readyState == 'complete' && !!document.forms.ordercart"
                                               " && document.forms.ordercart.elements.quantity1.value == '3'"),
                                10000, &error),
             qPrintable(error));
    post = Checkout().value(QStringLiteral("post")).toObject();
    // The first line keeps its quantity and choices, and the second keeps its choices.
    QCOMPARE(post.value(QStringLiteral("quantity0")).toString(), QStringLiteral("5"));
    QCOMPARE(post.value(QStringLiteral("customfields0")).toString(), first);
    QCOMPARE(post.value(QStringLiteral("customfields1")).toString(), second);
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

void tst_ShopInBrowser::sixtyProductsAllStayInTheCart()
{
    for (qsizetype i = 0; i < m_many.size(); ++i)
        AddToCart(m_many.at(i), 1, {{QStringLiteral("Card message"), QString::fromUtf8("祝你生日快乐, %1").arg(i + 1)}});
    const QJsonObject cart = Checkout();
    QJsonArray names;
    for (const QString& name : m_manyNames)
        names.append(name);
    // All sixty names are still present, in the order they were added.
    QCOMPARE(cart.value(QStringLiteral("names")).toArray(), names);
    const QJsonObject post = cart.value(QStringLiteral("post")).toObject();
    QCOMPARE(post.value(QStringLiteral("ProductCount")).toString(), QStringLiteral("60"));
    // Index 59 is the sixtieth line.
    QCOMPARE(post.value(QStringLiteral("customfields59")).toString(), QString::fromUtf8("Card message: 祝你生日快乐, 60"));
    QCOMPARE(post.value(QStringLiteral("productid59")).toString(), QString::number(m_many.last()));
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

// Fills the browser's storage so that a second line cannot be stored. It checks that the shopper
// is told, then that the cart takes the line once room is made.
void tst_ShopInBrowser::cartWithoutRoomTellsTheShopper()
{
    AddToCart(m_product, 1);
    // Other pages of the same address fill the browser's storage to the last byte.
    const QString fill = QStringLiteral(
        "(function () { var chunk = 'x'.repeat(1 << 20), i = 0;"
        "  while (chunk.length > 0) { try { localStorage.setItem('filler' + i, chunk); i++; } catch (e) { chunk = chunk.substring(0, chunk.length >> 1); } }"
        "  for (var k = 0; k < 64; k++) try { localStorage.setItem(String.fromCharCode(0x4e00 + k), ''); } catch (e) {}"
        "  return i; })()");
    // Stores 1 MiB items until one throws, then halves the chunk on each failure until it is
    // empty: 1048576, 524288, and so on down to 1, then 0. Up to 64 one-character keys then take
    // what little is left. At least one filler item must have fit.
    QVERIFY(Eval(fill).toInt() > 0);
    // The add is expected to fail, so there is no wait for the cart page.
    PressBuy(m_twin, 1, {});
    QString error;
    QVERIFY2(m_browser->WaitFor(QStringLiteral("!!document.querySelector('.cartmessage')"), 10000, &error), qPrintable(error));
    // The shopper stays on the product's page, told why; the cart is as it was.
    QVERIFY(m_browser->CurrentUrl().endsWith(QStringLiteral("/prod%1.htm").arg(m_twin)));
    // The message contains "|id|", the twin's name, so it names the product that did not fit.
    QVERIFY(Eval(QStringLiteral("document.querySelector('.cartmessage').textContent")).toString().contains(QStringLiteral("|%1|").arg(m_product)));
    QCOMPARE(Eval(QStringLiteral("StringCookieToArray(getCart()).length")).toInt(), 1);

    // A larger quantity in the cart does not fit either, and is refused with a word.
    Open(QStringLiteral("viewcart.htm"));
    Eval(QStringLiteral("(function () { var q = document.forms.ordercart.elements.quantity0; q.value = '123456';"
                        "  q.dispatchEvent(new Event('change')); })()"));
    QVERIFY2(m_browser->WaitFor(QStringLiteral("!!document.querySelector('.cartmessage')"), 10000, &error), qPrintable(error));
    // Field 0 of the stored line is the quantity, still 1; the box on the page shows 1 again as
    // well.
    QCOMPARE(Eval(QStringLiteral("SplitString(StringCookieToArray(getCart())[0], 1)[0]")).toString(), QStringLiteral("1"));
    QCOMPARE(Eval(QStringLiteral("document.forms.ordercart.elements.quantity0.value")).toString(), QStringLiteral("1"));

    // Room made, the product goes in.
    Eval(QStringLiteral("Object.keys(localStorage).filter(k => !k.startsWith('Products@')).forEach(k => localStorage.removeItem(k))"));
    // The filter kept every key starting with "Products@", so the cart's stored line survives the
    // clean-up and the twin now makes two lines.
    AddToCart(m_twin, 1);
    QCOMPARE(Eval(QStringLiteral("StringCookieToArray(getCart()).length")).toInt(), 2);
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

void tst_ShopInBrowser::cartWithoutStorageKeepsToTheCookie()
{
    // Replaces localStorage with a getter that throws a SecurityError. The "&& true" makes the
    // expression's value a boolean instead of the window object defineProperty returns.
    const QString noStorage = QStringLiteral(
        "Object.defineProperty(window, 'localStorage', { get: function () { throw new DOMException('no storage', 'SecurityError'); } }) && true");
    // The override lasts only for the page it was run on, so it is applied after navigating and
    // again on the gift's page.
    Open(QStringLiteral("prod%1.htm").arg(m_twin));
    Eval(noStorage);
    // Clicks buy directly, because PressBuy would open the page again and undo the override.
    Eval(QStringLiteral("document.forms.form_1.querySelector('input.buy').click()"));
    QString error;
    QVERIFY2(m_browser->WaitFor(QStringLiteral("location.pathname.endsWith('/viewcart.htm') && document.readyState == 'complete'"
                                               " && !!document.querySelector('.carttable')"),
                                10000, &error),
             qPrintable(error));
    // The line went into the cookie, and the cart page reads it from there.
    QCOMPARE(Eval(QStringLiteral("StringCookieToArray(getCookie('Products')).length")).toInt(), 1);
    // The cart page has storage and shows the twin's name read from the cookie.
    QCOMPARE(Checkout().value(QStringLiteral("names")).toArray(), QJsonArray({QStringLiteral("|%1|").arg(m_product)}));

    // A card message too long for any cookie: the shopper is told, the cookie keeps its line.
    Open(QStringLiteral("prod%1.htm").arg(m_gift));
    Eval(noStorage);
    // Finds the hidden input whose value names the card message and fills the paired value control
    // with 1500 copies of one Chinese character.
    Eval(QStringLiteral("(function () { var f = document.forms.form_1;"
                        "  var m = Array.from(f.elements).find(e => e.value == 'Card message');"
                        "  f.elements[m.name.replace('Name', 'Value')].value = '%1'.repeat(1500);"
                        "  f.querySelector('input.buy').click(); })()")
             .arg(QString::fromUtf8("花")));
    QVERIFY2(m_browser->WaitFor(QStringLiteral("!!document.querySelector('.cartmessage')"), 10000, &error), qPrintable(error));
    // The shopper stays on the gift's page, and the cookie still holds just the twin's line.
    QVERIFY(m_browser->CurrentUrl().endsWith(QStringLiteral("/prod%1.htm").arg(m_gift)));
    QCOMPARE(Eval(QStringLiteral("StringCookieToArray(getCookie('Products')).length")).toInt(), 1);

    // With storage back, the next change takes the cart over from the cookie.
    AddToCart(m_gift, 1);
    // This add runs with storage, and the cart now shows the twin first, then the gift.
    QCOMPARE(Checkout().value(QStringLiteral("names")).toArray(), QJsonArray({QStringLiteral("|%1|").arg(m_product), GiftName}));
    // Once the cart moves to storage, the Products cookie is gone and getCookie yields null.
    QCOMPARE(Eval(QStringLiteral("getCookie('Products')")), QJsonValue(QJsonValue::Null));
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

// Builds the ASP cart page with a country name holding an apostrophe. It checks the posted product
// ID field in the server template and the title text the browser shows.
void tst_ShopInBrowser::aspCartNamesTheCountryInItsPopUps()
{
    TRef<TMerchant> merchant = m_app->Merchant();
    // The merchant's country is kept here so that it can be put back after the build.
    const quint32 country = merchant->CountryID();
    // The test expects CountryName to give "Côte d'Ivoire" for this ID; international orders are
    // allowed so that the international amounts appear.
    merchant->SetCountryID(384);
    merchant->SetAcceptInternationalOrders(true);
    merchant->Save();
    QCOMPARE(merchant->CountryName(), QString::fromUtf8("Côte d'Ivoire"));
    TdmSiteProducer producer(m_app->DatabasePtr(), *m_theme, m_app->Settings(), TProgress::None());
    producer.cartKind = TCartKind::Asp;
    // Writes into the served site's asp subfolder, so the browser can open the result through the
    // same server.
    TSiteBuild pages(producer, m_site + QStringLiteral("/asp"));
    pages.WriteCommonFiles();
    pages.WriteCartPage();
    // The merchant record is shared by every slot, so both settings are put back once the page is
    // written.
    merchant->SetCountryID(country);
    merchant->SetAcceptInternationalOrders(false);
    merchant->Save();

    QString page = QString::fromUtf8(ReadTestFile(m_site + QStringLiteral("/asp/viewcart.asp")));
    // Each line goes to the checkout with its product identifier.
    QVERIFY(page.contains(QStringLiteral("<input type=\"hidden\" name=\"productid<%= r %>\" value=\"<%= H(Line(n, \"pid\")) %>\">")));
    // The page as a browser gets it, the server's script taken out: the
    // international amounts explain themselves with the country as it is named.
    static const QRegularExpression serverScript(QStringLiteral("<%.*?%>"), QRegularExpression::DotMatchesEverythingOption);
    // remove() changes page in place, so the check below looks at the stripped page.
    WriteTestFile(m_site + QStringLiteral("/asp/cart.htm"), page.remove(serverScript).toUtf8());
    // The apostrophe must not be escaped with a backslash before the attribute's closing quote.
    QVERIFY(!page.contains(QStringLiteral("d\\'Ivoire\">")));
    Open(QStringLiteral("asp/cart.htm"));
    const QJsonArray titles = Eval(QStringLiteral("Array.from(document.querySelectorAll('span.international')).map(s => s.title)")).toArray();
    // Three spans are expected, and each title must read the country name with a plain apostrophe.
    QCOMPARE(titles.size(), 3);
    for (const QJsonValue& title : titles)
        QCOMPARE(title.toString(), QString::fromUtf8("For orders from outside Côte d'Ivoire"));
}

// Rows of quantities that are not positive numbers: a word, a negative value and nothing at all.
void tst_ShopInBrowser::quantityThatIsNoNumberIsAskedAgain_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::newRow("a word") << "two";
    QTest::newRow("negative") << "-3";
    QTest::newRow("empty") << "";
}

void tst_ShopInBrowser::quantityThatIsNoNumberIsAskedAgain()
{
    QFETCH(QString, quantity);
    Open(QStringLiteral("prod%1.htm").arg(m_twin));
    // Js turns the row into a quoted script string, so "-3" goes in as the text -3.
    Eval(QStringLiteral("(function () { var f = document.forms.form_1; f.elements.qty.value = %1;"
                        "  f.querySelector('input.buy').click(); })()")
             .arg(Js(quantity)));
    QString error;
    QVERIFY2(m_browser->WaitFor(QStringLiteral("!!document.querySelector('.cartmessage')"), 10000, &error), qPrintable(error));
    QVERIFY(m_browser->CurrentUrl().endsWith(QStringLiteral("/prod%1.htm").arg(m_twin)));
    // Nothing was stored, so the cart reads back as an empty string.
    QCOMPARE(Eval(QStringLiteral("getCart()")).toString(), QString());
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

// Each row is a search query and the number of result links it should give.
void tst_ShopInBrowser::searchFindsWordsOfAnyCase_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("found");
    QTest::newRow("a product word in capitals") << "NOIR" << 1;
    QTest::newRow("letters of another script") << QString::fromUtf8("ärger") << 1;
    // Both words come from the product's name, "Rose" and the text inside <b>bold</b>.
    QTest::newRow("two words, both present") << "rose bold" << 1;
    QTest::newRow("a word nowhere") << "tulip" << 0;
    // The index keeps "Tom's" as "Toms": the shopper's words are cleaned alike.
    QTest::newRow("an apostrophe, as the index drops it") << "tom's" << 1;
    // The quotes and the ampersand are dropped, leaving the single word "noir".
    QTest::newRow("quotes and an ampersand around a word") << "\"noir\" &" << 1;
    // Only punctuation, so no words are left and nothing is found.
    QTest::newRow("punctuation alone") << "' \"" << 0;
}

// Percent-encodes the query into search.htm's q parameter and waits for the summary. It then
// counts the result links, and when one is expected it must be the category's page.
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

// Creates the application and runs the slots in declaration order. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_ShopInBrowser)
#include "tst_ShopInBrowser.moc"
