/*
 * Drives the freight, promotion and payment option frames through their widgets, over a fresh
 * store made in init() for each test. Messages the frames show are caught by a TMessageRecorder
 * and read back through Shown(), and https links are routed to a TOpenedPages object instead of a
 * browser. Freight tests add ranges through AddRange, which types into the page of the frame's
 * current mode and reports success by counting rows in the FreightModeRanges table. Promotion and
 * payment tests check what the frames show, what StoreTo writes into the record, and what reaches
 * the database after a Save.
 */
#include "TTestStore.h"
#include "ServerDialogs.h"
#include "TAccountOptions.h"
#include "TCashOnDeliveryOptions.h"
#include "TChequeOptions.h"
#include "TCreditCardOptions.h"
#include "TFreightRanges.h"
#include "TGlobalResourceManager.h"
#include "TGridColumns.h"
#include "TMerchant.h"
#include "TMoneyOrderOptions.h"
#include "TPromotion.h"
#include "TPromotionTypes.h"
#include "TestSupport.h"
#include "TfraFreight.h"
#include "TfraPromotions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

// The freight, promotion and payment option frames, driven as the merchant
// drives them, over a store made by the test.

class TOpenedPages : public QObject
{
    Q_OBJECT

public:
    // Each URL handed over, in order; it lives as long as the test object, so a test that fills it
    // clears it again.
    QStringList opened;

public slots:
    // Must be a slot, because setUrlHandler calls it by the name "Open" with the URL.
    void Open(const QUrl& url) { opened.append(url.toString()); }
};

using namespace WindowTestKit;

class tst_ServerFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void freightRulesRefuseInOrder_data();
    void freightRulesRefuseInOrder();
    void freightEntriesThatAreNoNumbersAddNothing_data();
    void freightEntriesThatAreNoNumbersAddNothing();
    void freightChargesAreRoundedToFourDecimals();
    void freightRangeTouchingAnotherIsRefusedAndWeightsMayBeReversed();
    void freightModeShowsItsPageAndRanges();
    void freightStoresModeAndBaseCharges();
    void freightRangeIsDeleted();

    void promotionWithoutTypeShowsTheFirstPage();
    void promotionTypeIsWrittenAtOnce();
    void promotionActiveBoxOpensTheExpiryDate();
    void promotionStoresItsFields();
    void promotionKeepsWhatItCannotShow_data();
    void promotionKeepsWhatItCannotShow();

    void paymentMethodReadsZeroWhileDisabled_data();
    void paymentMethodReadsZeroWhileDisabled();
    void creditCardGatewaysShowTheirFields_data();
    void creditCardGatewaysShowTheirFields();
    void creditCardCodeWithoutEntryShowsManualProcessing();
    void cardTicksIgnoreLetterCase();
    void cardListChangesCardsOnlyOnceReady();
    void gatewayPasswordIsMasked();
    void gatewayLinkOpensTheProviderPage();
    void instructionsKeepTo255Characters();
    void accountButtonsAddEditAndRemove();

private:
    // Every message recorded since init(), as kind and text, oldest first.
    QList<QPair<TMessenger::Kind, QString>> Shown() const { return m_messages->shown; }
    // Counts rows in the table itself, so a range counts only once it is stored, not merely shown.
    int RangeCount() const { return int(TTestStore::RowCount(*m_db, QStringLiteral("FreightModeRanges"))); }
    // Types the range on the frame's page for its mode and presses Add.
    bool AddRange(TfraFreight& frame, const QStringList& texts);

    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    std::unique_ptr<TMessageRecorder> m_messages;
    // Lives for the whole test case, because initTestCase registers it as the https handler.
    TOpenedPages m_pages;
};

void tst_ServerFrames::initTestCase()
{
    // The language is set before any LangStr call, so every expected text below comes from the
    // same library.
    TGlobalResourceManager::Instance().SetLanguage(3081);
    QVERIFY2(!LangStr(864).isEmpty(), "the shipped language library is needed");
    // From here on any https link opened through QDesktopServices lands in m_pages.opened.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_pages, "Open");
}

void tst_ServerFrames::cleanupTestCase()
{
    // Removed before the test object, and so m_pages, goes away.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void tst_ServerFrames::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")), TTestStore::Kind::NewWebsite);
    // A new recorder per test, so Shown() starts empty in each one.
    m_messages = std::make_unique<TMessageRecorder>();
}

void tst_ServerFrames::cleanup()
{
    m_messages.reset();
    m_app.reset();
    m_db.reset();
}

