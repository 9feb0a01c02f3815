#pragma once

#include "TCustomerGroup.h"
#include "TWindowKit.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TGroupTree;

// Makes a new customer group under a parent of the merchant's choice, or
// shows an existing one, whose name alone may change here (not even that
// when opened from the customer dialog).
class TfrmGroupProperties : public QDialog
{
    Q_OBJECT

public:
    // Without a group, a new one.
    TfrmGroupProperties(QWidget* parent, TRef<TCustomerGroup> group, bool nameReadOnly = false);
    ~TfrmGroupProperties() override;

    // Shows the dialog; the ID of the group made or changed on OK, else 0.
    static quint32 Execute(QWidget* parent, TRef<TCustomerGroup> group, bool nameReadOnly = false);
    quint32 GroupID() const { return m_savedId; }

    QLabel* lblName = nullptr;
    QLineEdit* edtName = nullptr;
    QLabel* lblParent = nullptr;
    TGroupTree* tvwParent = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void FormResourceManagerResourceChange();
    void btnOKClick();

    TCaptionTable m_captions;
    TRef<TCustomerGroup> m_group;
    quint32 m_savedId = 0;
};
