/*
 * Tests the payment method collection and the accepted cards and accounts collections of a new
 * store: lookup by method code, the active-only filter watched by a model tester, Clear emptying
 * the tables, AcceptedCards returning independent collections, case-insensitive account lookup by
 * name, and the per-code table of credit card and gateway fields. AddMethod adds, fills and saves
 * one method through the collection, so every row exists in the PaymentMethods table before the
 * lookups run.
 */
#include "TTestStore.h"
#include "TAcceptedAccounts.h"
#include "TAcceptedCards.h"
#include "TGlobalResourceManager.h"
#include "TPaymentMethodCodes.h"
#include "TPaymentMethods.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QtTest>

class tst_TPaymentMethods : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void itemByMethod_data();
    void itemByMethod();
    void activeFilterShowsOnlyActiveMethods();
    void rewrittenWhole();
    void acceptedCardsAreFreshCollections();
    void acceptedAccountByName_data();
    void acceptedAccountByName();
    void creditCardCodes_data();
    void creditCardCodes();

private:
    // Each call writes one saved row. The tests expect rows back in the order they were added.
    void AddMethod(quint32 code, bool active, const QString& instruction);

    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    TRef<TPaymentMethods> m_methods;
};

void tst_TPaymentMethods::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")), TTestStore::Kind::NewWebsite);
    m_methods = m_app->PaymentMethods();
}

void tst_TPaymentMethods::cleanup()
{
    // Drops the collection first, then the app it came from, then the store handle.
    m_methods.Reset();
    m_app.reset();
    m_db.reset();
}

void tst_TPaymentMethods::AddMethod(quint32 code, bool active, const QString& instruction)
{
    // Add returns an item that reaches the table only when Save is called.
    TRef<TPaymentMethod> method = m_methods->Add();
    method->SetMethod(code);
    method->SetActive(active);
    method->SetInstruction(instruction);
    method->Save();
}

void tst_TPaymentMethods::itemByMethod_data()
{
    QTest::addColumn<int>("code");
    // Money order is never added, so its lookup must throw with language string 1278. Cheque is
    // added inactive yet is still found, because no filter is set.
    QTest::addColumn<QString>("instruction"); // empty: not there
    QTest::newRow("first") << int(TPaymentMethodCodes::ManualCard) << "Card by hand";
    QTest::newRow("middle") << int(TPaymentMethodCodes::Cheque) << "Cheque to Fern & Frond";
    QTest::newRow("last") << int(TPaymentMethodCodes::CashOnDelivery) << "Cash at the door";
    QTest::newRow("missing") << int(TPaymentMethodCodes::MoneyOrder) << "";
}

void tst_TPaymentMethods::itemByMethod()
{
    QFETCH(int, code);
    QFETCH(QString, instruction);
    AddMethod(TPaymentMethodCodes::ManualCard, true, QStringLiteral("Card by hand"));
    AddMethod(TPaymentMethodCodes::Cheque, false, QStringLiteral("Cheque to Fern & Frond"));
    AddMethod(TPaymentMethodCodes::CashOnDelivery, true, QStringLiteral("Cash at the door"));
    if (instruction.isEmpty()) {
        try {
            m_methods->ItemByMethod(quint32(code));
            QFAIL("a missing payment method was found");
        } catch (const EQuorvisError& e) {
            QCOMPARE(e.Message(), LangStr(1278));
        }
        return;
    }
    TRef<TPaymentMethod> method = m_methods->ItemByMethod(quint32(code));
    QCOMPARE(method->Method(), quint32(code));
    QCOMPARE(method->Instruction(), instruction);
    // Asked again while the cursor stands on it.
    QCOMPARE(m_methods->ItemByMethod(quint32(code))->Instruction(), instruction);
}

