/*
 * Drives the merchant settings window on its three pages and checks field validation, the
 * MerchantSettings row, the requests the server double receives and the recorded messages.
 * initTestCase fixes the language, checks that its strings load, starts the double with two
 * accounts and registers the server windows. Before each test, init gives a fresh settings file
 * with debug empty, a new store, recorder and request log, and the sample-store state off. Tests
 * open the window on a page with Open and fill all fields with FillComplete. They then change
 * single fields, click buttons or the merchant ID link, and answer dialogs through WhenShown
 * callbacks and queued recorder answers.
 */
#include "TTestStore.h"
#include "ServerDialogs.h"
#include "TCommandRegistry.h"
#include "TEnterRegIDForm.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TSecureServerDouble.h"
#include "TServerWindows.h"
#include "TShellState.h"
#include "TTaxes.h"
#include "TestSupport.h"
#include "TfrmMerchantSettings.h"
#include "TfrmServerMsg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <memory>

// The merchant settings window driven offscreen as the merchant drives it,
// opened the way the program opens it, sending to the secure server's test
// double on loopback.

using namespace WindowTestKit;

namespace {

// Keys that the combo boxes hold as item data, looked up by Choose with findData; the same values
// come back as stored CountryID, StateID and DefaultCurrency and as sent fields.
constexpr quint32 Australia = 36;
constexpr quint32 Tasmania = 3606;
constexpr quint32 France = 250;
constexpr quint32 AustralianDollar = 36;

// QVERIFY2 in a void helper only returns from the helper, so a missing key marks the test failed
// while the caller carries on. setCurrentIndex does not emit activated, so the signal is raised by
// hand.
void Choose(QComboBox* list, const QVariant& key)
{
    const int index = list->findData(key);
    QVERIFY2(index >= 0, qPrintable(key.toString()));
    list->setCurrentIndex(index);
    // As the merchant's click: the list tells its window.
    emit list->activated(index);
}

void ClickLink(QLabel* label)
{
    // A real press and release 4 px from the left at half the label's height, so the link goes
    // through the label's own mouse handling.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(4, label->height() / 2));
}

} // namespace

class tst_TfrmMerchantSettings : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before the application object exists, so the browser environment
    // is ready before any window is made.
    static void initMain() { PrepareBrowserEnvironment(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newMerchantShowsBothGroupsRequired();
    void checksShowTheirPageMessageAndFocus_data();
    void checksShowTheirPageMessageAndFocus();
    void differentPasswordsEmptyBothFields();
    void typedMerchantIdIsSentAndStoredOnceAccepted();
    void typedMerchantIdRefusedByTheServerIsNeverStored();
    void clearedMerchantIdIsStoredAtClosing();
    void savingStoresWhatWasTyped();
    void closingWithoutChangeKeepsServerUpdated();
    void registrationSendsTheWindowsFields();
    void updateSendsOnlyTheGroupsTicked();
    void sampleStoreCannotUpdateTheServer();
    void passwordReminderAsksForTheAccountShown();
    void taxGridAddsEditsAndRemovesTaxes();

private:
    std::unique_ptr<TfrmMerchantSettings> Open(int page = 0);
    // Every entry as a send without an account needs it.
    void FillComplete(TfrmMerchantSettings& window);
    void SetStoredID(quint32 id);
    // The cast keeps the result a quint32 for comparison with 0u, 1234u and 7001u.
    quint32 StoredID() const { return quint32(m_db->Scalar(QStringLiteral("SELECT MerchantID FROM MerchantSettings")).toLongLong()); }
    bool ServerUpdated() const { return m_db->Scalar(QStringLiteral("SELECT ServerUpdated FROM MerchantSettings")).toLongLong() != 0; }
    QVariant Stored(const QString& column) const
    {
        // A column name cannot be a bound parameter, so it is placed in the SQL text; callers pass
        // fixed column names.
        return m_db->Scalar(QStringLiteral("SELECT %1 FROM MerchantSettings").arg(column));
    }
    // Types the ID into the merchant ID dialog and presses OK.
    void EnterMerchantID(TfrmMerchantSettings& window, const QString& id);

    TTestEnvironment m_env;
    std::unique_ptr<TSecureServerDouble> m_server;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    std::unique_ptr<TMessageRecorder> m_messages;
};

void tst_TfrmMerchantSettings::initTestCase()
{
    // Windows are opened and closed one after another, and closing the last one must not quit the
    // application between tests.
    QApplication::setQuitOnLastWindowClosed(false);
    // The language of every LangStr comparison, and the value that registration is expected to
    // send as LanguageID.
    TGlobalResourceManager::Instance().SetLanguage(3081);
    QVERIFY2(!LangStr(724).isEmpty(), "the shipped language library is needed");
    m_server = std::make_unique<TSecureServerDouble>(m_env.NewFolder(QStringLiteral("certificates")));
    QVERIFY(m_server->IsListening());
    m_server->AddAccount(4242, QStringLiteral("fern"), QStringLiteral("petals"));
    // A second account, whose credentials FillComplete types, for tests that enter merchant ID
    // 1234.
    m_server->AddAccount(1234, QStringLiteral("fernfrond"), QStringLiteral("petals66"));
    // What main() does at start.
    TServerWindows::RegisterServerWindows();
}

void tst_TfrmMerchantSettings::cleanupTestCase()
{
    // Empties the registry filled by RegisterServerWindows once all tests have run.
    TCommandRegistry::Instance().Clear();
}

void tst_TfrmMerchantSettings::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("ServerName"), m_server->Host());
    m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("ServerCAFile"), m_server->CaFile());
    // Debug is cleared at each start; two tests turn it on.
    m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("debug"), QString());
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")), TTestStore::Kind::NewWebsite);
    m_messages = std::make_unique<TMessageRecorder>();
    m_server->ClearRequests();
    // The sample-store state is shell-wide, so it is reset here even when a test that set it stops
    // before undoing it.
    TShellState::SetSampleStore(false);
}

