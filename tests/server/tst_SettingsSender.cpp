/*
 * Tests TSettingsSender against a local HTTPS server double by driving one sender method per test
 * and checking the requests the server recorded, the fields they carried, the progress texts, the
 * messages shown and the ServerUpdated flag in the store. initTestCase starts the server once for
 * the whole run. init then resets it per test: it adds account 4242 with its password, sets the
 * next registered ID to 1001 and clears the recorded requests. It also builds a fresh app, store,
 * transport and request layer and saves merchant 4242 with its settings marked unsent. Prompts and
 * progress are scripted recorders that tests set up before sending and read afterwards.
 */
#include "TTestStore.h"
#include "ServerTestKit.h"
#include "TGlobalResourceManager.h"
#include "THttpsTransport.h"
#include "TMerchant.h"
#include "TSecureServerDouble.h"
#include "TSettingsSender.h"
#include "TestSupport.h"

#include <QtTest>

using Request = TSecureServerDouble::Request;

// Holds the fixture objects shared by the tests; QtTest runs init before each private slot and
// cleanup after it, so each test gets fresh objects apart from the server.
class tst_SettingsSender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sevenOrEightSteps_data();
    void sevenOrEightSteps();
    void catalogueCarriesTheProductsOnSale();
    void textTheCodePageCannotHoldSendsNothing_data();
    void textTheCodePageCannotHoldSendsNothing();
    void refusedRegistrationGivesNoIdentifier();
    void registrationAdoptsTheNewIdentifierMidRun();
    void registrationAsksForCredentialsFirst_data();
    void registrationAsksForCredentialsFirst();
    void firstFailureStopsTheRun_data();
    void firstFailureStopsTheRun();
    void registeredIdentifierSurvivesALaterFailure();
    void badRegistrationReplyStopsWithAClearError();
    void cancelAbortsTheRunningRequest();
    void cancelledLoginSendsNothing();
    void searchSiteSubmission();
    void catalogueAlone();
    void rememberPassword();

private:
    // Builds a new sender for each call, so nothing held by a sender carries over from one send to
    // the next within a test.
    TSendOutcome Send(const TSendSettingsRequest& request);
    QStringList Sent() const;
    bool ServerUpdated() const;

    TTestEnvironment m_env;
    // Created once in initTestCase and kept for every test; per-test state on it is reset in init.
    std::unique_ptr<TSecureServerDouble> m_server;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    std::unique_ptr<THttpsTransport> m_transport;
    std::unique_ptr<TServerRequests> m_requests;
    std::unique_ptr<TMessageRecorder> m_messages;
    TScriptedPrompts m_prompts;
    TRecordingProgress m_progress;
};

void tst_SettingsSender::initTestCase()
{
    // The certificates folder gives the server its keys, and its CaFile is later handed to the
    // transport so the HTTPS connection can be verified.
    m_server = std::make_unique<TSecureServerDouble>(m_env.NewFolder(QStringLiteral("certificates")));
    QVERIFY(m_server->IsListening());
}

void tst_SettingsSender::init()
{
    m_server->AddAccount(4242, QStringLiteral("fern"), QStringLiteral("fronds&petals"));
    // Any registration in a test gets ID 1001, which the registration tests compare against.
    m_server->SetNextMerchantID(1001);
    m_server->ClearRequests();
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    // The store is attached as a new website, so the default products, promotions and workflow
    // rows come from TTestStore.
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")), TTestStore::Kind::NewWebsite);
    m_transport = std::make_unique<THttpsTransport>(m_server->CaFile(), 20000);
    m_requests = std::make_unique<TServerRequests>(*m_app, *m_transport, m_server->Host());
    m_messages = std::make_unique<TMessageRecorder>();
    m_prompts = TScriptedPrompts();
    m_progress = TRecordingProgress();
    // Every test starts from merchant 4242 with ServerUpdated false, so a successful send can be
    // seen flipping the flag in the database.
    TRef<TMerchant> m = m_app->Merchant();
    m->SetID(4242);
    m->SetName(QStringLiteral("Fern & Frond"));
    m->SetServerUpdated(false);
    m->Save();
}

