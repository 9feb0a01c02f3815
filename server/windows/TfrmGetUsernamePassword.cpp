#include "TfrmGetUsernamePassword.h"

#include "TOkCancelButtons.h"

#include <QLabel>
#include <QLineEdit>

TfrmGetUsernamePassword::TfrmGetUsernamePassword(QWidget* parent)
    : TCredentialsDialog(parent, {"Login", "lblUserName", "edtUserName", "lblPassword", "edtPassword"})
    , lblTitle(AddTitle(QStringLiteral("Login")))
    , lblUserName(UserNameLabel)
    , lblPassword(PasswordLabel)
    , edtUserName(UserNameEdit)
    , edtPassword(PasswordEdit)
{
    setWindowTitle(QStringLiteral("Login"));
    lblPrompt->setText(QStringLiteral("Please enter your username and password"));
    lblPrompt->setTextFormat(Qt::PlainText);
    lblUserName->setText(QStringLiteral("Username"));
    lblPassword->setText(QStringLiteral("Password"));
    Buttons->SetFixedCaptions(QStringLiteral("OK"), QStringLiteral("Cancel"));
    Buttons->Accepting(this);
    UseWideMargins();
    setMinimumWidth(360);
}

bool TfrmGetUsernamePassword::Execute(QWidget* parent, QString& userName, QString& password, const QString& heading)
{
    TfrmGetUsernamePassword dialog(parent);
    if (!heading.isEmpty())
        dialog.lblPrompt->setText(heading);
    dialog.edtUserName->setText(userName);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    userName = dialog.UserName();
    password = dialog.Password();
    return true;
}