void tst_TfrmMerchantSettings::cleanup()
{
    m_messages.reset();
    m_app.reset();
    m_db.reset();
}

std::unique_ptr<TfrmMerchantSettings> tst_TfrmMerchantSettings::Open(int page)
{
    auto window = std::make_unique<TfrmMerchantSettings>();
    // The start page is set before show. The window is shown without exec, so the test keeps
    // driving it after Open returns.
    window->SetStartPage(page);
    window->show();
    return window;
}

void tst_TfrmMerchantSettings::SetStoredID(quint32 id)
{
    TRef<TMerchant> m = m_app->Merchant();
    m->SetID(id);
    m->Save();
}

void tst_TfrmMerchantSettings::FillComplete(TfrmMerchantSettings& w)
{
    w.edtMerchantName->setText(QStringLiteral("Flowers Tolvane"));
    w.edtAddress1->setText(QStringLiteral("27 Marigold Street"));
    w.edtCity->setText(QStringLiteral("Tolvane"));
    w.edtPostcode->setText(QStringLiteral("7316"));
    Choose(w.cmboCountries, Australia);
    // The state is chosen after the country, since choosing a country changes the state list.
    Choose(w.cmboStates, Tasmania);
    w.edtContact->setText(QStringLiteral("Maren Ashcombe"));
    w.edtPhone->setText(QStringLiteral("(03) 6555 0142"));
    w.edtEmail->setText(QStringLiteral("orders@flowers-tolvane.example"));
    w.edtWebsiteAddress->setText(QStringLiteral("https://www.flowers-tolvane.example/"));
    Choose(w.cmboCurrency, AustralianDollar);
    w.cmboLanguage->setCurrentIndex(0);
    w.edtFreightDomesticTax->setText(QStringLiteral("10"));
    w.edtFreightInternationalTax->setText(QStringLiteral("0"));
    w.edtNameOnCard->setText(QStringLiteral("M Ashcombe"));
    w.edtCardNumber->setText(QStringLiteral("4111111111111111"));
    // Good until the end of this month.
    w.cmboExpiryMonth->setCurrentIndex(QDate::currentDate().month() - 1);
    // Index 0 of the year list is the current year, as newMerchantShowsBothGroupsRequired checks.
    w.cmboExpiryYear->setCurrentIndex(0);
    // The second account's credentials, so a registration or login with them matches the double.
    w.edtUsername->setText(QStringLiteral("fernfrond"));
    w.edtNewPassword->setText(QStringLiteral("petals66"));
    w.edtNewPassword2->setText(QStringLiteral("petals66"));
}

void tst_TfrmMerchantSettings::EnterMerchantID(TfrmMerchantSettings& window, const QString& id)
{
    bool answered = false;
    // The flag shows the dialog actually appeared; if the link click opened nothing, the check
    // after it fails.
    WhenShown(QStringLiteral("TEnterRegIDForm"), [&answered, id](QWidget* w) {
        auto* dialog = static_cast<TEnterRegIDForm*>(w);
        dialog->edtRegID->setText(id);
        dialog->btnOK->click();
        answered = true;
    });
    ClickLink(window.lblKnowRegID);
    QVERIFY(answered);
}

