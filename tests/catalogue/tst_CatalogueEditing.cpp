/*
 * Each test starts from a fresh store with the same seven-category tree and one tax, loaded into a
 * TdmCategories data module. A QAbstractItemModelTester watches that module's tree model for the
 * whole test. AddCategories inserts rows by SQL and reloads the tree, creating the data module
 * only on its first call. Products are added by SQL through AddProduct. Each check reads the store
 * back by query and compares it with what the tree or grid model shows. cleanup tears things down
 * in reverse order of dependence.
 */
#include "TTestStore.h"
#include "TCategoryTree.h"
#include "TCustomFields.h"
#include "TGlobalResourceManager.h"
#include "TPriceText.h"
#include "TProductFiles.h"
#include "TProductGrid.h"
#include "TProductPictures.h"
#include "TZipArchive.h"
#include "TdmCategories.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QtTest>

#include <memory>

// The catalogue window's operations without a window: the category tree and
// its moves, the product grid, numbering, prices, files and pictures, and the
// spreadsheet export, on a store made by the test.

namespace {

// id, name, parent, order, status
struct CategoryRow
{
    int id;
    const char* name;
    // 0 puts the category at the top level, as for Flowers and Plants.
    int parent;
    // Siblings are listed by this value; the seeded siblings are numbered from 5.
    int order;
    // 0 shows the category; a nonzero value such as 1 or 2 hides it.
    int status;
};

} // namespace

class tst_CatalogueEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void treeShowsEachParentsChildrenInOrder();
    void movesRenumberTheNewSiblings_data();
    void movesRenumberTheNewSiblings();
    void dropIntoOwnSubtreeIsRefused();
    void damagedParentsNeitherLoopNorShow();
    void hidingAndShowingTakesTheWholeSubtree();
    void newRecordsTakeTheStoresOneAllocator();
    void prices_data();
    void prices();
    void webAddressesKeepOneScheme_data();
    void webAddressesKeepOneScheme();
    void productWithoutCodeTakesItsIdentifier();
    void equalOrdersAreNumberedBeforeSwapping();
    void reorderingOnlyInDisplayOrder();
    void movedProductsLeaveTheGrid();
    void gridSortsAndShowsColumns_data();
    void gridSortsAndShowsColumns();
    void deletingCategoryTakesSubtreeProductsLinksAndFiles();
    void commonPropertiesApplyTickedGroupsOnly();
    void downloadableFileMustExist();
    void newCustomFieldDefaults();
    void picturesAreCopiedWithAThumbnail();
    void briefStylesFollowDefault();
    void spreadsheetHoldsEveryProduct();

private:
    void AddCategories(const QList<CategoryRow>& rows);
    void AddProduct(int id, int category, const QString& code, const QString& name, qint64 costUnits = 0, int order = 0,
                    double weight = 0);
    QStringList Orders(const QList<int>& ids);

    TTestEnvironment m_env;
    std::unique_ptr<TTestStore> m_store;
    std::unique_ptr<TMessageRecorder> m_messages;
    std::unique_ptr<TdmCategories> m_data;
    std::unique_ptr<QAbstractItemModelTester> m_treeTester;
};

void tst_CatalogueEditing::initTestCase()
{
    TGlobalResourceManager::Instance().SetLanguage(3081);
    QVERIFY2(!LangStr(1066).isEmpty(), "the shipped language library is needed");
}

void tst_CatalogueEditing::init()
{
    m_messages = std::make_unique<TMessageRecorder>();
    m_store = std::make_unique<TTestStore>(m_env);
    // A store that has been through the check once already.
    WriteTestFile(m_store->App().StoreFolder() + QStringLiteral("datalog1.txt"), "checked");
    // The tree of most tests:
    //   1 Flowers (2 Roses (4 Red (7 Dark red), 5 White), 3 Lilies)
    //   6 Plants
    AddCategories({{1, "Flowers", 0, 5, 0}, {6, "Plants", 0, 6, 0}, {2, "Roses", 1, 5, 0}, {3, "Lilies", 1, 6, 0},
                   {4, "Red", 2, 5, 0}, {5, "White", 2, 6, 0}, {7, "Dark red", 4, 5, 0}});
    // The one tax, which the grid and the export show by its name, GST.
    m_store->Exec(QStringLiteral("INSERT INTO Taxes (TaxID, TaxName, TaxPercentage, International) VALUES (1, 'GST', 10, 0)"));
}

void tst_CatalogueEditing::cleanup()
{
    // The tester watches the tree owned by m_data, so it goes first. m_data works on the store, so
    // it goes before the store.
    m_treeTester.reset();
    m_data.reset();
    m_store.reset();
    m_messages.reset();
}

