// The order completion actions as the merchant edits them: the list frame and
// its action dialog driven offscreen, and what they store reaching the test
// double of the secure server through quorvis-cli send-settings.

#include "CliRunner.h"
#include "TGlobalResourceManager.h"
#include "TSecureServerDouble.h"
#include "TSelectActionForm.h"
#include "TTestStore.h"
#include "TWorkFlows.h"
#include "TestSupport.h"
#include "TfrmWorkFlow.h"
#include "WindowTestKit.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace WindowTestKit;

// Receives the addresses the program asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public slots:
    // Named "Open" because setUrlHandler looks the slot up by that string; each URL is kept as
    // text so the test can compare plain string lists.
    void Open(const QUrl& url) { opened.append(url.toString()); }

public:
    // Every URL handed over, in arrival order; an empty list means nothing was opened.
    QStringList opened;
};

// Each test gets a fresh app, store and message recorder from init and loses them in cleanup; a
// test that needs the list frame opens it itself through OpenFrame.
class tst_WorkFlowWindows : public QObject
{
    Q_OBJECT

private slots:
    // Turns off quitting on the last closed window, so closing the frame or a dialog does not end
    // the test program's application.
    void initTestCase();
    void init();
    void cleanup();

    void emptyTableListsNothingAndAddNumbersFromOne();
    void fieldsOfEachActionAndTheirRefusals_data();
    void fieldsOfEachActionAndTheirRefusals();
    void changingTwoToThreeKeepsAddressAndSubject();
    void actionOutsideOneToFourListsAsAReceipt();
    void deleteAsksAndSelectsTheTopRow();
    void doubtfulNotificationAddressIsKeptOnlyWhenConfirmed();
    void linkLabelOpensOnlyWebAddresses();
    void actionsMadeHereReachTheServerThroughTheCli();

private:
    TfrmWorkFlow* OpenFrame();
    // Clicks the button, and runs `fill` on the action dialog it opens; fill
    // ends by closing the dialog.
    void WithDialog(QPushButton* button, const std::function<void(TSelectActionForm*)>& fill);
    static void Fill(TSelectActionForm* dialog, const QString& name, const QString& text);
    QStringList Stored();

    TTestEnvironment m_env;
    QString m_site;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    std::unique_ptr<TMessageRecorder> m_messages;
    std::unique_ptr<TfrmWorkFlow> m_frame;
};

void tst_WorkFlowWindows::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    // The store every test attaches to and that the CLI is later pointed at.
    m_site = m_env.Home() + QStringLiteral("/WebSites/Fern");
}

void tst_WorkFlowWindows::init()
{
    // A new app per test reads the environment's settings file; the store is attached to that app
    // and site, so nothing carries over between tests except what the store file itself keeps.
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_db = TTestStore::Attach(*m_app, m_site);
    m_messages = std::make_unique<TMessageRecorder>();
}

void tst_WorkFlowWindows::cleanup()
{
    // The frame goes first, then the recorder, the app and the store; a test that already reset
    // some of them leaves null pointers here, and resetting those does nothing.
    m_frame.reset();
    m_messages.reset();
    m_app.reset();
    m_db.reset();
}

TfrmWorkFlow* tst_WorkFlowWindows::OpenFrame()
{
    // Replaces any frame opened earlier in the same test; the frame is shown before Load fills it,
    // and the returned pointer stays owned by m_frame.
    m_frame = std::make_unique<TfrmWorkFlow>();
    m_frame->show();
    m_frame->Load();
    return m_frame.get();
}

void tst_WorkFlowWindows::WithDialog(QPushButton* button, const std::function<void(TSelectActionForm*)>& fill)
{
    bool shown = false;
    // The handler is registered before the click so it is in place when the dialog appears.
    WhenShown(QStringLiteral("TSelectActionForm"), [&](QWidget* w) {
        shown = true;
        auto* dialog = static_cast<TSelectActionForm*>(w);
        fill(dialog);
        // A refused entry leaves the dialog open after OK; rejecting it here closes it so the
        // click can finish, and it adds nothing to the store.
        if (dialog->isVisible())
            dialog->reject();
    });
    button->click();
    // Fails the test when the button opened no action dialog at all.
    QVERIFY(shown);
}

