#pragma once

#include <QDialog>

class QPushButton;
class TFormResourceManager;
class TfraFTPSites;

// Publishing the open website from the main window's menu: the upload page
// (TfraFTPSites) on its own, with Close.
class TfrmPublish : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPublish(QWidget* parent = nullptr);

    TfraFTPSites* fraFTPSites = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void FormResourceManagerResourceChange();

    TFormResourceManager* FormResourceManager = nullptr;
};
