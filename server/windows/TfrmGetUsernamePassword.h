#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Login": the user name and password of the secure server account, asked
// before every send (the program never stores them). With a heading of its
// own it also asks for the credentials a new account is to have.
class TfrmGetUsernamePassword : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmGetUsernamePassword(QWidget* parent = nullptr);

    // Shows the dialog; true when OK was pressed, with both texts.
    static bool Execute(QWidget* parent, QString& userName, QString& password, const QString& heading = QString());

    QLabel* lblTitle = nullptr;
    QLabel* lblPrompt = nullptr;
    QLabel* lblUserName = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* edtUserName = nullptr;
    QLineEdit* edtPassword = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