void tst_WorkFlowWindows::Fill(TSelectActionForm* dialog, const QString& name, const QString& text)
{
    // Fields are found by object name; a missing name fails with that name as the message, and any
    // field that is not a QLineEdit is taken to be a QPlainTextEdit.
    QWidget* field = dialog->findChild<QWidget*>(name);
    QVERIFY2(field, qPrintable(name));
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setText(text);
    else
        static_cast<QPlainTextEdit*>(field)->setPlainText(text);
}

QStringList tst_WorkFlowWindows::Stored()
{
    // One string per Workflow row in insertion order, NULLs as empty text: "1|1|Your
    // order|Thanks||" is id 1, action 1, subject, message, no WhoEmail, no WebPage.
    return TTestStore::Column(*m_db, QStringLiteral("SELECT WorkflowID || '|' || Action || '|' || IFNULL(Subject, '') "
                                                    "|| '|' || IFNULL(Message, '') || '|' || IFNULL(WhoEmail, '') || '|' "
                                                    "|| IFNULL(WebPage, '') FROM Workflow ORDER BY rowid"));
}

void tst_WorkFlowWindows::emptyTableListsNothingAndAddNumbersFromOne()
{
    TfrmWorkFlow* frame = OpenFrame();
    QCOMPARE(frame->lstWorkFlow->topLevelItemCount(), 0);
    QCOMPARE(frame->lstWorkFlow->columnCount(), 2);
    QVERIFY(frame->btnAdd->isEnabled());
    QVERIFY(!frame->btnEdit->isEnabled());
    QVERIFY(!frame->btnDelete->isEnabled());

    // A new dialog starts on the first action with page 0 and its help text.
    WithDialog(frame->btnAdd, [](TSelectActionForm* d) {
        QCOMPARE(d->windowTitle(), LangStr(5849));
        QVERIFY(d->rbActions[0]->isChecked());
        QCOMPARE(d->pgcActions->currentIndex(), 0);
        QCOMPARE(d->memHelp->toPlainText(), LangStr(1432));
        Fill(d, "edtReceiptSubject", "Your order at Fern & Frond");
        Fill(d, "edtReceiptMessage", "Thank you!");
        d->btnOK->click();
    });
    // The first action on an empty table gets id 1, action 1, and one WorkFlowsGen row appears
    // alongside it.
    QCOMPARE(Stored(), QStringList({"1|1|Your order at Fern & Frond|Thank you!||"}));
    QCOMPARE(TTestStore::Rows(*m_db, QStringLiteral("SELECT WorkFlowID FROM WorkFlowsGen")), 1);
    QCOMPARE(frame->lstWorkFlow->topLevelItemCount(), 1);
    QTreeWidgetItem* row = frame->lstWorkFlow->topLevelItem(0);
    QVERIFY(row->isSelected());
    QCOMPARE(row->data(0, TfrmWorkFlow::IdRole).toLongLong(), 1);
    // The summary puts the subject in brackets before the message, drawn in the dark blue checked
    // just below.
    QCOMPARE(row->text(1), QStringLiteral("- [Your order at Fern & Frond] Thank you!"));
    QCOMPARE(row->foreground(1).color(), QColor(0x00, 0x00, 0x80));
    QVERIFY(frame->btnEdit->isEnabled());
    QVERIFY(frame->btnDelete->isEnabled());

    // Cancel adds nothing.
    WithDialog(frame->btnAdd, [](TSelectActionForm* d) { d->btnCancel->click(); });
    QCOMPARE(Stored().size(), 1);
}

