// The secure server's handlers and store without any network: requests in,
// replies and stored rows out. Run twice by ctest: on an SQLite store, and
// with QUORVIS_TEST_STORE=postgresql on a throwaway PostgreSQL cluster.

#include "TCheckout.h"
#include "TDownloadedOrder.h"
#include "TMailMessage.h"
#include "TMailOutbox.h"
#include "TOrderDocument.h"
#include "TPasswordHash.h"
#include "TPostgresCluster.h"
#include "TSecureServerHandler.h"
#include "TSqlServerStore.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

#include <sqlite3.h>

#include <mutex>
#include <thread>

// Drives TSecureServerHandler directly with TServerRequest values, then checks the TServerReply it
// returns and the rows the store keeps. Each test starts in init from a fresh store that holds
// only merchant 4242, user "fern". Post builds requests for the desktop's pages and adds the login
// fields. Shopper and PlaceOrder build requests for the shop's pages. UseMail swaps in a handler
// that writes a mail queue and keeps a log.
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

    void workflowMailsAreQueuedWithTheOrder();
    void outboxIsRetriedAndNeverQueuesTwice();
    void queueFileNamesStayInTheQueue();
    void completionLinkNeverRunsScript();
    void shopperTextCannotAddMailHeaders_data();
    void shopperTextCannotAddMailHeaders();
    void receiptsAreLimitedPerRecipientAndClient();
    void ordersAreReadBackBeforeTheyAreStored_data();
    void ordersAreReadBackBeforeTheyAreStored();
    void placeOrderPostedTwiceAtOnceMakesOneOrder();
    void invitationIsClaimedOnce();
    void rememberPasswordMailsAOneHourLink();
    void resetLinkIsRefusedWhenItCannotBeSent();

private:
    // Replaces m_handler with one that queues mail under a new, emptied mail root. The two numbers
    // become the receipt limits per recipient and per client.
    void UseMail(int perRecipient = 5, int perClient = 20);
    // Posts a one-line cart and returns the checkout key taken from the redirect. Returns an empty
    // string when the cart is not answered with status 303.
    QString NewCheckout(const QString& quantity = QStringLiteral("1"), const QString& code = QStringLiteral("RR-12"));
    // The order form keeps its field positions fixed: key 0, CustomerName 1, CustomerEmail 2,
    // Geography 6, PaymentMethod 7, CardType 8. Tests change entries by these indices.
    QList<QPair<QString, QString>> OrderForm(const QString& key, const QString& email = QStringLiteral("isla.penrose@example.net"));
    // peer is the client address that the per-client receipt limit counts by. Shopper leaves it
    // unset.
    TServerReply PlaceOrder(const QList<QPair<QString, QString>>& form, const QString& peer = QStringLiteral("192.0.2.7"));
    // The files of the mail queue, by name.
    QMap<QString, QByteArray> Queued() const;
    QString MailRoot() const { return m_mailRoot; }
    // Returns a copy taken under m_logGuard, because the log callback can run on other threads.
    QStringList LogLines();
    // Publishes the settings and catalogue of merchant 4242 that every checkout test prices
    // against.
    void PublishShop();
    TServerReply Shopper(const QByteArray& method, const QByteArray& pathAndQuery, const QList<QPair<QString, QString>>& fields);
    static QByteArray Form(const QList<QPair<QString, QString>>& fields);
    // fields is taken by value so that the common login fields can be put in front of the copy.
    TServerReply Post(const QString& page, QList<QPair<QString, QString>> fields, bool common = true);
    // Reads the first column of the first row as text. Returns an invalid QVariant when no row
    // comes back.
    QVariant Scalar(const QString& sql);
    // Every byte the store keeps: the SQLite file and its log, or every row
    // of every table of the PostgreSQL database.
    QByteArray StoredBytes();

    // Supplies the per-test folders for the SQLite file and the mail root.
    TTestEnvironment m_env;
    TPostgresCluster m_cluster;
    // True on the PostgreSQL run. Scalar and StoredBytes then read through the store's own
    // connection instead of opening the SQLite file.
    bool m_postgres = false;
    // Path of the SQLite file. It is set on both runs but only read as a file on the SQLite run.
    QString m_file;
    // What TSqlServerStore::Open is given: a database made on the cluster, or m_file.
    QString m_location;
    std::unique_ptr<TSqlServerStore> m_store;
    // Built on *m_store, so cleanup and StoredBytes release it before the store.
    std::unique_ptr<TSecureServerHandler> m_handler;
    // The merchant ID that Post puts in its login fields. Tests set it to an unknown or another
    // account in order to log in as that account.
    quint32 m_id = 0;
    // Empty until UseMail sets it. Queued reads the Queue folder below it.
    QString m_mailRoot;
    // Guards m_log, which the handler's log callback fills.
    // placeOrderPostedTwiceAtOnceMakesOneOrder calls Handle from two threads at once.
    std::mutex m_logGuard;
    QStringList m_log;
};

void tst_SecureServerHandler::initTestCase()
{
    m_postgres = qEnvironmentVariable("QUORVIS_TEST_STORE") == QLatin1StringView("postgresql");
    // Start runs only on the PostgreSQL run; the SQLite run needs nothing here.
    if (m_postgres && !m_cluster.Start()) {
        // A machine without PostgreSQL skips the whole test case. Any other failure to start the
        // cluster fails it.
        if (m_cluster.Unavailable())
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL cluster on this machine: ") + m_cluster.ErrorString()));
        QFAIL(qPrintable(m_cluster.ErrorString()));
    }
}

void tst_SecureServerHandler::init()
{
    // init runs before every test function and every data row. Each one gets a new folder, and the
    // remove clears any store file left there.
    m_file = m_env.NewFolder(QStringLiteral("server")) + QStringLiteral("/store.db");
    QFile::remove(m_file);
    // m_file is computed on the PostgreSQL run too, but there it is never opened as a store.
    m_location = m_postgres ? m_cluster.NewDatabase(QStringLiteral("handler")) : m_file;
    m_store = TSqlServerStore::Open(m_location);
    TSecureServerHandler::Options options;
    // Minimal cost keeps hashing quick across the many logins. passwordsAreArgon2idHashes checks
    // the default cost on its own.
    options.passwordCost = TPasswordHash::Cost::Minimal;
    m_handler = std::make_unique<TSecureServerHandler>(*m_store, options);
    // The only account at the start. The registration tests count accounts against this one.
    m_id = m_store->AddAccount(4242, QStringLiteral("fern"), TPasswordHash::Make(QStringLiteral("petals & stems"), TPasswordHash::Cost::Minimal));
}

void tst_SecureServerHandler::cleanup()
{
    // The handler goes first, because it was built on the store.
    m_handler.reset();
    m_store.reset();
}

QByteArray tst_SecureServerHandler::Form(const QList<QPair<QString, QString>>& fields)
{
    QByteArray body;
    // Each name and value is percent-encoded, so "petals & stems" travels as one value. For
    // example, {{"a","x y"},{"b","&"}} gives "a=x%20y&b=%26". An empty list gives an empty body.
    for (const auto& [n, v] : fields)
        body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(n) + '=' + QUrl::toPercentEncoding(v);
    return body;
}

TServerReply tst_SecureServerHandler::Post(const QString& page, QList<QPair<QString, QString>> fields, bool common)
{
    // The login fields come first and the test's own fields follow them.
    // settingsOfEveryPageAreKept shows that, of these login fields, only LanguageID is kept with a
    // page's settings.
    if (common)
        fields = QList<QPair<QString, QString>>{{"MerchantID", QString::number(m_id)}, {"UserName", "fern"}, {"Password", "petals & stems"},
                                                {"Version", "aotAdz278"}, {"LanguageID", "3081"}}
                 + fields;
    TServerRequest request;
    request.method = "POST";
    request.path = "/Rav2Uvidaz/" + page.toUtf8();
    // The code page sent here is the same 65001 that TFormFields::Parse is given when the tests
    // read settings back.
    request.headers.append(qMakePair(QByteArray("CodePage"), QByteArray("65001")));
    request.body = Form(fields);
    return m_handler->Handle(request);
}

