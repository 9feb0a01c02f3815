/*
 * A modal merchant settings window with three tabs: business details, website and taxes, and the
 * secure-server account. The constructor builds the widgets and registers their captions, which
 * FormResourceManagerResourceChange applies now and on every resource change. On the first
 * non-spontaneous show, FormShow loads the merchant into the fields and keeps a snapshot in
 * m_shown. SaveSettings later writes Details back through TMerchantDetails::Save. m_account
 * decides the state of the card and credential controls and the update button's caption. Every way
 * of closing runs through btnClose1Click, which sets m_closing so that done saves and locks the
 * account controls. Tax grid edits are saved row by row through WriteTax.
 */
#include "TfrmMerchantSettings.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TGridColumns.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TServerWindows.h"
#include "TShellState.h"
#include "TTaxes.h"
#include "TEnterRegIDForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The settings section from which btnUpdateServerClick reads the "debug" value.
const QString SettingsKey = QStringLiteral("Settings");

// Creates a widget owned by its Qt parent and gives it an object name. ShowFailure finds the
// control to focus by this name through findChild, so the names must match what the checks report.
template <class W>
W* Named(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1StringView(name));
    return widget;
}

// The chosen entry's key; 0 when none is chosen.
quint32 ChosenKey(const QComboBox* list)
{
    // Key 0 stands for "nothing chosen" in both directions, so a stored 0 clears the choice. A key
    // missing from the list gives -1 from findData, which also leaves nothing chosen.
    return list->currentIndex() < 0 ? 0 : list->currentData().toUInt();
}

void ChooseKey(QComboBox* list, quint32 key)
{
    list->setCurrentIndex(key == 0 ? -1 : list->findData(key));
}

} // namespace

