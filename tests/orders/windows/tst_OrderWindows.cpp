/*
 * Drives the orders window and the dialogs it opens as the merchant would. Each test gets a fresh
 * settings file, store and message recorder. A secure server test double listens on loopback for
 * the whole run. initTestCase starts the double, adds the account whose number init gives the
 * merchant, and registers the windows as the program does; init and cleanup build and tear down
 * the per-test objects. Most tests store two sample orders, open the window, act on it, and then
 * check the grid, the detail frame, the database rows or the printed file. Captions are compared
 * with LangStr strings rather than fixed text, so the checks hold for whichever language is
 * loaded.
 */
#include "TCommandRegistry.h"
#include "TCustomerGroups.h"
#include "TCustomers.h"
#include "TEmailComposition.h"
#include "TGlobalResourceManager.h"
#include "TMailMessage.h"
#include "TMerchant.h"
#include "TOrderFigures.h"
#include "TOrderGridModel.h"
#include "TOrderGroupTree.h"
#include "TOrderLinesModel.h"
#include "TOrderPrint.h"
#include "TOrders.h"
#include "TOrdersWindows.h"
#include "TProgramPrinter.h"
#include "TSecureServerDouble.h"
#include "TTestStore.h"
#include "TestSupport.h"
#include "TfrmEmail.h"
#include "TfrmOrder.h"
#include "TfrmOrderDownload.h"
#include "TfrmOrderForm.h"
#include "TfrmOrderFrame.h"
#include "TfrmOrders.h"
#include "TfrmServerMsg.h"
#include "WindowTestKit.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using WindowTestKit::WhenShown;

// Where the shell would send a "mailto:" address.
class TMailCatcher : public QObject
{
    Q_OBJECT

public slots:
    // Collects every URL handed to it. QDesktopServices calls this by its slot name once it is
    // registered as the handler for a scheme, so a click opens no real program.
    void Open(const QUrl& url) { opened.append(url); }

public:
    // Left empty when no mail link was opened, which the composer test checks before the second
    // click.
    QList<QUrl> opened;
};

// Reads the display text of a top-level cell. It takes the plain model, so it serves the order
// grid and the detail frame's line and payment models alike.
QString Cell(const QAbstractItemModel* model, int row, int column)
{
    return model->index(row, column).data().toString();
}

} // namespace

// The orders window and its frames driven offscreen as the merchant drives
// them, opened the way the program opens them, downloading from the secure
// server's test double on loopback.
class tst_OrderWindows : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it constructs the application object, which is the only point
    // at which the browser environment can be prepared.
    static void initMain() { PrepareBrowserEnvironment(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newWebsiteOpensAnEmptyOrdersWindow();
    void downloadFillsTheWindow();
    void detailFrameShowsTheOrder();
    void amountsBelowZeroAreRed();
    void todaysOrdersAreThoseOfTodayOrLater();
    void draggingOntoAStatusGroup();
    void statusPickListStoresAtOnce();
    void deleteAsksFirst();
    void orderWindowOfItsOwn();
    void printedReportHoldsTheOrder();
    void reportSizesTurnIntoPointsButNotWhatTheShopperWrote();
    void emailAddressOpensTheMailProgram();
    void emailAddressOfACustomerOpensTheComposer();
    void gridLayoutIsKept();

private:
    std::unique_ptr<TfrmOrders> OpenWindow();
    void StoreSample();

    // Supplies the settings file, the home folder and new folders for the store, certificates and
    // printed output.
    TTestEnvironment m_env;
    // Lives for the whole run: initTestCase starts it, and every test downloads from the same
    // listener.
    std::unique_ptr<TSecureServerDouble> m_server;
    std::unique_ptr<TApp> m_app;
    // Rebuilt by init and dropped by cleanup, so no test sees another's orders.
    std::shared_ptr<TDatabase> m_db;
    // Records messages shown and questions asked; tests queue its answers before an action that
    // asks.
    std::unique_ptr<TMessageRecorder> m_messages;
};

void tst_OrderWindows::initTestCase()
{
    // Without this, closing the windows the tests open could quit the event loop in the middle of
    // the run.
    QApplication::setQuitOnLastWindowClosed(false);
    TGlobalResourceManager::Instance().SetLanguage(3081);
    // Every caption check compares with a LangStr string. If the language library were missing,
    // empty strings would match empty captions, and those checks would pass without testing
    // anything.
    QVERIFY2(!LangStr(334).isEmpty(), "the shipped language library is needed");
    m_server = std::make_unique<TSecureServerDouble>(m_env.NewFolder(QStringLiteral("certificates")));
    QVERIFY(m_server->IsListening());
    // The account number matches the merchant ID that init stores, and the download test types
    // this account's user name and password into the dialog.
    m_server->AddAccount(4242, QStringLiteral("fern"), QStringLiteral("petals"));
    // What main() does at start.
    TOrdersWindows::RegisterOrdersWindows();
}

void tst_OrderWindows::cleanupTestCase()
{
    // Removes the registrations made by RegisterOrdersWindows, so that nothing is left in the
    // registry when the run ends.
    TCommandRegistry::Instance().Clear();
}

void tst_OrderWindows::init()
{
    // A new application object per test, reading the test settings file, so the grid layouts saved
    // by one test are read back only within that test.
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    // Both settings point the download at the test double and its own certificate authority
    // instead of a real server.
    m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("ServerName"), m_server->Host());
    m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("ServerCAFile"), m_server->CaFile());
    // A new store folder each time, so row counts such as the two orders in deleteAsksFirst start
    // from the sample alone.
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")));
    TRef<TMerchant> merchant = m_app->Merchant();
    // Must equal the account added in initTestCase, or the server double would not know this
    // merchant.
    merchant->SetID(4242);
    merchant->SetName(QStringLiteral("Flowers Tolvane"));
    merchant->Save();
    m_messages = std::make_unique<TMessageRecorder>();
    // Clears what the double recorded from earlier tests, so checks on its requests see only this
    // test's.
    m_server->ClearRequests();
}