QVariant tst_SecureServerHandler::Scalar(const QString& sql)
{
    // On PostgreSQL the query runs on a connection leased from the store itself. Integer values
    // are turned into text, so both runs answer with a string that toInt can read.
    if (m_postgres) {
        TSqlServerStore::Lease connection = m_store->Connection();
        auto s = connection->Prepare(sql.toUtf8().constData());
        // When there is no row, this returns an invalid QVariant, the same as the SQLite path.
        if (!s->Step())
            return QVariant();
        const TStoreValue value = s->Value(0);
        return value.kind == TStoreValue::Kind::Integer ? QString::number(value.integer) : QString::fromUtf8(value.bytes);
    }
    sqlite3* db = nullptr;
    // Opens a separate read-only connection to the file; in WAL mode it sees what the store has
    // committed. A failed prepare leaves stmt null, and the function then returns an invalid
    // QVariant.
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
    // On PostgreSQL: every column of every row of each table the store names, each value followed
    // by a newline.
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
    // The -wal file holds pages not yet moved into the main file, so both files are searched.
    for (const QString& name : {m_file, m_file + QStringLiteral("-wal")}) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    // On SQLite only, the handler is rebuilt with default options. A handler set up by UseMail
    // loses its mail root and log here, which is why rememberPasswordMailsAOneHourLink calls
    // UseMail again after StoredBytes.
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
    // WAL is the journal mode that StoredBytes counts on when it also reads the -wal file.
    QCOMPARE(Scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // Each listed table's CREATE statement must contain STRICT.
    for (const char* table : {"accounts", "orders", "merchant_settings", "counters"})
        QVERIFY2(Scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = '%1'").arg(QLatin1String(table))).toString().contains(QStringLiteral("STRICT")),
                 table);
    // This constraint allows each checkout key to make at most one order per merchant. The tests
    // that post PlaceOrder twice, in turn and at once, depend on it.
    QVERIFY(Scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'orders'")).toString().contains(QStringLiteral("UNIQUE (merchant_id, checkout_key)")));
}

void tst_SecureServerHandler::passwordsAreArgon2idHashes()
{
    const QString stored = Scalar(QStringLiteral("SELECT password_hash FROM accounts WHERE merchant_id = 4242")).toString();
    QVERIFY2(stored.startsWith(QStringLiteral("$argon2id$")), qPrintable(stored));
    QVERIFY(!stored.contains(QStringLiteral("petals")));
    QVERIFY(TPasswordHash::Verify(stored.toUtf8(), QStringLiteral("petals & stems")));
    QVERIFY(!TPasswordHash::Verify(stored.toUtf8(), QStringLiteral("petals")));
    // A plain password given where a hash is expected must not verify.
    QVERIFY(!TPasswordHash::Verify("petals & stems", QStringLiteral("petals & stems")));
    // Make without a cost argument uses the default cost, not the Minimal cost used everywhere
    // else in this file.
    QVERIFY(TPasswordHash::Make(QStringLiteral("x")).contains("m=65536"));
}

void tst_SecureServerHandler::registrationIsClosedByDefault()
{
    // The login fields are sent empty and common is false, so Post adds no login of its own.
    const TServerReply reply = Post(QStringLiteral("UpdateRegistration.asp"),
                                    {{"MerchantID", "0"}, {"UserName", ""}, {"Password", ""}, {"Version", "aotAdz278"}, {"LanguageID", "3081"},
                                     {"Action", "RegisterClient"}, {"NewUserName", "new"}, {"NewPassword", "secret"}},
                                    false);
    // A refusal still answers 200 with an HTML page. Only the body tells the desktop that it
    // failed.
    QCOMPARE(reply.status, 200);
    QVERIFY(!reply.body.contains("Result=OK"));
    QVERIFY(reply.body.startsWith("<html>"));
    // Only fern, made in init, remains.
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM accounts")).toInt(), 1);
}

void tst_SecureServerHandler::openRegistrationHandsOutMerchantIDs()
{
    TSecureServerHandler::Options options;
    // init's handler has openRegistration off, so this test builds its own handler.
    options.openRegistration = true;
    options.passwordCost = TPasswordHash::Cost::Minimal;
    m_handler = std::make_unique<TSecureServerHandler>(*m_store, options);
    const QList<QPair<QString, QString>> fields{{"MerchantID", "0"}, {"UserName", ""}, {"Password", ""}, {"Version", "aotAdz278"},
                                                {"LanguageID", "3081"}, {"Action", "RegisterClient"}, {"MerchantName", "Fern & Frond"},
                                                {"NewUserName", "new"}, {"NewPassword", "secret"}};
    // In a store that holds only 4242, the first number handed out is 1001.
    QCOMPARE(Post(QStringLiteral("UpdateRegistration.asp"), fields, false).body, QByteArray("Result=OK\r\nMerchantID=1001\r\n"));
    // With the counter pointed at 4242, the handler has to step past the account made in init.
    m_store->SetNextMerchantID(4242);
    // 4242 is taken: the next free number.
    QCOMPARE(Post(QStringLiteral("UpdateRegistration.asp"), fields, false).body, QByteArray("Result=OK\r\nMerchantID=4243\r\n"));
    // Registering the same user name twice made two accounts, 1001 and 4243.
    QCOMPARE(m_store->FindAccount(1001)->userName, QStringLiteral("new"));
    QVERIFY(TPasswordHash::Verify(m_store->FindAccount(4243)->passwordHash, QStringLiteral("secret")));
}

void tst_SecureServerHandler::updateSettingsAnswersTheMerchantID()
{
    // The common login fields log in as fern, and the reply repeats the merchant's ID.
    TServerReply reply = Post(QStringLiteral("UpdateRegistration.asp"), {{"Action", "UpdateSettings"}, {"NewUserName", "frond"}, {"NewPassword", "leaves"}});
    QCOMPARE(reply.body, QByteArray("Result=OK\r\nMerchantID=4242\r\n"));
    QCOMPARE(m_store->FindAccount(4242)->userName, QStringLiteral("frond"));
    QVERIFY(TPasswordHash::Verify(m_store->FindAccount(4242)->passwordHash, QStringLiteral("leaves")));
    // The old credentials no longer log in.
    reply = Post(QStringLiteral("UpdateTax.asp"), {{"TaxFreightDomestic", "0.1"}});
    // Post still sends fern and "petals & stems", which are now the wrong credentials.
    QVERIFY(reply.body.contains("not correct"));
}

void tst_SecureServerHandler::refusedLoginIsAnHtmlPageWithStatus200()
{
    // No account 4243 exists, so the common login fails.
    m_id = 4243;
    const TServerReply reply = Post(QStringLiteral("UpdateFreight.asp"), {{"FreightMode", "1"}});
    QCOMPARE(reply.status, 200);
    // There is no redirect: the refusal is the page itself.
    QVERIFY(reply.location.isEmpty());
    QVERIFY(reply.body.contains("not correct"));
    QVERIFY(!reply.body.contains("Result=OK"));
}

void tst_SecureServerHandler::cardNumbersAreNeverStored()
{
    // The reply is OK even though the card details are not kept, as the StoredBytes checks below
    // show.
    QCOMPARE(Post(QStringLiteral("UpdateRegistration.asp"), {{"Action", "UpdatePaymentDetails"}, {"NameOnCard", "M Ashcombe"},
                                                             {"CardNumber", "4111111111111111"}, {"CardType", "obsoleted"},
                                                             {"ExpiryMonth", "7"}, {"ExpiryYear", "2029"}})
                 .body,
             QByteArray("Result=OK\r\n"));
    // A card number slipped into UpdateSettings must not reach the stored settings either; only
    // the status is checked at this point.
    QCOMPARE(Post(QStringLiteral("UpdateRegistration.asp"), {{"Action", "UpdateSettings"}, {"MerchantName", "Fern"}, {"CardNumber", "4111111111111111"}}).status,
             200);
    // On SQLite this reopens the store and handler, so the Settings call below reads the reopened
    // store.
    const QByteArray bytes = StoredBytes();
    QVERIFY(bytes.contains("MerchantName=Fern"));
    QVERIFY(!bytes.contains("4111111111111111"));
    QVERIFY(!bytes.contains("Ashcombe"));
    // The password is kept only as a hash.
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
    // "First" is sent twice and one value holds a comma, to test that repeats and their order
    // survive. "Zoë & 陳" needs UTF-8 and the escaping of '&'.
    QCOMPARE(Post(page, {{"First", "1,5"}, {"Second", "Zoë & 陳"}, {"First", "2"}}).body, QByteArray("Result=OK\r\n"));
    const TFormFields kept = TFormFields::Parse(*m_store->Settings(4242, kind), 65001);
    // Of the common login fields only LanguageID is kept, and it comes ahead of the page's own
    // fields.
    QCOMPARE(kept.Names(), QStringList({"LanguageID", "First", "Second", "First"}));
    QCOMPARE(kept.Value(QStringLiteral("Second")), QStringLiteral("Zoë & 陳"));
}

void tst_SecureServerHandler::ordersAreHandedOutOnceAndConfirmedOnce()
{
    // Orders are queued straight into the store. Merchant 7 has no account here, and its order
    // must stay untouched.
    m_store->QueueOrder(4242, 5001, "<?xml version=\"1.0\"?><Order><OrderNumber>5001</OrderNumber></Order>");
    m_store->QueueOrder(4242, 5002, "<Order><OrderNumber>5002</OrderNumber></Order>");
    m_store->QueueOrder(7, 9999, "<Order><OrderNumber>9999</OrderNumber></Order>");
    // Field names written in other letter cases than Post's common ones still log in.
    const QList<QPair<QString, QString>> login{{"Merchantid", "4242"}, {"username", "fern"}, {"password", "petals & stems"}};
    TServerReply reply = Post(QStringLiteral("GetSingleOrder.asp"), login + QList<QPair<QString, QString>>{{"Version", "aotAdz278"}}, false);
    // The handler adds ordersleft right after the opening Order tag and keeps the XML declaration
    // in front. The count, 2, includes the order being handed out.
    QCOMPARE(reply.body, QByteArray("<?xml version=\"1.0\"?><Order><ordersleft>2</ordersleft><OrderNumber>5001</OrderNumber></Order>"));
    QCOMPARE(reply.contentType, QByteArray("text/xml"));
    // Confirming takes 5001 off the waiting orders, so the next GetSingleOrder hands out 5002 with
    // 1 left.
    reply = Post(QStringLiteral("ConfirmSingleOrder.asp"), login + QList<QPair<QString, QString>>{{"orderid", "5001"}, {"Version", "aotAdz278"}}, false);
    QCOMPARE(reply.body, QByteArray("Result=OK\r\n"));
    reply = Post(QStringLiteral("GetSingleOrder.asp"), login + QList<QPair<QString, QString>>{{"Version", "aotAdz278"}}, false);
    QCOMPARE(reply.body, QByteArray("<Order><ordersleft>1</ordersleft><OrderNumber>5002</OrderNumber></Order>"));
    Post(QStringLiteral("ConfirmSingleOrder.asp"), login + QList<QPair<QString, QString>>{{"orderid", "5002"}, {"Version", "aotAdz278"}}, false);
    reply = Post(QStringLiteral("GetSingleOrder.asp"), login + QList<QPair<QString, QString>>{{"Version", "aotAdz278"}}, false);
    // With no order waiting, the reply still carries ordersleft 0.
    QVERIFY(reply.body.contains("<ordersleft>0</ordersleft>"));
    // The orders are listed in the order they were confirmed.
    QCOMPARE(m_store->ConfirmedOrders(4242), QList<quint32>({5001, 5002}));
    // Another merchant's order stays where it is.
    QCOMPARE(m_store->WaitingOrders(7), 1);
}

void tst_SecureServerHandler::repeatedConfirmationIsAnsweredOk()
{
    m_store->QueueOrder(4242, 5001, "<Order/>");
    const QList<QPair<QString, QString>> confirm{{"Merchantid", "4242"}, {"username", "fern"}, {"password", "petals & stems"},
                                                 {"orderid", "5001"}, {"Version", "aotAdz278"}};
    // A second confirmation of the same order is answered OK again and adds nothing.
    QCOMPARE(Post(QStringLiteral("ConfirmSingleOrder.asp"), confirm, false).body, QByteArray("Result=OK\r\n"));
    QCOMPARE(Post(QStringLiteral("ConfirmSingleOrder.asp"), confirm, false).body, QByteArray("Result=OK\r\n"));
    QCOMPARE(m_store->ConfirmedOrders(4242), QList<quint32>({5001}));
    QList<QPair<QString, QString>> unknown = confirm;
    // Index 3 is orderid. An order that was never queued is not answered OK.
    unknown[3].second = QStringLiteral("5002");
    QVERIFY(!Post(QStringLiteral("ConfirmSingleOrder.asp"), unknown, false).body.contains("Result=OK"));
}

void tst_SecureServerHandler::eachRouteHasItsOwnBodyLimit()
{
    // The limit depends only on the path: the workflow page accepts more than the order download.
    QVERIFY(TSecureServerHandler::BodyLimit("/Rav2Uvidaz/GetSingleOrder.asp") < TSecureServerHandler::BodyLimit("/Rav2Uvidaz/UpdateWorkflow.asp"));
    // The cart post carries a whole basket, so its limit is at least 256 KiB.
    QVERIFY(TSecureServerHandler::BodyLimit("/Vadurizavozud/GetOrderInfoFwd.asp") >= 256 * 1024);
    TServerRequest request;
    request.method = "POST";
    request.path = "/Rav2Uvidaz/GetSingleOrder.asp";
    // The body is one byte over the route's limit. The request carries no login, so the 413 comes
    // before any login check.
    request.body = QByteArray(TSecureServerHandler::BodyLimit(request.path) + 1, 'a');
    QCOMPARE(m_handler->Handle(request).status, 413);
}

void tst_SecureServerHandler::longWorkflowIsAccepted()
{
    // Longer than the 8,192 bytes cpp-httplib allowed every form.
    QList<QPair<QString, QString>> rules;
    // Ten rules with a 2,000-character message each make a form of over 20,000 bytes.
    for (int i = 0; i < 10; ++i)
        rules += {{"WorkflowID", QString::number(i)}, {"Message", QString(2000, u'm')}};
    QCOMPARE(Post(QStringLiteral("UpdateWorkflow.asp"), rules).body, QByteArray("Result=OK\r\n"));
    // All ten messages are kept.
    QCOMPARE(TFormFields::Parse(*m_store->Settings(4242, QStringLiteral("Workflow")), 65001).Values(QStringLiteral("Message")).size(), 10);
}

void tst_SecureServerHandler::PublishShop()
{
    // The shop delivers locally and interstate but not internationally.
    // checkoutKeepsToTheAcceptSettings depends on this.
    QCOMPARE(Post(QStringLiteral("UpdateRegistration.asp"), {{"Action", "UpdateSettings"}, {"MerchantName", "Fern & Frond"}, {"AcceptLocal", "true"},
                                                             {"AcceptInterstate", "true"}, {"AcceptInternational", "false"}})
                 .status,
             200);
    // Freight mode 2 charges only the initial amount for each geography: 5 local, 8 interstate, 20
    // international.
    QCOMPARE(Post(QStringLiteral("UpdateFreight.asp"), {{"FreightMode", "2"}, {"InitialLocalFreight", "5"}, {"InitialInterstateFreight", "8"},
                                                        {"InitialInternationalFreight", "20"}})
                 .body,
             QByteArray("Result=OK\r\n"));
    // The promotion is inactive, so the totals carry no discount.
    Post(QStringLiteral("UpdatePromotions.asp"), {{"PromotionID", "1"}, {"PromotionType", "1"}, {"Active", "false"}});
    // Four rules, posted in this order. Rule 1 (action 3) has a message shown on the completion
    // page. Rule 7 (action 1) is the shopper's receipt. Rule 8 (action 2) is the notification sent
    // to WhoEmail. Rule 9 (action 4) is a link shown on the completion page. Queue file names
    // number rules by position, so 7 becomes rule2 and 8 becomes rule3.
    Post(QStringLiteral("UpdateWorkflow.asp"), {{"WorkflowID", "1"}, {"Name", ""}, {"Description", ""}, {"Action", "3"}, {"Subject", ""},
                                                {"Message", "Thank you for shopping with Fern & Frond."}, {"Who", "0"}, {"WhoEmail", ""},
                                                {"WebPage", ""}, {"Mode", "0"},
                                                {"WorkflowID", "7"}, {"Name", ""}, {"Description", ""}, {"Action", "1"},
                                                {"Subject", "Your order from Fern & Frond"}, {"Message", "Thank you!\nWe deliver on Tuesdays."},
                                                {"Who", "0"}, {"WhoEmail", ""}, {"WebPage", ""}, {"Mode", "0"},
                                                {"WorkflowID", "8"}, {"Name", ""}, {"Description", ""}, {"Action", "2"},
                                                {"Subject", "New order"}, {"Message", "Another one."}, {"Who", "0"},
                                                {"WhoEmail", "orders@fern.example"}, {"WebPage", ""}, {"Mode", "0"},
                                                {"WorkflowID", "9"}, {"Name", ""}, {"Description", ""}, {"Action", "4"},
                                                {"Subject", "Care for your roses"}, {"Message", ""}, {"Who", "0"}, {"WhoEmail", ""},
                                                {"WebPage", "https://fern.example/care?a=1&b=2"}, {"Mode", "0"}});
    // Payment method 1 with Visa and MasterCard only; any other card or method is refused at
    // checkout.
    Post(QStringLiteral("UpdateShoppingCart.asp"), {{"PaymentMethod", "1"}, {"PaymentInstruction", ""}, {"RealTimeID", ""}, {"RealTimePassword", ""},
                                                    {"RealTimeAuthID", ""}, {"AcceptedCard", "Visa"}, {"AcceptedCard", "MasterCard"}});
    // There is no tax on freight, so the tax total comes from products alone.
    Post(QStringLiteral("UpdateTax.asp"), {{"TaxFreightDomestic", "0"}, {"TaxFreightInternational", "0"}});
    // Three products: roses at 10 with 10% domestic tax, a card whose code holds quotes, and a
    // garden at 1,000,000 that is used to push a total past what can be stored.
    QCOMPARE(Post(QStringLiteral("UpdateCatalogue.asp"),
                  {{"ProductID", "11"}, {"ProductCode", "RR-12"}, {"ProductName", "Red Roses"}, {"UnitPrice", "10"}, {"DomesticTax", "0.1"},
                   {"InternationalTax", "0"}, {"Weight", "1"},
                   {"ProductID", "12"}, {"ProductCode", "GC \"01\""}, {"ProductName", "Greeting Card"}, {"UnitPrice", "4.5"},
                   {"DomesticTax", "0"}, {"InternationalTax", "0"}, {"Weight", "0.1"},
                   {"ProductID", "13"}, {"ProductCode", "EG-1"}, {"ProductName", "Estate Garden"}, {"UnitPrice", "1000000"},
                   {"DomesticTax", "0"}, {"InternationalTax", "0"}, {"Weight", "0"}})
                 .body,
             QByteArray("Result=OK\r\n"));
}

TServerReply tst_SecureServerHandler::Shopper(const QByteArray& method, const QByteArray& pathAndQuery, const QList<QPair<QString, QString>>& fields)
{
    TServerRequest request;
    request.method = method;
    // The string is split at the first '?': the path comes before it and the query after it.
    // Without a '?' the query is empty. A GET still gets a body from Form, which is empty when
    // there are no fields.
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
    // A cart the catalogue accepts is answered with a 303 to the checkout page, with the key in
    // the query.
    QCOMPARE(cart.status, 303);
    QVERIFY2(cart.location.startsWith("/Vadurizavozud/Checkout.asp?key="), cart.location.constData());
    // The key is everything after the first '=' of the location.
    const QString key = QString::fromUtf8(cart.location.mid(cart.location.indexOf('=') + 1));

    const TServerReply page = Shopper("GET", cart.location, {});
    QCOMPARE(page.status, 200);
    // The posted unit price is replaced by the catalogue's price, and the page says so.
    QVERIFY(page.body.contains("The price of Red Roses is now 10.00, not 0.01."));
    // Geography 3 is left out because AcceptInternational is false. Value 2 is labelled Domestic.
    QVERIFY(page.body.contains("<option value=\"1\">Local</option><option value=\"2\">Domestic</option></select>"));
    // The checkout page itself asks for no card number.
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
    // Placing the order redirects to the completion page for the same key.
    QCOMPARE(placed.status, 303);
    QCOMPARE(placed.location, "/Vadurizavozud/Complete.asp?key=" + key.toUtf8());
    // Posted again: the same completion, no second order.
    QCOMPARE(Shopper("POST", "/Vadurizavozud/PlaceOrder.asp", order).location, placed.location);
    QCOMPARE(m_store->WaitingOrders(4242), 1);

    const TServerReply done = Shopper("GET", placed.location, {});
    // The first order in a fresh store is number 1.
    QVERIFY(done.body.contains("Your order number is 1."));
    // Rule 1's message appears here, HTML-escaped.
    QVERIFY(done.body.contains("Thank you for shopping with Fern &amp; Frond."));

    // Worked totals: 3 × 10.00 plus 10% tax is 33.00, and 4.50 for the card brings it to 37.50, of
    // which 3.00 is tax. Freight for geography 2 is 8.00. The total is 37.50 + 8.00 + 0.00 =
    // 45.50; the tax is not added a second time.
    const QByteArray document = m_store->FirstWaitingOrder(4242)->document;
    for (const char* element : {"<OrderNumber>1</OrderNumber>", "<Geography>2</Geography>", "<CustomerName>Isla Penrose</CustomerName>",
                                "<SubTotal>37.50</SubTotal>", "<FreightTotal>8.00</FreightTotal>", "<PromotionTotal>0.00</PromotionTotal>",
                                "<TaxTotal>3.00</TaxTotal>", "<Total>45.50</Total>", "<UnitPrice>10.00</UnitPrice>", "<TaxRate>0.1</TaxRate>",
                                "<ProductCode>GC &quot;01&quot;</ProductCode>", "<CustomFields>Colour: red</CustomFields>",
                                "<Detail title=\"Card Type\">Visa</Detail>", "<Phone></Phone>", "<DateTime>"})
        QVERIFY2(document.contains(element), element);
    // The CardNumber field does not reach the document. The number typed into the instructions is
    // masked down to its last four digits.
    QVERIFY(!document.contains("4111111111111111"));
    QVERIFY(document.contains("Card ************1111 if you need it"));
    // Storage must hold neither the spaced nor the unspaced form of the number.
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
    // The refusal is a page with status 200 that names the product, not a redirect.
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
    // The cart has no prodname or unitprice; the catalogue supplies them.
    const TServerReply cart = Shopper("POST", "/Vadurizavozud/GetOrderInfoFwd.asp",
                                      {{"quantity0", "1"}, {"prodcode0", "RR-12"}, {"ProductCount", "1"}, {"MerchantID", "4242"}});
    const QString key = QString::fromUtf8(cart.location.mid(cart.location.indexOf('=') + 1));
    // Indices used below: 6 is Geography, 7 is PaymentMethod, 8 is CardType.
    QList<QPair<QString, QString>> order{{"key", key},      {"CustomerName", "A"}, {"CustomerEmail", "a@example.net"}, {"Address1", "1 Road"},
                                         {"City", "Town"},  {"Country", "France"}, {"Geography", "3"},                  {"PaymentMethod", "1"},
                                         {"CardType", "Visa"}};
    // Geography 3 is international, which PublishShop does not accept.
    QVERIFY(Shopper("POST", "/Vadurizavozud/PlaceOrder.asp", order).body.contains("does not deliver there"));
    // Geography 1 is accepted, so the Diners card is what gets refused next.
    order[6].second = QStringLiteral("1");
    order[8].second = QStringLiteral("Diners");
    QVERIFY(Shopper("POST", "/Vadurizavozud/PlaceOrder.asp", order).body.contains("cards the shop accepts"));
    // A payment method the shop did not publish gets a refusal of its own.
    order[7].second = QStringLiteral("4");
    QVERIFY(Shopper("POST", "/Vadurizavozud/PlaceOrder.asp", order).body.contains("ways to pay"));
    // None of the three attempts made an order.
    QCOMPARE(m_store->WaitingOrders(4242), 0);
}

void tst_SecureServerHandler::totals_data()
{
    QTest::addColumn<QString>("freight");
    QTest::addColumn<QString>("promotion");
    QTest::addColumn<int>("geography");
    QTest::addColumn<QString>("expected"); // SubTotal Freight Promotion Tax Total
    // Initial freight for geographies 1, 2 and 3 is 5, 8 and 20.
    const QString base = QStringLiteral("InitialLocalFreight=5&InitialInterstateFreight=8&InitialInternationalFreight=20");
    // This is one range row, and ModeType says which freight mode it belongs to; %1 fills that in
    // for each row. For geographies 1, 2 and 3 the row adds amounts of 1, 2 and 3, weights of 4, 6
    // and 9, or percentages of 10, 12.5 and 15.
    const QString range = QStringLiteral("&ModeType=%1&Minimum=0&Maximum=100&AmountLocal=1&AmountInterstate=2&AmountInternational=3"
                                         "&MinWeight=0&MaxWeight=10&WeightLocal=4&WeightInterstate=6&WeightInternational=9"
                                         "&PercentageLocal=10&PercentageInterstate=12.5&PercentageInternational=15");
    // Cart: 3 x 10.00 at 10% tax, 1 x 4.50 without: 37.50 with tax, 3.00 of it tax; weight 3.1.
    QTest::newRow("mode 2: base only") << "FreightMode=2&" + base << "" << 2 << "37.50 8.00 0.00 3.00 45.50";
    // Mode 1, geography 1: the subtotal of 37.50 falls within 0 to 100, so freight is 5 +
    // AmountLocal 1 = 6.00.
    QTest::newRow("mode 1: amount range") << "FreightMode=1&" + base + range.arg(1) << "" << 1 << "37.50 6.00 0.00 3.00 43.50";
    // The weight is 3 × 1 + 0.1 = 3.1, which falls within 0 to 10, so freight is 8 +
    // WeightInterstate 6 = 14.00.
    QTest::newRow("mode 3: weight range") << "FreightMode=3&" + base + range.arg(3) << "" << 2 << "37.50 14.00 0.00 3.00 51.50";
    // 8 + 12.5% of 37.50 (4.6875) = 12.6875, which rounds to 12.69.
    QTest::newRow("mode 5: percentage") << "FreightMode=5&" + base + range.arg(5) << "" << 2 << "37.50 12.69 0.00 3.00 50.19";
    // The range is marked for mode 3 while the freight mode is 1, so it is ignored and the initial
    // 8.00 stands.
    QTest::newRow("ranges of another mode") << "FreightMode=1&" + base + range.arg(3) << "" << 2 << "37.50 8.00 0.00 3.00 45.50";
    // 10% of 37.50 is 3.75 off.
    QTest::newRow("type 1: percent off") << "FreightMode=2&" + base << "Active=true&PromotionType=1&Percentage=10" << 2
                                         << "37.50 8.00 -3.75 3.00 41.75";
    // 37.50 is more than 30, so 20% gives 7.50 off. In the next row the threshold is 40, so there
    // is nothing off.
    QTest::newRow("type 2: spend over") << "FreightMode=2&" + base << "Active=true&PromotionType=2&Percentage=20&SpendMoreThanAmount=30" << 2
                                        << "37.50 8.00 -7.50 3.00 38.00";
    QTest::newRow("type 2: not enough") << "FreightMode=2&" + base << "Active=true&PromotionType=2&Percentage=20&SpendMoreThanAmount=40" << 2
                                        << "37.50 8.00 0.00 3.00 45.50";
    // A fixed 5.00 comes off once the spend is above 30.
    QTest::newRow("type 3: amount off") << "FreightMode=2&" + base << "Active=true&PromotionType=3&Amount=5&SpendMoreThanAmount=30" << 2
                                        << "37.50 8.00 -5.00 3.00 40.50";
    // The cart has 3 roses + 1 card = 4 items, which is more than 3, so 10% comes off. In the next
    // row 4 is not more than 4, so nothing comes off.
    QTest::newRow("type 4: items") << "FreightMode=2&" + base << "Active=true&PromotionType=4&Percentage=10&PurchaseMoreThanItems=3" << 2
                                   << "37.50 8.00 -3.75 3.00 41.75";
    QTest::newRow("type 5: items, amount") << "FreightMode=2&" + base << "Active=true&PromotionType=5&Amount=2.5&PurchaseMoreThanItems=4" << 2
                                           << "37.50 8.00 0.00 3.00 45.50";
    // The expiry falls before the date Totals is given, 2026-12-13, so the promotion does not
    // apply.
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
    // The products are built directly and no store or handler is used. The weights 1.0 and 0.1
    // make the 3.1 of the comment above.
    roses.product = {QStringLiteral("11"), QStringLiteral("RR-12"), QStringLiteral("Red Roses"), 100000, 100000, 0, 1.0};
    roses.quantity = 3;
    TCheckout::TLine card;
    card.product = {QStringLiteral("12"), QStringLiteral("GC-01"), QStringLiteral("Greeting Card"), 45000, 0, 0, 0.1};
    card.quantity = 1;
    // The fixed date decides the expiry rows. Freight tax is zero in both geographies.
    const TCheckout::TTotals t = TCheckout::Totals({roses, card}, TCheckout::TGeography(geography), TFormFields::Parse(freight.toUtf8(), 65001),
                                                   TFormFields::Parse(promotion.toUtf8(), 65001),
                                                   TFormFields::Parse("TaxFreightDomestic=0&TaxFreightInternational=0", 65001),
                                                   QDate(2026, 12, 13));
    const QString got = QStringList{TCheckout::FormatMoney(t.subTotal), TCheckout::FormatMoney(t.freight), TCheckout::FormatMoney(t.promotion),
                                    TCheckout::FormatMoney(t.tax), TCheckout::FormatMoney(t.total)}
                            .join(u' ');
    QCOMPARE(got, expected);
    // Tax is already inside the subtotal, so the total is made of subtotal, freight and promotion
    // alone.
    QCOMPARE(t.total, t.subTotal + t.freight + t.promotion);
}

void tst_SecureServerHandler::cardNumbersInShopperTextAreMasked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    // A card-like run of digits has every digit but the last four replaced by '*'. In a grouped
    // number the separators are replaced as well.
    QTest::newRow("Visa") << "pay with 4111111111111111 please" << "pay with ************1111 please";
    QTest::newRow("grouped") << "5555-5555-5555-4444" << "************4444";
    // The last digit is changed so that the number fails the Luhn check, and it is kept as
    // written.
    QTest::newRow("not Luhn") << "4111111111111112" << "4111111111111112";
    // A phone number is kept as written.
    QTest::newRow("phone") << "call 0365550199" << "call 0365550199";
}

void tst_SecureServerHandler::cardNumbersInShopperTextAreMasked()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(TCheckout::MaskCardNumbers(text), stored);
}

