/*
 * Checks, against a local HTTPS server double, the exact form fields, headers and replies that
 * TServerRequests produces for each server page. The double is started once per run with one
 * account and a CA file that each fresh THttpsTransport trusts. Before every test, init builds a
 * new TApp over a fresh store and saves a fully populated merchant, so each test changes only what
 * it needs. A test then calls one Request method and reads back what the double recorded, in
 * order, as method, path, headers and decoded name/value pairs. Tests that cover replies or
 * failures make the double answer, delay or drop a given page.
 */
#include "TTestStore.h"
#include "ServerTestKit.h"
#include "TAcceptedAccounts.h"
#include "TAcceptedCards.h"
#include "TFreightRanges.h"
#include "TGlobalResourceManager.h"
#include "THttpsTransport.h"
#include "TMerchant.h"
#include "TPaymentMethods.h"
#include "TPromotion.h"
#include "TSecureServerDouble.h"
#include "TServerRequests.h"
#include "TestSupport.h"

#include <QTcpServer>
#include <QTimer>
#include <QtTest>

using Request = TSecureServerDouble::Request;

// Each private slot runs between init and cleanup, and the names ending in _data feed rows to the
// slot of the same name.
class tst_ServerRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registrationFieldsAndNewIdentifier();
    void updateSettingsFields();
    void typedMerchantIdBecomesStoredWhenConfirmed_data();
    void typedMerchantIdBecomesStoredWhenConfirmed();
    void paymentDetailsFields();
    void freightRangesOfEveryMode();
    void numbersFollowTheRegionalSeparator_data();
    void numbersFollowTheRegionalSeparator();
    void promotionExpiringOnTheLastDayOfTheYear();
    void workflowRulesInTableOrder();
    void onlyActivePaymentMethodsAndTheFilterClearedAfterwards();
    void registrationReplies_data();
    void registrationReplies();
    void replyAcceptedOnlyOnItsOwnLine_data();
    void replyAcceptedOnlyOnItsOwnLine();
    void secondRequestWhileOneRunsGets1273();
    void transportFailuresGive1274_data();
    void transportFailuresGive1274();
    void untrustedCertificateIsRefusedBeforeAnyField();
    void textTheCodePageCannotHoldIsReportedBeforeSending();
    void chineseShopTextTravelsInItsCodePage();
    void rememberPasswordAndSearchSitesCarryTheStoredId();

private:
    // Builds a TServerRequests bound to the shared app, transport and double, with the decimal
    // separator numbers are written with, a full stop unless a test passes another.
    std::unique_ptr<TServerRequests> Requests(QChar separator = u'.');
    // Adds and saves one freight range whose three money or percentage values fill only the fields
    // that its mode uses.
    void AddRange(quint32 mode, double min, double max, double a, double b, double c);

    TTestEnvironment m_env;
    // Lives for the whole run, so its recorded requests must be cleared in init.
    std::unique_ptr<TSecureServerDouble> m_server;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    std::unique_ptr<THttpsTransport> m_transport;
    // The password holds an ampersand, so it only matches on the server side if the form body
    // escapes it.
    TServerCredentials m_login{QStringLiteral("fern"), QStringLiteral("fronds&petals")};
};

void tst_ServerRequests::initTestCase()
{
    // The double keeps its certificates in a fresh folder, and its CaFile is what lets the test
    // transport trust it.
    m_server = std::make_unique<TSecureServerDouble>(m_env.NewFolder(QStringLiteral("certificates")));
    QVERIFY(m_server->IsListening());
    // Registers the only account the double knows, with merchant number 4242 and the login above,
    // so requests that carry other credentials get refused.
    m_server->AddAccount(4242, m_login.userName, m_login.password);
}

void tst_ServerRequests::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    // A new store per test keeps merchant IDs and table rows from leaking between tests.
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")), TTestStore::Kind::NewWebsite);
    // The transport trusts the double's own CA file, which is what separates it from the default
    // transport used in the certificate test.
    m_transport = std::make_unique<THttpsTransport>(m_server->CaFile(), 20000);
    // Clears the calls left by the previous test, so constFirst and at(0) always refer to this
    // test's requests.
    m_server->ClearRequests();
    TRef<TMerchant> m = m_app->Merchant();
    // 4242 matches the account added in initTestCase, so requests from a saved merchant are
    // accepted unless a test changes the ID.
    m->SetID(4242);
    m->SetName(QStringLiteral("Fern & Frond"));
    m->SetContactName(QStringLiteral("Ada Holm"));
    // A CR LF inside the address must reach the server unchanged, as the registration test checks.
    m->SetAddress(QStringLiteral("12 Garden Row\r\nLevel 2"));
    m->SetCity(QStringLiteral("Tolvane"));
    m->SetPostcode(QStringLiteral("3081"));
    m->SetStateID(7);
    m->SetCountryID(13);
    m->SetPhone(QStringLiteral("+61 3 5555 0101"));
    m->SetFax(QStringLiteral("+61 3 5555 0102"));
    m->SetEmailAddress(QStringLiteral("shop@fern.example"));
    // A query string with '&' in the URL, and the '&' in the name, prove that field values are
    // escaped in the form body.
    m->SetWebPage(QStringLiteral("https://fern.example/?a=1&b=2"));
    m->SetDescription(QStringLiteral("Flowers, 100% fresh"));
    m->SetDisclaimer(QStringLiteral("No refunds on wilted hopes"));
    m->SetAdditionalInstruction(QStringLiteral("Delivery notes"));
    m->SetCurrencyID(36);
    m->SetBGColor(QStringLiteral("ffeedd"));
    m->SetActive(true);
    m->SetAcceptLocalOrders(true);
    m->SetAcceptDomesticOrders(false);
    m->SetAcceptInternationalOrders(true);
    // Saving puts the record in the store that the request code reads and the SELECT checks query.
    m->Save();
}

