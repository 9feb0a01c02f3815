/*
 * Drives the catalogue window on a fresh copy of the sample store for each test. It covers
 * selecting and reordering categories with buttons and drag-and-drop, editing products through the
 * dialogs the window opens, removing categories, exporting, opening import and export, and sending
 * to the server. Dialogs are modal, so each test registers a WhenShown handler before the click
 * that opens one; the handler fills in and closes the dialog, and the test then checks the
 * database with SQL. Questions and messages go to a TMessageRecorder: each test sets its answers
 * and choices before the question comes and checks its asked and shown lists afterwards. Command
 * registrations live in a process-wide registry, so tests that add one remove it again.
 */
#include "TApp.h"
#include "TCatalogueWindows.h"
#include "TCategoryTree.h"
#include "TCommandRegistry.h"
#include "TDescriptionEditor.h"
#include "TGlobalResourceManager.h"
#include "TProgramFolders.h"
#include "TShellState.h"
#include "TSiteBuild.h"
#include "TStoreRecordClasses.h"
#include "TTestStore.h"
#include "TTheme.h"
#include "TdmCategories.h"
#include "TdmSiteProducer.h"
#include "TestSupport.h"
#include "TfraFreight.h"
#include "TfraPromotions.h"
#include "TfrmCategories.h"
#include "TfrmCustomField.h"
#include "TfrmEditCategory.h"
#include "TfrmEditProduct.h"
#include "TfrmEditProductFilename.h"
#include "TfrmProductProperties.h"
#include "ServerDialogs.h"
#include "TSecureServerDouble.h"
#include "TServerWindows.h"
#include "WindowTestKit.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDirIterator>
#include <QRadioButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

// The catalogue window driven offscreen as the merchant drives it, on a copy
// of the sample store, opened the way the program opens it.

namespace {

using WindowTestKit::WhenShown;

// A drop as a drag from the grid or the tree ends it.
void Drop(QWidget* viewport, const QPoint& at, const QString& format, const QByteArray& data)
{
    QMimeData mime;
    mime.setData(format, data);
    // Enter, move and drop go to the viewport in the order a real drag sends them, all carrying
    // the same data. A view normally takes a drop only after it has accepted the enter and move
    // before it.
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
}

} // namespace

