// The marketing window and its counter site dialog, driven offscreen through
// the command registry as the home page opens them, with the search-site
// submission sent to the test double of the secure server on loopback.

#include "ServerDialogs.h"
#include "TCommandRegistry.h"
#include "TCustomerWindows.h"
#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TSecureServerDouble.h"
#include "TTestStore.h"
#include "TdmMarketing.h"
#include "TestSupport.h"
#include "TfrmCounter.h"
#include "TfrmMarketing.h"
#include "WindowTestKit.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

using namespace WindowTestKit;

// Receives the addresses the program asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // The same object handles all four schemes; the destructor removes the handlers so
    // QDesktopServices keeps no pointer to a destroyed catcher.
    UrlCatcher()
    {
        for (const char* scheme : {"http", "https", "javascript", "file"})
            QDesktopServices::setUrlHandler(QLatin1StringView(scheme), this, "Open");
    }
    ~UrlCatcher() override
    {
        for (const char* scheme : {"http", "https", "javascript", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1StringView(scheme));
    }

public slots:
    // Stored as strings, so tests compare them with plain text.
    void Open(const QUrl& url) { opened.append(url.toString()); }

public:
    QStringList opened;
};

// Each test gets a fresh common database, settings file and store, while the secure server double
// and its account last the whole run.
class tst_MarketingWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void homePageCommandsOpenTheirPage_data();
    void homePageCommandsOpenTheirPage();
    void listsInTableOrderAndTheSelectionShowsItsRow();
    void emptyBannerTableSelectsNothing();
    void counterEditingOnlyWithDebugOn_data();
    void counterEditingOnlyWithDebugOn();
    void addSiteOkAndCancelThenDelete();
    void submissionPageOverHttps();
    void autoSubmitWithTheDetailsGoesStraightToTheLogin();
    void autoSubmitWithoutTheDetailsAsksFirst_data();
    void autoSubmitWithoutTheDetailsAsksFirst();
    void refusedOrImpossibleSubmissionSaysSoAndTheWindowGoesOn_data();
    void refusedOrImpossibleSubmissionSaysSoAndTheWindowGoesOn();
    void closingStoresTheMemos_data();
    void closingStoresTheMemos();

private:
    // Reads one MerchantSettings column as text; the column name goes straight into the SQL, and
    // callers pass fixed names.
    QString Stored(const char* column) const
    {
        return m_db->Scalar(QStringLiteral("SELECT %1 FROM MerchantSettings").arg(QLatin1StringView(column))).toString();
    }
    static QStringList Names(const QListWidget* list);

    TTestEnvironment m_env;
    std::unique_ptr<TSecureServerDouble> m_server;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    std::unique_ptr<TMessageRecorder> m_messages;
};

void tst_MarketingWindows::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    // The double keeps its certificates in a temporary folder and takes an account whose id
    // matches the merchant id set in init.
    m_server = std::make_unique<TSecureServerDouble>(m_env.NewFolder(QStringLiteral("certificates")));
    QVERIFY(m_server->IsListening());
    m_server->AddAccount(4242, QStringLiteral("fern"), QStringLiteral("petals"));
    // What main() does at start.
    TCustomerWindows::RegisterCustomerWindows();
}

void tst_MarketingWindows::init()
{
    // The common database and settings file are removed so that counters, Debug and ServerName
    // from one test do not reach the next.
    QDir(m_env.Home() + QStringLiteral("/CommonDB")).removeRecursively();
    QFile::remove(m_env.SettingsFile());
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    // Points the program at the double and its CA file; some tests overwrite ServerName later.
    m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("ServerName"), m_server->Host());
    m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("ServerCAFile"), m_server->CaFile());
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")), TTestStore::Kind::NewWebsite);
    TRef<TMerchant> m = m_app->Merchant();
    m->SetID(4242);
    m->SetContactName(QStringLiteral("Maren Ashcombe"));
    m->SetEmailAddress(QStringLiteral("maren@fern.example"));
    m->SetWebPage(QStringLiteral("https://fern.example/"));
    m->SetKeywordsMetaTags(QStringLiteral("ferns, fronds"));
    // Kept false and checked after each submission to show that no settings were sent.
    m->SetServerUpdated(false);
    m->Save();
    m_messages = std::make_unique<TMessageRecorder>();
    // Cleared so each test counts only its own requests.
    m_server->ClearRequests();
}

