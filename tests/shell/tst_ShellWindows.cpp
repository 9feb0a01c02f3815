/*
 * Tests the program's shell windows and helpers, each run against one application object, one
 * store database and one language set up in initTestCase. The status window TfrmStatusMsg is
 * checked in its text, OK and progress modes, and through TStatusProgress, which an engine drives
 * and which holds TBusyGuard busy while it runs. Other tests cover the browser version check, the
 * prompt for a secure server name, the About box, the hand-over between two starts of the program
 * and the customer navigation links. Desktop "file" opens go to m_urls, so nothing real is
 * launched, and init() empties that record before each test.
 */
#include "TApp.h"
#include "TBrowserCheck.h"
#include "TCommandRegistry.h"
#include "TGlobalResourceManager.h"
#include "THomePageDispatch.h"
#include "TProgramFolders.h"
#include "TSingleInstance.h"
#include "TStatusProgress.h"
#include "TStoreSchema.h"
#include "TestSupport.h"
#include "TfrmAbout.h"
#include "TfrmSecureServerSelect.h"
#include "TfrmStatusMsg.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QScopeGuard>
#include <QtTest>

#include <thread>

// Receives what the program would open with the desktop's default programs.
class TUrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Every URL handed to the recorder, in the order it arrived; init() clears it before each
    // test.
    QList<QUrl> opened;

public slots:
    // Connected by name through QDesktopServices::setUrlHandler, so it must stay a slot with
    // exactly this signature.
    void Open(const QUrl& url) { opened.append(url); }
};

class tst_ShellWindows : public QObject
{
    Q_OBJECT

public:
    // Runs before QApplication is built, so the platform choice takes effect; a platform set in
    // the environment is kept, and otherwise windows are drawn offscreen.
    static void initMain()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void browserVersionIsReadFromItsDigits_data();
    void browserVersionIsReadFromItsDigits();
    void secureServerIsAskedUntilNamed_data();
    void secureServerIsAskedUntilNamed();

    void statusTextLayouts_data();
    void statusTextLayouts();
    void progressCaptionLayouts_data();
    void progressCaptionLayouts();
    void okButtonSitsCentredAboveTheBottomAndEndsTheWait();
    void cancelInProgressModeIsReportedAndKeepsTheWindow();
    void progressProcessesEventsSoThatCancelStopsTheEngine();
    void busyGuardStopsCommandsWhileAnOperationRuns();
    void cancelWorksWhileAFeatureWindowIsModal();

    void aboutBoxOpensBothFolders();

    void laterStartHandsOverToTheRunningOne();
    void bringForwardRestoresAndPrefersTheModalDialog_data();
    void bringForwardRestoresAndPrefersTheModalDialog();
    void customerNavigationLinksAreCommands_data();
    void customerNavigationLinksAreCommands();

private:
    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    TUrlRecorder m_urls;
    QString m_storeFolder;
};

void tst_ShellWindows::initTestCase()
{
    // Dialogs and status windows close all the time in these tests, and with this off the last one
    // closing does not end the event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    // The expected texts below are LangStr values of this language; tests that switch language
    // switch back to it.
    TGlobalResourceManager::Instance().SetLanguage(3081);
    QVERIFY2(!LangStr(100).isEmpty(), "the shipped language library is needed");
    // A store must be open, since the About box shows its folder and aboutBoxOpensBothFolders
    // compares against m_storeFolder.
    m_storeFolder = m_env.NewFolder(QStringLiteral("WebSites/Website1"));
    TStoreSchema::CreateNewStore(m_storeFolder + QStringLiteral("/store.db"));
    QVERIFY(OpenStoreDatabase(m_storeFolder));
    // File URLs the program opens land in m_urls instead of a file manager; cleanupTestCase
    // removes the handler before the application goes.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "Open");
}

void tst_ShellWindows::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    m_app.reset();
}

void tst_ShellWindows::init()
{
    m_urls.opened.clear();
}

