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
    // The credentials of a new account: the password asked twice, and OK
    // closes only when they pass the checks of the settings window (lengths,
    // both fields, the same password twice); each refusal is said and the
    // field in question takes the focus.
    static bool ExecuteNewAccount(QWidget* parent, QString& userName, QString& password);

    // Makes this the new-account dialog (edtPassword2 appears).
    void AskForNewAccount();
    void accept() override;

    QLabel* const lblTitle;
    QLabel* const lblUserName;
    QLabel* const lblPassword;
    QLineEdit* const edtUserName;
    QLineEdit* const edtPassword;
    QLineEdit* edtPassword2 = nullptr;

private:
    // Shows the dialog with the user name filled in; true on OK, with both texts.
    bool Ask(QString& userName, QString& password);
};
