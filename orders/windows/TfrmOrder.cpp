/*
 * Builds the order detail frame in code and fills it from one order. The constructor lays out a
 * header row and a panel of five group boxes, records every caption with its language string in
 * m_captions, restores the product grid's column layout, and connects the resource manager so a
 * language change reapplies captions and redraws the current order. ShowOrder is the only public
 * way to change the order: it calls Show, which either blanks the frame or fills each label, the
 * lines model and a fresh payment model. DeleteOrder, PrintOrder and the e-mail link act on
 * m_order; the destructor saves the grid layout the constructor restored.
 */
#include "TfrmOrder.h"

#include "TApp.h"
#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TGridColumns.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TOrderFigures.h"
#include "TOrderLinesModel.h"
#include "TOrderPrint.h"
#include "TOrderReport.h"
#include "TOrdersWindows.h"
#include "TProgramPrinter.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A label for a value the shopper typed: shown as text, never as markup.
QLabel* ValueLabel(QWidget* parent, const char* name)
{
    // Plain text and mouse selection let the merchant copy a value without any markup in it being
    // rendered.
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1StringView(name));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(60);
    return label;
}

// Product and payment grids are read-only and select whole rows.
QTableView* Grid(QWidget* parent, const char* name)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1StringView(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setWordWrap(false);
    grid->setAlternatingRowColors(true);
    return grid;
}

} // namespace

