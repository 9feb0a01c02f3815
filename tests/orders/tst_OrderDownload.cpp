/*
 * Tests of the order download against a secure server double on loopback: each test queues order
 * documents on the double, runs TOrderDownload through Download(), and then compares the pages
 * requested (abbreviated by Pages()), the rows in a new store, the recorded progress and the
 * contacts passed to the address book. initTestCase starts the double once and registers one
 * merchant account. init gives every test a new app, store, merchant ID, transport and cleared
 * double, and cleanup releases them. Tests that break a run usually download again to show that
 * whatever the server still holds is fetched on the next run.
 */
#include "TCustomers.h"
#include "TDownloadedOrder.h"
#include "TGlobalResourceManager.h"
#include "THttpsTransport.h"
#include "TMerchant.h"
#include "TOrderCustomerBook.h"
#include "TOrderDocument.h"
#include "TOrderDownload.h"
#include "TOrders.h"
#include "TProgress.h"
#include "TRecordingProgress.h"
#include "TSecureServerDouble.h"
#include "TServerRequests.h"
#include "TTestStore.h"
#include "TestSupport.h"

#include <QTimer>
#include <QtTest>

using Request = TSecureServerDouble::Request;
using Outcome = TOrderDownloadResult::Outcome;

namespace {

// The store's own address book as the download uses it, with what it was
// handed, and a failure after the customer was written when a test wants one.
class TRecordingCustomerBook : public TOrderCustomerBook
{
public:
    // The contact is written to the app's store before the failure check, so a failing call leaves
    // a customer in the store but none in contacts; failureMidOrderLeavesTheStoreAsBefore relies
    // on this to see that the write is undone along with the order. app has to be set before the
    // first call.
    void AddOrUpdate(const TOrderContact& contact) override
    {
        OfStore(*app)->AddOrUpdate(contact);
        if (failFor == contact.name)
            throw EQuorvisError(QStringLiteral("the address book is full"));
        contacts.append(contact);
    }
    // Set by init after each reset, because assigning a new book brings back this null default.
    TApp* app = nullptr;
    QList<TOrderContact> contacts;
    // Left empty, it makes only a contact with an empty name fail.
    QString failFor;
};

QString Label(int fetched, int expected)
{
    // Progress text for one order, built from two language strings and the counts, such as
    // Label(2, 3) for the second of three orders.
    return QStringLiteral("%1 %2 %3 %4").arg(LangStr(1430)).arg(fetched).arg(LangStr(1431)).arg(expected);
}

} // namespace

// The order download against the secure server's test double on loopback:
// what is asked of the server, in which order, what is stored, and what is
// left as it was when something goes wrong.
class tst_OrderDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noOrdersWaitingStoresNothing();
    void threeOrdersAreFetchedAndConfirmedInTurn();
    void storedOrderHasEveryPart();
    void dateTimeFallbacks_data();
    // The _data functions supply rows to the tests of the same name.
    void dateTimeFallbacks();
    void downloadedAgainKeepsStatusAndReplacesTheRest();
    void customerMatchesOnTheExactAddress_data();
    void customerMatchesOnTheExactAddress();
    void confirmationMustBeExact();
    void commaDecimalLocale();
    void orderThatCannotBeStoredStopsCleanly_data();
    void orderThatCannotBeStoredStopsCleanly();
    void failureMidOrderLeavesTheStoreAsBefore();
    void droppedConnectionLosesNothing_data();
    void droppedConnectionLosesNothing();
    void countThatIsNoNumberStopsAtOnce_data();
    void countThatIsNoNumberStopsAtOnce();
    void queueRunningOutEarlyEndsTheRun();
    void orderOfferedAgainStopsTheRun();
    void filteredWindowNeverConfirmsTheWrongOrder();
    void declaredEncodingsAreRead_data();
    void declaredEncodingsAreRead();
    void documentsThatAreNoOrderDocument_data();
    void documentsThatAreNoOrderDocument();
    void cancelStopsAndKeepsWhatWasStored();
    void refusedLoginShowsTheServersPage();

private:
    // The default password is the one registered for the account in initTestCase, so any other
    // value is refused by the double.
    TOrderDownloadResult Download(QChar separator = u'.', const QString& password = QStringLiteral("petals & stems"));
    // The requests the double received, shortened so that sequences can be compared.
    QStringList Pages() const;
    // Row count of a whole table in the current store.
    qint64 Count(const QString& table) const;

    // The folders made through m_env hold the certificates and each test's store.
    TTestEnvironment m_env;
    // Created once for the whole run; its queue and request log are cleared in init.
    std::unique_ptr<TSecureServerDouble> m_server;
    // A new app, store and transport for each test, released in cleanup.
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    std::unique_ptr<THttpsTransport> m_transport;
    TRecordingProgress m_progress;
    TRecordingCustomerBook m_customers;
};

void tst_OrderDownload::initTestCase()
{
    TGlobalResourceManager::Instance().SetLanguage(3081);
    // Stops early when the language strings are missing, because nearly every message comparison
    // goes through LangStr.
    QVERIFY2(!LangStr(1281).isEmpty(), "the shipped language library is needed");
    // The double keeps its certificates in a folder of its own, and init points the transport at
    // its CA file.
    m_server = std::make_unique<TSecureServerDouble>(m_env.NewFolder(QStringLiteral("certificates")));
    QVERIFY(m_server->IsListening());
    // The account number has to match the merchant ID set in init, and the user and password must
    // match those Download sends.
    m_server->AddAccount(4242, QStringLiteral("fern"), QStringLiteral("petals & stems"));
}

