/*
 * Tests the customer and group record classes against a fresh store for each test. Covered: how
 * records are numbered, the names and fields each class publishes, membership links and what
 * deleting removes, lookup by name and post code, the group tree, and text holding quotes. init
 * builds a new application and attaches a store in a new folder before every test, and cleanup
 * drops both, so no test sees another's rows. Each check goes through the application's
 * collections and is confirmed with direct SQL on the tables behind them.
 */
#include "TCustomerGroups.h"
#include "TCustomerRecordClasses.h"
#include "TCustomers.h"
#include "TEmailTemplates.h"
#include "TGlobalResourceManager.h"
#include "TRecordClasses.h"
#include "TTestStore.h"
#include "TestSupport.h"

#include <QtTest>

class tst_CustomerRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newRecordsAreNumberedFromTheHighest();
    void publishedPropertiesAndFieldLists();
    void addMemberIsIdempotent();
    void membersAreListedByNameDescending();
    void customerKnowsItsGroups();
    void groupWithSubGroupsIsNotDeleted();
    void deletingRemovesMembershipsOnly();
    void findByNameAndPostCode_data();
    void findByNameAndPostCode();
    void treeHidesOrphanGroupsAndKeepsEveryGroupOnce();
    void emptyParentReadsAsZeroAndZeroIsStoredEmpty();
    void apostrophesAndQuotesReachTheStoreUnharmed();

private:
    // Reads a group's members collection in the order it yields them, so callers check the
    // collection's own sort order as well as its contents.
    QStringList MemberNames(quint32 group);

    // Hands out fresh folders and the settings file used to build each application.
    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    // Kept beside the application so tests can run SQL against the same store the collections use.
    std::shared_ptr<TDatabase> m_db;
};

void tst_CustomerRecords::init()
{
    // A new application per test, so no collection cached by an earlier test carries over.
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")));
}

void tst_CustomerRecords::cleanup()
{
    // The application is released before the test's own handle to the database, so the database
    // object outlives the application that uses it.
    m_app.reset();
    m_db.reset();
}

QStringList tst_CustomerRecords::MemberNames(quint32 group)
{
    TRef<TCustomers> members = m_app->CustomerGroups()->ItemByID(group)->Members();
    QStringList names;
    for (int i = 0; i < members->Count(); ++i)
        names.append(members->Items(i)->Name());
    return names;
}

void tst_CustomerRecords::newRecordsAreNumberedFromTheHighest()
{
    QCOMPARE(TTestStore::AddCustomer(*m_app, QStringLiteral("Ada"), QStringLiteral("ada@example.com")), 1u);
    QCOMPARE(TTestStore::AddGroup(*m_app, QStringLiteral("Roses")), 1u);
    TRef<TEmailTemplate> t = m_app->EmailTemplates()->NewTemplate();
    t->SetName(QStringLiteral("Spring"));
    t->Save();
    QCOMPARE(t->ID(), 1u);
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT CustomerID FROM CustomersGen")).toLongLong(), 1);
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT EmailGroupID FROM EmailGroupsGen")).toLongLong(), 1);
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT EmailTemplateID FROM EmailTemplatesGen")).toLongLong(), 1);

    // A row written by another program with a higher number comes first.
    m_db->Exec(QStringLiteral("INSERT INTO Customers (CustomerID, CustomerName) VALUES (41, 'Imported')"));
    // Refresh makes the customers collection see the row inserted behind its back. The next
    // customer then gets 41 + 1 = 42. Groups keep their own counter, so the next group gets 2.
    m_app->Customers()->Refresh();
    QCOMPARE(TTestStore::AddCustomer(*m_app, QStringLiteral("Bea"), QString()), 42u);
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT CustomerID FROM CustomersGen")).toLongLong(), 42);
    QCOMPARE(TTestStore::AddGroup(*m_app, QStringLiteral("Tulips")), 2u);
}

