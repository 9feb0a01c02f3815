#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TFormResourceManager;

// The merchant types the merchant ID of an account they already have. OK
// with a text that is not an account number (TMerchantAccount::ParseTypedID)
// says so, selects the text and keeps the dialog open; OK with an empty text
// closes it.
class TEnterRegIDForm : public QDialog
{
    Q_OBJECT

public:
    explicit TEnterRegIDForm(QWidget* parent = nullptr);

    QString RegID() const;

    QLabel* lblInstructions = nullptr;
    QLabel* lblRegID = nullptr;
    QLineEdit* edtRegID = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void FormResourceManagerResourceChange();
    void btnOKClick();

    TFormResourceManager* FormResourceManager = nullptr;
};