void tst_CatalogueEditing::AddCategories(const QList<CategoryRow>& rows)
{
    for (const CategoryRow& r : rows)
        m_store->Exec(QStringLiteral("INSERT INTO Categories (CategoryID, CategoryName, ParentCategory, CategoryOrder, Status) "
                                     "VALUES (?1, ?2, ?3, ?4, ?5)"),
                      {QString::number(r.id), QString::fromUtf8(r.name), QString::number(r.parent), r.order, r.status});
    // After the first call the data module exists, and only its tree is reread so that the new
    // rows show.
    if (m_data) {
        m_data->Tree().Load();
        return;
    }
    m_data = std::make_unique<TdmCategories>(m_store->App(), TProgress::None());
    // From here on, any inconsistency the tree model reports fails the current test.
    m_treeTester = std::make_unique<QAbstractItemModelTester>(&m_data->Tree(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_CatalogueEditing::AddProduct(int id, int category, const QString& code, const QString& name, qint64 costUnits, int order,
                                      double weight)
{
    // "Order" is quoted because it is an SQL keyword. Enabled, DetPage and CostExTax are always 1.
    // costUnits is stored as given: 125000 shows as 12.50.
    m_store->Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductCode, ProductName, Cost, \"Order\", PerUnitWeight, "
                                 "Enabled, DetPage, CostExTax) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1, 1, 1)"),
                  {QString::number(id), QString::number(category), code, name, costUnits, order, weight});
}

QStringList tst_CatalogueEditing::Orders(const QList<int>& ids)
{
    QStringList orders;
    for (int id : ids)
        orders.append(m_store->Scalar(QStringLiteral("SELECT CategoryOrder FROM Categories WHERE CategoryID = ?1"), {QString::number(id)})
                          .toString());
    return orders;
}

void tst_CatalogueEditing::treeShowsEachParentsChildrenInOrder()
{
    TCategoryTree& tree = m_data->Tree();
    // Top-level categories come by CategoryOrder: Flowers (5) before Plants (6).
    QCOMPARE(tree.Children(0), (QList<qint64>{1, 6}));
    QCOMPARE(tree.Children(1), (QList<qint64>{2, 3}));
    QCOMPARE(tree.Children(4), (QList<qint64>{7}));
    QCOMPARE(tree.First(), 1);
    QCOMPARE(tree.Count(), 7);
    const QModelIndex darkRed = tree.IndexOf(7);
    QCOMPARE(tree.data(darkRed).toString(), QStringLiteral("Dark red"));
    // Dark red (7) sits under Red (4), which sits under Roses (2), so its grandparent in the model
    // is 2.
    QCOMPARE(tree.IdAt(darkRed.parent().parent()), 2);
    // Lilies follows Roses under Flowers, so it has a previous sibling and no next one.
    QVERIFY(tree.HasPreviousSibling(3));
    QVERIFY(!tree.HasNextSibling(3));
    QVERIFY(tree.HasParent(3));
    QVERIFY(!tree.HasParent(6));
}

void tst_CatalogueEditing::movesRenumberTheNewSiblings_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("parent");
    QTest::addColumn<QList<int>>("siblings"); // the new siblings in order, each numbered from 5
    // 13 (order 42) trades places with 12, then all five are renumbered 5 to 9.
    QTest::newRow("third of five up") << "up" << 13 << 0 << 10 << QList<int>{11, 13, 12, 14, 15};
    QTest::newRow("fourth of five down") << "down" << 14 << 0 << 10 << QList<int>{11, 12, 13, 15, 14};
    // 4 leaves Roses and lands under Flowers just before Roses, giving 4, 2, 3.
    QTest::newRow("up a level: just before its parent") << "uplevel" << 4 << 0 << 1 << QList<int>{4, 2, 3};
    // 7 goes to the top level just before Flowers, its top ancestor, giving 7, 1, 6, 10.
    QTest::newRow("top level: before its top ancestor") << "toplevel" << 7 << 0 << 0 << QList<int>{7, 1, 6, 10};
    // Plants becomes the last child of Roses, after 4 and 5.
    QTest::newRow("into another: last of its children") << "into" << 6 << 2 << 2 << QList<int>{4, 5, 6};
    // 11 moves before 14, so it ends up after 12 and 13.
    QTest::newRow("before another sibling later in the list") << "before" << 11 << 14 << 10 << QList<int>{12, 13, 11, 14, 15};
    // Lilies moves under Red just before Dark red, giving 3, 7.
    QTest::newRow("before a category elsewhere") << "before" << 3 << 7 << 4 << QList<int>{3, 7};
}