class tst_TfrmCategories : public QObject
{
    Q_OBJECT

public:
    // initMain runs before the QApplication is built, so browser environment setup happens before
    // any application object exists.
    static void initMain() { PrepareBrowserEnvironment(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void openedAtAPageShowsItWithTheFirstCategorySelected_data();
    void openedAtAPageShowsItWithTheFirstCategorySelected();
    void movingTheThirdOfFiveUpNumbersThemFromFive();
    void droppingOntoItsOwnGrandchildIsRefused();
    void productWithoutCodeTakesItsIdentifier();
    void twoProductsOfOrderZeroAreNumberedThenSwapped();
    void newSubCategoryIsPlacedUnderTheSelectedOne();
    void newProductWithPictureFieldAndFileShowsInTheBuiltSite();
    void codeAndPriceAreCheckedBeforeSaving();
    void removingCategoryAsksFirstAndTakesItsProducts();
    void spreadsheetExportSaysSo();
    void importAndExportOpenForTheirKindAndCategory();
    void sampleStoreCannotUpdateTheServer();
    void updateServerStoresThePagesFirst();
    void updateServerSendsToTheSecureServer();

private:
    std::unique_ptr<TfrmCategories> Open();
    QVariant Scalar(const QString& sql, const QVariantList& values = {}) const { return m_app->Database()->Scalar(sql, values); }
    void Exec(const QString& sql, const QVariantList& values = {}) const { m_app->Database()->Exec(sql, values); }
    QStringList Column(const QString& sql, const QVariantList& values = {}) const;
    // Five categories under a new top-level "Gifts" (100), with orders far from 5.
    void AddGifts();
    QPoint CenterOf(TfrmCategories& window, qint64 category) const;

    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::unique_ptr<TMessageRecorder> m_messages;
    QString m_store;
};

void tst_TfrmCategories::initTestCase()
{
    // Windows and dialogs close in almost every test, and without this the last one closing would
    // make the application quit.
    QApplication::setQuitOnLastWindowClosed(false);
    TGlobalResourceManager::Instance().SetLanguage(3081);
    // The checks compare against LangStr texts, which are empty without the language library.
    QVERIFY2(!LangStr(1066).isEmpty(), "the shipped language library is needed");
    TProgramFolders::Seed();
    RegisterStoreRecordClasses();
    // What main() does at start.
    TCatalogueWindows::RegisterCatalogueWindows();
}

void tst_TfrmCategories::cleanupTestCase()
{
    // Clears the registrations made in initTestCase, since the registry outlives the test object.
    TCommandRegistry::Instance().Clear();
}

void tst_TfrmCategories::init()
{
    m_messages = std::make_unique<TMessageRecorder>();
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    // The sample-store flag is process state, so it is set back here so that a test which turned
    // it on cannot affect the next.
    TShellState::SetSampleStore(false);
    // The counter gives each test its own folder, shop1, shop2 and so on, so copies of the sample
    // store never share files.
    static int copies = 0;
    m_store = m_env.NewFolder(QStringLiteral("shop%1").arg(++copies));
    QVERIFY(TTestStore::CopySample(m_store));
    QVERIFY(OpenStoreDatabase(m_store));
}

void tst_TfrmCategories::cleanup()
{
    m_app.reset();
    m_messages.reset();
}

std::unique_ptr<TfrmCategories> tst_TfrmCategories::Open()
{
    // The window is shown at once, because tests read visual rectangles and visibility, which a
    // hidden widget does not have.
    auto window = std::make_unique<TfrmCategories>();
    window->show();
    return window;
}

QStringList tst_TfrmCategories::Column(const QString& sql, const QVariantList& values) const
{
    // Steps the statement to the end, taking the first column of each row as text; no rows gives
    // an empty list.
    TStatement s(*m_app->Database(), sql);
    s.BindAll(values);
    QStringList result;
    while (s.Step())
        result.append(s.Value(0).toString());
    return result;
}

void tst_TfrmCategories::AddGifts()
{
    // Gifts is top level with order 90, and its five children 101 to 105 get orders 40 to 44, so
    // any renumbering shows as a jump down to 5 onward.
    Exec(QStringLiteral("INSERT INTO Categories (CategoryID, CategoryName, ParentCategory, CategoryOrder, Status) VALUES ('100', 'Gifts', '0', 90, 0)"));
    const char* const names[] = {"Cards", "Vases", "Ribbons", "Chocolates", "Candles"};
    for (int i = 0; i < 5; ++i)
        Exec(QStringLiteral("INSERT INTO Categories (CategoryID, CategoryName, ParentCategory, CategoryOrder, Status) VALUES (?1, ?2, '100', ?3, 0)"),
             {QString::number(101 + i), QLatin1StringView(names[i]), 40 + i});
}

QPoint tst_TfrmCategories::CenterOf(TfrmCategories& window, qint64 category) const
{
    // A collapsed or scrolled-away item has no usable rectangle, so its ancestors are expanded and
    // the tree is scrolled to it before the centre is taken.
    const QModelIndex index = window.Data().Tree().IndexOf(category);
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        window.tvwCategories->expand(up);
    window.tvwCategories->scrollTo(index);
    return window.tvwCategories->visualRect(index).center();
}

void tst_TfrmCategories::openedAtAPageShowsItWithTheFirstCategorySelected_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("tab");
    // Each row pairs the page number passed to the command with the object name of the tab it must
    // show.
    QTest::newRow("products") << 0 << "tabProducts";
    QTest::newRow("promotions") << 1 << "tabPromotions";
    QTest::newRow("freight") << 2 << "tabFreight";
}

void tst_TfrmCategories::openedAtAPageShowsItWithTheFirstCategorySelected()
{
    QFETCH(int, page);
    QFETCH(QString, tab);
    // As the home page's links and the menus open it (the links themselves: tst_HomePageLinks).
    QWidget owner;
    QString shown;
    bool menusEnabled = false;
    bool modal = false;
    bool firstSelected = false;
    // The window runs modally, so the open call does not return until it closes. The handler
    // records what it sees, then clicks Close to end it.
    WhenShown(QStringLiteral("TfrmCategories"), [&](QWidget* w) {
        auto* window = static_cast<TfrmCategories*>(w);
        shown = window->PageControl1->currentWidget()->objectName();
        menusEnabled = window->mnuCategories->isEnabled() && window->mnuProducts->isEnabled();
        modal = window->isModal() && window->parentWidget() == &owner;
        firstSelected = window->SelectedCategory() == window->Data().Tree().First()
                        && window->tvwCategories->currentIndex() == window->tvwCategories->model()->index(0, 0);
        window->btnClose->click();
    });
    // Opened by name through the registry, with owner as parent and the page number as the
    // argument.
    QVERIFY(TCommandRegistry::Instance().Open(QLatin1StringView(WindowNames::Categories), &owner, page));
    QCOMPARE(shown, tab);
    QVERIFY(modal);
    // The category and product menus are enabled only on the products page.
    QCOMPARE(menusEnabled, page == 0);
    QVERIFY(firstSelected);
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_TfrmCategories::movingTheThirdOfFiveUpNumbersThemFromFive()
{
    AddGifts();
    auto w = Open();
    w->SelectCategory(103);
    QVERIFY(w->btnUp->isEnabled());
    QVERIFY(w->btnDown->isEnabled());
    QVERIFY(w->btnUpLevel->isEnabled());
    // Moving 103 up puts it before 102 and renumbers all five siblings from 5: 101=5, 103=6,
    // 102=7, 104=8, 105=9, in place of their old 40 to 44. The selection follows 103 to row 1.
    w->btnUp->click();
    const QString orders = QStringLiteral("SELECT CategoryID FROM Categories WHERE ParentCategory = '100' ORDER BY CategoryOrder");
    QCOMPARE(Column(orders), (QStringList{"101", "103", "102", "104", "105"}));
    QCOMPARE(Column(QStringLiteral("SELECT CategoryOrder FROM Categories WHERE ParentCategory = '100' ORDER BY CategoryOrder")),
             (QStringList{"5", "6", "7", "8", "9"}));
    QCOMPARE(w->SelectedCategory(), 103);
    QCOMPARE(w->tvwCategories->currentIndex().row(), 1);
    w->btnUp->click();
    // A second Up makes 103 first among its siblings, so Up turns off.
    QVERIFY(!w->btnUp->isEnabled());
    // Up a level: just before Gifts at the top.
    w->btnUpLevel->click();
    QCOMPARE(Scalar(QStringLiteral("SELECT ParentCategory FROM Categories WHERE CategoryID = '103'")).toString(), QStringLiteral("0"));
    QVERIFY(!w->btnUpLevel->isEnabled());
    // At the top level the up-level button is off, and 103 sits in the position directly before
    // 100 among the top-level children.
    QCOMPARE(w->Data().Tree().Children(0).indexOf(103) + 1, w->Data().Tree().Children(0).indexOf(100));
}

void tst_TfrmCategories::droppingOntoItsOwnGrandchildIsRefused()
{
    AddGifts();
    // 110 is a child of 101, which makes it a grandchild of Gifts.
    Exec(QStringLiteral("INSERT INTO Categories (CategoryID, CategoryName, ParentCategory, CategoryOrder) VALUES ('110', 'Birthday cards', '101', 5)"));
    auto w = Open();
    QAbstractItemModelTester tester(w->tvwCategories->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QWidget* viewport = w->tvwCategories->viewport();
    // Dropping Gifts onto its own grandchild is refused without any question, and nothing moves in
    // the table or the tree.
    Drop(viewport, CenterOf(*w, 110), TCategoryTree::CategoryMimeType, "100");
    QVERIFY(m_messages->asked.isEmpty());
    QCOMPARE(Scalar(QStringLiteral("SELECT ParentCategory FROM Categories WHERE CategoryID = '100'")).toString(), QStringLiteral("0"));
    QCOMPARE(w->Data().Tree().ParentOf(100), 0);

    // Onto another category: Yes makes it a sub-category, No places it before.
    const qint64 first = w->Data().Tree().First();
    m_messages->choices = {TMessenger::Choice::Yes};
    Drop(viewport, CenterOf(*w, first), TCategoryTree::CategoryMimeType, "102");
    // The question is the language text filled with the target's name, plus a question mark. Yes
    // appends 102 as the last child of the first top category.
    QCOMPARE(m_messages->asked.last(), LangStr(1457).arg(w->Data().Tree().Name(first)) + u'?');
    QCOMPARE(Scalar(QStringLiteral("SELECT ParentCategory FROM Categories WHERE CategoryID = '102'")).toString(), QString::number(first));
    QCOMPARE(w->Data().Tree().Children(first).last(), 102);
    m_messages->choices = {TMessenger::Choice::No};
    // No on 105 puts 102 back among Gifts' children, directly before 105.
    Drop(viewport, CenterOf(*w, 105), TCategoryTree::CategoryMimeType, "102");
    QCOMPARE(w->Data().Tree().Children(100), (QList<qint64>{101, 103, 104, 102, 105}));
    // Cancel leaves it where it is.
    m_messages->choices = {TMessenger::Choice::Cancel};
    Drop(viewport, CenterOf(*w, first), TCategoryTree::CategoryMimeType, "102");
    QCOMPARE(w->Data().Tree().ParentOf(102), 100);
}

void tst_TfrmCategories::productWithoutCodeTakesItsIdentifier()
{
    AddGifts();
    // Both products start with an empty code and disabled.
    for (int id : {900, 901})
        Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductName, ProductCode, Enabled, DetPage, CostExTax, \"Order\") "
                            "VALUES (?1, '101', ?2, '', 0, 1, 0, ?3)"),
             {QString::number(id), QStringLiteral("Card %1").arg(id), id});
    auto w = Open();
    w->SelectCategory(101);
    QCOMPARE(w->dxgridProducts->model()->rowCount(), 2);
    w->SelectProducts({900, 901});
    QVERIFY(w->btnProperties->isEnabled());
    WhenShown(QStringLiteral("TfrmProductProperties"), [](QWidget* d) {
        auto* dialog = static_cast<TfrmProductProperties*>(d);
        // One properties dialog applies to both selected products; here it enables them.
        dialog->grpEnabled->setChecked(true);
        dialog->btnOK->click();
    });
    w->btnProperties->click();
    // Saving gives each empty code the product's own identifier as its code, so 900 and 901 become
    // the codes, and both are enabled.
    QCOMPARE(Column(QStringLiteral("SELECT ProductCode || ':' || Enabled FROM Products WHERE CategoryID = '101' ORDER BY ProductID")),
             (QStringList{"900:1", "901:1"}));

    // Both dragged onto another category leave the grid together.
    w->SelectProducts({900, 901});
    // The drop carries both identifiers, one per line. Afterwards category 101's grid is empty and
    // 104 holds both products.
    Drop(w->tvwCategories->viewport(), CenterOf(*w, 104), TCategoryTree::ProductsMimeType, "900\n901");
    QCOMPARE(w->dxgridProducts->model()->rowCount(), 0);
    QCOMPARE(Column(QStringLiteral("SELECT ProductID FROM Products WHERE CategoryID = '104' ORDER BY ProductID")), (QStringList{"900", "901"}));
}

void tst_TfrmCategories::twoProductsOfOrderZeroAreNumberedThenSwapped()
{
    AddGifts();
    // All three products start with order 0.
    for (int id : {900, 901, 902})
        Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductName, ProductCode, Enabled, DetPage, \"Order\") "
                            "VALUES (?1, '102', ?2, ?3, 1, 1, 0)"),
             {QString::number(id), QStringLiteral("Vase %1").arg(id), QStringLiteral("V%1").arg(id)});
    auto w = Open();
    w->SelectCategory(102);
    QTableView* grid = w->dxgridProducts;
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Dropping 900 on row 2 numbers the equal orders and places 900 last: 902 gets 1, 901 gets 2
    // and 900 gets 3, and the grid shows V900 in row 2.
    Drop(grid->viewport(), grid->visualRect(grid->model()->index(2, 1)).center(), TCategoryTree::ProductsMimeType, "900");
    const QString orders = QStringLiteral("SELECT \"Order\" FROM Products WHERE CategoryID = '102' ORDER BY ProductID");
    QCOMPARE(Column(orders), (QStringList{"3", "2", "1"}));
    QCOMPARE(w->SelectedProducts(), QList<qint64>{900});
    QCOMPARE(grid->model()->index(2, 0).data().toString(), QStringLiteral("V900"));
    // The up button swaps with the product above.
    w->btnProductUp->click();
    // Up swaps the orders of 900 and 901, so 3 and 2 become 2 and 3.
    QCOMPARE(Column(orders), (QStringList{"2", "3", "1"}));

    // Sorted otherwise, products are not reordered.
    w->cboSort->setCurrentIndex(2);
    // With another sort chosen, Up is off, and a drop only shows the information message while the
    // orders stay as they were.
    QVERIFY(!w->btnProductUp->isEnabled());
    Drop(grid->viewport(), grid->visualRect(grid->model()->index(0, 1)).center(), TCategoryTree::ProductsMimeType, "902");
    QCOMPARE(m_messages->shown.last(), qMakePair(TMessenger::Kind::Information, LangStr(834)));
    QCOMPARE(Column(orders), (QStringList{"2", "3", "1"}));
}

