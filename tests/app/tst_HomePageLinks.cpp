// Every link of the home page, dispatched as the main window dispatches it, to
// the real windows the program registers at start: each opens modally over the
// main window at its page, or says that the feature is not there. And an error
// raised in a handler of any of them is shown, and the program goes on.

#include "EQuorvisError.h"
#include "TApp.h"
#include "TCatalogueWindows.h"
#include "TCheckoutWindows.h"
#include "TCommandRegistry.h"
#include "TCustomerWindows.h"
#include "TGlobalResourceManager.h"
#include "TGuardedApplication.h"
#include "THomePageDispatch.h"
#include "TOrdersWindows.h"
#include "TProgramFolders.h"
#include "TPublishingWindows.h"
#include "TServerWindows.h"
#include "TShellState.h"
#include "TSiteGenWindows.h"
#include "TStoreRecordClasses.h"
#include "TTestStore.h"
#include "TUtilitiesWindows.h"
#include "TestSupport.h"
#include "TfrmMain.h"
#include "TfrmSelectSite.h"
#include "WindowTestKit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

#include <map>
#include <memory>
#include <stdexcept>

using namespace WindowTestKit;

namespace {

// What a window shows when a link opens it: its caption, the widget that
// holds its pages with the name of each page (an empty name: the page has
// none of its own), and the button that closes it.
struct TWindowExpectation
{
    int title = 0;
    const char* pages = nullptr;
    QStringList pageNames;
    const char* close = "btnClose";
};

const std::map<QString, TWindowExpectation>& Expectations()
{
    namespace W = WindowNames;
    static const std::map<QString, TWindowExpectation> windows = {
        {W::SelectSite, {0, nullptr, {}, "btnCancel"}},
        {W::MerchantSettings, {724, "PageControl1", {"tabMerchantDetail", "tabWebsiteSettings", "tabSecureServer"}, "btnClose1"}},
        {W::Categories, {5629, "PageControl1", {"tabProducts", "tabPromotions", "tabFreight"}, "btnClose"}},
        {W::CustomerList, {5720, "nbPages", {"pgCustomer", "pgEmail", ""}, "btnClose"}},
        {W::Orders, {334, nullptr, {}, "btnClose"}},
        {W::SiteGeneration, {479, "PageControl1", {"tsWebPages", "tsGenerate", "tsUpload"}, "btnClose1"}},
        {W::ImageResizer, {5900, nullptr, {}, "btnClose"}},
        {W::ModifyCheckout, {1235, "PageControl1", {"tsCart", "tsPayment", "tsCheckout", "tsWorkflow", "tsFreight"}, "btnClose1"}},
        {W::Marketing, {5970, "nbPages", {"tsKeywords", "tsSearchEngines", "tsBanner", "tsCounter"}, "btnClose"}},
    };
    return windows;
}

int CurrentPage(QWidget* pages)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(pages))
        return tabs->currentIndex();
    if (auto* stack = qobject_cast<QStackedWidget*>(pages))
        return stack->currentIndex();
    return -1;
}

QString CurrentPageName(QWidget* pages)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(pages))
        return tabs->currentWidget()->objectName();
    if (auto* stack = qobject_cast<QStackedWidget*>(pages))
        return stack->currentWidget()->objectName();
    return QString();
}

} // namespace

// Stands in for the desktop's web browser: it writes down what would have been opened.
class TOpenedAddresses : public QObject
{
    Q_OBJECT

public:
    QStringList opened;

public slots:
    void Open(const QUrl& url) { opened.append(url.toString()); }
};

