/*
 * Tests the order records against a new test store for each test: init builds a TApp and attaches
 * a store in a new folder, and cleanup drops both. initTestCase sets the language and registers
 * the record classes once for the whole run. Orders are written with TTestStore::StoreOrder,
 * sometimes changed afterwards with raw SQL through m_db, then read back through TOrders, TOrder
 * and TOrderProducts. TOrderFigures turns money, tax rates and codes into text for a given locale.
 * TOrderReport::Html builds the printed report from an order, a shop name and those figures, and
 * the later tests check that report's layout and escaping.
 */
#include "TGlobalResourceManager.h"
#include "TOrderFigures.h"
#include "TOrderRecordClasses.h"
#include "TOrderReport.h"
#include "TOrders.h"
#include "TRecordClasses.h"
#include "TTestStore.h"
#include "TestSupport.h"

#include <QtTest>

// The order records, the orders window's groups and the figures and report
// an order is shown and printed with.
class tst_OrderRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lineFigures_data();
    void lineFigures();
    void publishedPropertiesAndExportLists();
    void deletingAnOrderTakesItsLinesAndPaymentDetails();
    void groupsShowTheirOrders_data();
    void groupsShowTheirOrders();
    void numbersAndPositionsThatAreNotThere();
    void figuresFollowTheLocale();
    void reportEscapesWhatTheShopperTyped();
    void reportLaysOutEveryPart();

private:
    // Goes through the current app, so each test sees the orders of the store that init attached
    // for it.
    TRef<TOrders> Orders() { return m_app->Orders(); }

    // Supplies the settings file and the new folders that each test's app and store are built on.
    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    // Raw handle on the attached store, used to write values the records would not write and to
    // count rows behind their back.
    std::shared_ptr<TDatabase> m_db;
};

void tst_OrderRecords::initTestCase()
{
    // Chooses which language the LangStr lookups below read from; the check that follows stops the
    // whole run early if that string table is empty.
    TGlobalResourceManager::Instance().SetLanguage(3081);
    QVERIFY2(!LangStr(1330).isEmpty(), "the shipped language library is needed");
    // Makes the order record classes known by name, which TRecordClasses::Find relies on in the
    // export test.
    RegisterOrderRecordClasses();
}

void tst_OrderRecords::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    // Each test gets its own store folder, so the orders stored by one test never show up in the
    // next.
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")));
}

void tst_OrderRecords::cleanup()
{
    // Releases the app before the shared database handle, so the next init starts from nothing.
    m_app.reset();
    m_db.reset();
}

void tst_OrderRecords::lineFigures_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QVariant>("rate"); // stored as it stands: a number or text
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("rateShown");
    QTest::addColumn<QString>("incTaxPrice");
    QTest::addColumn<QString>("subTotal");
    QTest::newRow("ten per cent") << "10.00" << QVariant(0.1) << 3 << "10%" << "11.0000" << "33.0000";
    // 9.99 with 12.5% tax is 11.23875, which shows as 11.2388 to four places; two of them give
    // 22.4775.
    QTest::newRow("twelve and a half") << "9.99" << QVariant(0.125) << 2 << "12.5%" << "11.2388" << "22.4775";
    QTest::newRow("no tax") << "4.50" << QVariant(0.0) << 1 << "0%" << "4.5000" << "4.5000";
    // A rate stored as text counts as no tax: it shows as 0%, and two at 4.50 give 9.0000.
    QTest::newRow("rate that is no number") << "4.50" << QVariant(QStringLiteral("GST")) << 2 << "0%" << "4.5000" << "9.0000";
    // With no quantity the subtotal is zero, but the tax-inclusive unit price is still 4.50 plus
    // 10%, which is 4.9500.
    QTest::newRow("no quantity") << "4.50" << QVariant(0.1) << 0 << "10%" << "4.9500" << "0.0000";
}

