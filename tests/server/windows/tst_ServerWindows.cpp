/*
 * Drives the secure-server upload windows offscreen against a loopback double of the server, and
 * checks what each path sends, stores and shows. initTestCase starts the double once, gives it an
 * account for merchant 4242 and registers the server windows with the command registry. Before
 * each test, init gives a fresh settings file that points at the double, a new store whose
 * merchant is 4242 with ServerUpdated cleared, a message recorder and an empty request log. Tests
 * open windows through TCommandRegistry with a page number and answer their modal dialogs in
 * WhenShown callbacks. They then compare the double's request count, the stored ServerUpdated flag
 * and the recorded messages.
 */
#include "TTestStore.h"
#include "ServerDialogs.h"
#include "TCommandRegistry.h"
#include "TGlobalResourceManager.h"
#include "TLoopbackWebServer.h"
#include "TMerchant.h"
#include "TSecureServerDouble.h"
#include "TServerWindows.h"
#include "TestSupport.h"
#include "TfrmGetUsernamePassword.h"
#include "TfrmSendToServer.h"
#include "TfrmServerMsg.h"
#include "TfrmShowUpload.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace WindowTestKit;

class tst_ServerWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sendPromptWritesTheWarningSettingAtOnce();
    void closingAsksFirstThenSends_data();
    void closingAsksFirstThenSends();
    void menuRegistersANewAccountWithChosenCredentials();
    void refusedStepShowsTheServerPageWithoutRunningIt();
    void cancelStopsTheSendInTheProgressDialog();
    void passwordReminder();
    void publishedCatalogueIsSentWhenThereIsAnAccount_data();
    void publishedCatalogueIsSentWhenThereIsAnAccount();

private:
    // Reads the flag with SQL from MerchantSettings rather than through TMerchant, so each check
    // sees what was written to the store.
    bool ServerUpdated() const { return m_db->Scalar(QStringLiteral("SELECT ServerUpdated FROM MerchantSettings")).toLongLong() != 0; }

    TTestEnvironment m_env;
    std::unique_ptr<TSecureServerDouble> m_server;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    // Collects the messages shown as pairs of kind and text; the tests compare its shown list
    // against LangStr texts.
    std::unique_ptr<TMessageRecorder> m_messages;
};

void tst_ServerWindows::initTestCase()
{
    m_server = std::make_unique<TSecureServerDouble>(m_env.NewFolder(QStringLiteral("certificates")));
    QVERIFY(m_server->IsListening());
    // The same ID that init stores for the merchant, so a Login with these credentials lets sends
    // under 4242 go through.
    m_server->AddAccount(4242, QStringLiteral("fern"), QStringLiteral("petals"));
    // What main() does at start.
    TServerWindows::RegisterServerWindows();
}

void tst_ServerWindows::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("ServerName"), m_server->Host());
    m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("ServerCAFile"), m_server->CaFile());
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")), TTestStore::Kind::NewWebsite);
    TRef<TMerchant> m = m_app->Merchant();
    m->SetID(4242);
    m->SetServerUpdated(false);
    m->Save();
    m_messages = std::make_unique<TMessageRecorder>();
    // The double outlives each test, so requests from earlier tests would otherwise count in the
    // size checks.
    m_server->ClearRequests();
}

void tst_ServerWindows::cleanup()
{
    // Everything made in init is dropped after each test, so no app, store or recorder state
    // carries into the next one.
    m_messages.reset();
    m_app.reset();
    m_db.reset();
}

void tst_ServerWindows::sendPromptWritesTheWarningSettingAtOnce()
{
    TfrmSendToServer prompt;
    QCOMPARE(prompt.windowTitle(), LangStr(230));
    QCOMPARE(prompt.btnSend->text(), LangStr(294));
    QCOMPARE(prompt.btnLater->text(), LangStr(295));
    QCOMPARE(prompt.chkWarnOff->text(), LangStr(293));
    QVERIFY(prompt.btnSend->isDefault());
    prompt.show();
    // Each click toggles the box, and the setting must already read "1", then "0", with neither
    // button pressed.
    QTest::mouseClick(prompt.chkWarnOff, Qt::LeftButton);
    QCOMPARE(m_app->ReadSetting(QStringLiteral("Settings"), QStringLiteral("ServerUpdateWarnOff")), QStringLiteral("1"));
    QTest::mouseClick(prompt.chkWarnOff, Qt::LeftButton);
    QCOMPARE(m_app->ReadSetting(QStringLiteral("Settings"), QStringLiteral("ServerUpdateWarnOff")), QStringLiteral("0"));
}