void tst_TfrmMerchantSettings::newMerchantShowsBothGroupsRequired()
{
    // Page 2 is the secure server tab.
    auto w = Open(2);
    QCOMPARE(w->PageControl1->currentWidget(), w->tabSecureServer);
    QCOMPARE(w->PageControl1->tabText(2), LangStr(245));
    for (QCheckBox* box : {w->chkPaymentDetails, w->chkNewPassword}) {
        // With no stored ID, both groups are required: partly checked and disabled, while their
        // fields stay open.
        QCOMPARE(box->checkState(), Qt::PartiallyChecked);
        QVERIFY(!box->isEnabled());
    }
    for (QWidget* field : QList<QWidget*>{w->edtNameOnCard, w->edtCardNumber, w->cmboExpiryMonth, w->cmboExpiryYear, w->edtUsername,
                                          w->edtNewPassword, w->edtNewPassword2})
        QVERIFY2(field->isEnabled(), qPrintable(field->objectName()));
    QCOMPARE(w->btnUpdateServer->text(), LangStr(352));
    QCOMPARE(w->lblRegID->text(), LangStr(1420) + QStringLiteral(": "));
    QCOMPARE(w->lblKnowRegID->text(), LangStr(1421));
    QCOMPARE(w->edtNewPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(w->edtNewPassword2->echoMode(), QLineEdit::Password);
    // Twelve locale month names with none chosen, and sixteen years starting at the current one.
    QCOMPARE(w->cmboExpiryMonth->count(), 12);
    QCOMPARE(w->cmboExpiryMonth->itemText(0), QLocale().standaloneMonthName(1, QLocale::LongFormat));
    QCOMPARE(w->cmboExpiryMonth->currentIndex(), -1);
    QCOMPARE(w->cmboExpiryYear->count(), 16);
    QCOMPARE(w->cmboExpiryYear->itemText(0), QString::number(QDate::currentDate().year()));
    QCOMPARE(w->cmboExpiryYear->itemText(15), QString::number(QDate::currentDate().year() + 15));
    QCOMPARE(w->cmboLanguage->count(), 2);
    QVERIFY(w->cmboCountries->findData(Australia) >= 0);

    // Sending with an empty card number stops at the card number.
    FillComplete(*w);
    w->edtCardNumber->clear();
    w->btnUpdateServer->click();
    QCOMPARE(m_messages->shown.last(), qMakePair(TMessenger::Kind::Message, LangStr(1408)));
    QVERIFY(m_server->Requests().isEmpty());
}

void tst_TfrmMerchantSettings::checksShowTheirPageMessageAndFocus_data()
{
    QTest::addColumn<QStringList>("changes"); // objectName=value: a text, or a list's position
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("focus");
    // Each row gives the field changes, the page and message expected, and the widget that should
    // get the focus.
    QTest::newRow("blank business name") << QStringList{"edtMerchantName="} << 0 << 1394 << "edtMerchantName";
    // With two faults, the one met first by the checks wins.
    QTest::newRow("blank address and city: the address") << QStringList{"edtAddress1=", "edtCity="} << 0 << 1395 << "edtAddress1";
    QTest::newRow("blank phone") << QStringList{"edtPhone="} << 0 << 1400 << "edtPhone";
    QTest::newRow("e-mail without @") << QStringList{"edtEmail=orders"} << 0 << 1401 << "edtEmail";
    QTest::newRow("no currency: the country's message") << QStringList{"cmboCurrency=-1"} << 1 << 1397 << "cmboCurrency";
    QTest::newRow("freight tax not a number") << QStringList{"edtFreightDomesticTax=ten"} << 1 << 1405 << "edtFreightDomesticTax";
    QTest::newRow("blank name on card") << QStringList{"edtNameOnCard="} << 2 << 1407 << "edtNameOnCard";
    QTest::newRow("no expiry year") << QStringList{"cmboExpiryYear=-1"} << 2 << 1410 << "cmboExpiryYear";
    // In January there is no earlier month this year, so the row is left out. Otherwise index
    // month-2 is last month, because indexes count from 0: in March, month() is 3 and index 1 is
    // February.
    if (QDate::currentDate().month() > 1)
        QTest::newRow("card expired last month")
            << QStringList{QStringLiteral("cmboExpiryMonth=%1").arg(QDate::currentDate().month() - 2)} << 2 << 1411 << "cmboExpiryMonth";
    QTest::newRow("user name of 5 characters") << QStringList{"edtUsername=fernf"} << 2 << 1417 << "edtUsername";
    QTest::newRow("password of 5 characters")
        << QStringList{"edtNewPassword=petal", "edtNewPassword2=petal"} << 2 << 1412 << "edtNewPassword";
}

void tst_TfrmMerchantSettings::checksShowTheirPageMessageAndFocus()
{
    QFETCH(QStringList, changes);
    QFETCH(int, page);
    QFETCH(int, message);
    QFETCH(QString, focus);
    TRef<TMerchant> m = m_app->Merchant();
    // The flag is set first, so the last check shows that a failed check leaves it untouched.
    m->SetServerUpdated(true);
    m->Save();
    // Opened on another page than the one at fault.
    auto w = Open(page == 1 ? 2 : 1);
    FillComplete(*w);
    for (const QString& change : changes) {
        // section splits at the first '='; the value keeps everything after it, and is empty for
        // "edtMerchantName=".
        const QString name = change.section(u'=', 0, 0);
        const QString value = change.section(u'=', 1);
        // Line edits take the text and combo boxes the index, so "-1" clears a list's choice.
        if (auto* edit = w->findChild<QLineEdit*>(name))
            edit->setText(value);
        else if (auto* list = w->findChild<QComboBox*>(name))
            list->setCurrentIndex(value.toInt());
        else
            QFAIL(qPrintable(name));
    }
    w->btnUpdateServer->click();
    // Exactly one message: checking stops at the first fault.
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown.last(), qMakePair(TMessenger::Kind::Message, LangStr(message)));
    QCOMPARE(w->PageControl1->currentIndex(), page);
    QVERIFY(w->focusWidget());
    QCOMPARE(w->focusWidget()->objectName(), focus);
    // Nothing was saved or sent.
    QVERIFY(m_server->Requests().isEmpty());
    QVERIFY(ServerUpdated());
}