void tst_TfrmCategories::newSubCategoryIsPlacedUnderTheSelectedOne()
{
    AddGifts();
    auto w = Open();
    w->SelectCategory(102);
    // The dialog must offer one past the numeric maximum identifier, worked out here before it
    // opens.
    const qint64 next = Scalar(QStringLiteral("SELECT MAX(CAST(CategoryID AS INTEGER)) FROM Categories")).toLongLong() + 1;
    bool answered = false;
    WhenShown(QStringLiteral("TfrmEditCategory"), [&](QWidget* d) {
        auto* dialog = static_cast<TfrmEditCategory*>(d);
        QCOMPARE(dialog->lblCategoryID->text(), QString::number(next));
        QVERIFY(dialog->pnlPlacement->isVisible());
        QCOMPARE(dialog->rdoSubCategory->text(), LangStr(5636).arg(QStringLiteral("Vases")));
        QCOMPARE(dialog->cboBriefStyle->currentIndex(), 0);
        // No name, no OK.
        dialog->edtCategoryName->setText(QStringLiteral("  "));
        QVERIFY(!dialog->btnOK->isEnabled());
        dialog->edtCategoryName->setText(QStringLiteral("Glass vases"));
        QCOMPARE(dialog->windowTitle(), LangStr(1064) + QStringLiteral(" : Glass vases"));
        dialog->rdoSubCategory->setChecked(true);
        dialog->cboBriefStyle->setCurrentText(QStringLiteral("Cards"));
        // Text 0 of the page editor is what ends up in CategoryDescription.
        dialog->fraWebPageEdit->SetText(0, QStringLiteral("<p>Hand-blown <i>glass</i>.</p>"));
        dialog->btnOK->click();
        answered = true;
    });
    w->btnNewCategory->click();
    QVERIFY(answered);
    // Stored under 102 with the chosen brief style, status 0 and the HTML kept exactly as typed.
    // The tree then selects the new category, and CategoryGen holds its identifier.
    QCOMPARE(Column(QStringLiteral("SELECT CategoryName || '|' || ParentCategory || '|' || BriefStyle || '|' || Status || '|' || "
                                   "CategoryDescription FROM Categories WHERE CategoryID = ?1"), {QString::number(next)}),
             QStringList{QStringLiteral("Glass vases|102|Cards|0|<p>Hand-blown <i>glass</i>.</p>")});
    QCOMPARE(w->SelectedCategory(), next);
    QCOMPARE(w->Data().Tree().Children(102), QList<qint64>{next});
    QCOMPARE(Scalar(QStringLiteral("SELECT CategoryID FROM CategoryGen")).toLongLong(), next);

    // Cancel keeps nothing and goes back to the category selected before.
    WhenShown(QStringLiteral("TfrmEditCategory"), [](QWidget* d) { static_cast<TfrmEditCategory*>(d)->btnCancel->click(); });
    w->btnNewCategory->click();
    // Cancel leaves no row above next, and the selection stays on the category made before.
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Categories WHERE CAST(CategoryID AS INTEGER) > ?1"), {next}).toLongLong(), 0);
    QCOMPARE(w->SelectedCategory(), next);
}