void tst_SettingsSender::cleanup()
{
    // The request layer was built over the app and the transport, so it is released before them;
    // the store goes last, after the app.
    m_messages.reset();
    m_requests.reset();
    m_transport.reset();
    m_app.reset();
    m_db.reset();
}

TSendOutcome tst_SettingsSender::Send(const TSendSettingsRequest& request)
{
    TSettingsSender sender(*m_app, *m_requests, m_prompts, m_progress, *m_messages);
    return sender.SendSettingsToServer(request);
}

// The pages (with the Action of UpdateRegistration.asp) the server received, in order.
QStringList tst_SettingsSender::Sent() const
{
    QStringList pages;
    for (const Request& r : m_server->Requests())
        pages.append(r.Action().isEmpty() || r.page != QLatin1StringView("UpdateRegistration.asp") ? r.page : r.Action());
    return pages;
}

bool tst_SettingsSender::ServerUpdated() const
{
    return m_db->Scalar(QStringLiteral("SELECT ServerUpdated FROM MerchantSettings")).toLongLong() != 0;
}

void tst_SettingsSender::sevenOrEightSteps_data()
{
    QTest::addColumn<QString>("nameOnCard");
    QTest::addColumn<QStringList>("pages");
    // The six steps that follow the account step in every full run; only the payment step is
    // optional.
    const QStringList rest{"UpdateFreight.asp",      "UpdatePromotions.asp", "UpdateWorkflow.asp",
                           "UpdateShoppingCart.asp", "UpdateTax.asp",        "UpdateCatalogue.asp"};
    // With no name on the card the payment step is left out: 1 + 6 = 7 pages; a name adds
    // UpdatePaymentDetails for 8.
    QTest::newRow("no card: seven") << QString() << QStringList{"UpdateSettings"} + rest;
    QTest::newRow("card: eight") << "A HOLM" << QStringList{"UpdateSettings", "UpdatePaymentDetails"} + rest;
}

void tst_SettingsSender::sevenOrEightSteps()
{
    QFETCH(QString, nameOnCard);
    QFETCH(QStringList, pages);
    TSendSettingsRequest request;
    request.merchantId = 4242;
    request.card.nameOnCard = nameOnCard;
    QCOMPARE(Send(request), TSendOutcome::Sent);
    QCOMPARE(Sent(), pages);
    // One progress step per request: the maximum and the final position both equal the page count.
    QCOMPARE(m_progress.maximum, pages.size());
    QCOMPARE(m_progress.position, pages.size());
    // The first text reads step 1 of N, e.g. arg(1).arg(7) for the run without a card, and the
    // last reads N of N.
    QCOMPARE(m_progress.texts.first(), LangStr(1267).arg(1).arg(pages.size()).arg(LangStr(1257)));
    QCOMPARE(m_progress.texts.last(), LangStr(1267).arg(pages.size()).arg(pages.size()).arg(LangStr(5307)));
    QVERIFY(m_progress.finished);
    // An existing account asks for its login once and, on success, shows no server page.
    QCOMPARE(m_prompts.logins, 1);
    QVERIFY(m_prompts.shown.isEmpty());
    // Every request carries the account ID and the password the server holds for 4242.
    for (const Request& r : m_server->Requests()) {
        QCOMPARE(r.Field("MerchantID"), QStringLiteral("4242"));
        QCOMPARE(r.Field("Password"), QStringLiteral("fronds&petals"));
    }
    // A completed update of an existing account ends with exactly one message, LangStr(870).
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown.first().second, LangStr(870));
    QVERIFY(ServerUpdated());
}