void tst_WorkFlowWindows::fieldsOfEachActionAndTheirRefusals_data()
{
    // The page is the index of the action radio button; the stored action is page plus one, and
    // refusal holds the LangStr id of the expected message, 0 meaning the entry is accepted.
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("fields"); // name, text, name, text...
    QTest::addColumn<int>("refusal");        // 0: stored
    QTest::addColumn<QString>("stored");     // Action|Subject|Message|WhoEmail|WebPage
    QTest::addColumn<QString>("summary");

    const QStringList receipt{"edtReceiptSubject", "Your order", "edtReceiptMessage", "Thanks\nFern"};
    const QStringList notice{"edtEmailAddress", "orders@fern.example", "edtSubjectElse", "New order", "edtMessageElse",
                             "Look at the orders"};
    const QStringList message{"edtMessageDisplay", "We post within a day."};
    const QStringList link{"edtDescription", "Delivery times", "edtWebAddress", "https://fern.example/delivery.htm"};

    // The newline in the message is stored as typed but shown as a space in the summary:
    // "Thanks\nFern" lists as "Thanks Fern".
    QTest::newRow("receipt") << 0 << receipt << 0 << "1|Your order|Thanks\nFern||" << "- [Your order] Thanks Fern";
    QTest::newRow("notification") << 1 << notice << 0 << "2|New order|Look at the orders|orders@fern.example|"
                                  << "- " + LangStr(1019) + ": orders@fern.example. [New order] Look at the orders";
    QTest::newRow("message") << 2 << message << 0 << "3||We post within a day.||" << "- We post within a day.";
    QTest::newRow("link") << 3 << link << 0 << "4|Delivery times|||https://fern.example/delivery.htm"
                          << "- [Delivery times] https://fern.example/delivery.htm";

    // Each required field left blank, or holding blanks only.
    auto blanked = [](QStringList fields, int index) {
        // The index counts name/text pairs, so index*2+1 is that pair's text: blanked(notice, 1)
        // replaces "New order"; spaces and a tab must count as empty.
        fields[index * 2 + 1] = QStringLiteral("  \t ");
        return fields;
    };
    QTest::newRow("receipt without subject") << 0 << blanked(receipt, 0) << 1354 << "" << "";
    QTest::newRow("receipt without message") << 0 << blanked(receipt, 1) << 1354 << "" << "";
    QTest::newRow("notification without address") << 1 << blanked(notice, 0) << 1354 << "" << "";
    QTest::newRow("notification without subject") << 1 << blanked(notice, 1) << 1354 << "" << "";
    QTest::newRow("notification without message") << 1 << blanked(notice, 2) << 1354 << "" << "";
    QTest::newRow("message without message") << 2 << blanked(message, 0) << 1354 << "" << "";
    QTest::newRow("link without text") << 3 << blanked(link, 0) << 1354 << "" << "";
    QTest::newRow("link without address") << 3 << blanked(link, 1) << 1354 << "" << "";
    // Filled, but against the rules of the record.
    QStringList script = link;
    // Index 3 is the text of the second pair, the web address.
    script[3] = QStringLiteral("javascript:alert(document.cookie)");
    QTest::newRow("link to a script") << 3 << script << 5845 << "" << "";
    QStringList noScheme = link;
    noScheme[3] = QStringLiteral("fern.example/delivery.htm");
    QTest::newRow("link without http") << 3 << noScheme << 5845 << "" << "";
}

void tst_WorkFlowWindows::fieldsOfEachActionAndTheirRefusals()
{
    QFETCH(int, page);
    QFETCH(QStringList, fields);
    QFETCH(int, refusal);
    QFETCH(QString, stored);
    QFETCH(QString, summary);

    TfrmWorkFlow* frame = OpenFrame();
    bool stayedOpen = false;
    WithDialog(frame->btnAdd, [&](TSelectActionForm* d) {
        // The radio button is clicked as a user would; the page and help text must then follow it.
        d->rbActions[page]->click();
        QCOMPARE(d->pgcActions->currentIndex(), page);
        // Help text ids step with the page: page 2 expects LangStr(1434).
        QCOMPARE(d->memHelp->toPlainText(), LangStr(1432 + page));
        // The i + 1 bound keeps a name without a following text from being read.
        for (int i = 0; i + 1 < fields.size(); i += 2)
            Fill(d, fields.at(i), fields.at(i + 1));
        d->btnOK->click();
        // Read right after OK: an accepted entry closes the dialog, a refused one stays visible.
        stayedOpen = d->isVisible();
    });
    if (refusal == 0) {
        QVERIFY(!stayedOpen);
        QVERIFY2(m_messages->shown.isEmpty(), qPrintable(m_messages->shown.value(0).second));
        QCOMPARE(Stored(), QStringList({QStringLiteral("1|") + stored}));
        QTreeWidgetItem* row = frame->lstWorkFlow->topLevelItem(0);
        // The type column depends on the page: page 1 shows LangStr(1020), page 0 shows
        // LangStr(1021).
        QCOMPARE(row->text(0), LangStr(QList<int>{1021, 1020, 1022, 1023}.at(page)));
        QCOMPARE(row->text(1), summary);
        QCOMPARE(row->data(0, TfrmWorkFlow::ImageRole).toInt(), page);
    } else {
        QVERIFY(stayedOpen);
        QCOMPARE(m_messages->shown.size(), 1);
        // Only the 5845 message takes an argument, the refused web address at index 3.
        const QString expected = refusal == 5845 ? LangStr(5845).arg(fields.at(3)) : LangStr(refusal);
        QCOMPARE(m_messages->shown.constFirst().second, expected);
        QCOMPARE(Stored(), QStringList());
        QCOMPARE(frame->lstWorkFlow->topLevelItemCount(), 0);
    }
}

