#pragma once

// Answering the dialogs of the secure server's windows.

#include "TfrmGetUsernamePassword.h"
#include "WindowTestKit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>


namespace WindowTestKit {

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

} // namespace WindowTestKit