TfrmMerchantSettings::TfrmMerchantSettings(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmMerchantSettings"));
    setModal(true);

    PageControl1 = Named<QTabWidget>(this, "PageControl1");

    // ---- page 0: the business details
    tabMerchantDetail = Named<QWidget>(PageControl1, "tabMerchantDetail");
    auto* details = new QFormLayout(tabMerchantDetail);
    // Each call adds one row: a label whose buddy is the line edit, plus a caption registered with
    // a ":" suffix that Apply fills in later.
    auto edit = [this](QWidget* page, QFormLayout* form, QLabel*& label, const char* labelName, QLineEdit*& field, const char* fieldName,
                       int caption) {
        label = Named<QLabel>(page, labelName);
        field = Named<QLineEdit>(page, fieldName);
        label->setBuddy(field);
        form->addRow(label, field);
        m_captions.Add(label, caption, QStringLiteral(":"));
    };
    // The same row as edit, but for a combo box, widened to 260 pixels and showing up to 20
    // entries.
    auto list = [this](QWidget* page, QFormLayout* form, QLabel*& label, const char* labelName, QComboBox*& field, const char* fieldName,
                       int caption) {
        label = Named<QLabel>(page, labelName);
        field = Named<QComboBox>(page, fieldName);
        field->setMinimumWidth(260);
        field->setMaxVisibleItems(20);
        label->setBuddy(field);
        form->addRow(label, field);
        m_captions.Add(label, caption, QStringLiteral(":"));
    };
    edit(tabMerchantDetail, details, lblMerchantName, "lblMerchantName", edtMerchantName, "edtMerchantName", 225);
    edit(tabMerchantDetail, details, lblAddress1, "lblAddress1", edtAddress1, "edtAddress1", 102);
    edit(tabMerchantDetail, details, lblCity, "lblCity", edtCity, "edtCity", 103);
    edit(tabMerchantDetail, details, lblPostcode, "lblPostcode", edtPostcode, "edtPostcode", 226);
    list(tabMerchantDetail, details, lblCountries, "lblCountries", cmboCountries, "cmboCountries", 105);
    list(tabMerchantDetail, details, lblStates, "lblStates", cmboStates, "cmboStates", 104);
    edit(tabMerchantDetail, details, lblContact, "lblContact", edtContact, "edtContact", 228);
    edit(tabMerchantDetail, details, lblPhone, "lblPhone", edtPhone, "edtPhone", 107);
    edit(tabMerchantDetail, details, lblFax, "lblFax", edtFax, "edtFax", 108);
    edit(tabMerchantDetail, details, lblEmail, "lblEmail", edtEmail, "edtEmail", 229);
    // activated fires only on a user's choice, not on setCurrentIndex, so FormShow fills the
    // states itself after choosing the country.
    connect(cmboCountries, &QComboBox::activated, this, &TfrmMerchantSettings::cmboCountriesClick);

    // ---- page 1: the website settings
    tabWebsiteSettings = Named<QWidget>(PageControl1, "tabWebsiteSettings");
    // This form has no parent yet; it joins websiteLayout below.
    auto* website = new QFormLayout;
    edit(tabWebsiteSettings, website, lblWebsiteAddress, "lblWebsiteAddress", edtWebsiteAddress, "edtWebsiteAddress", 233);
    list(tabWebsiteSettings, website, lblCurrency, "lblCurrency", cmboCurrency, "cmboCurrency", 234);
    list(tabWebsiteSettings, website, lblLanguage, "lblLanguage", cmboLanguage, "cmboLanguage", 235);
    // FormShow and Details convert between these positions and language IDs through
    // TMerchantDetails::LanguagePosition and LanguageAt, so the order of the entries matters.
    cmboLanguage->addItems({QStringLiteral("English"), QStringLiteral("Chinese - Taiwan")});
    grpTaxes = Named<QGroupBox>(tabWebsiteSettings, "grpTaxes");
    dxgridTaxes = Named<QTableView>(grpTaxes, "dxgridTaxes");
    dxgridTaxes->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxgridTaxes->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing start an edit. Each edit reaches the model, which hands it to
    // WriteTax.
    dxgridTaxes->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    dxgridTaxes->verticalHeader()->hide();
    dxgridTaxes->horizontalHeader()->setStretchLastSection(true);
    dxgridTaxes->setMinimumHeight(110);
    btnAddTax = Named<QPushButton>(grpTaxes, "btnAddTax");
    btnRemoveTax = Named<QPushButton>(grpTaxes, "btnRemoveTax");
    connect(btnAddTax, &QPushButton::clicked, this, &TfrmMerchantSettings::btnAddTaxClick);
    connect(btnRemoveTax, &QPushButton::clicked, this, &TfrmMerchantSettings::btnRemoveTaxClick);
    // The grid's own keys for a new row and a deleted one.
    auto* insertKey = new QShortcut(QKeySequence(Qt::Key_Insert), dxgridTaxes, nullptr, nullptr, Qt::WidgetShortcut);
    connect(insertKey, &QShortcut::activated, this, &TfrmMerchantSettings::btnAddTaxClick);
    auto* deleteKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), dxgridTaxes, nullptr, nullptr, Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, &TfrmMerchantSettings::btnRemoveTaxClick);
    auto* taxButtons = new QVBoxLayout;
    taxButtons->addWidget(btnAddTax);
    taxButtons->addWidget(btnRemoveTax);
    taxButtons->addStretch();
    auto* taxes = new QHBoxLayout(grpTaxes);
    taxes->addWidget(dxgridTaxes, 1);
    taxes->addLayout(taxButtons);
    auto* freightTaxes = new QFormLayout;
    edit(tabWebsiteSettings, freightTaxes, lblFreightDomesticTax, "lblFreightDomesticTax", edtFreightDomesticTax, "edtFreightDomesticTax", 241);
    edit(tabWebsiteSettings, freightTaxes, lblFreightInternationalTax, "lblFreightInternationalTax", edtFreightInternationalTax,
         "edtFreightInternationalTax", 43);
    for (QLineEdit* rate : {edtFreightDomesticTax, edtFreightInternationalTax}) {
        rate->setAlignment(Qt::AlignRight);
        rate->setMaximumWidth(110);
    }
    chkSecureServerActive = Named<QCheckBox>(tabWebsiteSettings, "chkSecureServerActive");
    auto* websiteLayout = new QVBoxLayout(tabWebsiteSettings);
    websiteLayout->addLayout(website);
    websiteLayout->addWidget(grpTaxes, 1);
    websiteLayout->addLayout(freightTaxes);
    websiteLayout->addWidget(chkSecureServerActive);

    // ---- page 2: the secure-server account
    tabSecureServer = Named<QWidget>(PageControl1, "tabSecureServer");
    chkPaymentDetails = Named<QCheckBox>(tabSecureServer, "chkPaymentDetails");
    connect(chkPaymentDetails, &QCheckBox::clicked, this, &TfrmMerchantSettings::chkPaymentDetailsClick);
    auto* card = new QFormLayout;
    edit(tabSecureServer, card, lblNameOnCard, "lblNameOnCard", edtNameOnCard, "edtNameOnCard", 248);
    edit(tabSecureServer, card, lblCardNumber, "lblCardNumber", edtCardNumber, "edtCardNumber", 249);
    lblExpiry = Named<QLabel>(tabSecureServer, "lblExpiry");
    cmboExpiryMonth = Named<QComboBox>(tabSecureServer, "cmboExpiryMonth");
    cmboExpiryYear = Named<QComboBox>(tabSecureServer, "cmboExpiryYear");
    lblExpiry->setBuddy(cmboExpiryMonth);
    auto* expiry = new QHBoxLayout;
    expiry->addWidget(cmboExpiryMonth);
    expiry->addWidget(cmboExpiryYear);
    expiry->addStretch();
    card->addRow(lblExpiry, expiry);
    m_captions.Add(lblExpiry, 250, QStringLiteral(":"));

    chkNewPassword = Named<QCheckBox>(tabSecureServer, "chkNewPassword");
    connect(chkNewPassword, &QCheckBox::clicked, this, &TfrmMerchantSettings::chkNewPasswordClick);
    auto* credentials = new QFormLayout;
    edit(tabSecureServer, credentials, lblUsername, "lblUsername", edtUsername, "edtUsername", 253);
    edit(tabSecureServer, credentials, lblNewPassword, "lblNewPassword", edtNewPassword, "edtNewPassword", 254);
    edit(tabSecureServer, credentials, lblNewPassword2, "lblNewPassword2", edtNewPassword2, "edtNewPassword2", 255);
    TWindowLook::MaskWithStars(edtNewPassword);
    TWindowLook::MaskWithStars(edtNewPassword2);
    // Indents the card and credential rows under the check box that governs them.
    for (QFormLayout* form : {card, credentials})
        form->setContentsMargins(24, 0, 0, 0);

    btnForgotPassword = Named<QPushButton>(tabSecureServer, "btnForgotPassword");
    connect(btnForgotPassword, &QPushButton::clicked, this, &TfrmMerchantSettings::btnForgotPasswordClick);
    lblForgotPassword = Named<QLabel>(tabSecureServer, "lblForgotPassword");
    lblForgotPassword->setWordWrap(true);
    lblForgotPassword->setTextFormat(Qt::PlainText);
    auto* forgot = new QHBoxLayout;
    forgot->addWidget(btnForgotPassword, 0, Qt::AlignTop);
    forgot->addWidget(lblForgotPassword, 1);

    grpMerchantID = Named<QGroupBox>(tabSecureServer, "grpMerchantID");
    lblRegID = Named<QLabel>(grpMerchantID, "lblRegID");
    lblRegID->setTextFormat(Qt::PlainText);
    lblKnowRegID = Named<QLabel>(grpMerchantID, "lblKnowRegID");
    // The label acts as a link; clicking it runs lblKnowRegIDClick.
    TWindowLook::MakeLink(lblKnowRegID, [this] { lblKnowRegIDClick(); });
    auto* id = new QHBoxLayout(grpMerchantID);
    id->addWidget(lblRegID);
    id->addStretch();
    id->addWidget(lblKnowRegID);

    auto* secure = new QVBoxLayout(tabSecureServer);
    secure->addWidget(chkPaymentDetails);
    secure->addLayout(card);
    secure->addSpacing(6);
    secure->addWidget(chkNewPassword);
    secure->addLayout(credentials);
    secure->addSpacing(6);
    secure->addLayout(forgot);
    secure->addStretch();
    secure->addWidget(grpMerchantID);

    // The tab titles stay empty here; m_captions.AddTab fills them when Apply runs.
    PageControl1->addTab(tabMerchantDetail, QString());
    PageControl1->addTab(tabWebsiteSettings, QString());
    PageControl1->addTab(tabSecureServer, QString());

    // ---- footer
    btnUpdateServer = Named<QPushButton>(this, "btnUpdateServer");
    btnClose1 = Named<QPushButton>(this, "btnClose1");
    connect(btnUpdateServer, &QPushButton::clicked, this, &TfrmMerchantSettings::btnUpdateServerClick);
    connect(btnClose1, &QPushButton::clicked, this, &TfrmMerchantSettings::btnClose1Click);
    auto* footer = new QHBoxLayout;
    footer->addStretch();
    footer->addWidget(btnUpdateServer);
    footer->addWidget(btnClose1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(footer);
    resize(640, 600);

    // None of these captions appears until Apply; FormCreate triggers the first Apply at its end.
    m_captions.AddTitle(this, 724);
    m_captions.AddTab(PageControl1, 0, 223);
    m_captions.AddTab(PageControl1, 1, 231);
    m_captions.AddTab(PageControl1, 2, 245);
    m_captions.Add(grpTaxes, 236);
    m_captions.Add(btnAddTax, 237);
    m_captions.Add(btnRemoveTax, 238);
    m_captions.Add(chkSecureServerActive, 244);
    m_captions.Add(chkPaymentDetails, 247);
    m_captions.Add(chkNewPassword, 252);
    m_captions.Add(btnForgotPassword, 256);
    m_captions.Add(lblForgotPassword, 259);
    m_captions.Add(grpMerchantID, 22);
    m_captions.Add(btnClose1, 205);

    // A resource change signal reapplies every caption and the grid headers.
    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmMerchantSettings::FormResourceManagerResourceChange);
    // FormCreate needs every widget above to exist, since it fills the lists and builds the grid
    // model.
    FormCreate();
}

