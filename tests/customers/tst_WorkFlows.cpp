/*
 * Tests the workflow records: their property and column order, how new workflows get their
 * numbers, which field values are refused before a save, what a refused save leaves behind, and
 * the notification address check. Each test gets a fresh TTestStore built in init and dropped in
 * cleanup, so no rows or numbers carry over between tests. Most tests follow one path: they get
 * the collection from the store's app, call NewWorkflow, set fields and call Save, then read the
 * Workflow table back with SQL.
 */
#include "TGlobalResourceManager.h"
#include "TTestStore.h"
#include "TWorkFlows.h"
#include "TestSupport.h"

#include <QtTest>

class tst_WorkFlows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void publishedPropertiesInTheirOrder();
    void newActionsAreNumberedByTheStoresAllocator();
    void unsavedNewActionIsNotStored();
    void fieldRulesBeforeSave_data();
    void fieldRulesBeforeSave();
    void refusedActionLeavesTheCollectionUsable();
    void changingAnActionKeepsTheFieldsItNoLongerUses();
    void notificationAddressCheck_data();
    void notificationAddressCheck();

private:
    // Lives for the whole run; m_store is rebuilt from it before every test.
    TTestEnvironment m_env;
    std::unique_ptr<TTestStore> m_store;
};

void tst_WorkFlows::init()
{
    m_store = std::make_unique<TTestStore>(m_env);
}

void tst_WorkFlows::cleanup()
{
    m_store.reset();
}

void tst_WorkFlows::publishedPropertiesInTheirOrder()
{
    // Order matters in both lists; the properties and the columns pair up by position, so
    // MessageBody is stored in the Message column and ID in WorkflowID.
    QCOMPARE(TWorkFlow::PropertyTable().Names(), QStringList({"ID", "Name", "Description", "Action", "Subject",
                                                              "MessageBody", "Who", "WhoEmail", "WebPage", "Mode"}));
    QStringList columns;
    for (const TRecordDeclaration::Entry& e : TWorkFlow::Cols().Entries())
        columns.append(e.column);
    QCOMPARE(columns, QStringList({"WorkflowID", "Name", "Description", "Action", "Subject", "Message", "Who",
                                   "WhoEmail", "WebPage", "Mode"}));
}

void tst_WorkFlows::newActionsAreNumberedByTheStoresAllocator()
{
    // The collection is shared, so each NewWorkflow below is numbered against the rows it already
    // holds.
    TRef<TWorkFlows> workflows = m_store->App().WorkFlows();
    TRef<TWorkFlow> first = workflows->NewWorkflow();
    first->SetAction(TWorkFlow::DisplayMessage);
    first->SetMessageBody(QStringLiteral("Thank you"));
    first->Save();
    QCOMPARE(first->ID(), 1u);
    // The identifier table follows the numbers that were handed out: it holds 1 after the first
    // save.
    QCOMPARE(m_store->Scalar(QStringLiteral("SELECT WorkFlowID FROM WorkFlowsGen")).toLongLong(), 1);
    // Nothing but the action's own fields is set: the server is sent empty
    // texts and 0 for them.
    QCOMPARE(m_store->Column(QStringLiteral("SELECT Name FROM Workflow")), QStringList({"<null>"}));
    QCOMPARE(m_store->Column(QStringLiteral("SELECT Who FROM Workflow")), QStringList({"<null>"}));
    // Mode is the one untouched field that reads back as 0 rather than NULL.
    QCOMPARE(m_store->Column(QStringLiteral("SELECT Mode FROM Workflow")), QStringList({"0"}));

    // A row another program wrote with a higher number, and an identifier
    // table that ran ahead: the next number is past both.
    m_store->Exec(QStringLiteral("INSERT INTO Workflow (WorkflowID, Action, Message, Mode) VALUES (7, 3, 'x', 0)"));
    // Refresh lets the collection see the row written directly with SQL; the next number is then
    // one past the highest row, 7 + 1 = 8.
    workflows->Refresh();
    TRef<TWorkFlow> second = workflows->NewWorkflow();
    second->SetAction(TWorkFlow::DisplayMessage);
    second->SetMessageBody(QStringLiteral("Again"));
    second->Save();
    QCOMPARE(second->ID(), 8u);
    // With the identifier table at 20 and the highest row at 8, the larger value wins and the next
    // number is 21.
    m_store->Exec(QStringLiteral("UPDATE WorkFlowsGen SET WorkFlowID = 20"));
    TRef<TWorkFlow> third = workflows->NewWorkflow();
    third->SetAction(TWorkFlow::Receipt);
    third->SetSubject(QStringLiteral("Your order"));
    third->Save();
    QCOMPARE(third->ID(), 21u);
    // Four rows: first, the row written as 7, second and third.
    QCOMPARE(workflows->Count(), 4);
}

