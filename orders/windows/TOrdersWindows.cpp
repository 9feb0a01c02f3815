/*
 * Wires the orders windows into the program and supplies helpers they share. RegisterOrdersWindows
 * puts the orders window's Execute into the command registry and a picture routine into the
 * screenshot registry. That routine imports three sample orders inside a transaction, opens the
 * orders window, the order form, the download dialog and a print preview over them, and takes a
 * picture of each. MailCustomer chooses between the program's e-mail composer and the system mail
 * handler. The grid layout pair stores and restores a table header's state as Base64 text under a
 * per-grid settings key.
 */
#include "TOrdersWindows.h"

#include "TApp.h"
#include "TCommandRegistry.h"
#include "TCustomers.h"
#include "TGlobalResourceManager.h"
#include "THttpsTransport.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TOrderCustomerBook.h"
#include "TOrderDownload.h"
#include "TOrderGridModel.h"
#include "TOrderGroupTree.h"
#include "TOrderPrint.h"
#include "TOrderReport.h"
#include "TOrders.h"
#include "TProgress.h"
#include "TScreenshots.h"
#include "TfrmEmail.h"
#include "TfrmOrder.h"
#include "TfrmOrderDownload.h"
#include "TfrmOrderForm.h"
#include "TfrmOrderFrame.h"
#include "TfrmOrders.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QTableView>
#include <QUrl>

