/*
 * Asks for the FTP user name and password before an upload, on top of TCredentialsDialog, which
 * receives the object names for the window and its four widgets. The member names here point at
 * the base class's widgets, and Execute runs the prompt modally and copies both texts out.
 */
#include "TfrmGetFTPSettings.h"

#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TOkCancelButtons.h"

#include <QLabel>
#include <QLineEdit>

TfrmGetFTPSettings::TfrmGetFTPSettings(QWidget* parent)
    : TCredentialsDialog(parent, {"TfrmGetFTPSettings", "lblUsername", "edUsername", "lblPassword", "edPassword"})
    , lblUsername(UserNameLabel)
    , edUsername(UserNameEdit)
    , lblPassword(PasswordLabel)
    , edPassword(PasswordEdit)
{
    Buttons->Accepting(this);
    setMinimumWidth(380);

    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this,
            &TfrmGetFTPSettings::FormResourceManagerResourceChange);
    FormResourceManagerResourceChange();
}

void TfrmGetFTPSettings::FormResourceManagerResourceChange()
{
    setWindowTitle(LangStr(5207));
    lblPrompt->setText(LangStr(5210));
    lblUsername->setText(LangStr(5208) + u':');
    lblPassword->setText(LangStr(5209) + u':');
}

// Both texts are copied whether or not OK was pressed, so callers must check the returned flag
// before using them.
bool TfrmGetFTPSettings::Execute(QWidget* parent, QString& userName, QString& password)
{
    TfrmGetFTPSettings prompt(parent);
    const bool ok = prompt.exec() == QDialog::Accepted;
    userName = prompt.UserName();
    password = prompt.Password();
    return ok;
}