void tst_OrderWindows::cleanup()
{
    // Closes order forms, composers and other windows that a failed check may have left open.
    // Otherwise later findChild and topLevelWidgets searches could pick them up.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    m_messages.reset();
    m_app.reset();
    m_db.reset();
}

std::unique_ptr<TfrmOrders> tst_OrderWindows::OpenWindow()
{
    // Shown without a parent and not through the registry, unlike the first test; the caller owns
    // it, and it is destroyed when the test returns.
    auto window = std::make_unique<TfrmOrders>();
    window->show();
    return window;
}

void tst_OrderWindows::StoreSample()
{
    TRef<TOrders> orders = m_app->Orders();
    const QDateTime now = QDateTime::currentDateTime();
    // Order 1001, two days old, with one line: code, name, price 10, tax 0.1, quantity 3 and a
    // custom field, plus one payment property. Three at 10 is 30, and 10% tax makes 33, the
    // subtotal; 33 plus the freight of 12 is the stored total of 45.
    TRef<TOrder> first = TTestStore::StoreOrder(*orders, 1001, QStringLiteral("Isla Penrose"), now.addDays(-2), TMoney::FromWhole(45),
                                    {{QStringLiteral("RR-12"), QStringLiteral("Red Roses"), TMoney::FromWhole(10), 0.1, 3,
                                      QStringLiteral("Colour: red")}},
                                    {{QStringLiteral("Card Type"), QStringLiteral("Visa")}});
    // Domestic locality is what the detail frame shows as string 1310 in detailFrameShowsTheOrder.
    first->SetLocality(OrderLocality::Domestic);
    first->SetSubTotal(TMoney::FromWhole(33));
    first->SetFreight(TMoney::FromWhole(12));
    first->SetInstructions(QStringLiteral("Back door, please."));
    first->Save();
    // Order 1002 is dated now and has a total of -12, so it falls in Today and is the one shown in
    // red. It has no payment properties, which leaves its payment grid empty.
    TTestStore::StoreOrder(*orders, 1002, QStringLiteral("Tom Harrow"), now, TMoney::FromWhole(-12),
               {{QStringLiteral("GC-01"), QStringLiteral("Greeting Card"), TMoney::FromUnits(45000), 0.0, 1}});
}