void tst_OrderDownload::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    // Each test gets a new store folder, so orders and customers never carry over from one test to
    // the next.
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")));
    TRef<TMerchant> merchant = m_app->Merchant();
    // Without this ID the double would not find the account registered in initTestCase.
    merchant->SetID(4242);
    merchant->Save();
    // The transport accepts the double's certificate through its CA file.
    m_transport = std::make_unique<THttpsTransport>(m_server->CaFile(), 20000);
    m_server->ClearOrders();
    // Queued orders and logged requests from the previous test are dropped, so Pages() and
    // OrdersWaiting() see only this test's run.
    m_server->ClearRequests();
    m_progress = TRecordingProgress();
    // The reset clears contacts and failFor, and also clears app, which is why app is set again on
    // the next line.
    m_customers = TRecordingCustomerBook();
    m_customers.app = m_app.get();
}

void tst_OrderDownload::cleanup()
{
    // The transport and app are released before the test's last reference to the database.
    m_transport.reset();
    m_app.reset();
    m_db.reset();
}

TOrderDownloadResult tst_OrderDownload::Download(QChar separator, const QString& password)
{
    // A new download object is built for each call, so the store and the server's queue are the
    // only things that carry from one run to the next within a test.
    TOrderDownload download(*m_app, *m_transport, m_server->Host(), &m_customers, m_progress, separator);
    return download.DownloadOrders({QStringLiteral("fern"), password});
}

QStringList tst_OrderDownload::Pages() const
{
    QStringList pages;
    for (const Request& r : m_server->Requests())
        pages.append(r.page == QLatin1StringView("GetSingleOrder.asp") ? QStringLiteral("Get")
                                                                      : QStringLiteral("Confirm ") + r.Field(QStringLiteral("orderid")));
    return pages;
}

qint64 tst_OrderDownload::Count(const QString& table) const
{
    // The table name is pasted into the query text, so only the fixed names these tests pass are
    // used.
    return TTestStore::Rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM ") + table);
}

void tst_OrderDownload::noOrdersWaitingStoresNothing()
{
    const TOrderDownloadResult result = Download();
    QCOMPARE(result.outcome, Outcome::NoneWaiting);
    QCOMPARE(result.message, LangStr(1281));
    // With nothing queued, only one Get is sent and nothing is confirmed.
    QCOMPARE(Pages(), QStringList{QStringLiteral("Get")});
    QCOMPARE(Count(QStringLiteral("CustomerOrders")), 0);
    QVERIFY(m_customers.contacts.isEmpty());
    // Progress is opened, offered Cancel and closed even when no order arrives.
    QVERIFY(m_progress.started && m_progress.cancellable && m_progress.finished);
}

void tst_OrderDownload::threeOrdersAreFetchedAndConfirmedInTurn()
{
    for (quint32 n : {5001u, 5002u, 5003u})
        m_server->QueueOrder(TTestOrder::Sample(n));
    const TOrderDownloadResult result = Download();
    QCOMPARE(result.outcome, Outcome::AllDownloaded);
    QCOMPARE(result.message, LangStr(1282));
    // Each order is confirmed before the next one is requested, so Get and Confirm alternate.
    QCOMPARE(Pages(), QStringList({"Get", "Confirm 5001", "Get", "Confirm 5002", "Get", "Confirm 5003"}));
    QCOMPARE(result.downloaded, QList<quint32>({5001, 5002, 5003}));
    QCOMPARE(m_server->ConfirmedOrders(), QList<quint32>({5001, 5002, 5003}));
    QCOMPARE(m_server->OrdersWaiting(), 0);
    // One progress text per order, counting against the three the documents announce.
    QCOMPARE(m_progress.texts, QStringList({Label(1, 3), Label(2, 3), Label(3, 3)}));
    QCOMPARE(m_progress.position, 3);
    QCOMPARE(m_progress.maximum, 3);
    QCOMPARE(Count(QStringLiteral("CustomerOrders")), 3);
    QCOMPARE(m_customers.contacts.size(), 3);

    // The fields of each page, in their order.
    const Request get = m_server->Requests().at(0);
    // Field names are compared in their order as well as by value; the password is sent as given,
    // including its ampersand and spaces.
    QCOMPARE(get.FieldNames(), QStringList({"Merchantid", "username", "password", "Version"}));
    QCOMPARE(get.Field(QStringLiteral("Merchantid")), QStringLiteral("4242"));
    QCOMPARE(get.Field(QStringLiteral("password")), QStringLiteral("petals & stems"));
    QCOMPARE(get.Field(QStringLiteral("Version")), QStringLiteral("aotAdz278"));
    // Both headers must carry these exact values.
    QCOMPARE(get.Header("CodePage"), QByteArray("1252"));
    QCOMPARE(get.Header("User-Agent"), QByteArray("Quorvis Professional 3.00"));
    const Request confirm = m_server->Requests().at(1);
    // A confirmation sends the same fields with orderid placed before Version.
    QCOMPARE(confirm.FieldNames(), QStringList({"Merchantid", "username", "password", "orderid", "Version"}));
}

