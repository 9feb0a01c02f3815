/*
 * Tests deleting a category together with everything below it: the categories of its subtree,
 * their products, and each product's custom-field links and files. The deletion either happens in
 * full or changes nothing, and progress is reported once per category. Each test builds its rows
 * in a fresh store through Build, then checks the tables by SQL and the open collections by their
 * counts. Trees with cycles and a category that is its own parent check that the subtree walk ends
 * and takes each category once. The last test deletes every additional page from different cursor
 * positions.
 */
#include "TAdditionalPages.h"
#include "TCatalogueCascade.h"
#include "TCategories.h"
#include "TGlobalResourceManager.h"
#include "TProducts.h"
#include "TRecordingProgress.h"
#include "TTestStore.h"

class tst_CatalogueCascade : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deleteCategory_data();
    void deleteCategory();
    void failingCascadeChangesNothing();
    void contentsLeaveTheCategoryRowToItsCaller();
    void deleteAllDeletesEveryPageWhereverTheCursorStood_data();
    void deleteAllDeletesEveryPageWhereverTheCursorStood();

private:
    // Categories "id:parent"; products "id:category"; each product gets one
    // custom-field link and one file.
    void Build(const QStringList& categories, const QStringList& products);
    // Returns the query's single column as text, in the order the query gives.
    QStringList Rows(const QString& sql) { return m_store->Column(sql); }

    TTestEnvironment m_env;
    std::unique_ptr<TTestStore> m_store;
};

void tst_CatalogueCascade::init()
{
    // A new store for each test, so rows built by one test never reach the next.
    m_store = std::make_unique<TTestStore>(m_env);
    QVERIFY(m_store->App().IsOpen());
}

void tst_CatalogueCascade::cleanup()
{
    m_store.reset();
}

void tst_CatalogueCascade::Build(const QStringList& categories, const QStringList& products)
{
    // One custom field shared by every product. Only the links to it are deleted, so the field
    // itself must survive every case.
    m_store->Exec(QStringLiteral("INSERT INTO CustomFields (CustomFieldID, CustomFieldName) VALUES (1, 'Engraving')"));
    for (const QString& c : categories)
        m_store->Exec(QStringLiteral("INSERT INTO Categories (CategoryID, ParentCategory, CategoryName) VALUES (?1, ?2, ?3)"),
                      {c.section(u':', 0, 0), c.section(u':', 1, 1), QStringLiteral("Category ") + c});
    // File identifiers count up from 1 across all products, so each ProductFiles row gets its own
    // key.
    int file = 0;
    for (const QString& p : products) {
        const QString id = p.section(u':', 0, 0);
        // ?1 is used twice, so each product's code equals its identifier.
        m_store->Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductCode) VALUES (?1, ?2, ?1)"),
                      {id, p.section(u':', 1, 1)});
        m_store->Exec(QStringLiteral("INSERT INTO ProductsCustomFieldsMM (CustomFieldID, ProductID) VALUES (1, ?1)"), {id});
        m_store->Exec(QStringLiteral("INSERT INTO ProductFiles (FilenameID, ProductID, Filename) VALUES (?1, ?2, 'f.pdf')"),
                      {++file, id});
    }
}

