#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Shown after an ASP-cart site is built (a standard-cart site opens in the
// browser instead): the site is ready, and its folder can be opened.
class TSiteGeneratedMsgForm : public QDialog
{
    Q_OBJECT

public:
    TSiteGeneratedMsgForm(const QString& folder, QWidget* parent = nullptr);

    QLabel* lblMessage = nullptr;
    QPushButton* btnOpenFolder = nullptr;
    QPushButton* btnClose = nullptr;

private:
    QString m_folder;
};
