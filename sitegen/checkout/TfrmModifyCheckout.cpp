/*
 * Builds and runs the checkout dialog: five stacked pages (cart, payment methods, checkout texts,
 * completion actions, freight) under a four-tab bar, with Update Server and Close buttons below.
 * All edits gather in one TCheckoutSettings held in m_settings: LoadCheckout fills the controls
 * from it on first show, ReadControls copies them back, and SaveCheckout stores it and reloads it.
 * The cart page shows an HTML preview built from m_settings, redrawn when a colour or the language
 * changes. The editor's heading is read back before each redraw and each save. The freight frame
 * is bound only when its page is first shown, and only then saved.
 */
#include "TfrmModifyCheckout.h"

#include "EQuorvisError.h"
#include "TAccountOptions.h"
#include "TApp.h"
#include "TCashOnDeliveryOptions.h"
#include "TChequeOptions.h"
#include "TCommandRegistry.h"
#include "TCreditCardOptions.h"
#include "TFreightRanges.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TMoneyOrderOptions.h"
#include "TColourText.h"
#include "TProgramFolders.h"
#include "TShellState.h"
#include "TfraFreight.h"
#include "TfraWebPageEdit.h"
#include "TfrmWorkFlow.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The checkout background offers the colours every browser shows alike,
// and the light yellow it starts with.
const QList<QColor>& BackgroundColours()
{
    // Built on first call and kept for the program's life; the combo box lists these in this order
    // and carries each QColor as item data, which LoadCheckout searches with findData.
    static const QList<QColor> colours{
        QColor(0xff, 0xff, 0xe1), QColor(0xff, 0xff, 0xff), QColor(0xc0, 0xc0, 0xc0), QColor(0x80, 0x80, 0x80),
        QColor(0x00, 0x00, 0x00), QColor(0x80, 0x00, 0x00), QColor(0xff, 0x00, 0x00), QColor(0x80, 0x00, 0x80),
        QColor(0xff, 0x00, 0xff), QColor(0x00, 0x80, 0x00), QColor(0x00, 0xff, 0x00), QColor(0x80, 0x80, 0x00),
        QColor(0xff, 0xff, 0x00), QColor(0x00, 0x00, 0x80), QColor(0x00, 0x00, 0xff), QColor(0x00, 0x80, 0x80),
        QColor(0x00, 0xff, 0xff), QColor(0xc0, 0xdc, 0xc0), QColor(0xa6, 0xca, 0xf0), QColor(0xff, 0xfb, 0xf0),
    };
    return colours;
}

QIcon Swatch(const QColor& colour)
{
    // A 14 by 14 pixel square with a grey outline; drawRect with width 13 and the default
    // one-pixel pen covers pixels 0 to 13.
    QPixmap pixmap(14, 14);
    pixmap.fill(colour);
    QPainter p(&pixmap);
    p.setPen(Qt::gray);
    p.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

// White text on a colour whose red, green and blue are all dark, else black.
QColor ContrastText(const QColor& colour)
{
    // For example, navy (0, 0, 128) gets white text, and silver (192, 192, 192) also gets white
    // since 192 < 200, while yellow (255, 255, 0) gets black because its red is not below 200.
    return colour.red() < 200 && colour.green() < 200 && colour.blue() < 200 ? QColor(Qt::white) : QColor(Qt::black);
}

// The list, the notebook and the settings' payments are all indexed by the same kind number, so
// each holds KindCount entries in the same order.
constexpr int KindCount = TCheckoutSettings::KindCount;
// The list's entries, in order, by language string.
constexpr std::array<int, KindCount> KindCaptions{1268, 1270, 1271, 1272, 1269};

} // namespace

