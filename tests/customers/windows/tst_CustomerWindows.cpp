/*
 * Drives the customer windows as a user would, through buttons, keys, menus, simulated drag and
 * drop, and dialog callbacks, then checks the stored rows and what the windows show. Each test
 * gets a new TApp on a fresh folder, a database handle attached to it, and a TMessageRecorder. The
 * recorder catches the questions and messages the windows raise and gives back a preset answer.
 * Dialogs opened by the code under test are driven by handlers registered with WhenShown before
 * the action that opens them. OpenList keeps the customer list in m_list, so cleanup destroys it
 * before the app.
 */
#include "TCommandRegistry.h"
#include "TCustomerCardView.h"
#include "TCustomerGroups.h"
#include "TCustomerWindows.h"
#include "TCustomers.h"
#include "TGlobalResourceManager.h"
#include "TGroupTree.h"
#include "TTestStore.h"
#include "TestSupport.h"
#include "TfrmCustomer.h"
#include "TfrmCustomerFrame.h"
#include "TfrmCustomerList.h"
#include "TfrmGroupProperties.h"
#include "TfrmGroupSelect.h"
#include "TfrmMailSettings.h"
#include "WindowTestKit.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace WindowTestKit;

class tst_CustomerWindows : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before it builds the application object, so this set-up runs
    // before any widget exists.
    static void initMain() { PrepareBrowserEnvironment(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openedAtAPageShowsItAndPressesItsButton_data();
    void openedAtAPageShowsItAndPressesItsButton();
    void addEditAndDeleteACustomer();
    void dropACustomerOnAGroup();
    void removeFromGroupAndTheCardsFollow();
    void membershipChangesSurviveCancel();
    void treeFollowsNewRenamedAndDeletedGroups();
    void groupPropertiesRefuseAnEmptyName();
    void placementIsRemembered();
    void importAndExportOpenForCustomers();

private:
    TfrmCustomerList* OpenList();
    // Finds the group tree's node for a group ID or for one of the tree's fixed markers; the tests
    // treat a null result as no node.
    QTreeWidgetItem* Node(TfrmCustomerList* list, qint64 marker) { return list->fraCustomers->tvwGroups->NodeOf(marker); }
    // The number of cards is the number of rows in the card view's model, which holds only the
    // customers of the selected tree node.
    int Cards(TfrmCustomerList* list) { return list->fraCustomers->otlkCustomerView->model()->rowCount(); }
    QStringList CardNames(TfrmCustomerList* list);
    void Drop(TfrmCustomerList* list, qint64 marker, quint32 customer);

    // Gives each test its settings file and a new folder for its database.
    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    std::unique_ptr<TMessageRecorder> m_messages;
    // Holds the window that OpenList opened, so one test has at most one list at a time.
    std::unique_ptr<TfrmCustomerList> m_list;
};

void tst_CustomerWindows::initTestCase()
{
    // Stops the tests from closing down when the last test window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // What main() does at start.
    TCustomerWindows::RegisterCustomerWindows();
}

void tst_CustomerWindows::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    // Each test gets a new folder, so no customers or groups are left from an earlier test.
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("WebSites/Fern")));
    m_messages = std::make_unique<TMessageRecorder>();
}

void tst_CustomerWindows::cleanup()
{
    // The window goes first, and the database handle goes last, after the app it was attached to.
    m_list.reset();
    m_messages.reset();
    m_app.reset();
    m_db.reset();
}

TfrmCustomerList* tst_CustomerWindows::OpenList()
{
    // Any list still held in m_list is destroyed when it is replaced here.
    m_list = std::make_unique<TfrmCustomerList>();
    m_list->show();
    // Lets the events that follow show run before the test looks at the window.
    QCoreApplication::processEvents();
    return m_list.get();
}

QStringList tst_CustomerWindows::CardNames(TfrmCustomerList* list)
{
    QStringList names;
    const QAbstractItemModel* model = list->fraCustomers->otlkCustomerView->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(ModelValue(model, row, QStringLiteral("CustomerName")).toString());
    return names;
}

// Acts out a drag of one customer card onto a tree node, without a real mouse.
void tst_CustomerWindows::Drop(TfrmCustomerList* list, qint64 marker, quint32 customer)
{
    TGroupTree* tree = list->fraCustomers->tvwGroups;
    // The drop point is the middle of the node's rectangle, in viewport coordinates.
    const QPoint at = tree->visualItemRect(tree->NodeOf(marker)).center();
    QMimeData data;
    // The payload is the customer ID as decimal text, e.g. "12", under the card view's own MIME
    // type.
    data.setData(QString::fromLatin1(TCustomerCardView::MimeType), QByteArray::number(customer));
    QDragEnterEvent enter(at, Qt::LinkAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Enter and move come before the drop, in the order a real drag sends them.
    QCoreApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, Qt::LinkAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::LinkAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &drop);
    // Lets any follow-up the drop posted finish before the caller checks the results.
    QCoreApplication::processEvents();
}