TfrmMerchantSettings::~TfrmMerchantSettings() = default;

// The window lives on the stack for one modal run. m_loaded is still false, so SetStartPage only
// stores the page, and FormShow opens it.
void TfrmMerchantSettings::Execute(QWidget* owner, int page)
{
    TfrmMerchantSettings window(owner);
    window.SetStartPage(page);
    window.exec();
}

void TfrmMerchantSettings::FormCreate()
{
    FillReferenceLists();
    const QLocale locale;
    // Months come from the default locale. Index 0 is the first month, so Entries adds 1: index 2
    // becomes month 3, and no choice becomes 0.
    for (int month = 1; month <= 12; ++month)
        cmboExpiryMonth->addItem(locale.standaloneMonthName(month, QLocale::LongFormat));
    const int year = QDate::currentDate().year();
    // Sixteen years, from the current year Y through Y+15, each carrying its number as item data.
    for (int y = year; y <= year + 15; ++y)
        cmboExpiryYear->addItem(QString::number(y), y);
    cmboExpiryMonth->setCurrentIndex(-1);
    cmboExpiryYear->setCurrentIndex(-1);

    TApp& app = TApp::Instance();
    m_merchant = app.Merchant();
    m_taxes = app.Taxes();
    m_taxColumns = new TGridColumns(m_taxes.get(), dxgridTaxes);
    std::vector<TGridColumns::Column> columns;
    // The order of the columns here gives the model's column indexes 0, 1 and 2. The header
    // captions, the widths and WriteTax's column argument all rely on it.
    columns.push_back({QStringLiteral("TaxName"), QString(), [this](int row, const QVariant& v) { return WriteTax(row, 0, v); }});
    columns.push_back({QStringLiteral("TaxPercentage"), QString(), [this](int row, const QVariant& v) { return WriteTax(row, 1, v); }});
    columns.push_back({QStringLiteral("International"), QString(), [this](int row, const QVariant& v) { return WriteTax(row, 2, v); }});
    m_taxColumns->SetColumns(std::move(columns));
    dxgridTaxes->setModel(m_taxColumns);
    dxgridTaxes->setColumnWidth(0, 220);
    dxgridTaxes->setColumnWidth(1, 130);
    // Called once directly so the captions and headers appear before any resource change.
    FormResourceManagerResourceChange();
}

