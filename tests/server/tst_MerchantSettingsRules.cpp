/*
 * Tests the merchant settings rules that work without a window. TMerchantSettingsChecks::Run takes
 * entry sets made from Complete() with one change each and must report the numbered check that
 * failed, with its page, message text and focus control. TMerchantAccount turns a stored ID and a
 * typed one into states, texts and control settings. TMerchantDetails::Save writes shown values to
 * the store and clears ServerUpdated. Typed account IDs, decimals and freight entries are parsed
 * with their own error rules. Each test gets a new app over a new-website store, and initTestCase
 * selects a language once so the LangStr texts being compared exist.
 */
#include "TTestStore.h"
#include "EQuorvisError.h"
#include "TFreightEntry.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TMerchantAccount.h"
#include "TMerchantDetails.h"
#include "TMerchantSettingsChecks.h"
#include "TTypedNumbers.h"
#include "TestSupport.h"

#include <QtTest>

#include <functional>

// The rules of the merchant settings window that need no window: the checks
// before a send, the account states, the save, and reading typed numbers.

using TEntriesChange = std::function<void(TMerchantSettingsEntries&)>;
// Lets a std::function be stored in a QTest data column, so each row carries the change it makes
// to the complete entries.
Q_DECLARE_METATYPE(TEntriesChange)

namespace {

// Fixed day used for the card-expiry checks, so results do not depend on when the tests run.
const QDate Today(2026, 6, 15);

// Everything filled in as a send without an account needs it.
TMerchantSettingsEntries Complete()
{
    // A default-constructed entry set, then filled so that Run finds no fault; the tick boxes are
    // left at their defaults, which the checks treat as ticked.
    TMerchantSettingsEntries e;
    e.name = QStringLiteral("Flowers Tolvane");
    e.address = QStringLiteral("27 Marigold Street");
    e.city = QStringLiteral("Tolvane");
    e.countryChosen = true;
    e.stateListEnabled = true;
    e.stateChosen = true;
    e.contactName = QStringLiteral("Maren Ashcombe");
    e.phone = QStringLiteral("(03) 6555 0142");
    e.email = QStringLiteral("orders@flowers-tolvane.example");
    e.webPage = QStringLiteral("https://www.flowers-tolvane.example/");
    e.currencyChosen = true;
    e.languageChosen = true;
    e.freightTaxDomestic = QStringLiteral("10");
    e.freightTaxInternational = QStringLiteral("0");
    e.nameOnCard = QStringLiteral("M Ashcombe");
    e.cardNumber = QStringLiteral("4111111111111111");
    e.expiryMonth = 9;
    e.expiryYear = 2027;
    e.userName = QStringLiteral("fernfrond");
    e.newPassword = QStringLiteral("petals6");
    e.confirmation = QStringLiteral("petals6");
    return e;
}

} // namespace

class tst_MerchantSettingsRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checksRunInOrderWithTheirPageAndFocus_data();
    void checksRunInOrderWithTheirPageAndFocus();
    void completeEntriesPass();
    void untickedGroupsAreNotChecked();
    void differentPasswordsEmptyBothFields();

    void typedMerchantIdsAreAccountNumbers_data();
    void typedMerchantIdsAreAccountNumbers();
    void accountStatesDecideTextsAndControls();
    void typedIdStaysPendingUntilStored();

    void saveWithoutChangeLeavesServerUpdated();
    void saveStoresTheDetailsAndMarksTheServerOutOfDate();
    void clearedIdIsStoredAndTypedIdNever();

    void typedNumbersReadTheRegionalSeparator_data();
    void typedNumbersReadTheRegionalSeparator();
    void freightEntriesNameTheFieldAtFault_data();
    void freightEntriesNameTheFieldAtFault();

