#pragma once

#include "TCredentialsDialog.h"

class TFormResourceManager;

// The credential prompt before an upload: the user name and the password of
// the FTP account, asked for every time and never stored.
class TfrmGetFTPSettings : public TCredentialsDialog
{
    Q_OBJECT

public:
    explicit TfrmGetFTPSettings(QWidget* parent = nullptr);

    // Whether OK was pressed; the two texts either way.
    static bool Execute(QWidget* parent, QString& userName, QString& password);

    QLabel* const lblUsername;
    QLineEdit* const edUsername;
    QLabel* const lblPassword;
    QLineEdit* const edPassword;

private:
    void FormResourceManagerResourceChange();

    TFormResourceManager* FormResourceManager = nullptr;
};