bool tst_ServerFrames::AddRange(TfraFreight& frame, const QStringList& texts)
{
    // The page depends on the mode set on the frame; with no page for that mode, nothing is typed
    // and false is returned.
    const TfraFreight::RangePage* page = frame.Page(frame.FreightMode());
    if (!page)
        return false;
    // The order of texts is from, to, then the three charges, so every caller passes at least five
    // strings.
    QList<QLineEdit*> fields{page->edtFrom, page->edtTo, page->edtValues[0], page->edtValues[1], page->edtValues[2]};
    for (int i = 0; i < fields.size(); ++i) {
        // keyClicks appends to what a field holds, so it is emptied first.
        fields[i]->clear();
        QTest::keyClicks(fields[i], texts.at(i));
    }
    const int before = RangeCount();
    QTest::mouseClick(page->btnAdd, Qt::LeftButton);
    // True only when exactly one row was added, so a refused entry and an entry adding two rows
    // both read false.
    return RangeCount() == before + 1;
}

void tst_ServerFrames::freightRulesRefuseInOrder_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("message");
    QTest::addColumn<int>("kind");
    // A range of 0 to 50 is stored first; each row breaks the rules from the first on.
    QTest::newRow("reversed, above 100 and overlapping: 864")
        << QStringList{"40", "10", "101", "5", "5"} << 864 << int(TMessenger::Kind::Information);
    QTest::newRow("above 100 and overlapping: 865")
        << QStringList{"10", "40", "5", "100.01", "5"} << 865 << int(TMessenger::Kind::Information);
    // 100 is let through as a charge here, so only the overlap with 0 to 50 is left to refuse.
    QTest::newRow("overlapping: 866") << QStringList{"10", "40", "5", "5", "100"} << 866 << int(TMessenger::Kind::Warning);
}

void tst_ServerFrames::freightRulesRefuseInOrder()
{
    QFETCH(QStringList, texts);
    QFETCH(int, message);
    QFETCH(int, kind);
    // Each test that needs a freight frame builds and binds its own, so nothing carries over
    // between tests.
    TfraFreight frame;
    frame.Bind(m_app->Merchant(), m_app->FreightRanges());
    // Mode 5 is shown on PercentPage, which the checks below read.
    frame.SetFreightMode(5);
    frame.show();
    QVERIFY(AddRange(frame, {"0", "50", "5", "5", "5"}));
    QVERIFY(!AddRange(frame, texts));
    QCOMPARE(Shown().size(), 1);
    QCOMPARE(Shown().last().first, TMessenger::Kind(kind));
    QCOMPARE(Shown().last().second, LangStr(message));
    // The entry fields keep what was typed.
    QCOMPARE(frame.PercentPage.edtFrom->text(), texts.at(0));
    // What comes after a refusal still works.
    QVERIFY(AddRange(frame, {"60", "100", "100", "100", "100"}));
    // The grid holds the 0 to 50 range and the 60 to 100 range.
    QCOMPARE(frame.PercentPage.columns->rowCount(), 2);
}

void tst_ServerFrames::freightEntriesThatAreNoNumbersAddNothing_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("message");
    QTest::newRow("a word as a charge") << QStringList{"0", "100", "5", "five", "9"}
                                        << LangStr(5004).arg(QStringLiteral("five"), LangStr(5519));
    // An empty bound fills in the same message with an empty string for the text.
    QTest::newRow("an empty bound") << QStringList{"", "100", "5", "5", "9"} << LangStr(5004).arg(QString(), LangStr(5514));
    QTest::newRow("a negative charge") << QStringList{"0", "100", "-5", "5", "9"} << LangStr(5528).arg(LangStr(5518));
    QTest::newRow("a negative bound") << QStringList{"-10", "100", "5", "5", "9"} << LangStr(5528).arg(LangStr(5514));
}

void tst_ServerFrames::freightEntriesThatAreNoNumbersAddNothing()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, message);
    TfraFreight frame;
    frame.Bind(m_app->Merchant(), m_app->FreightRanges());
    frame.SetFreightMode(1);
    frame.show();
    QVERIFY(!AddRange(frame, texts));
    // Mode 1 starts with no ranges in a new store, so any row here would have come from the
    // refused entry.
    QCOMPARE(RangeCount(), 0);
    QCOMPARE(Shown().size(), 1);
    QCOMPARE(Shown().last().first, TMessenger::Kind::Error);
    QCOMPARE(Shown().last().second, message);
}

