#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TFormResourceManager;

// The credential prompt before an upload: the user name and the password of
// the FTP account, asked for every time and never stored.
class TfrmGetFTPSettings : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmGetFTPSettings(QWidget* parent = nullptr);

    // Whether OK was pressed; the two texts either way.
    static bool Execute(QWidget* parent, QString& userName, QString& password);

    QLabel* lblPrompt = nullptr;
    QLabel* lblUsername = nullptr;
    QLineEdit* edUsername = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void FormResourceManagerResourceChange();

    TFormResourceManager* FormResourceManager = nullptr;
};
