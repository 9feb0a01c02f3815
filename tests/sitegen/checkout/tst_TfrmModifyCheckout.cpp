// The checkout window driven offscreen, as the main window opens it: its
// pages, the colours and the cart preview, the payment kinds and their
// frames, and what every way of closing stores.

#include "TAccountOptions.h"
#include "TApp.h"
#include "TCheckoutWindows.h"
#include "TChequeOptions.h"
#include "TCommandRegistry.h"
#include "TCreditCardOptions.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TPaymentMethods.h"
#include "TProgramFolders.h"
#include "TShellState.h"
#include "TTestStore.h"
#include "TestSupport.h"
#include "TfraFreight.h"
#include "TfraWebPageEdit.h"
#include "TfrmModifyCheckout.h"
#include "TfrmWorkFlow.h"
#include "WindowTestKit.h"

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTreeWidget>
#include <QtTest>

using namespace WindowTestKit;

// Each test gets a fresh app and store from init, opens the window through Open or the command
// registry, and checks what closing leaves in the store; cleanup tears it all down again.
class tst_TfrmModifyCheckout : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before the QApplication exists, so the browser environment is
    // prepared before any widget or web view is created.
    static void initMain() { PrepareBrowserEnvironment(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openedAtEachPage_data();
    void openedAtEachPage();
    void colourChosenReachesThePreviewAndTheResetButton();
    void eachTickedEntryShowsItsOwnFrameInChinese();
    void escapeSaves();
    void clickOnAnUntickedEntryShowsTheHelp();
    void cartTextKeepsTheFocusOnTheCartPage();
    void aRefusedFreightChargeLeavesThePaymentRows();
    void headingTypedIntoTheCartIsStored();
    void colourChosenHereReachesTheBuiltCart();
    void sampleStoreRefusesTheServerUpdate();

private:
    // The window is kept in m_window, so it outlives the test body and is destroyed in cleanup; a
    // second call destroys the earlier window first.
    TfrmModifyCheckout* Open(int page);
    // Values come back as text, so numbers are compared as strings such as "1".
    QString Stored(const QString& sql) { return m_db->Scalar(sql).toString(); }
    // Rows are read in rowid order, so the order in which a save wrote them is part of what the
    // tests check.
    QStringList PaymentRows();

    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    // The tests read the recorder's shown list to count the messages raised, and take each entry's
    // second member as the message text.
    std::unique_ptr<TMessageRecorder> m_messages;
    std::unique_ptr<TfrmModifyCheckout> m_window;
};

void tst_TfrmModifyCheckout::initTestCase()
{
    // Closing the window under test must not quit the application while later tests still have to
    // run.
    QApplication::setQuitOnLastWindowClosed(false);
    // Set once here and put back in cleanup, because one test switches the language for itself.
    TGlobalResourceManager::Instance().SetLanguage(3081);
    // Without this registration, TCommandRegistry::Open could not find the checkout window by its
    // name.
    TCheckoutWindows::RegisterCheckoutWindows();
}

void tst_TfrmModifyCheckout::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    // Each test gets its own store folder, so saves in one test never reach another.
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("WebSites/Fern")));
    m_db->Exec(QStringLiteral("DELETE FROM PaymentMethods"));
    // The cheque row is inserted before the account row; the tests then see whether a save
    // rewrites them with the account row first.
    m_db->Exec(QStringLiteral("INSERT INTO PaymentMethods (Method, Instruction, IsActive) VALUES (4, 'Cheques to Fern', 1), "
                              "(3, 'On account', 1)"));
    // The background is stored without a leading '#' and the other colours with one, so both forms
    // are exercised. ServerUpdated starts at 1, so a test can see whether a close clears it.
    m_db->Exec(QStringLiteral("UPDATE MerchantSettings SET ChkoutBkColor = 'ffffe1', TitleColor = '#000080', "
                              "TitleFontColor = '#ffffff', CellColor = '#c0c0c0', CellFontColor = '#000000', "
                              "DetailedMercDesc = 'Flowers', DefaultFreightMode = 1, ServerUpdated = 1"));
    // The SQL above goes round the app's objects, so its payment methods and merchant are reloaded
    // before any window reads them.
    m_app->PaymentMethods()->Refresh();
    m_app->Merchant()->Rebind(m_app->Merchant()->DataSetPtr());
    m_messages = std::make_unique<TMessageRecorder>();
}

