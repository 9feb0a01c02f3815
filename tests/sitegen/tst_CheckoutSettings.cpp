// The checkout window's settings read from the store and written back: the
// payment rows a save leaves, the colours kept as stored until chosen, one
// transaction for all of it, and the server's flag cleared only on a change.

#include "EQuorvisError.h"
#include "TCheckoutSettings.h"
#include "TMerchant.h"
#include "TPaymentMethods.h"
#include "TTestStore.h"
#include "TestSupport.h"

#include <QtTest>

using S = TCheckoutSettings;

// Works on TCheckoutSettings values without any window: each test loads them from a new website
// store, changes fields, saves, and reads the tables back.
class tst_CheckoutSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void paymentRowsAfterSave_data();
    void paymentRowsAfterSave();
    void coloursKeptAsStoredUntilChosen_data();
    void coloursKeptAsStoredUntilChosen();
    void textsAndChoicesRoundTrip();
    void cartHeadingSavedOnlyWhenReadBack();
    void cardsAndAccountsInListOrder();
    void serverFlagClearedOnlyOnAChange_data();
    void serverFlagClearedOnlyOnAChange();
    void aRefusedStepWritesNothing_data();
    void aRefusedStepWritesNothing();

private:
    // The same row format as the window tests, with rtMerchantID added; IFNULL keeps rows with a
    // missing instruction or identifier readable.
    QStringList PaymentRows();

    TTestEnvironment m_env;
    std::unique_ptr<TTestStore> m_store;
};

void tst_CheckoutSettings::init()
{
    // The payment tables are emptied, so each test's own inserts are the only rows. Refresh then
    // makes the app's payment list match.
    m_store = std::make_unique<TTestStore>(m_env, TTestStore::Kind::NewWebsite);
    m_store->Exec(QStringLiteral("DELETE FROM PaymentMethods"));
    m_store->Exec(QStringLiteral("DELETE FROM AcceptedCard"));
    m_store->Exec(QStringLiteral("DELETE FROM AcceptedAccount"));
    m_store->App().PaymentMethods()->Refresh();
}

void tst_CheckoutSettings::cleanup()
{
    m_store.reset();
}

QStringList tst_CheckoutSettings::PaymentRows()
{
    return m_store->Column(QStringLiteral("SELECT Method || '|' || IFNULL(Instruction, '') || '|' || IsActive || '|' "
                                          "|| IFNULL(rtMerchantID, '') FROM PaymentMethods ORDER BY rowid"));
}