// Drops the per-test objects so the next init starts from a new app and store, while the server
// double stays up.
void tst_ServerRequests::cleanup()
{
    m_transport.reset();
    m_app.reset();
    m_db.reset();
}

std::unique_ptr<TServerRequests> tst_ServerRequests::Requests(QChar separator)
{
    // The host comes from the double, and the separator decides how every decimal field is
    // written.
    return std::make_unique<TServerRequests>(*m_app, *m_transport, m_server->Host(), TServerValues(separator));
}

void tst_ServerRequests::AddRange(quint32 mode, double min, double max, double a, double b, double c)
{
    TRef<TFreightRange> r = m_app->FreightRanges()->Add();
    r->SetModeType(mode);
    // Mode 3 ranges are by weight and mode 5 ranges by percentage, and every other mode uses the
    // amount fields.
    if (mode == 3) {
        r->SetMinWeight(min);
        r->SetMaxWeight(max);
        r->SetWeightLocal(TMoney::FromDouble(a));
        r->SetWeightDomestic(TMoney::FromDouble(b));
        r->SetWeightInternational(TMoney::FromDouble(c));
    } else {
        r->SetMinimum(min);
        r->SetMaximum(max);
        if (mode == 5) {
            r->SetPercentageLocal(a);
            r->SetPercentageDomestic(b);
            r->SetPercentageInternational(c);
        } else {
            r->SetAmountLocal(TMoney::FromDouble(a));
            r->SetAmountDomestic(TMoney::FromDouble(b));
            r->SetAmountInternational(TMoney::FromDouble(c));
        }
    }
    r->Save();
}

// Every request starts with these five fields in this order, so tests compare whole name lists as
// CommonNames plus the page's own fields.
static const QStringList CommonNames{"MerchantID", "UserName", "Password", "Version", "LanguageID"};

void tst_ServerRequests::registrationFieldsAndNewIdentifier()
{
    TRef<TMerchant> m = m_app->Merchant();
    // An ID of 0 marks a merchant with no number yet, which is what registration is for.
    m->SetID(0);
    m->Save();
    // The double hands out 5001 as the new number in its OK reply.
    m_server->SetNextMerchantID(5001);
    TCardDetails card{QStringLiteral("A HOLM"), QStringLiteral("4111 1111 1111 1111"), 12, QStringLiteral("2027")};
    const QString reply = Requests()->RequestRegisterClient({QStringLiteral("ada"), QStringLiteral("s3cret pass")}, card);
    QCOMPARE(reply, QStringLiteral("Result=OK\r\nMerchantID=5001\r\n"));

    const QList<Request> sent = m_server->Requests();
    QCOMPARE(sent.size(), 1);
    const Request& r = sent.first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QByteArray("/Rav2Uvidaz/UpdateRegistration.asp"));
    QCOMPARE(r.Header("User-Agent"), QByteArray("Quorvis Professional 3.00"));
    QCOMPARE(r.Header("CodePage"), QByteArray("1252"));
    QVERIFY(r.Header("Content-Type").startsWith("application/x-www-form-urlencoded"));
    // Unlike UpdateSettings, registration sends no Fax field but adds the five card fields at the
    // end.
    QCOMPARE(r.FieldNames(), CommonNames + QStringList({"Action", "IsActive", "MerchantName", "ContactName", "Address",
                                                       "MerchantCity", "MerchantZipCode", "StateID", "CountryID", "Phone",
                                                       "EmailAddress", "MainURL", "BusinessLogoText", "Disclaimer",
                                                       "InstructTitle", "DefaultCurrency", "BGColor", "AcceptLocal",
                                                       "AcceptInterstate", "AcceptInternational", "NewUserName",
                                                       "NewPassword", "NameOnCard", "CardNumber", "CardType",
                                                       "ExpiryMonth", "ExpiryYear"}));
    // The first five values are the common fields: ID 0, an empty login and the version and
    // language values as sent. The card type is always the fixed word "obsoleted", whatever card
    // is given.
    const QStringList values{"0", "", "", "aotAdz278", "3081", "RegisterClient", "true", "Fern & Frond", "Ada Holm",
                             "12 Garden Row\r\nLevel 2", "Tolvane", "3081", "7", "13", "+61 3 5555 0101",
                             "shop@fern.example", "https://fern.example/?a=1&b=2", "Flowers, 100% fresh",
                             "No refunds on wilted hopes", "Delivery notes", "36", "ffeedd", "true", "false", "true",
                             "ada", "s3cret pass", "A HOLM", "4111 1111 1111 1111", "obsoleted", "12", "2027"};
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(r.fields.at(i).second, values.at(i));

    // The new number is in the store file at once, not only in the record.
    QCOMPARE(m->ID(), 5001u);
    // Reading the table directly proves that the number from the reply was saved, not only set on
    // the in-memory merchant.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT MerchantID FROM MerchantSettings")).toLongLong(), 5001);
}