void tst_CatalogueEditing::movesRenumberTheNewSiblings()
{
    QFETCH(QString, move);
    QFETCH(int, id);
    QFETCH(int, target);
    QFETCH(int, parent);
    QFETCH(QList<int>, siblings);
    // Five siblings under a sixth top-level category, with orders far from 5.
    AddCategories({{10, "Gifts", 0, 7, 0}, {11, "Cards", 10, 40, 0}, {12, "Vases", 10, 41, 0}, {13, "Ribbons", 10, 42, 0},
                   {14, "Chocolates", 10, 43, 0}, {15, "Candles", 10, 44, 0}});
    TCategoryTree& tree = m_data->Tree();
    if (move == QLatin1StringView("up"))
        tree.MoveUp(id);
    else if (move == QLatin1StringView("down"))
        tree.MoveDown(id);
    else if (move == QLatin1StringView("uplevel"))
        tree.MoveUpLevel(id);
    else if (move == QLatin1StringView("toplevel"))
        tree.MakeTopLevel(id);
    else if (move == QLatin1StringView("into"))
        tree.MoveInto(id, target);
    else
        tree.MoveBefore(id, target);

    QList<qint64> expected;
    QStringList orders;
    for (int i = 0; i < siblings.size(); ++i) {
        expected.append(siblings.at(i));
        // Expected orders are 5, 6, 7 and so on, one per position.
        orders.append(QString::number(5 + i));
    }
    QCOMPARE(tree.Children(parent), expected);
    QCOMPARE(tree.ParentOf(id), qint64(parent));
    // The parent is checked in the store as well as in the model.
    QCOMPARE(m_store->Scalar(QStringLiteral("SELECT ParentCategory FROM Categories WHERE CategoryID = ?1"), {QString::number(id)}).toString(),
             QString::number(parent));
    QCOMPARE(Orders(siblings), orders);
    // Read again from the store, the tree is the same.
    tree.Load();
    // Reloading from the store gives the same children, so the move was written out and not only
    // changed in memory.
    QCOMPARE(tree.Children(parent), expected);
}

void tst_CatalogueEditing::dropIntoOwnSubtreeIsRefused()
{
    TCategoryTree& tree = m_data->Tree();
    QVERIFY(tree.IsSelfOrDescendant(2, 7)); // its grandchild
    QVERIFY(tree.IsSelfOrDescendant(2, 2));
    QVERIFY(!tree.IsSelfOrDescendant(2, 3));
    // Dropping 2 into its grandchild 7, or before its child 4, would both put it inside its own
    // subtree. Each must be refused with the same message.
    for (bool into : {true, false}) {
        try {
            if (into)
                tree.MoveInto(2, 7);
            else
                tree.MoveBefore(2, 4);
            QFAIL("a category went into its own subtree");
        } catch (const EQuorvisError& e) {
            QCOMPARE(e.Message(), LangStr(5010));
        }
    }
    // After the refusals, 2 is still under Flowers in both the model and the store.
    QCOMPARE(tree.ParentOf(2), 1);
    QCOMPARE(m_store->Scalar(QStringLiteral("SELECT ParentCategory FROM Categories WHERE CategoryID = '2'")).toString(), QStringLiteral("1"));
    // What follows still works.
    tree.MoveInto(3, 5);
    QCOMPARE(tree.Children(5), (QList<qint64>{3}));
}

void tst_CatalogueEditing::damagedParentsNeitherLoopNorShow()
{
    // Two categories that are each other's parent, and one under a missing parent.
    AddCategories({{20, "Loop A", 21, 5, 0}, {21, "Loop B", 20, 5, 0}, {22, "Orphan", 99, 5, 0}});
    // 20 and 21 never reach the top, and 22's parent does not exist, so none of them is reachable
    // from the root. The count stays at the seven seeded categories.
    QVERIFY(!m_data->Tree().Contains(20));
    QVERIFY(!m_data->Tree().Contains(21));
    QVERIFY(!m_data->Tree().Contains(22));
    QCOMPARE(m_data->Tree().Count(), 7);
}

void tst_CatalogueEditing::hidingAndShowingTakesTheWholeSubtree()
{
    // A category hidden by a value other than 1 can be shown too.
    m_store->Exec(QStringLiteral("UPDATE Categories SET Status = 2 WHERE CategoryID = '4'"));
    // Reloads so that the tree sees the status written by SQL.
    m_data->Tree().Load();
    TCategoryTree& tree = m_data->Tree();
    QVERIFY(tree.Hidden(4));
    QVERIFY(tree.data(tree.IndexOf(4), TCategoryTree::HiddenRole).toBool());
    // 2 is shown, so the toggle hides it and its whole subtree and returns true. Red's earlier
    // status of 2 becomes 1 like the rest.
    QVERIFY(tree.ToggleHidden(2));
    const QString statuses = QStringLiteral("SELECT GROUP_CONCAT(Status, ',') FROM (SELECT Status FROM Categories WHERE CategoryID IN "
                                            "('2','4','5','7') ORDER BY CAST(CategoryID AS INTEGER))");
    QCOMPARE(m_store->Scalar(statuses).toString(), QStringLiteral("1,1,1,1"));
    QVERIFY(!tree.Hidden(1));
    // Toggling the hidden Red shows it and Dark red only and returns false, while 2 and 5 stay
    // hidden.
    QVERIFY(!tree.ToggleHidden(4));
    QCOMPARE(m_store->Scalar(statuses).toString(), QStringLiteral("1,0,1,0"));
    // 2 is hidden, so the toggle shows its whole subtree.
    QVERIFY(!tree.ToggleHidden(2));
    QCOMPARE(m_store->Scalar(statuses).toString(), QStringLiteral("0,0,0,0"));
    QVERIFY(!tree.Hidden(7));
}