void tst_CheckoutSettings::paymentRowsAfterSave_data()
{
    QTest::addColumn<QStringList>("rows");       // Method|Instruction|IsActive|rtMerchantID as stored
    QTest::addColumn<QList<int>>("ticked");      // the kinds the window shows ticked, in list order
    QTest::addColumn<int>("cardCode");           // the gateway the card frame shows
    QTest::addColumn<QStringList>("afterSave");

    // An inactive cheque row loads unticked, and the save removes it, instructions and all.
    QTest::newRow("unticked cheque with instructions writes no row")
        << QStringList{"4|Post your cheque to us|0|"} << QList<int>{} << 0 << QStringList{};
    // Stored cheque first; after the save the account row (3) comes before the cheque (4).
    QTest::newRow("cheque and account: account first")
        << QStringList{"4|Cheque to Fern|1|", "3|On account|1|"} << QList<int>{S::Cheque, S::Account} << 0
        << QStringList{"3|On account|1|", "4|Cheque to Fern|1|"};
    QTest::newRow("credit card before account and cheque")
        << QStringList{"4|Cheque|1|", "3|Account|1|", "1|Card|1|"} << QList<int>{S::CreditCard, S::Cheque, S::Account}
        << 1 << QStringList{"1|Card|1|", "3|Account|1|", "4|Cheque|1|"};
    QTest::newRow("every kind")
        << QStringList{"10|COD|1|", "9|Money order|1|", "4|Cheque|1|", "3|Account|1|", "1|Card|1|"}
        << QList<int>{S::CreditCard, S::Cheque, S::MoneyOrder, S::CashOnDelivery, S::Account} << 1
        << QStringList{"1|Card|1|", "3|Account|1|", "4|Cheque|1|", "9|Money order|1|", "10|COD|1|"};
    // Codes 14 and 15 load as a ticked card with code 1, and the save writes 1 in their place.
    QTest::newRow("code 14 shows as manual processing and comes back as 1")
        << QStringList{"14|Old card|1|"} << QList<int>{S::CreditCard} << 1 << QStringList{"1|Old card|1|"};
    QTest::newRow("code 15 likewise") << QStringList{"15|Old card|1|"} << QList<int>{S::CreditCard} << 1
                                      << QStringList{"1|Old card|1|"};
    // Code 11 keeps both its code and its merchant identifier through the round trip.
    QTest::newRow("a gateway keeps its code and identifier")
        << QStringList{"11|Card online|1|FERN-77"} << QList<int>{S::CreditCard} << 11
        << QStringList{"11|Card online|1|FERN-77"};
    QTest::newRow("an inactive card row is unticked and goes")
        << QStringList{"1|Card|0|", "9|Money order|1|"} << QList<int>{S::MoneyOrder} << 0
        << QStringList{"9|Money order|1|"};
    // Code 99 matches no kind and is not written back, while the COD row (10) survives.
    QTest::newRow("an unknown code is dropped") << QStringList{"99|Mystery|1|", "10|COD|1|"}
                                                << QList<int>{S::CashOnDelivery} << 0 << QStringList{"10|COD|1|"};
}

void tst_CheckoutSettings::paymentRowsAfterSave()
{
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, ticked);
    QFETCH(int, cardCode);
    QFETCH(QStringList, afterSave);

    // Each test row is split on '|' into the four columns; the fourth field gives rtMerchantID.
    for (const QString& row : rows) {
        const QStringList f = row.split(u'|');
        m_store->Exec(QStringLiteral("INSERT INTO PaymentMethods (Method, Instruction, IsActive, rtMerchantID) "
                                     "VALUES (?1, ?2, ?3, ?4)"),
                      {f.at(0).toInt(), f.at(1), f.at(2).toInt(), f.at(3)});
    }
    // Direct inserts go round the app, so its payment list is reloaded before Load reads it.
    m_store->App().PaymentMethods()->Refresh();
    const S s = S::Load(m_store->App());
    QList<int> shown;
    // Kinds are collected in their numeric order, so the expected ticked lists are written in that
    // same order.
    for (int kind = 0; kind < S::KindCount; ++kind)
        if (s.payments[kind].ticked)
            shown.append(kind);
    QCOMPARE(shown, ticked);
    // The code held for the credit card kind is the gateway the card frame would show.
    QCOMPARE(int(s.payments[S::CreditCard].code), cardCode);
    s.Save(m_store->App());
    QCOMPARE(PaymentRows(), afterSave);
}