void tst_TfrmCategories::newProductWithPictureFieldAndFileShowsInTheBuiltSite()
{
    auto w = Open();
    const qint64 category = w->SelectedCategory();
    QVERIFY(category != 0);
    // The picture and the PDF are written to a folder outside the store, so the checks can see
    // what was copied in.
    const QString camera = m_env.NewFolder(QStringLiteral("camera"));
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 60));
    QVERIFY(picture.save(camera + QStringLiteral("/peony.jpg")));
    WriteTestFile(camera + QStringLiteral("/peony-care.pdf"), "%PDF-1.4\n% care guide\n");

    qint64 productId = 0;
    bool done = false;
    WhenShown(QStringLiteral("TfrmEditProduct"), [&](QWidget* d) {
        auto* dialog = static_cast<TfrmEditProduct*>(d);
        QVERIFY(dialog->IsNew());
        QCOMPARE(dialog->lblHeading->text(), LangStr(1075));
        // The product already has an identifier while the dialog is open, before anything is
        // saved.
        productId = dialog->Product().ID();
        dialog->edtProductCode->setText(QStringLiteral("PEONY-1"));
        // When typed as keystrokes, the double quotes are not accepted into the name, and the
        // heading follows the name as it changes.
        QTest::keyClicks(dialog->edtProductName, QStringLiteral("Coral \"Charm\" peony"));
        QCOMPARE(dialog->edtProductName->text(), QStringLiteral("Coral Charm peony"));
        QCOMPARE(dialog->lblHeading->text(), QStringLiteral("Coral Charm peony"));
        // 24.50 is stored in Cost as 245000, a scale of ten thousand.
        dialog->edtPrice->setText(QStringLiteral("24.50"));
        dialog->fraWebPageEdit->SetText(0, QStringLiteral("<p>Soft <b>coral</b> petals</p>"));
        dialog->fraWebPageEdit->SetText(1, QStringLiteral("<p>Cut in bud, opens over three days.</p>"));
        // Choosing the large picture copies it into the store's Images folder and makes a
        // thumbnail beside it. Both paths are stored relative to the store, with a backslash.
        dialog->ChooseLargePicture(camera + QStringLiteral("/peony.jpg"));

        dialog->PageControl1->setCurrentIndex(TfrmEditProduct::CustomFieldsPage);
        // Sub-dialogs open from inside this modal one, so their handlers are registered from
        // within this handler, each before the button that opens it.
        WhenShown(QStringLiteral("TfrmCustomField"), [](QWidget* f) {
            auto* field = static_cast<TfrmCustomField*>(f);
            field->edtName->setText(QStringLiteral("Card message"));
            // Type index 1 is saved as the "Multiple Line Edit box" type that the query below
            // checks.
            field->cboType->setCurrentIndex(1);
            field->btnOK->click();
        });
        dialog->btnNewField->click();
        QCOMPARE(dialog->lstCustomFields->count(), 1);

        dialog->PageControl1->setCurrentIndex(TfrmEditProduct::FilesPage);
        WhenShown(QStringLiteral("TfrmEditProductFilename"), [&](QWidget* f) {
            auto* file = static_cast<TfrmEditProductFilename*>(f);
            file->edtFileName->setText(camera + QStringLiteral("/peony-care.pdf"));
            file->edtTitle->setText(QStringLiteral("Peony care"));
            file->btnOK->click();
        });
        dialog->btnInsertFile->click();
        QCOMPARE(dialog->grdFiles->rowCount(), 1);
        // Close saves the product together with its field link and its file.
        dialog->btnClose->click();
        done = true;
    });
    w->btnAddProduct->click();
    QVERIFY(done);
    QVERIFY(productId > 0);
    // Nothing was shown through the messenger along the way.
    QVERIFY(m_messages->shown.isEmpty());

    const QString id = QString::number(productId);
    QCOMPARE(Column(QStringLiteral("SELECT ProductCode || '|' || ProductName || '|' || Cost || '|' || ImageFile || '|' || ImageOverText "
                                   "FROM Products WHERE ProductID = ?1"), {id}),
             QStringList{QStringLiteral("PEONY-1|Coral Charm peony|245000|Images\\peony.jpg|Images\\peony-thumb.jpg")});
    QVERIFY(QFileInfo::exists(m_store + QStringLiteral("/Images/peony.jpg")));
    QVERIFY(QFileInfo::exists(m_store + QStringLiteral("/Images/peony-thumb.jpg")));
    QCOMPARE(Column(QStringLiteral("SELECT ShortDescription || '|' || LongDescription FROM Products WHERE ProductID = ?1"), {id}),
             QStringList{QStringLiteral("<p>Soft <b>coral</b> petals</p>|<p>Cut in bud, opens over three days.</p>")});
    QCOMPARE(Column(QStringLiteral("SELECT c.CustomFieldName || '|' || c.CustomFieldType FROM CustomFields c JOIN ProductsCustomFieldsMM l "
                                   "ON l.CustomFieldID = c.CustomFieldID WHERE l.ProductID = ?1"), {id}),
             QStringList{QStringLiteral("Card message|Multiple Line Edit box")});
    QCOMPARE(Column(QStringLiteral("SELECT Title || '|' || FileType FROM ProductFiles WHERE ProductID = ?1"), {id}),
             QStringList{QStringLiteral("Peony care|File")});
    QVERIFY(w->Data().Grid().RowOf(productId) >= 0);

    // Built as quorvis-cli builds it.
    TTheme theme(TProgramFolders::ProgramFolder() + QStringLiteral("Themes/FlowerTolvane"));
    // A site producer over the same database and settings, with no progress reporting and with
    // remembered choices, builds the site into the store's output folder.
    TdmSiteProducer producer(m_app->DatabasePtr(), theme, m_app->Settings(), TProgress::None());
    producer.UseRememberedChoices();
    producer.SetCurrentLayout(theme.Layout(0));
    TSiteBuild build(producer, TSiteBuild::OutputFolderFor(m_store));
    build.openBrowser = nullptr;
    build.Run();
    const QString out = build.Output().Folder();
    // The product page is named after the product identifier.
    const QString page = QString::fromUtf8(ReadTestFile(out + QStringLiteral("prod%1.htm").arg(id)));
    QVERIFY2(page.contains(QStringLiteral("Coral Charm peony")), qPrintable(page.left(400)));
    QVERIFY(page.contains(QStringLiteral("24.50")));
    QVERIFY(page.contains(QStringLiteral("Card message")));
    QVERIFY(page.contains(QStringLiteral("Peony care")));
    QVERIFY(page.contains(QStringLiteral("Cut in bud, opens over three days.")));
    // Either image name is accepted as evidence that the picture was copied into the built site.
    QVERIFY(QFileInfo::exists(out + QStringLiteral("images/peony.jpg")) || QFileInfo::exists(out + QStringLiteral("images/peony-thumb.jpg")));
}

