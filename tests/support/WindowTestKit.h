#pragma once

// Driving windows offscreen: answering the modal dialogs they open, and
// waiting for what follows.

#include "TGlobalResourceManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

namespace WindowTestKit {

// Runs the action on the first visible window of that name once it shows
// (modal dialogs block the test until someone answers them).
inline void WhenShown(const QString& name, std::function<void(QWidget*)> action, int timeoutMs = 15000)
{
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, name, action, waited, timeoutMs] {
        *waited += 20;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == name) {
                timer->stop();
                timer->deleteLater();
                action(w);
                return;
            }
        }
        if (*waited > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

// Answers the next message box with that button, noting its text.
inline void AnswerMessageBox(QMessageBox::StandardButton button, QString* text = nullptr)
{
    WhenShown(QStringLiteral("MessageBox"), [button, text](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        if (text)
            *text = box->text();
        box->button(button)->click();
    });
}

// Answers the next file dialog of that name with the file, typed as the
// merchant would type it; an empty file cancels the dialog. A dialog answered while it is still reading its
// folder may ignore the answer: it is answered again until it closes.
inline void ChooseFile(const QString& name, const QString& file, int timeoutMs = 15000)
{
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    auto answered = std::make_shared<QPointer<QFileDialog>>();
    auto once = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, name, file, waited, answered, once, timeoutMs] {
        *waited += 20;
        QFileDialog* dialog = answered->data();
        if (*once && (!dialog || !dialog->isVisible())) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (!dialog) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == name)
                    dialog = qobject_cast<QFileDialog*>(w);
        }
        if (!dialog) {
            if (*waited > timeoutMs) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        *answered = dialog;
        *once = true;
        if (file.isEmpty()) {
            dialog->reject();
            return;
        }
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(file);
        else
            dialog->selectFile(file);
        static_cast<QDialog*>(dialog)->accept();
    });
    timer->start(20);
}

// Processes events until `done` or the timeout; whether it was done.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The address of the home page's first link whose target starts with
// `keyword`, as the main window receives it; empty when there is none.
inline QUrl HomePageLink(const QString& keyword)
{
    auto& resources = TGlobalResourceManager::Instance();
    const QString html = QString::fromUtf8(resources.ResourceBytes(QStringLiteral("g_HTM_MAIN")));
    const QRegularExpressionMatch link =
        QRegularExpression(QStringLiteral("href=\"(%1[^\"]*)\"").arg(QRegularExpression::escape(keyword))).match(html);
    return link.hasMatch() ? resources.PageUrl(link.captured(1)) : QUrl();
}

template <class T>
T* Find(QWidget* window, const char* name)
{
    return window->findChild<T*>(QLatin1StringView(name));
}

} // namespace WindowTestKit