void tst_TfrmModifyCheckout::cleanup()
{
    // Teardown runs from the window outward to the store, the reverse of the order in which init
    // and Open build them.
    m_window.reset();
    m_messages.reset();
    m_app.reset();
    m_db.reset();
    TGlobalResourceManager::Instance().SetLanguage(3081);
}

TfrmModifyCheckout* tst_TfrmModifyCheckout::Open(int page)
{
    m_window = std::make_unique<TfrmModifyCheckout>();
    // The page is chosen before show, so the window first appears at that page.
    m_window->ShowPage(page);
    m_window->show();
    // Lets the show and any pending layout run before the caller starts checking widgets.
    QCoreApplication::processEvents();
    return m_window.get();
}

QStringList tst_TfrmModifyCheckout::PaymentRows()
{
    // In SQLite, concatenating a NULL yields NULL. IFNULL keeps a row without instructions
    // readable, for example "1||1" rather than a null value.
    return TTestStore::Column(*m_db, QStringLiteral("SELECT Method || '|' || IFNULL(Instruction, '') || '|' || IsActive "
                                                    "FROM PaymentMethods ORDER BY rowid"));
}

void tst_TfrmModifyCheckout::openedAtEachPage_data()
{
    // Each page index is paired with the object name of the page it should show. Index 4 is the
    // freight page, reachable although the tab bar has only four tabs.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("pageName");
    QTest::newRow("cart") << 0 << "tsCart";
    QTest::newRow("payment") << 1 << "tsPayment";
    QTest::newRow("checkout") << 2 << "tsCheckout";
    QTest::newRow("completion") << 3 << "tsWorkflow";
    QTest::newRow("freight, which has no tab") << 4 << "tsFreight";
}

void tst_TfrmModifyCheckout::openedAtEachPage()
{
    QFETCH(int, page);
    QFETCH(QString, pageName);
    // Makes sure the hook really ran; if the window never appeared, the checks inside it would be
    // skipped silently.
    bool shown = false;
    // The checks and the closing click run inside this hook, while the window is showing; what the
    // close stored is checked after the registry's Open returns.
    WhenShown(QStringLiteral("TfrmModifyCheckout"), [&](QWidget* w) {
        shown = true;
        auto* pages = Find<QStackedWidget>(w, "PageControl1");
        QCOMPARE(pages->currentWidget()->objectName(), pageName);
        QCOMPARE(Find<QTabBar>(w, "tabPages")->count(), 4);
        QCOMPARE(w->windowTitle(), LangStr(1235));
        // The update button everywhere but on the cart page.
        QCOMPARE(Find<QPushButton>(w, "btnUpdateServer")->isVisible(), page != 0);
        // The reset button stays hidden while the colours are the stored ones.
        QVERIFY(!Find<QPushButton>(w, "btnDefaultColors")->isVisible());
        Find<QPushButton>(w, "btnClose1")->click();
    });
    QVERIFY(TCommandRegistry::Instance().Open(QString::fromLatin1(WindowNames::ModifyCheckout), nullptr, page));
    QVERIFY(shown);
    // Closing with nothing changed leaves the server's flag alone; the rows
    // are written again, in their order.
    QCOMPARE(Stored(QStringLiteral("SELECT ServerUpdated FROM MerchantSettings")), QStringLiteral("1"));
    // The cheque row was inserted first, yet after the close the account row comes first, as the
    // save writes them.
    QCOMPARE(PaymentRows(), QStringList({"3|On account|1", "4|Cheques to Fern|1"}));
}