void tst_ServerRequests::updateSettingsFields()
{
    // An empty TServerCredentials means the login is not being changed.
    const QString reply = Requests()->RequestUpdateSettings(4242, m_login, TServerCredentials());
    QCOMPARE(reply, QStringLiteral("Result=OK\r\nMerchantID=4242\r\n"));
    const Request r = m_server->Requests().constFirst();
    QCOMPARE(r.FieldNames(), CommonNames + QStringList({"Action", "IsActive", "MerchantName", "ContactName", "Address",
                                                       "MerchantCity", "MerchantZipCode", "StateID", "CountryID", "Phone",
                                                       "Fax", "EmailAddress", "MainURL", "BusinessLogoText", "Disclaimer",
                                                       "InstructTitle", "DefaultCurrency", "BGColor", "AcceptLocal",
                                                       "AcceptInterstate", "AcceptInternational", "NewUserName",
                                                       "NewPassword"}));
    // The ID argument, not the stored one, fills MerchantID. Here both are 4242.
    QCOMPARE(r.Field("MerchantID"), QStringLiteral("4242"));
    QCOMPARE(r.Field("UserName"), m_login.userName);
    QCOMPARE(r.Field("Password"), m_login.password);
    QCOMPARE(r.Field("Action"), QStringLiteral("UpdateSettings"));
    QCOMPARE(r.Field("Fax"), QStringLiteral("+61 3 5555 0102"));
    // Without new credentials the login ones are kept.
    QCOMPARE(r.Field("NewUserName"), m_login.userName);
    QCOMPARE(r.Field("NewPassword"), m_login.password);
}

void tst_ServerRequests::typedMerchantIdBecomesStoredWhenConfirmed_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("adopted");
    // Only an OK reply whose MerchantID line repeats the typed number (4243) makes it the stored
    // ID. Any other reply leaves 4242 in the store.
    QTest::newRow("confirmed") << QByteArray("Result=OK\r\nMerchantID=4243\r\n") << true;
    QTest::newRow("another number") << QByteArray("Result=OK\r\nMerchantID=4244\r\n") << false;
    QTest::newRow("without the number") << QByteArray("Result=OK\r\n") << false;
    QTest::newRow("refused") << QByteArray("<html><body>Login failed</body></html>") << false;
}

void tst_ServerRequests::typedMerchantIdBecomesStoredWhenConfirmed()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, adopted);
    // Makes the double answer the settings page with these exact bytes. The request method returns
    // them as text either way.
    m_server->FailRequest(QStringLiteral("UpdateRegistration.asp"), reply);
    QCOMPARE(Requests()->RequestUpdateSettings(4243, m_login, TServerCredentials()), QString::fromLatin1(reply));
    // Even when the reply is refused, the typed 4243 is what was sent.
    QCOMPARE(m_server->Requests().constFirst().Field("MerchantID"), QStringLiteral("4243"));
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT MerchantID FROM MerchantSettings")).toLongLong(), adopted ? 4243 : 4242);
}

void tst_ServerRequests::paymentDetailsFields()
{
    // A card with month 0 and an empty year is still sent: the month becomes "0", and no check
    // rejects it.
    TCardDetails card{QStringLiteral("A HOLM"), QStringLiteral("5555"), 0, QString()};
    QCOMPARE(Requests()->RequestUpdatePaymentDetails(m_login, card), QStringLiteral("Result=OK\r\n"));
    const Request r = m_server->Requests().constFirst();
    QCOMPARE(r.FieldNames(), CommonNames + QStringList({"Action", "NameOnCard", "CardNumber", "CardType", "ExpiryMonth", "ExpiryYear"}));
    // Values returns every value of a name, so this also proves Action appears exactly once.
    QCOMPARE(r.Values("Action"), QStringList({"UpdatePaymentDetails"}));
    QCOMPARE(r.Field("ExpiryMonth"), QStringLiteral("0"));
    QCOMPARE(r.Field("CardType"), QStringLiteral("obsoleted"));
}

