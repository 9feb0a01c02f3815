// The whole way of an order, as a merchant and a shopper take it: a copy of
// the sample website sends its settings to `quorvis-server --try`, its shop is
// built with that server as the secure server and served on loopback; in
// headless Chromium a shopper puts two products into the cart (one with a
// colour and a size chosen, one with a card message), checks out, fills in
// the server's checkout page and places the order; the completion page shows
// the merchant's workflow message. Then `quorvis-cli orders download` stores
// exactly that order, with its lines, choices and customer, and a second
// download fetches nothing.

#include "CliRunner.h"
#include "TDatabase.h"
#include "THeadlessBrowser.h"
#include "TLoopbackFtpServer.h"
#include "TLoopbackWebServer.h"
#include "TServerTestKit.h"
#include "TMoney.h"
#include "TGlobalResourceManager.h"
#include "TProgramFolders.h"
#include "TTestStore.h"
#include "TestSupport.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QUrlQuery>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

QString Js(const QString& text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace

// Three slots share one server, shop and browser set up once in initTestCase. The first slot reads
// the cart's total from the page, and the last changes the posy's price, so the slots must run in
// their declared order.
class tst_ShopperBuys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void orderTravelsFromTheCartToTheMerchantsStore();
    void checkoutCostsWhatTheCartPageShows();
    void publishingTellsTheCheckoutTheNewPrices();

private:
    // The server's checkout page for the cart page's form fields, redirect followed.
    QString CheckoutPageFor(const QJsonArray& fields);

    // Runs the command-line program with the server login in its environment; `more` can add
    // variables or replace that login.
    TCliRun Cli(const QStringList& arguments, const QMap<QString, QString>& more = {});
    QJsonValue Eval(const QString& expression);
    void WaitFor(const QString& condition, int timeoutMs = 15000);
    bool Buy(qint64 productId, const QList<QPair<QString, QString>>& choices, int quantity);

    // Owns the test's temporary home and the folders made with NewFolder.
    TTestEnvironment m_env;
    TServerProcess m_server{QStringLiteral(QUORVIS_SERVER)};
    std::unique_ptr<TLoopbackWebServer> m_web;
    std::unique_ptr<THeadlessBrowser> m_browser;
    // Folder holding the copied sample website and its store.db, read and changed by every slot.
    QString m_website;
    // Configuration folder given to every CLI run; initTestCase writes the server's name and
    // certificate authority into it.
    QString m_config;
    // Working folder of the trial server; its mail queue is read after the order is placed.
    QString m_serverFolder;
};