void tst_MarketingWindows::cleanup()
{
    // One test registers this command; it is unregistered after every test so that registration
    // cannot outlive it.
    TCommandRegistry::Instance().Unregister(QLatin1StringView(WindowNames::MerchantSettings));
    m_messages.reset();
    m_app.reset();
    m_db.reset();
}

QStringList tst_MarketingWindows::Names(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names.append(list->item(i)->text());
    return names;
}

void tst_MarketingWindows::homePageCommandsOpenTheirPage_data()
{
    // page is the argument the command is opened with, shown the object name of the visible page,
    // and button the picture button expected checked.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("button");
    QTest::newRow("keyword") << 0 << "tsKeywords" << "btnKeywords";
    QTest::newRow("search") << 1 << "tsSearchEngines" << "btnSearchEngines";
    QTest::newRow("banner") << 2 << "tsBanner" << "btnBanner";
    QTest::newRow("counter") << 3 << "tsCounter" << "btnCounter";
}

void tst_MarketingWindows::homePageCommandsOpenTheirPage()
{
    QFETCH(int, page);
    QFETCH(QString, shown);
    QFETCH(QString, button);
    QString current;
    bool checked = false;
    // The window is opened through the registry and blocks there, so the callback checks it and
    // closes it.
    WhenShown(QStringLiteral("TfrmMarketing"), [&](QWidget* w) {
        auto* window = static_cast<TfrmMarketing*>(w);
        current = window->nbPages->currentWidget()->objectName();
        checked = window->findChild<QToolButton*>(button)->isChecked();
        // Another picture button takes its page.
        QToolButton* other = page == 0 ? window->btnCounter : window->btnKeywords;
        other->click();
        QCOMPARE(window->Page(), page == 0 ? 3 : 0);
        window->btnClose->click();
    });
    QVERIFY(TCommandRegistry::Instance().Open(QLatin1StringView(WindowNames::Marketing), nullptr, page));
    QCOMPARE(current, shown);
    QVERIFY(checked);
}