void tst_ServerFrames::freightChargesAreRoundedToFourDecimals()
{
    TfraFreight frame;
    frame.Bind(m_app->Merchant(), m_app->FreightRanges());
    frame.SetFreightMode(1);
    frame.show();
    // Bounds are kept as typed, while charges are rounded to four decimals.
    QVERIFY(AddRange(frame, {"0.5", "99.995", "1.23456", "2.00004", "3"}));
    TRef<TFreightRange> r = m_app->FreightRanges()->Items(0);
    QCOMPARE(r->ModeType(), 1u);
    QCOMPARE(r->Minimum(), 0.5);
    QCOMPARE(r->Maximum(), 99.995);
    // 1.23456 rounds to 1.2346, stored as 12346 units of one ten-thousandth; 2.00004 rounds to
    // 2.0000, or 20000 units.
    QCOMPARE(r->AmountLocal(), TMoney::FromUnits(12346));
    QCOMPARE(r->AmountDomestic(), TMoney::FromUnits(20000));
    QCOMPARE(r->AmountInternational(), TMoney::FromWhole(3));
    // The grid shows the money with the decimals it has, two at least.
    const QModelIndex local = frame.AmountPage.columns->index(0, 2);
    QCOMPARE(local.data().toString(), QStringLiteral("1.2346"));
    // Column 4 is the international charge: 3 has no decimals, so it is shown padded to two.
    QCOMPARE(frame.AmountPage.columns->index(0, 4).data().toString(), QStringLiteral("3.00"));
}

void tst_ServerFrames::freightRangeTouchingAnotherIsRefusedAndWeightsMayBeReversed()
{
    TfraFreight frame;
    frame.Bind(m_app->Merchant(), m_app->FreightRanges());
    frame.SetFreightMode(1);
    frame.show();
    QVERIFY(AddRange(frame, {"0", "100", "5", "5", "5"}));
    // A range starting at 100 touches the end of 0 to 100 and is refused as overlapping.
    QVERIFY(!AddRange(frame, {"100", "200", "5", "5", "5"}));
    QCOMPARE(Shown().last().second, LangStr(866));
    // Starting just past the end, at 100.01, is let through.
    QVERIFY(AddRange(frame, {"100.01", "200", "5", "5", "5"}));

    // In another mode the amounts do not collide; weights go in as typed.
    frame.SetFreightMode(3);
    // Mode 3 ranges are checked only against other mode 3 ranges, so 100 to 200 here does not
    // clash with the mode 1 ranges.
    QVERIFY(AddRange(frame, {"200", "100", "1", "2", "3"}));
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT MinWeight FROM FreightModeRanges WHERE ModeType = 3")).toDouble(), 200.0);
    // 150 to 300 is refused although the stored minimum is 200, so the overlap check treats the
    // reversed range as the span from 100 to 200.
    QVERIFY(!AddRange(frame, {"150", "300", "1", "2", "3"}));
    QCOMPARE(Shown().last().second, LangStr(866));
}

void tst_ServerFrames::freightModeShowsItsPageAndRanges()
{
    // Two ranges for mode 1 and one each for modes 3 and 5.
    for (int mode : {1, 1, 3, 5}) {
        TRef<TFreightRange> r = m_app->FreightRanges()->Add();
        r->SetModeType(mode);
        r->Save();
    }
    TRef<TMerchant> merchant = m_app->Merchant();
    merchant->SetFreightMode(3);
    merchant->Save();
    TfraFreight frame;
    frame.Bind(merchant, m_app->FreightRanges());
    frame.show();
    QCOMPARE(frame.pgcFreightModes->currentWidget()->objectName(), QStringLiteral("tabMode3"));
    QCOMPARE(frame.RzDBComboBox1->currentText(), LangStr(861));
    // The grid holds only the ranges of the merchant's mode, here the single mode 3 range.
    QCOMPARE(frame.dxdbFreightRanges->model()->rowCount(), 1);

    // Combo index 0 is mode 1, which shows its tab and its two ranges.
    frame.RzDBComboBox1->setCurrentIndex(0);
    QCOMPARE(frame.pgcFreightModes->currentWidget()->objectName(), QStringLiteral("tabMode1"));
    QCOMPARE(frame.dxdbFreightRangesSubTotal->model()->rowCount(), 2);
    // The third column heading of the mode 1 grid comes from the language library.
    QCOMPARE(frame.dxdbFreightRangesSubTotal->model()->headerData(2, Qt::Horizontal).toString(), LangStr(5531));
    frame.RzDBComboBox1->setCurrentIndex(1);
    QCOMPARE(frame.pgcFreightModes->currentWidget()->objectName(), QStringLiteral("tabMode2"));
    QVERIFY(frame.lblMode2->isVisible());

    // A merchant without a mode gets the first; the shared ranges show every
    // mode again once the frame has gone.
    merchant->SetFreightMode(0);
    merchant->Save();
    {
        TfraFreight other;
        other.Bind(merchant, m_app->FreightRanges());
        // A stored mode of 0 is shown as mode 1.
        QCOMPARE(other.FreightMode(), 1);
    }
    // Once the frame is destroyed, the shared list counts the ranges of every mode again.
    QCOMPARE(m_app->FreightRanges()->Count(), 4);
}