void tst_OrderDownload::storedOrderHasEveryPart()
{
    TTestOrder sent = TTestOrder::Sample(6001);
    sent.promotionTotal = QStringLiteral("-2.50");
    // Promotion and geography are set beyond the sample so their stored forms can be checked.
    sent.geography = QStringLiteral("3");
    m_server->QueueOrder(sent);
    QVERIFY(Download().Succeeded());

    TRef<TOrder> order = m_app->Orders()->ItemByID(6001);
    // A newly downloaded order is stored as incomplete.
    QCOMPARE(order->Status(), OrderStatus::Incomplete);
    QCOMPARE(order->Date(), QDateTime(QDate(2003, 7, 4), QTime(9, 5)));
    QCOMPARE(order->Locality(), OrderLocality::International);
    QCOMPARE(order->CustomerName(), sent.customerName);
    QCOMPARE(order->EmailAddress(), sent.customerEmail);
    QCOMPARE(order->Phone(), sent.phone);
    QCOMPARE(order->Fax(), sent.fax);
    QCOMPARE(order->Address1(), sent.address1);
    QCOMPARE(order->Address2(), sent.address2);
    QCOMPARE(order->City(), sent.city);
    QCOMPARE(order->State(), sent.stateProvince);
    QCOMPARE(order->PostCode(), sent.postCode);
    QCOMPARE(order->Country(), sent.country);
    QCOMPARE(order->Instructions(), sent.instructions);
    QCOMPARE(order->SubTotal(), *TMoney::Parse(QStringLiteral("37.50")));
    QCOMPARE(order->Freight(), TMoney::FromWhole(8));
    QCOMPARE(order->Promotion(), *TMoney::Parse(QStringLiteral("-2.50")));
    QCOMPARE(order->Tax(), TMoney::FromWhole(3));
    QCOMPARE(order->Total(), *TMoney::Parse(QStringLiteral("45.50")));

    TRef<TOrderProducts> lines = order->Products();
    QCOMPARE(lines->Count(), 2);
    TRef<TOrderProduct> roses = lines->Items(0);
    QCOMPARE(roses->Product(), QStringLiteral("Red Roses"));
    QCOMPARE(roses->ProductCode(), QStringLiteral("RR-12"));
    QCOMPARE(roses->Quantity(), 3u);
    QCOMPARE(roses->UnitPrice(), TMoney::FromWhole(10));
    QCOMPARE(roses->TaxRate(), 0.1);
    // A unit price of 10 at a rate of 0.1 gives 10 × 1.1 = 11 including tax.
    QCOMPARE(roses->IncTaxPrice(), TMoney::FromWhole(11));
    QCOMPARE(roses->CustomFields(), QStringLiteral("Colour: red; Ribbon: white"));
    // Each line keeps its order's number as text.
    QCOMPARE(roses->OrderNumber(), QStringLiteral("6001"));
    QCOMPARE(lines->Items(1)->ProductCode(), QStringLiteral("GC-01"));

    TRef<TOrderProperties> payment = order->Properties();
    QCOMPARE(payment->Count(), 3);
    // Index 1 is the second of the three payment properties.
    QCOMPARE(payment->Items(1)->Key(), QStringLiteral("Card Type"));
    QCOMPARE(payment->Items(1)->Value(), QStringLiteral("Visa"));

    // value(0) gives a default contact when none was recorded, so the checks fail instead of
    // reading past the end of the list.
    const TOrderContact& c = m_customers.contacts.value(0);
    QCOMPARE(c.name, sent.customerName);
    QCOMPARE(c.emailAddress, sent.customerEmail);
    QCOMPARE(c.state, sent.stateProvince);
    QCOMPARE(c.country, sent.country);
}

void tst_OrderDownload::dateTimeFallbacks_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QDateTime>("stored");
    // Rows that fall back to the clock expect this time with no milliseconds.
    const QDateTime now(QDate(2024, 2, 29), QTime(16, 45, 12));
    QTest::newRow("date and time") << "2003-07-04 09:05:00" << QDateTime(QDate(2003, 7, 4), QTime(9, 5));
    // A date that cannot exist falls back to the whole clock time.
    QTest::newRow("no such date") << "2003-13-40 09:05:00" << now;
    // A date with no time is stored at midnight.
    QTest::newRow("date alone") << "2003-07-04" << QDateTime(QDate(2003, 7, 4), QTime(0, 0));
    // A time that cannot exist keeps the date and uses midnight.
    QTest::newRow("no such time") << "2003-07-04 25:61:00" << QDateTime(QDate(2003, 7, 4), QTime(0, 0));
    // A year that is not a number is taken from the clock (2024), keeping month, day and time.
    QTest::newRow("year that is no number") << "20x3-07-04 09:05:07" << QDateTime(QDate(2024, 7, 4), QTime(9, 5, 7));
    // A day that is not a number is taken from the clock, which gives the 29th.
    QTest::newRow("day that is no number") << "2003-07-?? 09:05:07" << QDateTime(QDate(2003, 7, 29), QTime(9, 5, 7));
    // Minutes that are not a number become 0 rather than being taken from the clock.
    QTest::newRow("minutes that are no number") << "2003-07-04 09:xx:07" << QDateTime(QDate(2003, 7, 4), QTime(9, 0, 7));
    // Empty text gives the clock's date at midnight.
    QTest::newRow("nothing") << "" << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
}

void tst_OrderDownload::dateTimeFallbacks()
{
    QFETCH(QString, sent);
    QFETCH(QDateTime, stored);
    // The clock carries 250 ms here while the rows expect whole seconds, so a fall-back to the
    // clock has to drop the milliseconds.
    const QDateTime now(QDate(2024, 2, 29), QTime(16, 45, 12, 250));
    QCOMPARE(TDownloadedOrder::ReadDateTime(sent, now), stored);

    // Through the download, with the clock as it is.
    TTestOrder order = TTestOrder::Sample(7001);
    order.dateTime = sent;
    m_server->QueueOrder(order);
    // One second earlier, because the stored time loses its milliseconds and can fall just before
    // the moment the run started.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(Download().Succeeded());
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime got = m_app->Orders()->ItemByID(7001)->Date();
    // Rows that fall back to the clock: the time it was when the order was read.
    if (stored == now.addMSecs(-now.time().msec())) {
        QVERIFY2(got >= before && got <= after, qPrintable(got.toString(Qt::ISODate)));
    } else {
        // Other rows are worked out again with the current clock, because some of them take the
        // year, day or date from it.
        const QDateTime expected = TDownloadedOrder::ReadDateTime(sent, QDateTime::currentDateTime());
        QCOMPARE(got, expected);
    }
}

