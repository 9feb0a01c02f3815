#pragma once

#include "TCustomer.h"
#include "TCustomerGroup.h"
#include "TWindowKit.h"

#include <QDialog>

class QPushButton;
class QRadioButton;
class QTreeWidget;

// The recipient picker of the e-mail composer: one customer or one customer
// group. Only the list under the checked choice is in use; a click on the
// other list switches to it.
class TfrmCustomerGroupSelect : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCustomerGroupSelect(QWidget* parent = nullptr);

    struct TChoice
    {
        TRef<TCustomer> customer;
        TRef<TCustomerGroup> group;
        explicit operator bool() const { return customer || group; }
    };
    // The customer or group chosen; neither for Cancel or no choice.
    static TChoice Execute(QWidget* parent);
    TChoice Choice() const;

    QRadioButton* rdoCustomer = nullptr;
    QTreeWidget* lvwCustomers = nullptr;
    QRadioButton* rdoGroup = nullptr;
    QTreeWidget* lvwGroups = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateLists();

    TCaptionTable m_captions;
};
