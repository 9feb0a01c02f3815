/*
 * Keeps a map from name to grabber for the subsystems' picture routines and supplies the steps a
 * grabber uses: show a window and wait for it to paint, grab its pixels, save them as PNG.
 * Register() fills the map, Registered() hands it to the walker, and Picture() runs Show, Grab and
 * Save, then hides the window.
 */
#include "TScreenshots.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMap>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

QMap<QString, TScreenshots::Grabber>& Grabbers()
{
    static QMap<QString, TScreenshots::Grabber> grabbers;
    return grabbers;
}

} // namespace

void TScreenshots::Register(const QString& name, Grabber grabber)
{
    // QMap::insert replaces a grabber already registered under the same name; Registered() hands
    // them out in name order.
    Grabbers().insert(name, std::move(grabber));
}

void TScreenshots::Picture(QWidget& window, const QString& folder, const QString& name)
{
    Show(window);
    Save(Grab(window), folder, name);
    window.hide();
}

const QMap<QString, TScreenshots::Grabber>& TScreenshots::Registered()
{
    return Grabbers();
}

void TScreenshots::Wait(int ms)
{
    QEventLoop loop;
    // The local loop keeps delivering events, painting included, until the timer quits it.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool TScreenshots::WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // done() is tested before the clock, so a condition already true returns true even with a
    // timeout of 0; otherwise it is polled every 50 ms.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        Wait(50);
    }
    return true;
}

// On a real display the screen holds what the browser engine drew; offscreen,
// the widgets draw themselves.
QPixmap TScreenshots::Grab(QWidget& widget)
{
    if (QGuiApplication::platformName() != QLatin1StringView("offscreen")) {
        if (QScreen* screen = widget.screen()) {
            const QRect area = widget.frameGeometry();
            // Window id 0 grabs that area of the whole screen, so the window's frame is in the
            // picture too.
            return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        }
    }
    return widget.grab();
}

QPixmap TScreenshots::GrabScreenArea(const QRect& area)
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    return QPixmap();
}

void TScreenshots::Save(const QPixmap& picture, const QString& folder, const QString& name)
{
    // mkpath also creates any missing parent folders.
    QDir().mkpath(folder);
    picture.save(folder + u'/' + name + QStringLiteral(".png"), "PNG");
}

void TScreenshots::Show(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
    Wait(400);
}
