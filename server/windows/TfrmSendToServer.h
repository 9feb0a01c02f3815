#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class TFormResourceManager;

// The send prompt: the settings changed since they were last sent; send them
// now or later. The check box switches the prompt off at once.
class TfrmSendToServer : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSendToServer(QWidget* parent = nullptr);

    QLabel* lblExplanation1 = nullptr;
    QLabel* lblExplanation2 = nullptr;
    QCheckBox* chkWarnOff = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnLater = nullptr;

private:
    void FormResourceManagerResourceChange();
    void chkWarnOffClick();

    TFormResourceManager* FormResourceManager = nullptr;
};
