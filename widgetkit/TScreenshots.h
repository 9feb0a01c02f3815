#pragma once

#include <QString>

#include <functional>

class QWidget;
class TfrmMain;
class TfrmSplash;

// Pictures of what the merchant sees, for the documentation and for review:
// the program, started with QUORVIS_SCREENSHOTS=<folder>, shows each window it
// can reach, saves a PNG of it into the folder and ends.
class TScreenshots
{
public:
    static void GrabSplash(TfrmSplash& splash, const QString& folder);
    // Walks through the main window, its menus and the shell's windows in both
    // languages, then through the windows the subsystems registered.
    static void Run(TfrmMain& main, const QString& folder);

    // A subsystem's pictures: called once per language with the main window
    // as owner and the suffix to put after each picture's name ("" or "-1028").
    using Grabber = std::function<void(QWidget* owner, const QString& folder, const QString& suffix)>;
    static void Register(const QString& name, Grabber grabber);
    // Shows the window, waits for it to paint, saves it as folder/name.png and hides it.
    static void Picture(QWidget& window, const QString& folder, const QString& name);
};