void tst_CatalogueCascade::deleteCategory_data()
{
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("products");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QStringList>("remainingCategories");
    QTest::addColumn<QStringList>("remainingProducts");
    QTest::addColumn<int>("subtreeSize");

    // 1 ─ 2 ─ 3        and beside it 4 ─ 5
    //   └ 6
    const QStringList tree{"1:0", "2:1", "3:2", "6:1", "4:0", "5:4"};
    const QStringList goods{"10:1", "20:2", "30:3", "31:3", "60:6", "40:4", "50:5"};
    // Deleting 1 takes 1, 2, 3 and 6, a subtree of 4, along with products 10, 20, 30, 31 and 60.
    QTest::newRow("two levels below") << tree << goods << QStringLiteral("1") << QStringList({"4", "5"})
                                      << QStringList({"40", "50"}) << 4;
    // Deleting 2 takes 2 and 3 only; its parent 1 and its sibling 6 stay.
    QTest::newRow("a middle branch") << tree << goods << QStringLiteral("2") << QStringList({"1", "4", "5", "6"})
                                     << QStringList({"10", "40", "50", "60"}) << 2;
    QTest::newRow("a leaf") << tree << goods << QStringLiteral("5") << QStringList({"1", "2", "3", "4", "6"})
                            << QStringList({"10", "20", "30", "31", "40", "60"}) << 1;
    // "11" begins with "1" but is not under it. Only 1 and its child 12 go, a size of 2.
    QTest::newRow("identifiers compared as text, not by prefix")
        << QStringList({"1:0", "11:0", "12:1"}) << QStringList({"100:1", "110:11", "120:12"}) << QStringLiteral("1")
        << QStringList({"11"}) << QStringList({"110"}) << 2;
    // 1 and 2 are each other's parent. The walk must stop after taking each once, giving 2, while
    // 3 stays.
    QTest::newRow("cycle of two (A under B under A)")
        << QStringList({"1:2", "2:1", "3:0"}) << QStringList({"10:1", "20:2", "30:3"}) << QStringLiteral("1")
        << QStringList({"3"}) << QStringList({"30"}) << 2;
    // From 2 the walk reaches 3, then 4, whose child 2 is already taken: 3 categories. Product 40
    // under 4 goes, and 10 under 1 stays.
    QTest::newRow("cycle of three (2 under 4 under 3 under 2)")
        << QStringList({"1:0", "2:4", "3:2", "4:3", "5:0"}) << QStringList({"10:1", "40:4"}) << QStringLiteral("2")
        << QStringList({"1", "5"}) << QStringList({"10"}) << 3;
    // Category 1 lists itself as parent. It counts once, plus its child 2, giving 2.
    QTest::newRow("its own parent") << QStringList({"1:1", "2:1", "3:0"}) << QStringList({"10:1", "20:2", "30:3"})
                                    << QStringLiteral("1") << QStringList({"3"}) << QStringList({"30"}) << 2;
}

void tst_CatalogueCascade::deleteCategory()
{
    QFETCH(QStringList, categories);
    QFETCH(QStringList, products);
    QFETCH(QString, deleted);
    QFETCH(QStringList, remainingCategories);
    QFETCH(QStringList, remainingProducts);
    QFETCH(int, subtreeSize);
    Build(categories, products);

    // Collections opened before the delete, to check that they follow it without being reopened.
    TRef<TCategories> all = m_store->App().Categories();
    TRef<TProducts> shownProducts = m_store->App().Products();
    QCOMPARE(shownProducts->Count(), products.size());
    TRecordingProgress progress;
    // Deleting through the collection's item runs the cascade and the progress reporting together.
    all->ItemByID(deleted.toLongLong())->Delete(progress);

    QCOMPARE(Rows(QStringLiteral("SELECT CategoryID FROM Categories ORDER BY CategoryID")), remainingCategories);
    QCOMPARE(Rows(QStringLiteral("SELECT ProductID FROM Products ORDER BY ProductID")), remainingProducts);
    QCOMPARE(Rows(QStringLiteral("SELECT ProductID FROM ProductsCustomFieldsMM ORDER BY ProductID")), remainingProducts);
    QCOMPARE(Rows(QStringLiteral("SELECT ProductID FROM ProductFiles ORDER BY ProductID")), remainingProducts);
    // The custom field definition itself is untouched.
    QCOMPARE(Rows(QStringLiteral("SELECT CustomFieldID FROM CustomFields")), QStringList{"1"});
    // Open collections see the rows that are left.
    QCOMPARE(all->Count(), remainingCategories.size());
    QCOMPARE(shownProducts->Count(), remainingProducts.size());
    // One caption, a maximum equal to the subtree size, and one step per deleted category.
    QCOMPARE(progress.captions, QStringList{LangStr(1384)});
    QCOMPARE(progress.maximum, subtreeSize);
    QCOMPARE(progress.steps, subtreeSize);
    QVERIFY(progress.finished);
}