void tst_TfrmCategories::codeAndPriceAreCheckedBeforeSaving()
{
    auto w = Open();
    const qint64 count = Scalar(QStringLiteral("SELECT COUNT(*) FROM Products")).toLongLong();
    bool checked = false;
    WhenShown(QStringLiteral("TfrmEditProduct"), [&](QWidget* d) {
        auto* dialog = static_cast<TfrmEditProduct*>(d);
        dialog->edtProductName->setText(QStringLiteral("Nameless"));
        dialog->PageControl1->setCurrentIndex(TfrmEditProduct::FilesPage);
        // No code: Retry goes back to the code.
        m_messages->answers = {true};
        dialog->btnClose->click();
        QCOMPARE(m_messages->asked.last(), LangStr(835));
        QVERIFY(dialog->isVisible());
        // Retry also brings the dialog back from the files page to the information page.
        QCOMPARE(dialog->PageControl1->currentIndex(), int(TfrmEditProduct::InformationPage));
        // A price below zero is refused, not read as a positive one.
        dialog->edtProductCode->setText(QStringLiteral("N-1"));
        // Each wrong price keeps the dialog open with an error, and no product row is written.
        for (const char* wrong : {"-5", "12,50"}) {
            dialog->edtPrice->setText(QLatin1StringView(wrong));
            dialog->btnClose->click();
            QVERIFY(dialog->isVisible());
            QCOMPARE(m_messages->shown.last().first, TMessenger::Kind::Error);
        }
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Products")).toLongLong(), count);
        // No code again, and Cancel: the new product is given up.
        dialog->edtProductCode->clear();
        // false answers Cancel: the dialog closes and the new product is not stored.
        m_messages->answers = {false};
        dialog->btnClose->click();
        checked = !dialog->isVisible();
    });
    w->btnAddProduct->click();
    QVERIFY(checked);
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Products")).toLongLong(), count);
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE ProductName = 'Nameless'")).toLongLong(), 0);
}

