#pragma once

#include "TWindowKit.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "Mail Server Setup": how the mail service delivers, straight to each
// recipient's mail server (found through a name server) or through one
// smart host, with its port, protection and login. OK writes the settings;
// Cancel writes nothing.
class TfrmMailSettings : public QDialog
{
    Q_OBJECT

public:
    // The settings file; the one beside the program's settings unless given.
    explicit TfrmMailSettings(QWidget* parent = nullptr, const QString& settingsFile = QString());

    QRadioButton* rdoDNS = nullptr;
    QLabel* lblDNS = nullptr;
    QLineEdit* edtDNS = nullptr;
    QRadioButton* rdoSmartHost = nullptr;
    QLabel* lblSmartHost = nullptr;
    QLineEdit* edtSmartHost = nullptr;
    QLabel* lblPort = nullptr;
    QSpinBox* edtPort = nullptr;
    QLabel* lblSecurity = nullptr;
    QComboBox* cboSecurity = nullptr;
    QLabel* lblUserName = nullptr;
    QLineEdit* edtUserName = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* edtPassword = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormResourceManagerResourceChange();
    void UpdateFields();
    void btnOKClick();

    TCaptionTable m_captions;
    QString m_file;
};