void tst_CustomerRecords::publishedPropertiesAndFieldLists()
{
    // Registers the customer record classes so Find can look up TCustomer by its class name.
    RegisterCustomerRecordClasses();
    const TRecordClass* customer = TRecordClasses::Find(QStringLiteral("TCustomer"));
    QVERIFY(customer);
    const QStringList names{"Name", "EmailAddress", "Address1", "Address2", "City", "State", "PostCode", "Country",
                            "Phone", "Fax", "Mobile", "WebPage", "Note"};
    TFieldList expectedImport;
    // The expected import list is the thirteen names in order, each flagged 0 except Name, flagged
    // 1. The export list below starts with ID and flags every name 0.
    for (const QString& n : names)
        expectedImport.append({n, n == QLatin1StringView("Name") ? 1 : 0});
    QCOMPARE(customer->ImportFields(), expectedImport);
    TFieldList expectedExport{{QStringLiteral("ID"), 0}};
    for (const QString& n : names)
        expectedExport.append({n, 0});
    QCOMPARE(customer->ExportFields(), expectedExport);

    QStringList published;
    for (const TPropertyInfo& p : TCustomer::PropertyTable().Properties())
        published.append(p.name);
    // Customers publish ID, then the thirteen names, then ServerID and Groups, in exactly that
    // order.
    QCOMPARE(published, (QStringList{"ID"} + names + QStringList{"ServerID", "Groups"}));
    published.clear();
    for (const TPropertyInfo& p : TCustomerGroup::PropertyTable().Properties())
        published.append(p.name);
    QCOMPARE(published, (QStringList{"ID", "Name", "ParentGroupID", "SubGroups", "Members"}));

    // Properties by name reach the columns behind them.
    const quint32 id = TTestStore::AddCustomer(*m_app, QStringLiteral("Ada"), QStringLiteral("ada@example.com"));
    TRef<TCustomer> c = m_app->Customers()->ItemByID(id);
    // State and Note are property names whose columns are ProvinceState and Comments, as the
    // direct SQL below confirms. ServerID has no check on a column, only a read back through the
    // property.
    c->SetProperty(QStringLiteral("State"), QStringLiteral("Tasmania"));
    c->SetProperty(QStringLiteral("Note"), QStringLiteral("Likes lilies"));
    c->SetProperty(QStringLiteral("ServerID"), 77);
    c->Save();
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT ProvinceState FROM Customers")).toString(), QStringLiteral("Tasmania"));
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT Comments FROM Customers")).toString(), QStringLiteral("Likes lilies"));
    QCOMPARE(c->GetProperty(QStringLiteral("ServerID")).toLongLong(), 77);
    // A customer's Groups collection exists even with no memberships. A new group gives a null
    // SubGroups collection but a non-null Members collection.
    QVERIFY(c->GetProperty(QStringLiteral("Groups")).value<TCollection*>());
    TRef<TCustomerGroup> g = m_app->CustomerGroups()->ItemByID(TTestStore::AddGroup(*m_app, QStringLiteral("Roses")));
    QVERIFY(!g->GetProperty(QStringLiteral("SubGroups")).value<TCollection*>());
    QVERIFY(g->GetProperty(QStringLiteral("Members")).value<TCollection*>());
}

void tst_CustomerRecords::addMemberIsIdempotent()
{
    const quint32 ada = TTestStore::AddCustomer(*m_app, QStringLiteral("Ada"), QStringLiteral("ada@example.com"));
    const quint32 roses = TTestStore::AddGroup(*m_app, QStringLiteral("Roses"));
    TRef<TCustomerGroup> group = m_app->CustomerGroups()->ItemByID(roses);
    // The members collection is fetched before any change, so the counts below show that an open
    // collection follows later adds and removes.
    TRef<TCustomers> members = group->Members();
    QCOMPARE(members->Count(), 0);
    TRef<TCustomer> customer = m_app->Customers()->ItemByID(ada);
    group->AddMember(*customer);
    // The second add of the same customer must not add a second link row.
    group->AddMember(*customer);
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("CustomerGroupsMM")), 1);
    // The open members collection follows.
    QCOMPARE(members->Count(), 1);
    group->RemoveMember(*customer);
    QCOMPARE(members->Count(), 0);
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("CustomerGroupsMM")), 0);
}

void tst_CustomerRecords::membersAreListedByNameDescending()
{
    const quint32 group = TTestStore::AddGroup(*m_app, QStringLiteral("Everyone"));
    // Names are mixed in letter case and joined out of order. The expected Zoe, carl, bert, Bea,
    // Anna is descending with letter case ignored, and Outsider, who joins nothing, must not
    // appear.
    for (const char* name : {"bert", "Anna", "Zoe", "carl", "Bea"})
        TTestStore::Join(*m_app, TTestStore::AddCustomer(*m_app, QString::fromLatin1(name), QString()), group);
    TTestStore::AddCustomer(*m_app, QStringLiteral("Outsider"), QString());
    QCOMPARE(MemberNames(group), (QStringList{"Zoe", "carl", "bert", "Bea", "Anna"}));
}

