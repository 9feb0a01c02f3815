#pragma once

// What the window tests share: answering the modal dialogs a window opens.

#include "TfrmGetUsernamePassword.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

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

// Answers the next login dialog with these credentials.
inline void Login(const QString& user, const QString& password)
{
    WhenShown(QStringLiteral("Login"), [user, password](QWidget* w) {
        auto* dialog = static_cast<TfrmGetUsernamePassword*>(w);
        dialog->edtUserName->setText(user);
        QTest::keyClicks(dialog->edtPassword, password);
        dialog->btnOK->click();
    });
}