void tst_MarketingWindows::listsInTableOrderAndTheSelectionShowsItsRow()
{
    TdmMarketing marketing(*m_app->CommonDatabase());
    // Two services of one name, and one whose address is no web address.
    marketing.AddCounter({-1, QStringLiteral("Tally"), QStringLiteral("https://one.tally.example/"), QStringLiteral("First")});
    marketing.AddCounter({-1, QStringLiteral("Tally"), QStringLiteral("https://two.tally.example/"), QStringLiteral("Second")});
    marketing.AddCounter({-1, QStringLiteral("Sly"), QStringLiteral("javascript:alert(1)"), QStringLiteral("<b>not bold</b>")});
    UrlCatcher catcher;
    TfrmMarketing window(nullptr);
    window.show();

    const QList<TMarketingEntry> engines = marketing.Entries(TMarketingList::SearchEngines);
    QStringList names;
    for (const TMarketingEntry& e : engines)
        names.append(e.name);
    // The list shows the entries in the order Entries returns them.
    QCOMPARE(Names(window.lstSearchEngines), names);
    QCOMPARE(window.lstSearchEngines->currentRow(), 0);
    // The URL label holds the address HTML-escaped.
    QVERIFY(window.lblEngineURL->text().contains(engines.first().url.toHtmlEscaped()));
    QCOMPARE(window.lblEngineDescription->text(), engines.first().description);
    window.lstSearchEngines->setCurrentRow(2);
    QVERIFY(window.lblEngineURL->text().contains(engines.at(2).url.toHtmlEscaped()));
    QCOMPARE(window.lblEngineDescription->text(), engines.at(2).description);
    // Any link text opens the selected entry's address.
    emit window.lblEngineURL->linkActivated(QStringLiteral("entry"));
    QCOMPARE(catcher.opened, QStringList{QUrl(engines.at(2).url).toString()});

    const QList<TMarketingEntry> banners = marketing.Entries(TMarketingList::BannerPrograms);
    QCOMPARE(Names(window.lstBanners).size(), banners.size());
    QCOMPARE(window.lstBanners->currentRow(), 0);
    QCOMPARE(window.lblBannerDescription->text(), banners.first().description);

    const int count = window.lstCounters->count();
    // The three added counters come last in the order added, and the two with one name stay
    // separate rows.
    QCOMPARE(Names(window.lstCounters).mid(count - 3), (QStringList{"Tally", "Tally", "Sly"}));
    // The second of the same-named rows shows its own description and opens its own address, so
    // rows are told apart by position, not name.
    window.lstCounters->setCurrentRow(count - 2);
    QCOMPARE(window.lblCounterDescription->text(), QStringLiteral("Second"));
    emit window.lblCounterURL->linkActivated(QStringLiteral("entry"));
    QCOMPARE(catcher.opened.constLast(), QStringLiteral("https://two.tally.example/"));
    // For the javascript entry the description is plain text, so the markup shows literally, and
    // activating opens nothing: two URLs stay and LangStr(5987) is shown.
    window.lstCounters->setCurrentRow(count - 1);
    QCOMPARE(window.lblCounterDescription->text(), QStringLiteral("<b>not bold</b>"));
    QCOMPARE(window.lblCounterDescription->textFormat(), Qt::PlainText);
    emit window.lblCounterURL->linkActivated(QStringLiteral("entry"));
    QCOMPARE(catcher.opened.size(), 2);
    QCOMPARE(m_messages->shown.constLast().second, LangStr(5987));
    window.close();
}

void tst_MarketingWindows::emptyBannerTableSelectsNothing()
{
    // With the banner table empty, nothing is selected (row -1), both labels stay empty and
    // activating opens nothing.
    m_app->CommonDatabase()->Exec(QStringLiteral("DELETE FROM BannerPrograms"));
    UrlCatcher catcher;
    TfrmMarketing window(nullptr);
    window.SetPage(TfrmMarketing::BannerPage);
    window.show();
    QCOMPARE(window.lstBanners->count(), 0);
    QCOMPARE(window.lstBanners->currentRow(), -1);
    QVERIFY(window.lblBannerURL->text().isEmpty());
    QVERIFY(window.lblBannerDescription->text().isEmpty());
    emit window.lblBannerURL->linkActivated(QStringLiteral("entry"));
    QVERIFY(catcher.opened.isEmpty());
    // The other lists are filled as ever.
    QVERIFY(window.lstSearchEngines->count() > 0);
    window.close();
}

void tst_MarketingWindows::counterEditingOnlyWithDebugOn_data()
{
    QTest::addColumn<QString>("debug"); // null: no value
    QTest::addColumn<bool>("shown");
    QTest::newRow("no value") << QString() << false;
    QTest::newRow("on") << "on" << true;
    QTest::newRow("off") << "off" << false;
}

void tst_MarketingWindows::counterEditingOnlyWithDebugOn()
{
    QFETCH(QString, debug);
    QFETCH(bool, shown);
    // A null debug value writes nothing, and so behaves like "off".
    if (!debug.isNull())
        m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("Debug"), debug);
    TfrmMarketing window(nullptr);
    window.SetPage(TfrmMarketing::CounterPage);
    window.show();
    QCOMPARE(window.btnAddSite->isVisible(), shown);
    QCOMPARE(window.btnDeleteSite->isVisible(), shown);
    window.close();
}