void tst_CatalogueEditing::newRecordsTakeTheStoresOneAllocator()
{
    // An import added category 50 and product 70 without their identifier
    // tables; categories up to 80 were once issued and deleted since.
    AddCategories({{50, "Imported", 0, 9, 0}});
    AddProduct(70, 1, QStringLiteral("IMP"), QStringLiteral("Imported"));
    // With both identifier tables emptied, only the rows themselves show which identifiers are
    // taken.
    m_store->Exec(QStringLiteral("DELETE FROM CategoryGen"));
    m_store->Exec(QStringLiteral("DELETE FROM ProductsGen"));
    TRef<TCategory> category = m_data->NewCategory();
    // The next category is one past the highest existing identifier, 50, giving 51.
    QCOMPARE(category->ID(), 51);
    category->SetName(QStringLiteral("Bulbs"));
    category->Save();
    // Saving records the issued identifier in the allocator table.
    QCOMPARE(m_store->Scalar(QStringLiteral("SELECT CategoryID FROM CategoryGen")).toLongLong(), 51);
    m_store->Exec(QStringLiteral("UPDATE CategoryGen SET CategoryID = 80"));
    TRef<TCategory> inserted = m_data->InsertCategory(1);
    // With the allocator at 80 and the highest row at 51, the next identifier is 81, so the higher
    // of the two wins.
    QCOMPARE(inserted->ID(), 81);
    // An inserted category takes a default name from the language texts and the parent it was
    // given.
    QCOMPARE(inserted->Name(), LangStr(1066));
    QCOMPARE(inserted->ParentID(), 1);
    inserted->Save();

    // A new product goes into the selected category.
    m_data->SelectCategory(1);
    TRef<TProduct> product = m_data->NewProduct();
    // 70 was the highest product, so the new one is 71.
    QCOMPARE(product->ID(), 71);
    m_data->SaveProduct(*product);
    QCOMPARE(m_store->Scalar(QStringLiteral("SELECT ProductID FROM ProductsGen")).toLongLong(), 71);

    TRef<TCustomField> field = m_data->NewCustomField();
    const qint64 first = field->ID();
    field->Save();
    // Saving a custom field moves its allocator on, so the next field is one higher.
    QCOMPARE(m_data->NewCustomField()->ID(), first + 1);
}

void tst_CatalogueEditing::prices_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("units"); // -1: no price
    // Prices are held in ten-thousandths, so 12.50 is 125000 units.
    QTest::newRow("point") << "." << "12.50" << qint64(125000);
    QTest::newRow("comma where the point is the separator") << "." << "12,50" << qint64(-1);
    QTest::newRow("comma where it is the separator") << "," << "12,50" << qint64(125000);
    // A point is taken as the decimal mark even where the comma is the separator.
    QTest::newRow("point taken where the comma is the separator") << "," << "12.50" << qint64(125000);
    // Grouping marks are not accepted, so "1.234,50" gives no price at all.
    QTest::newRow("both separators") << "," << "1.234,50" << qint64(-1);
    QTest::newRow("minus refused, not dropped") << "." << "-5" << qint64(-1);
    QTest::newRow("minus after the number") << "." << "5-" << qint64(-1);
    QTest::newRow("blanks around") << "." << " 7 " << qint64(70000);
    // Four decimals is the finest step: 0.0125 is 125 units.
    QTest::newRow("four decimals") << "." << "0.0125" << qint64(125);
    QTest::newRow("empty") << "." << "" << qint64(-1);
    QTest::newRow("words") << "." << "ten" << qint64(-1);
}

void tst_CatalogueEditing::prices()
{
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QFETCH(qint64, units);
    // Only the first character of the separator column is used.
    const TPriceText prices(separator.at(0));
    const std::optional<TMoney> price = prices.Parse(text);
    QCOMPARE(price.has_value(), units >= 0);
    if (price) {
        QCOMPARE(price->Units(), units);
        // Formatting a parsed price and parsing the result again gives the same units.
        QCOMPARE(prices.Parse(prices.Format(*price))->Units(), units);
    } else {
        // Where Parse gives no price, Require throws instead.
        QVERIFY_THROWS_EXCEPTION(EQuorvisError, prices.Require(text, QStringLiteral("Price")));
    }
}

void tst_CatalogueEditing::webAddressesKeepOneScheme_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("file");
    QTest::newRow("bare host") << "www.tolvane.example/care.pdf" << "http://www.tolvane.example/care.pdf" << "www.tolvane.example/care.pdf";
    QTest::newRow("http") << "http://tolvane.example/a" << "http://tolvane.example/a" << "tolvane.example/a";
    QTest::newRow("https is never doubled") << "https://tolvane.example/a" << "https://tolvane.example/a" << "https://tolvane.example/a";
    QTest::newRow("ftp") << "ftp://files.example/a.zip" << "ftp://files.example/a.zip" << "ftp://files.example/a.zip";
    QTest::newRow("a local file") << "/home/maren/care.pdf" << "http:///home/maren/care.pdf" << "/home/maren/care.pdf";
}