void tst_TfrmModifyCheckout::colourChosenReachesThePreviewAndTheResetButton()
{
    TfrmModifyCheckout* w = Open(0);
    // The title colour '#000080' from the store is what the preview shows before anything is
    // chosen.
    QVERIFY(w->PreviewHtml().contains(QStringLiteral("bgcolor=\"#000080\"")));
    QVERIFY(!w->btnDefaultColors->isVisible());
    QVERIFY(!w->btnUpdateServer->isVisible());
    // The hook answers the colour dialog the title button opens, choosing 8a1c3c and accepting.
    WhenShown(QStringLiteral("ColorDialog1"), [](QWidget* d) {
        auto* dialog = static_cast<QColorDialog*>(d);
        dialog->setCurrentColor(QColor(0x8a, 0x1c, 0x3c));
        dialog->accept();
    });
    w->btnTitleColor->click();
    QVERIFY(w->PreviewHtml().contains(QStringLiteral("bgcolor=\"#8a1c3c\"")));
    // A chosen colour must not pick up a second '#' in the preview's HTML.
    QVERIFY(!w->PreviewHtml().contains(QStringLiteral("##")));
    QVERIFY(w->btnDefaultColors->isVisible());
    // Dark: the button's text turns white.
    QVERIFY(w->btnTitleColor->styleSheet().contains(QStringLiteral("color: #ffffff")));

    // Resetting brings back the stored colours and hides the button again.
    w->btnDefaultColors->click();
    QVERIFY(!w->btnDefaultColors->isVisible());
    QVERIFY(w->PreviewHtml().contains(QStringLiteral("bgcolor=\"#000080\"")));
    w->btnClose1->click();
    QVERIFY(!w->isVisible());
    // After the reset, closing writes the colours exactly as they were stored, the background
    // still without its '#'.
    QCOMPARE(Stored(QStringLiteral("SELECT TitleColor || ' ' || ChkoutBkColor FROM MerchantSettings")),
             QStringLiteral("#000080 ffffe1"));
}

void tst_TfrmModifyCheckout::eachTickedEntryShowsItsOwnFrameInChinese()
{
    TGlobalResourceManager::Instance().SetLanguage(1028);
    // Guards that the language really changed, so the entry matching LangStr(1268) below shows
    // that the list uses the translated text.
    QVERIFY(LangStr(1268) != QStringLiteral("Credit Card"));
    TfrmModifyCheckout* w = Open(1);
    // Stack index 0 is what shows while no ticked entry is selected.
    QCOMPARE(w->ntMethodOptions->currentIndex(), 0);
    QTreeWidget* list = w->lstMethods;
    QCOMPARE(list->topLevelItem(0)->text(0), LangStr(1268));
    // Cheque (1) and account (4) are ticked; money order (2) is not.
    list->setCurrentItem(list->topLevelItem(1));
    QCOMPARE(w->ntMethodOptions->currentWidget(), static_cast<QWidget*>(w->ChequeOptions));
    QCOMPARE(w->ChequeOptions->Instructions(), QStringLiteral("Cheques to Fern"));
    list->setCurrentItem(list->topLevelItem(4));
    QCOMPARE(w->ntMethodOptions->currentWidget(), static_cast<QWidget*>(w->AccountOptions));
    // Selecting an unticked entry falls back to index 0 rather than showing that kind's frame.
    list->setCurrentItem(list->topLevelItem(2));
    QCOMPARE(w->ntMethodOptions->currentIndex(), 0);
    // Ticking the credit card shows its frame, with manual processing chosen.
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    list->setCurrentItem(list->topLevelItem(0));
    QCOMPARE(w->ntMethodOptions->currentWidget(), static_cast<QWidget*>(w->CreditCardOptions));
    w->btnClose1->click();
    // The newly ticked card is stored as method 1 with no instructions, active, and is written
    // ahead of the other rows.
    QCOMPARE(PaymentRows(), QStringList({"1||1", "3|On account|1", "4|Cheques to Fern|1"}));
    // Any change clears the server flag on close.
    QCOMPARE(Stored(QStringLiteral("SELECT ServerUpdated FROM MerchantSettings")), QStringLiteral("0"));
}

void tst_TfrmModifyCheckout::clickOnAnUntickedEntryShowsTheHelp()
{
    TfrmModifyCheckout* w = Open(1);
    QTreeWidget* list = w->lstMethods;
    // On the entry's text, not its box: a click there ticks nothing.
    auto click = [list](int row) {
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.center().x(), r.center().y()));
    };
    // Cheque (1) is ticked; money order (2) is not.
    click(1);
    QCOMPARE(list->currentItem(), list->topLevelItem(1));
    QCOMPARE(w->ntMethodOptions->currentWidget(), static_cast<QWidget*>(w->ChequeOptions));
    click(2);
    QCOMPARE(list->topLevelItem(2)->checkState(0), Qt::Unchecked);
    // A click on an unticked entry leaves nothing selected; the stack and the help label show
    // instead.
    QCOMPARE(list->currentItem(), static_cast<QTreeWidgetItem*>(nullptr));
    QCOMPARE(w->ntMethodOptions->currentIndex(), 0);
    QCOMPARE(w->lblHelp->text(), LangStr(5891));
    click(1);
    QCOMPARE(w->ntMethodOptions->currentWidget(), static_cast<QWidget*>(w->ChequeOptions));
    w->btnClose1->click();
    // Nothing was changed, so both original rows are still there after closing.
    QCOMPARE(PaymentRows().size(), 2);
}