void TfrmMerchantSettings::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    // Skips the headers if this runs before FormCreate has made the model.
    if (m_taxColumns) {
        m_taxColumns->SetCaption(0, LangStr(583));
        m_taxColumns->SetCaption(1, LangStr(582));
        m_taxColumns->SetCaption(2, LangStr(581));
    }
    RefreshIDTexts();
    // This caption depends only on whether an account ID is shown; RefreshAccountControls later
    // sets it from the account's updateCaption.
    btnUpdateServer->setText(LangStr(m_account.ShownID() == 0 ? 352 : 230));
}

void TfrmMerchantSettings::FillReferenceLists()
{
    TDatabase* common = TApp::Instance().CommonDatabase();
    // Without the common database, the country and currency lists stay empty.
    if (!common)
        return;
    TMessenger::Run([&] {
        // Countries are limited to one LCID; FillStates joins on the same LCID, so the states
        // belong to these country rows.
        TStatement countries(*common, QStringLiteral("SELECT ID, CountryName FROM Country WHERE LCID = 3081 ORDER BY CountryName"));
        while (countries.Step())
            cmboCountries->addItem(countries.Value(1).toString(), countries.Value(0).toUInt());
        TStatement currencies(*common, QStringLiteral("SELECT CurrencyID, Name FROM Currencies ORDER BY Name"));
        while (currencies.Step())
            cmboCurrency->addItem(currencies.Value(1).toString(), currencies.Value(0).toUInt());
    });
    // QComboBox chooses the first entry when items go into an empty list. Resetting to -1 leaves
    // nothing chosen until FormShow picks the stored keys.
    cmboCountries->setCurrentIndex(-1);
    cmboCurrency->setCurrentIndex(-1);
}