void tst_TPaymentMethods::activeFilterShowsOnlyActiveMethods()
{
    // The tester checks the model's signals and counts against each other during the adds and
    // filter changes, reporting problems as QtTest failures.
    QAbstractItemModelTester tester(m_methods.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    AddMethod(TPaymentMethodCodes::EWay, true, QStringLiteral("Card online"));
    AddMethod(TPaymentMethodCodes::Cheque, false, QStringLiteral("Cheque"));
    AddMethod(TPaymentMethodCodes::MoneyOrder, true, QStringLiteral("Money order"));

    m_methods->SetActiveOnly(true);
    // The filter uses a bound placeholder rather than literal text. Count drops to the two active
    // methods, which stay in insertion order.
    QCOMPARE(m_methods->Filter(), QStringLiteral("IsActive = ?1"));
    QCOMPARE(m_methods->Count(), 2);
    QList<quint32> codes;
    for (int i = 0; i < m_methods->Count(); ++i)
        codes.append(m_methods->Items(i)->Method());
    QCOMPARE(codes, (QList<quint32>{TPaymentMethodCodes::EWay, TPaymentMethodCodes::MoneyOrder}));
    // Position 2 is past the end of the filtered list even though the table holds three rows.
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, m_methods->Items(2));

    m_methods->SetActiveOnly(false);
    // Turning the filter off clears it to an empty string and brings back all three rows.
    QCOMPARE(m_methods->Filter(), QString());
    QCOMPARE(m_methods->Count(), 3);
}

void tst_TPaymentMethods::rewrittenWhole()
{
    AddMethod(TPaymentMethodCodes::Silkera, true, QStringLiteral("Card"));
    AddMethod(TPaymentMethodCodes::Account, false, QStringLiteral("Account"));
    m_methods->SetActiveOnly(true);
    // This item is added but never saved, so Clear must also discard rows that exist only in the
    // collection.
    TRef<TPaymentMethod> unsaved = m_methods->Add();
    unsaved->SetMethod(TPaymentMethodCodes::Cheque);

    // Clear takes every row, filtered or not, and the row not yet saved.
    m_methods->Clear();
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("PaymentMethods")), 0);
    m_methods->SetActiveOnly(false);
    // With the filter removed the view is still empty, so the inactive Account row was deleted
    // too.
    QCOMPARE(m_methods->Count(), 0);

    TRef<TPaymentMethod> gateway = m_methods->Add();
    gateway->SetMethod(TPaymentMethodCodes::DirectOne);
    gateway->SetActive(true);
    gateway->SetRealTimeID(QStringLiteral("merchant-7"));
    // Both quote characters must reach the rtPassword column unchanged.
    gateway->SetRealTimePassword(QStringLiteral("pa'ss\"word"));
    gateway->Save();
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("PaymentMethods")), 1);
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT rtPassword FROM PaymentMethods")).toString(), QStringLiteral("pa'ss\"word"));

    TRef<TAcceptedCards> cards = m_app->AcceptedCards();
    for (const char* name : {"Visa", "MasterCard"}) {
        TRef<TAcceptedCard> card = cards->Add();
        card->SetCardName(QString::fromLatin1(name));
        card->Save();
    }
    TRef<TAcceptedAccounts> accounts = m_app->AcceptedAccounts();
    TRef<TAcceptedAccount> account = accounts->Add();
    account->SetAccountName(QStringLiteral("Trade"));
    account->Save();
    // Cards and accounts are cleared the same way, emptying both their tables and their views.
    cards->Clear();
    accounts->Clear();
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("AcceptedCard")), 0);
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("AcceptedAccount")), 0);
    QCOMPARE(cards->Count(), 0);
    QCOMPARE(accounts->Count(), 0);
}

void tst_TPaymentMethods::acceptedCardsAreFreshCollections()
{
    TRef<TAcceptedCards> first = m_app->AcceptedCards();
    for (const char* name : {"Visa", "MasterCard", "Amex"}) {
        TRef<TAcceptedCard> card = first->Add();
        card->SetCardName(QString::fromLatin1(name));
        card->Save();
    }
    TRef<TAcceptedCards> second = m_app->AcceptedCards();
    // Unlike Merchant(), AcceptedCards() returns a new collection on each call, and it sees rows
    // the first one saved.
    QVERIFY(first.get() != second.get());
    QCOMPARE(second->Count(), 3);
    // Each has its own cursor: moving one leaves the other where it was.
    QCOMPARE(first->Items(2)->CardName(), QStringLiteral("Amex"));
    QCOMPARE(second->Items(0)->CardName(), QStringLiteral("Visa"));
    // The first collection's current item is still the one picked by its own Items(2), untouched
    // by the second collection's Items(0).
    QCOMPARE(first->CurrentItem()->CardName(), QStringLiteral("Amex"));
}