class tst_HomePageLinks : public QObject
{
    Q_OBJECT

public:
    static void initMain() { PrepareBrowserEnvironment(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void everyLinkOpensItsWindowAtItsPage_data();
    void everyLinkOpensItsWindowAtItsPage();
    void mailServerSetupMenuOpensItsWindow();
    void errorInAnyWindowsHandlerIsShownAndTheProgramGoesOn_data();
    void errorInAnyWindowsHandlerIsShownAndTheProgramGoesOn();
    void windowThatFailsToOpenIsShownAndTheProgramGoesOn();

private:
    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::unique_ptr<TMessageRecorder> m_messages;
    std::unique_ptr<TfrmMain> m_main;
    TOpenedAddresses m_addresses;
};

void tst_HomePageLinks::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    m_messages = std::make_unique<TMessageRecorder>();
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    TGlobalResourceManager::Instance().SetLanguage(3081);
    QVERIFY2(!LangStr(441).isEmpty(), "the shipped language library is needed");
    TProgramFolders::Seed();
    RegisterStoreRecordClasses();
    TShellState::SetSampleStore(false);

    // A copy of the sample store, so that every window has something to show.
    const QString store = m_env.NewFolder(QStringLiteral("WebSites/Website1"));
    QVERIFY(TTestStore::CopySample(store));
    QVERIFY(OpenStoreDatabase(store));

    // What main() does at start.
    TfrmSelectSite::Register(false);
    RegisterPublishingWindows();
    TServerWindows::RegisterServerWindows();
    TSiteGenWindows::RegisterSiteGenWindows();
    TCatalogueWindows::RegisterCatalogueWindows();
    TCustomerWindows::RegisterCustomerWindows();
    TOrdersWindows::RegisterOrdersWindows();
    TCheckoutWindows::RegisterCheckoutWindows();
    TUtilitiesWindows::RegisterUtilitiesWindows();

    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_addresses, "Open");
    m_main = std::make_unique<TfrmMain>();
}

void tst_HomePageLinks::cleanupTestCase()
{
    m_main.reset();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    TCommandRegistry::Instance().Clear();
    m_app.reset();
    m_messages.reset();
}

void tst_HomePageLinks::init()
{
    m_messages->shown.clear();
    m_addresses.opened.clear();
}

void tst_HomePageLinks::everyLinkOpensItsWindowAtItsPage_data()
{
    QTest::addColumn<QString>("keyword");
    for (const THomePageCommand& command : THomePageDispatch::Commands())
        QTest::newRow(qPrintable(command.keyword)) << command.keyword;
}

void tst_HomePageLinks::everyLinkOpensItsWindowAtItsPage()
{
    QFETCH(QString, keyword);
    // The link as the home page has it, dispatched as the main window dispatches it.
    const QUrl link = HomePageLink(keyword);
    QVERIFY2(!link.isEmpty(), "the home page has no such link");
    const THomePageCommand* command = THomePageDispatch::Match(link);
    QVERIFY(command);
    QCOMPARE(command->keyword, keyword);

    if (command->kind == THomePageCommand::Kind::WebAddress) {
        m_main->RunCommand(*command);
        QCOMPARE(m_addresses.opened, QStringList{command->target});
        QVERIFY(m_messages->shown.isEmpty());
        return;
    }

    const QString window = command->kind == THomePageCommand::Kind::OpenWebsite ? QString::fromLatin1(WindowNames::SelectSite)
                                                                                 : command->target;
    const auto expected = Expectations().find(window);
    if (expected == Expectations().end()) {
        // A window of a feature still to come: the merchant is told, nothing opens.
        QVERIFY2(!TCommandRegistry::Instance().IsRegistered(window), "a registered window has no row here: add one");
        m_main->RunCommand(*command);
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().second, LangStr(5140));
        return;
    }
    QVERIFY(TCommandRegistry::Instance().IsRegistered(window));

    const TWindowExpectation& expect = expected->second;
    bool shown = false;
    bool modal = false;
    QWidget* owner = nullptr;
    QString title;
    int page = -1;
    QString pageName;
    WhenShown(window, [&](QWidget* w) {
        shown = true;
        modal = w->isModal();
        owner = w->parentWidget();
        title = w->windowTitle();
        if (expect.pages) {
            QWidget* pages = Find<QWidget>(w, expect.pages);
            page = CurrentPage(pages);
            pageName = CurrentPageName(pages);
        }
        auto* close = Find<QAbstractButton>(w, expect.close);
        QVERIFY(close);
        close->click();
        if (w->isVisible())
            w->close();
    });
    m_main->RunCommand(*command);
    QVERIFY(shown);
    QVERIFY(modal);
    QCOMPARE(owner, m_main.get());
    if (expect.title)
        QCOMPARE(title, LangStr(expect.title));
    if (expect.pages) {
        QCOMPARE(page, command->page);
        const QString name = expect.pageNames.value(command->page);
        if (!name.isEmpty())
            QCOMPARE(pageName, name);
    }
    QVERIFY(m_messages->shown.isEmpty());
    // The website stays open after any of them.
    QVERIFY(m_app->IsOpen());
}

