// The secure server's handlers and store without any network: requests in,
// replies and stored rows out. Run twice by ctest: on an SQLite store, and
// with QUORVIS_TEST_STORE=postgresql on a throwaway PostgreSQL cluster.

#include "TCheckout.h"
#include "TPasswordHash.h"
#include "TPostgresCluster.h"
#include "TSecureServerHandler.h"
#include "TSqlServerStore.h"
#include "TestSupport.h"

#include <QUrl>
#include <QtTest>

#include <sqlite3.h>

class tst_SecureServerHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void storeIsDurableAndStrict();
    void passwordsAreArgon2idHashes();
    void registrationIsClosedByDefault();
    void openRegistrationHandsOutMerchantIDs();
    void updateSettingsAnswersTheMerchantID();
    void refusedLoginIsAnHtmlPageWithStatus200();
    void cardNumbersAreNeverStored();
    void settingsOfEveryPageAreKept_data();
    void settingsOfEveryPageAreKept();
    void ordersAreHandedOutOnceAndConfirmedOnce();
    void repeatedConfirmationIsAnsweredOk();
    void eachRouteHasItsOwnBodyLimit();
    void longWorkflowIsAccepted();

    void checkoutMakesOneOrderAtCataloguePrices();
    void unknownProductIsRefused();
    void checkoutKeepsToTheAcceptSettings();
    void totals_data();
    void totals();
    void cardNumbersInShopperTextAreMasked_data();
    void cardNumbersInShopperTextAreMasked();

private:
    void PublishShop();
    TServerReply Shopper(const QByteArray& method, const QByteArray& pathAndQuery, const QList<QPair<QString, QString>>& fields);
    static QByteArray Form(const QList<QPair<QString, QString>>& fields);
    TServerReply Post(const QString& page, QList<QPair<QString, QString>> fields, bool common = true);
    QVariant Scalar(const QString& sql);
    // Every byte the store keeps: the SQLite file and its log, or every row
    // of every table of the PostgreSQL database.
    QByteArray StoredBytes();

    TTestEnvironment m_env;
    TPostgresCluster m_cluster;
    bool m_postgres = false;
    QString m_file;
    QString m_location;
    std::unique_ptr<TSqlServerStore> m_store;
    std::unique_ptr<TSecureServerHandler> m_handler;
    quint32 m_id = 0;
};

void tst_SecureServerHandler::initTestCase()
{
    m_postgres = qEnvironmentVariable("QUORVIS_TEST_STORE") == QLatin1StringView("postgresql");
    if (m_postgres && !m_cluster.Start()) {
        if (m_cluster.Unavailable())
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL cluster on this machine: ") + m_cluster.ErrorString()));
        QFAIL(qPrintable(m_cluster.ErrorString()));
    }
}

void tst_SecureServerHandler::init()
{
    m_file = m_env.NewFolder(QStringLiteral("server")) + QStringLiteral("/store.db");
    QFile::remove(m_file);
    m_location = m_postgres ? m_cluster.NewDatabase(QStringLiteral("handler")) : m_file;
    m_store = TSqlServerStore::Open(m_location);
    TSecureServerHandler::Options options;
    options.passwordCost = TPasswordHash::Cost::Minimal;
    m_handler = std::make_unique<TSecureServerHandler>(*m_store, options);
    m_id = m_store->AddAccount(4242, QStringLiteral("fern"), TPasswordHash::Make(QStringLiteral("petals & stems"), TPasswordHash::Cost::Minimal));
}

void tst_SecureServerHandler::cleanup()
{
    m_handler.reset();
    m_store.reset();
}

QByteArray tst_SecureServerHandler::Form(const QList<QPair<QString, QString>>& fields)
{
    QByteArray body;
    for (const auto& [n, v] : fields)
        body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(n) + '=' + QUrl::toPercentEncoding(v);
    return body;
}

