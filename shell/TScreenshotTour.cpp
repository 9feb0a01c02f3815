/*
 * Drives the program through its windows and saves a picture of each, with the TScreenshots
 * helpers doing the waiting, grabbing and saving. Run waits for the first website to open,
 * pictures the main window at its smallest and resizes it, then for each of the language numbers
 * 3081 and 1028 pictures the main window, its menus, About, the server choice and every registered
 * grabber, the second language adding its number to each file name. It then restores the language
 * the tour began with and pictures the status window last.
 */
#include "TScreenshotTour.h"

#include "TGlobalResourceManager.h"
#include "TScreenshots.h"
#include "TfrmAbout.h"
#include "TfrmMain.h"
#include "TfrmSecureServerSelect.h"
#include "TfrmSplash.h"
#include "TfrmStatusMsg.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>

namespace {

using namespace TScreenshots;

// Switches the language and blocks until the main window reports its home page loaded, or 15
// seconds pass; the signal is connected before SetLanguage so a load reported during that call is
// still caught.
void ReloadHomePage(TfrmMain& main, int language)
{
    bool loaded = false;
    auto connection = QObject::connect(&main, &TfrmMain::HomePageLoaded, &main, [&loaded](bool) { loaded = true; });
    TGlobalResourceManager::Instance().SetLanguage(language);
    WaitFor([&loaded] { return loaded; }, 15000);
    // Disconnected before returning so the lambda cannot write to loaded after this function ends.
    QObject::disconnect(connection);
    // Pictures and fonts settle after the load itself.
    Wait(1500);
}

void GrabMenus(TfrmMain& main, const QString& folder, const QString& suffix)
{
    // Each name becomes a file name, with the language suffix appended.
    const struct {
        QMenu* menu;
        const char* name;
    } menus[] = {{main.mnuFile, "menu-file"}, {main.mnuSettings, "menu-settings"}, {main.mnuUtilities, "menu-utilities"},
                 {main.mnuMerchant, "menu-merchant"}, {main.mnuHelp, "menu-help"}};
    for (const auto& m : menus) {
        // Making a menu's action the active one on the bar opens that menu.
        main.menuBar()->setActiveAction(m.menu->menuAction());
        Wait(400);
        // The picture covers the window and the open menu together, cut to 720×360 from the
        // window's top-left corner.
        const QRect area = main.frameGeometry().united(m.menu->geometry()).intersected(QRect(main.frameGeometry().topLeft(), QSize(720, 360)));
        // The offscreen platform has no screen to capture, so there the menu widget is rendered on
        // its own.
        if (QGuiApplication::platformName() == QLatin1StringView("offscreen"))
            Save(m.menu->grab(), folder, QLatin1StringView(m.name) + suffix);
        else
            Save(GrabScreenArea(area), folder, QLatin1StringView(m.name) + suffix);
        m.menu->hide();
        // Clearing the active action before the next menu keeps one menu open per picture.
        main.menuBar()->setActiveAction(nullptr);
        Wait(200);
    }
}

void GrabStatusWindow(const QString& folder)
{
    TfrmStatusMsg& status = TfrmStatusMsg::Instance();
    status.ShowText(QStringLiteral("Saving the website..."));
    Show(status);
    Save(Grab(status), folder, QStringLiteral("status-text"));

    status.ShowText(LangStr(1338));
    Show(status);
    Save(Grab(status), folder, QStringLiteral("status-text-wrapped"));

    status.ShowTextWithOK(LangStr(729), TfrmStatusMsg::ShowOK);
    Show(status);
    Save(Grab(status), folder, QStringLiteral("status-text-ok"));

    status.ShowProgress(QStringLiteral("Uploading products.html"), TfrmStatusMsg::ShowCancel);
    // Range and value are set after ShowProgress so the picture shows a bar 40 per cent full.
    status.pbProgress->setRange(0, 100);
    status.pbProgress->setValue(40);
    Show(status);
    Save(Grab(status), folder, QStringLiteral("status-progress"));

    // No flags, unlike ShowCancel above, for the picture without a Cancel button.
    status.ShowProgress(QStringLiteral("Building the website"), 0);
    status.pbProgress->setValue(75);
    Show(status);
    Save(Grab(status), folder, QStringLiteral("status-progress-no-cancel"));
    status.hide();
}

} // namespace

using namespace TScreenshots;

void TScreenshotTour::GrabSplash(TfrmSplash& splash, const QString& folder)
{
    Wait(300);
    Save(Grab(splash), folder, QStringLiteral("splash"));
}

void TScreenshotTour::Run(TfrmMain& main, const QString& folder)
{
    // The first activation opens a website; the caption names it when done.
    WaitFor([&main] { return main.windowTitle().contains(u'['); }, 20000);
    const int language = TGlobalResourceManager::Instance().LanguageID();
    // Without a window manager nothing maximises the window: give it the size
    // of a typical screen, after one picture at its smallest.
    ReloadHomePage(main, language);
    Save(Grab(main), folder, QStringLiteral("main-smallest"));
    main.setWindowState(Qt::WindowNoState);
    // 1280×1160 from the origin, cut to the screen's available area so a smaller screen still
    // holds the whole window.
    main.setGeometry(QRect(QPoint(0, 0), QSize(1280, 1160)).intersected(main.screen()->availableGeometry()));

    for (int id : {3081, 1028}) {
        // The first language's files keep the plain names; only the second gets a suffix.
        const QString suffix = id == 3081 ? QString() : QStringLiteral("-%1").arg(id);
        ReloadHomePage(main, id);
        Save(Grab(main), folder, QStringLiteral("main") + suffix);
        GrabMenus(main, folder, suffix);

        // Each dialog is made on the stack and destroyed at the end of its loop pass.
        TfrmAbout about(&main);
        Show(about);
        Save(Grab(about), folder, QStringLiteral("about") + suffix);
        about.close();

        TfrmSecureServerSelect server(&main);
        // A sample server name, so the picture does not show an empty entry.
        server.edtSecureServer->setText(QStringLiteral("secure.quorvis.example"));
        Show(server);
        Save(Grab(server), folder, QStringLiteral("secure-server") + suffix);
        server.close();

        for (const Grabber& grabber : Registered())
            grabber(&main, folder, suffix);
    }
    // Back to the starting language, so the status window pictures are in it.
    TGlobalResourceManager::Instance().SetLanguage(language);
    GrabStatusWindow(folder);
}