void tst_ServerFrames::freightStoresModeAndBaseCharges()
{
    TRef<TMerchant> merchant = m_app->Merchant();
    // 125000 units is 12.50, shown with two decimals.
    merchant->SetInitialDomesticFreight(TMoney::FromUnits(125000));
    merchant->Save();
    TfraFreight frame;
    frame.Bind(merchant, m_app->FreightRanges());
    frame.show();
    QCOMPARE(frame.edtInitialInterstateFreight->text(), QStringLiteral("12.50"));
    QSignalSpy changed(&frame, &TfraFreight::Changed);
    frame.edtInitialFreightCharge->clear();
    QTest::keyClicks(frame.edtInitialFreightCharge, QStringLiteral("4.95"));
    // Typing into a charge field emits Changed at least once, before anything is stored.
    QVERIFY(changed.count() > 0);
    frame.SetFreightMode(5);

    frame.edtInitialOverseasFreight->setText(QStringLiteral("-1"));
    // A negative charge makes StoreTo throw, and focus moves to the field at fault.
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, frame.StoreTo(*merchant));
    QCOMPARE(frame.focusWidget(), frame.edtInitialOverseasFreight);
    frame.edtInitialOverseasFreight->setText(QStringLiteral("30"));
    frame.StoreTo(*merchant);
    merchant->Save();
    // The mode set on the frame reaches the merchant settings only through StoreTo and Save.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT DefaultFreightMode FROM MerchantSettings")).toLongLong(), 5);
    // The typed 4.95 is stored as 49500 units.
    QCOMPARE(merchant->InitialLocalFreight(), TMoney::FromUnits(49500));
    QCOMPARE(merchant->InitialInternationalFreight(), TMoney::FromWhole(30));
}

void tst_ServerFrames::freightRangeIsDeleted()
{
    TfraFreight frame;
    frame.Bind(m_app->Merchant(), m_app->FreightRanges());
    frame.SetFreightMode(1);
    frame.show();
    QVERIFY(AddRange(frame, {"0", "10", "1", "1", "1"}));
    QVERIFY(AddRange(frame, {"20", "30", "2", "2", "2"}));
    // Row 0 is the 0 to 10 range, so deleting it leaves only 20 to 30.
    frame.AmountPage.grid->setCurrentIndex(frame.AmountPage.columns->index(0, 0));
    QTest::mouseClick(frame.AmountPage.btnDelete, Qt::LeftButton);
    QCOMPARE(RangeCount(), 1);
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT Minimum FROM FreightModeRanges")).toDouble(), 20.0);
    // Nothing chosen: nothing happens, and nothing is said.
    frame.AmountPage.grid->setCurrentIndex(QModelIndex());
    QTest::mouseClick(frame.AmountPage.btnDelete, Qt::LeftButton);
    QCOMPARE(RangeCount(), 1);
    QVERIFY(Shown().isEmpty());
}

void tst_ServerFrames::promotionWithoutTypeShowsTheFirstPage()
{
    TRef<TPromotion> promotion = m_app->Promotion();
    promotion->SetPromotionType(0);
    promotion->Save();
    TfraPromotions frame;
    frame.Bind(promotion);
    frame.show();
    // A stored type of 0 selects nothing in the combo, shows the first page, and is not replaced
    // by a default in the record.
    QCOMPARE(frame.cboPromoTypes->currentIndex(), -1);
    QCOMPARE(frame.pgcPromoTypes->currentIndex(), 0);
    QCOMPARE(frame.PromotionType(), 0);
    QCOMPARE(promotion->PromotionType(), 0);
}

