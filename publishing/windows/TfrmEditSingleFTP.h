#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TFTPSite;
class TFormResourceManager;

// The site editor: the name, server, port, remote folder and home page of one
// FTP site, whether its connection is encrypted, whether its data connections
// are active, a file of certificates to trust for a host with its own, and
// how many files are sent at once.
// OK writes them into the site (which the caller then saves); Cancel leaves it alone.
class TfrmEditSingleFTP : public QDialog
{
    Q_OBJECT

public:
    TfrmEditSingleFTP(TFTPSite& site, QWidget* parent = nullptr);

    QLabel* lblSiteName = nullptr;
    QLineEdit* edtSiteName = nullptr;
    QLabel* lblHost = nullptr;
    QLineEdit* edtHost = nullptr;
    QLabel* lblPort = nullptr;
    QSpinBox* spnPort = nullptr;
    QLabel* lblInitialDirectory = nullptr;
    QLineEdit* edtInitialDirectory = nullptr;
    QLabel* lblHomePage = nullptr;
    QLineEdit* edtHomePage = nullptr;
    QCheckBox* chkUseTLS = nullptr;
    QCheckBox* chkActiveMode = nullptr;
    QLabel* lblAuthorityFile = nullptr;
    QLineEdit* edtAuthorityFile = nullptr;
    QPushButton* btnAuthorityFile = nullptr;
    QLabel* lblConnections = nullptr;
    QSpinBox* spnConnections = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void FormResourceManagerResourceChange();
    void btnOKClick();
    void btnAuthorityFileClick();

    TFTPSite& m_site;
    TFormResourceManager* FormResourceManager = nullptr;
};