void tst_TfrmMerchantSettings::differentPasswordsEmptyBothFields()
{
    auto w = Open(0);
    FillComplete(*w);
    w->edtNewPassword2->setText(QStringLiteral("petals67"));
    w->btnUpdateServer->click();
    QCOMPARE(m_messages->shown.last().second, LangStr(1416));
    // The mismatch moves to page 2 even though the window opened on page 0, empties both fields
    // and focuses the first one.
    QCOMPARE(w->PageControl1->currentIndex(), 2);
    QVERIFY(w->edtNewPassword->text().isEmpty());
    QVERIFY(w->edtNewPassword2->text().isEmpty());
    QCOMPARE(w->focusWidget(), w->edtNewPassword);
    // Typed again, they pass.
    w->edtNewPassword->setText(QStringLiteral("petals66"));
    w->edtNewPassword2->setText(QStringLiteral("petals66"));
    w->btnUpdateServer->click();
    // Eight requests, as for the registration in registrationSendsTheWindowsFields.
    QCOMPARE(m_server->Requests().size(), 8);
}

void tst_TfrmMerchantSettings::typedMerchantIdIsSentAndStoredOnceAccepted()
{
    auto w = Open(2);
    FillComplete(*w);

    // Not an account number: said so, and the dialog stays.
    bool stayed = false;
    // Each wrong entry must leave the dialog up with its text selected for retyping; the loop
    // stops at the first entry that does not.
    WhenShown(QStringLiteral("TEnterRegIDForm"), [this, &stayed](QWidget* d) {
        auto* dialog = static_cast<TEnterRegIDForm*>(d);
        for (const char* wrong : {"-5", "12x"}) {
            dialog->edtRegID->setText(QLatin1StringView(wrong));
            dialog->btnOK->click();
            stayed = dialog->isVisible() && dialog->edtRegID->selectedText() == QLatin1StringView(wrong);
            if (!stayed)
                return;
        }
        QCOMPARE(m_messages->shown.last(), qMakePair(TMessenger::Kind::Warning, LangStr(1355)));
        dialog->edtRegID->setText(QStringLiteral("1234"));
        dialog->btnOK->click();
    });
    ClickLink(w->lblKnowRegID);
    QVERIFY(stayed);
    // Once accepted in the dialog, the typed ID changes the label, link and button texts, before
    // anything is sent.
    QCOMPARE(w->lblRegID->text(), LangStr(1419) + QStringLiteral("1234"));
    QCOMPARE(w->lblKnowRegID->text(), LangStr(1418));
    QCOMPARE(w->btnUpdateServer->text(), LangStr(230));
    // With an ID, the groups become optional: enabled, unticked, and their fields closed until
    // ticked.
    for (QCheckBox* box : {w->chkPaymentDetails, w->chkNewPassword}) {
        QVERIFY(box->isEnabled());
        QCOMPARE(box->checkState(), Qt::Unchecked);
    }
    QVERIFY(!w->edtCardNumber->isEnabled());
    QVERIFY(!w->edtUsername->isEnabled());
    // A closed field takes the button colour as its base.
    QCOMPARE(w->edtUsername->palette().color(QPalette::Base), w->palette().color(QPalette::Button));
    w->chkPaymentDetails->click();
    QVERIFY(w->edtCardNumber->isEnabled());
    w->chkPaymentDetails->click();
    QVERIFY(!w->edtCardNumber->isEnabled());

    // Closing asks first; Cancel brings back the stored ID and keeps the window.
    m_messages->answers = {false};
    w->btnClose1->click();
    QCOMPARE(m_messages->asked.last(), LangStr(1422));
    QVERIFY(w->isVisible());
    QCOMPARE(w->lblRegID->text(), LangStr(1420) + QStringLiteral(": "));
    QCOMPARE(w->btnUpdateServer->text(), LangStr(352));

    // OK sends under the typed ID, which the server accepts with the login.
    EnterMerchantID(*w, QStringLiteral("1234"));
    m_messages->answers = {true};
    Login(QStringLiteral("fernfrond"), QStringLiteral("petals66"));
    w->btnClose1->click();
    // The window stays open after the send.
    QVERIFY(w->isVisible());
    // Requests are filtered by page and action: exactly one settings update under the typed ID,
    // carrying the second account's user name.
    const QList<TSecureServerDouble::Request> update = m_server->Requests(QStringLiteral("UpdateRegistration.asp"), QStringLiteral("UpdateSettings"));
    QCOMPARE(update.size(), 1);
    QCOMPARE(update.first().Field("MerchantID"), QStringLiteral("1234"));
    QCOMPARE(update.first().Field("UserName"), QStringLiteral("fernfrond"));
    // Seven requests in all, one fewer than a registration.
    QCOMPARE(m_server->Requests().size(), 7);
    // Only now, after the server accepted it, is 1234 stored.
    QCOMPARE(StoredID(), 1234u);
    QVERIFY(ServerUpdated());
    QCOMPARE(m_messages->shown.last().second, LangStr(870));
    QCOMPARE(w->lblRegID->text(), LangStr(1419) + QStringLiteral("1234"));

    // Accepted: closing asks nothing more.
    const int asked = int(m_messages->asked.size());
    w->btnClose1->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(m_messages->asked.size(), asked);
    QCOMPARE(StoredID(), 1234u);
    // Nothing changed since the send: the settings are still up to date.
    QVERIFY(ServerUpdated());
}