void tst_ServerFrames::promotionTypeIsWrittenAtOnce()
{
    TRef<TPromotion> promotion = m_app->Promotion();
    promotion->SetPromotionType(4);
    promotion->Save();
    TfraPromotions frame;
    frame.Bind(promotion);
    frame.show();
    QCOMPARE(frame.pgcPromoTypes->currentWidget()->objectName(), QStringLiteral("tabType4"));
    // The combo entry is found by its text, so a change to that text breaks this lookup.
    frame.cboPromoTypes->setCurrentIndex(frame.cboPromoTypes->findText(QStringLiteral("Spend over X amount and get a fixed amount off")));
    QCOMPARE(frame.pgcPromoTypes->currentWidget()->objectName(), QStringLiteral("tabType3"));
    // In the record at once, stored by the host's save.
    QCOMPARE(promotion->PromotionType(), 3);
    promotion->Save();
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT PromotionType FROM Promotions")).toLongLong(), 3);
}

void tst_ServerFrames::promotionActiveBoxOpensTheExpiryDate()
{
    TfraPromotions frame;
    frame.Bind(m_app->Promotion());
    frame.show();
    QVERIFY(!frame.chkPromoActive->isChecked());
    QVERIFY(!frame.dtPromoExpiry->isEnabled());
    frame.chkPromoActive->click();
    QVERIFY(frame.dtPromoExpiry->isEnabled());
    frame.chkPromoActive->click();
    QVERIFY(!frame.dtPromoExpiry->isEnabled());
    // The disabled date box is painted in the frame's button colour.
    QCOMPARE(frame.dtPromoExpiry->palette().color(QPalette::Base), frame.palette().color(QPalette::Button));
}

void tst_ServerFrames::promotionStoresItsFields()
{
    TRef<TPromotion> promotion = m_app->Promotion();
    TfraPromotions frame;
    frame.Bind(promotion);
    frame.show();
    frame.edtPromoName->setText(QStringLiteral("Spring"));
    frame.txtPromoDesc->setPlainText(QString(300, u'x'));
    // The description box holds at most 256 characters, so 300 are cut to 256.
    QCOMPARE(frame.txtPromoDesc->toPlainText().size(), 256);
    frame.chkPromoActive->click();
    frame.dtPromoExpiry->setDate(QDate(2027, 12, 31));
    // Combo index 1 is promotion type 2, which is what the table holds after the Save.
    frame.cboPromoTypes->setCurrentIndex(1);
    frame.edtSpendXRecvYPercent->setValue(12.5);
    // The same value on every page that shows it.
    QCOMPARE(frame.edtPercentFixed->value(), 12.5);
    frame.edtSpendXPercent->setText(QStringLiteral("100.00005"));
    QCOMPARE(frame.edtSpendXFixed->text(), QStringLiteral("100.00005"));
    frame.edtPurchaseXRecvYFixed->setText(QStringLiteral("-2"));
    // A negative amount makes StoreTo throw.
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, frame.StoreTo(*promotion));
    frame.edtPurchaseXRecvYFixed->setText(QStringLiteral("2"));
    frame.StoreTo(*promotion);
    promotion->Save();
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT PromotionName FROM Promotions")).toString(), QStringLiteral("Spring"));
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT PromotionType FROM Promotions")).toLongLong(), 2);
    QCOMPARE(promotion->Percentage(), 12.5);
    // 100.00005 rounds to 100.0001, stored as 1000001 units.
    QCOMPARE(promotion->SpendThreshold(), TMoney::FromUnits(1000001));
    QCOMPARE(promotion->Amount(), TMoney::FromWhole(2));
    QCOMPARE(promotion->ExpiryDate().date(), QDate(2027, 12, 31));
    QVERIFY(promotion->Active());
    QCOMPARE(promotion->Description().size(), 256);
}

void tst_ServerFrames::promotionKeepsWhatItCannotShow_data()
{
    // Rows cover no date, the stored zero date, values larger than the boxes show, and a real
    // date.
    QTest::addColumn<QString>("expiry"); // as stored; empty for none
    QTest::addColumn<double>("percentage");
    QTest::addColumn<int>("items");
    QTest::newRow("never set") << QString() << 10.0 << 3;
    QTest::newRow("earlier releases' zero date") << "1899-12-30 00:00:00" << 10.0 << 3;
    QTest::newRow("above what the boxes show") << QString() << 250.0 << 5000;
    QTest::newRow("a date set") << "2027-03-01 00:00:00" << 10.0 << 3;
}