void tst_CustomerWindows::openedAtAPageShowsItAndPressesItsButton_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("customers") << 0;
    QTest::newRow("e-mail templates") << 1;
    QTest::newRow("sent e-mail") << 2;
}

void tst_CustomerWindows::openedAtAPageShowsItAndPressesItsButton()
{
    QFETCH(int, page);
    // As the home page's links open it (the links themselves: tst_HomePageLinks).
    QWidget owner;
    int shownPage = -1;
    bool pressed = false;
    QWidget* parent = nullptr;
    QString caption;
    // The handler runs once the list is shown: it records the parent, caption, page and button
    // state, then closes the window so the test can carry on.
    WhenShown(QStringLiteral("TfrmCustomerList"), [&](QWidget* w) {
        auto* list = static_cast<TfrmCustomerList*>(w);
        parent = w->parentWidget();
        caption = w->windowTitle();
        shownPage = list->nbPages->currentIndex();
        // Page 0 belongs to btnCustomers, 1 to btnEmail and any other page to btnEmailLog; the
        // button for the page opened should be the one pressed.
        pressed = (shownPage == 0 ? list->btnCustomers : shownPage == 1 ? list->btnEmail : list->btnEmailLog)->isChecked();
        list->btnClose->click();
        w->close();
    });
    // Opened through the registry by window name with a page number, the same way as
    // RegisterCustomerWindows in initTestCase set it up.
    QVERIFY(TCommandRegistry::Instance().Open(QLatin1StringView(WindowNames::CustomerList), &owner, page));
    QCOMPARE(shownPage, page);
    QVERIFY(pressed);
    QCOMPARE(parent, &owner);
    QCOMPARE(caption, LangStr(5720));
    // Opening must not show any message.
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_CustomerWindows::addEditAndDeleteACustomer()
{
    TTestStore::AddCustomer(*m_app, QStringLiteral("Zoe"), QStringLiteral("zoe@example.com"));
    TfrmCustomerList* list = OpenList();
    QCOMPARE(Cards(list), 1);

    // Registered before the add button is clicked, so it runs on the dialog that the click opens.
    WhenShown(QStringLiteral("TfrmCustomer"), [](QWidget* w) {
        auto* dialog = static_cast<TfrmCustomer*>(w);
        // A new customer has no groups to show yet.
        QVERIFY(!dialog->pcCustomer->isTabVisible(dialog->pcCustomer->indexOf(dialog->tsGroups)));
        QTest::keyClicks(dialog->edtName, QStringLiteral("Ada O'Hara"));
        // The blanks around the address are not kept; the stored address below is trimmed.
        dialog->edtEmail->setText(QStringLiteral(" ada@example.com "));
        dialog->edtPostCode->setText(QStringLiteral("7000"));
        dialog->memNote->setPlainText(QStringLiteral("Prefers lilies"));
        dialog->btnOK->click();
    });
    list->btnAddCustomer->click();
    // Zoe plus the new customer.
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("Customers")), 2);
    TRef<TCustomer> ada = m_app->Customers()->FindByNameAndPostCode(QStringLiteral("Ada O'Hara"), QStringLiteral("7000"));
    QVERIFY(ada);
    QCOMPARE(ada->EmailAddress(), QStringLiteral("ada@example.com"));
    QCOMPARE(ada->Note(), QStringLiteral("Prefers lilies"));
    // The view shows all customers, at the new one.
    QCOMPARE(list->fraCustomers->tvwGroups->SelectedMarker(), TGroupTree::AllCustomersMarker);
    QCOMPARE(list->fraCustomers->otlkCustomerView->CurrentCustomerID(), ada->ID());

    WhenShown(QStringLiteral("TfrmCustomer"), [](QWidget* w) {
        auto* dialog = static_cast<TfrmCustomer*>(w);
        QCOMPARE(dialog->edtName->text(), QStringLiteral("Ada O'Hara"));
        QCOMPARE(dialog->pcCustomer->currentWidget(), dialog->tsGeneral);
        dialog->edtCity->setText(QStringLiteral("Hobart"));
        dialog->btnOK->click();
    });
    TCustomerCardView* cards = list->fraCustomers->otlkCustomerView;
    // Waits until the card view has laid out the current card, since before that its rectangle is
    // not valid and cannot be clicked.
    QTRY_VERIFY(cards->visualRect(cards->currentIndex()).isValid());
    // A double click: the first press and release, then the second press.
    const QPoint card = cards->visualRect(cards->currentIndex()).center();
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, card);
    QTest::mouseDClick(cards->viewport(), Qt::LeftButton, {}, card);
    // The double click opened the edit dialog, and its handler set the city.
    QCOMPARE(m_app->Customers()->ItemByID(ada->ID())->City(), QStringLiteral("Hobart"));

    // The Delete key asks first; No keeps the customer.
    list->fraCustomers->otlkCustomerView->GoToCustomer(ada->ID());
    // The recorder answers the next question with No.
    m_messages->answer = false;
    QTest::keyClick(list->fraCustomers->otlkCustomerView, Qt::Key_Delete);
    // Exactly one question was asked.
    QCOMPARE(m_messages->asked, QStringList{LangStr(1297)});
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("Customers")), 2);
    m_messages->answer = true;
    QTest::keyClick(list->fraCustomers->otlkCustomerView, Qt::Key_Delete);
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("Customers")), 1);
    QCOMPARE(CardNames(list), QStringList{"Zoe"});
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_CustomerWindows::dropACustomerOnAGroup()
{
    const quint32 ada = TTestStore::AddCustomer(*m_app, QStringLiteral("Ada"), QStringLiteral("ada@example.com"));
    TTestStore::AddCustomer(*m_app, QStringLiteral("Bea"), QStringLiteral("bea@example.com"));
    const quint32 roses = TTestStore::AddGroup(*m_app, QStringLiteral("Roses"));
    TfrmCustomerList* list = OpenList();
    list->fraCustomers->otlkCustomerView->GoToCustomer(ada);

    // Only a group takes the card.
    Drop(list, TGroupTree::AllCustomersMarker, ada);
    Drop(list, TGroupTree::GroupsMarker, ada);
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("CustomerGroupsMM")), 0);

    Drop(list, roses, ada);
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("CustomerGroupsMM")), 1);
    // After the drop, the tree moves to the group and shows only its members.
    QCOMPARE(list->fraCustomers->tvwGroups->SelectedMarker(), qint64(roses));
    QCOMPARE(CardNames(list), QStringList{"Ada"});
    // A second drop of the same card changes nothing.
    Drop(list, roses, ada);
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("CustomerGroupsMM")), 1);
}

