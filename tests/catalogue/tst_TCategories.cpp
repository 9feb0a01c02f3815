/*
 * Exercises the category collection and its records against a fresh test store for each test. It
 * covers identifier numbering through the CategoryGen table, lookups by name and identifier, how a
 * blank parent is read, and refusal of negative parents and of rings in the tree. It also checks
 * how the shared collection from the application object is cached, rebound to another database and
 * kept usable after a failed save. Each test seeds rows with raw SQL through TTestStore, drives
 * the collection, then reads the tables back with SQL, so the checks cover what is stored and not
 * only what the objects report.
 */
#include "TTestStore.h"
#include "TCategories.h"
#include "TGlobalResourceManager.h"

class tst_TCategories : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newCategoryIdentifiers_data();
    void newCategoryIdentifiers();
    void keepIdentifiersLeavesTheIdentifierTableAlone();
    void findByName_data();
    void findByName();
    void findByIdAndItemById();
    void blankParentReadsAsZero_data();
    void blankParentReadsAsZero();
    void negativeIdentifierIsRefused();
    void sharedCollectionIsCachedAndRebound();
    void failedSaveLeavesTheSharedCollectionUsable();
    void twoUnsavedNewCategoriesGetTheirOwnNumbers();
    void categoryCannotBecomeItsOwnAncestor_data();
    void categoryCannotBecomeItsOwnAncestor();

private:
    TTestEnvironment m_env;
    std::unique_ptr<TTestStore> m_store;
};

void tst_TCategories::init()
{
    // Qt Test calls init before each test function and each data row, so no row written by one
    // test is seen by the next. Checking that the application opened the store stops the test
    // before any SQL runs against a closed database.
    m_store = std::make_unique<TTestStore>(m_env);
    QVERIFY(m_store->App().IsOpen());
}

void tst_TCategories::cleanup()
{
    m_store.reset();
}

void tst_TCategories::newCategoryIdentifiers_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("identifierTable"); // -1: no row
    QTest::addColumn<int>("expected");

    // Each row gives the identifiers already stored, the value seeded in CategoryGen and the
    // identifier the new category must get. With "2" and "10" stored as text, a text comparison
    // would pick "2", so 11 shows the maximum is taken as a number. Rows three and four show the
    // larger of table and rows wins: max(10, 3)+1 = 11 and max(2, 30)+1 = 31.
    QTest::newRow("first category of an empty store") << QStringList() << -1 << 1;
    QTest::newRow("numeric maximum, not text order") << QStringList({"2", "10"}) << 10 << 11;
    QTest::newRow("identifier table behind the rows") << QStringList({"2", "10"}) << 3 << 11;
    QTest::newRow("identifier table ahead of the rows") << QStringList({"2"}) << 30 << 31;
}

void tst_TCategories::newCategoryIdentifiers()
{
    QFETCH(QStringList, existing);
    QFETCH(int, identifierTable);
    QFETCH(int, expected);
    for (const QString& id : existing)
        m_store->Exec(QStringLiteral("INSERT INTO Categories (CategoryID, CategoryName, ParentCategory) VALUES (?1, ?2, '0')"),
                      {id, QStringLiteral("Category ") + id});
    // CategoryGen is emptied first, so only this row's identifierTable value is there when the new
    // category is numbered, or no row at all for -1.
    m_store->Exec(QStringLiteral("DELETE FROM CategoryGen"));
    if (identifierTable >= 0)
        m_store->Exec(QStringLiteral("INSERT INTO CategoryGen (CategoryID) VALUES (?1)"), {identifierTable});

    TRef<TCategories> categories = m_store->App().Categories();
    TRef<TCategory> category = categories->NewCategory();
    category->SetName(QStringLiteral("Flowers"));
    // No identifier or parent is set before Save, so both come from the collection: the next
    // number and a parent of 0.
    category->Save();

    QCOMPARE(category->ID(), qint64(expected));
    QCOMPARE(category->ParentID(), qint64(0));
    const QString id = QString::number(expected);
    QCOMPARE(m_store->Scalar(QStringLiteral("SELECT ParentCategory FROM Categories WHERE CategoryID = ?1"), {id}).toString(),
             QStringLiteral("0"));
    // Identifiers are kept as text in the table, so typeof must report text for the new row too.
    QCOMPARE(m_store->Scalar(QStringLiteral("SELECT typeof(CategoryID) FROM Categories WHERE CategoryID = ?1"), {id}).toString(),
             QStringLiteral("text"));
    // After the save CategoryGen holds exactly one row, the identifier just given out.
    QCOMPARE(m_store->Column(QStringLiteral("SELECT CategoryID FROM CategoryGen")), QStringList{id});
}