void tst_MarketingWindows::addSiteOkAndCancelThenDelete()
{
    // Debug on shows the add and delete buttons.
    m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("Debug"), QStringLiteral("on"));
    TfrmMarketing window(nullptr);
    window.SetPage(TfrmMarketing::CounterPage);
    window.show();
    const QStringList before = Names(window.lstCounters);

    // Cancel: nothing is added, whatever was typed.
    WhenShown(QStringLiteral("TfrmCounter"), [](QWidget* w) {
        auto* dialog = static_cast<TfrmCounter*>(w);
        dialog->edtName->setText(QStringLiteral("Dropped"));
        dialog->btnCancel->click();
    });
    window.btnAddSite->click();
    QCOMPARE(Names(window.lstCounters), before);

    // OK without a name is refused and the dialog stays; with one, the row
    // is added at the end and selected.
    bool stayed = false;
    WhenShown(QStringLiteral("TfrmCounter"), [&](QWidget* w) {
        auto* dialog = static_cast<TfrmCounter*>(w);
        dialog->btnOK->click();
        // Recorded after the first OK, which is refused with LangStr(5989) because the name is
        // empty.
        stayed = dialog->isVisible();
        dialog->edtName->setText(QStringLiteral("Tally & Co"));
        dialog->edtURL->setText(QStringLiteral("https://tally.example/?a=1&b=2"));
        dialog->edtDescription->setText(QStringLiteral("Counts visits"));
        dialog->btnOK->click();
    });
    window.btnAddSite->click();
    QVERIFY(stayed);
    QCOMPARE(m_messages->shown.constLast().second, LangStr(5989));
    QCOMPARE(Names(window.lstCounters), before + QStringList{"Tally & Co"});
    QCOMPARE(window.lstCounters->currentRow(), before.size());
    // The label escapes & as &amp;, while the database keeps the address as typed.
    QVERIFY(window.lblCounterURL->text().contains(QStringLiteral("https://tally.example/?a=1&amp;b=2")));
    QCOMPARE(window.lblCounterDescription->text(), QStringLiteral("Counts visits"));
    QCOMPARE(m_app->CommonDatabase()->Scalar(QStringLiteral("SELECT URL FROM counter WHERE Name = 'Tally & Co'")).toString(),
             QStringLiteral("https://tally.example/?a=1&b=2"));

    // Delete takes the selected row, without asking.
    window.lstCounters->setCurrentRow(0);
    window.btnDeleteSite->click();
    QCOMPARE(Names(window.lstCounters), before.mid(1) + QStringList{"Tally & Co"});
    QVERIFY(m_messages->asked.isEmpty());
    QCOMPARE(window.lstCounters->currentRow(), 0);
    window.close();
}

void tst_MarketingWindows::submissionPageOverHttps()
{
    m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("ServerName"), QStringLiteral("http://secure.example:8443/admin/"));
    UrlCatcher catcher;
    TfrmMarketing window(nullptr);
    window.SetPage(TfrmMarketing::SearchEnginesPage);
    window.show();
    emit window.lblSubmitLink->linkActivated(QStringLiteral("submit"));
    QCOMPARE(catcher.opened, QStringList{"https://secure.example:8443/MerchantAdmin/SearchEngine.asp"});

    // With no server name, nothing opens and LangStr(5988) is shown.
    m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("ServerName"), QString());
    emit window.lblSubmitLink->linkActivated(QStringLiteral("submit"));
    QCOMPARE(catcher.opened.size(), 1);
    QCOMPARE(m_messages->shown.constLast().second, LangStr(5988));
    window.close();
}

void tst_MarketingWindows::autoSubmitWithTheDetailsGoesStraightToTheLogin()
{
    TfrmMarketing window(nullptr);
    window.SetPage(TfrmMarketing::SearchEnginesPage);
    window.show();
    // The login answer is set up before the click that needs it.
    Login(QStringLiteral("fern"), QStringLiteral("petals"));
    window.btnAutoSubmit->click();
    QVERIFY(m_messages->asked.isEmpty());
    // One request to SubmitToSearchSites.asp carrying the account's user name, followed by
    // LangStr(1256).
    QCOMPARE(m_server->Requests().size(), 1);
    QCOMPARE(m_server->Requests().first().page, QStringLiteral("SubmitToSearchSites.asp"));
    QCOMPARE(m_server->Requests().first().Field("UserName"), QStringLiteral("fern"));
    QVERIFY(!m_messages->shown.isEmpty());
    QCOMPARE(m_messages->shown.constLast().second, LangStr(1256));
    // No settings were sent: the offer to send them stays.
    QCOMPARE(Stored("ServerUpdated"), QStringLiteral("0"));
    window.close();
}