void tst_OrderDownload::downloadedAgainKeepsStatusAndReplacesTheRest()
{
    m_server->QueueOrder(TTestOrder::Sample(8001));
    QVERIFY(Download().Succeeded());
    {
        TRef<TOrder> order = m_app->Orders()->ItemByID(8001);
        order->SetStatus(OrderStatus::Completed);
        order->Save();
    }
    TTestOrder again = TTestOrder::Sample(8001);
    again.customerName = QStringLiteral("Isla Penrose-Hart");
    again.total = QStringLiteral("12.00");
    // The second download brings one line instead of two, a quantity of one and a single payment
    // property.
    again.products.removeLast();
    again.products[0].quantity = QStringLiteral("1");
    again.payment = {{QStringLiteral("Payment Method"), QStringLiteral("Cheque")}};
    m_server->QueueOrder(again);
    // The log is cleared so the second run's requests are not mixed with the first run's.
    m_server->ClearRequests();
    QVERIFY(Download().Succeeded());

    QCOMPARE(Count(QStringLiteral("CustomerOrders")), 1);
    TRef<TOrders> orders = m_app->Orders();
    // Re-reading the collection makes the checks see what the second download wrote.
    orders->Refresh();
    TRef<TOrder> order = orders->ItemByID(8001);
    // The merchant's status survives the replacement, while the other fields come from the new
    // document.
    QCOMPARE(order->Status(), OrderStatus::Completed);
    QCOMPARE(order->CustomerName(), QStringLiteral("Isla Penrose-Hart"));
    QCOMPARE(order->Total(), TMoney::FromWhole(12));
    // The old lines are replaced rather than added to: one line is left, with quantity 1.
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM CustomerOrderProducts WHERE OrderNumber = '8001'")), 1);
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT Quantity FROM CustomerOrderProducts WHERE OrderNumber = '8001'")), 1);
    // The three old payment properties are replaced by the single new one.
    QCOMPARE(Count(QStringLiteral("OrderProperties")), 1);
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT vchValue FROM OrderProperties")).toString(), QStringLiteral("Cheque"));
}

void tst_OrderDownload::customerMatchesOnTheExactAddress_data()
{
    QTest::addColumn<QString>("known");
    QTest::addColumn<QString>("ordered");
    QTest::addColumn<bool>("updated");
    QTest::newRow("same address") << "isla@example.net" << "isla@example.net" << true;
    // Addresses are compared with letter case, so this one adds a second customer.
    QTest::newRow("other letter case") << "isla@example.net" << "Isla@Example.net" << false;
    QTest::newRow("apostrophe") << "o'hara@example.net" << "o'hara@example.net" << true;
    // The doubled apostrophe is a different address and matches nothing.
    QTest::newRow("apostrophe, other address") << "o'hara@example.net" << "o''hara@example.net" << false;
    // The whole text, quote included, has to be compared as a value, so it matches no known
    // customer.
    QTest::newRow("quote that would end a literal") << "x@example.net" << "x@example.net' OR '1'='1" << false;
    // Empty addresses never match, even each other.
    QTest::newRow("both empty") << "" << "" << false;
}

void tst_OrderDownload::customerMatchesOnTheExactAddress()
{
    QFETCH(QString, known);
    QFETCH(QString, ordered);
    QFETCH(bool, updated);
    {
        TRef<TCustomers> customers = m_app->Customers();
        TRef<TCustomer> customer = customers->NewCustomer();
        customer->SetName(QStringLiteral("Known Customer"));
        customer->SetEmailAddress(known);
        customer->SetPhone(QStringLiteral("(03) 6555 0100"));
        customer->SetNote(QStringLiteral("Likes tulips"));
        customer->Save();
    }
    TTestOrder order = TTestOrder::Sample(8101);
    order.customerName = QStringLiteral("Isla O'Hara");
    order.customerEmail = ordered;
    m_server->QueueOrder(order);
    QVERIFY(Download().Succeeded());

    const auto field = [this](const QString& column, int id) {
        // The ID is bound as parameter ?1, while the column name is pasted into the query text.
        return m_db->Scalar(QStringLiteral("SELECT %1 FROM Customers WHERE CustomerID = ?1").arg(column), {id}).toString();
    };
    QCOMPARE(Count(QStringLiteral("Customers")), updated ? 1 : 2);
    // The ID whose fields should now hold the order's customer: the known one when matched,
    // otherwise the newly added one.
    const int added = updated ? 1 : 2;
    QCOMPARE(field(QStringLiteral("CustomerName"), added), order.customerName);
    QCOMPARE(field(QStringLiteral("EmailAddress"), added), ordered);
    QCOMPARE(field(QStringLiteral("PhoneNumber"), added), order.phone);
    QCOMPARE(field(QStringLiteral("ProvinceState"), added), order.stateProvince);
    QCOMPARE(field(QStringLiteral("Country"), added), order.country);
    // What the merchant wrote about a customer stays.
    QCOMPARE(field(QStringLiteral("Comments"), 1), QStringLiteral("Likes tulips"));
    if (!updated) {
        // Without a match, the known customer's own name and phone are left untouched.
        QCOMPARE(field(QStringLiteral("CustomerName"), 1), QStringLiteral("Known Customer"));
        QCOMPARE(field(QStringLiteral("PhoneNumber"), 1), QStringLiteral("(03) 6555 0100"));
    }
    // The shared address book knows the customer once it is read again.
    TRef<TCustomers> customers = m_app->Customers();
    // Only after Refresh does the collection show what the download wrote.
    customers->Refresh();
    QCOMPARE(customers->ItemByID(added)->Name(), order.customerName);
}