void tst_TfrmMerchantSettings::typedMerchantIdRefusedByTheServerIsNeverStored()
{
    // Not even where the debug setting would once have stored it.
    m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("debug"), QStringLiteral("on"));
    auto w = Open(2);
    FillComplete(*w);
    EnterMerchantID(*w, QStringLiteral("1234"));
    // A wrong password, so the server refuses the first request.
    Login(QStringLiteral("fernfrond"), QStringLiteral("wrong password"));
    bool refused = false;
    WhenShown(QStringLiteral("TfrmServerMsg"), [&refused](QWidget* d) {
        refused = true;
        static_cast<TfrmServerMsg*>(d)->btnOK->click();
    });
    w->btnUpdateServer->click();
    QVERIFY(refused);
    // One request, refused; nothing further is sent.
    QCOMPARE(m_server->Requests().size(), 1);
    QCOMPARE(StoredID(), 0u);
    QVERIFY(!ServerUpdated());
    // The typed ID stays on show though it was not stored.
    QCOMPARE(w->lblRegID->text(), LangStr(1419) + QStringLiteral("1234"));

    // The window still works: closing asks, Cancel keeps it open, then it closes.
    m_messages->answers = {false};
    w->btnClose1->click();
    QVERIFY(w->isVisible());
    // The second close is expected to hide the window and still store nothing.
    w->btnClose1->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(StoredID(), 0u);
}

void tst_TfrmMerchantSettings::clearedMerchantIdIsStoredAtClosing()
{
    // With 4242 stored, the link offers to clear the ID and asks first.
    SetStoredID(4242);
    auto w = Open(2);
    QCOMPARE(w->lblRegID->text(), LangStr(1419) + QStringLiteral("4242"));
    m_messages->answers = {false};
    ClickLink(w->lblKnowRegID);
    QCOMPARE(m_messages->asked.last(), LangStr(1341));
    // Declined, the ID stays.
    QCOMPARE(w->lblRegID->text(), LangStr(1419) + QStringLiteral("4242"));

    m_messages->answers = {true};
    ClickLink(w->lblKnowRegID);
    // Once agreed, the window shows no ID and forces the password group, but the store keeps 4242
    // until closing.
    QCOMPARE(w->lblRegID->text(), LangStr(1420) + QStringLiteral(": "));
    QCOMPARE(w->lblKnowRegID->text(), LangStr(1421));
    QCOMPARE(w->chkNewPassword->checkState(), Qt::PartiallyChecked);
    QCOMPARE(StoredID(), 4242u);
    w->btnClose1->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(StoredID(), 0u);
    // Clearing the ID also marks the server out of date.
    QVERIFY(!ServerUpdated());
    // Every box unticked and every field closed behind the closed window.
    QCOMPARE(w->chkPaymentDetails->checkState(), Qt::Unchecked);
    QVERIFY(!w->edtUsername->isEnabled());
}