void tst_MarketingWindows::autoSubmitWithoutTheDetailsAsksFirst_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<bool>("yes");
    QTest::newRow("contact, No") << "ContactName" << false;
    QTest::newRow("e-mail, No") << "EmailAddress" << false;
    QTest::newRow("web address, Yes") << "MainURL" << true;
}

void tst_MarketingWindows::autoSubmitWithoutTheDetailsAsksFirst()
{
    QFETCH(QString, missing);
    QFETCH(bool, yes);
    // The column is set to a single space, which the window still treats as missing, as the
    // question below shows.
    m_db->Exec(QStringLiteral("UPDATE MerchantSettings SET %1 = ' '").arg(missing));
    QList<int> settingsOpened;
    // Stands in for the merchant settings window: it records the page, checks nothing was sent
    // yet, then fills the missing detail and the keywords.
    TCommandRegistry::Instance().Register(QLatin1StringView(WindowNames::MerchantSettings), [&](QWidget*, int page) {
        // The merchant fills the details in, and the keywords with them.
        settingsOpened.append(page);
        QVERIFY(m_server->Requests().isEmpty());
        TRef<TMerchant> m = m_app->Merchant();
        if (missing == QLatin1StringView("ContactName"))
            m->SetContactName(QStringLiteral("Maren"));
        else if (missing == QLatin1StringView("EmailAddress"))
            m->SetEmailAddress(QStringLiteral("maren@fern.example"));
        else
            m->SetWebPage(QStringLiteral("https://fern.example/"));
        m->SetKeywordsMetaTags(QStringLiteral("from the settings"));
        m->Save();
    });
    // The answer to the LangStr(896) question.
    m_messages->answers = {yes};
    TfrmMarketing window(nullptr);
    window.SetPage(TfrmMarketing::SearchEnginesPage);
    window.show();
    if (yes)
        Login(QStringLiteral("fern"), QStringLiteral("petals"));
    window.btnAutoSubmit->click();
    QCOMPARE(m_messages->asked, QStringList{LangStr(896)});
    // Yes opens the settings on page 0 and then submits; No opens nothing and sends nothing.
    QCOMPARE(settingsOpened, yes ? QList<int>{0} : QList<int>());
    QCOMPARE(m_server->Requests().size(), yes ? 1 : 0);
    if (yes) {
        QCOMPARE(m_server->Requests().first().page, QStringLiteral("SubmitToSearchSites.asp"));
        // The keywords memo shows the value saved while the settings window was open.
        QCOMPARE(window.memKeywords->toPlainText(), QStringLiteral("from the settings"));
    }
    QCOMPARE(Stored("ServerUpdated"), QStringLiteral("0"));
    window.close();
    // The window changed no memo, so the settings window's keywords stand.
    QCOMPARE(Stored("KeywordsMetatags"), yes ? QStringLiteral("from the settings") : QStringLiteral("ferns, fronds"));
}

void tst_MarketingWindows::refusedOrImpossibleSubmissionSaysSoAndTheWindowGoesOn_data()
{
    // An empty password means the login dialog is rejected instead.
    QTest::addColumn<QString>("password"); // empty: the login is cancelled
    QTest::addColumn<bool>("serverSet");
    QTest::newRow("password typed wrong") << "petal" << true;
    QTest::newRow("login cancelled") << "" << true;
    QTest::newRow("no server set") << "petals" << false;
}

