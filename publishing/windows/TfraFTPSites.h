#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TFormResourceManager;

// The upload page: the website's FTP sites with New, Edit and Remove, what to
// upload, the folder the website is built in, and Upload. Edit, Remove and
// Upload work on the selected site and are enabled only while one is.
class TfraFTPSites : public QWidget
{
    Q_OBJECT

public:
    explicit TfraFTPSites(QWidget* parent = nullptr);

    // Reads the sites again, keeping the selection where it can.
    void Refresh(qint64 selectID = -1);
    // The selected site's ID; -1 when none is.
    qint64 SelectedID() const;
    // The folder the open website is built in (and uploaded from).
    QString BuildFolder() const;

    QGroupBox* grpSites = nullptr;
    QLabel* lblSites = nullptr;
    QTableWidget* grdFTPSites = nullptr;
    QPushButton* btnNewSite = nullptr;
    QPushButton* btnEditSite = nullptr;
    QPushButton* btnRemoveSite = nullptr;
    QGroupBox* grpOptions = nullptr;
    QLabel* lblUploadChoice = nullptr;
    QRadioButton* rdoModifiedOnly = nullptr;
    QRadioButton* rdoSelectedKinds = nullptr;
    QCheckBox* chkIncludeHTML = nullptr;
    QCheckBox* chkIncludeImages = nullptr;
    QLabel* lblBuildFolder = nullptr;
    QLineEdit* edtBuildFolder = nullptr;
    QPushButton* btnUpload = nullptr;

private:
    void FormResourceManagerResourceChange();
    void UpdateButtons();
    void btnNewSiteClick();
    void btnEditSiteClick();
    void btnRemoveSiteClick();
    void btnUploadClick();

    TFormResourceManager* FormResourceManager = nullptr;
};
