// The sample shop as a shopper meets it: built by quorvis-cli as a merchant
// builds it, served over HTTP on loopback and driven in headless Chromium.
// The shopper goes from the home page to a category, puts two products in the
// cart (one with a colour and a delivery date chosen, one with a card
// message), changes a quantity and recalculates, and every line, choice and
// sub-total is checked against the store's prices and taxes and against the
// fields the checkout posts; in every shipped theme the shopper's choices reach
// the cart and the checkout; then finds a product by a word of its
// description, also written with an apostrophe the index drops. Every page kind must
// read at a phone's width without scrolling sideways. Pictures of the home,
// category, product, cart and search pages at desktop and phone widths are
// written to the folder the test names in its output.

#include "TDatabase.h"
#include "THeadlessBrowser.h"
#include "TLoopbackWebServer.h"
#include "TProgramFolders.h"
#include "TTestStore.h"
#include "TdmSiteProducer.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

struct TShelfProduct
{
    qint64 id = 0;
    QString name;
    QString code;
    double price = 0;     // without tax, to the cent as the pages carry it
    double domestic = 0;  // tax rates as fractions
    double international = 0;
    QString categoryPage;
};

// A cart line as the shopper filled it in: quantity and choices, in the order
// of the product's fields.
struct TCartLine
{
    TShelfProduct product;
    int quantity = 1;
    QList<QPair<QString, QString>> choices;

    QString ChoicesText() const
    {
        QStringList parts;
        for (const auto& [name, value] : choices)
            parts.append(name + QStringLiteral(": ") + value);
        return parts.join(QStringLiteral("; "));
    }
};

// A JavaScript literal of the value.
QString Js(const QJsonValue& value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// Fills in the custom fields of the form `form` (a script expression) by their
// names and presses its buy button; false when a field is missing.
QString ChooseAndBuy(const QString& form, const QList<QPair<QString, QString>>& choices, int quantity)
{
    QJsonObject chosen;
    for (const auto& [name, value] : choices)
        chosen.insert(name, value);
    return QStringLiteral("(function (f, choices) { if (!f) return false; var left = Object.keys(choices).length;"
                          "  if (f.elements.qty) f.elements.qty.value = '%1';"
                          "  Array.from(f.elements).forEach(function (e) {"
                          "    var m = /^CF_Field(\\d+)Name$/.exec(e.name); if (!m || !(e.value in choices)) return;"
                          "    var c = f.elements['CF_Field' + m[1] + 'Value']; c.value = choices[e.value];"
                          "    c.dispatchEvent(new Event('change')); if (c.value == choices[e.value]) left--; });"
                          "  if (left) return false; f.querySelector('input.buy').click(); return true; })(%2, %3)")
        .arg(quantity)
        .arg(form, Js(chosen));
}

double Cents(double value)
{
    return std::floor(value * 100 + 0.5) / 100;
}

QString Money(double value)
{
    return TdmSiteProducer::CurrencySymbol() + QString::number(Cents(value), 'f', 2);
}

} // namespace

class tst_SampleShopInBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void homePageLeadsToACategory();
    void twoProductsGoIntoTheCart();
    void changedQuantityIsRecalculated();
    void choicesReachTheCheckoutInEveryTheme_data();
    void choicesReachTheCheckoutInEveryTheme();
    void searchFindsAProductByADescriptionWord();
    void everyPageKindReadsOnAPhone_data();
    void everyPageKindReadsOnAPhone();
    void everyPageKindIsAccessible_data();
    void everyPageKindIsAccessible();

private:
    TShelfProduct Product(const QString& name);
    QJsonValue Eval(const QString& expression);
    void Open(const QString& page);
    void WaitFor(const QString& condition);
    void Click(const QString& selector);
    void Picture(const QString& name);
    void CheckCart(const QList<TCartLine>& lines);
    void OpenPageKind(const QString& theme, const QString& page);

    TTestEnvironment m_env;
    std::shared_ptr<TDatabase> m_store;
    std::unique_ptr<TLoopbackWebServer> m_server;
    std::unique_ptr<THeadlessBrowser> m_browser;
    QString m_sites;
    QString m_pictures;
    TShelfProduct m_posy;
    TShelfProduct m_orchid;
    TShelfProduct m_roses;
    TCartLine m_posyLine;
    TCartLine m_orchidLine;
    QString m_cart; // the cart's cookie once the shopper has filled it
    QString m_axe;  // axe-core's script, when it is installed
    QMap<QString, int> m_axeCounts; // rules axe-core found broken, by impact, over every page
};