private:
    // Reads the stored merchant ID through a wider integer and narrows it, so the full unsigned
    // range compares correctly.
    quint32 StoredID() const { return quint32(m_db->Scalar(QStringLiteral("SELECT MerchantID FROM MerchantSettings")).toLongLong()); }
    // The store keeps ServerUpdated as an integer; any non-zero value counts as true.
    bool ServerUpdated() const { return m_db->Scalar(QStringLiteral("SELECT ServerUpdated FROM MerchantSettings")).toLongLong() != 0; }

    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
};

// Selects one language for the whole run and fails early if its texts are not available, since
// many comparisons below are against LangStr texts.
void tst_MerchantSettingsRules::initTestCase()
{
    TGlobalResourceManager::Instance().SetLanguage(3081);
    QVERIFY2(!LangStr(1394).isEmpty(), "the shipped language library is needed");
}

void tst_MerchantSettingsRules::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    // A new-website store already has a merchant row, so Merchant() reads existing settings
    // instead of making a row.
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")), TTestStore::Kind::NewWebsite);
}

void tst_MerchantSettingsRules::cleanup()
{
    m_app.reset();
    m_db.reset();
}

// Each row gives the change, the number of the check that must fail, the page it is on, its
// message number and the control to focus.
void tst_MerchantSettingsRules::checksRunInOrderWithTheirPageAndFocus_data()
{
    QTest::addColumn<TEntriesChange>("change");
    QTest::addColumn<int>("check");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("focus");

    using E = TMerchantSettingsEntries;
    // Both the name and the address are missing, but only the first failing check is reported, so
    // check 1 wins over check 2.
    QTest::newRow("no business name, and no address either: the name first")
        << TEntriesChange([](E& e) { e.name.clear(); e.address.clear(); }) << 1 << 0 << 1394 << "edtMerchantName";
    QTest::newRow("no address") << TEntriesChange([](E& e) { e.address.clear(); }) << 2 << 0 << 1395 << "edtAddress1";
    QTest::newRow("no city") << TEntriesChange([](E& e) { e.city.clear(); }) << 3 << 0 << 1396 << "edtCity";
    QTest::newRow("no country") << TEntriesChange([](E& e) { e.countryChosen = false; }) << 4 << 0 << 1397 << "cmboCountries";
    QTest::newRow("no state while the list has states")
        << TEntriesChange([](E& e) { e.stateChosen = false; }) << 5 << 0 << 1398 << "cmboStates";
    QTest::newRow("no contact") << TEntriesChange([](E& e) { e.contactName.clear(); }) << 6 << 0 << 1399 << "edtContact";
    QTest::newRow("no phone") << TEntriesChange([](E& e) { e.phone.clear(); }) << 7 << 0 << 1400 << "edtPhone";
    QTest::newRow("no e-mail") << TEntriesChange([](E& e) { e.email.clear(); }) << 8 << 0 << 1401 << "edtEmail";
    // The address must contain "@", so a non-empty address without one fails the same check as an
    // empty one.
    QTest::newRow("e-mail without @") << TEntriesChange([](E& e) { e.email = QStringLiteral("orders.example"); }) << 8 << 0 << 1401
                                      << "edtEmail";
    QTest::newRow("no website") << TEntriesChange([](E& e) { e.webPage.clear(); }) << 9 << 1 << 1402 << "edtWebsiteAddress";
    QTest::newRow("no currency: the country's message, on page 1")
        << TEntriesChange([](E& e) { e.currencyChosen = false; }) << 10 << 1 << 1397 << "cmboCurrency";
    QTest::newRow("no language") << TEntriesChange([](E& e) { e.languageChosen = false; }) << 11 << 1 << 1404 << "cmboLanguage";
    QTest::newRow("domestic freight tax not a number")
        << TEntriesChange([](E& e) { e.freightTaxDomestic = QStringLiteral("ten"); }) << 12 << 1 << 1405 << "edtFreightDomesticTax";
    QTest::newRow("domestic freight tax below zero")
        << TEntriesChange([](E& e) { e.freightTaxDomestic = QStringLiteral("-1"); }) << 12 << 1 << 5500 << "edtFreightDomesticTax";
    QTest::newRow("international freight tax empty")
        << TEntriesChange([](E& e) { e.freightTaxInternational.clear(); }) << 13 << 1 << 1406 << "edtFreightInternationalTax";
    QTest::newRow("no name on card") << TEntriesChange([](E& e) { e.nameOnCard.clear(); }) << 14 << 2 << 1407 << "edtNameOnCard";
    QTest::newRow("no card number") << TEntriesChange([](E& e) { e.cardNumber.clear(); }) << 15 << 2 << 1408 << "edtCardNumber";
    QTest::newRow("no expiry month") << TEntriesChange([](E& e) { e.expiryMonth = 0; }) << 16 << 2 << 1409 << "cmboExpiryMonth";
    QTest::newRow("no expiry year") << TEntriesChange([](E& e) { e.expiryYear = 0; }) << 17 << 2 << 1410 << "cmboExpiryYear";
    // A card whose year is already past puts the focus on the year; one that ends earlier in the
    // current year, below, puts it on the month.
    QTest::newRow("expired last year: focus on the year")
        << TEntriesChange([](E& e) { e.expiryYear = 2025; e.expiryMonth = 12; }) << 18 << 2 << 1411 << "cmboExpiryYear";
    QTest::newRow("expired last month: focus on the month")
        << TEntriesChange([](E& e) { e.expiryYear = 2026; e.expiryMonth = 5; }) << 19 << 2 << 1411 << "cmboExpiryMonth";
    QTest::newRow("no user name") << TEntriesChange([](E& e) { e.userName.clear(); }) << 20 << 2 << 1413 << "edtUsername";
    QTest::newRow("no password") << TEntriesChange([](E& e) { e.newPassword.clear(); }) << 21 << 2 << 1414 << "edtNewPassword";
    QTest::newRow("no confirmation") << TEntriesChange([](E& e) { e.confirmation.clear(); }) << 22 << 2 << 1415 << "edtNewPassword2";
    // Five characters are one too few; completeEntriesPass shows that six are accepted.
    QTest::newRow("user name of 5 characters") << TEntriesChange([](E& e) { e.userName = QStringLiteral("fernf"); }) << 24 << 2 << 1417
                                               << "edtUsername";
    QTest::newRow("password of 5 characters")
        << TEntriesChange([](E& e) { e.newPassword = e.confirmation = QStringLiteral("petal"); }) << 25 << 2 << 1412 << "edtNewPassword";
}