void tst_WorkFlowWindows::changingTwoToThreeKeepsAddressAndSubject()
{
    TfrmWorkFlow* frame = OpenFrame();
    WithDialog(frame->btnAdd, [](TSelectActionForm* d) {
        d->rbActions[1]->click();
        Fill(d, "edtEmailAddress", "orders@fern.example");
        Fill(d, "edtSubjectElse", "New order");
        Fill(d, "edtMessageElse", "Look at the orders");
        d->btnOK->click();
    });
    WithDialog(frame->btnEdit, [](TSelectActionForm* d) {
        // Only the fields of the stored action are filled.
        QVERIFY(d->rbActions[1]->isChecked());
        QCOMPARE(d->edtEmailAddress->text(), QStringLiteral("orders@fern.example"));
        // The receipt subject field stays empty even though the record has a subject, since only
        // the stored action's fields are filled.
        QCOMPARE(d->edtReceiptSubject->text(), QString());
        d->rbActions[2]->click();
        Fill(d, "edtMessageDisplay", "Thank you for your order.");
        d->btnOK->click();
    });
    QCOMPARE(Stored(), QStringList({"1|3|New order|Thank you for your order.|orders@fern.example|"}));
    QTreeWidgetItem* row = frame->lstWorkFlow->topLevelItem(0);
    QCOMPARE(row->text(0), LangStr(1022));
    QCOMPARE(row->text(1), QStringLiteral("- Thank you for your order."));
    QCOMPARE(row->data(0, TfrmWorkFlow::ImageRole).toInt(), 2);
}

void tst_WorkFlowWindows::actionOutsideOneToFourListsAsAReceipt()
{
    // Written by another program after the store was opened.
    m_db->Exec(QStringLiteral("INSERT INTO Workflow (WorkflowID, Action, Subject, Message, Mode) VALUES "
                              "(5, 9, 'Old', 'Kept', 0), (6, 3, NULL, 'Hello', 0)"));
    TfrmWorkFlow* frame = OpenFrame();
    QCOMPARE(frame->lstWorkFlow->topLevelItemCount(), 2);
    QTreeWidgetItem* odd = frame->lstWorkFlow->topLevelItem(0);
    // The first row of the list is selected on load.
    QVERIFY(odd->isSelected());
    // Action 9 is listed with the receipt's label and image 0.
    QCOMPARE(odd->text(0), LangStr(1021));
    QCOMPARE(odd->text(1), QStringLiteral("- [Old] Kept"));
    QCOMPARE(odd->data(0, TfrmWorkFlow::ImageRole).toInt(), 0);
    // Row 6 with action 3 gets image 2, one less than its action.
    QCOMPARE(frame->lstWorkFlow->topLevelItem(1)->data(0, TfrmWorkFlow::ImageRole).toInt(), 2);

    WithDialog(frame->btnEdit, [](TSelectActionForm* d) {
        QVERIFY(d->rbActions[0]->isChecked());
        QCOMPARE(d->edtReceiptSubject->text(), QStringLiteral("Old"));
        QCOMPARE(d->edtReceiptMessage->toPlainText(), QStringLiteral("Kept"));
        d->btnOK->click();
    });
    // Saved as the action it was shown as.
    QCOMPARE(Stored().constFirst(), QStringLiteral("5|1|Old|Kept||"));
    // A new action is numbered after both.
    WithDialog(frame->btnAdd, [](TSelectActionForm* d) {
        d->rbActions[2]->click();
        Fill(d, "edtMessageDisplay", "Bye");
        d->btnOK->click();
    });
    // The new id is one past the highest id, 6, not the row count plus one.
    QCOMPARE(Stored().constLast(), QStringLiteral("7|3||Bye||"));
}