void tst_ServerWindows::closingAsksFirstThenSends_data()
{
    // One row answers the prompt with Send, the other with Later.
    QTest::addColumn<bool>("send");
    QTest::newRow("Send") << true;
    QTest::newRow("Later") << false;
}

void tst_ServerWindows::closingAsksFirstThenSends()
{
    QFETCH(bool, send);
    // The callback answers the prompt as soon as it shows, so the Open call below can return.
    WhenShown(QStringLiteral("TfrmSendToServer"), [send](QWidget* w) {
        auto* prompt = static_cast<TfrmSendToServer*>(w);
        (send ? prompt->btnSend : prompt->btnLater)->click();
    });
    // Credentials are primed only where a send follows; Later must reach the server not at all.
    if (send)
        Login(QStringLiteral("fern"), QStringLiteral("petals"));
    // The main window's close rule opens page 1.
    QVERIFY(TCommandRegistry::Instance().Open(QLatin1StringView(WindowNames::SendToServer), nullptr, 1));
    // A full send makes seven requests and Later makes none; the stored flag and the single
    // message follow the same choice.
    QCOMPARE(m_server->Requests().size(), send ? 7 : 0);
    QCOMPARE(ServerUpdated(), send);
    QCOMPARE(m_messages->shown.size(), send ? 1 : 0);
    if (send)
        QCOMPARE(m_messages->shown.first().second, LangStr(870));
    // The busy state must be released on both paths.
    QVERIFY(!TBusyGuard::Busy());
}

void tst_ServerWindows::menuRegistersANewAccountWithChosenCredentials()
{
    TRef<TMerchant> m = m_app->Merchant();
    // With the stored ID at 0 the upload registers a new account, and the double will assign 7001
    // to it.
    m->SetID(0);
    m->Save();
    m_server->SetNextMerchantID(7001);
    QString heading;
    QStringList refusals;
    bool stayedOpen = true;
    WhenShown(QStringLiteral("Login"), [&](QWidget* w) {
        auto* dialog = static_cast<TfrmGetUsernamePassword*>(w);
        heading = dialog->lblPrompt->text();
        QVERIFY(dialog->edtPassword2);
        // A typo in the second password, then a name too short: each said,
        // and the dialog stays until the credentials would work.
        dialog->edtUserName->setText(QStringLiteral("ada.holm"));
        dialog->edtPassword->setText(QStringLiteral("new pass"));
        dialog->edtPassword2->setText(QStringLiteral("new pas"));
        dialog->btnOK->click();
        // After the mismatched second password, the dialog must still be visible with the first
        // password field emptied.
        stayedOpen = stayedOpen && dialog->isVisible() && dialog->edtPassword->text().isEmpty();
        dialog->edtUserName->setText(QStringLiteral("ada"));
        dialog->edtPassword->setText(QStringLiteral("new pass"));
        dialog->edtPassword2->setText(QStringLiteral("new pass"));
        dialog->btnOK->click();
        // The short user name also keeps the dialog open; by now the recorder holds both refusals,
        // which are compared in order below.
        stayedOpen = stayedOpen && dialog->isVisible();
        for (const auto& shown : m_messages->shown)
            refusals.append(shown.second);
        dialog->edtUserName->setText(QStringLiteral("ada.holm"));
        // The long name, with both matching passwords still in place, lets OK go through.
        dialog->btnOK->click();
    });
    // The Merchant menu's upload opens page 0: no prompt, straight to the send.
    QVERIFY(TCommandRegistry::Instance().Open(QLatin1StringView(WindowNames::SendToServer), nullptr, 0));
    QCOMPARE(heading, LangStr(5306));
    QVERIFY(stayedOpen);
    QCOMPARE(refusals, QStringList({LangStr(1416), LangStr(1417)}));
    // Of the seven requests, the first carries the chosen user name and the last already carries
    // the ID the server assigned, which is also stored.
    QCOMPARE(m_server->Requests().size(), 7);
    QCOMPARE(m_server->Requests().first().Field("NewUserName"), QStringLiteral("ada.holm"));
    QCOMPARE(m_server->Requests().last().Field("MerchantID"), QStringLiteral("7001"));
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT MerchantID FROM MerchantSettings")).toLongLong(), 7001);
    QVERIFY(ServerUpdated());
}

