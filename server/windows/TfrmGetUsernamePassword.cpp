/*
 * A login dialog built on TCredentialsDialog. The static Execute and ExecuteNewAccount build one
 * on the stack, then either replace the prompt or add a password confirmation row. Ask then fills
 * in the user name, runs the dialog modally, and copies both texts back only on OK. In new-account
 * mode, accept sends the three texts through TMerchantSettingsChecks and keeps the dialog open
 * until they pass. The public field pointers are aliases of the base class's widgets, taken once
 * in the constructor.
 */
#include "TfrmGetUsernamePassword.h"

#include "TGlobalResourceManager.h"
#include "TMerchantSettingsChecks.h"
#include "TMessenger.h"
#include "TOkCancelButtons.h"

#include <QLabel>
#include <QLineEdit>

// The members are set in their declaration order, after the base constructor has built the
// widgets. That is why UserNameLabel and the other base widgets can be copied into the const
// aliases here.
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
    return dialog.Ask(userName, password);
}

bool TfrmGetUsernamePassword::Ask(QString& userName, QString& password)
{
    edtUserName->setText(userName);
    // Only the user name is filled in beforehand; the password field starts empty on every run.
    if (exec() != QDialog::Accepted)
        return false;
    userName = UserName();
    password = Password();
    return true;
}

void TfrmGetUsernamePassword::AskForNewAccount()
{
    // The guard makes a second call do nothing instead of adding a second confirmation row.
    if (edtPassword2)
        return;
    lblPrompt->setText(LangStr(5306));
    edtPassword2 = AddConfirmation(LangStr(5311), "lblPassword2", "edtPassword2");
}

void TfrmGetUsernamePassword::accept()
{
    if (edtPassword2) {
        const auto failure = TMerchantSettingsChecks::CheckNewCredentials(UserName(), Password(), edtPassword2->text());
        if (failure) {
            if (failure->clearPasswords) {
                edtPassword->clear();
                edtPassword2->clear();
            }
            TMessenger::Current().Show(TMessenger::Kind::Warning, failure->text);
            // Checks 20 and 24 put the focus on the user name, check 22 on the confirmation, and
            // any other check on the password.
            QLineEdit* focus = failure->check == 20 || failure->check == 24 ? edtUserName
                               : failure->check == 22                       ? edtPassword2
                                                                            : edtPassword;
            focus->setFocus();
            focus->selectAll();
            // Returning without the base accept leaves the dialog open for another try.
            return;
        }
    }
    TCredentialsDialog::accept();
}

bool TfrmGetUsernamePassword::ExecuteNewAccount(QWidget* parent, QString& userName, QString& password)
{
    TfrmGetUsernamePassword dialog(parent);
    // This must come before Ask, because exec blocks until the dialog closes.
    dialog.AskForNewAccount();
    return dialog.Ask(userName, password);
}