void tst_ServerRequests::freightRangesOfEveryMode()
{
    TRef<TMerchant> m = m_app->Merchant();
    m->SetFreightMode(3);
    m->SetInitialLocalFreight(TMoney::FromDouble(5));
    m->SetInitialDomesticFreight(TMoney::FromDouble(7.5));
    // FromUnits counts ten-thousandths, so 123456 units are written as "12.3456". In the same way
    // 199500 units become "19.95" below.
    m->SetInitialInternationalFreight(TMoney::FromUnits(123456));
    m->Save();
    AddRange(1, 0, 99.99, 4.5, 6, 12.25);
    // A minimum above the maximum is sent exactly as stored.
    AddRange(3, 2.5, 0.5, 1, 2.125, 3.0001);
    AddRange(5, 100, 250, 12.5, 10, 0);
    // The freight editor shows one mode; the server still gets them all.
    TRef<TFreightRanges> shared = m_app->FreightRanges();
    // Narrows the shared collection to mode 3 ranges, leaving one visible out of three.
    shared->ShowMode(3);
    QCOMPARE(shared->Count(), 1);

    QCOMPARE(Requests()->RequestUpdateFreight(m_login), QStringLiteral("Result=OK\r\n"));
    const Request r = m_server->Requests().constFirst();
    QCOMPARE(r.page, QStringLiteral("UpdateFreight.asp"));
    // 5 common fields, 4 freight header fields, then a block of 14 for each of the 3 ranges, 51 in
    // all.
    QCOMPARE(r.fields.size(), 5 + 4 + 3 * 14);
    const QStringList block{"ModeType", "Minimum", "Maximum", "AmountLocal", "AmountInterstate", "AmountInternational",
                            "MinWeight", "MaxWeight", "WeightLocal", "WeightInterstate", "WeightInternational",
                            "PercentageLocal", "PercentageInterstate", "PercentageInternational"};
    QCOMPARE(r.FieldNames(), CommonNames + QStringList({"FreightMode", "InitialLocalFreight", "InitialInterstateFreight",
                                                       "InitialInternationalFreight"}) + block + block + block);
    QStringList values;
    for (int i = 5; i < r.fields.size(); ++i)
        values.append(r.fields.at(i).second);
    // Each block fills the fields of the other two modes with "0". For example, the mode 1 range
    // sends its amounts 4.5, 6 and 12.25 and zeros for weights and percentages.
    QCOMPARE(values, QStringList({"3", "5", "7.5", "12.3456",
                                  "1", "0", "99.99", "4.5", "6", "12.25", "0", "0", "0", "0", "0", "0", "0", "0",
                                  "3", "0", "0", "0", "0", "0", "2.5", "0.5", "1", "2.125", "3.0001", "0", "0", "0",
                                  "5", "100", "250", "0", "0", "0", "0", "0", "0", "0", "0", "12.5", "10", "0"}));
    // The request read every mode yet put back the editor's mode filter and its one visible range.
    QCOMPARE(shared->Count(), 1);
    QCOMPARE(shared->Filter(), QStringLiteral("ModeType = ?1"));
}

void tst_ServerRequests::numbersFollowTheRegionalSeparator_data()
{
    // The same stored values must come out with a full stop or a comma as the decimal mark,
    // depending on the TServerValues separator.
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("domesticTax");
    QTest::addColumn<QString>("internationalTax");
    QTest::addColumn<QString>("percentage");
    QTest::addColumn<QString>("amount");
    QTest::newRow("full stop") << QChar(u'.') << "0.125" << "0.1" << "7.25" << "19.95";
    QTest::newRow("comma") << QChar(u',') << "0,125" << "0,1" << "7,25" << "19,95";
}