void TfrmMerchantSettings::FillStates(quint32 countryId)
{
    // Clearing first removes the old country's states even when the new choice is none.
    cmboStates->clear();
    if (TDatabase* common = TApp::Instance().CommonDatabase(); common && countryId != 0) {
        TMessenger::Run([&] {
            // The states of the country in its own language rows.
            TStatement states(*common, QStringLiteral("SELECT s.ID, s.StateName FROM state s JOIN Country c ON s.LCID = c.LCID "
                                                      "AND s.CountryID = c.ID WHERE c.ID = ?1 AND c.LCID = 3081 ORDER BY s.StateName"));
            states.Bind(1, qint64(countryId));
            while (states.Step())
                cmboStates->addItem(states.Value(1).toString(), states.Value(0).toUInt());
        });
    }
    // With no states, for example when the country key is 0, the list is left disabled. Entries
    // reports this through stateListEnabled.
    cmboStates->setCurrentIndex(-1);
    TWindowLook::SetFieldEnabled(cmboStates, cmboStates->count() > 0);
}

void TfrmMerchantSettings::SetStartPage(int page)
{
    // An out-of-range page falls back to 0, so 5 or -1 gives 0. Before loading, the page is only
    // stored for FormShow.
    m_startPage = page >= 0 && page <= 2 ? page : 0;
    if (m_loaded)
        ShowPage(m_startPage);
}

void TfrmMerchantSettings::ShowPage(int page)
{
    PageControl1->setCurrentIndex(page);
}

void TfrmMerchantSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore. m_loaded limits loading to
    // once per opening, and done clears it for the next opening.
    if (!event->spontaneous() && !m_loaded)
        FormShow();
}

void TfrmMerchantSettings::FormShow()
{
    m_loaded = true;
    m_closing = false;
    ShowPage(m_startPage);
    const TMerchantDetails d = TMerchantDetails::From(*m_merchant);
    edtMerchantName->setText(d.name);
    edtAddress1->setText(d.address);
    edtCity->setText(d.city);
    edtPostcode->setText(d.postcode);
    ChooseKey(cmboCountries, d.countryId);
    // The states must be filled for the chosen country before the stored state can be found among
    // them.
    FillStates(ChosenKey(cmboCountries));
    ChooseKey(cmboStates, d.stateId);
    edtContact->setText(d.contactName);
    edtPhone->setText(d.phone);
    edtFax->setText(d.fax);
    edtEmail->setText(d.email);
    edtWebsiteAddress->setText(d.webPage);
    ChooseKey(cmboCurrency, d.currencyId);
    cmboLanguage->setCurrentIndex(TMerchantDetails::LanguagePosition(m_merchant->LanguageID()));
    const TTypedNumbers numbers;
    edtFreightDomesticTax->setText(numbers.Shortest(d.freightTaxDomestic));
    edtFreightInternationalTax->setText(numbers.Shortest(d.freightTaxInternational));
    chkSecureServerActive->setChecked(d.active);

    quint32 stored = 0;
    // If reading the ID does not finish, the stored ID stays 0.
    TMessenger::Run([&] { stored = m_merchant->ID(); });
    m_account = TMerchantAccount(stored);
    // A snapshot of the fields as loaded. Save receives it with the current details, and after
    // each save it becomes the new baseline.
    m_shown = Details();
    m_taxesChanged = false;
    RefreshIDTexts();
    RefreshAccountControls();
}

