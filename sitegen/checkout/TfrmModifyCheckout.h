#pragma once

#include "TCheckoutSettings.h"
#include "TWindowKit.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class TAccountOptions;
class TCashOnDeliveryOptions;
class TChequeOptions;
class TCreditCardOptions;
class TMoneyOrderOptions;
class TPaymentOptions;
class TfraFreight;
class TfraWebPageEdit;
class TfrmWorkFlow;

// What the secure server shows a customer at checkout: the cart's heading
// and colours, the payment methods, the checkout texts and rules, the order
// completion actions and the freight. Every way of closing saves.
class TfrmModifyCheckout : public QDialog
{
    Q_OBJECT

public:
    enum Page { CartPage, PaymentPage, CheckoutPage, WorkflowPage, FreightPage };

    explicit TfrmModifyCheckout(QWidget* parent = nullptr);
    ~TfrmModifyCheckout() override;

    // 0 to 4; the freight page has no tab and is reached only this way.
    void ShowPage(int page);
    int CurrentPage() const;

    void LoadCheckout();
    // Stores everything; a refusal is shown, its page brought to the front,
    // and false returned with nothing written.
    bool SaveCheckout();
    void RenderCartPreview();
    // The cart preview as last given to the editing frame.
    const QString& PreviewHtml() const { return m_preview; }
    const TCheckoutSettings& Settings() const { return m_settings; }

    QTabBar* tabPages = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    QWidget* tsCart = nullptr;
    QWidget* tsPayment = nullptr;
    QWidget* tsCheckout = nullptr;
    QWidget* tsWorkflow = nullptr;
    QWidget* tsFreight = nullptr;
    QLabel* Label8 = nullptr;
    QGroupBox* gbColors = nullptr;
    QPushButton* btnTitleColor = nullptr;
    QPushButton* btnTitleFontColor = nullptr;
    QPushButton* btnCellColor = nullptr;
    QPushButton* btnCellFontColor = nullptr;
    QPushButton* btnDefaultColors = nullptr;
    TfraWebPageEdit* wpeCartDesc = nullptr;
    QTreeWidget* lstMethods = nullptr;
    QStackedWidget* ntMethodOptions = nullptr;
    QLabel* lblHelp = nullptr;
    TCreditCardOptions* CreditCardOptions = nullptr;
    TChequeOptions* ChequeOptions = nullptr;
    TMoneyOrderOptions* MoneyOrderOptions = nullptr;
    TCashOnDeliveryOptions* CashOnDeliveryOptions = nullptr;
    TAccountOptions* AccountOptions = nullptr;
    QLabel* Label3 = nullptr;
    QPlainTextEdit* txtMerchantDescription = nullptr;
    QLabel* Label1 = nullptr;
    QPlainTextEdit* txtAdditionalInstructions = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cboBkgrndColor = nullptr;
    QLabel* Label4 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* chkAcceptLocal = nullptr;
    QCheckBox* chkAcceptDomestic = nullptr;
    QCheckBox* chkAcceptInternational = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QCheckBox* chkShowExTax = nullptr;
    QCheckBox* chkShowIncTax = nullptr;
    QCheckBox* chkShowTaxAmount = nullptr;
    QCheckBox* chkShowTaxPercent = nullptr;
    QLabel* lblWorkflow = nullptr;
    TfrmWorkFlow* frmWorkFlow = nullptr;
    TfraFreight* fraFreight1 = nullptr;
    QPushButton* btnUpdateServer = nullptr;
    QPushButton* btnClose1 = nullptr;

public slots:
    // Esc and the window manager's close come here: they save as Close does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormResourceManagerResourceChange();
    void BuildCartPage();
    void BuildPaymentPage();
    void BuildCheckoutPage();
    void btnColorClick(QPushButton* button);
    void btnDefaultColorsClick();
    void btnUpdateServerClick();
    void btnClose1Click();
    void lstMethodsChange(QTreeWidgetItem* item);
    void cboBkgrndColorChange(int index);
    void UpdatePageButtons();
    void ShowColour(QPushButton* button, const QColor& colour);
    TCheckoutColour& ColourOf(QPushButton* button);
    TPaymentOptions* Frame(int kind) const;
    void ReadControls();
    void TakeCartHeading();

    TCaptionTable m_captions;
    TCheckoutSettings m_settings;
    QString m_preview;
    bool m_shown = false;
    bool m_freightBound = false;
};
