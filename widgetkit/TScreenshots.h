#pragma once

#include <QMap>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

// Pictures of what the merchant sees, for the documentation and for review:
// the program, started with QUORVIS_SCREENSHOTS=<folder>, shows each window it
// can reach, saves a PNG of it into the folder and ends. Each window library
// registers the pictures of its own windows; the shell walks them.
namespace TScreenshots {

// A subsystem's pictures: called once per language with the main window
// as owner and the suffix to put after each picture's name ("" or "-1028").
using Grabber = std::function<void(QWidget* owner, const QString& folder, const QString& suffix)>;
void Register(const QString& name, Grabber grabber);
const QMap<QString, Grabber>& Registered();

// Shows the window, waits for it to paint, saves it as folder/name.png and hides it.
void Picture(QWidget& window, const QString& folder, const QString& name);

// The steps of a picture, for walks of their own.
void Wait(int ms);
bool WaitFor(const std::function<bool()>& done, int timeoutMs);
QPixmap Grab(QWidget& widget);
QPixmap GrabScreenArea(const QRect& area);
void Save(const QPixmap& picture, const QString& folder, const QString& name);
void Show(QWidget& window);

} // namespace TScreenshots