// Unlike Details, this keeps the raw texts and the choice flags, so the checks can judge what was
// typed or left unchosen.
TMerchantSettingsEntries TfrmMerchantSettings::Entries() const
{
    TMerchantSettingsEntries e;
    e.name = edtMerchantName->text();
    e.address = edtAddress1->text();
    e.city = edtCity->text();
    e.countryChosen = cmboCountries->currentIndex() >= 0;
    e.stateListEnabled = cmboStates->isEnabled();
    e.stateChosen = cmboStates->currentIndex() >= 0;
    e.contactName = edtContact->text();
    e.phone = edtPhone->text();
    e.email = edtEmail->text();
    e.webPage = edtWebsiteAddress->text();
    e.currencyChosen = cmboCurrency->currentIndex() >= 0;
    e.languageChosen = cmboLanguage->currentIndex() >= 0;
    e.freightTaxDomestic = edtFreightDomesticTax->text();
    e.freightTaxInternational = edtFreightInternationalTax->text();
    e.paymentBox = chkPaymentDetails->checkState();
    e.nameOnCard = edtNameOnCard->text();
    e.cardNumber = edtCardNumber->text();
    e.expiryMonth = cmboExpiryMonth->currentIndex() + 1;
    // The year comes from the item data, so no choice gives 0.
    e.expiryYear = cmboExpiryYear->currentIndex() < 0 ? 0 : cmboExpiryYear->currentData().toInt();
    e.credentialsBox = chkNewPassword->checkState();
    e.userName = edtUsername->text();
    e.newPassword = edtNewPassword->text();
    e.confirmation = edtNewPassword2->text();
    return e;
}

TMerchantDetails TfrmMerchantSettings::Details() const
{
    const TTypedNumbers numbers;
    TMerchantDetails d;
    d.name = edtMerchantName->text();
    d.address = edtAddress1->text();
    d.city = edtCity->text();
    d.postcode = edtPostcode->text();
    d.countryId = ChosenKey(cmboCountries);
    d.stateId = ChosenKey(cmboStates);
    d.contactName = edtContact->text();
    d.phone = edtPhone->text();
    d.fax = edtFax->text();
    d.email = edtEmail->text();
    d.webPage = edtWebsiteAddress->text();
    d.currencyId = ChosenKey(cmboCurrency);
    d.languageId = TMerchantDetails::LanguageAt(cmboLanguage->currentIndex());
    // Text that Decimal cannot read becomes 0.0.
    d.freightTaxDomestic = numbers.Decimal(edtFreightDomesticTax->text()).value_or(0.0);
    d.freightTaxInternational = numbers.Decimal(edtFreightInternationalTax->text()).value_or(0.0);
    d.active = chkSecureServerActive->isChecked();
    return d;
}

void TfrmMerchantSettings::ShowFailure(const TMerchantSettingsFailure& f)
{
    // The page opens first so that the control about to take the focus is visible.
    ShowPage(f.page);
    TMessenger::Current().Show(TMessenger::Kind::Message, f.text);
    if (f.clearPasswords) {
        edtNewPassword->clear();
        edtNewPassword2->clear();
    }
    // The failure names its control by object name. If no child has that name, the focus stays
    // where it is.
    if (auto* control = findChild<QWidget*>(f.focus)) {
        control->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(control))
            line->selectAll();
    }
}

bool TfrmMerchantSettings::SaveSettings()
{
    // Only the freight taxes are checked here, because closing saves too; the full checks run
    // before an upload.
    if (const auto failure = TMerchantSettingsChecks::CheckFreightTaxes(Entries())) {
        ShowFailure(*failure);
        return false;
    }
    // If Save throws, the two lines after it never run, so the snapshot and the tax flag still
    // describe the last successful save.
    return TMessenger::Run([this] {
        const TMerchantDetails details = Details();
        details.Save(*m_merchant, m_account, m_shown, m_taxesChanged);
        m_shown = details;
        m_taxesChanged = false;
    });
}

void TfrmMerchantSettings::RefreshIDTexts()
{
    lblRegID->setText(m_account.RegIDText());
    lblKnowRegID->setText(m_account.KnowRegIDText());
}

void TfrmMerchantSettings::RefreshAccountControls()
{
    RefreshAccountControls(m_account.FreshControls());
}