void tst_ShellWindows::browserVersionIsReadFromItsDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("version");
    QTest::addColumn<bool>("warns");

    // Only the first full stop is kept and the later digits are joined on: "6.0.2800.1106" becomes
    // 6.0 followed by 28001106, that is 6.028001106.
    QTest::newRow("later full stops are dropped") << "6.0.2800.1106" << 6.028001106 << false;
    // 5.0037 is below 5.5, so the merchant is warned.
    QTest::newRow("below 5.5") << "5.00.3700" << 5.0037 << true;
    QTest::newRow("missing value reads as 0") << QString() << 0.0 << true;
    QTest::newRow("empty value") << "" << 0.0 << true;
    QTest::newRow("no digits at all") << "unknown" << 0.0 << true;
    QTest::newRow("only a full stop cannot be read") << "v." << 1.0 << true;
    // Letters are dropped before reading, so "5b.6 beta" reads as 5.6, which does not warn.
    QTest::newRow("letters between digits") << "5b.6 beta" << 5.6 << false;
    QTest::newRow("exactly 5.5") << "5.5" << 5.5 << false;
    QTest::newRow("this engine's kind of text") << "102.0.5005.177" << 102.05005177 << false;
}

void tst_ShellWindows::browserVersionIsReadFromItsDigits()
{
    QFETCH(QString, text);
    QFETCH(double, version);
    QFETCH(bool, warns);
    const double read = TBrowserCheck::ReadVersion(text);
    // Read values are compared within 1e-9 because decimal fractions do not come out exact as
    // doubles; on failure the value read is printed to 12 digits.
    QVERIFY2(qAbs(read - version) < 1e-9, qPrintable(QString::number(read, 'g', 12)));
    // The warning is decided on the value read, so each row also checks the boundary: 5.5 itself
    // does not warn.
    QCOMPARE(TBrowserCheck::NeedsWarning(read), warns);
}

void tst_ShellWindows::secureServerIsAskedUntilNamed_data()
{
    QTest::addColumn<QStringList>("answers"); // "cancel" or "ok:" + the text typed
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("stored");

    QTest::newRow("cancel ends") << QStringList{"cancel"} << false << QString();
    QTest::newRow("OK with an empty box asks again") << QStringList{"ok:", "cancel"} << false << QString();
    // The three blanks are stored, yet the box is still not taken as a name, so the prompt shows
    // again and the following Cancel ends it.
    QTest::newRow("blanks count as empty") << QStringList{"ok:   ", "cancel"} << false << QStringLiteral("   ");
    QTest::newRow("a name goes on") << QStringList{"ok:", "ok:secure.quorvis.example"} << true << QStringLiteral("secure.quorvis.example");
}

void tst_ShellWindows::secureServerIsAskedUntilNamed()
{
    QFETCH(QStringList, answers);
    QFETCH(bool, named);
    QFETCH(QString, stored);

    // Each row starts with no server name stored, so EnsureServerName always has to ask.
    m_app->Settings().DeleteValue(QStringLiteral("Settings"), QStringLiteral("ServerName"));
    int shown = 0;
    QPointer<QWidget> answered;
    // EnsureServerName blocks in the dialog's own event loop, so answers come from this timer,
    // which fires inside that loop every 10 ms.
    QTimer driver;
    driver.setInterval(10);
    connect(&driver, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<TfrmSecureServerSelect*>(QApplication::activeModalWidget());
        // Waits until a new, visible TfrmSecureServerSelect is the modal widget; answered is a
        // QPointer, so each dialog gets one answer only, and once the rows' answers run out
        // nothing more is clicked.
        if (!dialog || dialog == answered || !dialog->isVisible() || shown >= answers.size())
            return;
        answered = dialog;
        QCOMPARE(dialog->windowTitle(), LangStr(423));
        // The first three characters are "ok:" or the start of "cancel"; for OK rows the rest is
        // what is typed into the box.
        const QString answer = answers.at(shown++);
        if (answer == QLatin1StringView("cancel")) {
            dialog->btnCancel->click();
        } else {
            dialog->edtSecureServer->setText(answer.mid(3));
            dialog->btnOK->click();
        }
    });
    driver.start();
    const bool result = TfrmSecureServerSelect::EnsureServerName();
    driver.stop();

    QCOMPARE(result, named);
    // The number of dialogs answered must equal the number of scripted answers, so an extra or
    // missing prompt fails the row.
    QCOMPARE(shown, answers.size());
    // The section and key are spelled in other cases than when deleted, so the lookup has to
    // ignore case.
    QCOMPARE(m_app->ReadSetting(QStringLiteral("settings"), QStringLiteral("SERVERNAME")), stored);
}

