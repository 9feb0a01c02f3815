#pragma once

#include "TCredentialsDialog.h"

// "Login": the user name and password of the secure server account, asked
// before every send (the program never stores them). With a heading of its
// own it also asks for the credentials a new account is to have.
class TfrmGetUsernamePassword : public TCredentialsDialog
{
    Q_OBJECT

public:
    explicit TfrmGetUsernamePassword(QWidget* parent = nullptr);

    // Shows the dialog; true when OK was pressed, with both texts.
    static bool Execute(QWidget* parent, QString& userName, QString& password, const QString& heading = QString());

    QLabel* const lblTitle;
    QLabel* const lblUserName;
    QLabel* const lblPassword;
    QLineEdit* const edtUserName;
    QLineEdit* const edtPassword;
};