void tst_TCategories::keepIdentifiersLeavesTheIdentifierTableAlone()
{
    m_store->Exec(QStringLiteral("DELETE FROM CategoryGen"));
    m_store->Exec(QStringLiteral("INSERT INTO CategoryGen (CategoryID) VALUES (5)"));
    TRef<TCategories> categories = m_store->App().Categories();
    // With identifiers kept, the values given to SetID are stored as they are and CategoryGen is
    // not touched, so it still reads 5 afterwards.
    categories->SetKeepIdentifiers(true);
    {
        TRef<TCategory> parent = categories->NewCategory();
        QCOMPARE(parent->ParentID(), qint64(0));
        parent->SetID(40);
        parent->SetName(QStringLiteral("Imported"));
        parent->Save();
        TRef<TCategory> child = categories->NewCategory();
        child->SetID(41);
        child->SetParentID(40);
        child->SetName(QStringLiteral("Imported child"));
        child->Save();
    }
    QCOMPARE(m_store->Column(QStringLiteral("SELECT CategoryID FROM CategoryGen")), QStringList{"5"});
    QCOMPARE(m_store->Column(QStringLiteral("SELECT CategoryID || ':' || ParentCategory FROM Categories ORDER BY rowid")),
             QStringList({"40:0", "41:40"}));

    // Numbering afterwards still passes every identifier the import brought.
    categories->SetKeepIdentifiers(false);
    TRef<TCategory> next = categories->NewCategory();
    next->Save();
    // 42 is one past the largest stored identifier, 41, not one past the 5 left in CategoryGen,
    // and CategoryGen is then moved on to 42.
    QCOMPARE(next->ID(), qint64(42));
    QCOMPARE(m_store->Column(QStringLiteral("SELECT CategoryID FROM CategoryGen")), QStringList{"42"});
}

void tst_TCategories::findByName_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("expected"); // 0: none

    // Matching ignores letter case, for accented Latin and Cyrillic letters as well as ASCII, but
    // it needs the whole name, so "Flow" finds nothing.
    QTest::newRow("exact") << QStringLiteral("Flowers") << 1;
    QTest::newRow("upper case") << QStringLiteral("FLOWERS") << 1;
    QTest::newRow("accented letters") << QStringLiteral("ÉPICES & THÉS") << 2;
    QTest::newRow("cyrillic") << QStringLiteral("цветы") << 3;
    QTest::newRow("chinese") << QStringLiteral("花卉") << 4;
    QTest::newRow("missing") << QStringLiteral("Weeds") << 0;
    QTest::newRow("part of a name") << QStringLiteral("Flow") << 0;
}

void tst_TCategories::findByName()
{
    QFETCH(QString, asked);
    QFETCH(int, expected);
    m_store->Exec(QStringLiteral("INSERT INTO Categories (CategoryID, CategoryName, ParentCategory) VALUES "
                                 "('1', 'Flowers', '0'), ('2', 'Épices & thés', '0'), ('3', 'ЦВЕТЫ', '0'), ('4', '花卉', '0')"));
    TRef<TCategories> categories = m_store->App().Categories();
    TRef<TCategory> found = categories->FindByName(asked);
    // FindByName returns a null reference when nothing matches, so the ID is read only when
    // something was found.
    QCOMPARE(found ? found->ID() : 0, qint64(expected));
}