void tst_TPaymentMethods::acceptedAccountByName_data()
{
    QTest::addColumn<QString>("name");
    // Matching ignores case, including non-ASCII letters (ÉCOLE finds École), and takes quotes
    // literally. Only whole names match, so "Trade" finds nothing. A miss returns an empty
    // reference instead of throwing.
    QTest::addColumn<QString>("found"); // empty: no item
    QTest::newRow("same case") << "Trade Account" << "Trade Account";
    QTest::newRow("other case") << "TRADE account" << "Trade Account";
    QTest::newRow("non-ASCII other case") << "ÉCOLE" << "École";
    QTest::newRow("quote in the name") << "O'Brien's" << "O'Brien's";
    QTest::newRow("missing") << "Staff" << "";
    QTest::newRow("part of a name") << "Trade" << "";
}

void tst_TPaymentMethods::acceptedAccountByName()
{
    QFETCH(QString, name);
    QFETCH(QString, found);
    TRef<TAcceptedAccounts> accounts = m_app->AcceptedAccounts();
    for (const QString& n : {QStringLiteral("Trade Account"), QStringLiteral("École"), QStringLiteral("O'Brien's")}) {
        TRef<TAcceptedAccount> a = accounts->Add();
        a->SetAccountName(n);
        a->Save();
    }
    TRef<TAcceptedAccount> account = accounts->ItemByName(name);
    QCOMPARE(bool(account), !found.isEmpty());
    if (account)
        QCOMPARE(account->AccountName(), found);
}

void tst_TPaymentMethods::creditCardCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("creditCard");
    // The letters list which real-time fields the code uses. An empty string also means the code
    // is not a real-time gateway.
    QTest::addColumn<QString>("gatewayFields"); // I: RealTimeID, P: password, A: authorisation ID
    QTest::newRow("manual card") << 1 << true << "";
    QTest::newRow("account") << 3 << false << "";
    QTest::newRow("cheque") << 4 << false << "";
    QTest::newRow("QSI") << 6 << true << "I";
    QTest::newRow("Silkera") << 7 << true << "IPA";
    QTest::newRow("MobileEFT") << 8 << true << "IP";
    QTest::newRow("money order") << 9 << false << "";
    QTest::newRow("cash on delivery") << 10 << false << "";
    QTest::newRow("Authorize.net") << 11 << true << "I";
    QTest::newRow("eWAY") << 12 << true << "I";
    QTest::newRow("DirectOne") << 13 << true << "IP";
    QTest::newRow("unknown") << 14 << false << "";
}

void tst_TPaymentMethods::creditCardCodes()
{
    QFETCH(int, code);
    QFETCH(bool, creditCard);
    QFETCH(QString, gatewayFields);
    QCOMPARE(TPaymentMethodCodes::IsCreditCard(unsigned(code)), creditCard);
    // In these rows a code counts as a gateway exactly when it uses at least one of the three
    // fields.
    QCOMPARE(TPaymentMethodCodes::IsRealTimeGateway(unsigned(code)), !gatewayFields.isEmpty());
    // Find gives null for an unknown code such as 14, which leaves fields empty.
    const auto* m = TPaymentMethodCodes::Find(unsigned(code));
    QString fields;
    if (m) {
        if (m->usesRealTimeID)
            fields += u'I';
        if (m->usesRealTimePassword)
            fields += u'P';
        if (m->usesRealTimeAuthID)
            fields += u'A';
    }
    QCOMPARE(fields, gatewayFields);
}

QTEST_GUILESS_MAIN(tst_TPaymentMethods)
#include "tst_TPaymentMethods.moc"