void tst_OrderDownload::confirmationMustBeExact()
{
    m_server->QueueOrder(TTestOrder::Sample(9001));
    m_server->QueueOrder(TTestOrder::Sample(9002));
    // The confirmation reply is "Result=OK" rather than the exact reply the download accepts, so
    // the run has to stop and show that text.
    m_server->FailRequest(QStringLiteral("ConfirmSingleOrder.asp"), "Result=OK");
    TOrderDownloadResult result = Download();
    QCOMPARE(result.outcome, Outcome::Stopped);
    QCOMPARE(result.message, QStringLiteral("Result=OK"));
    QCOMPARE(Pages(), QStringList({"Get", "Confirm 9001"}));
    // Stored, not confirmed: the server offers it again, and it is replaced in place.
    QCOMPARE(Count(QStringLiteral("CustomerOrders")), 1);
    // The order is stored but was never accepted as confirmed, so both orders still wait on the
    // server.
    QCOMPARE(m_server->OrdersWaiting(), 2);

    m_server->ClearRequests();
    result = Download();
    QCOMPARE(result.outcome, Outcome::AllDownloaded);
    // 9001 is offered again before 9002.
    QCOMPARE(Pages(), QStringList({"Get", "Confirm 9001", "Get", "Confirm 9002"}));
    QCOMPARE(Count(QStringLiteral("CustomerOrders")), 2);
    // Two orders with two lines each make 4; the offered-again order replaced its lines instead of
    // adding two more.
    QCOMPARE(Count(QStringLiteral("CustomerOrderProducts")), 4);
}

void tst_OrderDownload::commaDecimalLocale()
{
    TTestOrder order = TTestOrder::Sample(9101);
    // Comma decimals, a point decimal, text that is not a number, and mixed tax rates in one
    // document.
    order.subTotal = QStringLiteral("37,50");
    order.total = QStringLiteral("45.50");
    order.freightTotal = QStringLiteral("eight");
    order.products[0].unitPrice = QStringLiteral("10,25");
    order.products[0].taxRate = QStringLiteral("0,125");
    order.products[1].taxRate = QStringLiteral("0.1");
    m_server->QueueOrder(order);
    // The comma is given as the decimal separator for this run.
    QVERIFY(Download(u',').Succeeded());
    TRef<TOrder> stored = m_app->Orders()->ItemByID(9101);
    QCOMPARE(stored->SubTotal(), *TMoney::Parse(QStringLiteral("37.50")));
    // A point is read as the decimal point it plainly is, not as nothing.
    QCOMPARE(stored->Total(), *TMoney::Parse(QStringLiteral("45.50")));
    // Text that is not a number is stored as a zero amount.
    QCOMPARE(stored->Freight(), TMoney());
    QCOMPARE(stored->Products()->Items(0)->UnitPrice(), *TMoney::Parse(QStringLiteral("10.25")));
    QCOMPARE(stored->Products()->Items(0)->TaxRate(), 0.125);
    QCOMPARE(stored->Products()->Items(1)->TaxRate(), 0.1);
}

void tst_OrderDownload::orderThatCannotBeStoredStopsCleanly_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    // Each fault string tells the test how to spoil the order; a "name=value" form puts value into
    // that field.
    QTest::newRow("tax rate that is no number") << "rate" << LangStr(5802).arg(9202).arg(QStringLiteral("GST"), QStringLiteral("Red Roses"));
    QTest::newRow("no tax rate") << "no rate" << LangStr(5802).arg(9202).arg(QString(), QStringLiteral("Red Roses"));
    QTest::newRow("no customer name") << "no name" << LangStr(5801).arg(9202);
    QTest::newRow("no fax") << "Fax" << LangStr(5808).arg(9202).arg(QStringLiteral("Fax"));
    QTest::newRow("no product name") << "ProductName" << LangStr(5808).arg(9202).arg(QStringLiteral("ProductName"));
    QTest::newRow("no custom fields") << "CustomFields" << LangStr(5808).arg(9202).arg(QStringLiteral("CustomFields"));
    // Without an order number the message has nothing to name, so its argument is empty.
    QTest::newRow("no order number") << "no number" << LangStr(5800).arg(QString());
    // Values no order can hold, which would overflow the line and total arithmetic.
    QTest::newRow("a quantity of four billion") << "quantity=4294967295"
                                                << LangStr(5809).arg(9202).arg(QStringLiteral("Quantity"), QStringLiteral("4294967295"));
    QTest::newRow("a tax rate of 1e300") << "rate=1e300" << LangStr(5809).arg(9202).arg(QStringLiteral("TaxRate"), QStringLiteral("1e300"));
    QTest::newRow("a negative tax rate") << "rate=-0.5" << LangStr(5809).arg(9202).arg(QStringLiteral("TaxRate"), QStringLiteral("-0.5"));
    QTest::newRow("a unit price of a trillion trillions")
        << "price=900000000000000000000000" << LangStr(5809).arg(9202).arg(QStringLiteral("UnitPrice"), QStringLiteral("900000000000000000000000"));
    QTest::newRow("a total beyond any order") << "total=5000000000.00"
                                              << LangStr(5809).arg(9202).arg(QStringLiteral("Total"), QStringLiteral("5000000000.00"));
}