void tst_TfrmCategories::removingCategoryAsksFirstAndTakesItsProducts()
{
    auto w = Open();
    const qint64 category = w->Data().Tree().First();
    w->SelectCategory(category);
    // Collects the category and all its descendants breadth-first. The list grows while it is
    // walked, and each index adds the children of its category until no new identifiers come.
    const QStringList subtree = [&] {
        QStringList ids{QString::number(category)};
        for (qsizetype i = 0; i < ids.size(); ++i)
            ids += Column(QStringLiteral("SELECT CategoryID FROM Categories WHERE ParentCategory = ?1"), {ids.at(i)});
        return ids;
    }();
    // An IN list of quoted identifiers, since CategoryID is stored as text.
    const QString products = QStringLiteral("SELECT COUNT(*) FROM Products WHERE CategoryID IN (%1)").arg(u'\'' + subtree.join(QStringLiteral("','")) + u'\'');
    const qint64 inSubtree = Scalar(products).toLongLong();
    QVERIFY(inSubtree > 0);
    const qint64 links = Scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsCustomFieldsMM")).toLongLong();
    const qint64 files = Scalar(QStringLiteral("SELECT COUNT(*) FROM ProductFiles")).toLongLong();

    // No to the first question: nothing happens.
    m_messages->answers = {false};
    w->btnRemoveCategory->click();
    // Exactly one question was asked, and nothing was removed.
    QCOMPARE(m_messages->asked, QStringList{LangStr(815)});
    QCOMPARE(Scalar(products).toLongLong(), inSubtree);

    // Two Yes answers: one to the same first question and one to a second question, after which
    // the subtree and its products are gone.
    m_messages->answers = {true, true};
    w->btnRemoveCategory->click();
    QCOMPARE(m_messages->asked.mid(1), (QStringList{LangStr(815), LangStr(816)}));
    QCOMPARE(Scalar(products).toLongLong(), 0);
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Categories WHERE CategoryID IN (%1)")
                        .arg(u'\'' + subtree.join(QStringLiteral("','")) + u'\''))
                 .toLongLong(),
             0);
    // No link or file is left pointing at a product that no longer exists, and neither total has
    // grown.
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsCustomFieldsMM WHERE ProductID NOT IN (SELECT ProductID FROM Products)")).toLongLong(), 0);
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM ProductFiles WHERE ProductID NOT IN (SELECT ProductID FROM Products)")).toLongLong(), 0);
    QVERIFY(Scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsCustomFieldsMM")).toLongLong() <= links);
    QVERIFY(Scalar(QStringLiteral("SELECT COUNT(*) FROM ProductFiles")).toLongLong() <= files);
    QVERIFY(w->isEnabled());
    QVERIFY(!w->Data().Tree().Contains(category));
    // The selection falls back to the first category, and the sort goes back to its first choice.
    QCOMPARE(w->SelectedCategory(), w->Data().Tree().First());
    QCOMPARE(w->cboSort->currentIndex(), 0);
}