void tst_SettingsSender::registrationAdoptsTheNewIdentifierMidRun()
{
    TRef<TMerchant> m = m_app->Merchant();
    // ID 0 marks a merchant with no server account, which makes the run register first.
    m->SetID(0);
    m->Save();
    TSendSettingsRequest request;
    request.newCredentials = {QStringLiteral("ada.holm"), QStringLiteral("new pass")};
    QCOMPARE(Send(request), TSendOutcome::Sent);
    // Credentials handed in with the request replace the login prompt.
    QCOMPARE(m_prompts.logins, 0);
    const QList<Request> sent = m_server->Requests();
    // Seven requests: the registration plus the six fixed steps, with no payment step because the
    // card is empty.
    QCOMPARE(sent.size(), 7);
    QCOMPARE(sent.first().Action(), QStringLiteral("RegisterClient"));
    // The registration goes out with ID 0 and no user name; every later request uses the ID 1001
    // the server returned and the new credentials.
    QCOMPARE(sent.first().Field("MerchantID"), QStringLiteral("0"));
    QCOMPARE(sent.first().Field("UserName"), QString());
    for (qsizetype i = 1; i < sent.size(); ++i) {
        QCOMPARE(sent.at(i).Field("MerchantID"), QStringLiteral("1001"));
        QCOMPARE(sent.at(i).Field("UserName"), QStringLiteral("ada.holm"));
        QCOMPARE(sent.at(i).Field("Password"), QStringLiteral("new pass"));
    }
    QVERIFY(m_messages->shown.isEmpty()); // no 870 after a registration
    // The new ID is written to the store during the run, not only used for the remaining requests.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT MerchantID FROM MerchantSettings")).toLongLong(), 1001);
    QVERIFY(ServerUpdated());
}

void tst_SettingsSender::registrationAsksForCredentialsFirst_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("refusal"); // the language string said; 0 for none
    QTest::newRow("chosen") << true << "ada.holm" << "petals9" << true << 0;
    QTest::newRow("cancelled") << false << "" << "" << false << 0;
    // An empty password and a user name of spaces give the same refusal, 5305.
    QTest::newRow("empty password") << true << "ada.holm" << "" << false << 5305;
    QTest::newRow("blank user name") << true << "  " << "petals9" << false << 5305;
    // What the settings window refuses is refused from every other caller too.
    QTest::newRow("short user name") << true << "ada" << "petals9" << false << 1417;
    QTest::newRow("short password") << true << "ada.holm" << "pw" << false << 1412;
}

void tst_SettingsSender::registrationAsksForCredentialsFirst()
{
    QFETCH(bool, answered);
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(bool, sent);
    QFETCH(int, refusal);
    TRef<TMerchant> m = m_app->Merchant();
    m->SetID(0);
    m->Save();
    if (answered)
        m_prompts.newAccount = TServerCredentials{userName, password};
    // What every caller but the settings window hands in: no credentials.
    const TSendOutcome outcome = Send(TSendSettingsRequest());
    // The new-account prompt is shown exactly once, whether it is answered, cancelled or refused.
    QCOMPARE(m_prompts.newAccounts, 1);
    QCOMPARE(outcome, sent ? TSendOutcome::Sent : TSendOutcome::Stopped);
    if (sent) {
        QCOMPARE(m_server->Requests().first().Field("NewUserName"), userName);
        // The server stored the chosen password against the new account 1001.
        QVERIFY(m_server->CheckPassword(1001, password));
    } else {
        // A cancelled or refused prompt stops before any request and before progress starts.
        QVERIFY(m_server->Requests().isEmpty());
        QVERIFY(!m_progress.started);
        QCOMPARE(m_messages->shown.size(), refusal ? 1 : 0);
        if (refusal)
            QCOMPARE(m_messages->shown.first().second, LangStr(refusal));
    }
}