void tst_OrderDownload::orderThatCannotBeStoredStopsCleanly()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    TTestOrder bad = TTestOrder::Sample(9202);
    // The text after '=', for example "4294967295" from "quantity=4294967295"; empty for faults
    // without '='.
    const QString value = fault.section(u'=', 1);
    if (fault.startsWith(QLatin1StringView("quantity=")))
        bad.products[0].quantity = value;
    else if (fault.startsWith(QLatin1StringView("rate=")))
        bad.products[0].taxRate = value;
    else if (fault.startsWith(QLatin1StringView("price=")))
        bad.products[0].unitPrice = value;
    else if (fault.startsWith(QLatin1StringView("total=")))
        bad.total = value;
    else if (fault == QLatin1StringView("rate"))
        bad.products[0].taxRate = QStringLiteral("GST");
    else if (fault == QLatin1StringView("no rate"))
        bad.omitted = QStringList{QStringLiteral("TaxRate")};
    else if (fault == QLatin1StringView("no name"))
        bad.omitted = QStringList{QStringLiteral("CustomerName")};
    else if (fault != QLatin1StringView("no number"))
        bad.omitted = QStringList{fault};
    else
        bad.omitted = QStringList{QStringLiteral("OrderNumber")};
    // The spoiled order sits between two good ones, so the test shows what comes before it and
    // what never follows.
    m_server->QueueOrder(TTestOrder::Sample(9201));
    m_server->QueueOrder(bad);
    m_server->QueueOrder(TTestOrder::Sample(9203));

    const TOrderDownloadResult result = Download();
    QCOMPARE(result.outcome, Outcome::Stopped);
    QCOMPARE(result.message, message);
    // 9201 is stored and confirmed, the spoiled order is fetched but not confirmed, and 9203 is
    // never asked for.
    QCOMPARE(Pages(), QStringList({"Get", "Confirm 9201", "Get"}));
    QCOMPARE(result.downloaded, QList<quint32>{9201});
    QCOMPARE(Count(QStringLiteral("CustomerOrders")), 1);
    // Only 9201's two lines and three properties are in the store.
    QCOMPARE(Count(QStringLiteral("CustomerOrderProducts")), 2);
    QCOMPARE(Count(QStringLiteral("OrderProperties")), 3);
    QCOMPARE(m_customers.contacts.size(), 1);
    // The spoiled order and 9203 are still on the server.
    QCOMPARE(m_server->OrdersWaiting(), 2);
}

void tst_OrderDownload::failureMidOrderLeavesTheStoreAsBefore()
{
    // The order is there from an earlier download; this time its customer
    // cannot be stored, after the order's fields were set.
    m_server->QueueOrder(TTestOrder::Sample(9301));
    QVERIFY(Download().Succeeded());
    // A snapshot of the stored orders' names and totals, to compare after the failed run.
    const QByteArray before = m_db->Scalar(QStringLiteral("SELECT group_concat(CustomerName || Total) FROM CustomerOrders")).toByteArray();
    TTestOrder changed = TTestOrder::Sample(9301);
    changed.customerName = QStringLiteral("Nobody Stored");
    // The changed order brings no lines, so any lines that remain after the failure are the ones
    // from the first run.
    changed.products.clear();
    m_server->QueueOrder(changed);
    m_server->QueueOrder(TTestOrder::Sample(9302));
    m_customers.failFor = QStringLiteral("Nobody Stored");
    m_server->ClearRequests();
    // The customers as they were before the run, since the book writes its customer before it
    // throws.
    const QByteArray customersBefore =
        m_db->Scalar(QStringLiteral("SELECT group_concat(CustomerID || CustomerName || EmailAddress) FROM Customers")).toByteArray();

    const TOrderDownloadResult result = Download();
    QCOMPARE(result.outcome, Outcome::Stopped);
    // The message begins with the language text for order 9301 and also includes the book's own
    // error text.
    QVERIFY2(result.message.startsWith(LangStr(5807).arg(9301).arg(QString())), qPrintable(result.message));
    QVERIFY(result.message.contains(QStringLiteral("the address book is full")));
    // The failure comes before any confirmation, so 9301 stays on the server.
    QCOMPARE(Pages(), QStringList{QStringLiteral("Get")});
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT group_concat(CustomerName || Total) FROM CustomerOrders")).toByteArray(), before);
    // The first run's two lines and three properties are still there.
    QCOMPARE(Count(QStringLiteral("CustomerOrderProducts")), 2);
    QCOMPARE(Count(QStringLiteral("OrderProperties")), 3);
    // The customer written before the failure went with the rest of the order.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT group_concat(CustomerID || CustomerName || EmailAddress) FROM Customers")).toByteArray(),
             customersBefore);

    // The next run, with the address book working again, stores it and goes on.
    m_customers.failFor.clear();
    m_server->ClearRequests();
    QVERIFY(Download().Succeeded());
    QCOMPARE(Pages(), QStringList({"Get", "Confirm 9301", "Get", "Confirm 9302"}));
    QCOMPARE(m_app->Orders()->ItemByID(9301)->CustomerName(), QStringLiteral("Nobody Stored"));
    // 9301 now has no lines and 9302 brings two, which again makes 2.
    QCOMPARE(Count(QStringLiteral("CustomerOrderProducts")), 2);
}

void tst_OrderDownload::droppedConnectionLosesNothing_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<int>("stored");
    // In both rows only 9401 is stored before the connection drops.
    QTest::newRow("second order's document") << "GetSingleOrder.asp" << QStringList({"Get", "Confirm 9401", "Get"}) << 1;
    QTest::newRow("first confirmation") << "ConfirmSingleOrder.asp" << QStringList({"Get", "Confirm 9401"}) << 1;
}