void tst_ShellWindows::statusTextLayouts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wraps");

    QTest::newRow("short text stays on one line") << "Saving..." << false;
    QTest::newRow("long text wraps at the bar's width") << LangStr(1338) << true;
}

void tst_ShellWindows::statusTextLayouts()
{
    QFETCH(QString, text);
    QFETCH(bool, wraps);
    TfrmStatusMsg status;
    // Progress mode is shown first, so ShowText has to hide the bar, its caption and both buttons
    // left over from it.
    status.ShowProgress(QStringLiteral("before"), TfrmStatusMsg::ShowCancel);
    status.ShowText(text);
    status.show();
    QVERIFY(QTest::qWaitForWindowExposed(&status));

    QCOMPARE(status.lblMessage->text(), text);
    QVERIFY(status.lblMessage->isVisible());
    QVERIFY(!status.pbProgress->isVisible());
    QVERIFY(!status.lblProgress->isVisible());
    QVERIFY(!status.btnoK->isVisible());
    QVERIFY(!status.btnCancel->isVisible());
    // The message label always takes the full content width; only word wrap and centring depend on
    // the length of the text.
    QCOMPARE(status.lblMessage->width(), TfrmStatusMsg::ContentWidth);
    QCOMPARE(status.lblMessage->wordWrap(), wraps);
    if (!wraps)
        QVERIFY(status.lblMessage->alignment() & Qt::AlignHCenter);
    // All of the text is inside the window.
    QVERIFY(status.rect().contains(status.lblMessage->geometry()));
    // 305 by 123 is the smallest size the window may shrink to, whatever the text.
    QVERIFY(status.width() >= 305 && status.height() >= 123);
}

void tst_ShellWindows::progressCaptionLayouts_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("wraps");

    QTest::newRow("short caption stays on one line") << "Uploading" << false;
    QTest::newRow("a caption naming a file wraps")
        << LangStr(1560).arg(QStringLiteral("/home/merchant/Old websites/Rose Garden Nursery/shop catalogue.qvs"))
        << true;
}

// The whole caption is shown, above the bar, and the Cancel button below it.
void tst_ShellWindows::progressCaptionLayouts()
{
    QFETCH(QString, caption);
    QFETCH(bool, wraps);
    TfrmStatusMsg status;
    status.ShowProgress(caption, TfrmStatusMsg::ShowCancel);
    status.show();
    QVERIFY(QTest::qWaitForWindowExposed(&status));

    // A wrapped caption must still fit the content width, and its height must cover what the label
    // needs at that width, so no line is cut off.
    QCOMPARE(status.lblProgress->wordWrap(), wraps);
    QVERIFY(status.lblProgress->width() <= TfrmStatusMsg::ContentWidth);
    const int needed = wraps ? status.lblProgress->heightForWidth(TfrmStatusMsg::ContentWidth)
                             : status.lblProgress->sizeHint().height();
    QVERIFY(status.lblProgress->height() >= needed);
    QVERIFY(status.rect().contains(status.lblProgress->geometry()));
    // Caption, bar and Cancel button are stacked top to bottom with no overlap.
    QVERIFY(status.pbProgress->geometry().top() > status.lblProgress->geometry().bottom());
    QVERIFY(status.btnCancel->geometry().top() > status.pbProgress->geometry().bottom());
    QVERIFY(status.width() >= 305 && status.height() >= 123);
}