void tst_HomePageLinks::mailServerSetupMenuOpensItsWindow()
{
    QCOMPARE(m_main->mnuMailServerSetup->property("window").toString(), QString::fromLatin1(WindowNames::MailSettings));
    QWidget* owner = nullptr;
    QString title;
    WhenShown(QString::fromLatin1(WindowNames::MailSettings), [&](QWidget* w) {
        owner = w->parentWidget();
        title = w->windowTitle();
        Find<QAbstractButton>(w, "btnCancel")->click();
    });
    m_main->mnuMailServerSetup->trigger();
    QCOMPARE(owner, m_main.get());
    QCOMPARE(title, LangStr(443));
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_HomePageLinks::errorInAnyWindowsHandlerIsShownAndTheProgramGoesOn_data()
{
    QTest::addColumn<QString>("window");
    for (const auto& [window, expectation] : Expectations())
        QTest::newRow(qPrintable(window)) << window;
}

void tst_HomePageLinks::errorInAnyWindowsHandlerIsShownAndTheProgramGoesOn()
{
    QFETCH(QString, window);
    const TWindowExpectation& expect = Expectations().at(window);
    bool alive = false;
    QStringList shownWhileOpen;
    WhenShown(window, [&](QWidget* w) {
        // A handler of the window's own that fails, as a send that finds a
        // character the shop's code page cannot hold does, then one that fails
        // outside the program's own errors.
        auto* button = new QPushButton(QStringLiteral("Fails"), w);
        button->setObjectName(QStringLiteral("btnFails"));
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, w, [&clicks] {
            if (++clicks == 1)
                throw EQuorvisError(QStringLiteral("The field PromotionName cannot be sent: \"Spring \u2192 sale\""));
            throw std::runtime_error("no room left");
        });
        button->show();
        const QPointer<QWidget> guard(w);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        alive = guard && w->isVisible();
        for (const auto& [kind, text] : m_messages->shown)
            shownWhileOpen.append(text);
        Find<QAbstractButton>(w, expect.close)->click();
        if (guard && w->isVisible())
            w->close();
    });
    QVERIFY(TCommandRegistry::Instance().Open(window, m_main.get(), 0));
    QVERIFY2(alive, "the window went with the error");
    QCOMPARE(shownWhileOpen, QStringList({QStringLiteral("The field PromotionName cannot be sent: \"Spring \u2192 sale\""),
                                          QStringLiteral("no room left")}));
    QCOMPARE(m_messages->shown.first().first, TMessenger::Kind::Error);
    // The program goes on: the main window still answers its menus.
    QVERIFY(m_main->isEnabled());
    QVERIFY(m_app->IsOpen());
}

void tst_HomePageLinks::windowThatFailsToOpenIsShownAndTheProgramGoesOn()
{
    TCommandRegistry::Instance().Register(QStringLiteral("Broken"), [](QWidget*, int) {
        throw EQuorvisError(QStringLiteral("The window cannot be made"));
    });
    QVERIFY(TCommandRegistry::Instance().Open(QStringLiteral("Broken"), m_main.get()));
    TCommandRegistry::Instance().Unregister(QStringLiteral("Broken"));
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown.first().second, QStringLiteral("The window cannot be made"));
    // And a home page link to a window that opens again afterwards.
    bool shown = false;
    WhenShown(QString::fromLatin1(WindowNames::Orders), [&](QWidget* w) {
        shown = true;
        Find<QAbstractButton>(w, "btnClose")->click();
    });
    QVERIFY(TCommandRegistry::Instance().Open(QString::fromLatin1(WindowNames::Orders), m_main.get()));
    QVERIFY(shown);
}

// The test runs in the program's own application object, which is what
// keeps an error in a handler from ending the program.
int main(int argc, char* argv[])
{
    tst_HomePageLinks::initMain();
    TGuardedApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    tst_HomePageLinks test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_HomePageLinks.moc"