TServerReply tst_SecureServerHandler::Post(const QString& page, QList<QPair<QString, QString>> fields, bool common)
{
    if (common)
        fields = QList<QPair<QString, QString>>{{"MerchantID", QString::number(m_id)}, {"UserName", "fern"}, {"Password", "petals & stems"},
                                                {"Version", "aotAdz278"}, {"LanguageID", "3081"}}
                 + fields;
    TServerRequest request;
    request.method = "POST";
    request.path = "/Rav2Uvidaz/" + page.toUtf8();
    request.headers.append(qMakePair(QByteArray("CodePage"), QByteArray("65001")));
    request.body = Form(fields);
    return m_handler->Handle(request);
}

QVariant tst_SecureServerHandler::Scalar(const QString& sql)
{
    if (m_postgres) {
        TSqlServerStore::Lease connection = m_store->Connection();
        auto s = connection->Prepare(sql.toUtf8().constData());
        if (!s->Step())
            return QVariant();
        const TStoreValue value = s->Value(0);
        return value.kind == TStoreValue::Kind::Integer ? QString::number(value.integer) : QString::fromUtf8(value.bytes);
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(m_file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    QVariant value;
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

QByteArray tst_SecureServerHandler::StoredBytes()
{
    QByteArray bytes;
    if (m_postgres) {
        TSqlServerStore::Lease connection = m_store->Connection();
        for (const QString& table : TSqlServerStore::TableNames()) {
            auto s = connection->Prepare(("SELECT * FROM " + table.toUtf8()).constData());
            while (s->Step())
                for (int i = 0; i < s->ColumnCount(); ++i)
                    bytes += s->Value(i).bytes + '\n';
        }
        return bytes;
    }
    // Closed first, so that nothing waits in memory unwritten.
    m_handler.reset();
    m_store.reset();
    for (const QString& name : {m_file, m_file + QStringLiteral("-wal")}) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    m_store = TSqlServerStore::Open(m_location);
    TSecureServerHandler::Options options;
    options.passwordCost = TPasswordHash::Cost::Minimal;
    m_handler = std::make_unique<TSecureServerHandler>(*m_store, options);
    return bytes;
}

void tst_SecureServerHandler::storeIsDurableAndStrict()
{
    if (m_postgres)
        QSKIP("the journal and STRICT tables are SQLite's own; PostgreSQL checks its column types always");
    QCOMPARE(Scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    for (const char* table : {"accounts", "orders", "merchant_settings", "counters"})
        QVERIFY2(Scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = '%1'").arg(QLatin1String(table))).toString().contains(QStringLiteral("STRICT")),
                 table);
    QVERIFY(Scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'orders'")).toString().contains(QStringLiteral("UNIQUE (merchant_id, checkout_key)")));
}

void tst_SecureServerHandler::passwordsAreArgon2idHashes()
{
    const QString stored = Scalar(QStringLiteral("SELECT password_hash FROM accounts WHERE merchant_id = 4242")).toString();
    QVERIFY2(stored.startsWith(QStringLiteral("$argon2id$")), qPrintable(stored));
    QVERIFY(!stored.contains(QStringLiteral("petals")));
    QVERIFY(TPasswordHash::Verify(stored.toUtf8(), QStringLiteral("petals & stems")));
    QVERIFY(!TPasswordHash::Verify(stored.toUtf8(), QStringLiteral("petals")));
    QVERIFY(!TPasswordHash::Verify("petals & stems", QStringLiteral("petals & stems")));
    QVERIFY(TPasswordHash::Make(QStringLiteral("x")).contains("m=65536"));
}

void tst_SecureServerHandler::registrationIsClosedByDefault()
{
    const TServerReply reply = Post(QStringLiteral("UpdateRegistration.asp"),
                                    {{"MerchantID", "0"}, {"UserName", ""}, {"Password", ""}, {"Version", "aotAdz278"}, {"LanguageID", "3081"},
                                     {"Action", "RegisterClient"}, {"NewUserName", "new"}, {"NewPassword", "secret"}},
                                    false);
    QCOMPARE(reply.status, 200);
    QVERIFY(!reply.body.contains("Result=OK"));
    QVERIFY(reply.body.startsWith("<html>"));
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM accounts")).toInt(), 1);
}

void tst_SecureServerHandler::openRegistrationHandsOutMerchantIDs()
{
    TSecureServerHandler::Options options;
    options.openRegistration = true;
    options.passwordCost = TPasswordHash::Cost::Minimal;
    m_handler = std::make_unique<TSecureServerHandler>(*m_store, options);
    const QList<QPair<QString, QString>> fields{{"MerchantID", "0"}, {"UserName", ""}, {"Password", ""}, {"Version", "aotAdz278"},
                                                {"LanguageID", "3081"}, {"Action", "RegisterClient"}, {"MerchantName", "Fern & Frond"},
                                                {"NewUserName", "new"}, {"NewPassword", "secret"}};
    QCOMPARE(Post(QStringLiteral("UpdateRegistration.asp"), fields, false).body, QByteArray("Result=OK\r\nMerchantID=1001\r\n"));
    m_store->SetNextMerchantID(4242);
    // 4242 is taken: the next free number.
    QCOMPARE(Post(QStringLiteral("UpdateRegistration.asp"), fields, false).body, QByteArray("Result=OK\r\nMerchantID=4243\r\n"));
    QCOMPARE(m_store->FindAccount(1001)->userName, QStringLiteral("new"));
    QVERIFY(TPasswordHash::Verify(m_store->FindAccount(4243)->passwordHash, QStringLiteral("secret")));
}

void tst_SecureServerHandler::updateSettingsAnswersTheMerchantID()
{
    TServerReply reply = Post(QStringLiteral("UpdateRegistration.asp"), {{"Action", "UpdateSettings"}, {"NewUserName", "frond"}, {"NewPassword", "leaves"}});
    QCOMPARE(reply.body, QByteArray("Result=OK\r\nMerchantID=4242\r\n"));
    QCOMPARE(m_store->FindAccount(4242)->userName, QStringLiteral("frond"));
    QVERIFY(TPasswordHash::Verify(m_store->FindAccount(4242)->passwordHash, QStringLiteral("leaves")));
    // The old credentials no longer log in.
    reply = Post(QStringLiteral("UpdateTax.asp"), {{"TaxFreightDomestic", "0.1"}});
    QVERIFY(reply.body.contains("not correct"));
}

void tst_SecureServerHandler::refusedLoginIsAnHtmlPageWithStatus200()
{
    m_id = 4243;
    const TServerReply reply = Post(QStringLiteral("UpdateFreight.asp"), {{"FreightMode", "1"}});
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.location.isEmpty());
    QVERIFY(reply.body.contains("not correct"));
    QVERIFY(!reply.body.contains("Result=OK"));
}

void tst_SecureServerHandler::cardNumbersAreNeverStored()
{
    QCOMPARE(Post(QStringLiteral("UpdateRegistration.asp"), {{"Action", "UpdatePaymentDetails"}, {"NameOnCard", "M Ashcombe"},
                                                             {"CardNumber", "4111111111111111"}, {"CardType", "obsoleted"},
                                                             {"ExpiryMonth", "7"}, {"ExpiryYear", "2029"}})
                 .body,
             QByteArray("Result=OK\r\n"));
    QCOMPARE(Post(QStringLiteral("UpdateRegistration.asp"), {{"Action", "UpdateSettings"}, {"MerchantName", "Fern"}, {"CardNumber", "4111111111111111"}}).status,
             200);
    const QByteArray bytes = StoredBytes();
    QVERIFY(bytes.contains("MerchantName=Fern"));
    QVERIFY(!bytes.contains("4111111111111111"));
    QVERIFY(!bytes.contains("Ashcombe"));
    QVERIFY(!bytes.contains("petals"));
    QVERIFY(m_store->Settings(4242, QStringLiteral("Settings"))->contains("MerchantName=Fern"));
}

void tst_SecureServerHandler::settingsOfEveryPageAreKept_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("kind");
    QTest::newRow("freight") << "UpdateFreight.asp" << "Freight";
    QTest::newRow("promotions") << "UpdatePromotions.asp" << "Promotions";
    QTest::newRow("workflow") << "UpdateWorkflow.asp" << "Workflow";
    QTest::newRow("payment methods") << "UpdateShoppingCart.asp" << "ShoppingCart";
    QTest::newRow("tax") << "UpdateTax.asp" << "Tax";
}

void tst_SecureServerHandler::settingsOfEveryPageAreKept()
{
    QFETCH(QString, page);
    QFETCH(QString, kind);
    QCOMPARE(Post(page, {{"First", "1,5"}, {"Second", "Zoë & 陳"}, {"First", "2"}}).body, QByteArray("Result=OK\r\n"));
    const TFormFields kept = TFormFields::Parse(*m_store->Settings(4242, kind), 65001);
    QCOMPARE(kept.Names(), QStringList({"LanguageID", "First", "Second", "First"}));
    QCOMPARE(kept.Value(QStringLiteral("Second")), QStringLiteral("Zoë & 陳"));
}

void tst_SecureServerHandler::ordersAreHandedOutOnceAndConfirmedOnce()
{
    m_store->QueueOrder(4242, 5001, "<?xml version=\"1.0\"?><Order><OrderNumber>5001</OrderNumber></Order>");
    m_store->QueueOrder(4242, 5002, "<Order><OrderNumber>5002</OrderNumber></Order>");
    m_store->QueueOrder(7, 9999, "<Order><OrderNumber>9999</OrderNumber></Order>");
    const QList<QPair<QString, QString>> login{{"Merchantid", "4242"}, {"username", "fern"}, {"password", "petals & stems"}};
    TServerReply reply = Post(QStringLiteral("GetSingleOrder.asp"), login + QList<QPair<QString, QString>>{{"Version", "aotAdz278"}}, false);
    QCOMPARE(reply.body, QByteArray("<?xml version=\"1.0\"?><Order><ordersleft>2</ordersleft><OrderNumber>5001</OrderNumber></Order>"));
    QCOMPARE(reply.contentType, QByteArray("text/xml"));
    reply = Post(QStringLiteral("ConfirmSingleOrder.asp"), login + QList<QPair<QString, QString>>{{"orderid", "5001"}, {"Version", "aotAdz278"}}, false);
    QCOMPARE(reply.body, QByteArray("Result=OK\r\n"));
    reply = Post(QStringLiteral("GetSingleOrder.asp"), login + QList<QPair<QString, QString>>{{"Version", "aotAdz278"}}, false);
    QCOMPARE(reply.body, QByteArray("<Order><ordersleft>1</ordersleft><OrderNumber>5002</OrderNumber></Order>"));
    Post(QStringLiteral("ConfirmSingleOrder.asp"), login + QList<QPair<QString, QString>>{{"orderid", "5002"}, {"Version", "aotAdz278"}}, false);
    reply = Post(QStringLiteral("GetSingleOrder.asp"), login + QList<QPair<QString, QString>>{{"Version", "aotAdz278"}}, false);
    QVERIFY(reply.body.contains("<ordersleft>0</ordersleft>"));
    QCOMPARE(m_store->ConfirmedOrders(4242), QList<quint32>({5001, 5002}));
    // Another merchant's order stays where it is.
    QCOMPARE(m_store->WaitingOrders(7), 1);
}

void tst_SecureServerHandler::repeatedConfirmationIsAnsweredOk()
{
    m_store->QueueOrder(4242, 5001, "<Order/>");
    const QList<QPair<QString, QString>> confirm{{"Merchantid", "4242"}, {"username", "fern"}, {"password", "petals & stems"},
                                                 {"orderid", "5001"}, {"Version", "aotAdz278"}};
    QCOMPARE(Post(QStringLiteral("ConfirmSingleOrder.asp"), confirm, false).body, QByteArray("Result=OK\r\n"));
    QCOMPARE(Post(QStringLiteral("ConfirmSingleOrder.asp"), confirm, false).body, QByteArray("Result=OK\r\n"));
    QCOMPARE(m_store->ConfirmedOrders(4242), QList<quint32>({5001}));
    QList<QPair<QString, QString>> unknown = confirm;
    unknown[3].second = QStringLiteral("5002");
    QVERIFY(!Post(QStringLiteral("ConfirmSingleOrder.asp"), unknown, false).body.contains("Result=OK"));
}

void tst_SecureServerHandler::eachRouteHasItsOwnBodyLimit()
{
    QVERIFY(TSecureServerHandler::BodyLimit("/Rav2Uvidaz/GetSingleOrder.asp") < TSecureServerHandler::BodyLimit("/Rav2Uvidaz/UpdateWorkflow.asp"));
    QVERIFY(TSecureServerHandler::BodyLimit("/Vadurizavozud/GetOrderInfoFwd.asp") >= 256 * 1024);
    TServerRequest request;
    request.method = "POST";
    request.path = "/Rav2Uvidaz/GetSingleOrder.asp";
    request.body = QByteArray(TSecureServerHandler::BodyLimit(request.path) + 1, 'a');
    QCOMPARE(m_handler->Handle(request).status, 413);
}

void tst_SecureServerHandler::longWorkflowIsAccepted()
{
    // Longer than the 8,192 bytes cpp-httplib allowed every form.
    QList<QPair<QString, QString>> rules;
    for (int i = 0; i < 10; ++i)
        rules += {{"WorkflowID", QString::number(i)}, {"Message", QString(2000, u'm')}};
    QCOMPARE(Post(QStringLiteral("UpdateWorkflow.asp"), rules).body, QByteArray("Result=OK\r\n"));
    QCOMPARE(TFormFields::Parse(*m_store->Settings(4242, QStringLiteral("Workflow")), 65001).Values(QStringLiteral("Message")).size(), 10);
}

void tst_SecureServerHandler::PublishShop()
{
    QCOMPARE(Post(QStringLiteral("UpdateRegistration.asp"), {{"Action", "UpdateSettings"}, {"MerchantName", "Fern & Frond"}, {"AcceptLocal", "true"},
                                                             {"AcceptInterstate", "true"}, {"AcceptInternational", "false"}})
                 .status,
             200);
    QCOMPARE(Post(QStringLiteral("UpdateFreight.asp"), {{"FreightMode", "2"}, {"InitialLocalFreight", "5"}, {"InitialInterstateFreight", "8"},
                                                        {"InitialInternationalFreight", "20"}})
                 .body,
             QByteArray("Result=OK\r\n"));
    Post(QStringLiteral("UpdatePromotions.asp"), {{"PromotionID", "1"}, {"PromotionType", "1"}, {"Active", "false"}});
    Post(QStringLiteral("UpdateWorkflow.asp"), {{"WorkflowID", "1"}, {"Name", ""}, {"Description", ""}, {"Action", "3"}, {"Subject", ""},
                                                {"Message", "Thank you for shopping with Fern & Frond."}, {"Who", "0"}, {"WhoEmail", ""},
                                                {"WebPage", ""}, {"Mode", "0"}});
    Post(QStringLiteral("UpdateShoppingCart.asp"), {{"PaymentMethod", "1"}, {"PaymentInstruction", ""}, {"RealTimeID", ""}, {"RealTimePassword", ""},
                                                    {"RealTimeAuthID", ""}, {"AcceptedCard", "Visa"}, {"AcceptedCard", "MasterCard"}});
    Post(QStringLiteral("UpdateTax.asp"), {{"TaxFreightDomestic", "0"}, {"TaxFreightInternational", "0"}});
    QCOMPARE(Post(QStringLiteral("UpdateCatalogue.asp"),
                  {{"ProductID", "11"}, {"ProductCode", "RR-12"}, {"ProductName", "Red Roses"}, {"UnitPrice", "10"}, {"DomesticTax", "0.1"},
                   {"InternationalTax", "0"}, {"Weight", "1"},
                   {"ProductID", "12"}, {"ProductCode", "GC \"01\""}, {"ProductName", "Greeting Card"}, {"UnitPrice", "4.5"},
                   {"DomesticTax", "0"}, {"InternationalTax", "0"}, {"Weight", "0.1"}})
                 .body,
             QByteArray("Result=OK\r\n"));
}

TServerReply tst_SecureServerHandler::Shopper(const QByteArray& method, const QByteArray& pathAndQuery, const QList<QPair<QString, QString>>& fields)
{
    TServerRequest request;
    request.method = method;
    const qsizetype question = pathAndQuery.indexOf('?');
    request.path = question < 0 ? pathAndQuery : pathAndQuery.left(question);
    request.query = question < 0 ? QByteArray() : pathAndQuery.mid(question + 1);
    request.body = Form(fields);
    return m_handler->Handle(request);
}

void tst_SecureServerHandler::checkoutMakesOneOrderAtCataloguePrices()
{
    PublishShop();
    // As the cart page posts it: the card's code with its quotes as entities,
    // the roses' price edited down to a cent, no product identifiers.
    const TServerReply cart = Shopper("POST", "/Vadurizavozud/GetOrderInfoFwd.asp",
                                      {{"quantity0", "3"}, {"prodname0", "Red Roses"}, {"prodcode0", "RR-12"}, {"unitprice0", "0.01"},
                                       {"customfields0", "Colour: red"},
                                       {"quantity1", "1"}, {"prodname1", "Greeting Card"}, {"prodcode1", "GC &quot;01&quot;"},
                                       {"unitprice1", "4.50"}, {"productid1", "12"},
                                       {"ProductCount", "2"}, {"MerchantID", "4242"}, {"Version", "aotAdz278"}});
    QCOMPARE(cart.status, 303);
    QVERIFY2(cart.location.startsWith("/Vadurizavozud/Checkout.asp?key="), cart.location.constData());
    const QString key = QString::fromUtf8(cart.location.mid(cart.location.indexOf('=') + 1));

    const TServerReply page = Shopper("GET", cart.location, {});
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains("The price of Red Roses is now 10.00, not 0.01."));
    QVERIFY(page.body.contains("<option value=\"1\">Local</option><option value=\"2\">Domestic</option></select>"));
    QVERIFY(!page.body.contains("CardNumber"));

    const QList<QPair<QString, QString>> order{{"key", key},
                                               {"CustomerName", "Isla Penrose"},
                                               {"CustomerEmail", "isla.penrose@example.net"},
                                               {"Address1", "14 Wattle Row"},
                                               {"City", "Tolvane"},
                                               {"Country", "Australia"},
                                               {"Geography", "2"},
                                               {"PaymentMethod", "1"},
                                               {"CardType", "Visa"},
                                               {"NameOnCard", "I Penrose"},
                                               {"CardNumber", "4111111111111111"},
                                               {"AdditionalInstructions", "Card 4111 1111 1111 1111 if you need it"}};
    const TServerReply placed = Shopper("POST", "/Vadurizavozud/PlaceOrder.asp", order);
    QCOMPARE(placed.status, 303);
    QCOMPARE(placed.location, "/Vadurizavozud/Complete.asp?key=" + key.toUtf8());
    // Posted again: the same completion, no second order.
    QCOMPARE(Shopper("POST", "/Vadurizavozud/PlaceOrder.asp", order).location, placed.location);
    QCOMPARE(m_store->WaitingOrders(4242), 1);

    const TServerReply done = Shopper("GET", placed.location, {});
    QVERIFY(done.body.contains("Your order number is 1."));
    QVERIFY(done.body.contains("Thank you for shopping with Fern &amp; Frond."));

    const QByteArray document = m_store->FirstWaitingOrder(4242)->document;
    for (const char* element : {"<OrderNumber>1</OrderNumber>", "<Geography>2</Geography>", "<CustomerName>Isla Penrose</CustomerName>",
                                "<SubTotal>37.50</SubTotal>", "<FreightTotal>8.00</FreightTotal>", "<PromotionTotal>0.00</PromotionTotal>",
                                "<TaxTotal>3.00</TaxTotal>", "<Total>45.50</Total>", "<UnitPrice>10.00</UnitPrice>", "<TaxRate>0.1</TaxRate>",
                                "<ProductCode>GC &quot;01&quot;</ProductCode>", "<CustomFields>Colour: red</CustomFields>",
                                "<Detail title=\"Card Type\">Visa</Detail>", "<Phone></Phone>", "<DateTime>"})
        QVERIFY2(document.contains(element), element);
    QVERIFY(!document.contains("4111111111111111"));
    QVERIFY(document.contains("Card ************1111 if you need it"));
    const QByteArray bytes = StoredBytes();
    QVERIFY(bytes.contains("Isla Penrose"));
    QVERIFY(!bytes.contains("4111111111111111"));
    QVERIFY(!bytes.contains("4111 1111 1111 1111"));
}

void tst_SecureServerHandler::unknownProductIsRefused()
{
    PublishShop();
    const TServerReply reply = Shopper("POST", "/Vadurizavozud/GetOrderInfoFwd.asp",
                                       {{"quantity0", "1"}, {"prodname0", "Lilies"}, {"prodcode0", "LL-1"}, {"unitprice0", "9"},
                                        {"ProductCount", "1"}, {"MerchantID", "4242"}});
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.location.isEmpty());
    QVERIFY(reply.body.contains("Lilies"));
    QVERIFY(reply.body.contains("no longer offered"));
    // A product identifier the catalogue lacks is refused even when the code is known.
    QVERIFY(Shopper("POST", "/Vadurizavozud/GetOrderInfoFwd.asp",
                    {{"quantity0", "1"}, {"prodname0", "Red Roses"}, {"prodcode0", "RR-12"}, {"productid0", "99"}, {"ProductCount", "1"},
                     {"MerchantID", "4242"}})
                .body.contains("no longer offered"));
}

void tst_SecureServerHandler::checkoutKeepsToTheAcceptSettings()
{
    PublishShop();
    const TServerReply cart = Shopper("POST", "/Vadurizavozud/GetOrderInfoFwd.asp",
                                      {{"quantity0", "1"}, {"prodcode0", "RR-12"}, {"ProductCount", "1"}, {"MerchantID", "4242"}});
    const QString key = QString::fromUtf8(cart.location.mid(cart.location.indexOf('=') + 1));
    QList<QPair<QString, QString>> order{{"key", key},      {"CustomerName", "A"}, {"CustomerEmail", "a@example.net"}, {"Address1", "1 Road"},
                                         {"City", "Town"},  {"Country", "France"}, {"Geography", "3"},                  {"PaymentMethod", "1"},
                                         {"CardType", "Visa"}};
    QVERIFY(Shopper("POST", "/Vadurizavozud/PlaceOrder.asp", order).body.contains("does not deliver there"));
    order[6].second = QStringLiteral("1");
    order[8].second = QStringLiteral("Diners");
    QVERIFY(Shopper("POST", "/Vadurizavozud/PlaceOrder.asp", order).body.contains("cards the shop accepts"));
    order[7].second = QStringLiteral("4");
    QVERIFY(Shopper("POST", "/Vadurizavozud/PlaceOrder.asp", order).body.contains("ways to pay"));
    QCOMPARE(m_store->WaitingOrders(4242), 0);
}

void tst_SecureServerHandler::totals_data()
{
    QTest::addColumn<QString>("freight");
    QTest::addColumn<QString>("promotion");
    QTest::addColumn<int>("geography");
    QTest::addColumn<QString>("expected"); // SubTotal Freight Promotion Tax Total
    const QString base = QStringLiteral("InitialLocalFreight=5&InitialInterstateFreight=8&InitialInternationalFreight=20");
    const QString range = QStringLiteral("&ModeType=%1&Minimum=0&Maximum=100&AmountLocal=1&AmountInterstate=2&AmountInternational=3"
                                         "&MinWeight=0&MaxWeight=10&WeightLocal=4&WeightInterstate=6&WeightInternational=9"
                                         "&PercentageLocal=10&PercentageInterstate=12.5&PercentageInternational=15");
    // Cart: 3 x 10.00 at 10% tax, 1 x 4.50 without: 37.50 with tax, 3.00 of it tax; weight 3.1.
    QTest::newRow("mode 2: base only") << "FreightMode=2&" + base << "" << 2 << "37.50 8.00 0.00 3.00 45.50";
    QTest::newRow("mode 1: amount range") << "FreightMode=1&" + base + range.arg(1) << "" << 1 << "37.50 6.00 0.00 3.00 43.50";
    QTest::newRow("mode 3: weight range") << "FreightMode=3&" + base + range.arg(3) << "" << 2 << "37.50 14.00 0.00 3.00 51.50";
    QTest::newRow("mode 5: percentage") << "FreightMode=5&" + base + range.arg(5) << "" << 2 << "37.50 12.69 0.00 3.00 50.19";
    QTest::newRow("ranges of another mode") << "FreightMode=1&" + base + range.arg(3) << "" << 2 << "37.50 8.00 0.00 3.00 45.50";
    QTest::newRow("type 1: percent off") << "FreightMode=2&" + base << "Active=true&PromotionType=1&Percentage=10" << 2
                                         << "37.50 8.00 -3.75 3.00 41.75";
    QTest::newRow("type 2: spend over") << "FreightMode=2&" + base << "Active=true&PromotionType=2&Percentage=20&SpendMoreThanAmount=30" << 2
                                        << "37.50 8.00 -7.50 3.00 38.00";
    QTest::newRow("type 2: not enough") << "FreightMode=2&" + base << "Active=true&PromotionType=2&Percentage=20&SpendMoreThanAmount=40" << 2
                                        << "37.50 8.00 0.00 3.00 45.50";
    QTest::newRow("type 3: amount off") << "FreightMode=2&" + base << "Active=true&PromotionType=3&Amount=5&SpendMoreThanAmount=30" << 2
                                        << "37.50 8.00 -5.00 3.00 40.50";
    QTest::newRow("type 4: items") << "FreightMode=2&" + base << "Active=true&PromotionType=4&Percentage=10&PurchaseMoreThanItems=3" << 2
                                   << "37.50 8.00 -3.75 3.00 41.75";
    QTest::newRow("type 5: items, amount") << "FreightMode=2&" + base << "Active=true&PromotionType=5&Amount=2.5&PurchaseMoreThanItems=4" << 2
                                           << "37.50 8.00 0.00 3.00 45.50";
    QTest::newRow("expired") << "FreightMode=2&" + base << "Active=true&PromotionType=1&Percentage=10&ExpiryDate=20200101" << 2
                             << "37.50 8.00 0.00 3.00 45.50";
    // The desktop's zero date: an expiry never set.
    QTest::newRow("no expiry date") << "FreightMode=2&" + base << "Active=true&PromotionType=1&Percentage=10&ExpiryDate=18991230" << 2
                                    << "37.50 8.00 -3.75 3.00 41.75";
    QTest::newRow("inactive") << "FreightMode=2&" + base << "Active=false&PromotionType=1&Percentage=10" << 2 << "37.50 8.00 0.00 3.00 45.50";
}

void tst_SecureServerHandler::totals()
{
    QFETCH(QString, freight);
    QFETCH(QString, promotion);
    QFETCH(int, geography);
    QFETCH(QString, expected);
    TCheckout::TLine roses;
    roses.product = {QStringLiteral("11"), QStringLiteral("RR-12"), QStringLiteral("Red Roses"), 100000, 100000, 0, 1.0};
    roses.quantity = 3;
    TCheckout::TLine card;
    card.product = {QStringLiteral("12"), QStringLiteral("GC-01"), QStringLiteral("Greeting Card"), 45000, 0, 0, 0.1};
    card.quantity = 1;
    const TCheckout::TTotals t = TCheckout::Totals({roses, card}, TCheckout::TGeography(geography), TFormFields::Parse(freight.toUtf8(), 65001),
                                                   TFormFields::Parse(promotion.toUtf8(), 65001),
                                                   TFormFields::Parse("TaxFreightDomestic=0&TaxFreightInternational=0", 65001),
                                                   QDate(2026, 12, 13));
    const QString got = QStringList{TCheckout::FormatMoney(t.subTotal), TCheckout::FormatMoney(t.freight), TCheckout::FormatMoney(t.promotion),
                                    TCheckout::FormatMoney(t.tax), TCheckout::FormatMoney(t.total)}
                            .join(u' ');
    QCOMPARE(got, expected);
    QCOMPARE(t.total, t.subTotal + t.freight + t.promotion);
}

void tst_SecureServerHandler::cardNumbersInShopperTextAreMasked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Visa") << "pay with 4111111111111111 please" << "pay with ************1111 please";
    QTest::newRow("grouped") << "5555-5555-5555-4444" << "************4444";
    QTest::newRow("not Luhn") << "4111111111111112" << "4111111111111112";
    QTest::newRow("phone") << "call 0365550199" << "call 0365550199";
}

void tst_SecureServerHandler::cardNumbersInShopperTextAreMasked()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(TCheckout::MaskCardNumbers(text), stored);
}

QTEST_GUILESS_MAIN(tst_SecureServerHandler)
#include "tst_SecureServerHandler.moc"