void tst_SecureServerHandler::UseMail(int perRecipient, int perClient)
{
    m_mailRoot = m_env.NewFolder(QStringLiteral("mail"));
    // The folder is emptied so that Queued sees only mail queued after this call.
    // rememberPasswordMailsAOneHourLink relies on that.
    QDir(m_mailRoot).removeRecursively();
    TSecureServerHandler::Options options;
    options.passwordCost = TPasswordHash::Cost::Minimal;
    options.mailRoot = m_mailRoot;
    options.sender = QStringLiteral("shop@secure.example");
    // The base of the links that are mailed out, such as the password reset link.
    options.publicAddress = QStringLiteral("https://secure.example:8443/");
    options.receiptLimits.perRecipient = perRecipient;
    options.receiptLimits.perClient = perClient;
    // The handler calls this, possibly from several threads, hence the lock. m_log is not cleared
    // here, so lines logged by earlier handlers stay.
    options.log = [this](const QString& line) {
        std::lock_guard lock(m_logGuard);
        m_log.append(line);
    };
    // Replaces any handler, including one built with openRegistration. The store and its rows are
    // kept.
    m_handler = std::make_unique<TSecureServerHandler>(*m_store, options);
}

QStringList tst_SecureServerHandler::LogLines()
{
    std::lock_guard lock(m_logGuard);
    return m_log;
}