void tst_TfrmCategories::spreadsheetExportSaysSo()
{
    auto w = Open();
    const QString file = m_env.NewFolder(QStringLiteral("export")) + QStringLiteral("/catalogue.xlsx");
    // Success returns true and shows the information message, and the written file is not empty.
    QVERIFY(w->ExportToSpreadsheet(file));
    QCOMPARE(m_messages->shown.last(), qMakePair(TMessenger::Kind::Information, LangStr(979)));
    QVERIFY(QFileInfo(file).size() > 0);
    // A folder that cannot take the file: said so, and the window goes on.
    QVERIFY(!w->ExportToSpreadsheet(m_store + QStringLiteral("/no/such/folder/x.xlsx")));
    QCOMPARE(m_messages->shown.last().first, TMessenger::Kind::Error);
    // A later export to a good path still succeeds.
    QVERIFY(w->ExportToSpreadsheet(file));
}

void tst_TfrmCategories::sampleStoreCannotUpdateTheServer()
{
    // With the sample-store flag on, the freight page's update button only warns. The flag is set
    // back before the test ends.
    TShellState::SetSampleStore(true);
    auto w = Open();
    w->ShowPage(TfrmCategories::FreightPage);
    w->btnUpdateServerFreight->click();
    QCOMPARE(m_messages->shown.last(), qMakePair(TMessenger::Kind::Warning, LangStr(729)));
    TShellState::SetSampleStore(false);
}

void tst_TfrmCategories::updateServerSendsToTheSecureServer()
{
    // A test double of the secure server, with its own certificate folder and one merchant
    // account.
    TSecureServerDouble server(m_env.NewFolder(QStringLiteral("certificates")));
    QVERIFY(server.IsListening());
    server.AddAccount(4242, QStringLiteral("fern.frond"), QStringLiteral("petals & stems"));
    // The settings point the program at the double's host and CA file. MerchantSettings is set to
    // that account, with the server marked as not yet updated.
    m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("servername"), server.Host());
    m_app->WriteSetting(QStringLiteral("Settings"), QStringLiteral("ServerCAFile"), server.CaFile());
    Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantID = 4242, ServerUpdated = 0"));
    // Registers the server windows that the send goes through.
    TServerWindows::RegisterServerWindows();
    auto w = Open();
    w->ShowPage(TfrmCategories::PromotionsPage);

    // A name the shop's code page cannot hold: said, nothing sent, the window goes on.
    w->fraPromotions->edtPromoName->clear();
    QTest::keyClicks(w->fraPromotions->edtPromoName, QStringLiteral("Spring sale"));
    // The arrow replaces the typed name, so the field now holds a character the code page cannot
    // hold.
    w->fraPromotions->edtPromoName->setText(QString::fromUtf8("Spring \u2192 sale"));
    WindowTestKit::Login(QStringLiteral("fern.frond"), QStringLiteral("petals & stems"));
    w->btnUpdateServerPromotions->click();
    QVERIFY(server.Requests().isEmpty());
    QCOMPARE(m_messages->shown.last().first, TMessenger::Kind::Error);
    // The error names the field, the offending character and the code page, and no request reached
    // the server.
    QCOMPARE(m_messages->shown.last().second, LangStr(5301).arg(QStringLiteral("PromotionName"), QString::fromUtf8("\u2192")).arg(1252));
    QVERIFY(w->isVisible());

    // Mended, the whole send goes through the real sequence.
    w->fraPromotions->edtPromoName->clear();
    QTest::keyClicks(w->fraPromotions->edtPromoName, QStringLiteral("Spring sale"));
    // Credentials are given again for the second send.
    WindowTestKit::Login(QStringLiteral("fern.frond"), QStringLiteral("petals & stems"));
    w->btnUpdateServerPromotions->click();
    QStringList pages;
    for (const auto& request : server.Requests())
        pages.append(request.page);
    // The send goes page by page in this order. The promotions request, third, carries the name;
    // the catalogue request, last, carries the store's products.
    QCOMPARE(pages, QStringList({"UpdateRegistration.asp", "UpdateFreight.asp", "UpdatePromotions.asp", "UpdateWorkflow.asp",
                                 "UpdateShoppingCart.asp", "UpdateTax.asp", "UpdateCatalogue.asp"}));
    QCOMPARE(server.Requests().at(2).Field(QStringLiteral("PromotionName")), QStringLiteral("Spring sale"));
    QVERIFY(server.Requests().last().Values(QStringLiteral("ProductID")).size() > 10);
    QCOMPARE(m_messages->shown.last(), qMakePair(TMessenger::Kind::Information, LangStr(870)));
    // A full send marks the server as updated.
    QCOMPARE(Scalar(QStringLiteral("SELECT ServerUpdated FROM MerchantSettings")).toLongLong(), 1);
    QVERIFY(w->isVisible());
    // Registrations made here are removed so later tests start from the registry as initTestCase
    // left it.
    TCommandRegistry::Instance().Unregister(QLatin1StringView(WindowNames::SendToServer));
    TCommandRegistry::Instance().Unregister(QLatin1StringView(WindowNames::MerchantSettings));
}