TfrmOrder::TfrmOrder(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmOrder"));

    lblHeader = new QLabel(this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    TWindowLook::MakeHeading(lblHeader);
    lblCustomerName = ValueLabel(this, "lblCustomerName");
    TWindowLook::MakeHeading(lblCustomerName);
    lblOrderType = ValueLabel(this, "lblOrderType");
    lblDate = ValueLabel(this, "lblDate");
    auto* header = new QHBoxLayout;
    header->addWidget(lblHeader);
    header->addSpacing(16);
    header->addWidget(lblCustomerName, 1);
    header->addWidget(lblOrderType);
    header->addSpacing(16);
    header->addWidget(lblDate);

    pnlOrder = new QWidget(this);
    pnlOrder->setObjectName(QStringLiteral("pnlOrder"));

    grpCustomer = new QGroupBox(pnlOrder);
    grpCustomer->setObjectName(QStringLiteral("grpCustomer"));
    lblName = ValueLabel(grpCustomer, "lblName");
    lblEmail = ValueLabel(grpCustomer, "lblEmail");
    TWindowLook::MakeLink(lblEmail, [this] { lblEmailClick(); });
    lblPhone = ValueLabel(grpCustomer, "lblPhone");
    lblFax = ValueLabel(grpCustomer, "lblFax");
    lblAddress1 = ValueLabel(grpCustomer, "lblAddress1");
    lblAddress2 = ValueLabel(grpCustomer, "lblAddress2");
    lblCity = ValueLabel(grpCustomer, "lblCity");
    lblState = ValueLabel(grpCustomer, "lblState");
    lblPostCode = ValueLabel(grpCustomer, "lblPostCode");
    lblCountry = ValueLabel(grpCustomer, "lblCountry");
    auto* customer = new QGridLayout(grpCustomer);
    // Each entry places a caption at its row and column and its value one column to the right, so
    // captions sit in columns 0 and 2 and values in 1 and 3, the two columns that stretch. The
    // entry with string 0 gets no caption: the second address line sits under the first.
    const struct {
        const char* caption;
        int string;
        QLabel* value;
        int row;
        int column;
    } fields[] = {{"lblNameCaption", 5828, lblName, 0, 0},        {"lblEmailCaption", 5829, lblEmail, 1, 0},
                  {"lblPhoneCaption", 5830, lblPhone, 2, 0},      {"lblFaxCaption", 5831, lblFax, 3, 0},
                  {"lblAddressCaption", 5832, lblAddress1, 0, 2}, {"", 0, lblAddress2, 1, 2},
                  {"lblCityCaption", 5833, lblCity, 2, 2},        {"lblStateCaption", 5834, lblState, 3, 2},
                  {"lblPostCodeCaption", 5835, lblPostCode, 4, 2}, {"lblCountryCaption", 5836, lblCountry, 4, 0}};
    for (const auto& f : fields) {
        if (f.string)
            customer->addWidget(Caption(f.caption, f.string), f.row, f.column);
        customer->addWidget(f.value, f.row, f.column + 1);
    }
    customer->setColumnStretch(1, 1);
    customer->setColumnStretch(3, 1);
    customer->setColumnMinimumWidth(2, 80);

    grpTotals = new QGroupBox(pnlOrder);
    grpTotals->setObjectName(QStringLiteral("grpTotals"));
    auto* totals = new QGridLayout(grpTotals);
    // Each entry holds the address of the member to fill, so the loop both creates the label and
    // stores it in lblSubTotal and the rest. Rows follow this table, so tax comes last, beneath
    // the total.
    const struct {
        const char* caption;
        int string;
        QLabel** value;
        const char* name;
    } amounts[] = {{"lblSubTotalCaption", 5822, &lblSubTotal, "lblSubTotal"},
                   {"lblFreightCaption", 5823, &lblFreight, "lblFreight"},
                   {"lblPromotionCaption", 5825, &lblPromotion, "lblPromotion"},
                   {"lblTotalCaption", 5826, &lblTotal, "lblTotal"},
                   {"lblTaxCaption", 5824, &lblTax, "lblTax"}};
    int row = 0;
    for (const auto& a : amounts) {
        *a.value = ValueLabel(grpTotals, a.name);
        (*a.value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totals->addWidget(Caption(a.caption, a.string), row, 0);
        totals->addWidget(*a.value, row++, 1);
    }
    // Made bold after the loop, since lblTotal exists only once the loop has created it.
    QFont bold = lblTotal->font();
    bold.setBold(true);
    lblTotal->setFont(bold);

    grpProducts = new QGroupBox(pnlOrder);
    grpProducts->setObjectName(QStringLiteral("grpProducts"));
    grdProducts = Grid(grpProducts, "grdProducts");
    m_lines = new TOrderLinesModel(TOrderFigures(), this);
    grdProducts->setModel(m_lines);
    (new QVBoxLayout(grpProducts))->addWidget(grdProducts);

    grpInstructions = new QGroupBox(pnlOrder);
    grpInstructions->setObjectName(QStringLiteral("grpInstructions"));
    memInstructions = new QPlainTextEdit(grpInstructions);
    memInstructions->setObjectName(QStringLiteral("memInstructions"));
    memInstructions->setReadOnly(true);
    (new QVBoxLayout(grpInstructions))->addWidget(memInstructions);

    grpPayment = new QGroupBox(pnlOrder);
    grpPayment->setObjectName(QStringLiteral("grpPayment"));
    grdPayment = Grid(grpPayment, "grdPayment");
    (new QVBoxLayout(grpPayment))->addWidget(grdPayment);

    // Customer and totals share the top row, products span both columns below, instructions and
    // payment share the last row; products get the most height.
    auto* body = new QGridLayout(pnlOrder);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(grpCustomer, 0, 0);
    body->addWidget(grpTotals, 0, 1);
    body->addWidget(grpProducts, 1, 0, 1, 2);
    body->addWidget(grpInstructions, 2, 0);
    body->addWidget(grpPayment, 2, 1);
    body->setColumnStretch(0, 3);
    body->setColumnStretch(1, 2);
    body->setRowStretch(1, 3);
    body->setRowStretch(2, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(pnlOrder, 1);

    m_captions.Add(grpCustomer, 5827);
    m_captions.Add(grpTotals, 5840);
    m_captions.Add(grpProducts, 5838);
    m_captions.Add(grpInstructions, 5837);
    m_captions.Add(grpPayment, 5839);

    // Done after the product grid has its model, since RestoreGridLayout consults the model's rows
    // when no layout is saved.
    TOrdersWindows::RestoreGridLayout(grdProducts, QStringLiteral("orderProduct"));
    FormResourceManager = new TFormResourceManager(this);
    FormResourceManager->setObjectName(QStringLiteral("FormResourceManager"));
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this, &TfrmOrder::FormResourceManagerResourceChange);
    // Called once directly so the captions are set before the first show; with m_order still empty
    // it also shows the blank frame.
    FormResourceManagerResourceChange();
    ShowOrder(TRef<TOrder>());
}

// Saves under the same name the constructor restored from, so the merchant's column sizes survive
// to the next frame.
TfrmOrder::~TfrmOrder()
{
    TOrdersWindows::SaveGridLayout(grdProducts, QStringLiteral("orderProduct"));
}

// The label stays empty until m_captions.Apply sets its text from the language string.
QLabel* TfrmOrder::Caption(const char* name, int string)
{
    auto* label = new QLabel(this);
    label->setObjectName(QLatin1StringView(name));
    m_captions.Add(label, string);
    return label;
}

// Runs on each language change. ShowOrder at the end re-runs Show, which rebuilds the payment
// model with the current strings as well.
void TfrmOrder::FormResourceManagerResourceChange()
{
    m_captions.Apply();
    m_lines->Relabel();
    if (m_payment) {
        m_payment->SetCaption(0, LangStr(5864));
        m_payment->SetCaption(1, LangStr(5865));
    }
    ShowOrder(m_order);
}

// The colour is set on every call, so a label once red returns to the normal text colour when its
// amount is no longer below a default-constructed TMoney.
void TfrmOrder::ShowAmount(QLabel* label, TMoney amount)
{
    label->setText(TOrderFigures().Currency(amount));
    QPalette palette = label->palette();
    const QColor colour = amount < TMoney() ? QColor(Qt::red) : QApplication::palette(label).color(QPalette::WindowText);
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Any EQuorvisError while filling the frame leaves it blank instead of half filled.
void TfrmOrder::ShowOrder(TRef<TOrder> order)
{
    try {
        Show(std::move(order));
    } catch (const EQuorvisError&) {
        // The order went while it was shown (deleted in its own window).
        Show(TRef<TOrder>());
    }
}

// For no order the customer and amount labels keep their old text but are hidden with pnlOrder.
// The previous payment model is deleted before a new one is made, so each shown order owns exactly
// one.
void TfrmOrder::Show(TRef<TOrder> order)
{
    m_order = std::move(order);
    pnlOrder->setVisible(bool(m_order));
    grdProducts->setVisible(bool(m_order));
    grdPayment->setVisible(bool(m_order));
    delete m_payment;
    m_payment = nullptr;
    if (!m_order) {
        lblHeader->setText(LangStr(1314));
        for (QLabel* label : {lblCustomerName, lblOrderType, lblDate})
            label->clear();
        m_lines->Show(nullptr);
        return;
    }
    const TOrderFigures figures;
    TOrder& o = *m_order;
    lblHeader->setText(LangStr(5820) + u' ' + QString::number(o.ID()));
    lblCustomerName->setText(o.CustomerName());
    lblOrderType->setText(TOrderFigures::Locality(o.Locality()));
    lblDate->setText(figures.DateAndTime(o.Date()));
    ShowAmount(lblSubTotal, o.SubTotal());
    ShowAmount(lblFreight, o.Freight());
    ShowAmount(lblTax, o.Tax());
    ShowAmount(lblPromotion, o.Promotion());
    ShowAmount(lblTotal, o.Total());
    lblName->setText(o.CustomerName());
    lblEmail->setText(o.EmailAddress());
    lblPhone->setText(o.Phone());
    lblFax->setText(o.Fax());
    lblAddress1->setText(o.Address1());
    lblAddress2->setText(o.Address2());
    lblCity->setText(o.City());
    lblState->setText(o.State());
    lblPostCode->setText(o.PostCode());
    lblCountry->setText(o.Country());
    memInstructions->setPlainText(o.Instructions());
    m_lines->Show(&o);
    // Refreshed each time, so details changed since the last showing are read again.
    TRef<TOrderProperties> properties = o.Properties();
    properties->Refresh();
    m_payment = new TGridColumns(properties.get(), this);
    m_payment->SetColumns({{QStringLiteral("vchKey"), LangStr(5864), nullptr}, {QStringLiteral("vchValue"), LangStr(5865), nullptr}});
    grdPayment->setModel(m_payment);
    // The names of the details are short; the values take the rest.
    grdPayment->resizeColumnToContents(0);
}

// Returns false with no order or when the merchant answers No; otherwise the frame is blanked
// whether or not the deletion succeeded, and the result of TMessenger::Run says which.
bool TfrmOrder::DeleteOrder()
{
    if (!m_order)
        return false;
    if (!TMessenger::Current().Ask(TMessenger::Kind::Warning, LangStr(1313), TMessenger::Answers::YesNo))
        return false;
    // Held here: the windows showing the order let go of it while it is deleted.
    TRef<TOrder> order = m_order;
    const bool deleted = TMessenger::Run([&order] { order->Delete(); });
    ShowOrder(TRef<TOrder>());
    return deleted;
}

QString TfrmOrder::ReportHtml() const
{
    if (!m_order)
        return QString();
    return TOrderReport::Html(*m_order, TApp::Instance().Merchant()->Name());
}

// Runs inside TMessenger::Run, and the preview's title carries the order's number.
void TfrmOrder::PrintOrder()
{
    if (!m_order)
        return;
    TMessenger::Run([this] {
        TOrderPrint::Preview(window(), ReportHtml(), LangStr(5843).arg(m_order->ID()), TProgramPrinter::Printer());
    });
}

// The address is trimmed before use; a blank one makes the link do nothing.
void TfrmOrder::lblEmailClick()
{
    if (m_order && !m_order->EmailAddress().trimmed().isEmpty())
        TOrdersWindows::MailCustomer(window(), m_order->EmailAddress().trimmed());
}