QString tst_SecureServerHandler::NewCheckout(const QString& quantity, const QString& code)
{
    const TServerReply cart = Shopper("POST", "/Vadurizavozud/GetOrderInfoFwd.asp",
                                      {{"quantity0", quantity}, {"prodcode0", code}, {"ProductCount", "1"}, {"MerchantID", "4242"}});
    // A refused cart gives an empty key, which ordersAreReadBackBeforeTheyAreStored checks for.
    if (cart.status != 303)
        return QString();
    return QString::fromUtf8(cart.location.mid(cart.location.indexOf('=') + 1));
}

QList<QPair<QString, QString>> tst_SecureServerHandler::OrderForm(const QString& key, const QString& email)
{
    return {{"key", key},          {"CustomerName", "Isla Penrose"}, {"CustomerEmail", email}, {"Address1", "14 Wattle Row"},
            {"City", "Tolvane"},   {"Country", "Australia"},         {"Geography", "2"},       {"PaymentMethod", "1"},
            {"CardType", "Visa"}};
}

TServerReply tst_SecureServerHandler::PlaceOrder(const QList<QPair<QString, QString>>& form, const QString& peer)
{
    TServerRequest request;
    request.method = "POST";
    request.path = "/Vadurizavozud/PlaceOrder.asp";
    request.body = Form(form);
    request.peer = peer;
    return m_handler->Handle(request);
}