void tst_CustomerWindows::removeFromGroupAndTheCardsFollow()
{
    const quint32 roses = TTestStore::AddGroup(*m_app, QStringLiteral("Roses"));
    for (const char* name : {"Ada", "Bea", "Cy"})
        TTestStore::Join(*m_app, TTestStore::AddCustomer(*m_app, QString::fromLatin1(name), QString()), roses);
    TfrmCustomerList* list = OpenList();
    list->fraCustomers->tvwGroups->setCurrentItem(Node(list, roses));
    // The cards come in the reverse of the order the customers joined.
    QCOMPARE(CardNames(list), (QStringList{"Cy", "Bea", "Ada"}));
    QVERIFY(list->mnuRemoveFromGroup->isEnabled());
    list->fraCustomers->otlkCustomerView->GoToCustomer(m_app->Customers()->FindByNameAndPostCode(QStringLiteral("Bea"), QString())->ID());
    list->mnuRemoveFromGroup->trigger();
    QCOMPARE(CardNames(list), (QStringList{"Cy", "Ada"}));
    // Removing from a group keeps the customer; only the membership row goes.
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("Customers")), 3);
    // On all customers there is no group to remove anyone from.
    list->fraCustomers->tvwGroups->setCurrentItem(Node(list, TGroupTree::AllCustomersMarker));
    QVERIFY(!list->mnuRemoveFromGroup->isEnabled());
    // All three customers show here, Bea included.
    QCOMPARE(Cards(list), 3);
}

