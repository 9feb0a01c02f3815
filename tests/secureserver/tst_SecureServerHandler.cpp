// The secure server's handlers and store without any network: requests in,
// replies and stored rows out.

#include "TPasswordHash.h"
#include "TSecureServerHandler.h"
#include "TSqliteServerStore.h"
#include "TestSupport.h"

#include <QUrl>
#include <QtTest>

#include <sqlite3.h>

class tst_SecureServerHandler : public QObject
{
    Q_OBJECT

private slots:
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

private:
    static QByteArray Form(const QList<QPair<QString, QString>>& fields);
    TServerReply Post(const QString& page, QList<QPair<QString, QString>> fields, bool common = true);
    QVariant Scalar(const QString& sql);

    TTestEnvironment m_env;
    QString m_file;
    std::unique_ptr<TSqliteServerStore> m_store;
    std::unique_ptr<TSecureServerHandler> m_handler;
    quint32 m_id = 0;
};

void tst_SecureServerHandler::init()
{
    m_file = m_env.NewFolder(QStringLiteral("server")) + QStringLiteral("/store.db");
    QFile::remove(m_file);
    m_store = std::make_unique<TSqliteServerStore>(m_file);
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

void tst_SecureServerHandler::storeIsDurableAndStrict()
{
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
    m_store.reset();
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    QFile wal(m_file + QStringLiteral("-wal"));
    if (wal.open(QIODevice::ReadOnly))
        bytes += wal.readAll();
    QVERIFY(!bytes.contains("4111111111111111"));
    QVERIFY(!bytes.contains("Ashcombe"));
    QVERIFY(!bytes.contains("petals"));
    m_store = std::make_unique<TSqliteServerStore>(m_file);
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

QTEST_GUILESS_MAIN(tst_SecureServerHandler)
#include "tst_SecureServerHandler.moc"