QMap<QString, QByteArray> tst_SecureServerHandler::Queued() const
{
    QMap<QString, QByteArray> files;
    // Only files directly inside Queue are read; Sent is not. QMap sorts by name, so keys() come
    // out in name order.
    const QDir queue(m_mailRoot + QStringLiteral("/Queue"));
    for (const QString& name : queue.entryList(QDir::Files)) {
        QFile file(queue.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

void tst_SecureServerHandler::workflowMailsAreQueuedWithTheOrder()
{
    PublishShop();
    UseMail();
    // Two roses.
    const QString key = NewCheckout(QStringLiteral("2"));
    QList<QPair<QString, QString>> form = OrderForm(key);
    // Markup in the name tests how the merchant's mail escapes it.
    form[1].second = QStringLiteral("Isla <b>Penrose</b>");
    QCOMPARE(PlaceOrder(form).status, 303);

    const QMap<QString, QByteArray> queued = Queued();
    // Names take the form m<merchant>-o<order>-rule<position>-<WorkflowID>-<kind>.eml. WorkflowID
    // 7 is the second rule PublishShop posted, so it becomes rule2-7. Rules 1 and 9 make no mail.
    QCOMPARE(queued.keys(), QStringList({"m4242-o1-rule2-7-receipt.eml", "m4242-o1-rule3-8-notification.eml"}));
    const QByteArray receipt = queued.value(QStringLiteral("m4242-o1-rule2-7-receipt.eml"));
    const TMailHeaders headers = TMailHeaders::Parse(receipt);
    QCOMPARE(headers.to, QStringLiteral("isla.penrose@example.net"));
    QCOMPARE(headers.from, QStringLiteral("shop@secure.example"));
    QCOMPARE(headers.subject, QStringLiteral("Your order from Fern & Frond"));
    // The body starts after the first blank line and is quoted-printable.
    const QString body = QString::fromUtf8(MailFormat::FromQuotedPrintable(receipt.mid(receipt.indexOf("\r\n\r\n") + 4)));
    // The newline in the merchant's message becomes <br>.
    QVERIFY2(body.contains(QStringLiteral("Thank you!<br>We deliver on Tuesdays.")), qPrintable(body));
    QVERIFY(body.contains(QStringLiteral("Order number: 1")));
    QVERIFY(body.contains(QStringLiteral("<td>2</td><td>Red Roses</td><td>RR-12</td><td>10.00</td>")));
    // The shopper's name is the merchant's to read, and only as text.
    const QByteArray notification = queued.value(QStringLiteral("m4242-o1-rule3-8-notification.eml"));
    QCOMPARE(TMailHeaders::Parse(notification).to, QStringLiteral("orders@fern.example"));
    const QString merchantBody = QString::fromUtf8(MailFormat::FromQuotedPrintable(notification.mid(notification.indexOf("\r\n\r\n") + 4)));
    QVERIFY2(merchantBody.contains(QStringLiteral("Isla &lt;b&gt;Penrose&lt;/b&gt;")), qPrintable(merchantBody));
    // The receipt carries no shopper name at all.
    QVERIFY(!body.contains(QStringLiteral("Penrose")));

    const QList<TOutboxMail> mails = m_store->MailsOfOrder(4242, 1);
    QCOMPARE(mails.size(), 2);
    // Both outbox rows are marked written once their files are in the queue.
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE written_us IS NULL")).toInt(), 0);

    // The completion page shows the message and the link, escaped.
    const TServerReply done = Shopper("GET", "/Vadurizavozud/Complete.asp?key=" + key.toUtf8(), {});
    QVERIFY(done.body.contains("<p class=\"workflowmessage\">Thank you for shopping with Fern &amp; Frond.</p>"));
    // The '&' in the link's query is escaped as &amp;.
    QVERIFY(done.body.contains("<a href=\"https://fern.example/care?a=1&amp;b=2\">Care for your roses</a>"));

    // Posted again: the same order, and no mail a second time.
    QCOMPARE(PlaceOrder(OrderForm(key)).status, 303);
    QCOMPARE(Queued().size(), 2);
    QCOMPARE(m_store->MailsOfOrder(4242, 1).size(), 2);
}

void tst_SecureServerHandler::outboxIsRetriedAndNeverQueuesTwice()
{
    PublishShop();
    UseMail();
    // A mail root that cannot be written: a file where its queue should be.
    QDir().mkpath(m_mailRoot);
    WriteTestFile(m_mailRoot + QStringLiteral("/Queue"), "not a folder");
    // Placing the order must still succeed although no mail file can be written.
    QCOMPARE(PlaceOrder(OrderForm(NewCheckout())).status, 303);
    // The order stands; its mails wait in the outbox, and the log says why.
    QCOMPARE(m_store->WaitingOrders(4242), 1);
    // Both rows, receipt and notification, wait unwritten.
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE written_us IS NULL")).toInt(), 2);
    QVERIFY2(LogLines().join(u'\n').contains(QStringLiteral("cannot be queued now")), qPrintable(LogLines().join(u'\n')));

    QFile::remove(m_mailRoot + QStringLiteral("/Queue"));
    // Returns the number of rows written; the second call finds none left.
    QCOMPARE(m_handler->WriteOutbox(), 2);
    QCOMPARE(Queued().size(), 2);
    QCOMPARE(m_handler->WriteOutbox(), 0);

    // A stop after the file was written but before the outbox heard of it,
    // and the mailer has delivered it meanwhile: it is not queued again.
    const QString receipt = QStringLiteral("m4242-o1-rule2-7-receipt.eml");
    QDir().mkpath(m_mailRoot + QStringLiteral("/Sent"));
    QVERIFY(QFile::rename(m_mailRoot + QStringLiteral("/Queue/") + receipt, m_mailRoot + QStringLiteral("/Sent/") + receipt));
    // Forgets that both rows were written, as happens after a stop between writing a file and
    // marking its row.
    m_store->Connection()->Exec("UPDATE outbox SET written_us = NULL");
    // Both rows are settled again and counted, but the receipt, found in Sent, is not written into
    // Queue a second time.
    QCOMPARE(m_handler->WriteOutbox(), 2);
    QCOMPARE(Queued().keys(), QStringList({"m4242-o1-rule3-8-notification.eml"}));
    QVERIFY(!QFileInfo::exists(m_mailRoot + QStringLiteral("/Queue/") + receipt));
}

void tst_SecureServerHandler::queueFileNamesStayInTheQueue()
{
    // A rule numbered by hand in an old website: its number is part of the name.
    TOutboxMail mail;
    mail.merchantId = 4242;
    mail.orderNumber = 17;
    mail.name = QStringLiteral("rule1-../../etc/cron.d/x-receipt");
    const QString name = TMailOutbox::FileName(mail);
    // Each '.' and '/' becomes '-': "../../" gives six dashes after "rule1-", and etc, cron, d and
    // x are joined by dashes. The returned name has no .eml, which the queued files seen elsewhere
    // carry.
    QCOMPARE(name, QStringLiteral("m4242-o17-rule1-------etc-cron-d-x-receipt"));
    mail.name = QStringLiteral("rule1-Zoë 陳-receipt");
    // The space and each non-ASCII character become one '-': "Zoë 陳" gives "Zo" and three dashes,
    // followed by "-receipt".
    QCOMPARE(TMailOutbox::FileName(mail), QStringLiteral("m4242-o17-rule1-Zo----receipt"));
}

void tst_SecureServerHandler::completionLinkNeverRunsScript()
{
    PublishShop();
    const auto rule = [](const QString& id, const QString& text, const QString& address) {
        return QList<QPair<QString, QString>>{{"WorkflowID", id}, {"Name", ""},       {"Description", ""}, {"Action", "4"},
                                              {"Subject", text},  {"Message", ""},     {"Who", "0"},         {"WhoEmail", ""},
                                              {"WebPage", address}, {"Mode", "0"}};
    };
    // Four link rules (action 4): a javascript: address with a leading space and mixed case, a
    // mailto: address, a data: address and a relative page.
    Post(QStringLiteral("UpdateWorkflow.asp"), rule("1", "Care", " JavaScript:alert(1)") + rule("2", "Mail us", "mailto:fern@example.net")
                                                   + rule("3", "Picture", "data:text/html,<script>alert(1)</script>")
                                                   + rule("4", "Delivery", "delivery.htm"));
    const QString key = NewCheckout();
    QCOMPARE(Shopper("POST", "/Vadurizavozud/PlaceOrder.asp", OrderForm(key)).status, 303);
    const QByteArray page = Shopper("GET", "/Vadurizavozud/Complete.asp?key=" + key.toUtf8(), {}).body;
    // The page is lowercased, so the check covers any letter case.
    QVERIFY(!page.toLower().contains("javascript:"));
    QVERIFY(!page.contains("data:"));
    // A refused address leaves its text as a plain paragraph. The mailto: and relative addresses
    // stay links.
    QVERIFY(page.contains("<p class=\"workflowlink\">Care</p>"));
    QVERIFY(page.contains("<p class=\"workflowlink\">Picture</p>"));
    QVERIFY(page.contains("<a href=\"mailto:fern@example.net\">Mail us</a>"));
    QVERIFY(page.contains("<a href=\"delivery.htm\">Delivery</a>"));
}

void tst_SecureServerHandler::shopperTextCannotAddMailHeaders_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("receiptSent");
    // Addresses with a line break, a comma or a display name are not used as recipients. The
    // receipt is held and the order is still placed.
    QTest::newRow("line break after the address") << "isla@example.net\r\nBcc: victim@example.org" << "Isla" << false;
    QTest::newRow("second recipient") << "isla@example.net, victim@example.org" << "Isla" << false;
    QTest::newRow("name and address") << "Isla <isla@example.net>" << "Isla" << false;
    // Line breaks in the name, CR LF or U+2028, do not stop the receipt.
    QTest::newRow("line break in the name") << "isla@example.net" << "Isla\r\nBcc: victim@example.org" << true;
    QTest::newRow("unicode line separator in the name") << "isla@example.net" << QStringLiteral("Isla\u2028Bcc: victim@example.org") << true;
}

void tst_SecureServerHandler::shopperTextCannotAddMailHeaders()
{
    QFETCH(QString, email);
    QFETCH(QString, name);
    QFETCH(bool, receiptSent);
    PublishShop();
    // The merchant's subject with a line break of its own, too.
    Post(QStringLiteral("UpdateWorkflow.asp"), {{"WorkflowID", "7"}, {"Name", ""}, {"Description", ""}, {"Action", "1"},
                                                {"Subject", "Thanks\r\nBcc: victim@example.org"}, {"Message", "Thank you"}, {"Who", "0"},
                                                {"WhoEmail", ""}, {"WebPage", ""}, {"Mode", "0"},
                                                {"WorkflowID", "8"}, {"Name", ""}, {"Description", ""}, {"Action", "2"},
                                                {"Subject", "New order"}, {"Message", "Another one."}, {"Who", "0"},
                                                {"WhoEmail", "orders@fern.example"}, {"WebPage", ""}, {"Mode", "0"}});
    // Called after the workflow post, so that PlaceOrder uses the mail root.
    UseMail();
    QList<QPair<QString, QString>> form = OrderForm(NewCheckout(), email);
    form[1].second = name;
    QCOMPARE(PlaceOrder(form).status, 303);
    // The order is placed whatever the address.
    QCOMPARE(m_store->WaitingOrders(4242), 1);
    const QMap<QString, QByteArray> queued = Queued();
    // Rules are numbered by position, so WorkflowID 7 is rule1 here.
    QCOMPARE(queued.contains(QStringLiteral("m4242-o1-rule1-7-receipt.eml")), receiptSent);
    QVERIFY(queued.contains(QStringLiteral("m4242-o1-rule2-8-notification.eml")));
    // Every header line of every queued mail, receipt and notification alike, is checked.
    for (const QByteArray& mail : queued) {
        const QByteArray head = mail.left(mail.indexOf("\r\n\r\n"));
        for (const QByteArray& line : head.split('\n'))
            QVERIFY2(!line.trimmed().toLower().startsWith("bcc"), head.constData());
    }
    if (!receiptSent) {
        // The order's first outbox row carries a non-empty held reason, and the log mentions the
        // hold.
        const QList<TOutboxMail> mails = m_store->MailsOfOrder(4242, 1);
        QCOMPARE(mails.size(), 2);
        QVERIFY(!mails.first().held.isEmpty());
        QVERIFY(LogLines().join(u'\n').contains(QStringLiteral("held")));
    }
}

void tst_SecureServerHandler::receiptsAreLimitedPerRecipientAndClient()
{
    PublishShop();
    // Two receipts per recipient and three per client.
    UseMail(2, 3);
    const auto order = [&](const QString& email, const QString& peer) {
        // Each order gets a new checkout, so these are orders 1 to 6.
        return PlaceOrder(OrderForm(NewCheckout(), email), peer).status;
    };
    QCOMPARE(order(QStringLiteral("a@example.net"), QStringLiteral("192.0.2.7")), 303);
    // Matching ignores letter case, so this is a's second receipt.
    QCOMPARE(order(QStringLiteral("A@Example.net"), QStringLiteral("192.0.2.7")), 303);
    // A third receipt to one address within the hour is held; the order stands.
    QCOMPARE(order(QStringLiteral("a@example.net"), QStringLiteral("198.51.100.1")), 303);
    QCOMPARE(order(QStringLiteral("b@example.net"), QStringLiteral("192.0.2.7")), 303);
    // The client's fourth receipt is held, whoever it is for.
    QCOMPARE(order(QStringLiteral("c@example.net"), QStringLiteral("192.0.2.7")), 303);
    // The other client is under its limit, so this receipt is sent.
    QCOMPARE(order(QStringLiteral("d@example.net"), QStringLiteral("198.51.100.1")), 303);
    QCOMPARE(m_store->WaitingOrders(4242), 6);
    QStringList receipts;
    for (const QString& name : Queued().keys())
        if (name.endsWith(QStringLiteral("receipt.eml")))
            receipts << name.section(u'-', 1, 1);
    // Orders 3 and 5 were held.
    QCOMPARE(receipts, QStringList({"o1", "o2", "o4", "o6"}));
    // The merchant hears of every order.
    int notifications = 0;
    for (const QString& name : Queued().keys())
        notifications += name.endsWith(QStringLiteral("notification.eml"));
    // The limits apply to receipts only.
    QCOMPARE(notifications, 6);
    const QString log = LogLines().join(u'\n');
    // The log names each held order.
    QVERIFY2(log.contains(QStringLiteral("order 3 of merchant 4242")) && log.contains(QStringLiteral("order 5 of merchant 4242")), qPrintable(log));
}

void tst_SecureServerHandler::ordersAreReadBackBeforeTheyAreStored_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("placed");
    QTest::addColumn<QString>("expectedName");
    // Control characters are dropped from the name before it is stored, leaving "Isla Penrose".
    QTest::newRow("control character in the name") << "CustomerName" << QStringLiteral("Isla\x01 Penrose\x1b") << "1" << "RR-12" << true
                                                    << "Isla Penrose";
    // The non-character U+FFFF is dropped, and the name is left untouched.
    QTest::newRow("non-character in the instructions") << "AdditionalInstructions" << QStringLiteral("Leave it\uFFFF by the door") << "1"
                                                       << "RR-12" << true << "Isla Penrose";
    // The markup is kept as text and reads back unchanged, and the order number stays 1.
    QTest::newRow("markup in the name") << "CustomerName" << "Isla ]]></CustomerName><OrderNumber>99" << "1" << "RR-12" << true
                                        << "Isla ]]></CustomerName><OrderNumber>99";
    // Instructions of 200,000 characters are accepted.
    QTest::newRow("very long instructions") << "AdditionalInstructions" << QString(200000, u'x') << "1" << "RR-12" << true << "Isla Penrose";
    // 2,000 gardens at a million each: more than the desktop can hold.
    QTest::newRow("total beyond what the desktop stores") << "Phone" << "" << "2000" << "EG-1" << false << "";
}

void tst_SecureServerHandler::ordersAreReadBackBeforeTheyAreStored()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, quantity);
    QFETCH(QString, product);
    QFETCH(bool, placed);
    QFETCH(QString, expectedName);
    PublishShop();
    UseMail();
    const QString key = NewCheckout(quantity, product);
    QVERIFY(!key.isEmpty());
    QList<QPair<QString, QString>> form = OrderForm(key);
    bool replaced = false;
    // Replaces the field when the form has it and appends it otherwise, as happens for Phone.
    for (auto& [name, v] : form)
        if (name == field)
            v = value, replaced = true;
    if (!replaced)
        form.append({field, value});
    const TServerReply reply = PlaceOrder(form);
    if (!placed) {
        QCOMPARE(reply.status, 200);
        // The order is refused with status 200 before anything is stored or mailed.
        QVERIFY2(reply.body.contains("Nothing has been ordered"), reply.body.constData());
        QCOMPARE(m_store->WaitingOrders(4242), 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM outbox")).toInt(), 0);
        QVERIFY(Queued().isEmpty());
        QVERIFY(LogLines().join(u'\n').contains(QStringLiteral("cannot be read back")));
        // The shop goes on: a smaller cart is placed as order 1.
        QCOMPARE(PlaceOrder(OrderForm(NewCheckout())).status, 303);
        // The refused order used up no order number.
        QCOMPARE(m_store->FirstWaitingOrder(4242)->orderNumber, 1u);
        return;
    }
    QCOMPARE(reply.status, 303);
    // What the desktop's download makes of it.
    const TDownloadedOrder order = TDownloadedOrder::FromDocument(TOrderDocument::Read(m_store->FirstWaitingOrder(4242)->document), u'.');
    QCOMPARE(order.number, 1u);
    QCOMPARE(order.customer.name, expectedName);
    QCOMPARE(order.lines.size(), 1);
}