void tst_ServerFrames::promotionKeepsWhatItCannotShow()
{
    QFETCH(QString, expiry);
    QFETCH(double, percentage);
    QFETCH(int, items);
    m_db->Exec(QStringLiteral("UPDATE Promotions SET ExpiryDate = ?1, Percentage = ?2, PurchaseMoreThanItems = ?3, Active = 1"),
               {expiry.isEmpty() ? QVariant() : QVariant(expiry), percentage, items});
    // The new website may have no promotion row, so one is inserted when the update matched none.
    if (m_db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Promotions")).toLongLong() == 0)
        m_db->Exec(QStringLiteral("INSERT INTO Promotions (PromotionID, ExpiryDate, Percentage, PurchaseMoreThanItems, Active) "
                                  "VALUES (1, ?1, ?2, ?3, 1)"),
                   {expiry.isEmpty() ? QVariant() : QVariant(expiry), percentage, items});
    TRef<TPromotion> promotion = m_app->Promotion();
    TfraPromotions frame;
    frame.Bind(promotion);
    frame.show();
    // A stored date beginning with 1899 counts as no date, the same as an empty one.
    const bool dated = !expiry.isEmpty() && !expiry.startsWith(QStringLiteral("1899"));
    // No date is shown as none, never as today.
    QCOMPARE(frame.dtPromoExpiry->text() == LangStr(5310), !dated);
    // Saved without a touch (every Update Server does): nothing changes.
    frame.StoreTo(*promotion);
    promotion->Save();
    QCOMPARE(promotion->ExpiryDate().isValid() && promotion->ExpiryDate().date() > QDate(1899, 12, 30), dated);
    QCOMPARE(promotion->Percentage(), percentage);
    QCOMPARE(promotion->PurchaseThreshold(), items);

    // The merchant's own choice goes in as chosen.
    frame.dtPromoExpiry->setDate(QDate(2028, 1, 31));
    frame.edtPercentFixed->setValue(15);
    frame.edtPurchaseXFixed->setValue(7);
    frame.StoreTo(*promotion);
    QCOMPARE(promotion->ExpiryDate().date(), QDate(2028, 1, 31));
    QCOMPARE(promotion->Percentage(), 15.0);
    QCOMPARE(promotion->PurchaseThreshold(), 7);
}

void tst_ServerFrames::paymentMethodReadsZeroWhileDisabled_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("code");
    QTest::newRow("cheque") << "TChequeOptions" << 4;
    QTest::newRow("money order") << "TMoneyOrderOptions" << 9;
    QTest::newRow("cash on delivery") << "TCashOnDeliveryOptions" << 10;
    QTest::newRow("account") << "TAccountOptions" << 3;
    QTest::newRow("credit card") << "TCreditCardOptions" << 1;
}

void tst_ServerFrames::paymentMethodReadsZeroWhileDisabled()
{
    QFETCH(QString, frame);
    QFETCH(int, code);
    // Each row builds the frame whose class name it gives; the last branch covers the credit card
    // row.
    std::unique_ptr<TPaymentOptions> options;
    if (frame == QLatin1StringView("TChequeOptions"))
        options = std::make_unique<TChequeOptions>();
    else if (frame == QLatin1StringView("TMoneyOrderOptions"))
        options = std::make_unique<TMoneyOrderOptions>();
    else if (frame == QLatin1StringView("TCashOnDeliveryOptions"))
        options = std::make_unique<TCashOnDeliveryOptions>();
    else if (frame == QLatin1StringView("TAccountOptions"))
        options = std::make_unique<TAccountOptions>();
    else
        options = std::make_unique<TCreditCardOptions>();
    // The object name equals the class name, so the row's name and the frame agree.
    QCOMPARE(options->objectName(), frame);
    options->SetEnable(false);
    QVERIFY(!options->isEnabled());
    QCOMPARE(options->Method(), 0);
    // The Method property reads through the same getter, so it is 0 as well while disabled.
    QCOMPARE(options->property("Method").toInt(), 0);
    // Another kind's code leaves the frame alone; its own enables it.
    options->SetMethod(code == 4 ? 9 : 4);
    QCOMPARE(options->Method(), 0);
    options->SetMethod(code);
    // Setting the frame's own code also enables the frame.
    QVERIFY(options->Enable());
    QVERIFY(options->isEnabled());
    QCOMPARE(options->Method(), code);
    // Disabling through the property returns Method to 0 just as SetEnable does.
    options->setProperty("Enable", false);
    QCOMPARE(options->Method(), 0);
}