void tst_OrderRecords::lineFigures()
{
    QFETCH(QString, price);
    QFETCH(QVariant, rate);
    QFETCH(int, quantity);
    QFETCH(QString, rateShown);
    QFETCH(QString, incTaxPrice);
    QFETCH(QString, subTotal);
    // Order with a single line whose tax rate starts at zero; the UPDATE below then puts the row's
    // rate in place exactly as the data gives it.
    TRef<TOrder> order = TTestStore::StoreOrder(*Orders(), 1001, QStringLiteral("Isla Penrose"), QDateTime::currentDateTime(), TMoney(),
                                    {{QStringLiteral("RR-12"), QStringLiteral("Red Roses"), *TMoney::Parse(price), 0.0, quint32(quantity)}});
    // Written past the record, as an older or damaged store may hold it.
    m_db->Exec(QStringLiteral("UPDATE CustomerOrderProducts SET TaxRate = ?1"), {rate});
    TRef<TOrderProducts> lines = order->Products();
    // Re-reads the lines so that they pick up the rate the raw UPDATE wrote, not the zero they
    // were stored with.
    lines->Refresh();
    TRef<TOrderProduct> line = lines->Items(0);
    // The C locale keeps the expected strings fixed whatever the machine's regional setting is.
    const TOrderFigures figures{QLocale::c()};
    QCOMPARE(figures.TaxRate(line->ReadableTaxRate()), rateShown);
    QCOMPARE(line->IncTaxPrice().Format(4), incTaxPrice);
    // The same price read by property name, as templates read it, must match the direct getter.
    QCOMPARE(line->GetProperty(QStringLiteral("IncTaxPrice")).value<TMoney>().Format(4), incTaxPrice);
    // The subtotal comes from unit price, quantity and rate together, so a rate that is not a
    // number has to give the same 0% here as in the shown rate.
    const TMoney sub = TOrderFigures::LineSubTotal(line->UnitPrice(), line->Quantity(), line->ReadableTaxRate());
    QCOMPARE(sub.Format(4), subTotal);

    // The report's line shows the same figures.
    const QString html = TOrderReport::Html(*order, QStringLiteral("Flowers Tolvane"), figures);
    // Rebuilds the exact line row the report should hold: the price and subtotal go through the
    // same figures, and the rate is the text already checked above.
    const QString row = QStringLiteral("<tr><td>RR-12</td><td>Red Roses</td><td align=\"right\">%1</td><td align=\"right\">%2</td>"
                                       "<td align=\"right\">%3</td><td align=\"right\">%4</td></tr>")
                            .arg(figures.Currency(*TMoney::Parse(price)), rateShown)
                            .arg(quantity)
                            .arg(figures.Currency(sub));
    QVERIFY2(html.contains(row), qPrintable(row));
}

void tst_OrderRecords::publishedPropertiesAndExportLists()
{
    TFieldList fields;
    // The export list is compared in full and in order, so adding, removing or reordering a field
    // breaks this test.
    TRecordClasses::Find(QStringLiteral("TOrder"))->getExportFields(fields);
    QStringList names;
    for (const TFieldListEntry& e : fields)
        names.append(e.name);
    QCOMPARE(names, QStringList({"ID", "Date", "Status", "Locality", "CustomerName", "EmailAddress", "Phone", "Fax", "Address1",
                                 "Address2", "City", "State", "PostCode", "Country", "SubTotal", "Freight", "Tax", "Promotion",
                                 "Total"}));
    fields.clear();
    TRecordClasses::Find(QStringLiteral("TOrderProduct"))->getExportFields(fields);
    names.clear();
    for (const TFieldListEntry& e : fields)
        names.append(e.name);
    QCOMPARE(names, QStringList({"OrderNumber", "ProductCode", "Product", "Quantity", "UnitPrice", "TaxRate", "IncTaxPrice",
                                 "CustomFields"}));
    // An order has no import list, only an export one.
    QVERIFY(!TRecordClasses::Find(QStringLiteral("TOrder"))->getImportFields);

    // By name, as the export templates read them.
    TRef<TOrder> order = TTestStore::StoreOrder(*Orders(), 2002, QStringLiteral("Isla Penrose"), QDateTime(QDate(2003, 7, 4), QTime(9, 5)),
                                    TMoney::FromWhole(45), {{QStringLiteral("RR-12"), QStringLiteral("Red Roses"), TMoney::FromWhole(10), 0.1, 3}});
    QCOMPARE(order->GetProperty(QStringLiteral("ID")).toLongLong(), 2002);
    QCOMPARE(order->GetProperty(QStringLiteral("Status")).toLongLong(), 0);
    QCOMPARE(order->GetProperty(QStringLiteral("Date")).toDateTime(), QDateTime(QDate(2003, 7, 4), QTime(9, 5)));
    QCOMPARE(order->GetProperty(QStringLiteral("Total")).value<TMoney>(), TMoney::FromWhole(45));
    // The Products property hands out the line collection itself as a pointer, and templates
    // iterate it that way.
    auto* lines = order->GetProperty(QStringLiteral("Products")).value<TCollection*>();
    QVERIFY(lines);
    QCOMPARE(lines->Count(), 1);
    // A status set by name must reach the stored row once the order is saved.
    order->SetProperty(QStringLiteral("Status"), 1);
    order->Save();
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT OrderStatus FROM CustomerOrders WHERE OrderNumber = '2002'")), 1);
}