void tst_CatalogueEditing::webAddressesKeepOneScheme()
{
    QFETCH(QString, typed);
    QFETCH(QString, address);
    QFETCH(QString, file);
    QCOMPARE(TdmCategories::WebAddress(typed), address);
    // Applying WebAddress a second time changes nothing.
    QCOMPARE(TdmCategories::WebAddress(TdmCategories::WebAddress(typed)), address);
    QCOMPARE(TdmCategories::LocalFileName(typed), file);
}

void tst_CatalogueEditing::productWithoutCodeTakesItsIdentifier()
{
    m_data->SelectCategory(2);
    TRef<TProduct> product = m_data->NewProduct();
    QCOMPARE(product->CategoryID(), 2);
    QVERIFY(product->Enabled());
    QVERIFY(product->DetPage());
    // New products start with CostExTax set to 1, like the rows AddProduct writes.
    QCOMPARE(product->Field(QStringLiteral("CostExTax")).AsLargeInt(), 1);
    product->SetName(QStringLiteral("Posy"));
    product->SetCode(QStringLiteral("   "));
    // A code of blanks counts as none, so the saved code is the product's identifier.
    m_data->SaveProduct(*product);
    QCOMPARE(m_store->Scalar(QStringLiteral("SELECT ProductCode FROM Products WHERE ProductName = 'Posy'")).toString(),
             QString::number(product->ID()));
    // The grid of the selected category shows the saved product straight away.
    QCOMPARE(m_data->Grid().rowCount(), 1);

    // Without a selected category there is nothing to add to.
    m_data->SelectCategory(0);
    try {
        m_data->NewProduct();
        QFAIL("a product without a category");
    } catch (const EQuorvisError& e) {
        // The refusal comes as an error carrying a language text, not an empty product.
        QCOMPARE(e.Message(), LangStr(826));
    }
}