// Pages are made first, then their contents, then the captions; the Caption calls at the end need
// every label and button the Build functions create.
TfrmModifyCheckout::TfrmModifyCheckout(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmModifyCheckout"));
    // No close box: closing goes through Close, which saves.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    tabPages = Named<QTabBar>(this, "tabPages");
    PageControl1 = Named<QStackedWidget>(this, "PageControl1");
    tsCart = Named<QWidget>(PageControl1, "tsCart");
    tsPayment = Named<QWidget>(PageControl1, "tsPayment");
    tsCheckout = Named<QWidget>(PageControl1, "tsCheckout");
    tsWorkflow = Named<QWidget>(PageControl1, "tsWorkflow");
    tsFreight = Named<QWidget>(PageControl1, "tsFreight");
    // The stack's order must match the Page enum, since ShowPage and CurrentPage use enum values
    // as stack indexes.
    for (QWidget* page : {tsCart, tsPayment, tsCheckout, tsWorkflow, tsFreight})
        PageControl1->addWidget(page);
    // Four tabs over five pages: the freight page has none.
    for (int i = 0; i < 4; ++i)
        tabPages->addTab(QString());
    // Tab i shows page i; a negative index (no tab) is ignored. ShowPage blocks this signal when
    // it moves the tab itself, so the two do not call each other in a loop.
    connect(tabPages, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            ShowPage(index);
    });

    BuildCartPage();
    BuildPaymentPage();
    BuildCheckoutPage();

    auto* workflow = new QVBoxLayout(tsWorkflow);
    lblWorkflow = Named<QLabel>(tsWorkflow, "lblWorkflow");
    lblWorkflow->setWordWrap(true);
    Caption(m_captions, lblWorkflow, 5890);
    frmWorkFlow = new TfrmWorkFlow(tsWorkflow);
    frmWorkFlow->setObjectName(QStringLiteral("frmWorkFlow"));
    workflow->addWidget(lblWorkflow);
    workflow->addWidget(frmWorkFlow, 1);

    auto* freight = new QVBoxLayout(tsFreight);
    fraFreight1 = new TfraFreight(tsFreight);
    fraFreight1->setObjectName(QStringLiteral("fraFreight1"));
    freight->addWidget(fraFreight1, 1);

    btnUpdateServer = Named<QPushButton>(this, "btnUpdateServer");
    btnClose1 = Named<QPushButton>(this, "btnClose1");
    // As the default button, Close is the one Enter presses, and it saves.
    btnClose1->setDefault(true);
    connect(btnUpdateServer, &QPushButton::clicked, this, [this] { btnUpdateServerClick(); });
    connect(btnClose1, &QPushButton::clicked, this, [this] { btnClose1Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabPages);
    layout->addWidget(PageControl1, 1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(btnUpdateServer);
    footer->addWidget(btnClose1);
    layout->addLayout(footer);
    resize(760, 600);

    // These go into m_captions, which FormResourceManagerResourceChange applies below and again
    // whenever WatchLanguage reports a change.
    Caption(m_captions, Label8, 507);
    Caption(m_captions, gbColors, 513);
    Caption(m_captions, btnTitleColor, 508);
    Caption(m_captions, btnTitleFontColor, 510);
    Caption(m_captions, btnCellColor, 509);
    Caption(m_captions, btnCellFontColor, 511);
    Caption(m_captions, btnDefaultColors, 512);
    Caption(m_captions, Label3, 516);
    Caption(m_captions, Label1, 518);
    Caption(m_captions, Label2, 519);
    Caption(m_captions, Label4, 520);
    Caption(m_captions, GroupBox1, 521);
    Caption(m_captions, chkAcceptLocal, 522);
    Caption(m_captions, chkAcceptDomestic, 523);
    Caption(m_captions, chkAcceptInternational, 524);
    Caption(m_captions, GroupBox3, 525);
    Caption(m_captions, chkShowExTax, 526);
    Caption(m_captions, chkShowIncTax, 527);
    Caption(m_captions, chkShowTaxAmount, 528);
    Caption(m_captions, chkShowTaxPercent, 529);
    Caption(m_captions, btnUpdateServer, 230);
    Caption(m_captions, btnClose1, 205);
    CaptionColumn(m_captions, lstMethods, 0, 514);
    WatchLanguage(this, [this] { FormResourceManagerResourceChange(); });
    FormResourceManagerResourceChange();
    // Set directly rather than through ShowPage; the page buttons are first updated when the
    // dialog is shown.
    PageControl1->setCurrentIndex(CartPage);
}

TfrmModifyCheckout::~TfrmModifyCheckout() = default;

void TfrmModifyCheckout::BuildCartPage()
{
    auto* layout = new QVBoxLayout(tsCart);
    Label8 = Named<QLabel>(tsCart, "Label8");
    Label8->setWordWrap(true);
    gbColors = Named<QGroupBox>(tsCart, "gbColors");
    auto* colours = new QHBoxLayout(gbColors);
    btnTitleColor = Named<QPushButton>(gbColors, "btnTitleColor");
    btnTitleFontColor = Named<QPushButton>(gbColors, "btnTitleFontColor");
    btnCellColor = Named<QPushButton>(gbColors, "btnCellColor");
    btnCellFontColor = Named<QPushButton>(gbColors, "btnCellFontColor");
    btnDefaultColors = Named<QPushButton>(gbColors, "btnDefaultColors");
    for (QPushButton* button : {btnTitleColor, btnTitleFontColor, btnCellColor, btnCellFontColor}) {
        colours->addWidget(button);
        // The button is captured so one handler serves all four; ColourOf later maps it to its
        // setting.
        connect(button, &QPushButton::clicked, this, [this, button] { btnColorClick(button); });
    }
    colours->addStretch(1);
    colours->addWidget(btnDefaultColors);
    connect(btnDefaultColors, &QPushButton::clicked, this, [this] { btnDefaultColorsClick(); });

    wpeCartDesc = new TfraWebPageEdit(tsCart);
    // While the cart page is in front, what the merchant does in the cart
    // text keeps the focus there.
    wpeCartDesc->onCommandStateChange = [this] {
        if (CurrentPage() == CartPage && isVisible() && !wpeCartDesc->isAncestorOf(QApplication::focusWidget()))
            wpeCartDesc->setFocus();
    };
    wpeCartDesc->setObjectName(QStringLiteral("wpeCartDesc"));
    // A null button among these is passed over.
    for (QToolButton* hidden : {wpeCartDesc->btnInsertImage, wpeCartDesc->ToolButton6, wpeCartDesc->ToolButton3})
        if (hidden)
            hidden->setVisible(false);
    wpeCartDesc->BaseFolder = TApp::Instance().StoreFolder() + QStringLiteral("html/");
    wpeCartDesc->SetDesignMode(false);
    layout->addWidget(Label8);
    layout->addWidget(wpeCartDesc, 1);
    layout->addWidget(gbColors);
}

void TfrmModifyCheckout::BuildPaymentPage()
{
    auto* layout = new QVBoxLayout(tsPayment);
    lstMethods = Named<QTreeWidget>(tsPayment, "lstMethods");
    lstMethods->setColumnCount(1);
    lstMethods->setRootIsDecorated(false);
    // One entry per kind, in kind order; captions come from FormResourceManagerResourceChange, and
    // ticks from LoadCheckout.
    for (int kind = 0; kind < KindCount; ++kind) {
        auto* entry = new QTreeWidgetItem(lstMethods);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(0, Qt::Unchecked);
    }
    ntMethodOptions = Named<QStackedWidget>(tsPayment, "ntMethodOptions");
    lblHelp = Named<QLabel>(ntMethodOptions, "lblHelp");
    lblHelp->setWordWrap(true);
    lblHelp->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Caption(m_captions, lblHelp, 5891);
    // The help takes notebook index 0, so kind k's frame sits at index k + 1; lstMethodsChange
    // relies on that offset.
    ntMethodOptions->addWidget(lblHelp);
    CreditCardOptions = new TCreditCardOptions(ntMethodOptions);
    ChequeOptions = new TChequeOptions(ntMethodOptions);
    MoneyOrderOptions = new TMoneyOrderOptions(ntMethodOptions);
    CashOnDeliveryOptions = new TCashOnDeliveryOptions(ntMethodOptions);
    AccountOptions = new TAccountOptions(ntMethodOptions);
    // The notebook's pages follow the list's entries by position.
    for (int kind = 0; kind < KindCount; ++kind) {
        Frame(kind)->SetEnable(true);
        ntMethodOptions->addWidget(Frame(kind));
    }
    connect(lstMethods, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { lstMethodsChange(item); });
    // A click on an entry that is not ticked shows the help and leaves no
    // entry current, so that its empty frame is not taken for the kind's own.
    connect(lstMethods, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item->checkState(0) == Qt::Checked) {
            lstMethods->setCurrentItem(item);
            lstMethods->setFocus();
            return;
        }
        lstMethods->setCurrentItem(nullptr);
        lstMethods->clearSelection();
        ntMethodOptions->setCurrentIndex(0);
    });
    // Ticking or unticking enables or disables the kind's frame and shows it or the help. It also
    // fires when FormResourceManagerResourceChange sets entry texts; the enable state is then set
    // again from the unchanged tick. LoadCheckout blocks the list's signals, so this does not run
    // while loading.
    connect(lstMethods, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        const int kind = lstMethods->indexOfTopLevelItem(item);
        // indexOfTopLevelItem gives -1 for an item that is not a top-level entry of this list.
        if (kind < 0)
            return;
        Frame(kind)->SetEnable(item->checkState(0) == Qt::Checked);
        lstMethodsChange(item);
    });
    layout->addWidget(lstMethods);
    layout->addWidget(ntMethodOptions, 1);
}