void tst_TfrmModifyCheckout::cartTextKeepsTheFocusOnTheCartPage()
{
    TfrmModifyCheckout* w = Open(0);
    // The web editor must finish loading before its focus behaviour can be checked.
    QVERIFY(w->wpeCartDesc->WaitUntilReady());
    // Offscreen focus changes only take effect once the window is active, so the test waits for
    // that.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->btnClose1->setFocus();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->btnClose1));
    // What the browser tells of its commands brings the focus to the cart text.
    w->wpeCartDesc->WebBrowser1CommandStateChange();
    // The focus may land inside the editor's child view or on the editor itself.
    QVERIFY(w->wpeCartDesc->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == w->wpeCartDesc);
    // On another page it stays where the merchant put it.
    w->ShowPage(1);
    w->btnClose1->setFocus();
    w->wpeCartDesc->WebBrowser1CommandStateChange();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->btnClose1));
    w->btnClose1->click();
}

void tst_TfrmModifyCheckout::escapeSaves()
{
    TfrmModifyCheckout* w = Open(2);
    w->txtMerchantDescription->setPlainText(QStringLiteral("Fern & Frond, since 1990"));
    w->lstMethods->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    // Escape leaves the dialog with an accepted result and saves, as the checks below show.
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(Stored(QStringLiteral("SELECT DetailedMercDesc FROM MerchantSettings")),
             QStringLiteral("Fern & Frond, since 1990"));
    // The unticked cheque goes, and its instructions with it.
    QCOMPARE(PaymentRows(), QStringList({"3|On account|1"}));
}

void tst_TfrmModifyCheckout::aRefusedFreightChargeLeavesThePaymentRows()
{
    // The window opens on the freight page, where an unparseable charge is typed in below.
    TfrmModifyCheckout* w = Open(4);
    w->txtMerchantDescription->setPlainText(QStringLiteral("Changed"));
    w->lstMethods->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    w->fraFreight1->edtInitialFreightCharge->setText(QStringLiteral("ten dollars"));
    // The close is made from the payment page, so the test can see the window switch back to the
    // freight page.
    w->tabPages->setCurrentIndex(TfrmModifyCheckout::PaymentPage);
    QCOMPARE(w->CurrentPage(), int(TfrmModifyCheckout::PaymentPage));
    // The bad charge refuses the close: the window stays open on the freight page, one message is
    // shown, and nothing at all is stored.
    w->btnClose1->click();
    QVERIFY(w->isVisible());
    QCOMPARE(w->CurrentPage(), int(TfrmModifyCheckout::FreightPage));
    QCOMPARE(m_messages->shown.size(), 1);
    // The rows keep their original inserted order, cheque first, so this close has not rewritten
    // them.
    QCOMPARE(PaymentRows(), QStringList({"4|Cheques to Fern|1", "3|On account|1"}));
    QCOMPARE(Stored(QStringLiteral("SELECT DetailedMercDesc || ' ' || ServerUpdated FROM MerchantSettings")),
             QStringLiteral("Flowers 1"));

    // Mended, the same close stores everything.
    w->fraFreight1->edtInitialFreightCharge->setText(QStringLiteral("10"));
    w->btnClose1->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(PaymentRows(), QStringList({"3|On account|1"}));
    QCOMPARE(Stored(QStringLiteral("SELECT DetailedMercDesc || ' ' || ServerUpdated FROM MerchantSettings")),
             QStringLiteral("Changed 0"));
}