void tst_ServerRequests::numbersFollowTheRegionalSeparator()
{
    QFETCH(QChar, separator);
    QFETCH(QString, domesticTax);
    QFETCH(QString, internationalTax);
    QFETCH(QString, percentage);
    QFETCH(QString, amount);
    TRef<TMerchant> m = m_app->Merchant();
    // Freight tax is stored as a percentage and sent as a fraction: 12.5 becomes 0.125 and 10
    // becomes 0.1. The promotion percentage 7.25 is sent unchanged.
    m->SetTaxOnFreightDomestic(12.5);
    m->SetTaxOnFreightInternational(10);
    m->SetShowPriceExTax(true);
    m->SetShowPriceIncTax(false);
    m->SetShowTaxAmount(true);
    m->SetShowTaxPercent(false);
    m->Save();
    TRef<TPromotion> p = m_app->Promotion();
    p->SetPercentage(7.25);
    p->SetAmount(TMoney::FromUnits(199500));
    p->Save();

    // Both requests share one TServerRequests, so the two recorded calls are at(0) for tax and
    // at(1) for the promotion.
    auto requests = Requests(separator);
    QCOMPARE(requests->RequestUpdateTax(m_login), QStringLiteral("Result=OK\r\n"));
    QCOMPARE(requests->RequestUpdatePromotions(m_login), QStringLiteral("Result=OK\r\n"));
    const Request tax = m_server->Requests().at(0);
    QCOMPARE(tax.FieldNames(), CommonNames + QStringList({"TaxFreightDomestic", "TaxFreightInternational", "ShowExTax",
                                                         "ShowIncTax", "ShowTaxAmount", "ShowTaxPercent"}));
    QCOMPARE(tax.Field("TaxFreightDomestic"), domesticTax);
    QCOMPARE(tax.Field("TaxFreightInternational"), internationalTax);
    QCOMPARE(tax.Values("ShowExTax") + tax.Values("ShowIncTax") + tax.Values("ShowTaxAmount") + tax.Values("ShowTaxPercent"),
             QStringList({"true", "false", "true", "false"}));
    const Request promotion = m_server->Requests().at(1);
    QCOMPARE(promotion.Field("Percentage"), percentage);
    QCOMPARE(promotion.Field("Amount"), amount);
}