namespace {

// The value name under each grid's key; Restore and Save must use the same one, or a saved layout
// is never found again.
const QString LayoutValue = QStringLiteral("Layout");

// Builds one grid's settings key, for example "orderProduct" gives grids\orderProduct.
QString GridKey(const QString& name)
{
    return QStringLiteral("grids\\") + name;
}

// Orders as a florist's shop receives them, for the pictures of the windows.
QByteArray SampleDocument(int number, const QString& name, const QString& email, const QString& date, int geography,
                          const QString& city, const QString& country, const QList<QStringList>& lines,
                          const QString& promotion, const QString& card)
{
    // The totals add up as the secure server adds them: lines with their tax,
    // a flat freight charge and the promotion.
    double subTotal = 0, tax = 0;
    // Each line holds quantity, name, code, unit price, tax rate and custom fields, by index. For
    // the first sample order, 3 at 10.00 with rate 0.1 gives exTax 30, adding 33 to subTotal and 3
    // to tax; 1 at 4.50 with rate 0 adds 4.50 and 0, so subTotal is 37.50 and tax 3.00.
    for (const QStringList& line : lines) {
        const double exTax = line.value(0).toDouble() * line.value(3).toDouble();
        subTotal += exTax * (1 + line.value(4).toDouble());
        tax += exTax * line.value(4).toDouble();
    }
    const double freight = 8.0;
    const auto money = [](double value) { return QString::number(value, 'f', 2); };
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Order><ordersleft>3</ordersleft>");
    // Escapes each value so names or instructions holding & or < still give well-formed XML; the
    // element name is written as given, so only fixed names are passed.
    const auto add = [&xml](const QString& element, const QString& value) {
        xml += u'<' + element + u'>' + value.toHtmlEscaped() + QStringLiteral("</") + element + u'>';
    };
    add(QStringLiteral("OrderNumber"), QString::number(number));
    add(QStringLiteral("DateTime"), date);
    add(QStringLiteral("Geography"), QString::number(geography));
    add(QStringLiteral("CustomerName"), name);
    add(QStringLiteral("CustomerEmail"), email);
    add(QStringLiteral("Phone"), QStringLiteral("(03) 6555 0199"));
    add(QStringLiteral("Fax"), QString());
    add(QStringLiteral("Address1"), QStringLiteral("14 Wattle Row"));
    add(QStringLiteral("Address2"), QString());
    add(QStringLiteral("City"), city);
    // A state is given only for Australian addresses; other countries get an empty element.
    add(QStringLiteral("StateProvince"), country == QLatin1StringView("Australia") ? QStringLiteral("Tasmania") : QString());
    add(QStringLiteral("PostCode"), QStringLiteral("7316"));
    add(QStringLiteral("Country"), country);
    add(QStringLiteral("AdditionalInstructions"), QStringLiteral("Please leave the flowers at the back door if nobody is home."));
    add(QStringLiteral("SubTotal"), money(subTotal));
    add(QStringLiteral("FreightTotal"), money(freight));
    add(QStringLiteral("PromotionTotal"), promotion);
    add(QStringLiteral("TaxTotal"), money(tax));
    // Tax is already inside subTotal, so it is not added again; the promotion is added as a signed
    // number. The third order gives 38.00 + 8.00 - 58.00 = -12.00, the negative total its picture
    // shows.
    add(QStringLiteral("Total"), money(subTotal + freight + promotion.toDouble()));
    // Writes one product element per line; value() yields an empty string for a missing index, so
    // a short line still produces every element.
    for (const QStringList& line : lines) {
        xml += QStringLiteral("<product>");
        add(QStringLiteral("Quantity"), line.value(0));
        add(QStringLiteral("ProductName"), line.value(1));
        add(QStringLiteral("ProductCode"), line.value(2));
        add(QStringLiteral("UnitPrice"), line.value(3));
        add(QStringLiteral("TaxRate"), line.value(4));
        add(QStringLiteral("CustomFields"), line.value(5));
        xml += QStringLiteral("</product>");
    }
    // Payment details follow the products as titled Detail elements.
    xml += QStringLiteral("<PaymentMethod><Detail title=\"Payment Method\">Credit Card</Detail><Detail title=\"Card Type\">")
           + card + QStringLiteral("</Detail><Detail title=\"Name On Card\">") + name.toHtmlEscaped()
           + QStringLiteral("</Detail></PaymentMethod></Order>");
    // Encoded as UTF-8 to match the encoding the XML declaration names.
    return xml.toUtf8();
}

// Without an open database there is nothing to import into, so no pictures are taken.
void GrabWindows(QWidget* owner, const QString& folder, const QString& suffix)
{
    TApp& app = TApp::Instance();
    if (!app.IsOpen())
        return;
    // The orders exist for the pictures only: nothing is kept.
    TTransaction pictures(*app.Database());
    {
        // Only ImportOrderDocument is called, with documents built here, so the download gets an
        // empty host and no progress reporting.
        THttpsTransport transport;
        std::unique_ptr<TOrderCustomerBook> customers = TOrderCustomerBook::OfStore(app);
        TOrderDownload download(app, transport, QString(), customers.get(), TProgress::None());
        // Two orders are dated today and one three days back, so today's group and the all-orders
        // group show different lists.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        download.ImportOrderDocument(SampleDocument(
            10421, QStringLiteral("Isla Penrose"), QStringLiteral("isla.penrose@example.net"), today + QStringLiteral(" 09:05:00"), 2,
            QStringLiteral("Tolvane"), QStringLiteral("Australia"),
            {{QStringLiteral("3"), QStringLiteral("Red Roses"), QStringLiteral("RR-12"), QStringLiteral("10.00"), QStringLiteral("0.1"),
              QStringLiteral("Colour: red; Ribbon: white")},
             {QStringLiteral("1"), QStringLiteral("Greeting Card"), QStringLiteral("GC-01"), QStringLiteral("4.50"), QStringLiteral("0"),
              QString()}},
            QStringLiteral("0.00"), QStringLiteral("Visa")));
        download.ImportOrderDocument(SampleDocument(
            10422, QStringLiteral("Tom Harrow"), QStringLiteral("tom@harrow.example"), today + QStringLiteral(" 11:40:00"), 1,
            QStringLiteral("Tolvane"), QStringLiteral("Australia"),
            {{QStringLiteral("2"), QStringLiteral("Spring Bouquet"), QStringLiteral("SB-03"), QStringLiteral("24.00"),
              QStringLiteral("0.1"), QStringLiteral("Size: large")}},
            QStringLiteral("-5.00"), QStringLiteral("MasterCard")));
        download.ImportOrderDocument(SampleDocument(
            10398, QStringLiteral("Margit Olsen"), QStringLiteral("margit.olsen@example.dk"),
            QDate::currentDate().addDays(-3).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 16:22:00"), 3,
            QStringLiteral("Aarhus"), QStringLiteral("Denmark"),
            {{QStringLiteral("1"), QStringLiteral("Orchid in a Pot"), QStringLiteral("OP-07"), QStringLiteral("38.00"), QStringLiteral("0"),
              QString()}},
            QStringLiteral("-58.00"), QStringLiteral("Visa")));
        // Refreshed so the imported orders are loaded before they are looked up by number.
        TRef<TOrders> orders = app.Orders();
        orders->Refresh();
        // Marked completed so the completed group has an order to show.
        if (TRef<TOrder> done = orders->FindByNumber(10398)) {
            done->SetStatus(OrderStatus::Completed);
            done->Save();
        }