void tst_SampleShopInBrowser::initTestCase()
{
    TProgramFolders::Seed();
    // A copy of the sample website, built as a merchant's script builds it.
    const QString website = m_env.NewFolder(QStringLiteral("Flowers Tolvane"));
    QVERIFY(TTestStore::CopySample(website));
    // The shop with the theme the sample remembers, and in the other two themes beside it.
    m_sites = m_env.NewFolder(QStringLiteral("sites"));
    for (const QString& theme : {QString(), QStringLiteral("Harbour"), QStringLiteral("Ledger")}) {
        QStringList arguments{QStringLiteral("build"), website, QStringLiteral("--out"),
                              m_sites + u'/' + (theme.isEmpty() ? QStringLiteral("shop") : theme)};
        if (!theme.isEmpty())
            arguments << QStringLiteral("--theme") << theme;
        QProcess cli;
        cli.start(QStringLiteral(QUORVIS_CLI), arguments);
        QVERIFY(cli.waitForFinished(120000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    }

    m_store = TDatabase::Open(website + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    m_posy = Product(QStringLiteral("Bridesmaid Posy"));
    m_orchid = Product(QStringLiteral("Pink Moth Orchid"));
    m_roses = Product(QStringLiteral("Dozen Red Roses"));
    m_posyLine = {m_posy, 2, {{QStringLiteral("Colour"), QStringLiteral("Peach")}, {QStringLiteral("Size"), QStringLiteral("Medium")},
                              {QStringLiteral("Delivery date"), QStringLiteral("Sat 14 March")}}};
    m_orchidLine = {m_orchid, 1, {{QStringLiteral("Card message"), QString::fromUtf8("Happy birthday, Zoë & \"Sam\"; love: Ann")}}};

    m_pictures = qEnvironmentVariable("QUORVIS_SHOP_PICTURES", QCoreApplication::applicationDirPath() + QStringLiteral("/shop-pictures"));
    QDir(m_pictures).removeRecursively();
    QVERIFY(QDir().mkpath(m_pictures));
    qInfo("pictures of the shop's pages: %s", qPrintable(m_pictures));

    // axe-core comes from npm, which the test machines do not reach;
    // scripts/install-axe-core puts it where this finds it.
    const QString axe = qEnvironmentVariable("QUORVIS_AXE_CORE", QStringLiteral(QUORVIS_SOURCE_DIR "/.tools/node_modules/axe-core/axe.min.js"));
    if (QFileInfo(axe).isFile())
        m_axe = QString::fromUtf8(ReadTestFile(axe));
    qInfo("axe-core: %s", m_axe.isEmpty() ? "not installed" : qPrintable(axe));

    m_server = std::make_unique<TLoopbackWebServer>(m_sites);
    QVERIFY2(m_server->IsListening(), qPrintable(m_server->ErrorString()));
    m_browser = std::make_unique<THeadlessBrowser>();
    QString error;
    QVERIFY2(m_browser->Start(&error), qPrintable(error));
    QVERIFY2(m_browser->SetViewport(1280, 900, false, &error), qPrintable(error));
}

void tst_SampleShopInBrowser::cleanupTestCase()
{
    if (!m_axe.isEmpty()) {
        QStringList counts;
        for (auto it = m_axeCounts.cbegin(); it != m_axeCounts.cend(); ++it)
            counts.append(QStringLiteral("%1 %2").arg(it.value()).arg(it.key()));
        qInfo("axe-core over every page: %s", counts.isEmpty() ? "no violation" : qPrintable(counts.join(QStringLiteral(", "))));
    }
    m_browser.reset();
    m_server.reset();
    m_store.reset();
}

TShelfProduct tst_SampleShopInBrowser::Product(const QString& name)
{
    TShelfProduct p;
    TStatement s(*m_store, QStringLiteral("SELECT p.ProductID, p.ProductCode, p.Cost, t.TaxPercentage, t.International, p.CategoryID "
                                          "FROM Products AS p LEFT JOIN Taxes AS t ON t.TaxID = p.CostExTax WHERE p.ProductName = ?1"));
    s.Bind(1, name);
    if (!s.Step())
        qFatal("the sample store has no product %s", qPrintable(name));
    p.id = s.Value(0).toLongLong();
    p.name = name;
    p.code = s.Value(1).toString();
    p.price = Cents(s.Value(2).toDouble() / 10000.0);
    p.domestic = s.Value(3).toDouble() / 100.0;
    p.international = s.Value(4).toDouble() / 100.0;
    p.categoryPage = QStringLiteral("category%1_1.htm").arg(s.Value(5).toString());
    return p;
}

QJsonValue tst_SampleShopInBrowser::Eval(const QString& expression)
{
    QString error;
    const QJsonValue value = m_browser->Evaluate(expression, &error);
    if (!error.isEmpty())
        qWarning("%s: %s", qPrintable(expression.left(100)), qPrintable(error));
    return value;
}

void tst_SampleShopInBrowser::Open(const QString& page)
{
    QString error;
    const QString path = page.contains(u'/') ? page : QStringLiteral("shop/") + page;
    QVERIFY2(m_browser->Navigate(m_server->Url(u'/' + path), &error), qPrintable(error));
}

void tst_SampleShopInBrowser::WaitFor(const QString& condition)
{
    QString error;
    QVERIFY2(m_browser->WaitFor(QStringLiteral("document.readyState == 'complete' && (") + condition + u')', 10000, &error),
             qPrintable(error));
}

// Clicks the element as a shopper would, and lets any page it leads to load.
void tst_SampleShopInBrowser::Click(const QString& selector)
{
    const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    QVERIFY2(Eval(QStringLiteral("(function () { var e = document.querySelector(%1); if (!e) return false; e.click(); return true; })()")
                      .arg(quoted))
                 .toBool(),
             qPrintable(QStringLiteral("nothing on %1 matches %2").arg(m_browser->CurrentUrl(), selector)));
}

void tst_SampleShopInBrowser::Picture(const QString& name)
{
    QString error;
    const QByteArray png = m_browser->Screenshot(true, &error);
    QVERIFY2(!png.isEmpty(), qPrintable(error));
    WriteTestFile(m_pictures + u'/' + name + QStringLiteral(".png"), png);
}

void tst_SampleShopInBrowser::homePageLeadsToACategory()
{
    Open(QStringLiteral("index.htm"));
    QCOMPARE(Eval(QStringLiteral("document.title")).toString(), QStringLiteral("Flowers Tolvane"));
    Picture(QStringLiteral("home-desktop"));
    // The shopper follows the category list, then a sub-category.
    Click(QStringLiteral(".catlist a[href='category1_1.htm']"));
    WaitFor(QStringLiteral("location.pathname.endsWith('/category1_1.htm')"));
    QCOMPARE(Eval(QStringLiteral("document.querySelector('h1.title').textContent")).toString(), QStringLiteral("Bouquets"));
    Click(QStringLiteral(".subcats a[href='%1']").arg(m_posy.categoryPage));
    WaitFor(QStringLiteral("location.pathname.endsWith('/%1')").arg(m_posy.categoryPage));
    QCOMPARE(Eval(QStringLiteral("document.querySelector('h1.title').textContent")).toString(), QStringLiteral("Weddings"));
    QVERIFY(Eval(QStringLiteral("!!document.querySelector(\"a[href='prod%1.htm']\")").arg(m_posy.id)).toBool());
    Picture(QStringLiteral("category-desktop"));
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

void tst_SampleShopInBrowser::CheckCart(const QList<TCartLine>& lines)
{
    const QJsonObject cart = Eval(QStringLiteral(
        "(function () { var rows = Array.from(document.querySelectorAll('.carttable tr.cartline'));"
        "  function amounts(cell) { var i = cell.querySelector('.international');"
        "    return [cell.firstChild.textContent, i ? i.textContent : ''] };"
        "  return { rows: rows.map(r => ({ qty: r.cells[0].querySelector('input').value, name: r.cells[1].textContent,"
        "      code: r.cells[2].textContent, tax: amounts(r.cells[3]), price: amounts(r.cells[4]), total: amounts(r.cells[5]),"
        "      choices: r.nextElementSibling && r.nextElementSibling.className == 'cartfields' ? r.nextElementSibling.textContent : '' })),"
        "    totals: Array.from(document.querySelectorAll('.carttotal')).map(p => p.textContent),"
        "    post: Array.from(new FormData(document.forms.ordercart)).reduce((o, p) => (o[p[0]] = p[1], o), {}) }; })()"))
                                .toObject();
    const QJsonArray rows = cart.value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), lines.size());
    double domesticTotal = 0, internationalTotal = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TShelfProduct& p = lines.at(i).product;
        const int quantity = lines.at(i).quantity;
        const QJsonObject row = rows.at(i).toObject();
        QCOMPARE(row.value(QStringLiteral("qty")).toString(), QString::number(quantity));
        QCOMPARE(row.value(QStringLiteral("name")).toString(), p.name);
        QCOMPARE(row.value(QStringLiteral("code")).toString(), p.code);
        // The choices show under their line and go to the checkout with it.
        QCOMPARE(row.value(QStringLiteral("choices")).toString(), lines.at(i).ChoicesText());
        const QJsonObject post = cart.value(QStringLiteral("post")).toObject();
        const QString r = QString::number(i);
        QCOMPARE(post.value(QStringLiteral("customfields") + r).toString(), lines.at(i).ChoicesText());
        QCOMPARE(post.value(QStringLiteral("productid") + r).toString(), QString::number(p.id));
        QCOMPARE(post.value(QStringLiteral("quantity") + r).toString(), QString::number(quantity));
        auto pair = [&row](const char* key) {
            const QJsonArray a = row.value(QLatin1String(key)).toArray();
            return QStringList{a.at(0).toString(), a.at(1).toString()};
        };
        QCOMPARE(pair("tax"), QStringList({Money(p.price * p.domestic), Money(p.price * p.international)}));
        // A line is its quantity times the price with tax the shopper sees.
        const double domestic = Cents(p.price * (1 + p.domestic)), international = Cents(p.price * (1 + p.international));
        QCOMPARE(pair("price"), QStringList({Money(domestic), Money(international)}));
        QCOMPARE(pair("total"), QStringList({Money(quantity * domestic), Money(quantity * international)}));
        domesticTotal += quantity * domestic;
        internationalTotal += quantity * international;
    }
    QCOMPARE(cart.value(QStringLiteral("totals")).toArray(),
             QJsonArray({QStringLiteral("Domestic Sub-Total: ") + Money(domesticTotal),
                         QStringLiteral("International Sub-Total: ") + Money(internationalTotal)}));
}

void tst_SampleShopInBrowser::twoProductsGoIntoTheCart()
{
    // From the category page to the posy's own page, where a colour, a size and a delivery date are chosen.
    Open(m_posy.categoryPage);
    Click(QStringLiteral(".products a[href='prod%1.htm']").arg(m_posy.id));
    WaitFor(QStringLiteral("location.pathname.endsWith('/prod%1.htm')").arg(m_posy.id));
    QCOMPARE(Eval(QStringLiteral("document.querySelector('h1.product-name').textContent")).toString(), m_posy.name);
    Picture(QStringLiteral("product-desktop"));
    QVERIFY(Eval(ChooseAndBuy(QStringLiteral("document.forms.form_1"), m_posyLine.choices, m_posyLine.quantity)).toBool());
    WaitFor(QStringLiteral("location.pathname.endsWith('/viewcart.htm') && !!document.querySelector('.carttable')"));
    CheckCart({m_posyLine});

    // The orchid straight from its category's list, with a card message.
    Open(m_orchid.categoryPage);
    QVERIFY(Eval(ChooseAndBuy(QStringLiteral("Array.from(document.forms).find(f => f.elements.pid && f.elements.pid.value == '%1')")
                                  .arg(m_orchid.id),
                              m_orchidLine.choices, m_orchidLine.quantity))
                .toBool());
    WaitFor(QStringLiteral("location.pathname.endsWith('/viewcart.htm') && document.querySelectorAll('.carttable tr.cartline').length == 2"));
    CheckCart({m_posyLine, m_orchidLine});
    Picture(QStringLiteral("cart-desktop"));
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

void tst_SampleShopInBrowser::changedQuantityIsRecalculated()
{
    Open(QStringLiteral("viewcart.htm"));
    Eval(QStringLiteral("(function () { var q = document.forms.ordercart.elements.quantity1; q.value = '3';"
                        "  q.dispatchEvent(new Event('change')); })()"));
    // The changed quantity goes into the cart at once; Recalculate shows the cart anew.
    const QString shown = QStringLiteral("!!document.forms.ordercart && !!document.querySelector('.cartactions a')"
                                         " && document.forms.ordercart.elements.quantity1.value == '3'");
    WaitFor(shown);
    Click(QStringLiteral(".cartactions a[href='viewcart.htm']"));
    WaitFor(shown);
    TCartLine orchids = m_orchidLine;
    orchids.quantity = 3;
    CheckCart({m_posyLine, orchids});
    m_cart = Eval(QStringLiteral("getCart()")).toString();
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

void tst_SampleShopInBrowser::choicesReachTheCheckoutInEveryTheme_data()
{
    QTest::addColumn<QString>("theme");
    for (const char* theme : {"shop", "Harbour", "Ledger"})
        QTest::newRow(theme) << QString::fromLatin1(theme);
}

void tst_SampleShopInBrowser::choicesReachTheCheckoutInEveryTheme()
{
    QFETCH(QString, theme);
    // Each theme's shop has its own cart; this one starts empty.
    Open(theme + QStringLiteral("/index.htm"));
    QVERIFY(Eval(QStringLiteral("setCart('')")).toBool());
    const TCartLine roses{m_roses, 1, {{QStringLiteral("Card message"), QString::fromUtf8("For Mum: with love; \"always\" & 永远\nAnn")},
                                       {QStringLiteral("Delivery date"), QStringLiteral("2026-05-10")}}};
    const TCartLine posy{m_posy, 3, {{QStringLiteral("Colour"), QStringLiteral("Peach")}, {QStringLiteral("Size"), QStringLiteral("Large")},
                                     {QStringLiteral("Delivery date"), QStringLiteral("2026-05-09")}}};
    // The same posy in white for another bridesmaid is a line of its own.
    TCartLine white = posy;
    white.quantity = 1;
    white.choices[0].second = QStringLiteral("White");
    QList<TCartLine> lines;
    for (const TCartLine& line : {roses, posy, white}) {
        Open(theme + QStringLiteral("/prod%1.htm").arg(line.product.id));
        QVERIFY2(Eval(ChooseAndBuy(QStringLiteral("document.forms.form_1"), line.choices, line.quantity)).toBool(),
                 qPrintable(QStringLiteral("%1 has not every field of %2").arg(line.product.name, line.ChoicesText())));
        lines.append(line);
        WaitFor(QStringLiteral("location.pathname.endsWith('/viewcart.htm') && document.querySelectorAll('.carttable tr.cartline').length == %1")
                    .arg(lines.size()));
    }
    CheckCart(lines);
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

void tst_SampleShopInBrowser::searchFindsAProductByADescriptionWord()
{
    const TShelfProduct chocolates = Product(QStringLiteral("Handmade Chocolates"));
    Open(QStringLiteral("search.htm"));
    Eval(QStringLiteral("(function () { var f = document.getElementById('searchbox'); f.elements.q.value = 'Chocolatier';"
                        "  f.querySelector('button[type=submit]').click(); })()"));
    WaitFor(QStringLiteral("!!document.querySelector('.searchlist a')"));
    Picture(QStringLiteral("search-desktop"));
    QCOMPARE(Eval(QStringLiteral("document.querySelector('.searchlist a').getAttribute('href')")).toString(), chocolates.categoryPage);
    Click(QStringLiteral(".searchlist a"));
    WaitFor(QStringLiteral("location.pathname.endsWith('/%1')").arg(chocolates.categoryPage));
    Click(QStringLiteral(".products a[href='prod%1.htm']").arg(chocolates.id));
    WaitFor(QStringLiteral("location.pathname.endsWith('/prod%1.htm')").arg(chocolates.id));
    QCOMPARE(Eval(QStringLiteral("document.querySelector('h1.product-name').textContent")).toString(), chocolates.name);

    // The index keeps "baby's breath" as "babys breath"; the shopper's apostrophe goes the same way.
    Open(QStringLiteral("search.htm?q=baby's"));
    WaitFor(QStringLiteral("!!document.querySelector('.searchsummary')"));
    QVERIFY(Eval(QStringLiteral("Array.from(document.querySelectorAll('.searchlist a')).map(a => a.getAttribute('href'))"))
                .toArray()
                .contains(m_roses.categoryPage));
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

void tst_SampleShopInBrowser::OpenPageKind(const QString& theme, const QString& page)
{
    if (page == u"viewcart.htm") {
        // The cart holds the two lines the shopper put in it, in every theme's folder.
        QVERIFY(!m_cart.isEmpty());
        Open(theme + QStringLiteral("/index.htm"));
        Eval(QStringLiteral("setCart(%1)").arg(Js(m_cart)));
    }
    Open(theme + u'/' + page);
    WaitFor(QStringLiteral("true"));
}

void tst_SampleShopInBrowser::everyPageKindReadsOnAPhone_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("page");
    for (const char* theme : {"shop", "Harbour", "Ledger"}) {
        const QString folder = QLatin1String(theme);
        auto row = [&](const char* kind, const QString& page) {
            QTest::addRow("%s %s", theme, kind) << folder << page;
        };
        row("home", QStringLiteral("index.htm"));
        row("category", m_posy.categoryPage);
        row("product", QStringLiteral("prod%1.htm").arg(m_posy.id));
        row("cart", QStringLiteral("viewcart.htm"));
        row("search", QStringLiteral("search.htm?q=rose"));
    }
}

void tst_SampleShopInBrowser::everyPageKindReadsOnAPhone()
{
    QFETCH(QString, theme);
    QFETCH(QString, page);
    QString error;
    QVERIFY2(m_browser->SetViewport(390, 844, true, &error), qPrintable(error));
    OpenPageKind(theme, page);
    // Nothing may reach past the right edge: neither the page nor any part of it (a
    // part hidden past the edge cannot be read either).
    const QJsonObject width = Eval(QStringLiteral(
        "({ page: document.documentElement.scrollWidth, screen: window.innerWidth,"
        "   wide: Array.from(document.querySelectorAll('body *')).filter(e => e.getBoundingClientRect().width > 0"
        "     && e.getBoundingClientRect().right > window.innerWidth + 1).slice(0, 4).map(e => e.tagName + '.' + e.className) })"))
                                  .toObject();
    Picture(theme + u'-' + QString::fromLatin1(QTest::currentDataTag()).section(u' ', 1) + QStringLiteral("-phone"));
    const QString wide = QString::fromUtf8(QJsonDocument(width.value(QStringLiteral("wide")).toArray()).toJson(QJsonDocument::Compact));
    QVERIFY2(width.value(QStringLiteral("page")).toInt() <= width.value(QStringLiteral("screen")).toInt() && wide == u"[]",
             qPrintable(QStringLiteral("%1 is %2 pixels wide on a %3 pixel screen; past the edge: %4")
                            .arg(page)
                            .arg(width.value(QStringLiteral("page")).toInt())
                            .arg(width.value(QStringLiteral("screen")).toInt())
                            .arg(wide)));
    if (page == u"viewcart.htm")
        QCOMPARE(Eval(QStringLiteral("document.querySelectorAll('.carttable tr.cartline').length")).toInt(), 2);
    QVERIFY2(m_browser->SetViewport(1280, 900, false, &error), qPrintable(error));
    if (theme != u"shop") {
        Open(theme + u'/' + page);
        WaitFor(QStringLiteral("true"));
        Picture(theme + u'-' + QString::fromLatin1(QTest::currentDataTag()).section(u' ', 1) + QStringLiteral("-desktop"));
    }
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

void tst_SampleShopInBrowser::everyPageKindIsAccessible_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("phone");
    for (const char* theme : {"shop", "Harbour", "Ledger"}) {
        for (const bool phone : {false, true}) {
            const QString folder = QLatin1String(theme);
            auto row = [&](const char* kind, const QString& page) {
                QTest::addRow("%s %s %s", theme, kind, phone ? "phone" : "desktop") << folder << page << phone;
            };
            row("home", QStringLiteral("index.htm"));
            row("category", m_posy.categoryPage);
            row("product", QStringLiteral("prod%1.htm").arg(m_posy.id));
            row("cart", QStringLiteral("viewcart.htm"));
            row("search", QStringLiteral("search.htm?q=rose"));
            row("extra page", QStringLiteral("webcontent3.htm"));
        }
    }
}

void tst_SampleShopInBrowser::everyPageKindIsAccessible()
{
    QFETCH(QString, theme);
    QFETCH(QString, page);
    QFETCH(bool, phone);
    QString error;
    QVERIFY2(phone ? m_browser->SetViewport(390, 844, true, &error) : m_browser->SetViewport(1280, 900, false, &error), qPrintable(error));
    OpenPageKind(theme, page);
    // Our own rules, which need nothing installed: every picture has a text
    // for those who cannot see it and its size, so that the page does not
    // jump as pictures arrive, in the proportions the picture has; a picture
    // on the first screen is never left to load late.
    const QJsonArray faults = Eval(QStringLiteral(
        "(function () { var faults = [];"
        "  document.querySelectorAll('img, input[type=image]').forEach(function (e) {"
        "    var name = e.tagName + ' ' + e.getAttribute('src') + ': '; var r = e.getBoundingClientRect();"
        "    if (!e.hasAttribute('alt')) faults.push(name + 'no alt');"
        "    if (e.tagName != 'IMG') return;"
        "    var w = +e.getAttribute('width'), h = +e.getAttribute('height');"
        "    if (!(w > 0 && h > 0)) faults.push(name + 'no width and height');"
        "    else if (e.complete && e.naturalWidth && Math.abs(e.naturalWidth * h - e.naturalHeight * w) > Math.max(w, h))"
        "      faults.push(name + 'is ' + e.naturalWidth + 'x' + e.naturalHeight + ', not ' + w + 'x' + h);"
        "    if (e.loading == 'lazy' && r.height > 0 && r.top + window.scrollY < window.innerHeight) faults.push(name + 'lazy on the first screen');"
        "  });"
        "  if (!document.documentElement.lang) faults.push('no language on the page');"
        "  if (!document.title.trim()) faults.push('no title');"
        "  return faults; })()"))
                                .toArray();
    QVERIFY2(faults.isEmpty(), QJsonDocument(faults).toJson(QJsonDocument::Compact).constData());
    QCOMPARE(m_browser->ScriptErrors(), QStringList());

    if (m_axe.isEmpty())
        QSKIP("axe-core is not installed (scripts/install-axe-core): the shop's own rules passed");
    QVERIFY2(Eval(m_axe + QStringLiteral(";typeof axe == 'object'")).toBool(), "axe-core did not load");
    const QJsonArray violations = Eval(QStringLiteral(
        "axe.run(document, { resultTypes: ['violations'] }).then(r => r.violations.map(v => ({ id: v.id, impact: v.impact,"
        "  count: v.nodes.length, where: v.nodes.slice(0, 3).map(n => n.target.join(' ')), why: v.nodes[0].failureSummary })))"))
                                    .toArray();
    QStringList serious;
    for (const QJsonValue& v : violations) {
        const QJsonObject violation = v.toObject();
        const QString impact = violation.value(QStringLiteral("impact")).toString();
        m_axeCounts[impact] += violation.value(QStringLiteral("count")).toInt();
        const QString text = QString::fromUtf8(QJsonDocument(violation).toJson(QJsonDocument::Compact));
        if (impact == u"serious" || impact == u"critical")
            serious.append(text);
        else
            qInfo("%s", qPrintable(text));
    }
    QVERIFY2(serious.isEmpty(), qPrintable(serious.join(u'\n')));
}

QTEST_MAIN(tst_SampleShopInBrowser)
#include "tst_SampleShopInBrowser.moc"