void tst_OrderRecords::deletingAnOrderTakesItsLinesAndPaymentDetails()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Both lines, and the single payment detail, are stored on every order, so each order owns two
    // line rows and one property row.
    const QList<TStoredLine> lines{{QStringLiteral("A"), QStringLiteral("Asters"), TMoney::FromWhole(5)},
                                   {QStringLiteral("B"), QStringLiteral("Bluebells"), TMoney::FromWhole(6)}};
    const QList<QPair<QString, QString>> payment{{QStringLiteral("Card Type"), QStringLiteral("Visa")}};
    TTestStore::StoreOrder(*Orders(), 1001, QStringLiteral("Isla Penrose"), now, TMoney::FromWhole(11), lines, payment);
    TRef<TOrder> doomed = TTestStore::StoreOrder(*Orders(), 1002, QStringLiteral("Tom Harrow"), now, TMoney::FromWhole(11), lines, payment);
    // Its number begins with the digits of the deleted order, so a deletion that matched on a
    // prefix would also take its lines.
    TTestStore::StoreOrder(*Orders(), 10020, QStringLiteral("Ann Lyle"), now, TMoney::FromWhole(11), lines, payment);

    QCOMPARE(doomed->Products()->Count(), 2);
    // The count before deleting, so the drop to two below comes only from Delete.
    QCOMPARE(Orders()->rowCount(), 3);
    doomed->Delete();
    QCOMPARE(Orders()->rowCount(), 2);
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM CustomerOrders")), 2);
    // The lines and the payment detail of the deleted order leave the store together with the
    // order row.
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM CustomerOrderProducts WHERE OrderNumber = '1002'")), 0);
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM OrderProperties WHERE intOrderId = 1002")), 0);
    // The others keep theirs, an order whose number begins the same way too.
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM CustomerOrderProducts")), 4);
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT COUNT(*) FROM OrderProperties")), 2);
    QCOMPARE(Orders()->Count(), 2);
    // The order whose number shares the prefix still has both of its lines.
    QCOMPARE(Orders()->ItemByID(10020)->Products()->Count(), 2);
}

void tst_OrderRecords::groupsShowTheirOrders_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QList<quint32>>("shown");
    QTest::newRow("all") << int(TOrderGroup::All) << QList<quint32>{1, 2, 3, 4, 5};
    // The expected list holds the order from midnight, the one from the afternoon and the one
    // dated the next morning, but not the one a second before midnight or the one from a year less
    // a day earlier.
    QTest::newRow("today's") << int(TOrderGroup::Today) << QList<quint32>{2, 3, 4};
    // Odd-numbered orders are stored as incomplete and even-numbered ones as completed, which
    // gives these two lists.
    QTest::newRow("incomplete") << int(TOrderGroup::Incomplete) << QList<quint32>{1, 3, 5};
    QTest::newRow("completed") << int(TOrderGroup::Completed) << QList<quint32>{2, 4};
}