void tst_CustomerRecords::customerKnowsItsGroups()
{
    const quint32 ada = TTestStore::AddCustomer(*m_app, QStringLiteral("Ada"), QString());
    const quint32 roses = TTestStore::AddGroup(*m_app, QStringLiteral("Roses"));
    const quint32 lilies = TTestStore::AddGroup(*m_app, QStringLiteral("Lilies"));
    TTestStore::AddGroup(*m_app, QStringLiteral("Tulips"));
    TTestStore::Join(*m_app, ada, roses);
    TTestStore::Join(*m_app, ada, lilies);
    // A customer's groups come back by name ascending, Lilies before Roses. Tulips, never joined,
    // is left out.
    TRef<TCustomerGroups> groups = m_app->Customers()->ItemByID(ada)->Groups();
    QCOMPARE(groups->Count(), 2);
    QCOMPARE(groups->Items(0)->Name(), QStringLiteral("Lilies"));
    QCOMPARE(groups->Items(1)->Name(), QStringLiteral("Roses"));
}

void tst_CustomerRecords::groupWithSubGroupsIsNotDeleted()
{
    const quint32 parent = TTestStore::AddGroup(*m_app, QStringLiteral("Flowers"));
    const quint32 child = TTestStore::AddGroup(*m_app, QStringLiteral("Roses"), parent);
    TTestStore::Join(*m_app, TTestStore::AddCustomer(*m_app, QStringLiteral("Ada"), QString()), parent);
    // Deleting a group that still has a sub-group must throw the program's error with the expected
    // language string. It must change nothing: both group rows and the member's link row remain.
    try {
        m_app->CustomerGroups()->ItemByID(parent)->Delete();
        QFAIL("a group with a sub-group was deleted");
    } catch (const EQuorvisError& e) {
        QCOMPARE(e.Message(), LangStr(1279));
    }
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("EmailGroups")), 2);
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("CustomerGroupsMM")), 1);
    // The shared collection still works afterwards.
    m_app->CustomerGroups()->ItemByID(child)->Delete();
    m_app->CustomerGroups()->ItemByID(parent)->Delete();
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("EmailGroups")), 0);
}

void tst_CustomerRecords::deletingRemovesMembershipsOnly()
{
    const quint32 ada = TTestStore::AddCustomer(*m_app, QStringLiteral("Ada"), QString());
    const quint32 bea = TTestStore::AddCustomer(*m_app, QStringLiteral("Bea"), QString());
    const quint32 roses = TTestStore::AddGroup(*m_app, QStringLiteral("Roses"));
    const quint32 lilies = TTestStore::AddGroup(*m_app, QStringLiteral("Lilies"));
    // Two customers in two groups give four link rows.
    for (quint32 c : {ada, bea})
        for (quint32 g : {roses, lilies})
            TTestStore::Join(*m_app, c, g);
    // Deleting a customer removes only its own two link rows and leaves Bea's two. Deleting Roses
    // then removes its one remaining link, leaving one link row and one customer row.
    m_app->Customers()->ItemByID(ada)->Delete();
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("CustomerGroupsMM")), 2);
    QCOMPARE(MemberNames(roses), QStringList{"Bea"});
    m_app->CustomerGroups()->ItemByID(roses)->Delete();
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("CustomerGroupsMM")), 1);
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("Customers")), 1);
    QCOMPARE(MemberNames(lilies), QStringList{"Bea"});
}

void tst_CustomerRecords::findByNameAndPostCode_data()
{
    // The found column holds the expected customer's e-mail address, or an empty string when
    // nothing should match. A name must match whole, letter case aside, and the post code must
    // match as well, also regardless of letter case.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("postCode");
    QTest::addColumn<QString>("found");
    QTest::newRow("exact") << "Ada Lovelace" << "7000" << "ada@example.com";
    QTest::newRow("letter case ignored") << "ADA lovelace" << "7000" << "ada@example.com";
    QTest::newRow("post code letters ignored") << "Bea Smith" << "sw1a 1aa" << "bea@example.com";
    QTest::newRow("same name other post code") << "Ada Lovelace" << "7001" << "";
    QTest::newRow("part of the name") << "Ada" << "7000" << "";
    QTest::newRow("name with apostrophe") << "Seán O'Brien" << "2000" << "sean@example.com";
}