void tst_TfrmMerchantSettings::savingStoresWhatWasTyped()
{
    auto w = Open(0);
    FillComplete(*w);
    // The states are open for Australia before the switch to France.
    QVERIFY(w->cmboStates->isEnabled());
    w->edtFax->setText(QStringLiteral("(03) 6555 0143"));
    // A country without states empties and closes the state list.
    Choose(w->cmboCountries, France);
    QVERIFY(!w->cmboStates->isEnabled());
    QCOMPARE(w->cmboStates->currentIndex(), -1);
    // The second language, checked by its stored ID below.
    w->cmboLanguage->setCurrentIndex(1);
    w->edtFreightDomesticTax->setText(QStringLiteral("12.5"));
    w->edtFreightInternationalTax->setText(QStringLiteral("2"));
    w->chkSecureServerActive->setChecked(true);
    // Close stores without sending: the fields below reach the table, ServerUpdated stays cleared
    // and no ID is stored.
    w->btnClose1->click();
    QVERIFY(!w->isVisible());

    QCOMPARE(Stored(QStringLiteral("MerchantName")).toString(), QStringLiteral("Flowers Tolvane"));
    QCOMPARE(Stored(QStringLiteral("Address")).toString(), QStringLiteral("27 Marigold Street"));
    QCOMPARE(Stored(QStringLiteral("MerchantCity")).toString(), QStringLiteral("Tolvane"));
    QCOMPARE(Stored(QStringLiteral("MerchantZipCode")).toString(), QStringLiteral("7316"));
    QCOMPARE(Stored(QStringLiteral("CountryID")).toLongLong(), qint64(France));
    // A country without states stores StateID 0.
    QCOMPARE(Stored(QStringLiteral("StateID")).toLongLong(), 0);
    QCOMPARE(Stored(QStringLiteral("ContactName")).toString(), QStringLiteral("Maren Ashcombe"));
    QCOMPARE(Stored(QStringLiteral("Phone")).toString(), QStringLiteral("(03) 6555 0142"));
    QCOMPARE(Stored(QStringLiteral("Fax")).toString(), QStringLiteral("(03) 6555 0143"));
    QCOMPARE(Stored(QStringLiteral("EmailAddress")).toString(), QStringLiteral("orders@flowers-tolvane.example"));
    QCOMPARE(Stored(QStringLiteral("MainURL")).toString(), QStringLiteral("https://www.flowers-tolvane.example/"));
    QCOMPARE(Stored(QStringLiteral("DefaultCurrency")).toLongLong(), qint64(AustralianDollar));
    QCOMPARE(Stored(QStringLiteral("LanguageID")).toLongLong(), 1028);
    // The freight tax is stored as the typed percentage, 12.5, while the server is sent a
    // fraction: typed 10 goes out as 0.1 in registrationSendsTheWindowsFields.
    QCOMPARE(Stored(QStringLiteral("DomFreightTax")).toDouble(), 12.5);
    QCOMPARE(Stored(QStringLiteral("IntFreightTax")).toDouble(), 2.0);
    QVERIFY(Stored(QStringLiteral("SecureServerActive")).toLongLong() != 0);
    QVERIFY(!ServerUpdated());
    // Nothing of the account is stored.
    QCOMPARE(StoredID(), 0u);

    // Opened again, the window shows what was stored.
    auto again = Open(1);
    QCOMPARE(again->cmboCountries->currentData().toUInt(), France);
    QVERIFY(!again->cmboStates->isEnabled());
    QCOMPARE(again->cmboLanguage->currentIndex(), 1);
    QCOMPARE(again->edtFreightDomesticTax->text(), QStringLiteral("12.5"));
    // The card number is not stored.
    QVERIFY(again->edtCardNumber->text().isEmpty());
    QVERIFY(again->chkSecureServerActive->isChecked());
}

void tst_TfrmMerchantSettings::closingWithoutChangeKeepsServerUpdated()
{
    TRef<TMerchant> m = m_app->Merchant();
    m->SetName(QStringLiteral("Flowers Tolvane"));
    m->SetCountryID(Australia);
    m->SetStateID(Tasmania);
    m->SetTaxOnFreightDomestic(10.0);
    m->SetLanguageID(1028);
    m->SetServerUpdated(true);
    m->Save();
    // Closing without typing, from any of the three pages, must keep ServerUpdated set.
    for (int page : {0, 1, 2}) {
        auto w = Open(page);
        w->btnClose1->click();
        QVERIFY(!w->isVisible());
        QVERIFY(ServerUpdated());
    }
    // A change does count, however the window closes.
    auto w = Open(0);
    w->edtPhone->setText(QStringLiteral("(03) 6555 0199"));
    // reject saves the change just as the Close button does, and clears the flag.
    w->reject();
    QVERIFY(!w->isVisible());
    QVERIFY(!ServerUpdated());
    QCOMPARE(Stored(QStringLiteral("Phone")).toString(), QStringLiteral("(03) 6555 0199"));
}