void tst_ShellWindows::okButtonSitsCentredAboveTheBottomAndEndsTheWait()
{
    TfrmStatusMsg status;
    status.ShowTextWithOK(LangStr(729), TfrmStatusMsg::ShowOK);
    QVERIFY(!status.btnoK->isHidden());
    QCOMPARE(status.btnoK->text(), LangStr(100));
    // The OK button is centred within one pixel, and its top sits 31 pixels above the bottom edge
    // of the window.
    QVERIFY(qAbs(status.btnoK->geometry().center().x() - status.width() / 2) <= 1);
    QCOMPARE(status.btnoK->y(), status.height() - 31);
    QVERIFY(status.btnoK->geometry().top() > status.lblMessage->geometry().bottom());
    // The click is queued with a zero timer so that it runs inside exec()'s loop; clicking OK has
    // to end that loop with Accepted.
    QTimer::singleShot(0, &status, [&status] { QTest::mouseClick(status.btnoK, Qt::LeftButton); });
    QCOMPARE(status.exec(), int(QDialog::Accepted));

    // The same window is reused without the OK flag, and the button left from the earlier call has
    // to be hidden.
    status.ShowTextWithOK(QStringLiteral("No button"), 0);
    QVERIFY(status.btnoK->isHidden());
}

void tst_ShellWindows::cancelInProgressModeIsReportedAndKeepsTheWindow()
{
    TfrmStatusMsg status;
    // A cancel flag left set before must be cleared when a new progress starts.
    status.SetCancelled(true);
    status.ShowProgress(QStringLiteral("Uploading"), TfrmStatusMsg::ShowCancel);
    QVERIFY(!status.Cancelled());
    status.show();
    QVERIFY(QTest::qWaitForWindowExposed(&status));
    QVERIFY(status.btnCancel->isVisible());
    QCOMPARE(status.btnCancel->text(), LangStr(99));
    QCOMPARE(status.lblProgress->text(), QStringLiteral("Uploading"));
    QVERIFY(!status.lblMessage->isVisible());
    QVERIFY(qAbs(status.btnCancel->geometry().center().x() - status.width() / 2) <= 1);

    // Cancel records the request and hides its own button, but the window stays until the
    // operation finishes.
    QTest::mouseClick(status.btnCancel, Qt::LeftButton);
    QVERIFY(status.Cancelled());
    QVERIFY(!status.btnCancel->isVisible());
    QVERIFY(status.isVisible());

    // Without the ShowCancel flag the progress has no Cancel button.
    status.ShowProgress(QStringLiteral("No cancel"), 0);
    QVERIFY(status.btnCancel->isHidden());
}

void tst_ShellWindows::progressProcessesEventsSoThatCancelStopsTheEngine()
{
    TfrmStatusMsg status;
    TStatusProgress progress(&status);
    // The calls go through the TProgress base, the way an engine reaches the status window.
    TProgress& engine = progress; // what an engine sees

    engine.Start(QStringLiteral("Working"), 1000, true);
    QVERIFY(status.isVisible());
    QCOMPARE(status.pbProgress->maximum(), 1000);
    // The merchant presses Cancel while the engine works.
    QTimer::singleShot(0, status.btnCancel, [&status] { QTest::mouseClick(status.btnCancel, Qt::LeftButton); });
    int done = 0;
    // Each step sleeps 0.5 ms, so the 5000-step cap keeps a failing run short.
    while (done < 5000 && !engine.Cancelled()) {
        QThread::usleep(500);
        engine.Step();
        ++done;
    }
    QVERIFY2(engine.Cancelled(), "Cancel never reached the engine");
    QVERIFY(done < 5000);
    // The bar counts one per step and stops at its maximum: after 7 steps it shows 7, and after
    // 1200 steps it shows 1000.
    QCOMPARE(status.pbProgress->value(), std::min(done, 1000));
    engine.Finish();
    // Finish hides the window again.
    QVERIFY(!status.isVisible());
}