void tst_CheckoutSettings::coloursKeptAsStoredUntilChosen_data()
{
    QTest::addColumn<QString>("storedBackground");
    QTest::addColumn<QString>("storedTitle");
    QTest::addColumn<QColor>("shownBackground");
    QTest::addColumn<QColor>("shownTitle");
    QTest::addColumn<bool>("chooseCell");
    QTest::addColumn<QStringList>("afterSave"); // background, title, title font, cell, cell font

    // The title font, cell and cell font colours as the UPDATE below stores them.
    const QStringList otherCart{"#ffffff", "#c0c0c0", "#000000"};
    // Background stored without '#' and title with one; both forms come back unchanged.
    QTest::newRow("the two forms") << "ffffe1" << "#000080" << QColor(0xff, 0xff, 0xe1) << QColor(0, 0, 0x80) << false
                                   << QStringList{"ffffe1", "#000080"} + otherCart;
    QTest::newRow("a background the list lacks survives") << "fffff0" << "#000080" << QColor(0xff, 0xff, 0xf0)
                                                          << QColor(0, 0, 0x80) << false
                                                          << QStringList{"fffff0", "#000080"} + otherCart;
    // Unreadable title text shows as navy, the default, but its stored text is kept.
    QTest::newRow("an unreadable cart colour survives, shown as the default")
        << "ffffe1" << "nonsense" << QColor(0xff, 0xff, 0xe1) << QColor(0, 0, 0x80) << false
        << QStringList{"ffffe1", "nonsense"} + otherCart;
    // Choosing the cell colour writes "#8a1c3c" for the cell alone; the unreadable title stays as
    // stored.
    QTest::newRow("one bad colour does not stop another being chosen")
        << "ffffe1" << "nonsense" << QColor(0xff, 0xff, 0xe1) << QColor(0, 0, 0x80) << true
        << QStringList{"ffffe1", "nonsense", "#ffffff", "#8a1c3c", "#000000"};
    // Colour names such as teal and navy are read as colours and saved back as the same names.
    QTest::newRow("a colour name reads and stays") << "teal" << "navy" << QColor(0, 0x80, 0x80) << QColor(0, 0, 0x80)
                                                   << false << QStringList{"teal", "navy"} + otherCart;
    // Empty texts show the defaults ffffe1 and navy, yet are saved back empty.
    QTest::newRow("empty texts show the defaults and stay empty")
        << "" << "" << QColor(0xff, 0xff, 0xe1) << QColor(0, 0, 0x80) << false << QStringList{"", ""} + otherCart;
}

void tst_CheckoutSettings::coloursKeptAsStoredUntilChosen()
{
    QFETCH(QString, storedBackground);
    QFETCH(QString, storedTitle);
    QFETCH(QColor, shownBackground);
    QFETCH(QColor, shownTitle);
    QFETCH(bool, chooseCell);
    QFETCH(QStringList, afterSave);

    m_store->Exec(QStringLiteral("UPDATE MerchantSettings SET ChkoutBkColor = ?1, TitleColor = ?2, TitleFontColor = "
                                 "'#ffffff', CellColor = '#c0c0c0', CellFontColor = '#000000', DetailedMercDesc = 'Old'"),
                  {storedBackground, storedTitle});
    // The merchant is reloaded so Load sees the stored values just written.
    m_store->App().Merchant()->Rebind(m_store->App().Merchant()->DataSetPtr());
    S s = S::Load(m_store->App());
    QCOMPARE(s.background.colour, shownBackground);
    QCOMPARE(s.title.colour, shownTitle);
    if (chooseCell)
        s.cell.Choose(QColor(0x8a, 0x1c, 0x3c));
    // The texts closing saves are saved whatever the colours.
    s.description = QStringLiteral("Flowers & more");
    s.Save(m_store->App());
    QCOMPARE(m_store->Column(QStringLiteral("SELECT ChkoutBkColor || '|' || TitleColor || '|' || TitleFontColor || '|' || "
                                            "CellColor || '|' || CellFontColor FROM MerchantSettings")),
             QStringList{afterSave.join(u'|')});
    QCOMPARE(m_store->Column(QStringLiteral("SELECT DetailedMercDesc FROM MerchantSettings")),
             QStringList{"Flowers & more"});

    // Chosen colours are written in the two forms.
    s = S::Load(m_store->App());
    s.background.Choose(QColor(0xff, 0xff, 0xe1));
    s.ResetCartColours();
    QVERIFY(!s.CartColoursDiffer());
    s.Save(m_store->App());
    QCOMPARE(m_store->Column(QStringLiteral("SELECT ChkoutBkColor || '|' || TitleColor || '|' || TitleFontColor || '|' || "
                                            "CellColor || '|' || CellFontColor FROM MerchantSettings")),
             QStringList{"ffffe1|#000080|#ffffff|#c0c0c0|#000000"});
}