void tst_ServerWindows::refusedStepShowsTheServerPageWithoutRunningIt()
{
    TLoopbackWebServer web(m_env.NewFolder(QStringLiteral("web")));
    QVERIFY(web.IsListening());
    // The error page tries several ways to run code or reach the network: a stylesheet, a script,
    // an onload redirect, an image, an iframe and a link. All of them point at the loopback web
    // server, whose log is checked at the end.
    const QString page = QStringLiteral(
        "<html><head><title>Error</title><link rel=\"stylesheet\" href=\"%1\">"
        "<script>document.write('SCRIPT RAN')</script></head>"
        "<body onload=\"location='%2'\"><h1>Freight table refused</h1><img src=\"%3\">"
        "<iframe src=\"%4\"></iframe><a href=\"%5\">more</a></body></html>")
        .arg(web.Url(QStringLiteral("/style.css")).toString(), web.Url(QStringLiteral("/moved")).toString(),
             web.Url(QStringLiteral("/pixel.gif")).toString(), web.Url(QStringLiteral("/frame.htm")).toString(),
             web.Url(QStringLiteral("/link.htm")).toString());
    // The freight step answers with status 500 and this page as its body.
    m_server->FailRequest(QStringLiteral("UpdateFreight.asp"), page.toUtf8(), 500);
    Login(QStringLiteral("fern"), QStringLiteral("petals"));
    QString shown;
    QString title;
    WhenShown(QStringLiteral("TfrmServerMsg"), [&](QWidget* w) {
        auto* message = static_cast<TfrmServerMsg*>(w);
        title = message->windowTitle();
        // toPlainText gives the rendered text, so a script that ran would show its output here.
        shown = message->WebBrowser1->toPlainText();
        // A click on the link goes nowhere either.
        message->WebBrowser1->setSource(QUrl(web.Url(QStringLiteral("/link.htm"))));
        // The wait gives any fetch triggered by setSource time to reach the web server before the
        // OK click.
        QTest::qWait(300);
        message->btnOK->click();
    });
    // A null parent and a request with only the merchant ID set; the outcome must be Failed.
    QCOMPARE(TServerWindows::SendSettingsToServer(nullptr, TSendSettingsRequest{4242, {}, {}}), TSendOutcome::Failed);
    QCOMPARE(title, LangStr(429));
    QVERIFY2(shown.contains(QStringLiteral("Freight table refused")), qPrintable(shown));
    QVERIFY(!shown.contains(QStringLiteral("SCRIPT RAN")));
    // Two requests reached the double, the second being the refused freight step; nothing after
    // the refusal is sent.
    QCOMPARE(m_server->Requests().size(), 2);
    QVERIFY(!ServerUpdated());
    // A further wait lets any late fetch from the message window arrive before the web server's
    // log is checked empty.
    QTest::qWait(200);
    QVERIFY(web.Requests().isEmpty());
}