void tst_ShellWindows::busyGuardStopsCommandsWhileAnOperationRuns()
{
    int opened = 0;
    // A counting opener shows whether a command was actually carried out.
    TCommandRegistry::Instance().Register(QStringLiteral("TfrmTestWindow"), [&opened](QWidget*, int) { ++opened; });
    {
        TfrmStatusMsg status;
        TStatusProgress progress(&status);
        QVERIFY(!TBusyGuard::Busy());
        // Starting a progress marks the program busy, and while busy Open refuses the command and
        // the opener does not run.
        progress.Start(QStringLiteral("Working"), 10, false);
        QVERIFY(TBusyGuard::Busy());
        QVERIFY(!TCommandRegistry::Instance().Open(QStringLiteral("TfrmTestWindow"), nullptr, 0));
        QCOMPARE(opened, 0);
    } // an engine that throws leaves through the destructor: the program is free again
    // Leaving the scope destroys the progress and frees the program, so the same command now opens
    // once.
    QVERIFY(!TBusyGuard::Busy());
    QVERIFY(TCommandRegistry::Instance().Open(QStringLiteral("TfrmTestWindow"), nullptr, 0));
    QCOMPARE(opened, 1);
    // A name that was never registered is refused too.
    QVERIFY(!TCommandRegistry::Instance().Open(QStringLiteral("TfrmNotBuilt"), nullptr, 0));
    TCommandRegistry::Instance().Unregister(QStringLiteral("TfrmTestWindow"));
}

void tst_ShellWindows::cancelWorksWhileAFeatureWindowIsModal()
{
    // Long operations mostly start from a feature window, which is modal.
    QDialog feature;
    // An application-modal window blocks input to all other windows unless they are exempt, so
    // this is the usual state when Cancel gets pressed.
    feature.setWindowModality(Qt::ApplicationModal);
    feature.show();
    QVERIFY(QTest::qWaitForWindowExposed(&feature));

    TfrmStatusMsg status;
    TStatusProgress progress(&status);
    progress.Start(QStringLiteral("Publishing"), 100, true);
    QVERIFY(QTest::qWaitForWindowExposed(&status));
    QVERIFY(!status.btnCancel->isHidden());
    const QPoint centre = status.btnCancel->rect().center();
    // The click is sent to the status window's native window at the button's position, so it meets
    // the same modal blocking a real click would; clicking the widget directly would bypass that.
    QTest::mouseClick(status.windowHandle(), Qt::LeftButton, {}, status.btnCancel->mapTo(&status, centre));
    QVERIFY(progress.Cancelled());
    progress.Finish();
}

void tst_ShellWindows::aboutBoxOpensBothFolders()
{
    TfrmAbout about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // The name label is hidden, and the build, Close text and picture are checked against the
    // current language.
    QVERIFY(!about.lblAppName->isVisible());
    QCOMPARE(about.lblBuild->text(), LangStr(1383) + QStringLiteral(": 6th February 2001"));
    QCOMPARE(about.btnClose->text(), LangStr(205));
    QVERIFY(!about.imgAbout->pixmap().isNull());

    // Clicking the two location labels opens the program folder and then the store folder; QDir
    // comparison ignores how each path is spelled.
    QTest::mouseClick(about.lblAppLocation, Qt::LeftButton);
    QTest::mouseClick(about.lblDBLocation, Qt::LeftButton);
    QCOMPARE(m_urls.opened.size(), 2);
    QCOMPARE(QDir(m_urls.opened.at(0).toLocalFile()), QDir(TProgramFolders::ProgramFolder()));
    QCOMPARE(QDir(m_urls.opened.at(1).toLocalFile()), QDir(m_storeFolder));

    // Switching language relabels the open About box at once, without reopening it, and switching
    // back restores the earlier title.
    TGlobalResourceManager::Instance().SetLanguage(1028);
    QCOMPARE(about.lblAppLocation->text(), LangStr(1523));
    QCOMPARE(about.windowTitle(), QStringLiteral("關於..."));
    TGlobalResourceManager::Instance().SetLanguage(3081);
    QCOMPARE(about.windowTitle(), QStringLiteral("About..."));
}