void TfrmModifyCheckout::BuildCheckoutPage()
{
    auto* layout = new QVBoxLayout(tsCheckout);
    Label3 = Named<QLabel>(tsCheckout, "Label3");
    txtMerchantDescription = Named<QPlainTextEdit>(tsCheckout, "txtMerchantDescription");
    Label1 = Named<QLabel>(tsCheckout, "Label1");
    txtAdditionalInstructions = Named<QPlainTextEdit>(tsCheckout, "txtAdditionalInstructions");
    Label2 = Named<QLabel>(tsCheckout, "Label2");
    cboBkgrndColor = Named<QComboBox>(tsCheckout, "cboBkgrndColor");
    // Each entry shows a swatch and the '#' plus FormatColour text, and carries the QColor itself
    // as data.
    for (const QColor& colour : BackgroundColours())
        cboBkgrndColor->addItem(Swatch(colour), u'#' + FormatColour(colour), colour);
    // activated fires only on a user's choice, not on the setCurrentIndex in LoadCheckout, so
    // loading does not choose the stored background again.
    connect(cboBkgrndColor, &QComboBox::activated, this, [this](int index) { cboBkgrndColorChange(index); });
    Label4 = Named<QLabel>(tsCheckout, "Label4");
    Label4->setWordWrap(true);
    GroupBox1 = Named<QGroupBox>(tsCheckout, "GroupBox1");
    auto* accept = new QVBoxLayout(GroupBox1);
    chkAcceptLocal = Named<QCheckBox>(GroupBox1, "chkAcceptLocal");
    chkAcceptDomestic = Named<QCheckBox>(GroupBox1, "chkAcceptDomestic");
    chkAcceptInternational = Named<QCheckBox>(GroupBox1, "chkAcceptInternational");
    for (QCheckBox* box : {chkAcceptLocal, chkAcceptDomestic, chkAcceptInternational})
        accept->addWidget(box);
    GroupBox3 = Named<QGroupBox>(tsCheckout, "GroupBox3");
    auto* show = new QVBoxLayout(GroupBox3);
    chkShowExTax = Named<QCheckBox>(GroupBox3, "chkShowExTax");
    chkShowIncTax = Named<QCheckBox>(GroupBox3, "chkShowIncTax");
    chkShowTaxAmount = Named<QCheckBox>(GroupBox3, "chkShowTaxAmount");
    chkShowTaxPercent = Named<QCheckBox>(GroupBox3, "chkShowTaxPercent");
    for (QCheckBox* box : {chkShowExTax, chkShowIncTax, chkShowTaxAmount, chkShowTaxPercent})
        show->addWidget(box);
    layout->addWidget(Label3);
    layout->addWidget(txtMerchantDescription, 1);
    layout->addWidget(Label1);
    layout->addWidget(txtAdditionalInstructions, 1);
    auto* background = new QHBoxLayout;
    background->addWidget(Label2);
    background->addWidget(cboBkgrndColor, 1);
    layout->addLayout(background);
    layout->addWidget(Label4);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(GroupBox1);
    boxes->addWidget(GroupBox3);
    layout->addLayout(boxes);
}