void tst_TfrmModifyCheckout::headingTypedIntoTheCartIsStored()
{
    TfrmModifyCheckout* w = Open(0);
    QVERIFY(w->wpeCartDesc->WaitUntilReady());
    // The script replaces the contents of the heading element 'odiv'. The trailing true gives the
    // script a result value.
    w->wpeCartDesc->RunScript(QStringLiteral("document.getElementById('odiv').innerHTML = 'Your <b>flowers</b>'; true"));
    w->btnClose1->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(Stored(QStringLiteral("SELECT CartTitleText FROM MerchantSettings")), QStringLiteral("Your <b>flowers</b>"));

    // A page without the heading's element keeps the stored heading.
    m_window.reset();
    w = Open(0);
    QVERIFY(w->wpeCartDesc->WaitUntilReady());
    // The replacement page has no 'odiv' element, so no heading can be read back from it.
    w->wpeCartDesc->SetFirstText(QStringLiteral("<p>A cart without its heading</p>"));
    // Waits again because the new content reloads the editor.
    QVERIFY(w->wpeCartDesc->WaitUntilReady());
    w->btnClose1->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(Stored(QStringLiteral("SELECT CartTitleText FROM MerchantSettings")), QStringLiteral("Your <b>flowers</b>"));
}

void tst_TfrmModifyCheckout::sampleStoreRefusesTheServerUpdate()
{
    TShellState::SetSampleStore(true);
    TfrmModifyCheckout* w = Open(2);
    w->txtMerchantDescription->setPlainText(QStringLiteral("Changed"));
    QVERIFY(w->btnUpdateServer->isVisible());
    w->btnUpdateServer->click();
    // The flag is cleared before any check, so a failing comparison cannot leave the next tests
    // running as the sample store.
    TShellState::SetSampleStore(false);
    QCOMPARE(m_messages->shown.size(), 1);
    // The one message shown is the refusal text.
    QCOMPARE(m_messages->shown.constFirst().second, LangStr(729));
    QVERIFY(w->isVisible());
    // Only closing saves then.
    QCOMPARE(Stored(QStringLiteral("SELECT DetailedMercDesc FROM MerchantSettings")), QStringLiteral("Flowers"));
    w->btnClose1->click();
    QCOMPARE(Stored(QStringLiteral("SELECT DetailedMercDesc FROM MerchantSettings")), QStringLiteral("Changed"));
}

void tst_TfrmModifyCheckout::colourChosenHereReachesTheBuiltCart()
{
    // The sample shop, its cart coloured here and then built by a script.
    m_app.reset();
    m_db.reset();
    TProgramFolders::Seed();
    const QString website = m_env.NewFolder(QStringLiteral("WebSites/Sample"));
    QVERIFY(TTestStore::CopySample(website));
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    // Opens the copied database, which must already exist.
    m_app->SetDatabase(TDatabase::Open(website + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting));
    QVERIFY(m_app->IsOpen());
    TfrmModifyCheckout* w = Open(0);
    WhenShown(QStringLiteral("ColorDialog1"), [](QWidget* d) {
        auto* dialog = static_cast<QColorDialog*>(d);
        dialog->setCurrentColor(QColor(0x00, 0x00, 0x80));
        dialog->accept();
    });
    w->btnTitleColor->click();
    w->btnClose1->click();
    QVERIFY(!w->isVisible());
    // The window and app are released before the command-line build reads the same store.
    m_window.reset();
    m_app.reset();

    const QString out = m_env.NewFolder(QStringLiteral("shop")) + u'/';
    QProcess cli;
    // QUORVIS_CLI supplies the path of the command-line program; the build writes its site into
    // the out folder.
    cli.start(QStringLiteral(QUORVIS_CLI), {QStringLiteral("build"), website, QStringLiteral("--out"), out});
    // Allows the build up to two minutes.
    QVERIFY(cli.waitForFinished(120000));
    // The build's error output becomes the failure message.
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    QFile cart(out + QStringLiteral("viewcart.htm"));
    QVERIFY(cart.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(cart.readAll());
    // The built cart carries the chosen title colour with exactly one '#'.
    QVERIFY(page.contains(QStringLiteral("titleColor: \"#000080\"")));
    QVERIFY(!page.contains(QStringLiteral("##")));
}

QTEST_MAIN(tst_TfrmModifyCheckout)
#include "tst_TfrmModifyCheckout.moc"