void tst_CatalogueEditing::equalOrdersAreNumberedBeforeSwapping()
{
    AddProduct(1, 2, QStringLiteral("A"), QStringLiteral("Alba"));
    AddProduct(2, 2, QStringLiteral("B"), QStringLiteral("Bourbon"));
    AddProduct(3, 2, QStringLiteral("C"), QStringLiteral("Centifolia"));
    AddProduct(4, 3, QStringLiteral("L"), QStringLiteral("Lily"), 0, 0);
    m_data->SelectCategory(2);
    QAbstractItemModelTester tester(&m_data->Grid(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The three products of Roses all have order 0. They are first numbered 1, 2, 3, then 1 and 3
    // trade, giving 3, 2, 1. Lily in another category keeps 0.
    m_data->SwapProducts(1, 3);
    const QString orders = QStringLiteral("SELECT GROUP_CONCAT(\"Order\", ',') FROM (SELECT \"Order\" FROM Products "
                                          "ORDER BY CAST(ProductID AS INTEGER))");
    QCOMPARE(m_store->Scalar(orders).toString(), QStringLiteral("3,2,1,0"));
    // The grid now shows C first, since it has the lowest order.
    QCOMPARE(m_data->Grid().Cell(0, TProductGrid::Code).toString(), QStringLiteral("C"));
    // Different orders are swapped as they are.
    m_data->SwapProducts(2, 3);
    // 2 and 3 hold 2 and 1, which simply trade.
    QCOMPARE(m_store->Scalar(orders).toString(), QStringLiteral("3,1,2,0"));
}

void tst_CatalogueEditing::reorderingOnlyInDisplayOrder()
{
    AddProduct(1, 2, QStringLiteral("A"), QStringLiteral("Alba"), 0, 1);
    AddProduct(2, 2, QStringLiteral("B"), QStringLiteral("Bourbon"), 0, 2);
    m_data->SelectCategory(2);
    m_data->SetSortChoice(TdmCategories::Sort::ByName);
    // Orders can only be swapped while the grid shows display order.
    QVERIFY(!m_data->CanReorder());
    try {
        m_data->SwapProducts(1, 2);
        QFAIL("reordered outside the display order");
    } catch (const EQuorvisError& e) {
        QCOMPARE(e.Message(), LangStr(834));
    }
    m_data->SetSortChoice(TdmCategories::Sort::ByOrder);
    m_data->SwapProducts(1, 2);
    // After the swap, 2 has the lower order and comes first.
    QCOMPARE(m_data->Grid().ProductID(0), 2);
}

void tst_CatalogueEditing::movedProductsLeaveTheGrid()
{
    AddProduct(1, 2, QString(), QStringLiteral("Alba"));
    AddProduct(2, 2, QStringLiteral("B"), QStringLiteral("Bourbon"));
    AddProduct(3, 2, QStringLiteral("C"), QStringLiteral("Centifolia"));
    m_data->SelectCategory(2);
    QAbstractItemModelTester tester(&m_data->Grid(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Moving products 1 and 3 to Plants; product 1 has no code and takes its identifier as code on
    // the way.
    m_data->MoveProducts({1, 3}, 6);
    // Only product 2 stays in the grid of Roses.
    QCOMPARE(m_data->Grid().rowCount(), 1);
    QCOMPARE(m_data->Grid().ProductID(0), 2);
    QCOMPARE(m_store->Column(QStringLiteral("SELECT ProductID FROM Products WHERE CategoryID = '6' ORDER BY ProductID")),
             (QStringList{"1", "3"}));
    QCOMPARE(m_store->Scalar(QStringLiteral("SELECT ProductCode FROM Products WHERE ProductID = '1'")).toString(), QStringLiteral("1"));
}

void tst_CatalogueEditing::gridSortsAndShowsColumns_data()
{
    // Holds the integer value of TdmCategories::Sort, cast back in the test.
    QTest::addColumn<int>("sort");
    QTest::addColumn<QStringList>("codes");
    // Orders P1 3, P2 1, P3 2 give P2, P3, P1.
    QTest::newRow("display order") << 0 << QStringList{"P2", "P3", "P1"};
    QTest::newRow("code") << 1 << QStringList{"P1", "P2", "P3"};
    // Calla, Madonna lily, Tiger lily.
    QTest::newRow("name") << 2 << QStringList{"P3", "P1", "P2"};
    // Prices 300000, 200000, 125000.
    QTest::newRow("price, highest first") << 3 << QStringList{"P1", "P3", "P2"};
    QTest::newRow("price, lowest first") << 4 << QStringList{"P2", "P3", "P1"};
    // Weights 2.25, 1.5, 0.5.
    QTest::newRow("weight, heaviest first") << 5 << QStringList{"P2", "P1", "P3"};
    QTest::newRow("weight, lightest first") << 6 << QStringList{"P3", "P1", "P2"};
}

void tst_CatalogueEditing::gridSortsAndShowsColumns()
{
    QFETCH(int, sort);
    QFETCH(QStringList, codes);
    // Three products in Lilies that differ in order, name, price and weight, so each sort gives
    // its own sequence. P4 in Roses must never show.
    AddProduct(1, 3, QStringLiteral("P1"), QStringLiteral("Madonna lily"), 300000, 3, 1.5);
    AddProduct(2, 3, QStringLiteral("P2"), QStringLiteral("Tiger lily"), 125000, 1, 2.25);
    AddProduct(3, 3, QStringLiteral("P3"), QStringLiteral("Calla"), 200000, 2, 0.5);
    AddProduct(4, 2, QStringLiteral("P4"), QStringLiteral("Rose"), 100000, 1, 1);
    // The tester is attached before the first selection, so it also checks the grid's reset.
    QAbstractItemModelTester tester(&m_data->Grid(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_data->SelectCategory(3);
    m_data->SetSortChoice(TdmCategories::Sort(sort));
    QStringList shown;
    for (int row = 0; row < m_data->Grid().rowCount(); ++row)
        shown.append(m_data->Grid().data(m_data->Grid().index(row, TProductGrid::Code)).toString());
    QCOMPARE(shown, codes);
    const int tiger = m_data->Grid().RowOf(2);
    // 125000 units shows as 12.50.
    QCOMPARE(m_data->Grid().data(m_data->Grid().index(tiger, TProductGrid::Price)).toString(), QStringLiteral("12.50"));
    QCOMPARE(m_data->Grid().data(m_data->Grid().index(tiger, TProductGrid::Tax)).toString(), QStringLiteral("GST"));
    QCOMPARE(m_data->Grid().data(m_data->Grid().index(tiger, TProductGrid::Weight)).toString(), QStringLiteral("2.25"));
    QCOMPARE(m_data->Grid().data(m_data->Grid().index(tiger, TProductGrid::Enabled), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Another category, and back: the sort stays.
    m_data->SelectCategory(2);
    QCOMPARE(m_data->Grid().rowCount(), 1);
    m_data->SelectCategory(3);
    QCOMPARE(m_data->Grid().data(m_data->Grid().index(0, TProductGrid::Code)).toString(), codes.first());
}

void tst_CatalogueEditing::deletingCategoryTakesSubtreeProductsLinksAndFiles()
{
    AddProduct(1, 2, QStringLiteral("A"), QStringLiteral("Alba"));
    AddProduct(2, 7, QStringLiteral("D"), QStringLiteral("Black Baccara"));
    AddProduct(3, 3, QStringLiteral("L"), QStringLiteral("Lily"));
    for (int product : {1, 2, 3}) {
        m_store->Exec(QStringLiteral("INSERT INTO ProductsCustomFieldsMM (CustomFieldID, ProductID) VALUES (1, ?1)"), {QString::number(product)});
        m_store->Exec(QStringLiteral("INSERT INTO ProductFiles (FilenameID, ProductID, Filename, FileType) VALUES (?1, ?2, 'x', 'URL')"),
                      {product, QString::number(product)});
    }
    m_data->SelectCategory(2);
    // Deleting Roses also takes Red, White and Dark red, products 1 and 2, and their links and
    // files. Lilies' product 3 stays.
    m_data->DeleteCategory(2, TProgress::None());
    QCOMPARE(m_store->Column(QStringLiteral("SELECT CategoryID FROM Categories ORDER BY CAST(CategoryID AS INTEGER)")),
             (QStringList{"1", "3", "6"}));
    QCOMPARE(m_store->Column(QStringLiteral("SELECT ProductID FROM Products")), QStringList{"3"});
    QCOMPARE(m_store->Column(QStringLiteral("SELECT ProductID FROM ProductsCustomFieldsMM")), QStringList{"3"});
    QCOMPARE(m_store->Column(QStringLiteral("SELECT ProductID FROM ProductFiles")), QStringList{"3"});
    QCOMPARE(m_data->Tree().Children(1), QList<qint64>{3});
    QVERIFY(!m_data->Tree().Contains(7));
    // The deleted category was selected, so none is selected afterwards and the grid empties.
    QCOMPARE(m_data->CurrentCategory(), 0);
    QCOMPARE(m_data->Grid().rowCount(), 0);
    // The next command works on what is left.
    m_data->SelectCategory(3);
    QCOMPARE(m_data->Grid().rowCount(), 1);
}

void tst_CatalogueEditing::commonPropertiesApplyTickedGroupsOnly()
{
    AddProduct(1, 2, QString(), QStringLiteral("Alba"));
    AddProduct(2, 2, QStringLiteral("B"), QStringLiteral("Bourbon"));
    m_data->SelectCategory(2);
    TdmCategories::TCommonProperties properties;
    properties.detailPage = false;
    properties.taxId = 0;
    // Only the groups that were set are applied, here the detail page and the tax.
    m_data->ApplyProperties({1, 2}, properties);
    // Each row joins Enabled, DetPage, CostExTax and the code. Product 1 gives 1, 0, 0 and code
    // "1", because its empty code took its identifier.
    QCOMPARE(m_store->Column(QStringLiteral("SELECT Enabled || DetPage || CostExTax || ProductCode FROM Products ORDER BY ProductID")),
             (QStringList{"1001", "100B"}));
}

void tst_CatalogueEditing::downloadableFileMustExist()
{
    AddProduct(1, 2, QStringLiteral("A"), QStringLiteral("Alba"));
    TRef<TProductFiles> files = m_data->ProductFiles(1);
    TRef<TProductFile> file = files->NewProductFile();
    QCOMPARE(file->FileType(), QStringLiteral("File"));
    file->SetFileName(QStringLiteral("Files\\care.pdf"));
    try {
        // The file is looked up under the website folder and refused when absent, and nothing is
        // written.
        TdmCategories::SaveProductFile(*file);
        QFAIL("a missing download was saved");
    } catch (const EQuorvisError& e) {
        QCOMPARE(e.Message(), LangStr(780));
    }
    QCOMPARE(m_store->Scalar(QStringLiteral("SELECT COUNT(*) FROM ProductFiles")).toInt(), 0);
    // Relative to the website folder, whatever the letter case.
    WriteTestFile(m_store->App().StoreFolder() + QStringLiteral("files/Care.pdf"), "%PDF-1.4");
    // The folder and name differ in letter case from the file on disk, yet it is found.
    file->SetFileName(QStringLiteral("FILES\\care.pdf"));
    TdmCategories::SaveProductFile(*file);
    TRef<TProductFile> link = files->NewProductFile();
    link->SetFileType(QStringLiteral("URL"));
    link->SetFileName(QStringLiteral("http://tolvane.example/care"));
    // A URL entry is saved without any file check.
    TdmCategories::SaveProductFile(*link);
    QCOMPARE(m_store->Scalar(QStringLiteral("SELECT COUNT(*) FROM ProductFiles WHERE ProductID = '1'")).toInt(), 2);
}

void tst_CatalogueEditing::newCustomFieldDefaults()
{
    TRef<TCustomField> field = m_data->NewCustomField();
    // A new field is named with a language text followed by its own identifier.
    QCOMPARE(field->Name(), LangStr(1068) + QString::number(field->ID()));
    QCOMPARE(field->MinValue(), 20);
    QCOMPARE(field->MaxValue(), 3);
    QVERIFY(!field->Required());
    QCOMPARE(field->FieldType(), QStringLiteral("Single Line Edit box"));
    field->Save();
    AddProduct(1, 2, QStringLiteral("A"), QStringLiteral("Alba"));
    m_data->LinkCustomField(1, field->ID());
    // Linking twice still leaves a single link.
    m_data->LinkCustomField(1, field->ID());
    // With true, CustomFieldsOf lists the linked fields; with false, the unlinked ones.
    QCOMPARE(m_data->CustomFieldsOf(1, true).size(), 1);
    QCOMPARE(m_data->CustomFieldsOf(1, false).size(), 0);
    m_data->UnlinkCustomField(1, field->ID());
    QCOMPARE(m_data->CustomFieldsOf(1, false).size(), 1);
}

void tst_CatalogueEditing::picturesAreCopiedWithAThumbnail()
{
    const QString site = m_store->App().StoreFolder();
    const QString chosen = m_env.NewFolder(QStringLiteral("camera")) + QStringLiteral("/rose.png");
    QImage picture(800, 400, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(chosen));
    // The 800×400 picture is copied into Images with its name kept and gets a JPEG thumbnail. The
    // thumbnail is 240×120, keeping the 2:1 ratio.
    const TProductPictures::TImported first = TProductPictures::Import(site, chosen, true);
    QCOMPARE(first.picture, QStringLiteral("Images\\rose.png"));
    QCOMPARE(first.thumbnail, QStringLiteral("Images\\rose-thumb.jpg"));
    QCOMPARE(ReadTestFile(TProductPictures::Locate(site, first.picture)), ReadTestFile(chosen));
    const QImage thumbnail(TProductPictures::Locate(site, first.thumbnail));
    QCOMPARE(thumbnail.size(), QSize(240, 120));
    // The same picture again is the same file; another picture of that name gets its own.
    QCOMPARE(TProductPictures::Import(site, chosen, false).picture, first.picture);
    picture.fill(Qt::white);
    QVERIFY(picture.save(chosen));
    // Different content under the same name gets the -2 suffix.
    QCOMPARE(TProductPictures::Import(site, chosen, false).picture, QStringLiteral("Images\\rose-2.png"));
    // Not a picture.
    WriteTestFile(chosen, "not a picture");
    // A file that is not an image is refused.
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, TProductPictures::Import(site, chosen, true));
    // Locate gives an empty string for a picture that is not on disk.
    QVERIFY(TProductPictures::Locate(site, QStringLiteral("Images\\none.jpg")).isEmpty());
}

void tst_CatalogueEditing::briefStylesFollowDefault()
{
    const QString program = m_env.NewFolder(QStringLiteral("program"));
    WriteTestFile(program + QStringLiteral("/Styles/Brief/Pairs.tbl"), "x");
    WriteTestFile(program + QStringLiteral("/Styles/Brief/Cards.tbl"), "x");
    WriteTestFile(program + QStringLiteral("/Styles/Brief/notes.txt"), "x");
    // Only .tbl files count, named without their extension and sorted, after the default-style
    // text.
    QCOMPARE(TdmCategories::BriefStyles(program + u'/'), (QStringList{LangStr(1385), "Cards", "Pairs"}));
}

void tst_CatalogueEditing::spreadsheetHoldsEveryProduct()
{
    AddProduct(1, 2, QStringLiteral("0042"), QStringLiteral("Rose & fern"), 125000, 1, 0.75);
    AddProduct(2, 3, QStringLiteral("L"), QStringLiteral("Lily"), 99000, 1, 0);
    m_data->SelectCategory(2);
    const QString file = m_env.NewFolder(QStringLiteral("export")) + QStringLiteral("/products.xlsx");
    // The export covers every product, not only the selected category's.
    m_data->ExportProducts(file, {"Code", "Name", "Price", "Tax", "Weight", "Enabled", "Detail"});
    // The grid keeps its category.
    QCOMPARE(m_data->Grid().rowCount(), 1);
    const QStringList entries = TZipArchive::Entries(file);
    QVERIFY(entries.contains(QStringLiteral("xl/workbook.xml")));
    const QString unpacked = m_env.NewFolder(QStringLiteral("unpacked"));
    TZipArchive::Extract(file, unpacked);
    const QString sheet = QString::fromUtf8(ReadTestFile(unpacked + QStringLiteral("/xl/worksheets/sheet1.xml")));
    // Category and product names appear as text, with & escaped for XML. The code "0042" keeps its
    // leading zeros.
    for (const char* text : {"Roses", "0042", "Rose &amp; fern", "Lilies", "Lily", "GST", "Detail"})
        QVERIFY2(sheet.contains(QLatin1StringView(text)), text);
    // 125000 units is written as the number 12.5.
    QVERIFY(sheet.contains(QStringLiteral("<v>12.5</v>")));
    QVERIFY(sheet.contains(QStringLiteral("<v>0.75</v>")));
    // Written again over the old file.
    m_data->ExportProducts(file, {"Code", "Name", "Price", "Tax", "Weight", "Enabled", "Detail"});
    // Exporting again replaces the file and leaves no other file, hidden or not, in the folder.
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"products.xlsx"});
}

QTEST_MAIN(tst_CatalogueEditing)
#include "tst_CatalogueEditing.moc"
