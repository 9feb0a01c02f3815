#pragma once

#include "TMerchantAccount.h"
#include "TMerchantDetails.h"
#include "TMerchantSettingsChecks.h"
#include "TRef.h"
#include "TWindowLook.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TFormResourceManager;
class TGridColumns;
class TMerchant;
class TTaxes;

// The merchant settings: the business details, the website's regional
// settings and taxes, and the secure-server account (registration, new
// credentials, the card that pays for the account, the merchant ID and the
// password reminder). It works with the merchant ID it shows, which may be
// one the merchant typed in; the server makes it the stored one. The window
// saves whenever it closes and before every send.
class TfrmMerchantSettings : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmMerchantSettings(QWidget* parent = nullptr);
    ~TfrmMerchantSettings() override;

    // What the command registry runs: the window at the page (0 merchant
    // details, 1 website settings, 2 secure server; anything else is 0),
    // shown modally and destroyed when it closes.
    static void Execute(QWidget* owner, int page);

    // The page to show when the window shows (and loads).
    void SetStartPage(int page);
    void ShowPage(int page);
    const TMerchantAccount& Account() const { return m_account; }

    // The window's entries as the checks see them, and as the record stores
    // them (the freight taxes must be numbers).
    TMerchantSettingsEntries Entries() const;
    TMerchantDetails Details() const;

    QTabWidget* PageControl1 = nullptr;
    QWidget* tabMerchantDetail = nullptr;
    QLabel* lblMerchantName = nullptr;
    QLineEdit* edtMerchantName = nullptr;
    QLabel* lblAddress1 = nullptr;
    QLineEdit* edtAddress1 = nullptr;
    QLabel* lblCity = nullptr;
    QLineEdit* edtCity = nullptr;
    QLabel* lblPostcode = nullptr;
    QLineEdit* edtPostcode = nullptr;
    QLabel* lblCountries = nullptr;
    QComboBox* cmboCountries = nullptr;
    QLabel* lblStates = nullptr;
    QComboBox* cmboStates = nullptr;
    QLabel* lblContact = nullptr;
    QLineEdit* edtContact = nullptr;
    QLabel* lblPhone = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLabel* lblFax = nullptr;
    QLineEdit* edtFax = nullptr;
    QLabel* lblEmail = nullptr;
    QLineEdit* edtEmail = nullptr;

    QWidget* tabWebsiteSettings = nullptr;
    QLabel* lblWebsiteAddress = nullptr;
    QLineEdit* edtWebsiteAddress = nullptr;
    QLabel* lblCurrency = nullptr;
    QComboBox* cmboCurrency = nullptr;
    QLabel* lblLanguage = nullptr;
    QComboBox* cmboLanguage = nullptr;
    QGroupBox* grpTaxes = nullptr;
    QTableView* dxgridTaxes = nullptr;
    QPushButton* btnAddTax = nullptr;
    QPushButton* btnRemoveTax = nullptr;
    QLabel* lblFreightDomesticTax = nullptr;
    QLineEdit* edtFreightDomesticTax = nullptr;
    QLabel* lblFreightInternationalTax = nullptr;
    QLineEdit* edtFreightInternationalTax = nullptr;
    QCheckBox* chkSecureServerActive = nullptr;

    QWidget* tabSecureServer = nullptr;
    QCheckBox* chkPaymentDetails = nullptr;
    QLabel* lblNameOnCard = nullptr;
    QLineEdit* edtNameOnCard = nullptr;
    QLabel* lblCardNumber = nullptr;
    QLineEdit* edtCardNumber = nullptr;
    QLabel* lblExpiry = nullptr;
    QComboBox* cmboExpiryMonth = nullptr;
    QComboBox* cmboExpiryYear = nullptr;
    QCheckBox* chkNewPassword = nullptr;
    QLabel* lblUsername = nullptr;
    QLineEdit* edtUsername = nullptr;
    QLabel* lblNewPassword = nullptr;
    QLineEdit* edtNewPassword = nullptr;
    QLabel* lblNewPassword2 = nullptr;
    QLineEdit* edtNewPassword2 = nullptr;
    QPushButton* btnForgotPassword = nullptr;
    QLabel* lblForgotPassword = nullptr;
    QGroupBox* grpMerchantID = nullptr;
    QLabel* lblRegID = nullptr;
    QLabel* lblKnowRegID = nullptr;

    QPushButton* btnUpdateServer = nullptr;
    QPushButton* btnClose1 = nullptr;

public slots:
    // Closing by any means runs the closing rules of btnClose1 first; the
    // window then saves as it closes (and stays open when it cannot save).
    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormResourceManagerResourceChange();
    void FormShow();
    void FillReferenceLists();
    void FillStates(quint32 countryId);
    void cmboCountriesClick();
    void chkPaymentDetailsClick();
    void chkNewPasswordClick();
    void lblKnowRegIDClick();
    void btnUpdateServerClick();
    void btnClose1Click();
    void btnForgotPasswordClick();
    void btnAddTaxClick();
    void btnRemoveTaxClick();
    bool WriteTax(int row, int column, const QVariant& value);

    // Saves the window (the record, and the pending choices of the account).
    // False, with the message shown, when a freight tax is not a number.
    bool SaveSettings();
    void ShowFailure(const TMerchantSettingsFailure& failure);
    void RefreshIDTexts();
    void RefreshAccountControls(const TMerchantAccount::Controls& controls);
    void RefreshAccountControls();

    TRef<TMerchant> m_merchant;
    TRef<TTaxes> m_taxes;
    TGridColumns* m_taxColumns = nullptr;
    TMerchantAccount m_account;
    // What the window showed when it loaded or last saved.
    TMerchantDetails m_shown;
    TCaptionTable m_captions;
    TFormResourceManager* FormResourceManager = nullptr;
    int m_startPage = 0;
    bool m_loaded = false;
    bool m_taxesChanged = false;
    bool m_closing = false;
};