void TfrmMerchantSettings::RefreshAccountControls(const TMerchantAccount::Controls& c)
{
    // A box can take the partial state only when the account gives it that state; otherwise the
    // user can only tick or untick it.
    for (const auto& [box, state] : {std::pair{chkPaymentDetails, c.paymentBox}, std::pair{chkNewPassword, c.credentialsBox}}) {
        box->setTristate(state == Qt::PartiallyChecked);
        box->setCheckState(state);
        box->setEnabled(c.boxesEnabled);
    }
    for (QWidget* field : {static_cast<QWidget*>(edtNameOnCard), static_cast<QWidget*>(edtCardNumber),
                           static_cast<QWidget*>(cmboExpiryMonth), static_cast<QWidget*>(cmboExpiryYear)})
        TWindowLook::SetFieldEnabled(field, c.cardFieldsEnabled);
    for (QLineEdit* field : {edtUsername, edtNewPassword, edtNewPassword2})
        TWindowLook::SetFieldEnabled(field, c.credentialFieldsEnabled);
    btnUpdateServer->setText(LangStr(c.updateCaption));
}

void TfrmMerchantSettings::chkPaymentDetailsClick()
{
    // Both boxes' current states go to the account, which returns the new state of every account
    // control.
    RefreshAccountControls(m_account.ControlsFor(chkPaymentDetails->checkState(), chkNewPassword->checkState()));
}

void TfrmMerchantSettings::chkNewPasswordClick()
{
    RefreshAccountControls(m_account.ControlsFor(chkPaymentDetails->checkState(), chkNewPassword->checkState()));
}

void TfrmMerchantSettings::cmboCountriesClick()
{
    FillStates(ChosenKey(cmboCountries));
}

void TfrmMerchantSettings::lblKnowRegIDClick()
{
    // With no ID shown, the link asks for one; with an ID shown, it offers to clear it after a
    // Yes.
    if (m_account.ShownID() == 0) {
        TEnterRegIDForm dialog(this);
        if (dialog.exec() == QDialog::Accepted) {
            // The dialog lets only an account number or an empty text through.
            m_account.EnterTypedID(TMerchantAccount::ParseTypedID(dialog.RegID()).value_or(0));
            RefreshIDTexts();
        }
        // The controls are refreshed even when the dialog is cancelled.
        RefreshAccountControls();
        return;
    }
    if (!TMessenger::Current().Ask(TMessenger::Kind::Warning, LangStr(1341), TMessenger::Answers::YesNo))
        return;
    m_account.Clear();
    RefreshIDTexts();
    RefreshAccountControls();
}

void TfrmMerchantSettings::btnUpdateServerClick()
{
    const QString debug = TApp::Instance().ReadSetting(SettingsKey, QStringLiteral("debug"));
    // The upload is refused for the sample store unless the debug setting permits it.
    if (!TShellState::UploadAllowed(TShellState::SampleStore(), debug)) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(1393));
        return;
    }
    const TMerchantSettingsEntries entries = Entries();
    if (const auto failure = TMerchantSettingsChecks::Run(entries, QDate::currentDate())) {
        ShowFailure(*failure);
        return;
    }
    if (!SaveSettings())
        return;

    // The ID is captured before sending, so afterwards a change from 0 to a stored ID can be
    // reported, for example "none" becoming 42.
    const quint32 shown = m_account.ShownID();
    TSendSettingsRequest request;
    request.merchantId = shown;
    // Only the groups in force go to the server: a group the merchant
    // unticked again is not sent, whatever its fields still hold.
    if (entries.credentialsBox != Qt::Unchecked) {
        request.newCredentials.userName = entries.userName;
        request.newCredentials.password = entries.newPassword;
    }
    if (entries.paymentBox != Qt::Unchecked) {
        request.card.nameOnCard = entries.nameOnCard;
        request.card.cardNumber = entries.cardNumber;
        request.card.expiryMonth = entries.expiryMonth;
        // The year is sent as its displayed text, while Entries used the item data.
        request.card.expiryYear = cmboExpiryYear->currentText();
    }
    TMessenger::Run([&] { TServerWindows::SendSettingsToServer(this, request); });

    quint32 stored = 0;
    TMessenger::Run([&] { stored = m_merchant->ID(); });
    if (shown == 0 && stored != 0)
        TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(1452).arg(stored));
    m_account.StoredIDChanged(stored);
    RefreshIDTexts();
    RefreshAccountControls();
}