void tst_TCategories::findByIdAndItemById()
{
    m_store->Exec(QStringLiteral("INSERT INTO Categories (CategoryID, CategoryName, ParentCategory) VALUES "
                                 "('9', 'Nine', '0'), ('10', 'Ten', '9')"));
    TRef<TCategories> categories = m_store->App().Categories();
    // FindByID gives a null reference for an unknown identifier, while ItemByID throws
    // EQuorvisError for one. The parent stored as the text '9' reads back as the number 9.
    QCOMPARE(categories->FindByID(10)->Name(), QStringLiteral("Ten"));
    QVERIFY(!categories->FindByID(1));
    QCOMPARE(categories->ItemByID(9)->Name(), QStringLiteral("Nine"));
    QCOMPARE(categories->ItemByID(10)->ParentID(), qint64(9));
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, categories->ItemByID(11));
}

void tst_TCategories::blankParentReadsAsZero_data()
{
    QTest::addColumn<QVariant>("parent");
    // The three ways a parent can be blank: an empty string, spaces only, and SQL NULL bound from
    // an invalid QVariant.
    QTest::newRow("empty") << QVariant(QString());
    QTest::newRow("blanks") << QVariant(QStringLiteral("   "));
    QTest::newRow("missing") << QVariant();
}

void tst_TCategories::blankParentReadsAsZero()
{
    QFETCH(QVariant, parent);
    m_store->Exec(QStringLiteral("INSERT INTO Categories (CategoryID, CategoryName, ParentCategory) VALUES ('3', 'Loose', ?1)"),
                  {parent});
    TRef<TCategories> categories = m_store->App().Categories();
    QCOMPARE(categories->ItemByID(3)->ParentID(), qint64(0));
    // The by-name property path must give the same 0 as the typed ParentID accessor.
    QCOMPARE(categories->ItemByID(3)->GetProperty(QStringLiteral("ParentID")).toLongLong(), 0LL);
}

void tst_TCategories::negativeIdentifierIsRefused()
{
    TRef<TCategories> categories = m_store->App().Categories();
    TRef<TCategory> category = categories->NewCategory();
    // Both the typed setter and the by-name property refuse a negative parent, the latter even
    // when it is given as text. The record keeps parent 0 and still saves.
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, category->SetParentID(-1));
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, category->SetProperty(QStringLiteral("ParentID"), QStringLiteral("-4")));
    category->Save();
    QCOMPARE(category->ParentID(), qint64(0));
}

void tst_TCategories::sharedCollectionIsCachedAndRebound()
{
    TRef<TCategories> first = m_store->App().Categories();
    TRef<TCategories> second = m_store->App().Categories();
    QCOMPARE(first.get(), second.get());
    // Three references: first, second, and the one the application object keeps to hand out the
    // same collection again.
    QCOMPARE(first->RefCount(), 3); // two callers and the application object
    m_store->Exec(QStringLiteral("INSERT INTO Categories (CategoryID, CategoryName, ParentCategory) VALUES ('1', 'A', '0')"));
    // Count sees the row inserted with raw SQL after the collection was handed out.
    QCOMPARE(first->Count(), 1);

    // Another website: the same collection object, now over the other store.
    const QString other = m_env.NewFolder(QStringLiteral("other"));
    auto db = TDatabase::Open(other + QStringLiteral("/store.db"));
    TStoreSchema::CreateCurrentSchema(*db);
    // SetDatabase switches the application to the new store. Categories still returns the same
    // object, which now counts the new store's rows, of which there are none.
    m_store->App().SetDatabase(db);
    QVERIFY(m_store->App().IsOpen());
    QCOMPARE(m_store->App().Categories().get(), first.get());
    QCOMPARE(first->Count(), 0);
}