void tst_CustomerRecords::findByNameAndPostCode()
{
    QFETCH(QString, name);
    QFETCH(QString, postCode);
    QFETCH(QString, found);
    TTestStore::AddCustomer(*m_app, QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.com"), QStringLiteral("7000"));
    TTestStore::AddCustomer(*m_app, QStringLiteral("Bea Smith"), QStringLiteral("bea@example.com"), QStringLiteral("SW1A 1AA"));
    TTestStore::AddCustomer(*m_app, QStringLiteral("Seán O'Brien"), QStringLiteral("sean@example.com"), QStringLiteral("2000"));
    TRef<TCustomer> c = m_app->Customers()->FindByNameAndPostCode(name, postCode);
    // A null reference for no match is compared as an empty address.
    QCOMPARE(c ? c->EmailAddress() : QString(), found);
}

void tst_CustomerRecords::treeHidesOrphanGroupsAndKeepsEveryGroupOnce()
{
    const quint32 flowers = TTestStore::AddGroup(*m_app, QStringLiteral("Flowers"));
    TTestStore::AddGroup(*m_app, QStringLiteral("Roses"), flowers);
    TTestStore::AddGroup(*m_app, QStringLiteral("Buyers"));
    // Rows written straight to the table: an orphan whose parent 99 does not exist, a child of
    // that orphan, and a group whose parent is 0. Refresh below makes the collection load them.
    m_db->Exec(QStringLiteral("INSERT INTO EmailGroups (EmailGroupID, EmailGroupName, ParentGroupID) VALUES (10, 'Orphan', 99)"));
    m_db->Exec(QStringLiteral("INSERT INTO EmailGroups (EmailGroupID, EmailGroupName, ParentGroupID) VALUES (11, 'Under orphan', 10)"));
    m_db->Exec(QStringLiteral("INSERT INTO EmailGroups (EmailGroupID, EmailGroupName, ParentGroupID) VALUES (12, 'Zero parent', 0)"));
    // Two groups that name each other as parent.
    m_db->Exec(QStringLiteral("INSERT INTO EmailGroups (EmailGroupID, EmailGroupName, ParentGroupID) VALUES (13, 'Ring A', 14)"));
    m_db->Exec(QStringLiteral("INSERT INTO EmailGroups (EmailGroupID, EmailGroupName, ParentGroupID) VALUES (14, 'Ring B', 13)"));
    m_app->CustomerGroups()->Refresh();

    // The expected tree leaves out the orphan, its child and both ring groups. It treats Zero
    // parent as top-level, sorts each level by name, and lists every group at most once.
    const QList<TGroupNode> tree = m_app->CustomerGroups()->Tree();
    QStringList shown;
    // A depth-first walk adding one space of indent per level, so Roses under Flowers shows as "
    // Roses".
    std::function<void(const QList<TGroupNode>&, const QString&)> walk = [&](const QList<TGroupNode>& nodes, const QString& indent) {
        for (const TGroupNode& n : nodes) {
            shown.append(indent + n.name);
            walk(n.children, indent + u' ');
        }
    };
    walk(tree, QString());
    QCOMPARE(shown, (QStringList{"Buyers", "Flowers", " Roses", "Zero parent"}));
}

void tst_CustomerRecords::emptyParentReadsAsZeroAndZeroIsStoredEmpty()
{
    const quint32 top = TTestStore::AddGroup(*m_app, QStringLiteral("Top"));
    const quint32 child = TTestStore::AddGroup(*m_app, QStringLiteral("Child"), top);
    // A group made with parent 0 reads back 0 while its column holds NULL. Setting a child's
    // parent to 0 through the property stores NULL the same way.
    QCOMPARE(m_app->CustomerGroups()->ItemByID(top)->ParentGroupID(), 0u);
    QVERIFY(m_db->Scalar(QStringLiteral("SELECT ParentGroupID FROM EmailGroups WHERE EmailGroupID = ?1"), {top}).isNull());
    TRef<TCustomerGroup> g = m_app->CustomerGroups()->ItemByID(child);
    QCOMPARE(g->ParentGroupID(), top);
    g->SetProperty(QStringLiteral("ParentGroupID"), 0);
    g->Save();
    QVERIFY(m_db->Scalar(QStringLiteral("SELECT ParentGroupID FROM EmailGroups WHERE EmailGroupID = ?1"), {child}).isNull());
}

void tst_CustomerRecords::apostrophesAndQuotesReachTheStoreUnharmed()
{
    // Apostrophes, double quotes, a semicolon and an SQL comment marker in the name, the post code
    // and the group name must be stored and matched as plain text. The final count shows Customers
    // still holds exactly the one row.
    const QString name = QStringLiteral("O'Brien \"Rosie\"; DROP TABLE Customers; --");
    const quint32 id = TTestStore::AddCustomer(*m_app, name, QStringLiteral("rosie@example.com"), QStringLiteral("7'0\"0"));
    const quint32 group = TTestStore::AddGroup(*m_app, QStringLiteral("Mother's Day \"VIP\""));
    TTestStore::Join(*m_app, id, group);
    QCOMPARE(MemberNames(group), QStringList{name});
    QCOMPARE(m_app->Customers()->FindByNameAndPostCode(name, QStringLiteral("7'0\"0"))->ID(), id);
    QCOMPARE(m_app->Customers()->ItemByID(id)->Groups()->Items(0)->Name(), QStringLiteral("Mother's Day \"VIP\""));
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("Customers")), 1);
}

QTEST_GUILESS_MAIN(tst_CustomerRecords)
#include "tst_CustomerRecords.moc"