void tst_WorkFlows::unsavedNewActionIsNotStored()
{
    TRef<TWorkFlows> workflows = m_store->App().WorkFlows();
    TRef<TWorkFlow> w = workflows->NewWorkflow();
    // A new workflow already has its number before it is saved.
    QCOMPARE(w->ID(), 1u);
    w->Cancel();
    QCOMPARE(TTestStore::RowCount(m_store->Db(), QStringLiteral("Workflow")), 0);
    // Cancel gave nothing back to the store, so the next new workflow gets the same number, 1,
    // again.
    QCOMPARE(workflows->NewWorkflow()->ID(), 1u);
}

void tst_WorkFlows::fieldRulesBeforeSave_data()
{
    // Action is the raw number passed to SetAction; the row names say which action each number is.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("whoEmail");
    QTest::addColumn<QString>("webPage");
    // Any other value is the LangStr number that the refusal text must match.
    QTest::addColumn<int>("refusal"); // 0: stored

    QTest::newRow("receipt") << 1 << "Your order ✿" << "" << "" << 0;
    QTest::newRow("receipt, subject with a line feed") << 1 << "Order\nBcc: all@example.com" << "" << "" << 5844;
    QTest::newRow("receipt, subject with a carriage return") << 1 << "Order\r" << "" << "" << 5844;
    // A Unicode line separator counts as a line break, the same as a line feed or a carriage
    // return.
    QTest::newRow("receipt, subject with a line separator") << 1 << QString::fromUtf8("Order\u2028x") << "" << "" << 5844;
    QTest::newRow("receipt, a tab is only a blank") << 1 << "Order\tno. 5" << "" << "" << 0;
    QTest::newRow("notification") << 2 << "New order" << "orders@fern.example" << "" << 0;
    QTest::newRow("notification, address of two lines") << 2 << "New order" << "me@fern.example\r\nBcc: x@y.example"
                                                         << "" << 5844;
    // IsDeliverableAddress is not part of the save check; only line breaks in the address stop a
    // notification.
    QTest::newRow("notification, address that fails the mail check is stored") << 2 << "New order" << "orders at fern"
                                                                               << "" << 0;
    // Fields that the chosen action does not use are not checked, even when they hold line breaks.
    QTest::newRow("message, an old subject of two lines is not used") << 3 << "a\nb" << "c\nd" << "" << 0;
    QTest::newRow("receipt, an old address of two lines is not used") << 1 << "Thanks" << "c\nd" << "" << 0;
    QTest::newRow("link, https") << 4 << "Delivery" << "" << "https://fern.example/delivery.htm" << 0;
    QTest::newRow("link, http in capitals") << 4 << "Delivery" << "" << "HTTP://FERN.example/" << 0;
    // The check trims the page, but the row stores it with its blanks, as the comparison in
    // fieldRulesBeforeSave shows.
    QTest::newRow("link, blanks around are trimmed") << 4 << "Delivery" << "" << " https://fern.example " << 0;
    QTest::newRow("link, script") << 4 << "Delivery" << "" << "javascript:alert(document.cookie)" << 5845;
    QTest::newRow("link, script in capitals") << 4 << "Delivery" << "" << "JavaScript:alert(1)" << 5845;
    QTest::newRow("link, data") << 4 << "Delivery" << "" << "data:text/html,<script>alert(1)</script>" << 5845;
    QTest::newRow("link, no scheme") << 4 << "Delivery" << "" << "www.fern.example" << 5845;
    QTest::newRow("link, a file") << 4 << "Delivery" << "" << "file:///etc/passwd" << 5845;
    QTest::newRow("link, no host") << 4 << "Delivery" << "" << "https://" << 5845;
    QTest::newRow("link, a line break inside") << 4 << "Delivery" << "" << "https://fern.example/\nx" << 5845;
    QTest::newRow("link, empty") << 4 << "Delivery" << "" << "" << 5845;
    // The subject is refused before the page is looked at, so this row expects the subject's
    // refusal and not the link's.
    QTest::newRow("link, text of two lines") << 4 << "Deli\nvery" << "" << "https://fern.example/" << 5844;
}