void tst_WorkFlowWindows::deleteAsksAndSelectsTheTopRow()
{
    m_db->Exec(QStringLiteral("INSERT INTO Workflow (WorkflowID, Action, Message, Mode) VALUES "
                              "(1, 3, 'One', 0), (2, 3, 'Two', 0), (3, 3, 'Three', 0)"));
    TfrmWorkFlow* frame = OpenFrame();
    QTreeWidgetItem* last = frame->lstWorkFlow->topLevelItem(2);
    frame->lstWorkFlow->setCurrentItem(last);
    // A "no" answer still records the question but removes nothing.
    m_messages->answer = false;
    frame->btnDelete->click();
    QCOMPARE(m_messages->asked, QStringList({LangStr(1337)}));
    QCOMPARE(frame->lstWorkFlow->topLevelItemCount(), 3);
    QCOMPARE(Stored().size(), 3);

    m_messages->answer = true;
    frame->btnDelete->click();
    QCOMPARE(frame->lstWorkFlow->topLevelItemCount(), 2);
    QCOMPARE(Stored(), QStringList({"1|3||One||", "2|3||Two||"}));
    // After the last row is deleted, the top row becomes current.
    QCOMPARE(frame->lstWorkFlow->currentItem(), frame->lstWorkFlow->topLevelItem(0));

    // Both remaining rows go with "yes" still set; once the list is empty, Edit and Delete are
    // disabled.
    frame->btnDelete->click();
    frame->btnDelete->click();
    QCOMPARE(Stored(), QStringList());
    QCOMPARE(frame->lstWorkFlow->topLevelItemCount(), 0);
    QVERIFY(!frame->btnEdit->isEnabled());
    QVERIFY(!frame->btnDelete->isEnabled());
    WithDialog(frame->btnAdd, [](TSelectActionForm* d) {
        d->rbActions[2]->click();
        Fill(d, "edtMessageDisplay", "Again");
        d->btnOK->click();
    });
    // With the table empty, numbering starts again at 1.
    QCOMPARE(Stored(), QStringList({"1|3||Again||"}));
}

void tst_WorkFlowWindows::doubtfulNotificationAddressIsKeptOnlyWhenConfirmed()
{
    TfrmWorkFlow* frame = OpenFrame();
    // Answers are used in order: the first OK is refused by "no", the second OK is kept by "yes",
    // and each asks the same question.
    m_messages->answers = {false, true};
    bool openAfterNo = false;
    WithDialog(frame->btnAdd, [&](TSelectActionForm* d) {
        d->rbActions[1]->click();
        Fill(d, "edtEmailAddress", "orders at fern.example");
        Fill(d, "edtSubjectElse", "New order");
        Fill(d, "edtMessageElse", "Look");
        d->btnOK->click();
        openAfterNo = d->isVisible();
        d->btnOK->click();
    });
    QVERIFY(openAfterNo);
    QCOMPARE(m_messages->asked, QStringList({LangStr(5846).arg("orders at fern.example"),
                                             LangStr(5846).arg("orders at fern.example")}));
    QCOMPARE(Stored(), QStringList({"1|2|New order|Look|orders at fern.example|"}));

    // An address of two lines is refused outright: it would become a header.
    m_messages->asked.clear();
    WithDialog(frame->btnEdit, [&](TSelectActionForm* d) {
        // Set directly, because Fill would work just the same; the two-line address is refused
        // with LangStr(5844), and the stored row keeps its earlier address.
        d->edtEmailAddress->setText(QStringLiteral("orders@fern.example\nBcc: all@example.com"));
        d->btnOK->click();
        QVERIFY(d->isVisible());
    });
    QCOMPARE(m_messages->shown.constLast().second, LangStr(5844));
    QCOMPARE(Stored(), QStringList({"1|2|New order|Look|orders at fern.example|"}));
}

void tst_WorkFlowWindows::linkLabelOpensOnlyWebAddresses()
{
    UrlCatcher catcher;
    // All four schemes are routed to the catcher, so no address reaches the real desktop, and the
    // count of opened addresses shows what the label let through.
    for (const char* scheme : {"http", "https", "javascript", "file"})
        QDesktopServices::setUrlHandler(QLatin1StringView(scheme), &catcher, "Open");
    TfrmWorkFlow* frame = OpenFrame();
    WithDialog(frame->btnAdd, [&](TSelectActionForm* d) {
        d->rbActions[3]->click();
        Fill(d, "edtDescription", "<b>Delivery</b> & returns");
        // The description is shown escaped in the label, so its tags and ampersand appear as text.
        QVERIFY(d->lblLink->text().contains(QStringLiteral("&lt;b&gt;Delivery&lt;/b&gt; &amp; returns")));
        for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "www.fern.example"}) {
            Fill(d, "edtWebAddress", QLatin1StringView(address));
            // The label's own href is "#"; the address that is checked and opened is taken from
            // edtWebAddress.
            emit d->lblLink->linkActivated(QStringLiteral("#"));
            // Each non-web address, including one with no scheme, is refused with LangStr(5845)
            // holding that address.
            QCOMPARE(m_messages->shown.constLast().second, LangStr(5845).arg(QLatin1StringView(address)));
        }
        QCOMPARE(catcher.opened, QStringList());
        Fill(d, "edtWebAddress", "https://fern.example/delivery.htm");
        emit d->lblLink->linkActivated(QStringLiteral("#"));
        d->btnCancel->click();
    });
    // The handlers are removed before the final compare, so a failure there does not leave them
    // pointing at the catcher after it is destroyed.
    for (const char* scheme : {"http", "https", "javascript", "file"})
        QDesktopServices::unsetUrlHandler(QLatin1StringView(scheme));
    QCOMPARE(catcher.opened, QStringList({"https://fern.example/delivery.htm"}));
}