void tst_CatalogueCascade::failingCascadeChangesNothing()
{
    Build({"1:0", "2:1", "3:2"}, {"10:1", "20:2", "30:3"});
    // The deepest product cannot be deleted: the whole removal must fail with it.
    m_store->Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Products WHEN old.ProductID = '30' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    TRef<TCategories> all = m_store->App().Categories();
    // The trigger aborts deleting product 30, which lies in the deepest category. The database
    // error must come out of Delete, and everything deleted before it must come back.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, all->ItemByID(1)->Delete());
    QCOMPARE(Rows(QStringLiteral("SELECT CategoryID FROM Categories ORDER BY CategoryID")), QStringList({"1", "2", "3"}));
    const QStringList products{"10", "20", "30"};
    QCOMPARE(Rows(QStringLiteral("SELECT ProductID FROM Products ORDER BY ProductID")), products);
    QCOMPARE(Rows(QStringLiteral("SELECT ProductID FROM ProductsCustomFieldsMM ORDER BY ProductID")), products);
    QCOMPARE(Rows(QStringLiteral("SELECT ProductID FROM ProductFiles ORDER BY ProductID")), products);
    // No transaction is left open after the failure, so the store's next change does not join a
    // half-finished one.
    QCOMPARE(m_store->Db().TransactionDepth(), 0);
    // The open collection still counts all three categories.
    QCOMPARE(all->Count(), 3);
}

void tst_CatalogueCascade::contentsLeaveTheCategoryRowToItsCaller()
{
    Build({"1:0", "2:1", "3:0"}, {"10:1", "20:2", "30:3"});
    // The subtree lists the category itself first, then its descendants; 3 is a separate top-level
    // category.
    QCOMPARE(TCatalogueCascade::CategorySubtree(m_store->Db(), QStringLiteral("1")), QStringList({"1", "2"}));
    // Removes the descendants and every product below, but leaves category 1's own row for the
    // caller to delete.
    TCatalogueCascade::DeleteCategoryContents(m_store->Db(), QStringLiteral("1"), TProgress::None());
    QCOMPARE(Rows(QStringLiteral("SELECT CategoryID FROM Categories ORDER BY CategoryID")), QStringList({"1", "3"}));
    QCOMPARE(Rows(QStringLiteral("SELECT ProductID FROM Products")), QStringList{"30"});
    QCOMPARE(Rows(QStringLiteral("SELECT ProductID FROM ProductFiles")), QStringList{"30"});
}

void tst_CatalogueCascade::deleteAllDeletesEveryPageWhereverTheCursorStood_data()
{
    QTest::addColumn<int>("cursor");
    // Cursor positions among five pages: the first, one in the middle, and the last.
    QTest::newRow("first") << 0;
    QTest::newRow("middle") << 2;
    QTest::newRow("last") << 4;
}

void tst_CatalogueCascade::deleteAllDeletesEveryPageWhereverTheCursorStood()
{
    QFETCH(int, cursor);
    TRef<TAdditionalPages> pages = m_store->App().AdditionalPages();
    // In a fresh store, five pages saved in turn get identifiers 1 to 5.
    for (int i = 0; i < 5; ++i) {
        TRef<TAdditionalPage> page = pages->NewPage();
        page->SetPageTitle(QStringLiteral("Page %1").arg(i));
        page->Save();
        QCOMPARE(page->ID(), qint64(i + 1));
    }
    // Reads the page at the cursor position before DeleteAll. Every position must end the same
    // way.
    QCOMPARE(pages->Items(cursor)->PageTitle(), QStringLiteral("Page %1").arg(cursor));
    pages->DeleteAll();
    QCOMPARE(pages->Count(), 0);
    // Both the collection and the table end empty.
    QCOMPARE(m_store->Scalar(QStringLiteral("SELECT COUNT(*) FROM AdditionalPages")).toInt(), 0);
}

QTEST_GUILESS_MAIN(tst_CatalogueCascade)
#include "tst_CatalogueCascade.moc"
