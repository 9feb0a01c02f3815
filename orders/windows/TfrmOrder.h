#pragma once

#include "TWindowLook.h"
#include "TOrder.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QTableView;
class TFormResourceManager;
class TGridColumns;
class TOrderLinesModel;

// The order detail frame: the order's number, customer and type, its totals
// (a negative one in red), the customer's details, the instructions, the
// lines and the payment details. The e-mail address answers the customer.
class TfrmOrder : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmOrder(QWidget* parent = nullptr);
    ~TfrmOrder() override;

    // Shows the order; nothing for no order (language string 1314).
    void ShowOrder(TRef<TOrder> order);
    const TRef<TOrder>& Order() const { return m_order; }
    // Asks language string 1313 and deletes the shown order on Yes; true
    // when it was deleted.
    bool DeleteOrder();
    // The report of the shown order in the print preview.
    void PrintOrder();
    // The report of the shown order; empty for no order.
    QString ReportHtml() const;

    QLabel* lblHeader = nullptr;
    QLabel* lblCustomerName = nullptr;
    QLabel* lblOrderType = nullptr;
    QLabel* lblDate = nullptr;
    QWidget* pnlOrder = nullptr;
    QGroupBox* grpTotals = nullptr;
    QLabel* lblSubTotal = nullptr;
    QLabel* lblFreight = nullptr;
    QLabel* lblTax = nullptr;
    QLabel* lblPromotion = nullptr;
    QLabel* lblTotal = nullptr;
    QGroupBox* grpCustomer = nullptr;
    QLabel* lblName = nullptr;
    QLabel* lblEmail = nullptr;
    QLabel* lblPhone = nullptr;
    QLabel* lblFax = nullptr;
    QLabel* lblAddress1 = nullptr;
    QLabel* lblAddress2 = nullptr;
    QLabel* lblCity = nullptr;
    QLabel* lblState = nullptr;
    QLabel* lblPostCode = nullptr;
    QLabel* lblCountry = nullptr;
    QGroupBox* grpInstructions = nullptr;
    QPlainTextEdit* memInstructions = nullptr;
    QGroupBox* grpProducts = nullptr;
    QTableView* grdProducts = nullptr;
    QGroupBox* grpPayment = nullptr;
    QTableView* grdPayment = nullptr;

private:
    void FormResourceManagerResourceChange();
    void Show(TRef<TOrder> order);
    void lblEmailClick();
    void ShowAmount(QLabel* label, TMoney amount);
    QLabel* Caption(const char* name, int string);

    TFormResourceManager* FormResourceManager = nullptr;
    TCaptionTable m_captions;
    TRef<TOrder> m_order;
    TOrderLinesModel* m_lines = nullptr;
    TGridColumns* m_payment = nullptr;
};