void tst_CheckoutSettings::textsAndChoicesRoundTrip()
{
    S s = S::Load(m_store->App());
    // Quotes, an ampersand and a newline test that the text is stored as given.
    s.description = QStringLiteral("Fern & Frond, \"since 1990\"\nTwo lines");
    s.additionalInstructions = QStringLiteral("Ring twice");
    // The seven flags are set in a mixed pattern, so two swapped columns would show in the
    // comparison.
    s.acceptLocal = true;
    s.acceptDomestic = false;
    s.acceptInternational = true;
    s.showExTax = true;
    s.showIncTax = false;
    s.showTaxAmount = true;
    s.showTaxPercent = false;
    s.Save(m_store->App());
    const S again = S::Load(m_store->App());
    QCOMPARE(again.description, s.description);
    QCOMPARE(again.additionalInstructions, s.additionalInstructions);
    QCOMPARE(QList<bool>({again.acceptLocal, again.acceptDomestic, again.acceptInternational, again.showExTax,
                          again.showIncTax, again.showTaxAmount, again.showTaxPercent}),
             QList<bool>({true, false, true, true, false, true, false}));
}

void tst_CheckoutSettings::cartHeadingSavedOnlyWhenReadBack()
{
    m_store->Exec(QStringLiteral("UPDATE MerchantSettings SET CartTitleText = 'Your <b>basket</b>'"));
    m_store->App().Merchant()->Rebind(m_store->App().Merchant()->DataSetPtr());
    S s = S::Load(m_store->App());
    QCOMPARE(s.storedCartTitle, QStringLiteral("Your <b>basket</b>"));
    // The cart heading is empty after Load, and a save then keeps the stored heading.
    QVERIFY(!s.cartTitle);
    s.Save(m_store->App());
    QCOMPARE(m_store->Column(QStringLiteral("SELECT CartTitleText FROM MerchantSettings")),
             QStringList{"Your <b>basket</b>"});
    // Only a heading set on the settings replaces the stored one.
    s.cartTitle = QStringLiteral("Your flowers");
    s.Save(m_store->App());
    QCOMPARE(m_store->Column(QStringLiteral("SELECT CartTitleText FROM MerchantSettings")), QStringList{"Your flowers"});
}

void tst_CheckoutSettings::cardsAndAccountsInListOrder()
{
    m_store->Exec(QStringLiteral("INSERT INTO AcceptedCard (CardName) VALUES ('Visa'), ('Amex')"));
    m_store->Exec(QStringLiteral("INSERT INTO AcceptedAccount (AccountName) VALUES ('Trade')"));
    S s = S::Load(m_store->App());
    QCOMPARE(s.cards, QStringList({"Visa", "Amex"}));
    QCOMPARE(s.accounts, QStringList({"Trade"}));
    // The save replaces both lists with the new ones, in the order given.
    s.cards = QStringList{"Mastercard", "Visa"};
    s.accounts = QStringList{"Trade", "Florists' guild"};
    s.Save(m_store->App());
    QCOMPARE(m_store->Column(QStringLiteral("SELECT CardName FROM AcceptedCard ORDER BY rowid")),
             QStringList({"Mastercard", "Visa"}));
    QCOMPARE(m_store->Column(QStringLiteral("SELECT AccountName FROM AcceptedAccount ORDER BY rowid")),
             QStringList({"Trade", "Florists' guild"}));
}

void tst_CheckoutSettings::serverFlagClearedOnlyOnAChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("nothing changed") << "" << false;
    QTest::newRow("a text") << "description" << true;
    QTest::newRow("a payment kind ticked") << "cheque" << true;
    QTest::newRow("a colour chosen as it was") << "same colour" << false;
    QTest::newRow("a workflow action added meanwhile") << "workflow" << true;
    QTest::newRow("a freight range added meanwhile") << "range" << true;
    QTest::newRow("a freight charge") << "freight" << true;
}