void tst_ShellWindows::laterStartHandsOverToTheRunningOne()
{
    // The process id in the key keeps parallel test runs from meeting each other's instance.
    const QString key = QStringLiteral("quorvis-test-%1").arg(QCoreApplication::applicationPid());
    TSingleInstance running(key);
    QVERIFY(running.Listen());
    QSignalSpy asked(&running, &TSingleInstance::ActivationRequested);

    // The later start blocks while it waits for the answer, as it does in its own process.
    std::atomic<int> handedOver{-1};
    // HandOverToRunning blocks until it gets an answer or 5 s pass, so it runs on its own thread
    // while QTRY_COMPARE below keeps the event loop turning for the listener.
    std::thread later([&] { handedOver = TSingleInstance(key).HandOverToRunning(5000) ? 1 : 0; });
    // The running instance is asked exactly once to come forward.
    QTRY_COMPARE(asked.count(), 1);
    later.join();
    QCOMPARE(handedOver.load(), 1);

    // When nobody is listening, the hand-over fails after its 500 ms wait, and the later start
    // then runs on its own.
    QVERIFY(!TSingleInstance(key + QStringLiteral("-nobody")).HandOverToRunning(500));
}

void tst_ShellWindows::bringForwardRestoresAndPrefersTheModalDialog_data()
{
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<bool>("dialog");

    QTest::newRow("main window") << false << false;
    QTest::newRow("minimised main window is restored") << true << false;
    QTest::newRow("open dialog comes first") << false << true;
    QTest::newRow("minimised with a dialog") << true << true;
}

void tst_ShellWindows::bringForwardRestoresAndPrefersTheModalDialog()
{
    QFETCH(bool, minimised);
    QFETCH(bool, dialog);

    QWidget main;
    main.setObjectName(QStringLiteral("TfrmMain"));
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The dialog is a child of the main window and is shown only in the rows that ask for it.
    QDialog modal(&main);
    modal.setObjectName(QStringLiteral("TfrmSomeFeature"));
    if (dialog) {
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&modal));
    }
    if (minimised) {
        main.showMinimized();
        QTRY_VERIFY(main.isMinimized());
    }

    // BringForward restores a minimised main window in every row and returns the window that
    // should get focus: the modal dialog when one is shown, and the main window otherwise.
    QWidget* forward = TSingleInstance::BringForward(&main);
    QCOMPARE(forward, dialog ? static_cast<QWidget*>(&modal) : &main);
    QVERIFY(!main.isMinimized());
    QVERIFY(main.isVisible());
    QVERIFY(!forward->isMinimized());
}

void tst_ShellWindows::customerNavigationLinksAreCommands_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("english") << 3081;
    QTest::newRow("chinese") << 1028;
}

// Each tab of the customer navigation is a command of the home page's kind.
void tst_ShellWindows::customerNavigationLinksAreCommands()
{
    QFETCH(int, language);
    auto& manager = TGlobalResourceManager::Instance();
    manager.SetLanguage(language);
    // The guard puts the language back even when a check below ends the test early, so later tests
    // still see the texts they expect.
    auto restore = qScopeGuard([&manager] { manager.SetLanguage(3081); });
    const QString html = QString::fromUtf8(manager.ResourceBytes(QStringLiteral("g_HTM_CustomerNavigation")));
    QVERIFY(!html.isEmpty());

    QList<QPair<QString, int>> commands;
    // Every href in the navigation resource is turned into a page URL and matched to a home-page
    // command; a link that matches none fails at once.
    static const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    for (auto it = link.globalMatch(html); it.hasNext();) {
        const THomePageCommand* command = THomePageDispatch::Match(manager.PageUrl(it.next().captured(1)));
        QVERIFY(command);
        commands.append({command->target, command->page});
    }
    // The order of the links counts: the orders window, then three pages of the customer list.
    QCOMPARE(commands, (QList<QPair<QString, int>>{{"TfrmOrders", 0}, {"TfrmCustomerList", 0}, {"TfrmCustomerList", 1}, {"TfrmCustomerList", 2}}));
}

QTEST_MAIN(tst_ShellWindows)
#include "tst_ShellWindows.moc"