// Applies the row's change to complete entries and checks that Run stops at the expected check,
// with its text from LangStr, and does not ask for the passwords to be cleared.
void tst_MerchantSettingsRules::checksRunInOrderWithTheirPageAndFocus()
{
    QFETCH(TEntriesChange, change);
    QFETCH(int, check);
    QFETCH(int, page);
    QFETCH(int, message);
    QFETCH(QString, focus);
    TMerchantSettingsEntries entries = Complete();
    change(entries);
    // Point as decimal separator, so the freight-tax texts are read as typed here.
    const auto failure = TMerchantSettingsChecks::Run(entries, Today, TTypedNumbers(u'.'));
    QVERIFY(failure);
    QCOMPARE(failure->check, check);
    QCOMPARE(failure->page, page);
    QCOMPARE(failure->message, message);
    QCOMPARE(failure->text, LangStr(message));
    QCOMPARE(failure->focus, focus);
    QVERIFY(!failure->clearPasswords);
}

void tst_MerchantSettingsRules::completeEntriesPass()
{
    // Complete entries give no failure; an empty optional means the send may go ahead.
    QVERIFY(!TMerchantSettingsChecks::Run(Complete(), Today, TTypedNumbers(u'.')));
    // Blanks are text; a card good until the end of this month passes; six
    // characters are enough.
    TMerchantSettingsEntries e = Complete();
    e.name = QStringLiteral(" ");
    e.expiryYear = 2026;
    e.expiryMonth = 6;
    e.userName = QStringLiteral("fernfr");
    // A list without states is not asked for one.
    e.stateListEnabled = false;
    e.stateChosen = false;
    QVERIFY(!TMerchantSettingsChecks::Run(e, Today, TTypedNumbers(u'.')));
}