void tst_CheckoutSettings::serverFlagClearedOnlyOnAChange()
{
    QFETCH(QString, change);
    QFETCH(bool, cleared);
    // The title is stored as '#000080', so choosing navy in the "same colour" case matches what is
    // stored.
    m_store->Exec(QStringLiteral("INSERT INTO PaymentMethods (Method, Instruction, IsActive) VALUES (1, 'Card', 1)"));
    m_store->Exec(QStringLiteral("UPDATE MerchantSettings SET ServerUpdated = 1, TitleColor = '#000080'"));
    m_store->App().Merchant()->Rebind(m_store->App().Merchant()->DataSetPtr());
    S s = S::Load(m_store->App());
    // Left empty except in the freight case; Save receives it either way.
    std::function<void(TMerchant&)> freight;
    if (change == u"description")
        s.description += QStringLiteral("!");
    else if (change == u"cheque")
        s.payments[S::Cheque].ticked = true;
    else if (change == u"same colour")
        s.title.Choose(QColor(0, 0, 0x80));
    else if (change == u"workflow")
        m_store->Exec(QStringLiteral("INSERT INTO Workflow (WorkflowID, Action, Message, Mode) VALUES (1, 3, 'Hi', 0)"));
    else if (change == u"range")
        m_store->Exec(QStringLiteral("INSERT INTO FreightModeRanges (ModeType) VALUES (2)"));
    else if (change == u"freight")
        freight = [](TMerchant& m) { m.SetFreightMode(m.FreightMode() == 2 ? 3 : 2); };
    // Save returns whether it cleared the server flag, and the stored flag must agree.
    QCOMPARE(s.Save(m_store->App(), freight), cleared);
    QCOMPARE(m_store->Scalar(QStringLiteral("SELECT ServerUpdated FROM MerchantSettings")).toInt(), cleared ? 0 : 1);
}

void tst_CheckoutSettings::aRefusedStepWritesNothing_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("the freight charges") << "freight";
    QTest::newRow("the accepted accounts") << "accounts";
}

void tst_CheckoutSettings::aRefusedStepWritesNothing()
{
    QFETCH(QString, step);
    m_store->Exec(QStringLiteral("INSERT INTO PaymentMethods (Method, Instruction, IsActive) VALUES (4, 'Cheque', 1), "
                                 "(9, 'Money order', 1)"));
    m_store->Exec(QStringLiteral("UPDATE MerchantSettings SET DetailedMercDesc = 'Old', ServerUpdated = 1"));
    m_store->App().Merchant()->Rebind(m_store->App().Merchant()->DataSetPtr());
    S s = S::Load(m_store->App());
    s.description = QStringLiteral("New");
    s.payments[S::Cheque].ticked = false;
    s.payments[S::Account].ticked = true;
    std::function<void(TMerchant&)> freight;
    // Either the freight callback throws, or the accepted-accounts table is dropped so that
    // writing it fails.
    if (step == u"freight")
        freight = [](TMerchant&) { throw EQuorvisError(QStringLiteral("The freight charge is not a number.")); };
    else
        m_store->Exec(QStringLiteral("DROP TABLE AcceptedAccount"));
    // Any std::exception is accepted as the refusal.
    QVERIFY_THROWS_EXCEPTION(std::exception, s.Save(m_store->App(), freight));
    // The payment rows, the description and the flag all stay as before, so no earlier step of the
    // save was kept.
    QCOMPARE(PaymentRows(), QStringList({"4|Cheque|1|", "9|Money order|1|"}));
    QCOMPARE(m_store->Column(QStringLiteral("SELECT DetailedMercDesc || '|' || ServerUpdated FROM MerchantSettings")),
             QStringList{"Old|1"});
    // The cached merchant shows the store again.
    QCOMPARE(m_store->App().Merchant()->Description(), QStringLiteral("Old"));
}

QTEST_GUILESS_MAIN(tst_CheckoutSettings)
#include "tst_CheckoutSettings.moc"