void tst_ShopperBuys::initTestCase()
{
    // QString error is only filled by the browser's Start call at the end of this method.
    TProgramFolders::Seed();
    QString error;
    m_serverFolder = m_env.NewFolder(QStringLiteral("server"));
    // The server runs from here until the object is destroyed, so every slot talks to the same
    // trial server.
    QVERIFY(m_server.Start({QStringLiteral("--try"), m_serverFolder}));

    // A copy of the sample website, with no account yet and a workflow message.
    m_website = m_env.NewFolder(QStringLiteral("Flowers Tolvane"));
    QVERIFY(TTestStore::CopySample(m_website));
    {
        auto db = TDatabase::Open(m_website + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
        // Clearing MerchantID and ServerUpdated leaves the send-settings call below something to
        // send. The publish slot later reads MerchantID back for its hand-made cart.
        db->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantID = NULL, ServerUpdated = 0"));
        // Workflow row 1 (Action 3) carries the message the completion page must show. Row 2
        // (Action 1) carries the subject the queued receipt must contain.
        db->Exec(QStringLiteral("DELETE FROM Workflow"));
        db->Exec(QStringLiteral("INSERT INTO Workflow (WorkflowID, Name, Description, Action, Subject, Message, Who, WhoEmail, WebPage, Mode) "
                                "VALUES (1, '', '', 3, '', 'Thank you! Your flowers are on their way.', 0, '', '', 0), "
                                "(2, '', '', 1, 'Your order from Flowers Tolvane', 'We are tying your flowers now.', 0, '', '', 0)"));
    }
    m_config = m_env.NewFolder(QStringLiteral("config"));
    // Points the CLI at the trial server: its host name and the authority its certificate comes
    // from.
    WriteTestFile(m_config + QStringLiteral("/Halden/Zavuvizeza.ini"),
                  QStringLiteral("[Settings]\nServerName=%1\nServerCAFile=%2\n").arg(m_server.Host(), m_server.Authority()).toUtf8());

    // The settings go to the server before the build, so the shop that is built uses it as the
    // secure server.
    TCliRun run = Cli({QStringLiteral("send-settings"), m_website});
    QVERIFY2(run.code == 0, qPrintable(run.err + run.out));
    const QString sites = m_env.NewFolder(QStringLiteral("sites"));
    run = Cli({QStringLiteral("build"), m_website, QStringLiteral("--out"), sites + QStringLiteral("/shop")});
    QVERIFY2(run.code == 0, qPrintable(run.err + run.out));

    // Serves the sites folder, so the built shop answers under /shop/, for example
    // /shop/prod12.htm.
    m_web = std::make_unique<TLoopbackWebServer>(sites);
    QVERIFY2(m_web->IsListening(), qPrintable(m_web->ErrorString()));
    m_browser = std::make_unique<THeadlessBrowser>();
    // The trial server's certificate comes from an authority of its own.
    m_browser->AddArguments({QStringLiteral("--ignore-certificate-errors")});
    QVERIFY2(m_browser->Start(&error), qPrintable(error));
}

void tst_ShopperBuys::cleanupTestCase()
{
    m_browser.reset();
    m_web.reset();
}

TCliRun tst_ShopperBuys::Cli(const QStringList& arguments, const QMap<QString, QString>& more)
{
    // The default login for the secure server; a caller's `more` overrides these keys, because
    // QMap::insert(map) replaces existing entries.
    QMap<QString, QString> environment{{QStringLiteral("QUORVIS_SERVER_USER"), QStringLiteral("tolvane")},
                                       {QStringLiteral("QUORVIS_SERVER_PASSWORD"), QStringLiteral("petals & stems")}};
    environment.insert(more);
    // RunCli gets the test home, the config folder, the environment and a 120000 ms time limit.
    return RunCli(arguments, m_env.Home(), m_config, environment, 120000);
}

QJsonValue tst_ShopperBuys::Eval(const QString& expression)
{
    QString error;
    // An error is only logged, with the first 100 characters of the script; the caller still gets
    // whatever value came back and usually checks it with toBool.
    const QJsonValue value = m_browser->Evaluate(expression, &error);
    if (!error.isEmpty())
        qWarning("%s: %s", qPrintable(expression.left(100)), qPrintable(error));
    return value;
}

void tst_ShopperBuys::WaitFor(const QString& condition, int timeoutMs)
{
    QString error;
    // The condition is only tested once the page has fully loaded, so a half-built page cannot
    // satisfy it early. A failure reports the page the browser ended on.
    QVERIFY2(m_browser->WaitFor(QStringLiteral("document.readyState == 'complete' && (") + condition + u')', timeoutMs, &error),
             qPrintable(error + QStringLiteral(" on ") + m_browser->CurrentUrl()));
}

// The product's own page: its choices made, the quantity typed, Buy pressed.
bool tst_ShopperBuys::Buy(qint64 productId, const QList<QPair<QString, QString>>& choices, int quantity)
{
    QString error;
    // Each product has its own page, prod<id>.htm, in the built shop.
    if (!m_browser->Navigate(m_web->Url(QStringLiteral("/shop/prod%1.htm").arg(productId)), &error)) {
        qWarning("%s", qPrintable(error));
        // A failed navigation counts as a failed purchase, and the caller's QVERIFY reports it.
        return false;
    }
    // The choices travel into the script as one JSON object, keyed by the choice's label.
    QJsonObject chosen;
    for (const auto& [name, value] : choices)
        chosen.insert(name, value);
    // The script pairs each CF_Field<n>Name whose value is a wanted label with its
    // CF_Field<n>Value and fires a change event. A choice only counts once the value stays set, so
    // an option the control lacks leaves `left` above zero. In that case Buy is not clicked and
    // false is returned.
    return Eval(QStringLiteral("(function (f, choices) { if (!f) return false; var left = Object.keys(choices).length;"
                               "  if (f.elements.qty) f.elements.qty.value = '%1';"
                               "  Array.from(f.elements).forEach(function (e) {"
                               "    var m = /^CF_Field(\\d+)Name$/.exec(e.name); if (!m || !(e.value in choices)) return;"
                               "    var c = f.elements['CF_Field' + m[1] + 'Value']; c.value = choices[e.value];"
                               "    c.dispatchEvent(new Event('change')); if (c.value == choices[e.value]) left--; });"
                               "  if (left) return false; f.querySelector('input.buy').click(); return true; })(document.forms.form_1, %2)")
                    .arg(quantity)
                    .arg(QString::fromUtf8(QJsonDocument(chosen).toJson(QJsonDocument::Compact))))
        .toBool();
}

void tst_ShopperBuys::orderTravelsFromTheCartToTheMerchantsStore()
{
    auto store = TDatabase::Open(m_website + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    // Product IDs are looked up by name, so the test does not depend on the sample's numbering.
    const auto product = [&store](const QString& name) {
        return store->Scalar(QStringLiteral("SELECT ProductID FROM Products WHERE ProductName = ?1"), {name}).toLongLong();
    };
    const qint64 posy = product(QStringLiteral("Bridesmaid Posy"));
    const qint64 orchid = product(QStringLiteral("Pink Moth Orchid"));
    // The database handle is closed before the browser and the CLI work on the site.
    store.reset();
    // A non-ASCII letter, an ampersand and double quotes must survive the whole trip unchanged, as
    // the CustomFields comparison below shows.
    const QString message = QString::fromUtf8("Happy birthday, Zoë & \"Sam\"");

    // Delivery date is a third choice on the posy. Buy fails unless all three labels are found and
    // set on the page.
    QVERIFY(Buy(posy,
                {{QStringLiteral("Colour"), QStringLiteral("Peach")}, {QStringLiteral("Size"), QStringLiteral("Medium")},
                 {QStringLiteral("Delivery date"), QStringLiteral("Sat 14 March")}},
                2));
    // Buying lands on the cart page; exactly one cart line proves the posy arrived alone.
    WaitFor(QStringLiteral("location.pathname.endsWith('/viewcart.htm') && document.querySelectorAll('.carttable tr.cartline').length == 1"));
    QVERIFY(Buy(orchid, {{QStringLiteral("Card message"), message}}, 1));
    WaitFor(QStringLiteral("location.pathname.endsWith('/viewcart.htm') && document.querySelectorAll('.carttable tr.cartline').length == 2"));
    // Kept to compare with the sub-total the merchant's downloaded order carries.
    const QString cartTotal = Eval(QStringLiteral("document.querySelector('.carttotal').textContent")).toString();

    // Checkout: the cart goes to the secure server, which answers with its checkout page.
    QVERIFY(Eval(QStringLiteral("(function () { var f = document.forms.ordercart; var b = f.querySelector('[type=submit]');"
                                "  if (b) b.click(); else f.submit(); return true; })()"))
                .toBool());
    // Checkout.asp with a form means the server's checkout page has loaded.
    WaitFor(QStringLiteral("location.pathname.endsWith('/Checkout.asp') && !!document.forms[0]"));
    // The checkout must come from the trial server over https, not from the loopback shop.
    QVERIFY2(m_browser->CurrentUrl().startsWith(QStringLiteral("https://") + m_server.Host()), qPrintable(m_browser->CurrentUrl()));
    const QString checkoutPage = Eval(QStringLiteral("document.body.innerText")).toString();
    QVERIFY2(checkoutPage.contains(QStringLiteral("Bridesmaid Posy")) && checkoutPage.contains(QStringLiteral("Pink Moth Orchid")),
             qPrintable(checkoutPage));
    // The prices the pages showed are the catalogue's: no change to confirm.
    QVERIFY2(!Eval(QStringLiteral("!!document.querySelector('.pricechanges')")).toBool(), qPrintable(checkoutPage));

    // Fields are addressed by name on the server's checkout form; Js below turns each name and
    // value into a quoted JavaScript string.
    const QList<QPair<QString, QString>> customer{{"CustomerName", "Isla Penrose"},  {"CustomerEmail", "isla@penrose.example"},
                                                  {"Phone", "03 9555 0142"},         {"Address1", "14 Wattle Lane"},
                                                  {"City", "Tolvane"},               {"StateProvince", "Victoria"},
                                                  {"PostCode", "3999"},              {"Country", "Australia"}};
    QString fill;
    for (const auto& [name, value] : customer)
        fill += QStringLiteral("f.elements[%1].value = %2;").arg(Js(name), Js(value));
    QVERIFY(Eval(QStringLiteral("(function () { var f = document.forms[0]; %1"
                                "  f.querySelector('[type=submit]').click(); return true; })()")
                     .arg(fill))
                .toBool());
    // Workflow row 1's message on the page shows the server completed the order.
    WaitFor(QStringLiteral("document.body.innerText.indexOf('Thank you! Your flowers are on their way.') >= 0"));
    // Any JavaScript error on the shop or checkout pages fails the test, even if the order went
    // through.
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
    // The receipt waits in the server's mail queue, once, for the shopper.
    const QDir queue(m_serverFolder + QStringLiteral("/mail/Queue"));
    const QStringList receipts = queue.entryList({QStringLiteral("*.eml")}, QDir::Files);
    // Exactly one .eml file: the shopper's receipt from workflow row 2, and nothing else.
    QCOMPARE(receipts.size(), 1);
    const QByteArray receipt = ReadTestFile(queue.filePath(receipts.first()));
    QVERIFY2(receipt.contains("isla@penrose.example") && receipt.contains("Your order from Flowers Tolvane"), receipt.left(600).constData());

    // The merchant downloads it: exactly that order, whole.
    TCliRun run = Cli({QStringLiteral("orders"), QStringLiteral("download"), m_website});
    QVERIFY2(run.code == 0, qPrintable(run.err + run.out));
    // The CLI's last output line reports how many orders it fetched.
    QVERIFY2(run.out.endsWith(QStringLiteral("fetched 1\n")), qPrintable(run.out));
    store = TDatabase::Open(m_website + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    // One row for the customer means the download stored the order once.
    QCOMPARE(store->Scalar(QStringLiteral("SELECT COUNT(*) FROM CustomerOrders WHERE CustomerName = 'Isla Penrose'")).toLongLong(), 1);
    const QString orderNumber =
        store->Scalar(QStringLiteral("SELECT OrderNumber FROM CustomerOrders WHERE CustomerName = 'Isla Penrose'")).toString();
    QCOMPARE(store->Scalar(QStringLiteral("SELECT CustomerEmail FROM CustomerOrders WHERE OrderNumber = ?1"), {orderNumber}).toString(),
             QStringLiteral("isla@penrose.example"));
    // Ordering by rowid gives the lines in the order they were stored, which the comparison
    // expects to be the cart's order.
    TStatement lines(*store, QStringLiteral("SELECT Product, Quantity, CustomFields FROM CustomerOrderProducts WHERE OrderNumber = ?1 "
                                            "ORDER BY rowid"));
    lines.Bind(1, orderNumber);
    QStringList got;
    while (lines.Step())
        got.append(QStringLiteral("%1 x %2 [%3]").arg(lines.Value(1).toString(), lines.Value(0).toString(), lines.Value(2).toString()));
    QCOMPARE(got, QStringList({QStringLiteral("2 x Bridesmaid Posy [Colour: Peach; Size: Medium; Delivery date: Sat 14 March]"),
                               QStringLiteral("1 x Pink Moth Orchid [Card message: ") + message + u']'}));
    // The sub-total the cart page showed is the one the order carries.
    const double subTotal = store->Scalar(QStringLiteral("SELECT SubTotal FROM CustomerOrders WHERE OrderNumber = ?1"), {orderNumber})
                                .toDouble() / 10000.0;
    // Formatted to two places, the order's sub-total must be how the cart page's total text ends.
    QVERIFY2(cartTotal.endsWith(QString::number(subTotal, 'f', 2)), qPrintable(cartTotal + QStringLiteral(" against %1").arg(subTotal)));
    store.reset();

    // Downloading again right away must find no order waiting.
    run = Cli({QStringLiteral("orders"), QStringLiteral("download"), m_website});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QCOMPARE(run.out, QStringLiteral("fetched 0\n"));
}

QString tst_ShopperBuys::CheckoutPageFor(const QJsonArray& fields)
{
    // One manager is shared by every call, so its connections can be reused across the many carts
    // of the pricing slot.
    static QNetworkAccessManager network;
    QUrlQuery form;
    // Each field is a [name, value] pair, as FormData yields on the cart page.
    for (const QJsonValue& pair : fields)
        form.addQueryItem(pair.toArray().at(0).toString(), pair.toArray().at(1).toString());
    QNetworkRequest request(QUrl(QStringLiteral("https://%1/Vadurizavozud/GetOrderInfoFwd.asp").arg(m_server.Host())));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The server's own authority is added to the default trust list, so TLS checks pass without
    // turning verification off.
    tls.addCaCertificates(m_server.Authority());
    request.setSslConfiguration(tls);
    // A POST answered with 303 is followed by a GET, as the browser does.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QByteArray body = form.toString(QUrl::FullyEncoded).toUtf8();
    // A form encodes a blank as "+", which QUrlQuery leaves as "%20": both read the same.
    QNetworkReply* reply = network.post(request, body);
    // A local event loop makes the request synchronous. On a network error the page read is empty,
    // and the caller's match then fails.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QString page = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    return page;
}

void tst_ShopperBuys::checkoutCostsWhatTheCartPageShows()
{
    // Every product of the shop as its page offers it, then carts of them
    // drawn at random (the same ones every run): each cart is shown by the
    // cart page in Chromium and then priced by the server's checkout.
    auto store = TDatabase::Open(m_website + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    QJsonArray ids;
    TStatement products(*store, QStringLiteral("SELECT ProductID FROM Products WHERE Enabled = 1"));
    while (products.Step())
        ids.append(products.Value(0).toString().trimmed());
    store.reset();
    // QUORVIS_CART_COUNT, when positive, replaces the default of 1000 carts.
    const int count = qEnvironmentVariableIntValue("QUORVIS_CART_COUNT") > 0 ? qEnvironmentVariableIntValue("QUORVIS_CART_COUNT") : 1000;
    QString error;
    // The cart page is loaded first, so the script below can use its cartLine and setCart and
    // fetch product pages by relative path.
    QVERIFY2(m_browser->Navigate(m_web->Url(QStringLiteral("/shop/viewcart.htm")), &error), qPrintable(error));
    // Each product page is parsed for its form_1 values, and pages without a pid are skipped. A
    // fixed seed drives a linear congruential draw, so runs repeat. Each cart has 1 to 6 lines.
    // Every tenth cart (c = 0, 10, 20 …) takes quantities of 1 to 9999, the others 1 to 24.
    const QJsonArray carts =
        Eval(QStringLiteral(
                 "(async function (ids, count) {"
                 "  const offers = [];"
                 "  for (const id of ids) {"
                 "    const doc = new DOMParser().parseFromString(await (await fetch('prod' + id + '.htm')).text(), 'text/html');"
                 "    const f = doc.forms.form_1; if (!f || !f.elements.pid) continue;"
                 "    const v = n => f.elements[n] ? f.elements[n].value : '';"
                 "    offers.push([v('pid'), v('pde'), v('pdp'), v('fpi1'), v('fpi2'), v('fpi3'), v('puw'), v('pdpxtax'),"
                 "                 v('dtax'), v('itax'), v('mid'), v('pcd')]);"
                 "  }"
                 "  let seed = 20261213; const draw = n => (seed = (seed * 1103515245 + 12345) % 2147483648) % n;"
                 "  const carts = [];"
                 "  for (let c = 0; c < count; c++) {"
                 "    let text = '';"
                 "    for (let lines = 1 + draw(6), i = 0; i < lines; i++) {"
                 "      const o = offers[draw(offers.length)];"
                 "      const quantity = 1 + draw(c % 10 == 0 ? 9999 : 24);"
                 "      text += cartLine([quantity, o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], '', '', o[8], o[9], o[10], o[11], ' ']);"
                 "    }"
                 "    carts.push(text);"
                 "  }"
                 "  return carts;"
                 "})(%1, %2)")
                 .arg(QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)))
                 .arg(count))
            .toArray();
    // Every requested cart must have been built.
    QCOMPARE(carts.size(), count);

    // Captures the second cell of the checkout's row marked data-geography="2", the sub-total the
    // comparison uses.
    static const QRegularExpression domestic(QStringLiteral("data-geography=\"2\"><td>[^<]*</td><td>([^<]*)</td>"));
    // Takes the last amount with two decimals at the text's end; for "$1,234.50" it captures
    // "1,234.50".
    static const QRegularExpression amount(QStringLiteral("([0-9][0-9,]*\\.[0-9]{2})\\s*$"));
    int compared = 0;
    // The cart page shows each cart in a frame of this page, fifty carts a
    // call: the same page, its scripts and the shop's storage, without a
    // navigation of the whole browser for each.
    constexpr int batch = 50;
    // With 1000 carts this makes 20 calls. With 120 it makes three: 50, 50, then the 20 left over.
    for (int from = 0; from < carts.size(); from += batch) {
        QJsonArray some;
        for (int i = from; i < carts.size() && i < from + batch; ++i)
            some.append(carts.at(i));
        // Each cart is stored with setCart and then shown in a fresh iframe, whose URL differs by
        // the count so far. The frame's total text and its ordercart form fields are collected
        // before the frame is removed.
        const QJsonArray shownCarts =
            Eval(QStringLiteral("(async function (carts) {"
                                "  const shown = [];"
                                "  for (const cart of carts) {"
                                "    setCart(cart);"
                                "    const frame = document.createElement('iframe');"
                                "    frame.src = 'viewcart.htm?' + shown.length;"
                                "    await new Promise(done => { frame.onload = done; document.body.appendChild(frame); });"
                                "    const d = frame.contentDocument;"
                                "    shown.push({ total: d.querySelector('.carttotal').textContent,"
                                "                 fields: Array.from(new frame.contentWindow.FormData(d.forms.ordercart)) });"
                                "    frame.remove();"
                                "  }"
                                "  return shown;"
                                "})(%1)")
                     .arg(QString::fromUtf8(QJsonDocument(some).toJson(QJsonDocument::Compact))))
                .toArray();
        // Carts come back in the order sent, so compared also indexes the cart in `carts`.
        QCOMPARE(shownCarts.size(), some.size());
        for (const QJsonValue& value : shownCarts) {
            const QJsonObject shown = value.toObject();
            // "Domestic Sub-Total: $1,234.50" on the cart page; "1234.50" on the checkout's.
            const QString cartTotal = amount.match(shown.value(QStringLiteral("total")).toString()).captured(1).remove(u',');
            // The same form fields the cart page would submit are posted straight to the server.
            const QString page = CheckoutPageFor(shown.value(QStringLiteral("fields")).toArray());
            const QRegularExpressionMatch m = domestic.match(page);
            QVERIFY2(m.hasMatch(),
                     qPrintable(QStringLiteral("cart %1: no sub-total on the checkout page: %2").arg(compared).arg(page.left(400))));
            // A mismatch reports the cart's number, the start of its text and both totals.
            QVERIFY2(m.captured(1) == cartTotal, qPrintable(QStringLiteral("cart %1 (%2): the cart page shows %3, the checkout %4")
                                                                 .arg(compared)
                                                                 .arg(carts.at(compared).toString().left(300), cartTotal, m.captured(1))));
            ++compared;
        }
    }
    QCOMPARE(compared, count);
    // Rendering all carts must have raised no script error on the shop's pages.
    QCOMPARE(m_browser->ScriptErrors(), QStringList());
}

void tst_ShopperBuys::publishingTellsTheCheckoutTheNewPrices()
{
    // The merchant raises the posy's price, builds and publishes: once the
    // upload is done the checkout sells at the new price.
    auto store = TDatabase::Open(m_website + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    const QString posy = store->Scalar(QStringLiteral("SELECT ProductID FROM Products WHERE ProductName = 'Bridesmaid Posy'")).toString();
    // The old price, formatted to two places, is what the hand-made cart below sends as
    // unitprice0.
    const QString oldPrice = TMoney::FromUnits(store->Scalar(QStringLiteral("SELECT Cost FROM Products WHERE ProductID = ?1"), {posy})
                                                   .toLongLong())
                                 .Format(2);
    const QString merchant = store->Scalar(QStringLiteral("SELECT MerchantID FROM MerchantSettings")).toString();
    // 1234500 units is 123.45 at ten thousand units to the currency unit, the new price the
    // checkout must name.
    store->Exec(QStringLiteral("UPDATE Products SET Cost = 1234500 WHERE ProductID = ?1"), {posy});
    store.reset();
    // The build runs without --out this time, so its output goes to the site's own location for
    // publishing.
    TCliRun run = Cli({QStringLiteral("build"), m_website});
    QVERIFY2(run.code == 0, qPrintable(run.err + run.out));
    const QString ftpRoot = m_env.NewFolder(QStringLiteral("ftp"));
    // The FTP root needs /shop to exist before upload, since the site is published to that
    // directory.
    QDir(ftpRoot).mkpath(QStringLiteral("shop"));
    TLoopbackFtpServer ftp(ftpRoot);
    QVERIFY2(ftp.IsRunning(), qPrintable(ftp.ErrorString()));
    // Registers the loopback FTP server as site "Loopback", with --plain; publishing below targets
    // it by name.
    run = Cli({QStringLiteral("sites"), m_website, QStringLiteral("--add"), QStringLiteral("Loopback"), QStringLiteral("--host"),
               QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(ftp.Port()), QStringLiteral("--dir"),
               QStringLiteral("/shop"), QStringLiteral("--plain")});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QMap<QString, QString> ftpLogin{{QStringLiteral("QUORVIS_FTP_USER"), QStringLiteral("merchant")},
                                          {QStringLiteral("QUORVIS_FTP_PASSWORD"), QStringLiteral("s3cret")}};
    // A one-line cart shaped like the cart page's form, offering the posy at its old price.
    const QJsonArray cart{QJsonArray{QStringLiteral("quantity0"), QStringLiteral("1")},
                          QJsonArray{QStringLiteral("prodname0"), QStringLiteral("Bridesmaid Posy")},
                          QJsonArray{QStringLiteral("unitprice0"), oldPrice},
                          QJsonArray{QStringLiteral("productid0"), posy},
                          QJsonArray{QStringLiteral("ProductCount"), QStringLiteral("1")},
                          QJsonArray{QStringLiteral("MerchantID"), merchant}};

    // A password typed wrong for the secure server: the site is published,
    // and the merchant is told that the checkout still has the old prices.
    QMap<QString, QString> wrong = ftpLogin;
    // Only the server password changes; the FTP login in the copy stays right, so the upload
    // itself can succeed.
    wrong.insert(QStringLiteral("QUORVIS_SERVER_PASSWORD"), QStringLiteral("petals & stem"));
    run = Cli({QStringLiteral("publish"), m_website, QStringLiteral("--site"), QStringLiteral("Loopback")}, wrong);
    // Exit code 1 despite the upload: the failure to update the server is still reported.
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(LangStr(5308)), qPrintable(run.err));
    // The posy's page reached the FTP root, so the site itself was published.
    QVERIFY(QFileInfo::exists(ftpRoot + QStringLiteral("/shop/prod%1.htm").arg(posy)));
    const QString before = CheckoutPageFor(cart);
    // With the server not updated, the old price still matches and no price change is shown.
    QVERIFY2(before.contains(QStringLiteral("Bridesmaid Posy")) && !before.contains(QStringLiteral("pricechanges")), qPrintable(before));

    // The right password this time, with --all passed to publish.
    run = Cli({QStringLiteral("publish"), m_website, QStringLiteral("--site"), QStringLiteral("Loopback"), QStringLiteral("--all")}, ftpLogin);
    QVERIFY2(run.code == 0, qPrintable(run.err + run.out));
    QVERIFY2(run.out.contains(LangStr(5309)), qPrintable(run.out));
    const QString page = CheckoutPageFor(cart);
    // The checkout now names both prices: the new 123.45 and the old one the cart sent.
    QVERIFY2(page.contains(QStringLiteral("The price of Bridesmaid Posy is now 123.45, not %1.").arg(oldPrice)), qPrintable(page));
}

// A core application without a GUI supplies the event loop that the network requests and the
// browser's waits need.
QTEST_GUILESS_MAIN(tst_ShopperBuys)
#include "tst_ShopperBuys.moc"