// Unticked payment and credential boxes skip their checks; ticking them brings back the first
// failing check of each group, in check order.
void tst_MerchantSettingsRules::untickedGroupsAreNotChecked()
{
    TMerchantSettingsEntries e = Complete();
    e.nameOnCard.clear();
    e.userName.clear();
    e.paymentBox = Qt::Unchecked;
    e.credentialsBox = Qt::Unchecked;
    QVERIFY(!TMerchantSettingsChecks::Run(e, Today, TTypedNumbers(u'.')));
    e.credentialsBox = Qt::Checked;
    // With only the credentials box ticked, the missing user name fails as check 20.
    QCOMPARE(TMerchantSettingsChecks::Run(e, Today, TTypedNumbers(u'.'))->check, 20);
    e.paymentBox = Qt::Checked;
    // With the payment box ticked too, the missing name on the card, check 14, comes first,
    // because checks run in number order.
    QCOMPARE(TMerchantSettingsChecks::Run(e, Today, TTypedNumbers(u'.'))->check, 14);
}

// A confirmation that differs from the password fails check 23, focuses the first password field
// and asks for both password fields to be cleared.
void tst_MerchantSettingsRules::differentPasswordsEmptyBothFields()
{
    TMerchantSettingsEntries e = Complete();
    e.confirmation = QStringLiteral("petals7");
    const auto failure = TMerchantSettingsChecks::Run(e, Today, TTypedNumbers(u'.'));
    QVERIFY(failure);
    QCOMPARE(failure->check, 23);
    QCOMPARE(failure->message, 1416);
    QCOMPARE(failure->focus, QStringLiteral("edtNewPassword"));
    QVERIFY(failure->clearPasswords);
}

// Typed account IDs must be plain unsigned decimal numbers; accepted rows also give the parsed
// value.
void tst_MerchantSettingsRules::typedMerchantIdsAreAccountNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<uint>("id");
    QTest::newRow("digits") << "1234" << true << 1234u;
    QTest::newRow("blanks around") << " 1234 " << true << 1234u;
    // Empty text is accepted and means no ID, so it parses to 0 just as "0" does.
    QTest::newRow("empty is no ID") << "" << true << 0u;
    QTest::newRow("zero") << "0" << true << 0u;
    // 4294967295 is the largest quint32 and is accepted; one more is refused as out of range.
    QTest::newRow("largest account number") << "4294967295" << true << 4294967295u;
    QTest::newRow("negative") << "-5" << false << 0u;
    QTest::newRow("plus sign") << "+5" << false << 0u;
    QTest::newRow("letters") << "12a" << false << 0u;
    QTest::newRow("hexadecimal") << "$1F" << false << 0u;
    QTest::newRow("beyond the range") << "4294967296" << false << 0u;
    QTest::newRow("decimal point") << "12.0" << false << 0u;
}

// For refused texts only the missing value is checked; the id column is ignored.
void tst_MerchantSettingsRules::typedMerchantIdsAreAccountNumbers()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(uint, id);
    const std::optional<quint32> parsed = TMerchantAccount::ParseTypedID(typed);
    QCOMPARE(parsed.has_value(), accepted);
    if (accepted)
        QCOMPARE(*parsed, quint32(id));
}