void tst_TfrmMerchantSettings::registrationSendsTheWindowsFields()
{
    m_server->SetNextMerchantID(7001);
    auto w = Open(0);
    FillComplete(*w);
    w->btnUpdateServer->click();
    const QList<TSecureServerDouble::Request> sent = m_server->Requests();
    // Eight requests: registration first, payment details second, tax second to last and catalogue
    // last.
    QCOMPARE(sent.size(), 8);
    const TSecureServerDouble::Request& r = sent.first();
    QCOMPARE(r.Action(), QStringLiteral("RegisterClient"));
    // Registration carries ID 0 and the chosen credentials; the later steps carry the ID the
    // server assigned.
    QCOMPARE(r.Field("MerchantID"), QStringLiteral("0"));
    QCOMPARE(r.Field("MerchantName"), QStringLiteral("Flowers Tolvane"));
    QCOMPARE(r.Field("Address"), QStringLiteral("27 Marigold Street"));
    QCOMPARE(r.Field("MerchantCity"), QStringLiteral("Tolvane"));
    QCOMPARE(r.Field("StateID"), QString::number(Tasmania));
    QCOMPARE(r.Field("CountryID"), QString::number(Australia));
    QCOMPARE(r.Field("EmailAddress"), QStringLiteral("orders@flowers-tolvane.example"));
    QCOMPARE(r.Field("MainURL"), QStringLiteral("https://www.flowers-tolvane.example/"));
    QCOMPARE(r.Field("DefaultCurrency"), QString::number(AustralianDollar));
    QCOMPARE(r.Field("LanguageID"), QStringLiteral("3081"));
    QCOMPARE(r.Field("NewUserName"), QStringLiteral("fernfrond"));
    QCOMPARE(r.Field("NewPassword"), QStringLiteral("petals66"));
    QCOMPARE(r.Field("NameOnCard"), QStringLiteral("M Ashcombe"));
    QCOMPARE(r.Field("CardNumber"), QStringLiteral("4111111111111111"));
    // FillComplete picks index month()-1 and the month number is sent back, so index 2 goes out as
    // 3.
    QCOMPARE(r.Field("ExpiryMonth"), QString::number(QDate::currentDate().month()));
    QCOMPARE(r.Field("ExpiryYear"), QString::number(QDate::currentDate().year()));
    QCOMPARE(sent.at(1).Action(), QStringLiteral("UpdatePaymentDetails"));
    const TSecureServerDouble::Request& tax = sent.at(sent.size() - 2);
    QCOMPARE(tax.page, QStringLiteral("UpdateTax.asp"));
    QCOMPARE(tax.Field("MerchantID"), QStringLiteral("7001"));
    // Typed 10 is sent as the fraction 0.1.
    QCOMPARE(tax.Field("TaxFreightDomestic"), QStringLiteral("0.1"));
    QCOMPARE(sent.last().page, QStringLiteral("UpdateCatalogue.asp"));
    QCOMPARE(sent.last().Field("MerchantID"), QStringLiteral("7001"));

    QCOMPARE(StoredID(), 7001u);
    QVERIFY(ServerUpdated());
    // The registration message, filled in with the new ID.
    QCOMPARE(m_messages->shown.last(), qMakePair(TMessenger::Kind::Information, LangStr(1452).arg(7001)));
    QCOMPARE(w->lblRegID->text(), LangStr(1419) + QStringLiteral("7001"));
    QCOMPARE(w->btnUpdateServer->text(), LangStr(230));
    // After registration, the payment group is optional and unticked again.
    QCOMPARE(w->chkPaymentDetails->checkState(), Qt::Unchecked);
    QVERIFY(w->chkPaymentDetails->isEnabled());
    // The account exists with the credentials chosen in the window.
    QCOMPARE(m_server->FindAccount(7001)->userName, QStringLiteral("fernfrond"));
}

void tst_TfrmMerchantSettings::updateSendsOnlyTheGroupsTicked()
{
    SetStoredID(4242);
    auto w = Open(2);
    FillComplete(*w);
    // New credentials typed, then the group unticked again: they stay here.
    w->chkNewPassword->click();
    w->edtUsername->setText(QStringLiteral("abandoned"));
    w->edtNewPassword->setText(QStringLiteral("abandoned1"));
    w->edtNewPassword2->setText(QStringLiteral("abandoned1"));
    w->chkNewPassword->click();
    // Only the payment group is left ticked.
    w->chkPaymentDetails->click();
    QVERIFY(w->edtNameOnCard->isEnabled());
    Login(QStringLiteral("fern"), QStringLiteral("petals"));
    w->btnUpdateServer->click();
    const QList<TSecureServerDouble::Request> sent = m_server->Requests();
    QCOMPARE(sent.size(), 8);
    // With the password group unticked, the first request carries the login's credentials, not the
    // abandoned ones, and the account keeps its user name.
    QCOMPARE(sent.first().Field("NewUserName"), QStringLiteral("fern"));
    QCOMPARE(sent.first().Field("NewPassword"), QStringLiteral("petals"));
    QCOMPARE(sent.at(1).Field("NameOnCard"), QStringLiteral("M Ashcombe"));
    QCOMPARE(m_server->FindAccount(4242)->userName, QStringLiteral("fern"));
    QVERIFY(ServerUpdated());
    // No registration message for an account that had its ID.
    QCOMPARE(m_messages->shown.last().second, LangStr(870));
    // The group is unticked again after the send.
    QCOMPARE(w->chkPaymentDetails->checkState(), Qt::Unchecked);
}

void tst_TfrmMerchantSettings::sampleStoreCannotUpdateTheServer()
{
    // Reset at the end of this test, and again by init if the test stops early.
    TShellState::SetSampleStore(true);
    auto w = Open(0);
    FillComplete(*w);
    w->btnUpdateServer->click();
    // A warning, and nothing sent.
    QCOMPARE(m_messages->shown.last(), qMakePair(TMessenger::Kind::Warning, LangStr(1393)));
    QVERIFY(m_server->Requests().isEmpty());
    // With the debug setting on, it can.
    m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("debug"), QStringLiteral("on"));
    w->btnUpdateServer->click();
    // Eight requests, the full registration that a store without an ID makes.
    QCOMPARE(m_server->Requests().size(), 8);
    TShellState::SetSampleStore(false);
}