void TfrmMerchantSettings::btnClose1Click()
{
    // An ID that was typed but not yet sent needs an answer. Cancel drops it and OK uploads it,
    // and the window stays open either way.
    if (m_account.TypedIDPending()) {
        if (!TMessenger::Current().Ask(TMessenger::Kind::Warning, LangStr(1422), TMessenger::Answers::OkCancel)) {
            m_account.RevertToStored();
            RefreshIDTexts();
            RefreshAccountControls();
            return;
        }
        btnUpdateServerClick();
        return;
    }
    // m_closing lets done go ahead instead of sending the close back here.
    m_closing = true;
    accept();
}

void TfrmMerchantSettings::reject()
{
    // Escape and the title bar close button come here too, so they follow the same close rules.
    btnClose1Click();
}

void TfrmMerchantSettings::done(int result)
{
    // btnClose1Click ends in accept, which calls done again, this time with m_closing set.
    if (!m_closing) {
        // Closed other than through the close rules (by the owner, say): they run now.
        btnClose1Click();
        return;
    }
    // The flag is reset before saving. If the save fails and the window stays open, the next close
    // goes through the rules again.
    m_closing = false;
    // Fields are saved only if FormShow has loaded them.
    if (m_loaded && !SaveSettings())
        return;
    // Nothing of the account's card or credentials is left open behind a closed window.
    TMerchantAccount::Controls closed = m_account.FreshControls();
    closed.boxesEnabled = false;
    closed.paymentBox = Qt::Unchecked;
    closed.credentialsBox = Qt::Unchecked;
    closed.cardFieldsEnabled = false;
    closed.credentialFieldsEnabled = false;
    RefreshAccountControls(closed);
    // Clearing the flag lets the next show load the merchant again.
    m_loaded = false;
    QDialog::done(result);
}

void TfrmMerchantSettings::btnForgotPasswordClick()
{
    // The ID passed is the one on display, which may still be 0.
    TMessenger::Run([this] { TServerWindows::RememberPassword(this, m_account.ShownID()); });
}

void TfrmMerchantSettings::btnAddTaxClick()
{
    TMessenger::Run([this] {
        // The new tax is saved at once. Its row is then found by Bookmark, and the editor opens on
        // its name cell.
        TRef<TTax> tax = m_taxes->Add();
        tax->Save();
        m_taxesChanged = true;
        for (int row = 0; row < m_taxColumns->rowCount(); ++row) {
            if (m_taxes->Items(row)->Bookmark() == tax->Bookmark()) {
                const QModelIndex name = m_taxColumns->index(row, 0);
                dxgridTaxes->setCurrentIndex(name);
                dxgridTaxes->setFocus();
                dxgridTaxes->edit(name);
                break;
            }
        }
    });
}

void TfrmMerchantSettings::btnRemoveTaxClick()
{
    const QModelIndex current = dxgridTaxes->currentIndex();
    // With no current cell there is nothing to remove.
    if (!current.isValid())
        return;
    TMessenger::Run([&] {
        TRef<TTax> tax = m_taxes->Items(current.row());
        // The question names the tax; a No leaves it in place.
        if (!TMessenger::Current().Ask(TMessenger::Kind::Warning, LangStr(5502).arg(tax->Name()), TMessenger::Answers::YesNo))
            return;
        tax->Delete();
        m_taxesChanged = true;
    });
}

// Writes one grid cell and saves the tax immediately. Rates in columns 1 and 2 must read as
// numbers of at least 0: "7.5" stores 7.5, while "-5" or "abc" throws EQuorvisError. Column 0
// takes the text as the name. The result of TMessenger::Run is returned to the grid model.
bool TfrmMerchantSettings::WriteTax(int row, int column, const QVariant& value)
{
    return TMessenger::Run([&] {
        double rate = 0.0;
        if (column > 0) {
            const std::optional<double> typed = TTypedNumbers().Decimal(value.toString());
            if (!typed || *typed < 0.0)
                throw EQuorvisError(LangStr(5503));
            rate = *typed;
        }
        TRef<TTax> tax = m_taxes->Items(row);
        if (column == 0)
            tax->SetName(value.toString());
        else if (column == 1)
            tax->SetDomesticRate(rate);
        else
            tax->SetInternationalRate(rate);
        tax->Save();
        // Any change to the taxes is passed to the next Save through this flag.
        m_taxesChanged = true;
    });
}