void tst_ServerWindows::cancelStopsTheSendInTheProgressDialog()
{
    // The freight step is held for 4 s, so a cancel made during it must end the send well before
    // that.
    m_server->DelayRequest(QStringLiteral("UpdateFreight.asp"), 4000);
    Login(QStringLiteral("fern"), QStringLiteral("petals"));
    QString caption;
    int maximum = 0;
    // The caption and bar maximum are captured while the dialog is up, for the checks after the
    // call returns.
    WhenShown(QStringLiteral("TfrmShowUpload"), [&](QWidget* w) {
        auto* progress = static_cast<TfrmShowUpload*>(w);
        caption = progress->windowTitle();
        maximum = progress->pbProgress->maximum();
        // Once the freight is on its way.
        QTimer::singleShot(600, progress->btnCancel, [progress] { progress->btnCancel->click(); });
    });
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(TServerWindows::SendSettingsToServer(nullptr, TSendSettingsRequest{4242, {}, {}}), TSendOutcome::Cancelled);
    // Under 3.5 s shows that the cancel cut the held request short instead of waiting out its 4 s.
    QVERIFY(timer.elapsed() < 3500);
    QCOMPARE(caption, LangStr(430));
    // The bar runs over the seven steps that a full send makes.
    QCOMPARE(maximum, 7);
    // Two requests: the one before freight and the held freight step itself.
    QCOMPARE(m_server->Requests().size(), 2);
    QVERIFY(m_messages->shown.isEmpty());
    QVERIFY(!ServerUpdated());
    QVERIFY(!TBusyGuard::Busy());
    // Beyond the recorder's empty list, no server message window may be left visible after Cancel.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!(w->isVisible() && w->objectName() == QLatin1StringView("TfrmServerMsg")), "a message was shown after Cancel");
}

void tst_ServerWindows::passwordReminder()
{
    // The settings sent by the tests before carried no e-mail address; the
    // server mails reminders only to one.
    m_server->AddAccount(4242, QStringLiteral("fern"), QStringLiteral("petals"));
    // ID 0 is turned down with a message before any request; 4242 then makes exactly one request
    // and gets the reminder message.
    QVERIFY(!TServerWindows::RememberPassword(nullptr, 0));
    QCOMPARE(m_messages->shown.last().second, LangStr(1266));
    QVERIFY(TServerWindows::RememberPassword(nullptr, 4242));
    QCOMPARE(m_messages->shown.last().second, LangStr(353));
    QCOMPARE(m_server->Requests().size(), 1);
}

void tst_ServerWindows::publishedCatalogueIsSentWhenThereIsAnAccount_data()
{
    QTest::addColumn<quint32>("merchantId");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("warning"); // 5308 when the server did not take it
    // Columns: stored merchant ID, password given to Login, expected request count, and expected
    // warning or 0.
    QTest::newRow("account") << 4242u << "petals" << 1 << 0;
    // A wrong password still makes the one request, and the refusal comes back as a warning.
    QTest::newRow("password typed wrong") << 4242u << "petal" << 1 << 5308;
    // Registering sends the catalogue with the rest of the settings.
    QTest::newRow("no account yet") << 0u << "petals" << 0 << 0;
}

void tst_ServerWindows::publishedCatalogueIsSentWhenThereIsAnAccount()
{
    QFETCH(quint32, merchantId);
    QFETCH(QString, password);
    QFETCH(int, requests);
    QFETCH(int, warning);
    TRef<TMerchant> m = m_app->Merchant();
    m->SetID(merchantId);
    m->Save();
    // Login is primed only where a request is expected.
    if (requests)
        Login(QStringLiteral("fern"), password);
    // Only a password that does not start with "petals" expects a server message window; accepting
    // it lets Open return.
    if (!password.startsWith(QStringLiteral("petals")))
        WhenShown(QStringLiteral("TfrmServerMsg"), [](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    // What the upload window opens after a successful upload.
    QVERIFY(TCommandRegistry::Instance().Open(QLatin1StringView(WindowNames::SendToServer), nullptr, 2));
    QCOMPARE(m_server->Requests().size(), requests);
    if (requests)
        QCOMPARE(m_server->Requests().first().page, QStringLiteral("UpdateCatalogue.asp"));
    if (warning)
        QCOMPARE(m_messages->shown.last(), qMakePair(TMessenger::Kind::Warning, LangStr(warning)));
    else
        QVERIFY(m_messages->shown.isEmpty());
    QVERIFY(!TBusyGuard::Busy());
}

QTEST_MAIN(tst_ServerWindows)
#include "tst_ServerWindows.moc"