void tst_TfrmMerchantSettings::passwordReminderAsksForTheAccountShown()
{
    auto w = Open(2);
    // With no ID stored or typed, the reminder stops at a warning before any request.
    w->btnForgotPassword->click();
    QCOMPARE(m_messages->shown.last(), qMakePair(TMessenger::Kind::Warning, LangStr(1266)));
    QVERIFY(m_server->Requests().isEmpty());

    // The ID the merchant typed and confirmed, not the stored 0.
    EnterMerchantID(*w, QStringLiteral("4242"));
    w->btnForgotPassword->click();
    QCOMPARE(m_server->Requests().size(), 1);
    QCOMPARE(m_server->Requests().first().page, QStringLiteral("RememberPassword.asp"));
    QCOMPARE(m_server->Requests().first().Field("MerchantID"), QStringLiteral("4242"));
    QCOMPARE(m_messages->shown.last().second, LangStr(353));
}

void tst_TfrmMerchantSettings::taxGridAddsEditsAndRemovesTaxes()
{
    TRef<TMerchant> m = m_app->Merchant();
    // The flag is set first, so the last check shows that tax edits clear it.
    m->SetServerUpdated(true);
    m->Save();
    // The grid starts with whatever taxes the store holds, so the counts below are taken relative
    // to this one.
    const qint64 before = TTestStore::RowCount(*m_db, QStringLiteral("Taxes"));
    auto w = Open(1);
    QAbstractItemModel* grid = w->dxgridTaxes->model();
    QCOMPARE(grid->headerData(0, Qt::Horizontal).toString(), LangStr(583));
    QCOMPARE(grid->headerData(1, Qt::Horizontal).toString(), LangStr(582));
    QCOMPARE(grid->headerData(2, Qt::Horizontal).toString(), LangStr(581));
    QCOMPARE(grid->rowCount(), int(before));

    // Adds a row and puts the cursor in its first column.
    w->btnAddTax->click();
    QCOMPARE(grid->rowCount(), int(before) + 1);
    const int row = w->dxgridTaxes->currentIndex().row();
    QCOMPARE(w->dxgridTaxes->currentIndex().column(), 0);
    QVERIFY(grid->setData(grid->index(row, 0), QStringLiteral("GST")));
    QVERIFY(grid->setData(grid->index(row, 1), QStringLiteral("10")));
    // setData returns false for a refused value: "ten" brings a message, and "-1" is refused as
    // well.
    QVERIFY(!grid->setData(grid->index(row, 2), QStringLiteral("ten")));
    QCOMPARE(m_messages->shown.last().second, LangStr(5503));
    QVERIFY(!grid->setData(grid->index(row, 2), QStringLiteral("-1")));
    // Accepted cells are written to Taxes at once; International stays 0, since its cell took no
    // value.
    const qint64 id = m_db->Scalar(QStringLiteral("SELECT TaxID FROM Taxes WHERE TaxName = 'GST'")).toLongLong();
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT TaxPercentage FROM Taxes WHERE TaxID = ?1"), {id}).toDouble(), 10.0);
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT International FROM Taxes WHERE TaxID = ?1"), {id}).toDouble(), 0.0);
    QCOMPARE(grid->index(row, 1).data().toString(), QStringLiteral("10"));

    // A tax that products use stays, and says why.
    m_db->Exec(QStringLiteral("INSERT INTO Products (ProductID, CostExTax) VALUES (1, ?1)"), {id});
    w->dxgridTaxes->setCurrentIndex(grid->index(row, 0));
    m_messages->answers = {true};
    w->btnRemoveTax->click();
    QCOMPARE(m_messages->asked.last(), LangStr(5502).arg(QStringLiteral("GST")));
    QCOMPARE(m_messages->shown.last(), qMakePair(TMessenger::Kind::Error, LangStr(1280)));
    QCOMPARE(grid->rowCount(), int(before) + 1);
    m_db->Exec(QStringLiteral("DELETE FROM Products"));
    // No at the question keeps it; Yes deletes it.
    // (The store changed behind the grid's back: it shows the taxes afresh.)
    m_messages->answers = {false, true};
    w->dxgridTaxes->setCurrentIndex(grid->index(row, 0));
    w->btnRemoveTax->click();
    QCOMPARE(grid->rowCount(), int(before) + 1);
    w->dxgridTaxes->setCurrentIndex(grid->index(row, 0));
    w->btnRemoveTax->click();
    QCOMPARE(grid->rowCount(), int(before));
    // Back to the starting count, in both the grid and the table.
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("Taxes")), before);

    // The taxes changed: the server is out of date once the window closes.
    w->btnClose1->click();
    // The flag is checked after the close, since the tax edits count only once the window has
    // closed.
    QVERIFY(!ServerUpdated());
}

QTEST_MAIN(tst_TfrmMerchantSettings)
#include "tst_TfrmMerchantSettings.moc"