void tst_SecureServerHandler::placeOrderPostedTwiceAtOnceMakesOneOrder()
{
    PublishShop();
    UseMail();
    constexpr int checkouts = 15;
    QStringList keys;
    for (int i = 0; i < checkouts; ++i)
        keys << NewCheckout();
    QList<QByteArray> first(checkouts), second(checkouts);
    // Both threads post the same keys in the same order, so each key is placed by two Handle calls
    // running at once.
    std::thread a([&] {
        for (int i = 0; i < checkouts; ++i)
            first[i] = PlaceOrder(OrderForm(keys[i], QStringLiteral("shopper%1@example.net").arg(i))).location;
    });
    std::thread b([&] {
        for (int i = 0; i < checkouts; ++i)
            second[i] = PlaceOrder(OrderForm(keys[i], QStringLiteral("shopper%1@example.net").arg(i))).location;
    });
    a.join();
    b.join();
    // Each pair of posts got the same completion location.
    QCOMPARE(first, second);
    QCOMPARE(m_store->WaitingOrders(4242), checkouts);
    // Two mails per order, receipt and notification, and no more.
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM outbox")).toInt(), 2 * checkouts);
    QCOMPARE(Queued().size(), 2 * checkouts);
    for (int i = 0; i < checkouts; ++i) {
        const QByteArray done = Shopper("GET", first[i], {}).body;
        QVERIFY2(done.contains("Your order number is"), done.constData());
        // Both locations show the same page.
        QCOMPARE(Shopper("GET", second[i], {}).body, done);
    }
}