void tst_SettingsSender::firstFailureStopsTheRun_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QByteArray>("reply");
    // The number of requests up to and including the failing one, e.g. UpdatePromotions.asp is
    // third after UpdateSettings and UpdateFreight.asp, so 3.
    QTest::addColumn<int>("requests");
    QTest::newRow("error page") << "UpdatePromotions.asp" << QByteArray("<html><body><h1>500</h1>Server error</body></html>") << 3;
    // The reply text contains Result=OK, yet the run still fails at this page.
    QTest::newRow("OK inside a page") << "UpdateFreight.asp" << QByteArray("<p>Result=OK</p>") << 2;
    QTest::newRow("tax") << "UpdateTax.asp" << QByteArray("Result=Error\r\n") << 6;
    QTest::newRow("last step") << "UpdateCatalogue.asp" << QByteArray("Result=Error\r\n") << 7;
}

void tst_SettingsSender::firstFailureStopsTheRun()
{
    QFETCH(QString, page);
    QFETCH(QByteArray, reply);
    QFETCH(int, requests);
    m_server->FailRequest(page, reply, 500);
    TSendSettingsRequest request;
    request.merchantId = 4242;
    QCOMPARE(Send(request), TSendOutcome::Failed);
    QCOMPARE(m_server->Requests().size(), requests);
    QCOMPARE(m_server->Requests().last().page, page);
    // The failing reply body is shown through the prompts verbatim, read as Latin-1.
    QCOMPARE(m_prompts.shown, QStringList{QString::fromLatin1(reply)});
    QVERIFY(m_messages->shown.isEmpty());
    // No success message, the flag stays unsent and the progress is still closed.
    QVERIFY(!ServerUpdated());
    QVERIFY(m_progress.finished);

    // The next send goes through whole.
    m_server->ClearRequests();
    // The failure set by FailRequest does not affect the second run, which sends all seven pages.
    QCOMPARE(Send(request), TSendOutcome::Sent);
    QCOMPARE(m_server->Requests().size(), 7);
    QVERIFY(ServerUpdated());
}

void tst_SettingsSender::catalogueCarriesTheProductsOnSale()
{
    // Only the four products inserted below take part.
    m_db->Exec(QStringLiteral("DELETE FROM Products"));
    // Tax 903 is 10 percent and not international.
    m_db->Exec(QStringLiteral("INSERT INTO Taxes (TaxID, TaxName, TaxPercentage, International) VALUES (903, 'GST', 10, 0)"));
    // Prices in ten-thousandths; product 7's tax is gone, product 9 is not on sale.
    m_db->Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductCode, ProductName, Cost, CostExTax, PerUnitWeight, Enabled) "
                              "VALUES ('12', '1', 'GC \"01\"', 'Card & envelope', 45000, NULL, 0.1, 1), "
                              "('2', '1', 'RR-12', 'Rosen für Sie → rot', 99999, 903, 1.25, 1), "
                              "('7', '1', 'TL', 'Tulips', 55500, 99, 0, 1), "
                              "('9', '1', 'OLD', 'Withdrawn', 10000, 903, 0, 0)"));
    TSettingsSender sender(*m_app, *m_requests, m_prompts, m_progress, *m_messages);
    // Sending the catalogue alone makes a single request and no account step.
    QCOMPARE(sender.SendCatalogue(), TSendOutcome::Sent);
    const QList<Request> sent = m_server->Requests();
    QCOMPARE(sent.size(), 1);
    const Request& catalogue = sent.first();
    QCOMPARE(catalogue.page, QStringLiteral("UpdateCatalogue.asp"));
    // UTF-8 whatever the shop's language: no product name can stop the send.
    QCOMPARE(catalogue.Header("CodePage"), QByteArray("65001"));
    // The user name comes from the login prompt answer for 4242.
    QCOMPARE(catalogue.Field("UserName"), QStringLiteral("fern"));
    // Product 9 is left out because Enabled is 0; the order is numeric by ID (2, 7, 12), not the
    // text order 12, 2, 7.
    QCOMPARE(catalogue.Values("ProductID"), QStringList({"2", "7", "12"}));
    QCOMPARE(catalogue.Values("ProductName"), QStringList({"Rosen für Sie → rot", "Tulips", "Card & envelope"}));
    QCOMPARE(catalogue.Values("ProductCode"), QStringList({"RR-12", "TL", "GC \"01\""}));
    // To the cent, as the shop's pages carry them.
    QCOMPARE(catalogue.Values("UnitPrice"), QStringList({"10.00", "5.55", "4.50"}));
    // Tax 903 at 10 percent is sent as 0.1; product 7's missing tax 99 and product 12's NULL tax
    // both send 0.
    QCOMPARE(catalogue.Values("DomesticTax"), QStringList({"0.1", "0", "0"}));
    QCOMPARE(catalogue.Values("InternationalTax"), QStringList({"0", "0", "0"}));
    // Weights are sent with two decimals: 1.25, 0 as 0.00 and 0.1 as 0.10.
    QCOMPARE(catalogue.Values("Weight"), QStringList({"1.25", "0.00", "0.10"}));
    QCOMPARE(m_progress.texts, QStringList{LangStr(1267).arg(1).arg(1).arg(LangStr(5307))});
}

