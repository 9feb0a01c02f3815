#pragma once

#include <QString>

class TfrmMain;
class TfrmSplash;

// The walk through every window for the pictures (TScreenshots.h).
class TScreenshotTour
{
public:
    static void GrabSplash(TfrmSplash& splash, const QString& folder);
    // Walks through the main window, its menus and the shell's windows in both
    // languages, then through the windows the subsystems registered.
    static void Run(TfrmMain& main, const QString& folder);
};