// Checks the texts and control settings of an account without an ID (0) and of one with an ID.
void tst_MerchantSettingsRules::accountStatesDecideTextsAndControls()
{
    TMerchantAccount none(0);
    QCOMPARE(none.AccountState(), TMerchantAccount::State::WithoutAccount);
    QCOMPARE(none.RegIDText(), LangStr(1420) + QStringLiteral(": "));
    QCOMPARE(none.KnowRegIDText(), LangStr(1421));
    // Without an account, the group boxes are disabled and shown partly ticked, while all card and
    // credential fields are enabled, since a registration needs them.
    TMerchantAccount::Controls c = none.FreshControls();
    QVERIFY(!c.boxesEnabled);
    QCOMPARE(c.paymentBox, Qt::PartiallyChecked);
    QCOMPARE(c.credentialsBox, Qt::PartiallyChecked);
    QVERIFY(c.cardFieldsEnabled);
    QVERIFY(c.credentialFieldsEnabled);
    QCOMPARE(c.updateCaption, 352);

    // With an ID, the ID text is the language text followed by the number, here "4242".
    TMerchantAccount some(4242);
    QCOMPARE(some.AccountState(), TMerchantAccount::State::WithAccount);
    QCOMPARE(some.RegIDText(), LangStr(1419) + QStringLiteral("4242"));
    QCOMPARE(some.KnowRegIDText(), LangStr(1418));
    c = some.FreshControls();
    QVERIFY(c.boxesEnabled);
    QCOMPARE(c.paymentBox, Qt::Unchecked);
    QVERIFY(!c.cardFieldsEnabled);
    QVERIFY(!c.credentialFieldsEnabled);
    QCOMPARE(c.updateCaption, 230);
    // With an account, each box's tick state alone enables its own group of fields.
    c = some.ControlsFor(Qt::Checked, Qt::Unchecked);
    QVERIFY(c.cardFieldsEnabled);
    QVERIFY(!c.credentialFieldsEnabled);
    c = some.ControlsFor(Qt::Unchecked, Qt::Checked);
    QVERIFY(!c.cardFieldsEnabled);
    QVERIFY(c.credentialFieldsEnabled);
}

// A typed ID is shown and enables the boxes at once but stays pending until the stored ID matches
// it.
void tst_MerchantSettingsRules::typedIdStaysPendingUntilStored()
{
    TMerchantAccount account(0);
    account.EnterTypedID(1234);
    QVERIFY(account.TypedIDPending());
    QCOMPARE(account.RegIDText(), LangStr(1419) + QStringLiteral("1234"));
    QVERIFY(account.FreshControls().boxesEnabled);
    // Reverting drops the typed ID, so the shown ID goes back to the stored 0.
    account.RevertToStored();
    QCOMPARE(account.ShownID(), 0u);
    QVERIFY(!account.TypedIDPending());

    // A refused update leaves the record as it was; an accepted one stores the typed ID.
    account.EnterTypedID(1234);
    // A stored ID that differs from the typed one, as after a refused update, leaves the typed ID
    // pending.
    account.StoredIDChanged(0);
    QVERIFY(account.TypedIDPending());
    // Once the stored ID equals the typed 1234, nothing is pending any more.
    account.StoredIDChanged(1234);
    QVERIFY(!account.TypedIDPending());
    // A registration's new ID is shown from then on.
    TMerchantAccount fresh(0);
    // Without a typed ID, a new stored ID becomes the shown one.
    fresh.StoredIDChanged(7001);
    QCOMPARE(fresh.ShownID(), 7001u);
}

// Save returns whether it changed the store; with unchanged details nothing is written and
// ServerUpdated stays set.
void tst_MerchantSettingsRules::saveWithoutChangeLeavesServerUpdated()
{
    TRef<TMerchant> m = m_app->Merchant();
    m->SetName(QStringLiteral("Flowers Tolvane"));
    m->SetID(4242);
    m->SetTaxOnFreightDomestic(12.5);
    m->SetServerUpdated(true);
    m->Save();
    TMerchantAccount account(4242);
    const TMerchantDetails shown = TMerchantDetails::From(*m);
    // The same details as shown and as edited mean no change, so Save returns false.
    QVERIFY(!shown.Save(*m, account, shown));
    QVERIFY(ServerUpdated());
    // The taxes count as a change too.
    QVERIFY(shown.Save(*m, account, shown, true));
    QVERIFY(!ServerUpdated());
}