void tst_SettingsSender::textTheCodePageCannotHoldSendsNothing_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("character");
    // Each row puts one character into one field in a later step and expects the message to name
    // that field and character.
    QTest::newRow("promotion, step 4 of 7")
        << "UPDATE Promotions SET PromotionName = 'Spring → sale'" << "PromotionName" << "→";
    QTest::newRow("workflow, step 5 of 7")
        << "INSERT INTO Workflow (WorkflowID, Action, Subject, Message, Mode) VALUES (1, 3, '', 'Thanks ✿', 0)" << "Message" << "✿";
}

void tst_SettingsSender::textTheCodePageCannotHoldSendsNothing()
{
    QFETCH(QString, statement);
    QFETCH(QString, field);
    QFETCH(QString, character);
    // The UPDATE in the promotion row needs a row to change; the insert is skipped when the store
    // already has promotions.
    if (m_db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Promotions")).toLongLong() == 0)
        m_db->Exec(QStringLiteral("INSERT INTO Promotions (PromotionID, PromotionName) VALUES (1, '')"));
    m_db->Exec(statement);
    TSendSettingsRequest request;
    request.merchantId = 4242;
    // The whole run fails although the bad text sits in a later step, so every step's text is
    // checked before anything is sent.
    QCOMPARE(Send(request), TSendOutcome::Failed);
    // Not even the account step reached the server.
    QVERIFY(m_server->Requests().isEmpty());
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown.first().first, TMessenger::Kind::Error);
    // The error names the field, the character and the code page number passed to LangStr(5301).
    QCOMPARE(m_messages->shown.first().second, LangStr(5301).arg(field, character).arg(1252));
    QVERIFY(m_prompts.shown.isEmpty());
    QVERIFY(!ServerUpdated());
    QVERIFY(m_progress.finished);
    // No request is left marked as running after this early failure.
    QVERIFY(!TServerRequests::RequestInProgress());
}

void tst_SettingsSender::refusedRegistrationGivesNoIdentifier()
{
    TRef<TMerchant> m = m_app->Merchant();
    m->SetID(0);
    m->Save();
    // The refused page still contains a MerchantID line, and the test checks that the stored ID
    // stays 0.
    const QByteArray page("<html><body><p>Registration is closed.</p>\r\nMerchantID=777\r\n</body></html>");
    m_server->FailRequest(QStringLiteral("UpdateRegistration.asp"), page);
    TSendSettingsRequest request;
    request.newCredentials = {QStringLiteral("ada.holm"), QStringLiteral("petals9")};
    QCOMPARE(Send(request), TSendOutcome::Failed);
    QCOMPARE(m_server->Requests().size(), 1);
    QCOMPARE(m_prompts.shown, QStringList{QString::fromLatin1(page)});
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT MerchantID FROM MerchantSettings")).toLongLong(), 0);
    QVERIFY(!ServerUpdated());
}