void TfrmModifyCheckout::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    setWindowTitle(LangStr(1235));
    const int tabs[] = {515, 514, 517, 530};
    // Only four tabs exist, so the freight page gets no tab text.
    for (int i = 0; i < 4; ++i)
        tabPages->setTabText(i, LangStr(tabs[i]));
    // KindCaptions follows the list's order, so entry k takes string KindCaptions[k].
    for (int kind = 0; kind < KindCount; ++kind)
        lstMethods->topLevelItem(kind)->setText(0, LangStr(KindCaptions[kind]));
    // All five entries in sight below the heading, in the language's own
    // line height; the frames get the rest.
    lstMethods->setFixedHeight(lstMethods->header()->sizeHint().height() + lstMethods->sizeHintForRow(0) * KindCount
                               + 2 * lstMethods->frameWidth() + 2);
    // The preview shows the stored heading again in the new language's template.
    if (m_shown)
        RenderCartPreview();
}

// Maps a kind number to its options frame; any number not matched, out-of-range ones included,
// gets the account frame.
TPaymentOptions* TfrmModifyCheckout::Frame(int kind) const
{
    switch (kind) {
    case TCheckoutSettings::CreditCard:
        return CreditCardOptions;
    case TCheckoutSettings::Cheque:
        return ChequeOptions;
    case TCheckoutSettings::MoneyOrder:
        return MoneyOrderOptions;
    case TCheckoutSettings::CashOnDelivery:
        return CashOnDeliveryOptions;
    default:
        return AccountOptions;
    }
}

