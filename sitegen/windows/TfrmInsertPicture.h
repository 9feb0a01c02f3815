#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The picture the page editing frame inserts: a file on this computer
// (chosen with Browse) or a web address.
class TfrmInsertPicture : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmInsertPicture(const QString& startFolder, QWidget* parent = nullptr);
    QString Picture() const;

    QLabel* lblPicture = nullptr;
    QLineEdit* edtPicture = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void btnBrowseClick();

    QString m_startFolder;
};