void tst_SettingsSender::registeredIdentifierSurvivesALaterFailure()
{
    TRef<TMerchant> m = m_app->Merchant();
    m->SetID(0);
    m->Save();
    // Registration succeeds, then the second request, UpdateFreight.asp, gets no reply.
    m_server->DropRequest(QStringLiteral("UpdateFreight.asp"));
    TSendSettingsRequest request;
    request.newCredentials = {QStringLiteral("ada.holm"), QStringLiteral("petals9")};
    QCOMPARE(Send(request), TSendOutcome::Failed);
    QCOMPARE(m_prompts.shown.size(), 1);
    // The shown text starts with LangStr(1274) and a space.
    QVERIFY(m_prompts.shown.first().startsWith(LangStr(1274) + u' '));
    // The ID assigned by the successful registration stays in the store although the run failed
    // later.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT MerchantID FROM MerchantSettings")).toLongLong(), 1001);
    QVERIFY(!ServerUpdated());

    // The next send updates that account instead of registering another.
    m_server->ClearRequests();
    // The retry uses the stored ID and answers the login prompt with the credentials just
    // registered.
    request.merchantId = m->ID();
    m_prompts.login = request.newCredentials;
    QCOMPARE(Send(request), TSendOutcome::Sent);
    QCOMPARE(m_server->Requests().first().Action(), QStringLiteral("UpdateSettings"));
    QCOMPARE(m_server->Requests().first().Field("MerchantID"), QStringLiteral("1001"));
}

void tst_SettingsSender::badRegistrationReplyStopsWithAClearError()
{
    TRef<TMerchant> m = m_app->Merchant();
    m->SetID(0);
    m->Save();
    // An OK result with an ID that is not a number makes the send throw instead of returning an
    // outcome.
    m_server->FailRequest(QStringLiteral("UpdateRegistration.asp"), "Result=OK\r\nMerchantID=12x\r\n");
    TSendSettingsRequest request;
    request.newCredentials = {QStringLiteral("ada.holm"), QStringLiteral("petals9")};
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, Send(request));
    QCOMPARE(m_server->Requests().size(), 1);
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT MerchantID FROM MerchantSettings")).toLongLong(), 0);
    QVERIFY(!ServerUpdated());
    // Progress is closed and no request stays running even though Send left by an exception.
    QVERIFY(m_progress.finished);
    QVERIFY(!TServerRequests::RequestInProgress());
}

void tst_SettingsSender::cancelAbortsTheRunningRequest()
{
    // The server holds the promotions reply for 3000 ms, long enough to cancel during it.
    m_server->DelayRequest(QStringLiteral("UpdatePromotions.asp"), 3000);
    // Cancel while the promotion (step 3) is on its way.
    m_progress.onText = [this](int step) {
        if (step == 3)
            QTimer::singleShot(200, [this] { m_progress.Cancel(); });
    };
    TSendSettingsRequest request;
    request.merchantId = 4242;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(Send(request), TSendOutcome::Cancelled);
    // Finishing under 2500 ms shows the held request was aborted rather than waited out for 3000
    // ms.
    QVERIFY(timer.elapsed() < 2500);
    QCOMPARE(Sent(), QStringList({"UpdateSettings", "UpdateFreight.asp", "UpdatePromotions.asp"}));
    QVERIFY(m_prompts.shown.isEmpty());
    QVERIFY(m_messages->shown.isEmpty());
    QVERIFY(!ServerUpdated());
}