void tst_OrderRecords::groupsShowTheirOrders()
{
    QFETCH(int, group);
    QFETCH(QList<quint32>, shown);
    // 13 July 2024, in a locale whose short date would sort the other way.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDate today(2024, 7, 13);
    // Each order n takes dates[n - 1] as its date.
    const QDateTime dates[] = {QDateTime(today.addDays(-1), QTime(23, 59, 59)), QDateTime(today, QTime(0, 0)),
                               QDateTime(today, QTime(15, 30)), QDateTime(today.addDays(1), QTime(8, 0)),
                               QDateTime(today.addYears(-1).addDays(1), QTime(10, 0))};
    TRef<TOrders> orders = Orders();
    for (quint32 n = 1; n <= 5; ++n) {
        TRef<TOrder> order = TTestStore::StoreOrder(*orders, n, QStringLiteral("Customer %1").arg(n), dates[n - 1], TMoney());
        order->SetStatus(n % 2 == 0 ? OrderStatus::Completed : OrderStatus::Incomplete);
        order->Save();
    }
    // The day is passed in rather than read from the clock, so the groups do not depend on when
    // the test runs.
    orders->ShowGroup(TOrderGroup(group), today);
    QList<quint32> listed;
    for (int i = 0; i < orders->Count(); ++i)
        listed.append(orders->Items(i)->ID());
    QCOMPARE(listed, shown);
    // The model's row count must agree with the items listed.
    QCOMPARE(orders->rowCount(), int(shown.size()));
    // Puts the default locale back so later tests format with the C locale.
    QLocale::setDefault(QLocale::c());
}

void tst_OrderRecords::numbersAndPositionsThatAreNotThere()
{
    TRef<TOrders> orders = Orders();
    TRef<TOrder> order = TTestStore::StoreOrder(*orders, 77, QStringLiteral("Isla Penrose"), QDateTime::currentDateTime(), TMoney());
    QVERIFY(orders->FindByNumber(77));
    // FindByNumber gives nothing for a number that is not there, while ItemByID below throws
    // instead.
    QVERIFY(!orders->FindByNumber(78));
    try {
        orders->ItemByID(78);
        QFAIL("no order 78");
    } catch (const EQuorvisError& e) {
        // The error text is compared with the language string, so the test does not depend on its
        // wording.
        QCOMPARE(e.Message(), LangStr(1278));
    }
    try {
        // Asking for a line position beyond an order with no lines throws, with its own message.
        order->Products()->Items(0);
        QFAIL("no line");
    } catch (const EQuorvisError& e) {
        QCOMPARE(e.Message(), LangStr(1277));
    }
    // Zero, a negative number and one more than the largest 32-bit unsigned value are all refused
    // as order numbers.
    for (qint64 refused : {qint64(0), qint64(-5), qint64(4294967296LL)}) {
        TRef<TOrder> added = orders->Add();
        QVERIFY_THROWS_EXCEPTION(EQuorvisError, added->SetID(refused));
        // Drops each added record so that the store keeps only order 77.
        added->Cancel();
    }
    // A number an older release left unreadable reads as 0.
    m_db->Exec(QStringLiteral("UPDATE CustomerOrders SET OrderNumber = 'web-77'"));
    // The refresh re-reads the text the raw UPDATE wrote; it reads as 0 and the order is still
    // listed.
    orders->Refresh();
    QCOMPARE(orders->Items(0)->ID(), 0u);
    QCOMPARE(orders->Count(), 1);
}