void TfrmModifyCheckout::ShowPage(int page)
{
    // For example, 7 becomes 4 (freight) and -1 becomes 0 (cart).
    page = qBound(0, page, int(FreightPage));
    // Binding waits for the first visit and is recorded in m_freightBound, which SaveCheckout also
    // checks: freight never visited is not stored.
    if (page == FreightPage && !m_freightBound) {
        TApp& app = TApp::Instance();
        fraFreight1->Bind(app.Merchant(), app.FreightRanges());
        m_freightBound = true;
    }
    PageControl1->setCurrentIndex(page);
    if (page == FreightPage)
        fraFreight1->ApplyMode();
    // Freight (4) has no tab, so the tab bar keeps its last tab then; the blocker stops
    // currentChanged from calling ShowPage again.
    if (page < 4 && tabPages->currentIndex() != page) {
        const QSignalBlocker block(tabPages);
        tabPages->setCurrentIndex(page);
    }
    UpdatePageButtons();
}

int TfrmModifyCheckout::CurrentPage() const
{
    return PageControl1->currentIndex();
}

void TfrmModifyCheckout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Everything below runs on the first show only, so a dialog hidden and shown again keeps its
    // edits.
    if (m_shown)
        return;
    // Settings load before the preview renders, since RenderCartPreview builds from m_settings;
    // m_shown is still false there, so it does not first read a heading from the editor.
    TMessenger::Run([this] { LoadCheckout(); });
    RenderCartPreview();
    m_shown = true;
    // Starts with the help in front, whatever entry is current.
    ntMethodOptions->setCurrentIndex(0);
    UpdatePageButtons();
    if (CurrentPage() == PaymentPage)
        lstMethods->setFocus();
}

void TfrmModifyCheckout::LoadCheckout()
{
    // Replaces all of m_settings with what is stored.
    m_settings = TCheckoutSettings::Load(TApp::Instance());
    const TCheckoutSettings& s = m_settings;
    txtMerchantDescription->setPlainText(s.description);
    txtAdditionalInstructions->setPlainText(s.additionalInstructions);
    chkAcceptLocal->setChecked(s.acceptLocal);
    chkAcceptDomestic->setChecked(s.acceptDomestic);
    chkAcceptInternational->setChecked(s.acceptInternational);
    chkShowExTax->setChecked(s.showExTax);
    chkShowIncTax->setChecked(s.showIncTax);
    chkShowTaxAmount->setChecked(s.showTaxAmount);
    chkShowTaxPercent->setChecked(s.showTaxPercent);
    // A background the list does not hold shows no entry, and is kept.
    cboBkgrndColor->setCurrentIndex(cboBkgrndColor->findData(s.background.colour));
    ShowColour(btnTitleColor, s.title.colour);
    ShowColour(btnTitleFontColor, s.titleFont.colour);
    ShowColour(btnCellColor, s.cell.colour);
    ShowColour(btnCellFontColor, s.cellFont.colour);

    // Without this, setting ticks would fire itemChanged and switch the notebook page during
    // loading.
    const QSignalBlocker block(lstMethods);
    for (int kind = 0; kind < KindCount; ++kind) {
        const TCheckoutSettings::Payment& p = s.payments[kind];
        TPaymentOptions* frame = Frame(kind);
        // The frame is enabled while its method and instructions are set, and only afterwards
        // given its tick state.
        frame->SetEnable(true);
        // A code of 0 leaves the frame's method as it was.
        if (p.code != 0)
            frame->SetMethod(int(p.code));
        frame->SetInstructions(p.instructions);
        frame->SetEnable(p.ticked);
        lstMethods->topLevelItem(kind)->setCheckState(0, p.ticked ? Qt::Checked : Qt::Unchecked);
    }
    CreditCardOptions->SetMerchantID(s.merchantID);
    CreditCardOptions->SetPassword(s.password);
    CreditCardOptions->SetAuthID(s.authID);
    // Assigned in place through the reference Cards returns, then Update is called.
    CreditCardOptions->Cards() = s.cards;
    CreditCardOptions->Update();
    AccountOptions->SetAccounts(s.accounts);
    frmWorkFlow->Load();
}