void tst_SettingsSender::cancelledLoginSendsNothing()
{
    // An empty login answer stands for a cancelled login prompt.
    m_prompts.login.reset();
    TSendSettingsRequest request;
    request.merchantId = 4242;
    QCOMPARE(Send(request), TSendOutcome::Stopped);
    QVERIFY(m_server->Requests().isEmpty());
    // Unlike a refused registration, progress has started here: the login is asked after the
    // progress opens, and it is still closed on the way out.
    QVERIFY(m_progress.started);
    QVERIFY(m_progress.finished);
}

void tst_SettingsSender::searchSiteSubmission()
{
    TSettingsSender sender(*m_app, *m_requests, m_prompts, m_progress, *m_messages);
    // Search-site submission is a single page with its own progress text and message.
    QCOMPARE(sender.SubmitSiteToSearchSites(), TSendOutcome::Sent);
    QCOMPARE(Sent(), QStringList{"SubmitToSearchSites.asp"});
    QCOMPARE(m_progress.texts, QStringList{LangStr(1267).arg(1).arg(1).arg(LangStr(1264))});
    QCOMPARE(m_messages->shown.first().second, LangStr(1256));
    // No settings went with it: what was unsent stays unsent, and what was
    // sent stays marked so.
    QVERIFY(!ServerUpdated());
    // Marking the settings sent beforehand shows that the submission leaves the flag unchanged.
    m_app->Merchant()->SetServerUpdated(true);
    m_app->Merchant()->Save();
    QCOMPARE(sender.SubmitSiteToSearchSites(), TSendOutcome::Sent);
    QVERIFY(ServerUpdated());

    // A wrong password fails the submission, shows the server page once and keeps the flag unsent.
    m_prompts.login = TServerCredentials{QStringLiteral("fern"), QStringLiteral("wrong")};
    m_app->Merchant()->SetServerUpdated(false);
    m_app->Merchant()->Save();
    QCOMPARE(sender.SubmitSiteToSearchSites(), TSendOutcome::Failed);
    QCOMPARE(m_prompts.shown.size(), 1);
    QVERIFY(!ServerUpdated());
}

void tst_SettingsSender::catalogueAlone()
{
    TSettingsSender sender(*m_app, *m_requests, m_prompts, m_progress, *m_messages);
    // With no login answer the catalogue send stops before any request; with a wrong password it
    // fails and shows the server page.
    m_prompts.login.reset();
    QCOMPARE(sender.SendCatalogue(), TSendOutcome::Stopped);
    QVERIFY(m_server->Requests().isEmpty());

    m_prompts.login = TServerCredentials{QStringLiteral("fern"), QStringLiteral("wrong")};
    QCOMPARE(sender.SendCatalogue(), TSendOutcome::Failed);
    QCOMPARE(m_prompts.shown.size(), 1);
    QVERIFY(m_progress.finished);
}

void tst_SettingsSender::rememberPassword()
{
    TSettingsSender sender(*m_app, *m_requests, m_prompts, m_progress, *m_messages);
    // ID 0 gives a warning with LangStr(1266) and no request.
    QVERIFY(!sender.RememberPassword(0));
    QCOMPARE(m_messages->shown.last(), qMakePair(TMessenger::Kind::Warning, LangStr(1266)));
    QVERIFY(m_server->Requests().isEmpty());

    // A known account makes one request and ends with LangStr(353).
    QVERIFY(sender.RememberPassword(4242));
    QCOMPARE(m_messages->shown.last().second, LangStr(353));
    QCOMPARE(m_server->Requests().size(), 1);

    // An account the server does not know: its page is shown.
    m_app->Merchant()->SetID(9);
    m_app->Merchant()->Save();
    QVERIFY(!sender.RememberPassword(9));
    QCOMPARE(m_prompts.shown.size(), 1);
    QVERIFY(m_prompts.shown.first().contains(QStringLiteral("no account")));
}

// Runs the tests with a core application only, since the sender's prompts and progress are
// scripted.
QTEST_GUILESS_MAIN(tst_SettingsSender)
#include "tst_SettingsSender.moc"