void tst_SecureServerHandler::invitationIsClaimedOnce()
{
    const auto registration = [&](const QString& user, const QString& password) {
        return Post(QStringLiteral("UpdateRegistration.asp"),
                    {{"MerchantID", "0"}, {"UserName", ""}, {"Password", ""}, {"Version", "aotAdz278"}, {"LanguageID", "3081"},
                     {"Action", "RegisterClient"}, {"MerchantName", "Bramble"}, {"EmailAddress", "bramble@example.net"},
                     {"NewUserName", user}, {"NewPassword", password}, {"CardNumber", "4111111111111111"}},
                    false)
            .body;
    };
    // 7 × 24 × 3600 × 1,000,000 microseconds is one week from now.
    const qint64 inAWeek = TServerStore::NowMicroseconds() + 7LL * 24 * 3600 * 1000 * 1000;
    // There is no pinned ID, so the account gets the next free number.
    m_store->AddInvitation(QStringLiteral("bramble"), TPasswordHash::Make(QStringLiteral("one-time"), TPasswordHash::Cost::Minimal),
                           std::nullopt, inAWeek);
    // This invitation expired one microsecond ago.
    m_store->AddInvitation(QStringLiteral("late"), TPasswordHash::Make(QStringLiteral("one-time"), TPasswordHash::Cost::Minimal),
                           std::nullopt, TServerStore::NowMicroseconds() - 1);
    // This invitation is pinned to merchant ID 5005.
    m_store->AddInvitation(QStringLiteral("pinned"), TPasswordHash::Make(QStringLiteral("pin"), TPasswordHash::Cost::Minimal), 5005, inAWeek);

    // A wrong password, an unknown name and an expired invitation are all refused with the same
    // message.
    QVERIFY(registration(QStringLiteral("bramble"), QStringLiteral("wrong")).contains("does not open accounts"));
    QVERIFY(registration(QStringLiteral("other"), QStringLiteral("one-time")).contains("does not open accounts"));
    QVERIFY(registration(QStringLiteral("late"), QStringLiteral("one-time")).contains("does not open accounts"));
    QCOMPARE(registration(QStringLiteral("bramble"), QStringLiteral("one-time")), QByteArray("Result=OK\r\nMerchantID=1001\r\n"));
    // Once only.
    QVERIFY(registration(QStringLiteral("bramble"), QStringLiteral("one-time")).contains("does not open accounts"));
    QCOMPARE(registration(QStringLiteral("pinned"), QStringLiteral("pin")), QByteArray("Result=OK\r\nMerchantID=5005\r\n"));
    // The accounts are fern, bramble and the pinned one.
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM accounts")).toInt(), 3);

    // The invited credentials are the account's, and its settings are kept without the card.
    QCOMPARE(m_store->FindAccount(1001)->userName, QStringLiteral("bramble"));
    const QByteArray settings = *m_store->Settings(1001, QStringLiteral("Settings"));
    QVERIFY(settings.contains("MerchantName=Bramble"));
    // The card number sent with the registration is not kept.
    QVERIFY(!settings.contains("4111"));
    m_id = 1001;
    // The invitation's password logs the new account in.
    QCOMPARE(Post(QStringLiteral("UpdateTax.asp"), {{"MerchantID", "1001"}, {"UserName", "bramble"}, {"Password", "one-time"},
                                                    {"Version", "aotAdz278"}, {"LanguageID", "3081"}},
                  false)
                 .body,
             QByteArray("Result=OK\r\n"));
}