void tst_WorkFlowWindows::actionsMadeHereReachTheServerThroughTheCli()
{
    // A local server double with its own certificate folder; the CLI trusts it through the --ca
    // file below.
    TSecureServerDouble server(m_env.NewFolder(QStringLiteral("certificates")));
    QVERIFY(server.IsListening());
    server.AddAccount(4242, QStringLiteral("fern"), QStringLiteral("petals & stems"));
    // The store's merchant is the account just added to the server.
    m_db->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantID = 4242, ServerUpdated = 0"));

    TfrmWorkFlow* frame = OpenFrame();
    WithDialog(frame->btnAdd, [](TSelectActionForm* d) {
        Fill(d, "edtReceiptSubject", "Your order, Frédérique");
        Fill(d, "edtReceiptMessage", "Thank you!\nFern & Frond");
        d->btnOK->click();
    });
    WithDialog(frame->btnAdd, [](TSelectActionForm* d) {
        d->rbActions[3]->click();
        Fill(d, "edtDescription", "Delivery");
        Fill(d, "edtWebAddress", "https://fern.example/delivery.htm?a=1&b=2");
        d->btnOK->click();
    });
    QCOMPARE(frame->lstWorkFlow->topLevelItemCount(), 2);
    // The program is closed before the script runs.
    m_frame.reset();
    m_app.reset();
    m_db.reset();

    // The user name and password reach the CLI through environment variables, and the run may take
    // up to 60000 ms.
    const TCliRun run = RunCli({QStringLiteral("send-settings"), m_site, QStringLiteral("--server"), server.Host(),
                                QStringLiteral("--ca=") + server.CaFile()},
                               m_env.Home(), m_env.NewFolder(QStringLiteral("config")),
                               {{QStringLiteral("QUORVIS_SERVER_USER"), QStringLiteral("fern")},
                                {QStringLiteral("QUORVIS_SERVER_PASSWORD"), QStringLiteral("petals & stems")}},
                               60000);
    // On failure, the CLI's output and error text become the failure message.
    QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
    const auto requests = server.Requests();
    // Only the first UpdateWorkflow.asp request is examined.
    const auto it = std::find_if(requests.cbegin(), requests.cend(),
                                 [](const auto& r) { return r.page == QStringLiteral("UpdateWorkflow.asp"); });
    QVERIFY(it != requests.cend());
    const QStringList block{"WorkflowID", "Name", "Description", "Action", "Subject", "Message", "Who", "WhoEmail", "WebPage", "Mode"};
    const QStringList names = it->FieldNames();
    // The last 20 fields are two blocks of ten names, one per action in id order; any fields
    // before them are not checked.
    QCOMPARE(names.mid(names.size() - 20), block + block);
    QStringList values;
    for (qsizetype i = it->fields.size() - 20; i < it->fields.size(); ++i)
        values.append(it->fields.at(i).second);
    // The receipt's non-ASCII subject and its message with a newline arrive unchanged; the link,
    // action 4, sends its description as Subject and its address, query string intact, as WebPage,
    // with Name, Description, Who and Mode as "", "", "0" and "0".
    QCOMPARE(values, QStringList({"1", "", "", "1", "Your order, Frédérique", "Thank you!\nFern & Frond", "0", "", "", "0",
                                  "2", "", "", "4", "Delivery", "", "0", "", "https://fern.example/delivery.htm?a=1&b=2", "0"}));
}

// QTEST_MAIN creates the application and runs each private slot in turn; the moc include is needed
// because both Q_OBJECT classes live in this file.
QTEST_MAIN(tst_WorkFlowWindows)
#include "tst_WorkFlowWindows.moc"