void tst_ServerFrames::creditCardGatewaysShowTheirFields_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("authorise");
    // Each row gives a gateway code, its combo position, and whether the password and authorise
    // fields show.
    QTest::newRow("Authorize.net") << 11 << 1 << false << false;
    QTest::newRow("Silkera") << 7 << 2 << true << true;
    QTest::newRow("QSI") << 6 << 3 << false << false;
    QTest::newRow("eWAY") << 12 << 4 << false << false;
    QTest::newRow("DirectOne") << 13 << 5 << true << false;
    QTest::newRow("MobileEFT") << 8 << 6 << true << false;
}

void tst_ServerFrames::creditCardGatewaysShowTheirFields()
{
    QFETCH(int, code);
    QFETCH(int, position);
    QFETCH(bool, password);
    QFETCH(bool, authorise);
    TCreditCardOptions frame;
    frame.SetEnable(false);
    frame.show();
    frame.SetMethod(code);
    QVERIFY(frame.Enable());
    QCOMPARE(frame.cmboMethod->currentIndex(), position);
    QCOMPARE(frame.Method(), code);
    // A gateway code hides the manual card list and shows the real-time panel.
    QVERIFY(!frame.pnlManual->isVisible());
    QVERIFY(frame.pnlRealTime->isVisible());
    QVERIFY(frame.edtMercID->isVisible());
    QCOMPARE(frame.edtPassword->isVisible(), password);
    QCOMPARE(frame.edtAuthorise->isVisible(), authorise);
    QCOMPARE(frame.lblMercID->text(), QStringLiteral("Merchant ID:"));
    // Choosing manual processing in the list shows the cards again.
    frame.cmboMethod->setCurrentIndex(0);
    QVERIFY(frame.pnlManual->isVisible());
    QVERIFY(!frame.pnlRealTime->isVisible());
    // Position 0 is manual processing, read back as method 1.
    QCOMPARE(frame.Method(), 1);
}

void tst_ServerFrames::creditCardCodeWithoutEntryShowsManualProcessing()
{
    TCreditCardOptions frame;
    frame.show();
    // The combo holds manual processing and the six gateways listed in the data rows.
    QCOMPARE(frame.cmboMethod->count(), 7);
    frame.SetEnable(false);
    // Code 14 has no combo entry, so the frame falls back to manual processing, yet stays enabled.
    frame.SetMethod(14);
    QVERIFY(frame.Enable());
    QCOMPARE(frame.cmboMethod->currentIndex(), 0);
    QVERIFY(frame.pnlManual->isVisible());
    QCOMPARE(frame.Method(), 1);
}

void tst_ServerFrames::cardTicksIgnoreLetterCase()
{
    TCreditCardOptions frame;
    frame.Cards().clear();
    frame.Cards().append({QStringLiteral("visa"), QStringLiteral("AMERICAN EXPRESS"), QStringLiteral("Solo")});
    // Update builds the eight card rows and ticks those whose names match the stored ones in any
    // letter case.
    frame.Update();
    QCOMPARE(frame.lstCards->topLevelItemCount(), 8);
    QStringList ticked;
    for (int i = 0; i < frame.lstCards->topLevelItemCount(); ++i)
        if (frame.lstCards->topLevelItem(i)->checkState(0) == Qt::Checked)
            ticked.append(frame.lstCards->topLevelItem(i)->text(0));
    // Only two of the three stored names match a row, and ticked names come in list order, not
    // stored order.
    QCOMPARE(ticked, (QStringList{LangStr(75), LangStr(77)}));
    QCOMPARE(frame.lstCards->headerItem()->text(0), QStringLiteral("Card Name"));
    // Names are fixed; only the tick can be changed.
    QVERIFY(!(frame.lstCards->topLevelItem(0)->flags() & Qt::ItemIsEditable));
}

void tst_ServerFrames::cardListChangesCardsOnlyOnceReady()
{
    TCreditCardOptions frame;
    // Before the first Update the list is not built and the card names are empty.
    QVERIFY(!frame.Ready());
    QVERIFY(frame.Cards().isEmpty());
    frame.Update();
    QVERIFY(frame.Ready());
    QSignalSpy changed(&frame, &TCreditCardOptions::Changed);
    frame.lstCards->topLevelItem(2)->setCheckState(0, Qt::Checked);
    frame.lstCards->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // Cards follows list order, so ticking row 2 and then row 0 still gives row 0's name first;
    // each tick emits Changed once.
    QCOMPARE(frame.Cards(), (QStringList{LangStr(75), LangStr(77)}));
    QCOMPARE(changed.count(), 2);
    frame.lstCards->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(frame.property("Cards").toStringList(), QStringList{LangStr(75)});
}