        {
            // The windows live in this inner scope, so they are destroyed before the group is
            // reset and before the transaction ends.
            TfrmOrders window(owner);
            window.resize(1200, 860);
            window.frmOrders->GotoOrder(10421);
            TScreenshots::Picture(window, folder, QStringLiteral("orders") + suffix);
            window.frmOrders->GotoOrder(10398);
            TScreenshots::Picture(window, folder, QStringLiteral("orders-negative-total") + suffix);
            // The group tree is switched to show the completed orders, then back to all orders so
            // the following windows start from the full list.
            window.frmOrders->tvwGroups->setCurrentItem(window.frmOrders->tvwGroups->Node(TOrderGroup::Completed));
            TScreenshots::Picture(window, folder, QStringLiteral("orders-completed") + suffix);
            window.frmOrders->tvwGroups->setCurrentItem(window.frmOrders->tvwGroups->Node(TOrderGroup::All));

            TfrmOrderForm form(&window);
            form.ShowOrder(orders->FindByNumber(10422));
            TScreenshots::Picture(form, folder, QStringLiteral("order-window") + suffix);

            // show() comes before the progress values because showEvent resets the bar and clears
            // the label when no download is running; SetMaximum(3) and SetPosition(2) then leave
            // the bar two thirds full.
            TfrmOrderDownload download(&window);
            download.edtUserName->setText(QStringLiteral("fernfrond"));
            download.edtPassword->setText(QStringLiteral("petals"));
            download.show();
            download.SetMaximum(3);
            download.SetPosition(2);
            download.SetText(QStringLiteral("%1 2 %2 3").arg(LangStr(1430), LangStr(1431)));
            TScreenshots::Picture(download, folder, QStringLiteral("order-download") + suffix);

            TRef<TOrder> order = orders->FindByNumber(10421);
            const QString html = TOrderReport::Html(*order, app.Merchant()->Name());
            // Wired as TOrderPrint::Preview wires it, but never executed: the picture is taken
            // without entering the dialog's modal loop.
            QPrinter printer(QPrinter::HighResolution);
            QPrintPreviewDialog preview(&printer, &window);
            preview.setWindowTitle(LangStr(5843).arg(10421));
            preview.resize(900, 1000);
            QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                             [&html](QPrinter* target) { TOrderPrint::Print(html, *target); });
            TScreenshots::Picture(preview, folder, QStringLiteral("order-print-preview") + suffix);
        }
        // Runs after the windows are gone, leaving the orders list on all orders.
        orders->ShowGroup(TOrderGroup::All);
    }
}

} // namespace

// Called once at start-up; both registrations key on fixed names.
void TOrdersWindows::RegisterOrdersWindows()
{
    TCommandRegistry::Instance().Register(QLatin1StringView(WindowNames::Orders), &TfrmOrders::Execute);
    TScreenshots::Register(QStringLiteral("orders"), &GrabWindows);
}

void TOrdersWindows::MailCustomer(QWidget* owner, const QString& address)
{
    TApp& app = TApp::Instance();
    // A nonzero customer number means a customer has exactly this address; zero falls through to
    // the system mail handler.
    if (const quint32 customer = TOrderCustomerBook::CustomerWithAddress(app.DatabasePtr(), address)) {
        // The customer may have come with the download, after the shared
        // address book was read.
        TMessenger::Run([&app] { app.Customers()->Refresh(); });
        TfrmEmail::Open(owner, {qint64(customer)}, 0, false);
        return;
    }
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    QDesktopServices::openUrl(url);
}

// Does nothing without an application, as there are no settings to read.
void TOrdersWindows::RestoreGridLayout(QTableView* grid, const QString& name)
{
    if (!TApp::Exists())
        return;
    const QString state = TApp::Instance().ReadSetting(GridKey(name), LayoutValue);
    // A saved layout wins; without one the columns are fitted only when there are rows, since an
    // empty grid would size them to the headers alone.
    if (!state.isEmpty())
        grid->horizontalHeader()->restoreState(QByteArray::fromBase64(state.toLatin1()));
    else if (grid->model() && grid->model()->rowCount() > 0)
        grid->resizeColumnsToContents(); // until the merchant sizes them
}

// A grid with no model has no header state worth keeping, so nothing is written.
void TOrdersWindows::SaveGridLayout(QTableView* grid, const QString& name)
{
    if (!TApp::Exists() || !grid->model())
        return;
    TApp::Instance().WriteSetting(GridKey(name), LayoutValue, QString::fromLatin1(grid->horizontalHeader()->saveState().toBase64()));
}