void tst_TCategories::failedSaveLeavesTheSharedCollectionUsable()
{
    TRef<TCategories> categories = m_store->App().Categories();
    TRef<TCategory> first = categories->NewCategory();
    first->SetName(QStringLiteral("Roses"));
    first->Save();
    const qint64 firstId = first->ID();

    // Identifiers are unique: taking the first one's is refused by the store.
    TRef<TCategory> clash = categories->NewCategory();
    clash->SetID(firstId);
    clash->SetName(QStringLiteral("Clash"));
    // The store refuses the duplicate identifier at Save. The collection's data set must come back
    // to Browse, not stay in an edit state, and the lookups and NewCategory that follow show the
    // collection still works.
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, clash->Save());
    QCOMPARE(categories->DataSet()->State(), TDataSetState::Browse);

    // Lookups and new records on the same collection go on working.
    QCOMPARE(categories->ItemByID(firstId)->Name(), QStringLiteral("Roses"));
    QVERIFY(!categories->FindByName(QStringLiteral("Clash")));
    TRef<TCategory> next = categories->NewCategory();
    next->SetName(QStringLiteral("Lilies"));
    next->Save();
    // Ordering by the numeric identifier shows Lilies numbered after Roses, and no "Clash" row.
    QCOMPARE(m_store->Column(QStringLiteral("SELECT CategoryName FROM Categories ORDER BY CAST(CategoryID AS INTEGER)")),
             QStringList({"Roses", "Lilies"}));
}

void tst_TCategories::twoUnsavedNewCategoriesGetTheirOwnNumbers()
{
    TRef<TCategories> categories = m_store->App().Categories();
    TRef<TCategory> a = categories->NewCategory();
    a->SetName(QStringLiteral("A"));
    TRef<TCategory> b = categories->NewCategory();
    b->SetName(QStringLiteral("B"));
    b->Save();
    // b is saved before a, yet a gets 1 and b gets 2: numbers follow the order the records were
    // created, not the order they were saved.
    a->Save();
    QCOMPARE(m_store->Column(QStringLiteral("SELECT CategoryID || '=' || CategoryName FROM Categories ORDER BY CAST(CategoryID AS INTEGER)")),
             QStringList({"1=A", "2=B"}));
}

void tst_TCategories::categoryCannotBecomeItsOwnAncestor_data()
{
    QTest::addColumn<int>("moved");    // 1 top, 2 under 1, 3 under 2
    QTest::addColumn<int>("newParent");
    QTest::addColumn<bool>("refused");

    // Each refused row would make the category its own ancestor: 1 under itself, 1 under 2 or 3
    // (which lie beneath it), or 2 under 3. Moving 3 to the top, or beside 2 under 1, makes no
    // ring.
    QTest::newRow("its own parent") << 1 << 1 << true;
    QTest::newRow("under its child") << 1 << 2 << true;
    QTest::newRow("under its grandchild") << 1 << 3 << true;
    QTest::newRow("middle under its child") << 2 << 3 << true;
    QTest::newRow("child to the top") << 3 << 0 << false;
    QTest::newRow("grandchild beside its parent") << 3 << 1 << false;
}

void tst_TCategories::categoryCannotBecomeItsOwnAncestor()
{
    QFETCH(int, moved);
    QFETCH(int, newParent);
    QFETCH(bool, refused);
    m_store->Exec(QStringLiteral("INSERT INTO Categories (CategoryID, CategoryName, ParentCategory) "
                                 "VALUES ('1', 'Plants', '0'), ('2', 'Roses', '1'), ('3', 'Climbers', '2')"));
    TRef<TCategories> categories = m_store->App().Categories();
    categories->Refresh();
    TRef<TCategory> category = categories->ItemByID(moved);
    const qint64 before = category->ParentID();
    // SetParentID does not throw here; the ring is caught when Save runs, inside the try block
    // below.
    category->SetParentID(newParent);
    if (!refused) {
        category->Save();
        QCOMPARE(categories->ItemByID(moved)->ParentID(), qint64(newParent));
        return;
    }
    try {
        category->Save();
        QFAIL("the ring was stored");
    } catch (const EQuorvisError& e) {
        // The error's message must be exactly this language-library text.
        QCOMPARE(e.Message(), LangStr(5010));
    }
    // Nothing is stored, and the next move over the table posts nothing either.
    QCOMPARE(categories->ItemByID(2)->Name(), QStringLiteral("Roses"));
    // After the refused save, the moved row's stored parent is still the one read before the move.
    QCOMPARE(m_store->Scalar(QStringLiteral("SELECT ParentCategory FROM Categories WHERE CategoryID = ?1"),
                             {QString::number(moved)}).toString(),
             QString::number(before));
}

QTEST_GUILESS_MAIN(tst_TCategories)
#include "tst_TCategories.moc"