void tst_MarketingWindows::refusedOrImpossibleSubmissionSaysSoAndTheWindowGoesOn()
{
    QFETCH(QString, password);
    QFETCH(bool, serverSet);
    if (!serverSet)
        m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("ServerName"), QString());
    TfrmMarketing window(nullptr);
    window.SetPage(TfrmMarketing::SearchEnginesPage);
    window.show();
    bool serverMessage = false;
    bool loginShown = false;
    if (!serverSet) {
        // Without a server no login should appear; the callback only records whether one did.
        WhenShown(QStringLiteral("Login"), [&loginShown](QWidget* w) {
            loginShown = true;
            static_cast<QDialog*>(w)->reject();
        });
    } else if (password.isEmpty()) {
        WhenShown(QStringLiteral("Login"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    } else if (serverSet) {
        // The wrong password reaches the server, whose refusal is shown in TfrmServerMsg and
        // accepted.
        Login(QStringLiteral("fern"), password);
        WhenShown(QStringLiteral("TfrmServerMsg"), [&serverMessage](QWidget* w) {
            serverMessage = true;
            static_cast<QDialog*>(w)->accept();
        });
    }
    window.btnAutoSubmit->click();
    // A request is made only in the wrong-password row.
    QCOMPARE(m_server->Requests().size(), password == QLatin1StringView("petal") ? 1 : 0);
    QCOMPARE(serverMessage, password == QLatin1StringView("petal"));
    QVERIFY(!loginShown);
    if (!serverSet)
        QCOMPARE(m_messages->shown.constLast().second, LangStr(5988));
    // LangStr(1256), the message that follows a successful submission, appears in no row.
    for (const auto& shown : std::as_const(m_messages->shown))
        QVERIFY(shown.second != LangStr(1256));
    QCOMPARE(Stored("ServerUpdated"), QStringLiteral("0"));
    // The window is still there, and its memos still close into the store.
    QVERIFY(window.isVisible());
    window.memBannerText->setPlainText(QStringLiteral("<b>after</b>"));
    // Marked modified after setPlainText, as typing would, before the close that stores it.
    window.memBannerText->document()->setModified(true);
    window.btnClose->click();
    QCOMPARE(Stored("BannerText"), QStringLiteral("<b>after</b>"));
}

void tst_MarketingWindows::closingStoresTheMemos_data()
{
    // The memos are stored whether the window is closed by its button or by Esc.
    QTest::addColumn<bool>("escape");
    QTest::newRow("Close") << false;
    QTest::newRow("Esc") << true;
}

void tst_MarketingWindows::closingStoresTheMemos()
{
    QFETCH(bool, escape);
    TfrmMarketing window(nullptr);
    window.show();
    QCOMPARE(window.memKeywords->toPlainText(), QStringLiteral("ferns, fronds"));
    // The cursor goes to the end so the typed text is appended to the stored keywords.
    window.memKeywords->moveCursor(QTextCursor::End);
    QTest::keyClicks(window.memKeywords, QStringLiteral(", mosses"));
    QTest::keyClicks(window.memBriefDesc, QStringLiteral("Ferns for shady gardens"));
    window.SetPage(TfrmMarketing::BannerPage);
    const QString banner = QStringLiteral("<a href=\"https://swap.example/?id=7&x=1\"><img src=\"https://swap.example/7.gif\"></a>");
    window.memBannerText->setPlainText(banner);
    window.memBannerText->document()->setModified(true);
    window.SetPage(TfrmMarketing::CounterPage);
    QTest::keyClicks(window.memCounterText, QStringLiteral("<img src=\"https://count.example/c.gif\">"));
    if (escape)
        QTest::keyClick(&window, Qt::Key_Escape);
    else
        window.btnClose->click();
    QVERIFY(!window.isVisible());
    QCOMPARE(Stored("KeywordsMetatags"), QStringLiteral("ferns, fronds, mosses"));
    QCOMPARE(Stored("BriefMerchantDesc"), QStringLiteral("Ferns for shady gardens"));
    QCOMPARE(Stored("BannerText"), banner);
    QCOMPARE(Stored("CounterText"), QStringLiteral("<img src=\"https://count.example/c.gif\">"));
    // The merchant's other settings are as they were.
    QCOMPARE(Stored("ContactName"), QStringLiteral("Maren Ashcombe"));
}

QTEST_MAIN(tst_MarketingWindows)
#include "tst_MarketingWindows.moc"