void tst_OrderDownload::droppedConnectionLosesNothing()
{
    QFETCH(QString, page);
    QFETCH(QStringList, pages);
    QFETCH(int, stored);
    m_server->QueueOrder(TTestOrder::Sample(9401));
    m_server->QueueOrder(TTestOrder::Sample(9402));
    // The callback below captures this local by reference, so onText is cleared before the
    // function returns.
    int gets = 0;
    if (page == QLatin1StringView("GetSingleOrder.asp")) {
        // The first document comes, the second is cut off mid-reply.
        m_progress.onText = [&](int) {
            // On the first order's progress text, the next Get is set to be cut off.
            if (++gets == 1)
                m_server->DropRequest(page);
        };
    } else {
        m_server->DropRequest(page);
    }
    TOrderDownloadResult result = Download();
    QCOMPARE(result.outcome, Outcome::Stopped);
    // The message begins with a fixed language string followed by a space, and the rest of it is
    // not compared.
    QVERIFY2(result.message.startsWith(LangStr(1429) + u' '), qPrintable(result.message));
    QCOMPARE(Pages(), pages);
    QCOMPARE(Count(QStringLiteral("CustomerOrders")), stored);

    // Nothing the server still holds is lost: the next run fetches it.
    m_progress.onText = nullptr;
    m_server->ClearRequests();
    result = Download();
    QCOMPARE(result.outcome, Outcome::AllDownloaded);
    // Both orders are stored once each, with two lines each, whether or not 9401 was offered
    // again.
    QCOMPARE(Count(QStringLiteral("CustomerOrders")), 2);
    QCOMPARE(Count(QStringLiteral("CustomerOrderProducts")), 4);
    QCOMPARE(m_server->OrdersWaiting(), 0);
}

void tst_OrderDownload::countThatIsNoNumberStopsAtOnce_data()
{
    QTest::addColumn<QByteArray>("count");
    // Counts below zero, words and empty text should all be refused.
    QTest::newRow("below zero") << QByteArray("<ordersleft>-1</ordersleft>");
    QTest::newRow("a word") << QByteArray("<ordersleft>many</ordersleft>");
    QTest::newRow("empty") << QByteArray("<ordersleft></ordersleft>");
    QTest::newRow("missing") << QByteArray();
}

void tst_OrderDownload::countThatIsNoNumberStopsAtOnce()
{
    QFETCH(QByteArray, count);
    QByteArray document = TTestOrder::Sample(9501).Document();
    // The double puts its own count in only when the document has none.
    document.replace("<Order>", "<Order>" + (count.isEmpty() ? QByteArray("<!-- <ordersleft> -->") : count));
    // The order is queued as raw bytes, so the document is served exactly as built here.
    m_server->QueueOrder(9501, document);
    const TOrderDownloadResult result = Download();
    QCOMPARE(result.outcome, Outcome::Stopped);
    if (count.isEmpty()) {
        // No count at all: this is no order document, and the server's words are shown.
        QCOMPARE(result.message, QString::fromUtf8(document));
    } else {
        // The tags are removed to leave the text sent, so "<ordersleft>-1</ordersleft>" gives
        // "-1".
        const QString sent = QString::fromUtf8(count).remove(QStringLiteral("<ordersleft>")).remove(QStringLiteral("</ordersleft>"));
        QCOMPARE(result.message, LangStr(5803).arg(sent));
    }
    QCOMPARE(Pages(), QStringList{QStringLiteral("Get")});
    QCOMPARE(Count(QStringLiteral("CustomerOrders")), 0);
    // The order was neither stored nor confirmed, so it is still on the server.
    QCOMPARE(m_server->OrdersWaiting(), 1);
}

void tst_OrderDownload::queueRunningOutEarlyEndsTheRun()
{
    // The first document says three, but only two are there.
    QByteArray first = TTestOrder::Sample(9601).Document();
    // The first document announces three orders while only two are queued.
    first.replace("<Order>", "<Order><ordersleft>3</ordersleft>");
    m_server->QueueOrder(9601, first);
    m_server->QueueOrder(TTestOrder::Sample(9602));
    const TOrderDownloadResult result = Download();
    QCOMPARE(result.outcome, Outcome::AllDownloaded);
    // The third Get finds the queue empty, and the run still ends as AllDownloaded.
    QCOMPARE(Pages(), QStringList({"Get", "Confirm 9601", "Get", "Confirm 9602", "Get"}));
    QCOMPARE(result.downloaded.size(), 2);
    QCOMPARE(Count(QStringLiteral("CustomerOrders")), 2);
}

void tst_OrderDownload::orderOfferedAgainStopsTheRun()
{
    // A server that confirms but keeps offering the same order.
    QByteArray document = TTestOrder::Sample(9701).Document();
    // A large count keeps the run going, so only the repeated number can stop it.
    document.replace("<Order>", "<Order><ordersleft>1000000</ordersleft>");
    m_server->QueueOrder(9701, document);
    m_server->QueueOrder(9701, document);
    const TOrderDownloadResult result = Download();
    QCOMPARE(result.outcome, Outcome::Stopped);
    QCOMPARE(result.message, LangStr(5805).arg(9701));
    // The repeat is caught after the second Get and before it could be stored or confirmed again.
    QCOMPARE(Pages(), QStringList({"Get", "Confirm 9701", "Get"}));
    QCOMPARE(Count(QStringLiteral("CustomerOrders")), 1);
}

void tst_OrderDownload::filteredWindowNeverConfirmsTheWrongOrder()
{
    // The window shows only completed orders, with its cursor on one of them.
    TRef<TOrders> shown = m_app->Orders();
    // Order 1 is completed, so it stays visible under the filter; 9801 is saved next as an order
    // the filter hides.
    TRef<TOrder> done = TTestStore::StoreOrder(*shown, 1, QStringLiteral("Done Already"), QDateTime::currentDateTime(), TMoney());
    done->SetStatus(OrderStatus::Completed);
    done->Save();
    TTestStore::StoreOrder(*shown, 9801, QStringLiteral("Isla Penrose"), QDateTime::currentDateTime(), TMoney());
    shown->ShowGroup(TOrderGroup::Completed);
    // Only the completed order is shown.
    QCOMPARE(shown->Count(), 1);

    m_server->QueueOrder(TTestOrder::Sample(9801));
    QVERIFY(Download().Succeeded());
    QCOMPARE(Pages(), QStringList({"Get", "Confirm 9801"}));
    // The order the window did not show was found and replaced, not added twice.
    QCOMPARE(Count(QStringLiteral("CustomerOrders")), 2);
    QCOMPARE(shown->Count(), 1);
    // The filtered collection keeps the same count and its cursor stays on order 1.
    QCOMPARE(shown->CurrentItem()->ID(), 1u);
}