void tst_OrderWindows::newWebsiteOpensAnEmptyOrdersWindow()
{
    // As the home page's link opens it (the link itself: tst_HomePageLinks).
    QWidget owner;
    bool shown = false;
    // Set up before the open because the window is modal. The handler does all the checking and
    // closes the window, and only after that does Open return.
    WhenShown(QStringLiteral("TfrmOrders"), [&](QWidget* w) {
        auto* window = static_cast<TfrmOrders*>(w);
        shown = true;
        QVERIFY(window->isModal());
        QCOMPARE(window->parentWidget(), &owner);
        // Every button caption is checked against its own string number, so a swapped caption
        // fails.
        QCOMPARE(window->windowTitle(), LangStr(334));
        QCOMPARE(window->btnDownload->text(), LangStr(589));
        QCOMPARE(window->btnOpen->text(), LangStr(271));
        QCOMPARE(window->btnDelete->text(), LangStr(164));
        QCOMPARE(window->btnExport->text(), LangStr(592));
        // Until the export exists, the button says so rather than nothing.
        QVERIFY(!TCommandRegistry::Instance().IsRegistered(QString::fromLatin1(WindowNames::Import)));
        // With nothing registered under the import name, the click shows exactly one message,
        // string 5140. It is cleared so that the final check for no messages holds.
        window->btnExport->click();
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().second, LangStr(5140));
        m_messages->shown.clear();
        // Once it exists, the export opens for orders (export kind 3).
        QList<TOpenRequest> requests;
        // The opener records each request instead of opening a window, so the test can read the
        // page and kind the button asks for.
        TCommandRegistry::Instance().Register(QString::fromLatin1(WindowNames::Import),
                                              TCommandRegistry::RequestOpener([&](QWidget*, TOpenRequest& request) {
                                                  requests.append(request);
                                              }));
        window->btnExport->click();
        // Unregistered straight away so the fake opener cannot outlive the requests list that it
        // captures by reference.
        TCommandRegistry::Instance().Unregister(QString::fromLatin1(WindowNames::Import));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().page, 1);
        QCOMPARE(requests.first().kind, 3);
        QCOMPARE(window->btnClose->text(), LangStr(205));
        // Nothing to print or delete in a new website.
        QVERIFY(!window->btnOpen->isEnabled());
        QVERIFY(!window->btnDelete->isEnabled());
        // String 1314 is what the header shows whenever no order is selected; it appears again
        // when a group is empty or the last order is deleted.
        QCOMPARE(window->frmOrders->frmOrder->lblHeader->text(), LangStr(1314));
        QVERIFY(window->frmOrders->frmOrder->grdProducts->isHidden());
        window->btnClose->click();
    });
    // Opened through the registry with an owner, as the program does, so the handler can check
    // that the window is modal and parented to that owner.
    QVERIFY(TCommandRegistry::Instance().Open(QLatin1StringView(WindowNames::Orders), &owner, 0));
    QVERIFY(shown);
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_OrderWindows::downloadFillsTheWindow()
{
    // Two orders are queued on the double, and the second is given a different customer name so
    // its grid row can be told apart.
    m_server->QueueOrder(TTestOrder::Sample(5001));
    TTestOrder second = TTestOrder::Sample(5002);
    second.customerName = QStringLiteral("Tom Harrow");
    m_server->QueueOrder(second);
    auto window = OpenWindow();
    QCOMPARE(window->frmOrders->Grid()->rowCount(), 0);

    QString progress;
    QString message;
    WhenShown(QStringLiteral("TfrmOrderDownload"), [&](QWidget* w) {
        auto* dialog = static_cast<TfrmOrderDownload*>(w);
        QCOMPARE(dialog->windowTitle(), LangStr(435));
        QCOMPARE(dialog->lblUserName->text(), LangStr(187));
        QCOMPARE(dialog->edtPassword->echoMode(), QLineEdit::Password);
        // Before the download starts, the progress bar stands at 0 of 1.
        QCOMPARE(dialog->pbProgress->maximum(), 1);
        QCOMPARE(dialog->pbProgress->value(), 0);
        QTest::keyClicks(dialog->edtUserName, QStringLiteral("fern"));
        QTest::keyClicks(dialog->edtPassword, QStringLiteral("petals"));
        // Nested so that it runs while the download dialog is still open. It catches the dialog's
        // state at the moment the server message appears: inputs disabled, and the progress text
        // and bar value both showing 2 for the two orders.
        WhenShown(QStringLiteral("TfrmServerMsg"), [&, dialog](QWidget* m) {
            progress = dialog->lblProgress->text();
            QVERIFY(!dialog->edtUserName->isEnabled());
            QVERIFY(!dialog->btnOK->isEnabled());
            QCOMPARE(dialog->pbProgress->value(), 2);
            auto* shown = static_cast<TfrmServerMsg*>(m);
            message = shown->WebBrowser1->toPlainText();
            shown->btnOK->click();
        });
        dialog->btnOK->click();
    });
    window->btnDownload->click();
    // Strings 1430 and 1431 with the count 2 after each, as the label reads once both orders are
    // in.
    QCOMPARE(progress, QStringLiteral("%1 2 %2 2").arg(LangStr(1430), LangStr(1431)));
    QCOMPARE(message, LangStr(1282));
    // The last two order numbers the double saw confirmed are exactly the two queued, in queue
    // order.
    QCOMPARE(m_server->ConfirmedOrders().mid(m_server->ConfirmedOrders().size() - 2), QList<quint32>({5001, 5002}));
    TOrderGridModel* grid = window->frmOrders->Grid();
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(Cell(grid, 1, TOrderGridModel::CustomerColumn), QStringLiteral("Tom Harrow"));
    // String 1330 is the first entry of the status pick list, the status that the downloaded
    // orders show.
    QCOMPARE(Cell(grid, 0, TOrderGridModel::StatusColumn), LangStr(1330));
    QVERIFY(window->btnOpen->isEnabled());
    QVERIFY(window->btnDelete->isEnabled());
    // After the download the detail frame already shows the first order, without any selection by
    // the user.
    QCOMPARE(window->frmOrders->frmOrder->lblCustomerName->text(), QStringLiteral("Isla Penrose"));
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_OrderWindows::detailFrameShowsTheOrder()
{
    StoreSample();
    auto window = OpenWindow();
    TfrmOrderFrame* frame = window->frmOrders;
    // Checks the grid model's consistency on every change for the rest of the test and reports
    // through QtTest.
    QAbstractItemModelTester tester(frame->Grid(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(frame->GotoOrder(1001));
    TfrmOrder* detail = frame->frmOrder;
    const TOrderFigures figures;
    // Header is string 5820 followed by a space and the order number.
    QCOMPARE(detail->lblHeader->text(), LangStr(5820) + QStringLiteral(" 1001"));
    QCOMPARE(detail->lblOrderType->text(), LangStr(1310));
    QCOMPARE(detail->lblSubTotal->text(), figures.Currency(TMoney::FromWhole(33)));
    QCOMPARE(detail->lblTotal->text(), figures.Currency(TMoney::FromWhole(45)));
    QCOMPARE(detail->memInstructions->toPlainText(), QStringLiteral("Back door, please."));
    QAbstractItemModel* lines = detail->grdProducts->model();
    QCOMPARE(lines->rowCount(), 1);
    // The stored tax of 0.1 is shown as 10%.
    QCOMPARE(Cell(lines, 0, TOrderLinesModel::TaxColumn), QStringLiteral("10%"));
    QCOMPARE(Cell(lines, 0, TOrderLinesModel::SubTotalColumn), figures.Currency(TMoney::FromWhole(33)));
    // Checked apart from the currency format, so the subtotal is known to carry two decimals
    // whatever symbol the currency uses.
    QVERIFY(Cell(lines, 0, TOrderLinesModel::SubTotalColumn).contains(QStringLiteral("33.00")));
    QCOMPARE(Cell(lines, 0, TOrderLinesModel::PriceColumn), figures.Currency(TMoney::FromWhole(10)));
    QCOMPARE(Cell(lines, 0, TOrderLinesModel::CustomFieldsColumn), QStringLiteral("Colour: red"));
    QCOMPARE(lines->headerData(TOrderLinesModel::CodeColumn, Qt::Horizontal).toString(), LangStr(5857));
    QAbstractItemModel* payment = detail->grdPayment->model();
    QCOMPARE(payment->rowCount(), 1);
    QCOMPARE(Cell(payment, 0, 0), QStringLiteral("Card Type"));
    QCOMPARE(Cell(payment, 0, 1), QStringLiteral("Visa"));

    // Moving the grid's cursor shows that order; what the shopper typed is text.
    {
        // The name is changed to markup and an ampersand, so the label checks below show whether
        // it is rendered or kept as text.
        TRef<TOrder> order = m_app->Orders()->ItemByID(1002);
        order->SetCustomerName(QStringLiteral("<b>Tom</b> & Co"));
        order->Save();
    }
    // Only the grid's current index moves; no call on the frame is made, so the detail frame must
    // follow the view by itself.
    frame->grdOrders->setCurrentIndex(frame->Grid()->index(frame->Grid()->RowOf(1002), 0));
    // Polled for up to two seconds, so a detail update that comes after the cursor move still
    // passes.
    QTRY_COMPARE_WITH_TIMEOUT(detail->lblHeader->text(), LangStr(5820) + QStringLiteral(" 1002"), 2000);
    QCOMPARE(detail->lblCustomerName->text(), QStringLiteral("<b>Tom</b> & Co"));
    // Plain text format keeps the markup visible as typed instead of rendered; the name label is
    // checked too.
    QCOMPARE(detail->lblCustomerName->textFormat(), Qt::PlainText);
    QCOMPARE(detail->lblName->textFormat(), Qt::PlainText);
    QCOMPARE(detail->grdProducts->model()->rowCount(), 1);
    // Order 1002 was stored without payment properties, so the payment grid from order 1001 must
    // not linger.
    QCOMPARE(detail->grdPayment->model()->rowCount(), 0);
}

void tst_OrderWindows::amountsBelowZeroAreRed()
{
    StoreSample();
    auto window = OpenWindow();
    TfrmOrderFrame* frame = window->frmOrders;
    QVERIFY(frame->GotoOrder(1002));
    TfrmOrder* detail = frame->frmOrder;
    // Order 1002's total is -12, so its total label is red, while its subtotal keeps the default
    // color.
    QCOMPARE(detail->lblTotal->palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(detail->lblSubTotal->palette().color(QPalette::WindowText), QApplication::palette(detail->lblSubTotal).color(QPalette::WindowText));
    // The figure is shown with two decimals; only the digits are checked, whatever the sign or
    // currency format.
    QVERIFY(detail->lblTotal->text().contains(QStringLiteral("12.00")));
    const QModelIndex total = frame->Grid()->index(frame->Grid()->RowOf(1002), TOrderGridModel::TotalColumn);
    // The grid marks the same negative total in red through the foreground role.
    QCOMPARE(total.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    QVERIFY(frame->GotoOrder(1001));
    // Going back to order 1001, whose total is 45, must put the default color back, so the red
    // does not stick from the previous order.
    QCOMPARE(detail->lblTotal->palette().color(QPalette::WindowText), QApplication::palette(detail->lblTotal).color(QPalette::WindowText));
}

void tst_OrderWindows::todaysOrdersAreThoseOfTodayOrLater()
{
    StoreSample();
    TRef<TOrders> orders = m_app->Orders();
    // Two boundary orders: 1003 at midnight today belongs to Today, and 1004 one second before
    // midnight yesterday does not; 1001 is two days old. With order 1002 from the sample, the grid
    // first holds four rows.
    TTestStore::StoreOrder(*orders, 1003, QStringLiteral("Ann Lyle"), QDateTime(QDate::currentDate(), QTime(0, 0)), TMoney());
    TTestStore::StoreOrder(*orders, 1004, QStringLiteral("Bo Lind"), QDateTime(QDate::currentDate().addDays(-1), QTime(23, 59, 59)), TMoney());
    auto window = OpenWindow();
    TfrmOrderFrame* frame = window->frmOrders;
    QCOMPARE(frame->Grid()->rowCount(), 4);
    frame->tvwGroups->setCurrentItem(frame->tvwGroups->Node(TOrderGroup::Today));
    QCOMPARE(frame->tvwGroups->currentItem()->text(0), LangStr(1327));
    QList<quint32> shown;
    for (int row = 0; row < frame->Grid()->rowCount(); ++row)
        shown.append(frame->Grid()->OrderNumber(row));
    // Only 1002 and 1003 remain once Today is selected.
    QCOMPARE(shown, QList<quint32>({1002, 1003}));
    // Selecting a group shows its first row in the detail frame.
    QCOMPARE(frame->frmOrder->Order()->ID(), 1002u);
    // An empty group: no order, and nothing to print.
    frame->tvwGroups->setCurrentItem(frame->tvwGroups->Node(TOrderGroup::Completed));
    QCOMPARE(frame->Grid()->rowCount(), 0);
    QCOMPARE(frame->frmOrder->lblHeader->text(), LangStr(1314));
    QVERIFY(!window->btnOpen->isEnabled());
}

void tst_OrderWindows::draggingOntoAStatusGroup()
{
    StoreSample();
    auto window = OpenWindow();
    TfrmOrderFrame* frame = window->frmOrders;
    TOrderGroupTree* tree = frame->tvwGroups;
    const int row = frame->Grid()->RowOf(1002);
    // Built by the grid model itself, as a real drag from the grid would carry it.
    std::unique_ptr<QMimeData> dragged(frame->Grid()->mimeData({frame->Grid()->index(row, 0)}));
    QVERIFY(dragged);
    // Sends enter, move and drop to the tree's viewport at the center of the group's row. It
    // returns whether the move and the drop were accepted; a refused move means the pointer would
    // show no drop.
    const auto dropOn = [&](TOrderGroup group) {
        const QPoint at = tree->visualItemRect(tree->Node(group)).center();
        // As the window system delivers a drag: it enters, moves and drops.
        QDragEnterEvent enter(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QDropEvent drop(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
        return std::make_pair(move.isAccepted(), drop.isAccepted());
    };
    // Reads order 1002's stored status straight from the database rather than through the model,
    // so the check shows what was saved.
    const auto status = [this] {
        return TTestStore::Rows(*m_db, QStringLiteral("SELECT OrderStatus FROM CustomerOrders WHERE OrderNumber = '1002'"));
    };
    // All and Today are not statuses, so both refuse the drop, and the status stays 0.
    QCOMPARE(dropOn(TOrderGroup::All), std::make_pair(false, false));
    QCOMPARE(dropOn(TOrderGroup::Today), std::make_pair(false, false));
    QCOMPARE(status(), 0);
    // Dropping on Completed stores status 1, and the grid shows string 1331, the second pick-list
    // entry.
    QCOMPARE(dropOn(TOrderGroup::Completed), std::make_pair(true, true));
    // Stored at once.
    QCOMPARE(status(), 1);
    QCOMPARE(Cell(frame->Grid(), frame->Grid()->RowOf(1002), TOrderGridModel::StatusColumn), LangStr(1331));
    // Dragging back onto Incomplete returns the status to 0.
    QCOMPARE(dropOn(TOrderGroup::Incomplete), std::make_pair(true, true));
    QCOMPARE(status(), 0);
    // Only the dragged order changed; order 1001 was never touched.
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT OrderStatus FROM CustomerOrders WHERE OrderNumber = '1001'")), 0);
}

void tst_OrderWindows::statusPickListStoresAtOnce()
{
    StoreSample();
    auto window = OpenWindow();
    TfrmOrderFrame* frame = window->frmOrders;
    // Both sample orders have status 0, so both rows appear under Incomplete.
    frame->tvwGroups->setCurrentItem(frame->tvwGroups->Node(TOrderGroup::Incomplete));
    QCOMPARE(frame->Grid()->rowCount(), 2);
    const QModelIndex cell = frame->Grid()->index(frame->Grid()->RowOf(1001), TOrderGridModel::StatusColumn);
    frame->grdOrders->setCurrentIndex(cell);
    frame->grdOrders->edit(cell);
    // The editor the delegate creates is found by its object name under the grid.
    auto* list = frame->grdOrders->findChild<QComboBox*>(QStringLiteral("cmbStatus"));
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(0), LangStr(1330));
    QCOMPARE(list->itemText(1), LangStr(1331));
    list->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which fires only on a user choice, so the
    // signal is emitted by hand as a pick would emit it.
    emit list->activated(1);
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT OrderStatus FROM CustomerOrders WHERE OrderNumber = '1001'")), 1);
    // It leaves the incomplete orders.
    QTRY_COMPARE_WITH_TIMEOUT(frame->Grid()->rowCount(), 1, 2000);
    QCOMPARE(frame->Grid()->OrderNumber(0), 1002u);
    // Text that is no status is refused.
    QVERIFY(!frame->Grid()->setData(frame->Grid()->index(0, TOrderGridModel::StatusColumn), QStringLiteral("Shipped")));
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT OrderStatus FROM CustomerOrders WHERE OrderNumber = '1002'")), 0);
}

void tst_OrderWindows::deleteAsksFirst()
{
    StoreSample();
    auto window = OpenWindow();
    TfrmOrderFrame* frame = window->frmOrders;
    QVERIFY(frame->GotoOrder(1001));
    // Answers are queued before the action that asks; here the first question is answered No.
    m_messages->answers = {false};
    // The Delete key on the grid asks the same question, string 1313, as the Delete button.
    QTest::keyClick(frame->grdOrders, Qt::Key_Delete);
    QCOMPARE(m_messages->asked, QStringList{LangStr(1313)});
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM CustomerOrders")), 2);

    m_messages->answers = {true};
    window->btnDelete->click();
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM CustomerOrders")), 1);
    // A confirmed delete removes the order together with its product lines and its properties, not
    // only the order row.
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM CustomerOrderProducts WHERE OrderNumber = '1001'")), 0);
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM OrderProperties WHERE intOrderId = 1001")), 0);
    QCOMPARE(frame->Grid()->rowCount(), 1);
    // After a delete the detail frame moves to the order that remains, and Delete stays enabled.
    QCOMPARE(frame->frmOrder->Order()->ID(), 1002u);
    QVERIFY(window->btnDelete->isEnabled());

    m_messages->answers = {true};
    // Deleting the last order leaves the empty state: header 1314, with Delete and Open disabled.
    window->btnDelete->click();
    QCOMPARE(frame->Grid()->rowCount(), 0);
    QCOMPARE(frame->frmOrder->lblHeader->text(), LangStr(1314));
    QVERIFY(!window->btnDelete->isEnabled());
    QVERIFY(!window->btnOpen->isEnabled());
}

void tst_OrderWindows::orderWindowOfItsOwn()
{
    StoreSample();
    auto window = OpenWindow();
    TfrmOrderFrame* frame = window->frmOrders;
    QVERIFY(frame->GotoOrder(1002));
    // Return on the grid opens the order in a form of its own; it is a child of the orders window
    // and so is found there, yet it is a separate window.
    QTest::keyClick(frame->grdOrders, Qt::Key_Return);
    TfrmOrderForm* form = window->findChild<TfrmOrderForm*>();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QVERIFY(form->isWindow());
    // Title is string 1315, a colon and the order number.
    QCOMPARE(form->windowTitle(), LangStr(1315) + QStringLiteral(": 1002"));
    QCOMPARE(form->btnClose->text(), LangStr(205));
    QCOMPARE(form->btnPrint->text(), LangStr(271));
    QCOMPARE(form->btnDelete->text(), LangStr(164));
    QCOMPARE(form->frmOrder->lblCustomerName->text(), QStringLiteral("Tom Harrow"));

    // Delete closes the window whatever the answer.
    QPointer<TfrmOrderForm> watched(form);
    m_messages->answers = {false};
    // Answered No, yet the form still closes, and both orders stay in the database.
    form->btnDelete->click();
    QTRY_VERIFY_WITH_TIMEOUT(!watched, 2000);
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM CustomerOrders")), 2);

    // Emits the view's doubleClicked signal directly, which opens the form the same way Return
    // does.
    frame->grdOrders->doubleClicked(frame->grdOrders->currentIndex());
    form = window->findChild<TfrmOrderForm*>();
    QVERIFY(form);
    watched = form;
    m_messages->answers = {true};
    form->btnDelete->click();
    QTRY_VERIFY_WITH_TIMEOUT(!watched, 2000);
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM CustomerOrders")), 1);
    // The orders window follows.
    QCOMPARE(frame->Grid()->rowCount(), 1);
    QCOMPARE(frame->frmOrder->Order()->ID(), 1001u);
}

void tst_OrderWindows::printedReportHoldsTheOrder()
{
    // The test fails rather than skips when pdftotext is missing, because the report's text is
    // read back with it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext (Debian's poppler-utils) is needed");
    StoreSample();
    auto window = OpenWindow();
    QVERIFY(window->frmOrders->GotoOrder(1001));
    const QString pdf = m_env.NewFolder(QStringLiteral("printed")) + QStringLiteral("/order.pdf");
    // The program's shared printer is redirected to a PDF file in the test folder.
    QPrinter& printer = TProgramPrinter::Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);

    QString title;
    // The preview window is found by its object name. Printing from the preview sends the report
    // to the printer set up above, and the preview is then closed so the click returns.
    WhenShown(QStringLiteral("dlgPrintPreview"), [&](QWidget* w) {
        title = w->windowTitle();
        auto* preview = w->findChild<QPrintPreviewWidget*>();
        QVERIFY(preview);
        QVERIFY(preview->pageCount() >= 1);
        // The preview's print button, without its file dialog.
        preview->print();
        w->close();
    });
    window->btnOpen->click();
    // Clears the file name so that the shared printer stops writing to the test file for later
    // tests.
    printer.setOutputFileName(QString());
    // The preview title is string 5843 with the order number filled in.
    QCOMPARE(title, LangStr(5843).arg(1001));
    QVERIFY(QFileInfo::exists(pdf));

    QProcess text;
    // The layout mode keeps each report line on one line of text; the dash sends the text to
    // standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    const TOrderFigures figures;
    // The report must contain the title, the merchant's name, the order number, the customer, the
    // order line with its 10% tax and 33 subtotal, the custom field, the payment property, the 45
    // total and the instructions.
    for (const QString& expected : {QStringLiteral("Order Report -"), QStringLiteral("Flowers Tolvane"), QStringLiteral("1001"), QStringLiteral("Isla Penrose"),
                                    QStringLiteral("RR-12"), QStringLiteral("Red Roses"), QStringLiteral("10%"),
                                    figures.Currency(TMoney::FromWhole(33)), QStringLiteral("Colour: red"), QStringLiteral("Visa"),
                                    figures.Currency(TMoney::FromWhole(45)), QStringLiteral("Back door, please.")})
        QVERIFY2(printed.contains(expected), qPrintable(expected + QStringLiteral(" is not in:\n") + printed));

    // Readable on paper: a line's code is printed at the report's size
    // (14 screen pixels, 10.5 points), not at 14 of the printer's dots.
    QProcess boxes;
    boxes.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QVERIFY(boxes.waitForFinished(30000));
    // Finds the box of the word that is the line's code in the bounding-box output and captures
    // its top and bottom in points.
    const QRegularExpressionMatch code =
        QRegularExpression(QStringLiteral("yMin=\"([0-9.]+)\"[^>]*yMax=\"([0-9.]+)\">RR-12<"))
            .match(QString::fromUtf8(boxes.readAllStandardOutput()));
    QVERIFY(code.hasMatch());
    const double height = code.captured(2).toDouble() - code.captured(1).toDouble();
    // A 10.5-point font gives a box of roughly that height. A font only 14 printer dots high would
    // be far smaller than 8 points, and one scaled wrongly the other way would be larger than 16.
    QVERIFY2(height > 8 && height < 16, qPrintable(QString::number(height)));
}

void tst_OrderWindows::reportSizesTurnIntoPointsButNotWhatTheShopperWrote()
{
    // The cell's own style of 20 pixels overrides the td rule of 14. Its text looks like a size
    // rule as well, but it is content.
    const std::unique_ptr<QTextDocument> document = TOrderPrint::Document(QStringLiteral(
        "<html><head><style>td { font-size: 14px; }</style></head>"
        "<body><table><tr><td style=\"font-size: 20px\">font-size: 12px, please</td></tr></table></body></html>"));
    QVERIFY2(document->toPlainText().contains(QStringLiteral("font-size: 12px, please")), qPrintable(document->toPlainText()));
    const QString html = document->toHtml();
    // The cell's 20 pixels become 15 points (20 × 0.75), while the shopper's text keeps its 12px
    // unchanged.
    QVERIFY2(html.contains(QStringLiteral("font-size:15pt")), qPrintable(html));
}

void tst_OrderWindows::emailAddressOpensTheMailProgram()
{
    StoreSample();
    {
        TRef<TOrder> order = m_app->Orders()->ItemByID(1001);
        // The address carries a query-like tail, so the test shows whether any part of it turns
        // into mail headers.
        order->SetEmailAddress(QStringLiteral("o'hara+flowers@example.net?subject=x"));
        order->Save();
    }
    TMailCatcher catcher;
    // Routes mailto links to the catcher instead of the desktop's mail program.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "Open");
    auto window = OpenWindow();
    QVERIFY(window->frmOrders->GotoOrder(1001));
    QLabel* email = window->frmOrders->frmOrder->lblEmail;
    QCOMPARE(email->text(), QStringLiteral("o'hara+flowers@example.net?subject=x"));
    // Clicked 4 pixels in and halfway down, where the text starts, so the click lands on the link.
    QTest::mouseClick(email, Qt::LeftButton, {}, QPoint(4, email->height() / 2));
    // Removed before the checks, so the handler is gone even if a check fails and the local
    // catcher is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QCOMPARE(catcher.opened.size(), 1);
    QCOMPARE(catcher.opened.first().scheme(), QStringLiteral("mailto"));
    // The whole address is the recipient: nothing in it becomes a subject.
    QCOMPARE(catcher.opened.first().path(), QStringLiteral("o'hara+flowers@example.net?subject=x"));
    QVERIFY(!catcher.opened.first().hasQuery());
}

void tst_OrderWindows::emailAddressOfACustomerOpensTheComposer()
{
    StoreSample();
    // A customer as a download stores one, with markup and a line break in
    // the name the shopper typed.
    const QString name = QStringLiteral("<b>Isla</b> O'Hara\r\nBcc: all@example.org");
    quint32 customerId = 0;
    {
        TRef<TCustomer> customer = m_app->Customers()->NewCustomer();
        customer->SetName(name);
        customer->SetEmailAddress(QStringLiteral("o'hara@example.net"));
        customer->Save();
        customerId = customer->ID();
        // Order 1001's address matches the customer's exactly; order 1002's differs only in letter
        // case, which the last part of the test uses.
        TRef<TOrder> order = m_app->Orders()->ItemByID(1001);
        order->SetEmailAddress(QStringLiteral("o'hara@example.net"));
        order->Save();
        order = m_app->Orders()->ItemByID(1002);
        order->SetEmailAddress(QStringLiteral("O'Hara@example.net"));
        order->Save();
    }
    TMailCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "Open");
    auto window = OpenWindow();
    QVERIFY(window->frmOrders->GotoOrder(1001));
    QLabel* email = window->frmOrders->frmOrder->lblEmail;
    QTest::mouseClick(email, Qt::LeftButton, {}, QPoint(4, email->height() / 2));

    TfrmEmail* composer = nullptr;
    // The composer is a top-level window of its own, and the visible one is taken in case a closed
    // one still exists.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<TfrmEmail*>(w); c && c->isVisible())
            composer = c;
    QVERIFY(composer);
    // An address that belongs to a customer opens the composer instead of handing a mailto link to
    // the desktop.
    QVERIFY(catcher.opened.isEmpty());
    QCOMPARE(composer->Recipients().size(), 1);
    QCOMPARE(composer->Recipients().first().id, qint64(customerId));
    // The name is shown as the text it is.
    QCOMPARE(composer->lvwRecipients->topLevelItem(0)->text(0), name);
    QVERIFY(m_messages->shown.isEmpty());

    // And sent as text in a header of its own, never as a second header.
    TEmailComposition composition(m_app->Customers(), m_app->CustomerGroups());
    composition.AddCustomer(*m_app->Customers()->ItemByID(customerId));
    const QList<TMailMessage> messages = composition.Messages(QStringLiteral("fern@example.com"), m_env.Home(),
                                                              QStringLiteral("Your order"), QStringLiteral("<p>Thank you</p>"));
    QCOMPARE(messages.size(), 1);
    const QByteArray mime = messages.first().ToMime(QDateTime::currentDateTime(), QStringLiteral("<1@example.com>"));
    // The headers end at the first empty line, so a header injected from the name would appear
    // before it.
    const QByteArray headers = mime.left(mime.indexOf("\r\n\r\n"));
    // A line starting with Bcc would mean the name's line break had split it into a second header.
    QVERIFY2(!headers.contains("\nBcc:"), headers.constData());
    QVERIFY2(headers.contains("o'hara@example.net"), headers.constData());
    // Closed unsent: the merchant is asked (1304) and says No.
    QPointer<TfrmEmail> watched(composer);
    QString asked;
    // Closing an unsent composer asks string 1304. The handler reads the question and answers No,
    // which closes the composer without keeping it open.
    WhenShown(QStringLiteral("MessageBox"), [&asked](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        asked = box->text();
        box->button(QMessageBox::No)->click();
    });
    composer->close();
    QCOMPARE(asked, LangStr(1304));
    // The composer must be destroyed, not just hidden.
    QTRY_VERIFY_WITH_TIMEOUT(!watched, 2000);

    // An address that differs in letter case is nobody's: the mail program is asked.
    QVERIFY(window->frmOrders->GotoOrder(1002));
    // Same label as before, because the detail frame reuses its widgets for the newly selected
    // order.
    QTest::mouseClick(email, Qt::LeftButton, {}, QPoint(4, email->height() / 2));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QCOMPARE(catcher.opened.size(), 1);
    // The catcher had nothing until now, so the single URL is from order 1002, with its address
    // exactly as stored.
    QCOMPARE(catcher.opened.first().path(), QStringLiteral("O'Hara@example.net"));
}

void tst_OrderWindows::gridLayoutIsKept()
{
    StoreSample();
    {
        // The window lives only in this block; closing it is what saves the layouts the checks
        // below read.
        auto window = OpenWindow();
        window->frmOrders->grdOrders->horizontalHeader()->resizeSection(TOrderGridModel::CustomerColumn, 313);
    }
    // Both the order grid and the product grid store a layout, under the group names as written
    // here.
    QVERIFY(!m_app->ReadSetting(QStringLiteral("grids\\vyoorders"), QStringLiteral("Layout")).isEmpty());
    QVERIFY(!m_app->ReadSetting(QStringLiteral("grids\\orderProduct"), QStringLiteral("Layout")).isEmpty());
    auto again = OpenWindow();
    // A new window reads the stored layout back, so the 313-pixel width set before is restored.
    QCOMPARE(again->frmOrders->grdOrders->horizontalHeader()->sectionSize(TOrderGridModel::CustomerColumn), 313);
}

// Creates the application, calls initMain first, then runs the private slots in order; the moc
// include is needed because both QObject classes are declared in this file.
QTEST_MAIN(tst_OrderWindows)
#include "tst_OrderWindows.moc"
