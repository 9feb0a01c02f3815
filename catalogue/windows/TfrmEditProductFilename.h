#pragma once

#include "TProductFile.h"
#include "TRef.h"
#include "TWindowLook.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TFormResourceManager;

// A file of a product: a download (a file on this computer, which must exist
// when the row is saved) or a web address. OK writes and saves the row;
// Cancel throws its changes away.
class TfrmEditProductFilename : public QDialog
{
    Q_OBJECT

public:
    TfrmEditProductFilename(QWidget* parent, TRef<TProductFile> file);
    ~TfrmEditProductFilename() override;

    QLabel* lblFileName = nullptr;
    QLineEdit* edtFileName = nullptr;
    QPushButton* btnBrowse = nullptr;
    QLabel* lblTitle = nullptr;
    QLineEdit* edtTitle = nullptr;
    QLabel* lblDescription = nullptr;
    QPlainTextEdit* txtDescription = nullptr;
    QLabel* lblType = nullptr;
    QRadioButton* rdoFile = nullptr;
    QRadioButton* rdoURL = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void accept() override;
    void reject() override;

private:
    void FormResourceManagerResourceChange();
    void btnBrowseClick();
    void rdoFileClick();
    void rdoURLClick();

    TRef<TProductFile> m_file;
    bool m_done = false;
    TCaptionTable m_captions;
    TFormResourceManager* FormResourceManager = nullptr;
};