void tst_ServerFrames::gatewayPasswordIsMasked()
{
    TCreditCardOptions frame;
    // Method 7 shows the password field, per the gateway rows above.
    frame.SetMethod(7);
    frame.show();
    frame.SetPassword(QStringLiteral("gateway-secret"));
    QCOMPARE(frame.Password(), QStringLiteral("gateway-secret"));
    QCOMPARE(frame.edtPassword->echoMode(), QLineEdit::Password);
    // The field shows mask characters, not the text itself.
    QVERIFY(!frame.edtPassword->displayText().contains(QStringLiteral("secret")));
    // Nothing on the frame shows it in clear.
    for (QWidget* w : frame.findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(w))
            QVERIFY(!label->text().contains(QStringLiteral("secret")));
        QVERIFY(!w->toolTip().contains(QStringLiteral("secret")));
    }
}

void tst_ServerFrames::gatewayLinkOpensTheProviderPage()
{
    TCreditCardOptions frame;
    frame.show();
    frame.SetMethod(1);
    QTest::mouseClick(frame.lblGatewayLink, Qt::LeftButton);
    // Manual processing has no provider page, so a click opens nothing.
    QVERIFY(m_pages.opened.isEmpty());
    frame.SetMethod(12);
    QTest::mouseClick(frame.lblGatewayLink, Qt::LeftButton);
    // m_pages catches the link, so no browser is started.
    QCOMPARE(m_pages.opened, QStringList{QStringLiteral("https://www.quorvis.example/gateways/eway")});
    m_pages.opened.clear();
}

void tst_ServerFrames::instructionsKeepTo255Characters()
{
    TChequeOptions frame;
    frame.show();
    frame.SetInstructions(QString(300, u'a'));
    // Set from code, the text is cut to 255 characters.
    QCOMPARE(frame.Instructions().size(), 255);
    frame.txtInstruct->clear();
    QTest::keyClicks(frame.txtInstruct, QString(260, u'b'));
    // Typed in, the box stops taking characters after 255.
    QCOMPARE(frame.Instructions(), QString(255, u'b'));
    QCOMPARE(frame.lblHeading->text(), LangStr(15));
}

void tst_ServerFrames::accountButtonsAddEditAndRemove()
{
    TAccountOptions frame;
    frame.show();
    QVERIFY(frame.btnImport->isVisible());
    // Registers an answer for the next input box, checks its title and prompt, then fills it in
    // and accepts or rejects.
    auto answer = [](const QString& text, bool ok) {
        WhenShown(QStringLiteral("InputBox"), [text, ok](QWidget* w) {
            auto* box = static_cast<QInputDialog*>(w);
            QCOMPARE(box->windowTitle(), LangStr(11));
            QCOMPARE(box->labelText(), LangStr(1062));
            box->setTextValue(text);
            ok ? box->accept() : box->reject();
        });
    };
    answer(QStringLiteral("Weddings"), true);
    frame.btnAdd->click();
    // An empty answer and a cancelled box both add nothing, so only two accounts are listed.
    answer(QString(), true);
    frame.btnAdd->click();
    answer(QStringLiteral("Cancelled"), false);
    frame.btnAdd->click();
    answer(QStringLiteral("Business"), true);
    frame.btnAdd->click();
    QCOMPARE(frame.Accounts(), (QStringList{"Weddings", "Business"}));

    frame.lstAccounts->item(1)->setSelected(true);
    answer(QStringLiteral("Business Account"), true);
    // Edit replaces the selected account with the answer.
    frame.btnEdit->click();
    QCOMPARE(frame.property("Accounts").toStringList(), (QStringList{"Weddings", "Business Account"}));
    frame.lstAccounts->clearSelection();
    frame.lstAccounts->item(0)->setSelected(true);
    frame.btnRemove->click();
    QCOMPARE(frame.Accounts(), QStringList{"Business Account"});
    // Nothing to import from yet: it says so.
    frame.btnImport->click();
    QCOMPARE(Shown().last().second, LangStr(5140));
}

// QTEST_MAIN is used here because the frames are widgets and need a full application object.
QTEST_MAIN(tst_ServerFrames)
#include "tst_ServerFrames.moc"