void tst_TfrmCategories::updateServerStoresThePagesFirst()
{
    Exec(QStringLiteral("UPDATE MerchantSettings SET ServerUpdated = 1"));
    int opened = -1;
    // The SendToServer command is replaced by a lambda that records the page it is asked to open
    // at.
    TCommandRegistry::Instance().Register(QLatin1StringView(WindowNames::SendToServer), [&opened](QWidget*, int page) { opened = page; });
    auto w = Open();
    w->ShowPage(TfrmCategories::PromotionsPage);
    w->fraPromotions->edtPromoName->clear();
    QTest::keyClicks(w->fraPromotions->edtPromoName, QStringLiteral("Spring sale"));
    w->btnUpdateServerPromotions->click();
    // Before the send window opens, the promotion is saved and ServerUpdated drops to 0, and the
    // window stays on its page.
    QCOMPARE(opened, 0);
    QCOMPARE(Scalar(QStringLiteral("SELECT PromotionName FROM Promotions")).toString(), QStringLiteral("Spring sale"));
    QCOMPARE(Scalar(QStringLiteral("SELECT ServerUpdated FROM MerchantSettings")).toLongLong(), 0);
    QCOMPARE(w->CurrentPage(), int(TfrmCategories::PromotionsPage));

    // A base charge that is no number keeps the window open on its page.
    w->ShowPage(TfrmCategories::ProductsPage);
    // "x" is typed into the charge field, so it is no number. Close refuses, shows an error and
    // switches to the freight page.
    QTest::keyClicks(w->fraFreight->edtInitialFreightCharge, QStringLiteral("x"));
    w->btnClose->click();
    QVERIFY(w->isVisible());
    QCOMPARE(m_messages->shown.last().first, TMessenger::Kind::Error);
    QCOMPARE(w->CurrentPage(), int(TfrmCategories::FreightPage));
    w->fraFreight->edtInitialFreightCharge->setText(QStringLiteral("7.5"));
    w->btnClose->click();
    QVERIFY(!w->isVisible());
    // 7.5 is stored as 75000, the same scale of ten thousand as prices.
    QCOMPARE(Scalar(QStringLiteral("SELECT InitialFreightCharge FROM MerchantSettings")).toLongLong(), 75000);
    TCommandRegistry::Instance().Unregister(QLatin1StringView(WindowNames::SendToServer));
}

void tst_TfrmCategories::importAndExportOpenForTheirKindAndCategory()
{
    AddGifts();
    // The import window as its subsystem registers it, recording what it was asked.
    QList<TOpenRequest> requests;
    // Registered through RequestOpener, so each open passes a request object, which is recorded
    // and marked accepted.
    TCommandRegistry::Instance().Register(QString::fromLatin1(WindowNames::Import),
                                          TCommandRegistry::RequestOpener([&](QWidget*, TOpenRequest& request) {
                                              requests.append(request);
                                              request.accepted = true;
                                          }));
    auto w = Open();
    w->SelectCategory(103);
    w->btnImport->click();
    w->btnExport->click();
    w->mnuImportCategories->trigger();
    TCommandRegistry::Instance().Unregister(QString::fromLatin1(WindowNames::Import));
    QCOMPARE(requests.size(), 3);
    // Products: import kind 3 into the category in view, export kind 1.
    QCOMPARE(requests.at(0).page, 0);
    QCOMPARE(requests.at(0).kind, 3);
    QCOMPARE(requests.at(0).category, 103);
    QCOMPARE(requests.at(1).page, 1);
    QCOMPARE(requests.at(1).kind, 1);
    // The category import menu asks for page 0 with kind 2.
    QCOMPARE(requests.at(2).page, 0);
    QCOMPARE(requests.at(2).kind, 2);
    // Opening import or export leaves the selected category alone and shows no message.
    QCOMPARE(w->SelectedCategory(), 103);
    QVERIFY(m_messages->shown.isEmpty());
}

QTEST_MAIN(tst_TfrmCategories)
#include "tst_TfrmCategories.moc"