void tst_ServerRequests::promotionExpiringOnTheLastDayOfTheYear()
{
    TRef<TPromotion> p = m_app->Promotion();
    p->SetID(3);
    p->SetName(QStringLiteral("Summer"));
    p->SetDescription(QStringLiteral("Spend & save"));
    p->SetPromotionType(2);
    p->SetActive(true);
    p->SetPercentage(15);
    p->SetSpendThreshold(TMoney::FromWhole(50));
    // The expiry is written as eight date digits; the 23:59 time part is not sent.
    p->SetExpiryDate(QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
    p->SetPurchaseThreshold(4);
    p->Save();
    QCOMPARE(Requests()->RequestUpdatePromotions(m_login), QStringLiteral("Result=OK\r\n"));
    const Request r = m_server->Requests().constFirst();
    QCOMPARE(r.FieldNames(), CommonNames + QStringList({"PromotionID", "PromotionName", "PromotionDescription", "PromotionType",
                                                       "Active", "Percentage", "SpendMoreThanAmount", "Amount",
                                                       "ExpiryDate", "PurchaseMoreThanItems"}));
    QStringList values;
    for (int i = 5; i < r.fields.size(); ++i)
        values.append(r.fields.at(i).second);
    // The spend threshold of 50 whole units is written as "50", and the unset promotion amount as
    // "0".
    QCOMPARE(values, QStringList({"3", "Summer", "Spend & save", "2", "true", "15", "50", "0", "20261231", "4"}));
}

void tst_ServerRequests::workflowRulesInTableOrder()
{
    m_db->Exec(QStringLiteral("DELETE FROM Workflow"));
    // Row 2 is inserted before row 1, and the expected values show rows sent in that stored order,
    // not sorted by WorkflowID.
    m_db->Exec(QStringLiteral("INSERT INTO Workflow (WorkflowID, Name, Description, Action, Subject, Message, Who, WhoEmail, "
                              "WebPage, Mode) VALUES (2, NULL, NULL, 2, 'New order', 'Line one\r\nLine two', NULL, "
                              "'orders@fern.example', NULL, 0)"));
    m_db->Exec(QStringLiteral("INSERT INTO Workflow (WorkflowID, Name, Description, Action, Subject, Message, Who, WhoEmail, "
                              "WebPage, Mode) VALUES (1, 'Old', 'Carried over', 4, 'Our garden', NULL, 3, NULL, "
                              "'https://fern.example/garden', 0)"));
    QCOMPARE(Requests()->RequestUpdateWorkflow(m_login), QStringLiteral("Result=OK\r\n"));
    const Request r = m_server->Requests().constFirst();
    const QStringList block{"WorkflowID", "Name", "Description", "Action", "Subject", "Message", "Who", "WhoEmail", "WebPage", "Mode"};
    QCOMPARE(r.FieldNames(), CommonNames + block + block);
    QStringList values;
    for (int i = 5; i < r.fields.size(); ++i)
        values.append(r.fields.at(i).second);
    // NULL text columns become empty strings, but a NULL Who becomes "0". The message keeps its CR
    // LF.
    QCOMPARE(values, QStringList({"2", "", "", "2", "New order", "Line one\r\nLine two", "0", "orders@fern.example", "", "0",
                                  "1", "Old", "Carried over", "4", "Our garden", "", "3", "", "https://fern.example/garden", "0"}));

    // No rules: the common fields alone.
    m_db->Exec(QStringLiteral("DELETE FROM Workflow"));
    // Clears the first call so constFirst below is the second request.
    m_server->ClearRequests();
    QCOMPARE(Requests()->RequestUpdateWorkflow(m_login), QStringLiteral("Result=OK\r\n"));
    // With an empty table no workflow block is added at all.
    QCOMPARE(m_server->Requests().constFirst().FieldNames(), CommonNames);
}

void tst_ServerRequests::onlyActivePaymentMethodsAndTheFilterClearedAfterwards()
{
    TRef<TPaymentMethods> methods = m_app->PaymentMethods();
    methods->Clear();
    const struct {
        quint32 code;
        bool active;
        const char* instruction;
        const char* id;
    } rows[] = {{12, true, "Pay by card", "eway-77"}, {4, false, "Cheque (not offered)", ""}, {3, true, "On account", ""}};
    for (const auto& row : rows) {
        TRef<TPaymentMethod> method = methods->Add();
        method->SetMethod(row.code);
        method->SetActive(row.active);
        method->SetInstruction(QString::fromUtf8(row.instruction));
        method->SetRealTimeID(QString::fromUtf8(row.id));
        method->Save();
    }
    TRef<TAcceptedCards> cards = m_app->AcceptedCards();
    for (const char* name : {"Visa", "MasterCard"}) {
        TRef<TAcceptedCard> card = cards->Add();
        card->SetCardName(QString::fromUtf8(name));
        card->Save();
    }
    TRef<TAcceptedAccounts> accounts = m_app->AcceptedAccounts();
    TRef<TAcceptedAccount> account = accounts->Add();
    account->SetAccountName(QStringLiteral("Garden Club"));
    account->Save();

    QCOMPARE(Requests()->RequestUpdateShoppingCart(m_login), QStringLiteral("Result=OK\r\n"));
    const Request r = m_server->Requests().constFirst();
    const QStringList block{"PaymentMethod", "PaymentInstruction", "RealTimeID", "RealTimePassword", "RealTimeAuthID"};
    // Two blocks for the two active methods come first, then one AcceptedCard field per card and
    // one AcceptedAccount field per account.
    QCOMPARE(r.FieldNames(), CommonNames + block + block + QStringList({"AcceptedCard", "AcceptedCard", "AcceptedAccount"}));
    QCOMPARE(r.Values("PaymentMethod"), QStringList({"12", "3"}));
    QCOMPARE(r.Values("PaymentInstruction"), QStringList({"Pay by card", "On account"}));
    // The method without a real-time ID still sends the field, as an empty value.
    QCOMPARE(r.Values("RealTimeID"), QStringList({"eway-77", ""}));
    QCOMPARE(r.Values("AcceptedCard"), QStringList({"Visa", "MasterCard"}));
    QCOMPARE(r.Values("AcceptedAccount"), QStringList({"Garden Club"}));
    // Afterwards the methods have no filter and all three rows, including the inactive one, are
    // visible again.
    QVERIFY(methods->Filter().isEmpty());
    QCOMPARE(methods->Count(), 3);
}

void tst_ServerRequests::registrationReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    // 0 means the reply was returned without being accepted, and the merchant keeps its ID of 0.
    QTest::addColumn<qint64>("stored"); // -1: a clear error, nothing stored
    QTest::newRow("new number") << QByteArray("Result=OK\r\nMerchantID=77\r\n") << qint64(77);
    // The last line needs no line break for the number to be read.
    QTest::newRow("without the final line break") << QByteArray("Result=OK\r\nMerchantID=78") << qint64(78);
    QTest::newRow("letters") << QByteArray("Result=OK\r\nMerchantID=7a\r\n") << qint64(-1);
    QTest::newRow("empty number") << QByteArray("Result=OK\r\nMerchantID=\r\n") << qint64(-1);
    // Zero, an empty number, letters or a value too large for the unsigned ID are refused with an
    // error rather than stored.
    QTest::newRow("zero") << QByteArray("Result=OK\r\nMerchantID=0\r\n") << qint64(-1);
    QTest::newRow("too large") << QByteArray("Result=OK\r\nMerchantID=99999999999\r\n") << qint64(-1);
    QTest::newRow("accepted without a number") << QByteArray("Result=OK\r\n") << qint64(-1);
    // A page without an OK line is returned to the caller with no error, and nothing is stored.
    QTest::newRow("refused page") << QByteArray("<html><body>Registration is closed</body></html>") << qint64(0);
}