void tst_CustomerWindows::membershipChangesSurviveCancel()
{
    const quint32 ada = TTestStore::AddCustomer(*m_app, QStringLiteral("Ada"), QStringLiteral("ada@example.com"));
    const quint32 roses = TTestStore::AddGroup(*m_app, QStringLiteral("Roses"));
    const quint32 lilies = TTestStore::AddGroup(*m_app, QStringLiteral("Lilies"));
    TTestStore::Join(*m_app, ada, lilies);

    // The dialog is opened on the stored customer, who is already in Lilies.
    TfrmCustomer dialog(nullptr, m_app->Customers()->ItemByID(ada));
    dialog.show();
    // Two rows: the fixed first row with text 1423, then Lilies.
    QCOMPARE(dialog.lvwGroups->topLevelItemCount(), 2);
    QCOMPARE(dialog.lvwGroups->topLevelItem(0)->text(0), LangStr(1423));
    QCOMPARE(dialog.lvwGroups->currentItem(), dialog.lvwGroups->topLevelItem(0));
    WhenShown(QStringLiteral("TfrmGroupSelect"), [roses](QWidget* w) {
        auto* select = static_cast<TfrmGroupSelect*>(w);
        select->tvwGroups->setCurrentItem(select->tvwGroups->NodeOf(roses));
        select->btnOK->click();
    });
    dialog.pcCustomer->setCurrentWidget(dialog.tsGroups);
    // Return on the current first row opens the group picker, whose handler above chooses Roses.
    QTest::keyClick(dialog.lvwGroups, Qt::Key_Return);
    QCOMPARE(dialog.lvwGroups->topLevelItemCount(), 3);
    // The new membership is stored at once, before OK or Cancel.
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("CustomerGroupsMM")), 2);

    // Removing asks, then takes effect at once.
    dialog.lvwGroups->setCurrentItem(dialog.lvwGroups->topLevelItem(1));
    m_messages->answer = true;
    QTest::keyClick(dialog.lvwGroups, Qt::Key_Delete);
    QCOMPARE(m_messages->asked, QStringList{LangStr(1302)});
    QCOMPARE(dialog.lvwGroups->topLevelItemCount(), 2);
    dialog.edtName->setText(QStringLiteral("Not stored"));
    dialog.btnCancel->click();

    // Cancel keeps the membership changes but drops the typed name.
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("CustomerGroupsMM")), 1);
    QCOMPARE(m_app->Customers()->ItemByID(ada)->Name(), QStringLiteral("Ada"));
    QCOMPARE(m_app->Customers()->ItemByID(ada)->Groups()->Count(), 1);
}

void tst_CustomerWindows::treeFollowsNewRenamedAndDeletedGroups()
{
    const quint32 flowers = TTestStore::AddGroup(*m_app, QStringLiteral("Flowers"));
    // A group whose parent ID 49 does not exist; the tree leaves it out.
    m_db->Exec(QStringLiteral("INSERT INTO EmailGroups (EmailGroupID, EmailGroupName, ParentGroupID) VALUES (50, 'Orphan', 49)"));
    TfrmCustomerList* list = OpenList();
    QVERIFY(Node(list, flowers));
    QVERIFY(!Node(list, 50));
    QCOMPARE(Node(list, TGroupTree::GroupsMarker)->text(0), LangStr(1295));
    // The groups heading can be seen but not selected.
    QVERIFY(!(Node(list, TGroupTree::GroupsMarker)->flags() & Qt::ItemIsSelectable));

    WhenShown(QStringLiteral("TfrmGroupProperties"), [flowers](QWidget* w) {
        auto* dialog = static_cast<TfrmGroupProperties*>(w);
        QCOMPARE(dialog->windowTitle(), LangStr(1299));
        // A new group starts with no parent chosen.
        QCOMPARE(TGroupTree::Marker(dialog->tvwParent->currentItem()), TGroupTree::NoParentMarker);
        dialog->edtName->setText(QStringLiteral("Roses"));
        dialog->tvwParent->setCurrentItem(dialog->tvwParent->NodeOf(flowers));
        dialog->btnOK->click();
    });
    list->mnuAddGroup->trigger();
    // The new group's ID is read from the table, since the dialog does not return it.
    const qint64 roses = m_db->Scalar(QStringLiteral("SELECT EmailGroupID FROM EmailGroups WHERE EmailGroupName = 'Roses'")).toLongLong();
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT ParentGroupID FROM EmailGroups WHERE EmailGroupID = ?1"), {roses}).toLongLong(), flowers);
    // The tree may update after the trigger returns, so the test waits for the node.
    QVERIFY(WaitFor([&] { return Node(list, roses) != nullptr; }));
    QCOMPARE(Node(list, roses)->parent(), Node(list, flowers));
    QVERIFY(WaitFor([&] { return list->fraCustomers->tvwGroups->SelectedMarker() == roses; }));

    // Renamed in place: the new text is stored.
    Node(list, roses)->setText(0, QStringLiteral("Red roses"));
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT EmailGroupName FROM EmailGroups WHERE EmailGroupID = ?1"), {roses}).toString(),
             QStringLiteral("Red roses"));
    // An empty name is refused with message 1301 and the node keeps its old text.
    Node(list, roses)->setText(0, QString());
    QCOMPARE(m_messages->shown.last().second, LangStr(1301));
    QCOMPARE(Node(list, roses)->text(0), QStringLiteral("Red roses"));

    // A group with a sub-group stays, node and all.
    m_messages->answer = true;
    list->fraCustomers->tvwGroups->setCurrentItem(Node(list, flowers));
    QTest::keyClick(list->fraCustomers->tvwGroups, Qt::Key_Delete);
    // Flowers still has Roses under it, so the delete is refused with message 1279 even though the
    // recorder would answer Yes.
    QCOMPARE(m_messages->shown.last().second, LangStr(1279));
    QVERIFY(Node(list, flowers));
    // Flowers, Roses and the orphan group.
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("EmailGroups")), 3);
    list->fraCustomers->tvwGroups->setCurrentItem(Node(list, roses));
    list->mnuDeleteGroup->trigger();
    QVERIFY(!Node(list, roses));
    // Deleting the selected group moves the selection to all customers.
    QCOMPARE(list->fraCustomers->tvwGroups->SelectedMarker(), TGroupTree::AllCustomersMarker);
    // Flowers and the orphan group are left.
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("EmailGroups")), 2);
}