// Saves edited details and checks each column that reached the store, then checks the language
// list positions.
void tst_MerchantSettingsRules::saveStoresTheDetailsAndMarksTheServerOutOfDate()
{
    TRef<TMerchant> m = m_app->Merchant();
    m->SetServerUpdated(true);
    m->Save();
    const TMerchantDetails shown = TMerchantDetails::From(*m);
    TMerchantDetails d = shown;
    d.name = QStringLiteral("Fern & Frond");
    d.stateId = 0;
    d.countryId = 554;
    // Position 1 of the language list maps to 1028, which is what the LanguageID column must then
    // hold.
    d.languageId = TMerchantDetails::LanguageAt(1);
    d.freightTaxDomestic = 12.5;
    d.active = true;
    TMerchantAccount account(0);
    // A state of 0 is saved along with the other edits without being refused.
    QVERIFY(d.Save(*m, account, shown));
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT MerchantName FROM MerchantSettings")).toString(), QStringLiteral("Fern & Frond"));
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT CountryID FROM MerchantSettings")).toLongLong(), 554);
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT LanguageID FROM MerchantSettings")).toLongLong(), 1028);
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT DomFreightTax FROM MerchantSettings")).toDouble(), 12.5);
    // Any saved change marks the server as out of date.
    QVERIFY(!ServerUpdated());
    QCOMPARE(TMerchantDetails::LanguageAt(0), 3081u);
    QCOMPARE(TMerchantDetails::LanguagePosition(1028), 1);
    // LanguageAt(0) gives 3081, yet 1033 also maps to position 0, so a position is not always the
    // index of the language itself.
    QCOMPARE(TMerchantDetails::LanguagePosition(1033), 0);
}

// A typed ID the server has not accepted is never written, while clearing a stored ID is written
// and ends the pending clear.
void tst_MerchantSettingsRules::clearedIdIsStoredAndTypedIdNever()
{
    TRef<TMerchant> m = m_app->Merchant();
    m->SetID(0);
    m->SetServerUpdated(true);
    m->Save();
    // A typed ID the server has not accepted stays out of the store.
    TMerchantAccount typed(0);
    typed.EnterTypedID(1234);
    const TMerchantDetails shown = TMerchantDetails::From(*m);
    TMerchantDetails d = shown;
    d.city = QStringLiteral("Tolvane");
    // Save writes the changed city but leaves the stored ID at 0, while the account keeps showing
    // the typed 1234.
    QVERIFY(d.Save(*m, typed, shown));
    QCOMPARE(StoredID(), 0u);
    QCOMPARE(typed.ShownID(), 1234u);

    m->SetID(4242);
    m->Save();
    TMerchantAccount cleared(4242);
    cleared.Clear();
    // Details identical to those shown still make Save write, because the pending clear is itself
    // a change.
    QVERIFY(shown.Save(*m, cleared, shown));
    QCOMPARE(StoredID(), 0u);
    QVERIFY(!cleared.ClearPending());
}

// Each row gives the regional decimal separator, the typed text, whether it reads as a number, and
// the value.
void tst_MerchantSettingsRules::typedNumbersReadTheRegionalSeparator_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::newRow("point") << "." << "12.5" << true << 12.5;
    QTest::newRow("comma region, comma") << "," << "12,5" << true << 12.5;
    // In a comma region a point is also read as the decimal separator, but text with both, as in
    // the next row, is refused.
    QTest::newRow("comma region, point") << "," << "12.5" << true << 12.5;
    QTest::newRow("comma region, both") << "," << "1.234,5" << false << 0.0;
    QTest::newRow("point region, comma") << "." << "12,5" << false << 0.0;
    QTest::newRow("blanks around") << "." << " 7 " << true << 7.0;
    QTest::newRow("negative") << "." << "-3" << true << -3.0;
    QTest::newRow("empty") << "." << "" << false << 0.0;
    QTest::newRow("words") << "." << "ten" << false << 0.0;
    // Text the C library would read as infinity is refused, so only finite numbers are accepted.
    QTest::newRow("infinity") << "." << "inf" << false << 0.0;
    QTest::newRow("thousands") << "." << "1,000" << false << 0.0;
}