void tst_OrderRecords::figuresFollowTheLocale()
{
    const TOrderFigures english{QLocale(QLocale::English, QLocale::Australia)};
    // Money is held in ten-thousandths, so 330000 units is 33.00.
    QCOMPARE(english.Currency(TMoney::FromUnits(330000)), QStringLiteral("$33.00"));
    // Rounded half away from zero on the digits, shown as the locale shows a debit.
    QCOMPARE(english.Currency(TMoney::FromUnits(-51250)), QLocale(QLocale::English, QLocale::Australia).toCurrencyString(-5.13, QStringLiteral("$"), 2));
    QCOMPARE(english.TaxRate(0.125), QStringLiteral("12.5%"));
    const TOrderFigures german{QLocale(QLocale::German, QLocale::Germany)};
    // Only the digits are checked here, since the place of the currency sign varies with the
    // locale.
    QVERIFY2(german.Currency(TMoney::FromUnits(330000)).startsWith(QStringLiteral("33,00")), qPrintable(german.Currency(TMoney::FromUnits(330000))));
    QCOMPARE(german.TaxRate(0.125), QStringLiteral("12,5%"));
    // A machine with no regional setting writes amounts as the shop's pages do.
    const TOrderFigures plain{QLocale::c()};
    QCOMPARE(plain.Currency(TMoney::FromUnits(455000)), QStringLiteral("$45.50"));
    // Without a regional setting, the minus sign comes before the currency sign.
    QCOMPARE(plain.Currency(TMoney::FromUnits(-120000)), QStringLiteral("-$12.00"));
    // Locality and status codes turn into language strings, so the expected values are looked up
    // rather than written out.
    QCOMPARE(TOrderFigures::Locality(1), LangStr(1309));
    QCOMPARE(TOrderFigures::Locality(3), LangStr(1311));
    QCOMPARE(TOrderFigures::Locality(7), LangStr(1312));
    QCOMPARE(TOrderFigures::Status(0), LangStr(1330));
    QCOMPARE(TOrderFigures::Status(1), LangStr(1331));
}

void tst_OrderRecords::reportEscapesWhatTheShopperTyped()
{
    // Markup is placed in the customer name, line code, product name, custom fields and both sides
    // of a payment detail, so every field the report prints is tried.
    TRef<TOrder> order = TTestStore::StoreOrder(*Orders(), 3003, QStringLiteral("<script>alert('x')</script>"), QDateTime::currentDateTime(),
                                    TMoney::FromWhole(1),
                                    {{QStringLiteral("<b>code</b>"), QStringLiteral("Roses & \"Lilies\""), TMoney::FromWhole(1), 0.0, 1,
                                      QStringLiteral("<img src=x onerror=alert(1)>")}},
                                    {{QStringLiteral("<i>Key</i>"), QStringLiteral("</td></tr></table>")}});
    // A city that looks like a report tag must come out as text and not be filled with the order's
    // total.
    order->SetCity(QStringLiteral("<#Total>"));
    // The newline becomes a line break while the markup around it is escaped.
    order->SetInstructions(QStringLiteral("Ring twice\n<marquee>now</marquee>"));
    order->Save();
    const QString html = TOrderReport::Html(*order, QStringLiteral("Fern & <Frond>"), TOrderFigures(QLocale::c()));
    // None of the raw tags may come through anywhere in the report, the shop name included.
    for (const char* raw : {"<script>", "<b>code", "<img src=x", "<i>Key", "<marquee>", "<Frond>"})
        QVERIFY2(!html.contains(QLatin1StringView(raw)), raw);
    // Single quotes are escaped as well as angle brackets.
    QVERIFY(html.contains(QStringLiteral("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;")));
    QVERIFY(html.contains(QStringLiteral("<td>Roses &amp; &quot;Lilies&quot;</td>")));
    // A line's custom fields print in their own row across all six columns, escaped.
    QVERIFY(html.contains(QStringLiteral("<tr><td colspan=6>&lt;img src=x onerror=alert(1)&gt;</td></tr>")));
    QVERIFY(html.contains(QStringLiteral("<tr><td><b>&lt;i&gt;Key&lt;/i&gt;</b></td><td>&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;</td></tr>")));
    QVERIFY(html.contains(QStringLiteral("Ring twice<br>&lt;marquee&gt;now&lt;/marquee&gt;")));
    QVERIFY(html.contains(QStringLiteral("Order Report - Fern &amp; &lt;Frond&gt;")));
    // A tag the shopper typed is text, never filled.
    QVERIFY(html.contains(QStringLiteral("&lt;#Total&gt;")));
}