void tst_OrderDownload::declaredEncodingsAreRead_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("name");
    QTest::newRow("Windows-1252") << QByteArray("Windows-1252") << QStringLiteral("Zoë Ørsted – “Café”");
    QTest::newRow("Big5") << QByteArray("Big5") << QStringLiteral("陳大文");
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << QStringLiteral("Zoë 陳大文 €");
}

void tst_OrderDownload::declaredEncodingsAreRead()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QString, name);
    TTestOrder order = TTestOrder::Sample(9901);
    // The document declares this encoding, and the name and product are written in it.
    order.encoding = encoding;
    order.customerName = name;
    order.products[0].productName = name + QStringLiteral(" roses");
    m_server->QueueOrder(order);
    QVERIFY(Download().Succeeded());
    TRef<TOrder> stored = m_app->Orders()->ItemByID(9901);
    QCOMPARE(stored->CustomerName(), name);
    QCOMPARE(stored->Products()->Items(0)->Product(), name + QStringLiteral(" roses"));
}

void tst_OrderDownload::documentsThatAreNoOrderDocument_data()
{
    QTest::addColumn<QByteArray>("reply");
    // Every reply below has to be refused as an order document.
    QTest::newRow("error page") << QByteArray("<html><body><h1>Server Busy</h1><p>Try again later.</p></html>");
    // Nested internal entities, each expanding into ten copies of the one before.
    QTest::newRow("internal entity") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE Order [<!ENTITY a \"aaaaaaaaaa\">"
                                                   "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                                   "<Order><ordersleft>1</ordersleft><OrderNumber>1</OrderNumber>"
                                                   "<CustomerName>&b;</CustomerName></Order>");
    // An entity that refers to a file outside the document.
    QTest::newRow("external entity") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE Order [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                                   "<Order><ordersleft>1</ordersleft><OrderNumber>1</OrderNumber>"
                                                   "<CustomerName>&x;</CustomerName></Order>");
    // An entity reference with no declaration.
    QTest::newRow("undeclared entity") << QByteArray("<Order><ordersleft>1</ordersleft><OrderNumber>1</OrderNumber>"
                                                     "<CustomerName>&x;</CustomerName></Order>");
    // An encoding name that is not recognised.
    QTest::newRow("encoding nobody knows") << QByteArray("<?xml version=\"1.0\" encoding=\"x-nonsense\"?><Order/>");
}

void tst_OrderDownload::documentsThatAreNoOrderDocument()
{
    QFETCH(QByteArray, reply);
    // The reply comes with status 200, so it has to be refused for what it contains, not for its
    // status.
    m_server->FailRequest(QStringLiteral("GetSingleOrder.asp"), reply, 200);
    const TOrderDownloadResult result = Download();
    QCOMPARE(result.outcome, Outcome::Stopped);
    // The server's own words.
    QCOMPARE(result.message, QString::fromUtf8(reply));
    QCOMPARE(Pages(), QStringList{QStringLiteral("Get")});
    QCOMPARE(Count(QStringLiteral("CustomerOrders")), 0);
    // The document reader has to throw for each of these replies.
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, TOrderDocument::Read(reply));
}

void tst_OrderDownload::cancelStopsAndKeepsWhatWasStored()
{
    for (quint32 n : {9951u, 9952u, 9953u})
        m_server->QueueOrder(TTestOrder::Sample(n));
    // The second document is slow to come; Cancel is pressed while it is on its way.
    m_progress.onText = [this](int step) {
        if (step == 1)
            m_server->DelayRequest(QStringLiteral("GetSingleOrder.asp"), 5000);
    };
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [this] {
        // Cancel is pressed once, after the third request (Get, Confirm, Get) is logged and while
        // its reply is still held up.
        if (m_server->Requests().size() == 3 && !m_progress.cancelled)
            m_progress.Cancel();
    });
    // The timer checks every 20 ms while the download runs.
    watch.start(20);
    const TOrderDownloadResult result = Download();
    QCOMPARE(result.outcome, Outcome::Cancelled);
    // The message counts the single order already stored.
    QCOMPARE(result.message, LangStr(5804).arg(1));
    QCOMPARE(result.downloaded, QList<quint32>{9951});
    QCOMPARE(Pages(), QStringList({"Get", "Confirm 9951", "Get"}));
    QCOMPARE(Count(QStringLiteral("CustomerOrders")), 1);
    // The two orders not yet fetched are still on the server.
    QCOMPARE(m_server->OrdersWaiting(), 2);
    // Cancelling leaves no request running.
    QVERIFY(!TServerRequests::RequestInProgress());
}

void tst_OrderDownload::refusedLoginShowsTheServersPage()
{
    m_server->QueueOrder(TTestOrder::Sample(9961));
    // Any password but the registered one is refused.
    const TOrderDownloadResult result = Download(u'.', QStringLiteral("wrong"));
    QCOMPARE(result.outcome, Outcome::Stopped);
    // The refusal shows text from the server's page.
    QVERIFY2(result.message.contains(QStringLiteral("not correct")), qPrintable(result.message));
    QCOMPARE(Count(QStringLiteral("CustomerOrders")), 0);
    // Nothing is stored and the queued order stays on the server.
    QCOMPARE(m_server->OrdersWaiting(), 1);
}

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(tst_OrderDownload)
#include "tst_OrderDownload.moc"
