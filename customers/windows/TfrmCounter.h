/*
 * Declares the counter dialog: its widgets as public pointers, Entry() built from the fields, and
 * private handlers for OK and for language changes.
 */
#pragma once

#include "TWindowKit.h"
#include "TdmMarketing.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// A counter service for the counter list: its name, address and description.
class TfrmCounter : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCounter(QWidget* parent);
    ~TfrmCounter() override;

    // This reads the edits at the moment it is called.
    TMarketingEntry Entry() const;

    QLabel* lblName = nullptr;
    QLineEdit* edtName = nullptr;
    QLabel* lblURL = nullptr;
    QLineEdit* edtURL = nullptr;
    QLabel* lblDescription = nullptr;
    QLineEdit* edtDescription = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void FormResourceManagerResourceChange();
    void btnOKClick();

    TCaptionTable m_captions;
};