void tst_OrderRecords::reportLaysOutEveryPart()
{
    // Two lines, one with custom fields and one without, plus two payment details, so every part
    // of the report has something in it.
    TRef<TOrder> order = TTestStore::StoreOrder(*Orders(), 4004, QStringLiteral("Isla Penrose"), QDateTime(QDate(2003, 7, 4), QTime(9, 5)),
                                    TMoney::FromUnits(455000),
                                    {{QStringLiteral("RR-12"), QStringLiteral("Red Roses"), TMoney::FromWhole(10), 0.1, 3,
                                      QStringLiteral("Colour: red")},
                                     {QStringLiteral("GC-01"), QStringLiteral("Greeting Card"), TMoney::FromUnits(45000), 0.0, 1}},
                                    {{QStringLiteral("Card Type"), QStringLiteral("Visa")}, {QStringLiteral("Name On Card"), QStringLiteral("I Penrose")}});
    // The totals are set after storing, so the report shows the saved values and does not work
    // them out from the lines.
    order->SetSubTotal(TMoney::FromUnits(375000));
    order->SetFreight(TMoney::FromWhole(8));
    order->SetPromotion(TMoney::FromWhole(-2));
    order->SetTax(TMoney::FromWhole(3));
    order->Save();
    const TOrderFigures figures{QLocale::c()};
    // The extra argument is the logo source, which comes out as an img tag after the title.
    const QString html = TOrderReport::Html(*order, QStringLiteral("Flowers Tolvane"), figures, QStringLiteral("res:/logo"));
    // Every template tag has been filled in, so none is left in the output.
    QVERIFY(!html.contains(QStringLiteral("<#")));
    const QStringList inOrder{QStringLiteral("Order Report - Flowers Tolvane"), QStringLiteral("<img src=\"res:/logo\""),
                              QStringLiteral("Order Number:"), QStringLiteral("4004"), QStringLiteral("Date:"),
                              QLocale::c().toString(QDate(2003, 7, 4), QLocale::ShortFormat), QStringLiteral("Customer Details:"),
                              QStringLiteral("Isla Penrose"), QStringLiteral("Payment Method:"),
                              QStringLiteral("<tr><td><b>Card Type</b></td><td>Visa</td></tr><tr><td><b>Name On Card</b></td><td>I Penrose</td></tr>"),
                              QStringLiteral("Product Code"), QStringLiteral("RR-12"),
                              QStringLiteral("<tr><td colspan=6>Colour: red</td></tr><tr><td colspan=6><hr></td></tr>"),
                              QStringLiteral("GC-01"), QStringLiteral("Sub Total:"), figures.Currency(TMoney::FromUnits(375000)),
                              QStringLiteral("Freight:"), QStringLiteral("Promotion:"), figures.Currency(TMoney::FromWhole(-2)),
                              QStringLiteral("Total:"), figures.Currency(TMoney::FromUnits(455000)), QStringLiteral("Inc. Tax:"),
                              figures.Currency(TMoney::FromWhole(3)), QStringLiteral("Additional Instructions:")};
    // Each part is searched for from the end of the previous match, so the parts must appear in
    // this order and not merely somewhere in the report.
    qsizetype at = 0;
    for (const QString& part : inOrder) {
        const qsizetype found = html.indexOf(part, at);
        QVERIFY2(found >= 0, qPrintable(part));
        at = found + part.size();
    }
    // The card line has no custom fields: only its separator follows it.
    QVERIFY(html.contains(QStringLiteral("<td align=\"right\">%1</td></tr><tr><td colspan=6><hr></td></tr>")
                              .arg(figures.Currency(TMoney::FromUnits(45000)))));
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(tst_OrderRecords)
#include "tst_OrderRecords.moc"