void tst_CustomerWindows::groupPropertiesRefuseAnEmptyName()
{
    const quint32 flowers = TTestStore::AddGroup(*m_app, QStringLiteral("Flowers"));
    const quint32 roses = TTestStore::AddGroup(*m_app, QStringLiteral("Roses"), flowers);
    TfrmGroupProperties dialog(nullptr, m_app->CustomerGroups()->ItemByID(roses));
    dialog.show();
    // The edit caption is text 1298 followed by the group's name.
    QCOMPARE(dialog.windowTitle(), LangStr(1298) + QStringLiteral(": Roses"));
    QCOMPARE(TGroupTree::Marker(dialog.tvwParent->currentItem()), qint64(flowers));
    // An existing group's parent is shown but cannot be changed here.
    QVERIFY(!dialog.tvwParent->isEnabled());
    dialog.edtName->clear();
    dialog.btnOK->click();
    QCOMPARE(m_messages->shown.last().second, LangStr(1301));
    // An empty name keeps the dialog open after message 1301.
    QVERIFY(dialog.isVisible());
    dialog.edtName->setText(QStringLiteral("Old roses"));
    dialog.btnOK->click();
    QVERIFY(!dialog.isVisible());
    TRef<TCustomerGroup> g = m_app->CustomerGroups()->ItemByID(roses);
    QCOMPARE(g->Name(), QStringLiteral("Old roses"));
    // Saving the new name leaves the parent as it was.
    QCOMPARE(g->ParentGroupID(), flowers);
}

void tst_CustomerWindows::placementIsRemembered()
{
    {
        TfrmCustomerList* list = OpenList();
        // The window is closed and destroyed inside this block, so the list opened after it is a
        // new window.
        list->setGeometry(QRect(77, 66, 1010, 655));
        list->close();
        m_list.reset();
    }
    TfrmCustomerList* list = OpenList();
    // Only the size is compared; the position is not checked.
    QCOMPARE(list->size(), QSize(1010, 655));
}

void tst_CustomerWindows::importAndExportOpenForCustomers()
{
    QList<TOpenRequest> requests;
    // Replaces the import window's opener with one that just records each request, and removes it
    // again before the checks.
    TCommandRegistry::Instance().Register(QString::fromLatin1(WindowNames::Import),
                                          TCommandRegistry::RequestOpener([&](QWidget*, TOpenRequest& request) {
                                              requests.append(request);
                                          }));
    TfrmCustomerList* list = OpenList();
    list->btnImport->click();
    list->btnExport->click();
    TCommandRegistry::Instance().Unregister(QString::fromLatin1(WindowNames::Import));
    // Customers are import kind 1 and export kind 2.
    QCOMPARE(requests.size(), 2);
    // Import asks for page 0 and export for page 1 of the same window.
    QCOMPARE(requests.at(0).page, 0);
    QCOMPARE(requests.at(0).kind, 1);
    QCOMPARE(requests.at(1).page, 1);
    QCOMPARE(requests.at(1).kind, 2);
}

// Builds a full widget application, since these tests show real windows.
QTEST_MAIN(tst_CustomerWindows)
#include "tst_CustomerWindows.moc"