// Reads with a separator made from the row's one-character separator text.
void tst_MerchantSettingsRules::typedNumbersReadTheRegionalSeparator()
{
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(double, value);
    const TTypedNumbers numbers(separator.at(0));
    const std::optional<double> read = numbers.Decimal(text);
    QCOMPARE(read.has_value(), number);
    if (number)
        QCOMPARE(*read, value);
}

// Each row gives the freight mode, the five typed texts and the expected error text, or empty when
// the entry must be read.
void tst_MerchantSettingsRules::freightEntriesNameTheFieldAtFault_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("texts"); // lower, upper, three values
    QTest::addColumn<QString>("message");   // empty: read
    // Captions lose their trailing colon in messages, so "Domestic charge:" is named as "Domestic
    // charge", together with the bad text "abc".
    QTest::newRow("charge not a number") << 1 << QStringList{"0", "100", "5", "abc", "9"}
                                         << LangStr(5004).arg(QStringLiteral("abc"), QStringLiteral("Domestic charge"));
    QTest::newRow("negative lower bound") << 1 << QStringList{"-1", "100", "5", "6", "9"}
                                          << LangStr(5528).arg(QStringLiteral("From order amount"));
    QTest::newRow("negative percentage") << 5 << QStringList{"0", "100", "5", "-6", "9"}
                                         << LangStr(5528).arg(QStringLiteral("Domestic charge"));
    // Bounds in the wrong order are not refused: 200 and 100 are read as typed.
    QTest::newRow("reversed weights read as typed") << 3 << QStringList{"200", "100", "5", "6", "9"} << QString();
}

// Reads one freight range entry from typed texts; rows with a message expect the thrown error, the
// last row expects the entry.
void tst_MerchantSettingsRules::freightEntriesNameTheFieldAtFault()
{
    QFETCH(int, mode);
    QFETCH(QStringList, texts);
    QFETCH(QString, message);
    TFreightEntryTexts t;
    t.lower = texts.at(0);
    t.upper = texts.at(1);
    // The three values go to the local, domestic and international slots in the order of
    // valueCaptions.
    for (int i = 0; i < 3; ++i)
        t.values[size_t(i)] = texts.at(2 + i);
    t.lowerCaption = QStringLiteral("From order amount:");
    t.upperCaption = QStringLiteral("To order amount:");
    t.valueCaptions = {QStringLiteral("Local charge:"), QStringLiteral("Domestic charge:"), QStringLiteral("International charge:")};
    try {
        // Point as separator, so "5", "6" and "9" are read as typed.
        const TFreightRangeEntry entry = TFreightEntry::Read(quint32(mode), t, TTypedNumbers(u'.'));
        // Reaching here with a message expected means a bad entry was accepted, which fails the
        // row.
        QVERIFY2(message.isEmpty(), "the entry was read");
        QCOMPARE(entry.lower, 200.0);
        QCOMPARE(entry.upper, 100.0);
        // The international charge "9" becomes the money value of 9.
        QCOMPARE(entry.charges[2], TMoney::FromWhole(9));
    } catch (const EQuorvisError& e) {
        // The error must name the field at fault by its caption, as built in the data rows.
        QCOMPARE(e.Message(), message);
    }
}

QTEST_GUILESS_MAIN(tst_MerchantSettingsRules)
#include "tst_MerchantSettingsRules.moc"