void tst_SecureServerHandler::rememberPasswordMailsAOneHourLink()
{
    UseMail();
    // The reset mail goes to the EmailAddress in the merchant's settings.
    Post(QStringLiteral("UpdateRegistration.asp"), {{"Action", "UpdateSettings"}, {"EmailAddress", "fern@example.net"}});
    // The user name and password are empty, so the merchant ID alone picks the account.
    const QList<QPair<QString, QString>> remember{{"MerchantID", "4242"}, {"UserName", ""}, {"Password", ""}, {"Version", "aotAdz278"},
                                                  {"LanguageID", "3081"}};
    QCOMPARE(Post(QStringLiteral("RememberPassword.asp"), remember, false).body, QByteArray("Result=OK\r\n"));
    const QMap<QString, QByteArray> queued = Queued();
    QCOMPARE(queued.size(), 1);
    const QByteArray mail = queued.first();
    QCOMPARE(TMailHeaders::Parse(mail).to, QStringLiteral("fern@example.net"));
    const QString body = QString::fromUtf8(MailFormat::FromQuotedPrintable(mail.mid(mail.indexOf("\r\n\r\n") + 4)));
    const QRegularExpressionMatch link =
        QRegularExpression(QStringLiteral("href=\"(https://secure\\.example:8443/Rav2Uvidaz/ResetPassword\\.asp\\?token=([0-9a-f]{64}))\"")).match(body);
    QVERIFY2(link.hasMatch(), qPrintable(body));
    const QString token = link.captured(2);
    // The store keeps no token it could be used with.
    const QByteArray stored = StoredBytes();
    QVERIFY(!stored.contains(token.toUtf8()));
    // One row was stored for the request.
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM password_resets")).toInt(), 1);
    UseMail();

    TServerRequest open;
    open.method = "GET";
    open.path = "/Rav2Uvidaz/ResetPassword.asp";
    open.query = "token=" + token.toUtf8();
    TServerReply page = m_handler->Handle(open);
    // The token from the query is put back into the form as a hidden field.
    QVERIFY2(page.body.contains("<input type=\"hidden\" name=\"token\" value=\"" + token.toUtf8() + "\">"), page.body.constData());

    const auto submit = [&](const QString& t, const QString& password, const QString& again) {
        TServerRequest request;
        request.method = "POST";
        request.path = "/Rav2Uvidaz/ResetPassword.asp";
        request.body = Form({{"token", t}, {"NewPassword", password}, {"ConfirmPassword", again}});
        return m_handler->Handle(request).body;
    };
    // Passwords that differ change nothing.
    QVERIFY(submit(token, QStringLiteral("new fronds"), QStringLiteral("new frond")).contains("The two passwords differ"));
    QVERIFY(TPasswordHash::Verify(m_store->FindAccount(4242)->passwordHash, QStringLiteral("petals & stems")));
    // A page elsewhere that posts without the token changes nothing.
    QVERIFY(submit(QString(), QStringLiteral("taken over"), QStringLiteral("taken over")).contains("has expired or has been used"));
    QVERIFY(submit(token, QStringLiteral("new fronds ☘"), QStringLiteral("new fronds ☘")).contains("is set"));
    QVERIFY(TPasswordHash::Verify(m_store->FindAccount(4242)->passwordHash, QStringLiteral("new fronds ☘")));
    // Once only.
    QVERIFY(submit(token, QStringLiteral("again"), QStringLiteral("again")).contains("has expired or has been used"));
    // Opening the used link shows the same expiry message.
    QVERIFY(m_handler->Handle(open).body.contains("has expired or has been used"));
    QVERIFY(TPasswordHash::Verify(m_store->FindAccount(4242)->passwordHash, QStringLiteral("new fronds ☘")));
    // A token in the address is never shown back.
    open.query = "token=%22%3E%3Cscript%3Ealert(1)%3C/script%3E";
    QVERIFY(!m_handler->Handle(open).body.contains("<script>"));
    // The log carries neither the new password nor the token.
    for (const QString& line : LogLines())
        QVERIFY2(!line.contains(QStringLiteral("fronds")) && !line.contains(token), qPrintable(line));

    // An hour later the link is dead.
    QCOMPARE(Post(QStringLiteral("RememberPassword.asp"), remember, false).body, QByteArray("Result=OK\r\n"));
    const QByteArray second = Queued().last();
    const QString secondBody = QString::fromUtf8(MailFormat::FromQuotedPrintable(second.mid(second.indexOf("\r\n\r\n") + 4)));
    const QString secondToken = QRegularExpression(QStringLiteral("token=([0-9a-f]{64})")).match(secondBody).captured(1);
    QVERIFY(!secondToken.isEmpty());
    // 3,600,000,000 µs is one hour and 7,200,000,000 is two, so every row now expires an hour
    // before it was made.
    m_store->Connection()->Exec("UPDATE password_resets SET expires_us = created_us + 3600000000 - 7200000000");
    QVERIFY(submit(secondToken, QStringLiteral("late"), QStringLiteral("late")).contains("has expired or has been used"));
    // A third request within the hour is answered; a fourth is refused, so
    // no one can flood the merchant's mailbox.
    QCOMPARE(Post(QStringLiteral("RememberPassword.asp"), remember, false).body, QByteArray("Result=OK\r\n"));
    const TServerReply flood = Post(QStringLiteral("RememberPassword.asp"), remember, false);
    QVERIFY(!flood.body.contains("Result=OK"));
    QVERIFY(flood.body.contains("a short while ago"));
    // The second and the third, in the mail root made afresh above.
    QCOMPARE(Queued().size(), 2);
}

void tst_SecureServerHandler::resetLinkIsRefusedWhenItCannotBeSent()
{
    const QList<QPair<QString, QString>> remember{{"MerchantID", "4242"}, {"UserName", ""}, {"Password", ""}, {"Version", "aotAdz278"},
                                                  {"LanguageID", "3081"}};
    // No mail root: the desktop is told, not answered "Result=OK".
    Post(QStringLiteral("UpdateRegistration.asp"), {{"Action", "UpdateSettings"}, {"EmailAddress", "fern@example.net"}});
    QVERIFY(Post(QStringLiteral("RememberPassword.asp"), remember, false).body.contains("cannot send password reminders"));
    UseMail();
    // No address to send it to.
    Post(QStringLiteral("UpdateRegistration.asp"), {{"Action", "UpdateSettings"}, {"EmailAddress", ""}});
    QVERIFY(Post(QStringLiteral("RememberPassword.asp"), remember, false).body.contains("no e-mail address"));
    QList<QPair<QString, QString>> unknown = remember;
    // Index 0 is MerchantID, and 9999 has no account.
    unknown[0].second = QStringLiteral("9999");
    QVERIFY(Post(QStringLiteral("RememberPassword.asp"), unknown, false).body.contains("no account"));
    // None of the refusals made a reset row or queued any mail.
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM password_resets")).toInt(), 0);
    QVERIFY(Queued().isEmpty());
}

QTEST_GUILESS_MAIN(tst_SecureServerHandler)
#include "tst_SecureServerHandler.moc"