void tst_WorkFlows::fieldRulesBeforeSave()
{
    QFETCH(int, action);
    QFETCH(QString, subject);
    QFETCH(QString, whoEmail);
    QFETCH(QString, webPage);
    QFETCH(int, refusal);

    TRef<TWorkFlow> w = m_store->App().WorkFlows()->NewWorkflow();
    w->SetAction(action);
    w->SetSubject(subject);
    // A body is always set, so the only refusals come from the fields named in each data row.
    w->SetMessageBody(QStringLiteral("Text"));
    w->SetWhoEmail(whoEmail);
    w->SetWebPage(webPage);
    QString message;
    try {
        w->Save();
    } catch (const EQuorvisError& e) {
        message = e.Message();
    }
    if (refusal == 0) {
        QCOMPARE(message, QString());
        // Stored exactly as typed.
        QCOMPARE(m_store->Column(QStringLiteral("SELECT IFNULL(WhoEmail, '') || '|' || IFNULL(WebPage, '') FROM Workflow")),
                 QStringList({whoEmail + u'|' + webPage}));
    } else {
        QVERIFY(!message.isEmpty());
        // Refusal 5845 carries the rejected page in its text; the other refusal has no argument.
        QCOMPARE(message, refusal == 5845 ? LangStr(5845).arg(webPage) : LangStr(refusal));
        // A refused save writes no row at all.
        QCOMPARE(TTestStore::RowCount(m_store->Db(), QStringLiteral("Workflow")), 0);
    }
}

void tst_WorkFlows::refusedActionLeavesTheCollectionUsable()
{
    TRef<TWorkFlows> workflows = m_store->App().WorkFlows();
    TRef<TWorkFlow> bad = workflows->NewWorkflow();
    bad->SetAction(TWorkFlow::DisplayLink);
    bad->SetSubject(QStringLiteral("Click"));
    bad->SetWebPage(QStringLiteral("javascript:alert(1)"));
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, bad->Save());

    TRef<TWorkFlow> good = workflows->NewWorkflow();
    good->SetAction(TWorkFlow::DisplayMessage);
    good->SetMessageBody(QStringLiteral("Thanks"));
    good->Save();
    // The refused first workflow did not use up a number, so the first stored one is still 1.
    QCOMPARE(good->ID(), 1u);
    QCOMPARE(m_store->Column(QStringLiteral("SELECT Message FROM Workflow")), QStringList({"Thanks"}));

    // An edit refused later leaves the stored row as it was.
    good->SetAction(TWorkFlow::DisplayLink);
    good->SetSubject(QStringLiteral("Click"));
    good->SetWebPage(QStringLiteral("vbscript:x"));
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, good->Save());
    QCOMPARE(m_store->Column(QStringLiteral("SELECT Action || ' ' || IFNULL(WebPage, '-') FROM Workflow")),
             QStringList({"3 -"}));
}

void tst_WorkFlows::changingAnActionKeepsTheFieldsItNoLongerUses()
{
    TRef<TWorkFlow> w = m_store->App().WorkFlows()->NewWorkflow();
    w->SetAction(TWorkFlow::Notification);
    w->SetWhoEmail(QStringLiteral("orders@fern.example"));
    w->SetSubject(QStringLiteral("New order"));
    w->SetMessageBody(QStringLiteral("See the orders window."));
    w->Save();
    w->SetAction(TWorkFlow::DisplayMessage);
    w->SetMessageBody(QStringLiteral("Thank you!"));
    w->Save();
    // Whom to notify and the subject stay in the row after the action becomes a message, next to
    // the new body.
    QCOMPARE(m_store->Column(QStringLiteral("SELECT Action || '|' || WhoEmail || '|' || Subject || '|' || Message "
                                            "FROM Workflow")),
             QStringList({"3|orders@fern.example|New order|Thank you!"}));
}

void tst_WorkFlows::notificationAddressCheck_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("deliverable");
    QTest::newRow("plain") << "orders@fern.example" << true;
    QTest::newRow("blanks around") << "  orders@fern.example " << true;
    QTest::newRow("no at") << "orders.fern.example" << false;
    QTest::newRow("a blank inside") << "orders @fern.example" << false;
    QTest::newRow("two recipients") << "a@fern.example,b@fern.example" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_WorkFlows::notificationAddressCheck()
{
    QFETCH(QString, address);
    QFETCH(bool, deliverable);
    // A static check; no store or workflow is involved.
    QCOMPARE(TWorkFlow::IsDeliverableAddress(address), deliverable);
}

// Builds no widget application, since these tests open no windows.
QTEST_GUILESS_MAIN(tst_WorkFlows)
#include "tst_WorkFlows.moc"