void tst_ServerRequests::registrationReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(qint64, stored);
    TRef<TMerchant> m = m_app->Merchant();
    m->SetID(0);
    m->Save();
    m_server->FailRequest(QStringLiteral("UpdateRegistration.asp"), reply);
    try {
        QCOMPARE(Requests()->RequestRegisterClient({QStringLiteral("ada"), QStringLiteral("pw")}, TCardDetails()),
                 QString::fromLatin1(reply));
        // Only rows with a number to store may reach this point without an exception.
        QVERIFY(stored >= 0);
    } catch (const EQuorvisError& e) {
        QVERIFY2(stored < 0, qPrintable(e.Message()));
        // Matches the error text only up to its first '%' placeholder, since the rest depends on
        // the reply.
        QVERIFY(e.Message().startsWith(LangStr(5300).section(u'%', 0, 0)));
    }
    // qMax maps the error rows' -1 to 0, the ID the store must still hold.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT MerchantID FROM MerchantSettings")).toLongLong(), qMax<qint64>(stored, 0));
}

void tst_ServerRequests::replyAcceptedOnlyOnItsOwnLine_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("alone") << "Result=OK" << true;
    QTest::newRow("with line break") << "Result=OK\r\n" << true;
    // The OK line may be preceded by other lines.
    QTest::newRow("second line") << "Note=fine\r\nResult=OK\r\n" << true;
    QTest::newRow("unix line breaks") << "Result=OK\nMerchantID=4\n" << true;
    // The whole line must equal "Result=OK": a longer word, a prefix or surrounding markup does
    // not count.
    QTest::newRow("longer word") << "Result=OKAY\r\n" << false;
    QTest::newRow("inside a page") << "<p>Result=OK</p>" << false;
    QTest::newRow("inside another line") << "LastResult=OK\r\n" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_ServerRequests::replyAcceptedOnlyOnItsOwnLine()
{
    QFETCH(QString, reply);
    QFETCH(bool, accepted);
    QCOMPARE(TServerRequests::ReplyAccepted(reply), accepted);
}

void tst_ServerRequests::secondRequestWhileOneRunsGets1273()
{
    // Holds the tax reply back long enough for the timer below to fire while the first request is
    // still waiting.
    m_server->DelayRequest(QStringLiteral("UpdateTax.asp"), 700);
    auto requests = Requests();
    QString second;
    bool inProgress = false;
    // This timer can only fire at 150 if the running request keeps the event loop turning while it
    // waits.
    QTimer::singleShot(150, [&] {
        inProgress = TServerRequests::RequestInProgress();
        second = requests->RequestUpdatePromotions(m_login);
    });
    QCOMPARE(requests->RequestUpdateTax(m_login), QStringLiteral("Result=OK\r\n"));
    QVERIFY(inProgress);
    // The second request gets string 1273 straight back and is never sent, as the count of one
    // recorded request shows.
    QCOMPARE(second, LangStr(1273));
    QCOMPARE(m_server->Requests().size(), 1);
    // The in-progress state is static, shared by all TServerRequests objects, and must be cleared
    // once the first request finishes.
    QVERIFY(!TServerRequests::RequestInProgress());
    // The next request goes out as usual.
    QCOMPARE(requests->RequestUpdatePromotions(m_login), QStringLiteral("Result=OK\r\n"));
}

void tst_ServerRequests::transportFailuresGive1274_data()
{
    QTest::addColumn<bool>("dropped"); // else nobody listens at the address
    QTest::newRow("connection dropped mid-reply") << true;
    QTest::newRow("nobody listening") << false;
}

void tst_ServerRequests::transportFailuresGive1274()
{
    QFETCH(bool, dropped);
    QString host = m_server->Host();
    if (dropped) {
        m_server->DropRequest(QStringLiteral("UpdateTax.asp"));
    } else {
        // Listening and then closing yields a local port that is very likely unused, giving a host
        // that refuses connections.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        host = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
    }
    // Built with the host under test and the default TServerValues.
    TServerRequests requests(*m_app, *m_transport, host);
    const QString reply = requests.RequestUpdateTax(m_login);
    // Both failures give string 1274, a space, then a non-empty transport detail.
    QVERIFY2(reply.startsWith(LangStr(1274) + u' '), qPrintable(reply));
    QVERIFY(reply.size() > LangStr(1274).size() + 1);
    QVERIFY(!TServerRequests::ReplyAccepted(reply));
    // The same connection object serves the next request.
    QCOMPARE(Requests()->RequestUpdateTax(m_login), QStringLiteral("Result=OK\r\n"));
}