void TfrmModifyCheckout::ReadControls()
{
    TCheckoutSettings& s = m_settings;
    s.description = txtMerchantDescription->toPlainText();
    s.additionalInstructions = txtAdditionalInstructions->toPlainText();
    s.acceptLocal = chkAcceptLocal->isChecked();
    s.acceptDomestic = chkAcceptDomestic->isChecked();
    s.acceptInternational = chkAcceptInternational->isChecked();
    s.showExTax = chkShowExTax->isChecked();
    s.showIncTax = chkShowIncTax->isChecked();
    s.showTaxAmount = chkShowTaxAmount->isChecked();
    s.showTaxPercent = chkShowTaxPercent->isChecked();
    for (int kind = 0; kind < KindCount; ++kind) {
        TCheckoutSettings::Payment& p = s.payments[kind];
        TPaymentOptions* frame = Frame(kind);
        // An unticked kind is stored with code 0, whatever method its frame shows; its
        // instructions are kept either way.
        p.ticked = lstMethods->topLevelItem(kind)->checkState(0) == Qt::Checked;
        frame->SetEnable(p.ticked);
        p.code = p.ticked ? unsigned(frame->Method()) : 0;
        p.instructions = frame->Instructions();
    }
    s.merchantID = CreditCardOptions->MerchantID();
    s.password = CreditCardOptions->Password();
    s.authID = CreditCardOptions->AuthID();
    s.cards = CreditCardOptions->Cards();
    s.accounts = AccountOptions->Accounts();
    // The cart heading comes last, from the editor rather than from a control.
    TakeCartHeading();
}

void TfrmModifyCheckout::TakeCartHeading()
{
    // The heading only as the browser holds it, and only when it differs from
    // the one shown: a blank stored heading shows the default one, and stays
    // blank (so a later language shows its own default).
    const std::optional<QString> heading = wpeCartDesc->GetDivContent();
    // For example, with no cartTitle and a stored heading "Basket", an editor heading of "Basket"
    // changes nothing, while "My basket" sets cartTitle. A missing heading (nullopt) leaves
    // cartTitle as it was.
    if (heading && *heading != m_settings.cartTitle.value_or(m_settings.storedCartTitle))
        m_settings.cartTitle = *heading;
}

bool TfrmModifyCheckout::SaveCheckout()
{
    // Controls are read into m_settings first, so Save writes what the dialog shows.
    ReadControls();
    bool freightRefused = false;
    // Handed to Save to store the freight into the merchant; it does nothing if the freight page
    // was never opened. It notes a throw from StoreTo before passing it on, so the catch below can
    // tell a freight refusal from any other.
    const auto storeFreight = [this, &freightRefused](TMerchant& merchant) {
        if (!m_freightBound)
            return;
        try {
            fraFreight1->StoreTo(merchant);
        } catch (...) {
            freightRefused = true;
            throw;
        }
    };
    try {
        m_settings.Save(TApp::Instance(), storeFreight);
    } catch (const std::exception& e) {
        // A refused freight charge: its page in front (StoreTo focused the field).
        if (freightRefused)
            ShowPage(FreightPage);
        // An EQuorvisError supplies its own message; any other std::exception shows its what()
        // text read as UTF-8. Exceptions not derived from std::exception are not caught here.
        const auto* refusal = dynamic_cast<const EQuorvisError*>(&e);
        TMessenger::Current().Show(TMessenger::Kind::Error, refusal ? refusal->Message() : QString::fromUtf8(e.what()));
        // m_settings keeps what was read from the controls, so the edits stay in the dialog.
        return false;
    }
    // What is stored now is what a later save compares with.
    m_settings = TCheckoutSettings::Load(TApp::Instance());
    return true;
}

