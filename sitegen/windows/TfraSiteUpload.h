#pragma once

#include "TSitePublishing.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class TFormResourceManager;

// The Upload page of the site generation window: the merchant's FTP sites,
// what to send, and the upload of the built site to the chosen site.
class TfraSiteUpload : public QWidget
{
    Q_OBJECT

public:
    explicit TfraSiteUpload(QWidget* parent = nullptr);

    void SetLocalFolder(const QString& folder);
    // Reads the FTP sites again, keeping the chosen one.
    void Refresh();
    qint64 SelectedSiteID() const;
    TSiteUploadChoice Choice() const;

    QGroupBox* gbFTP = nullptr;
    QLabel* Label11 = nullptr;
    QListWidget* lstSites = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* lblSiteName = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* lblHost = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* lblRemoteFolder = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* lblHomePage = nullptr;
    QPushButton* RzButton5 = nullptr;
    QPushButton* btnEditSite = nullptr;
    QPushButton* btnRemoveSite = nullptr;
    QLabel* Label4 = nullptr;
    QRadioButton* rdoUploadModified = nullptr;
    QRadioButton* rdoUploadSelected = nullptr;
    QCheckBox* chkUploadHTML = nullptr;
    QCheckBox* chkUploadImages = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* lblLocalFolder = nullptr;
    QPushButton* btnUpload = nullptr;

    void btnUploadClick();

private:
    void FormResourceManagerResourceChange();
    void SiteChanged();
    void EnableButtons();

    QString m_localFolder;
    TFormResourceManager* FormResourceManager = nullptr;
};
