#pragma once

#include <QString>

#include <functional>
#include <memory>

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
    // languages, then through the windows the subsystems added.
    static void Run(TfrmMain& main, const QString& folder);

    // A window of a subsystem for the pictures: made with the main window as
    // owner (filled as the merchant would see it), shown, saved as NAME.png
    // (NAME-1028.png in Chinese) and destroyed. Subsystems add theirs from
    // their registration function.
    using Maker = std::function<std::unique_ptr<QWidget>(QWidget* owner)>;
    static void Add(const QString& name, Maker make);
};
