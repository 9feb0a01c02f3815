#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The address a link of the page editing frame goes to.
class TfrmInsertLink : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmInsertLink(QWidget* parent = nullptr);
    QString Address() const;

    QLabel* lblAddress = nullptr;
    QLineEdit* edtAddress = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
