/*
 * Runs the program from start to the end of its message loop. A later copy hands over to the
 * running one and ends; the running copy listens for such hand-overs, then RunProgram sets up the
 * application, record classes and program folder, checks the browser engine, shows the splash,
 * makes sure a server name is stored and opens the main window. Work registered with AtStart runs
 * once the main window shows; when a screenshot folder is given, the tour runs as soon as the loop
 * starts and then ends the program. An error thrown during the start is shown as a message and
 * gives exit code 1.
 */
#include "TStartup.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TBrowserCheck.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TProgramFolders.h"
#include "TRecordClasses.h"
#include "TScreenshotTour.h"
#include "TSingleInstance.h"
#include "TStoreRecordClasses.h"
#include "TfrmMain.h"
#include "TfrmSecureServerSelect.h"
#include "TfrmSplash.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A function-local static, so AtStart can add work from any registration code, whatever the order
// in which static objects are set up.
std::vector<std::function<void()>>& StartWork()
{
    static std::vector<std::function<void()>> work;
    return work;
}

void ShowStartupError(const QString& text)
{
    TStartup::Trace(QStringLiteral("error ") + text);
    TMessenger::Current().Show(TMessenger::Kind::Error, text);
}

int RunProgram(TSingleInstance& instance)
{
    TApp application;
    // Import and export templates find the record classes by name.
    RegisterStoreRecordClasses();
    TStartup::Trace(QStringLiteral("record classes ") + TRecordClasses::Names().join(u' '));
    TProgramFolders::Seed();
    const QString programFolder = TProgramFolders::ProgramFolder();
    // The rest of the start works from the program folder, so failing to make it current is an
    // error.
    if (!QDir::setCurrent(programFolder))
        throw EQuorvisError(LangStr(5130).arg(QDir::toNativeSeparators(programFolder)));

    // A failed check ends the program with code 0, not as an error.
    if (!TBrowserCheck::Check())
        return 0;

    auto splash = std::make_unique<TfrmSplash>();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    const QString screenshots = qEnvironmentVariable("QUORVIS_SCREENSHOTS");
    if (!screenshots.isEmpty())
        TScreenshotTour::GrabSplash(*splash, screenshots);

    // The question comes only when the stored name is empty or all blanks; declining it ends the
    // program with code 0.
    if (application.ReadSetting(QStringLiteral("Settings"), QStringLiteral("servername")).trimmed().isEmpty()) {
        // The question must not hide behind the picture.
        splash->hide();
        if (!TfrmSecureServerSelect::EnsureServerName())
            return 0;
        splash->show();
    }

    TfrmMain main;
    QObject::connect(&instance, &TSingleInstance::ActivationRequested, &main, [&main] {
        QWidget* forward = TSingleInstance::BringForward(&main);
        TStartup::Trace(QStringLiteral("forward %1").arg(forward ? forward->objectName() : QStringLiteral("none")));
    });
    // Queued, so the exit happens after the code that emitted the signal has returned rather than
    // inside it.
    QObject::connect(&main, &TfrmMain::TerminateRequested, &main, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);

    // The splash stays for its minimum time and is destroyed before the main window shows.
    splash->WaitUntilElapsed();
    splash.reset();

    main.showMaximized();
    // The first activation opens the website selection; without a window
    // manager (a virtual display) nothing else would activate the window.
    main.activateWindow();
    TStartup::Trace(QStringLiteral("ready"));
    for (const std::function<void()>& work : StartWork())
        TMessenger::Run(work);
    if (!screenshots.isEmpty())
        QTimer::singleShot(0, &main, [&main, screenshots] {
            TScreenshotTour::Run(main, screenshots);
            QCoreApplication::exit(0);
        });
    const int code = QApplication::exec();
    // The cache is released only after the loop has ended.
    application.ReleaseCache();
    return code;
}

} // namespace

void TStartup::AtStart(std::function<void()> work)
{
    StartWork().push_back(std::move(work));
}

void TStartup::Trace(const QString& line)
{
    // Nothing is written unless the variable is set and not empty.
    if (qEnvironmentVariableIsEmpty("QUORVIS_TRACE"))
        return;
    std::fprintf(stderr, "quorvis: %s\n", line.toUtf8().constData());
    // Flushed after each line so a test reading standard error sees each step as it happens.
    std::fflush(stderr);
}

int TStartup::Run()
{
    TSingleInstance instance;
    // A later copy passes its activation to the running one and ends at once with code 0.
    if (instance.HandOverToRunning()) {
        Trace(QStringLiteral("handed over"));
        return 0;
    }
    instance.Listen();

    try {
        return RunProgram(instance);
    } catch (const EQuorvisError& e) {
        ShowStartupError(e.Message());
    } catch (const std::exception& e) {
        ShowStartupError(LangStr(5131).arg(QString::fromLocal8Bit(e.what())));
    }
    return 1;
}