void TfrmModifyCheckout::RenderCartPreview()
{
    // Read before rebuilding, so a heading typed into the editor survives the redraw.
    if (m_shown)
        TakeCartHeading();
    auto& resources = TGlobalResourceManager::Instance();
    // The resource manager gives a page URL for each name CartPreview asks for; the result is kept
    // in m_preview for PreviewHtml.
    m_preview = m_settings.CartPreview(LangStr(1524), TProgramFolders::ProgramFolder(),
                                       [&resources](const QString& name) { return resources.PageUrl(name).toString(); });
    wpeCartDesc->SetFirstText(m_preview);
}

void TfrmModifyCheckout::ShowColour(QPushButton* button, const QColor& colour)
{
    const QColor text = ContrastText(colour);
    // For example, red gives "background-color: #ff0000; color: #ffffff;".
    button->setStyleSheet(QStringLiteral("background-color: %1; color: %2;").arg(colour.name(), text.name()));
    button->setProperty("colour", colour);
}

TCheckoutColour& TfrmModifyCheckout::ColourOf(QPushButton* button)
{
    if (button == btnTitleColor)
        return m_settings.title;
    if (button == btnTitleFontColor)
        return m_settings.titleFont;
    if (button == btnCellColor)
        return m_settings.cell;
    // Any button other than the first three maps to the cell font colour.
    return m_settings.cellFont;
}

void TfrmModifyCheckout::btnColorClick(QPushButton* button)
{
    // Opens on the button's current colour.
    QColorDialog dialog(ColourOf(button).colour, this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // A cancelled or invalid choice changes nothing, but the page buttons are still updated below.
    if (dialog.exec() == QDialog::Accepted && dialog.selectedColor().isValid()) {
        ColourOf(button).Choose(dialog.selectedColor());
        ShowColour(button, dialog.selectedColor());
        RenderCartPreview();
    }
    // Default Colours stays visible only while CartColoursDiffer reports the cart colours differ.
    UpdatePageButtons();
}

void TfrmModifyCheckout::btnDefaultColorsClick()
{
    m_settings.ResetCartColours();
    ShowColour(btnTitleColor, m_settings.title.colour);
    ShowColour(btnTitleFontColor, m_settings.titleFont.colour);
    ShowColour(btnCellColor, m_settings.cell.colour);
    ShowColour(btnCellFontColor, m_settings.cellFont.colour);
    RenderCartPreview();
    UpdatePageButtons();
}

void TfrmModifyCheckout::cboBkgrndColorChange(int index)
{
    // index is -1 when nothing is chosen, and the stored background is then left alone.
    if (index >= 0)
        m_settings.background.Choose(cboBkgrndColor->itemData(index).value<QColor>());
}

void TfrmModifyCheckout::lstMethodsChange(QTreeWidgetItem* item)
{
    // For example, the third entry, ticked, gives kind 2 and notebook page 3; a null item, an
    // unticked one or one outside the list shows the help at 0.
    const int kind = item ? lstMethods->indexOfTopLevelItem(item) : -1;
    if (kind >= 0 && item->checkState(0) == Qt::Checked)
        ntMethodOptions->setCurrentIndex(kind + 1);
    else
        ntMethodOptions->setCurrentIndex(0);
}

void TfrmModifyCheckout::UpdatePageButtons()
{
    btnDefaultColors->setVisible(m_settings.CartColoursDiffer());
    // Update Server is hidden on the cart page and shown on the other four.
    btnUpdateServer->setVisible(CurrentPage() != CartPage);
}

void TfrmModifyCheckout::btnUpdateServerClick()
{
    const QString debug = TApp::Instance().ReadSetting(QStringLiteral("Settings"), QStringLiteral("debug"));
    // The debug setting is read afresh on each click; a refusal warns and saves nothing.
    if (!TShellState::UploadAllowed(TShellState::SampleStore(), debug)) {
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(729));
        return;
    }
    // The save must succeed before sending, so the server gets what the dialog shows; a failed
    // save has already shown its own message.
    if (!SaveCheckout())
        return;
    TCommandRegistry::Instance().OpenFeature(QString::fromLatin1(WindowNames::SendToServer), this, 0);
}

void TfrmModifyCheckout::btnClose1Click()
{
    // A failed save keeps the dialog open with its edits.
    if (SaveCheckout())
        done(QDialog::Accepted);
}

void TfrmModifyCheckout::reject()
{
    // QDialog::reject is never called, so the dialog ends Accepted, and only after a successful
    // save.
    btnClose1Click();
}
