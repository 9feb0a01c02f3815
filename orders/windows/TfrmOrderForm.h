#pragma once

#include "TOrder.h"
#include "TWindowLook.h"

#include <QWidget>

class QToolBar;
class QToolButton;
class TFormResourceManager;
class TfrmOrder;

// One order in a window of its own, beside the orders window: Close, Print
// and Delete (which closes the window whatever the answer).
class TfrmOrderForm : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmOrderForm(QWidget* owner = nullptr);

    // Opens a window for the order; it frees itself when closed.
    static TfrmOrderForm* Open(QWidget* owner, TRef<TOrder> order);
    void ShowOrder(TRef<TOrder> order);

    QToolBar* tbrOrder = nullptr;
    QToolButton* btnClose = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnDelete = nullptr;
    TfrmOrder* frmOrder = nullptr;

private:
    void FormResourceManagerResourceChange();
    void btnDeleteClick();

    TFormResourceManager* FormResourceManager = nullptr;
    TCaptionTable m_captions;
    quint32 m_number = 0;
};