void tst_ServerRequests::untrustedCertificateIsRefusedBeforeAnyField()
{
    // Without the double's CA file this transport trusts only the system authorities, so the
    // double's certificate fails verification.
    THttpsTransport untrusting; // the system's authorities only
    TServerRequests requests(*m_app, untrusting, m_server->Host());
    const QString reply = requests.RequestUpdateSettings(4242, m_login, TServerCredentials());
    // Only the text of 5302 before its first '%' is fixed; the rest is the verification detail.
    QVERIFY2(reply.startsWith(LangStr(1274) + u' ' + LangStr(5302).section(u'%', 0, 0)), qPrintable(reply));
    QVERIFY(m_server->Requests().isEmpty());
    // A failed connection must not change the stored merchant ID.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT MerchantID FROM MerchantSettings")).toLongLong(), 4242);

    // A certificate file that holds no certificate is refused too.
    const QString bogus = m_env.Home() + QStringLiteral("/bogus.pem");
    WriteTestFile(bogus, "not a certificate");
    THttpsTransport badFile(bogus);
    TServerRequests withBadFile(*m_app, badFile, m_server->Host());
    // The whole reply is known here: 1274, a space, then 5303 with the file path filled in.
    QCOMPARE(withBadFile.RequestUpdateTax(m_login), LangStr(1274) + u' ' + LangStr(5303).arg(bogus));
    QVERIFY(m_server->Requests().isEmpty());
}

void tst_ServerRequests::textTheCodePageCannotHoldIsReportedBeforeSending()
{
    TRef<TMerchant> m = m_app->Merchant();
    // Code page 1252 cannot encode these characters, so the request is refused before anything is
    // sent.
    m->SetContactName(QStringLiteral("Ada 花店"));
    m->Save();
    try {
        Requests()->RequestUpdateSettings(4242, m_login, TServerCredentials());
        QFAIL("the text was sent");
    } catch (const EQuorvisError& e) {
        // The error names the field and only the first character that cannot be encoded, then the
        // code page.
        QCOMPARE(e.Message(), LangStr(5301).arg(QStringLiteral("ContactName"), QStringLiteral("花")).arg(1252));
    }
    QVERIFY(m_server->Requests().isEmpty());
    // The in-progress state is cleared even when the request ends with an exception.
    QVERIFY(!TServerRequests::RequestInProgress());
    // Western text with its accents and the euro sign goes through whole.
    m->SetContactName(QStringLiteral("Zoë Müller €"));
    m->Save();
    QCOMPARE(Requests()->RequestUpdateSettings(4242, m_login, TServerCredentials()), QStringLiteral("Result=OK\r\nMerchantID=4242\r\n"));
    const Request r = m_server->Requests().constFirst();
    QCOMPARE(r.Field("ContactName"), QStringLiteral("Zoë Müller €"));
    // The body holds the single code page bytes, percent-encoded, with '+' for each space, not
    // UTF-8.
    QVERIFY(r.body.contains("ContactName=Zo%EB+M%FCller+%80"));
}

void tst_ServerRequests::chineseShopTextTravelsInItsCodePage()
{
    TRef<TMerchant> m = m_app->Merchant();
    // With this language ID the request is sent in code page 950, which can hold the Chinese name.
    m->SetLanguageID(1028);
    m->SetName(QStringLiteral("花店 Fern"));
    m->Save();
    QCOMPARE(Requests()->RequestUpdateSettings(4242, m_login, TServerCredentials()), QStringLiteral("Result=OK\r\nMerchantID=4242\r\n"));
    const Request r = m_server->Requests().constFirst();
    QCOMPARE(r.Header("CodePage"), QByteArray("950"));
    QCOMPARE(r.Field("LanguageID"), QStringLiteral("1028"));
    QCOMPARE(r.Field("MerchantName"), QStringLiteral("花店 Fern"));
}

void tst_ServerRequests::rememberPasswordAndSearchSitesCarryTheStoredId()
{
    auto requests = Requests();
    // This request takes no login: it sends the stored 4242 with empty UserName and Password.
    QCOMPARE(requests->RequestRememberPassword(), QStringLiteral("Result=OK\r\n"));
    QCOMPARE(requests->RequestSubmitToSearchSites(m_login), QStringLiteral("Result=OK\r\n"));
    const QList<Request> sent = m_server->Requests();
    QCOMPARE(sent.at(0).path, QByteArray("/Rav2Uvidaz/RememberPassword.asp"));
    QCOMPARE(sent.at(0).FieldNames(), CommonNames);
    QCOMPARE(sent.at(0).Field("MerchantID"), QStringLiteral("4242"));
    QCOMPARE(sent.at(0).Field("UserName"), QString());
    QCOMPARE(sent.at(0).Field("Password"), QString());
    QCOMPARE(sent.at(1).path, QByteArray("/Rav2Uvidaz/SubmitToSearchSites.asp"));
    QCOMPARE(sent.at(1).FieldNames(), CommonNames);
    QCOMPARE(sent.at(1).Field("Password"), m_login.password);
    // A wrong password is answered with the server's page, not accepted.
    const QString refused = requests->RequestSubmitToSearchSites({m_login.userName, QStringLiteral("wrong")});
    // The double answers a wrong password with an HTML page, which the caller receives as the
    // reply.
    QVERIFY(refused.contains(QStringLiteral("<html")));
    QVERIFY(!TServerRequests::ReplyAccepted(refused));
}

QTEST_GUILESS_MAIN(tst_ServerRequests)
#include "tst_ServerRequests.moc"
