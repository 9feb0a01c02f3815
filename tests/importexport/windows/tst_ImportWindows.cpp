/*
 * Drives the import and export window, the category choice, the template wizard and the connection
 * dialog offscreen, each against a new app and store, and checks titles, template lists, refusals,
 * messages, stored rows and exported files. Each test seeds the store through the app's own
 * objects, writes source files into a per-test folder, then opens the window through the command
 * registry with Open. Open registers a WhenShown callback before the modal window appears, and
 * closes the window afterwards if the callback left it open. Nested WhenShown callbacks answer
 * dialogs that appear later in the same click, and SaveAs answers file dialogs from a timer.
 * m_messages records every message shown and question asked and takes its replies from its answers
 * list, while StoreHash taken before and after a refused or cancelled run shows that no table
 * changed.
 */
#include "TAcceptedAccounts.h"
#include "TAccountOptions.h"
#include "TApp.h"
#include "TCategories.h"
#include "TCommandRegistry.h"
#include "TExportTemplates.h"
#include "TGlobalResourceManager.h"
#include "TImportExportWindows.h"
#include "TImportTemplates.h"
#include "TParadoxFixture.h"
#include "TParadoxHeader.h"
#include "TJetWriter.h"
#include "TOdbcTestKit.h"
#include "TOrders.h"
#include "TProducts.h"
#include "TTestStore.h"
#include "TestSupport.h"
#include "TfrmCategorySelect.h"
#include "TfrmConnection.h"
#include "TfrmImport.h"
#include "TfrmTemplateWiz.h"
#include "WindowTestKit.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

using TMaps = QList<QPair<QString, QString>>;
using WindowTestKit::WhenShown;

namespace {

// Chooses the files in the export's save dialogs in turn (an empty name
// cancels), noting their titles. A dialog answered while it was still opening
// may miss the answer: it is answered again until it closes, and only then
// does the next name go to the next dialog.
void SaveAs(const QStringList& files, QStringList* titles = nullptr, const QString& name = QStringLiteral("dlgSaveExport"))
{
    // State shared by every tick of the timer. It is held by a shared_ptr copied into the lambda,
    // so it lives on after SaveAs returns, for as long as the connection does.
    struct TState
    {
        // Names still to give, front first. An empty entry means cancel that dialog.
        QStringList pending;
        // The dialog now being answered. QPointer turns null if the dialog is deleted, and the
        // visibility test below treats that as closed.
        QPointer<QFileDialog> current;
        // The name taken for the current dialog. It is given again on every tick until that dialog
        // closes.
        QString answer;
        // Milliseconds of polling so far, 20 per tick and never reset. The 15000 limit therefore
        // bounds the whole sequence: with a name still pending, the timer stops on tick 751, when
        // waited reaches 15020.
        int waited = 0;
    };
    auto state = std::make_shared<TState>();
    state->pending = files;
    // On the heap with no parent, because it must outlive this function. It deletes itself through
    // deleteLater once it stops.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [state, titles, timer, name] {
        state->waited += 20;
        QFileDialog* dialog = state->current;
        // A new dialog is looked for only when the current one is gone or hidden. While it stays
        // visible this branch is skipped and the same answer is given again on every tick.
        if (!dialog || !dialog->isVisible()) {
            dialog = nullptr;
            // Keeps the last visible top-level widget with the object name, skipping the one
            // already answered, so a dialog that got a name is not handed the next one.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == name && w != state->current.data())
                    dialog = static_cast<QFileDialog*>(w);
            // Nothing to answer yet, or no name left: wait. The timer stops for good once the
            // names are used up and the last dialog has closed, or after 15000 ms of ticks with a
            // name still pending, so a dialog that never appears does not leave it polling without
            // end.
            if (!dialog || state->pending.isEmpty()) {
                if (state->pending.isEmpty() || state->waited > 15000) {
                    timer->stop();
                    timer->deleteLater();
                }
                return;
            }
            // The name is taken, and the title noted, once per dialog rather than once per tick.
            // The two-file orders export thus leaves exactly two titles.
            state->current = dialog;
            state->answer = state->pending.takeFirst();
            if (titles)
                titles->append(dialog->windowTitle());
        }
        // An empty name cancels. The caller sees the same result as a merchant pressing Cancel.
        if (state->answer.isEmpty()) {
            dialog->reject();
        } else {
            // Typed, as the merchant would: a file selected in a folder the
            // dialog is still reading may come back as the folder.
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(state->answer);
            else
                dialog->selectFile(state->answer);
            // accept() is virtual, so the call still reaches the file dialog's own accept and its
            // handling of the typed name.
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    // The timer fires from whichever event loop is running, including the modal dialog's own.
    // SaveAs is therefore set up before the click that opens the dialog, and it answers the dialog
    // from inside that click.
    timer->start(20);
}

// Reads an exported file as UTF-8 text lines. A file that cannot be opened gives an empty list.
QStringList LinesOf(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // A leading byte-order mark is dropped, so the first line compares equal to the header text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Splits only at CRLF, the line end the exports write. A bare LF stays inside its line.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // Drops one trailing empty piece left by the final CRLF, so "a\r\nb\r\n" gives a and b. A file
    // ending in two CRLFs keeps one empty last line, which the account and tax code export test
    // counts.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// The import and export window, the category choice and the template wizard
// driven offscreen as the merchant drives them, opened the way the program
// opens them (TCommandRegistry, with direction, kind and category).
class tst_ImportWindows : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests: sets the language, makes the process-wide registrations and
    // installs the ODBC driver.
    void initTestCase();
    // Runs once after all tests and undoes the process-wide registrations.
    void cleanupTestCase();
    // Runs before each test: a new app, store, sources folder and message recorder, so no test
    // sees another's templates or rows.
    void init();
    // Runs after each test: closes leftover windows, then releases the recorder, the app and the
    // store.
    void cleanup();

    void windowPerDirectionAndKind_data();
    void windowPerDirectionAndKind();
    void productImportOffersTheCategoryInView();
    void stoppedImportLeavesTheStoreAndSaysWhy();
    void declinedCategoryQuestionImportsNothing();
    void sourceFileGoneIsNamedAndNothingChanges();
    void summaryListsTheFirstTwentyRows();
    void deleteTakesTheTemplateWithItsMaps();
    void accountsFrameRefilledAfterAnImport();
    void ordersExportNamesBothFilesBeforeMarking();
    void myobProductsAskAccountAndTaxCode();
    void shippedImportAsksItsFileAndIsSavedOnFirstRun();
    void productFeedBeforeABuildSaysSoAndWritesNothing();

    void wizardRefusesEachPage();
    void wizardBackPaths_data();
    void wizardBackPaths();
    void wizardMakesATemplateThatImports();
    void editRestoresEveryPage();
    void wizardReadsAParadoxFolder();
    void connectionDialogTestsAndNeverKeepsThePassword();
    void wizardListsTheTablesOfAnOdbcSourceAndImports();
    void wizardListsTheTablesOfAnAccessDatabase();
    void refusedOdbcSourceAsksThePasswordOnceAndChangesNothing();
    void editOfAnOdbcTemplateKeepsItsTableAndDropsAStoredPassword();

private:
    // Writes bytes to a file of that name in the sources folder and returns its full path.
    QString WriteSource(const QString& name, const QByteArray& bytes);
    // Saves a CSV import template of the given kind that reads file from the sources folder, with
    // maps given as (source column, destination field) pairs. Returns the template's ID.
    qint64 MakeTemplate(int kind, const QString& name, const QString& file, const TMaps& maps);
    // Saves a new category and returns its ID.
    qint64 AddCategory(const QString& name);
    // SHA-256 over every table of the store, used to show that a run changed nothing.
    QByteArray StoreHash();
    // Runs sql on the store and gives the first column of each row as strings.
    QStringList Column(const QString& sql) { return TTestStore::Column(*m_db, sql); }
    // Opens the window as a caller would, runs `drive` on it once shown.
    TOpenRequest Open(int page, int kind, qint64 category, std::function<void(TfrmImport*)> drive);
    // Walks a new wizard up to the page given with a CSV source.
    void WalkTo(TfrmTemplateWiz& wizard, int page, const QString& file);

    // Provides the settings file, the home folder and the folders made with NewFolder.
    TTestEnvironment m_env;
    // Recreated by init for each test.
    std::unique_ptr<TApp> m_app;
    // The store attached to m_app, which the tests query directly with SQL.
    std::shared_ptr<TDatabase> m_db;
    // Records messages as (kind, text) pairs in shown and questions in asked. A test fills answers
    // beforehand with the yes/no replies to give.
    std::unique_ptr<TMessageRecorder> m_messages;
    // Folder for source files. MakeTemplate uses it as each template's source path.
    QString m_sources;
};

void tst_ImportWindows::initTestCase()
{
    // Without this, closing the last visible window from a test would make the application quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // The language is set before any LangStr lookup. Every text check compares with LangStr, so
    // the check after it stops setup early when the strings are missing, rather than letting each
    // comparison fail.
    TGlobalResourceManager::Instance().SetLanguage(3081);
    QVERIFY2(!LangStr(1521).isEmpty(), "the shipped language library is needed");
    // What main() does at start.
    TImportExportWindows::RegisterImportExportWindows();
    // Registers the SQLite ODBC driver with its own folder. The ODBC tests need it, so a missing
    // driver fails setup.
    QVERIFY2(TOdbcTestKit::RegisterSqliteDriver(m_env.NewFolder(QStringLiteral("odbc"))),
             "Debian's libsqliteodbc is needed for the ODBC tests");
}

void tst_ImportWindows::cleanupTestCase()
{
    // Clears the command registry and the import window held by TAccountOptions, so neither is
    // left set when the application ends.
    TCommandRegistry::Instance().Clear();
    TAccountOptions::SetImportWindow(nullptr);
}

void tst_ImportWindows::init()
{
    // A new app reading the environment's settings file. The store is then attached in a new
    // folder, so each test starts from a new store.
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")));
    m_sources = m_env.NewFolder(QStringLiteral("sources"));
    m_messages = std::make_unique<TMessageRecorder>();
}

void tst_ImportWindows::cleanup()
{
    // Closes whatever a test left visible, so that a window or dialog from a failed test cannot
    // catch the next test's WhenShown callbacks or clicks. TfrmStatusMsg is left open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() != QLatin1StringView("TfrmStatusMsg"))
            w->close();
    m_messages.reset();
    m_app.reset();
    m_db.reset();
}

QString tst_ImportWindows::WriteSource(const QString& name, const QByteArray& bytes)
{
    QFile file(m_sources + u'/' + name);
    // A short write counts as a failure. qFatal stops the whole run rather than let a test read a
    // partial source file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the source file");
    return file.fileName();
}

qint64 tst_ImportWindows::MakeTemplate(int kind, const QString& name, const QString& file, const TMaps& maps)
{
    // Builds the template field by field, as the wizard would save it for a CSV source.
    TRef<TImportTemplate> t = m_app->ImportTemplates()->NewTemplate();
    t->SetName(name);
    t->SetDescription(QStringLiteral("From a file"));
    // The CSV driver with its standard connection string. The folder goes in the source path and
    // the file name goes in the table, so for CSV the file is the table, as the wizard test also
    // shows.
    t->SetDriverID(int(TImportDriver::Csv));
    t->SetImportType(kind);
    t->SetConnectionString(TImportTemplate::StandardConnectionString(TImportDriver::Csv));
    // The trailing slash makes the source path the folder itself, and the table name is appended
    // to it.
    t->SetSourcePath(m_sources + u'/');
    t->SetTable(file);
    // Saves the template and its column maps together. Deleting the template later has to take
    // both away.
    t->SaveWithMappings(maps);
    return t->ID();
}

qint64 tst_ImportWindows::AddCategory(const QString& name)
{
    TRef<TCategory> c = m_app->Categories()->NewCategory();
    c->SetName(name);
    // The ID is read after Save. Tests compare it with the CategoryID values stored with imported
    // rows.
    c->Save();
    return c->ID();
}

QByteArray tst_ImportWindows::StoreHash()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Each table's name goes in before its rows, so a table added or dropped changes the hash as
    // well as any changed row.
    for (const QString& table : m_db->TableNames()) {
        hash.addData(table.toUtf8());
        m_db->HashRows(table, hash);
    }
    return hash.result();
}

// page is 0 for import and 1 for export. kind is numbered per direction, as the data rows of
// windowPerDirectionAndKind name them. category is the one in view, or 0 for none.
TOpenRequest tst_ImportWindows::Open(int page, int kind, qint64 category, std::function<void(TfrmImport*)> drive)
{
    TOpenRequest request;
    request.page = page;
    request.kind = kind;
    request.category = category;
    bool shown = false;
    // Registered before the window opens. Open blocks in the modal window, and this callback is
    // how the test gets control while the window is up. shown is a local captured by reference, so
    // the callback must run before this function returns.
    WhenShown(QStringLiteral("TfrmImport"), [&](QWidget* w) {
        shown = true;
        drive(static_cast<TfrmImport*>(w));
        // A window the test left open closes as the merchant would close it.
        if (w->isVisible())
            static_cast<TfrmImport*>(w)->btnClose->click();
    });
    // Opens the window by its registered name, as the program does. A false return, or a window
    // that was never shown, only warns, and the test's own comparisons then fail.
    if (!TCommandRegistry::Instance().Open(QString::fromLatin1(WindowNames::Import), nullptr, request))
        qWarning("the import window was not opened");
    if (!shown)
        qWarning("the import window was never shown");
    // Tests read accepted on the returned request to tell a run that finished from one that was
    // cancelled or stopped.
    return request;
}

void tst_ImportWindows::windowPerDirectionAndKind_data()
{
    // For import, kind 1 is customers, 2 categories, 3 products and 4 accounts. For export, 1 is
    // products, 2 customers, 3 orders and 4 categories. title, heading and caption are LangStr
    // ids, and names are the expected template rows in display order.
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("heading");
    QTest::addColumn<int>("caption");
    QTest::addColumn<QStringList>("names");

    // The four templates the test makes, one per import kind, in the order they are created.
    const QStringList all{"People", "Shelf", "Stock", "Ledger"};
    // The shipped templates follow the store's own.
    QTest::newRow("import, all kinds") << 0 << 0 << 1521 << 1519 << 1358
                                       << all + QStringList{"Shopify products", "WooCommerce products"};
    QTest::newRow("import, customers") << 0 << 1 << 1521 << 1519 << 1358 << QStringList{"People"};
    QTest::newRow("import, categories") << 0 << 2 << 1521 << 1519 << 1359 << QStringList{"Shelf"};
    QTest::newRow("import, products") << 0 << 3 << 1521 << 1519 << 1360
                                      << QStringList{"Stock", "Shopify products", "WooCommerce products"};
    QTest::newRow("import, accounts") << 0 << 4 << 1521 << 1519 << 1361 << QStringList{"Ledger"};
    // The export rows list only the shipped templates, because the store has no export templates
    // of its own.
    QTest::newRow("export, all kinds") << 1 << 0 << 1520 << 1518 << 1363
                                       << QStringList{"Products CSV Export", "Customers CSV Export", "Categories CSV Export",
                                                      "Orders CSV Export", "MYOB Products Export", "MYOB Customers Export",
                                                      "MYOB Orders Export", "Google Merchant Center feed"};
    QTest::newRow("export, products") << 1 << 1 << 1520 << 1518 << 1363
                                      << QStringList{"Products CSV Export", "MYOB Products Export", "Google Merchant Center feed"};
    QTest::newRow("export, customers") << 1 << 2 << 1520 << 1518 << 1364
                                       << QStringList{"Customers CSV Export", "MYOB Customers Export"};
    QTest::newRow("export, orders") << 1 << 3 << 1520 << 1518 << 1365 << QStringList{"Orders CSV Export", "MYOB Orders Export"};
    // The categories export has a caption of its own.
    QTest::newRow("export, categories") << 1 << 4 << 1520 << 1518 << 5879 << QStringList{"Categories CSV Export"};
}

void tst_ImportWindows::windowPerDirectionAndKind()
{
    QFETCH(int, page);
    QFETCH(int, kind);
    QFETCH(int, title);
    QFETCH(int, heading);
    QFETCH(int, caption);
    QFETCH(QStringList, names);
    // One template per import kind, so each single-kind row lists exactly one store template. No
    // source file is written, since nothing is run.
    MakeTemplate(1, QStringLiteral("People"), QStringLiteral("people.csv"), {{"Name", "Name"}, {"Post", "PostCode"}});
    MakeTemplate(2, QStringLiteral("Shelf"), QStringLiteral("shelf.csv"), {{"Name", "Name"}});
    MakeTemplate(3, QStringLiteral("Stock"), QStringLiteral("stock.csv"), {{"Name", "Name"}, {"Code", "Code"}});
    MakeTemplate(4, QStringLiteral("Ledger"), QStringLiteral("ledger.csv"), {{"Account", "AccountName"}});

    QStringList listed;
    // Category 0, so no category is in view.
    Open(page, kind, 0, [&](TfrmImport* window) {
        QVERIFY(window->isModal());
        QCOMPARE(window->windowTitle(), LangStr(title));
        QCOMPARE(window->lblHeading->text(), LangStr(heading));
        QCOMPARE(window->lblTitle->text(), LangStr(caption));
        // Row names are gathered here and compared after the window has closed. A failed QCOMPARE
        // inside the callback returns only from the callback.
        for (int i = 0; i < window->lvTemplates->topLevelItemCount(); ++i)
            listed.append(window->lvTemplates->topLevelItem(i)->text(0));
        QCOMPARE(window->lvTemplates->headerItem()->text(0), LangStr(5741));
        QCOMPARE(window->lvTemplates->headerItem()->text(1), LangStr(5632));
        // Export templates are run, never edited.
        const bool import = page == 0;
        QCOMPARE(window->btnNew->isVisible(), import);
        QCOMPARE(window->btnEdit->isVisible(), import);
        QCOMPARE(window->btnDelete->isVisible(), import);
        QVERIFY(window->btnExecute->isVisible());
        QVERIFY(window->btnExecute->isEnabled());
        QCOMPARE(window->btnExecute->text(), LangStr(5931));
        QCOMPARE(window->btnClose->text(), LangStr(205));
        // Worked case: in the import all-kinds row, row 1 is Shelf, a categories template, that
        // is, import kind 2. In the export all-kinds row, row 1 is the customers export, that is,
        // export kind 2. ImpExpType is 2 either way, and the caption becomes the one the
        // single-kind rows use for those kinds.
        if (kind == 0 && window->lvTemplates->topLevelItemCount() > 1) {
            // The window takes the kind of the template in the current row.
            window->lvTemplates->setCurrentItem(window->lvTemplates->topLevelItem(1));
            QCOMPARE(window->ImpExpType(), 2);
            QCOMPARE(window->lblTitle->text(), LangStr(import ? 1359 : 1364));
        }
    });
    // Order matters: the store's templates first, in creation order, then the shipped ones.
    QCOMPARE(listed, names);
    // Browsing the list pops up nothing.
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_ImportWindows::productImportOffersTheCategoryInView()
{
    // Three categories are created in the order Roses, Tulips, Lilies. Tulips' ID is passed as the
    // category in view.
    AddCategory(QStringLiteral("Roses"));
    const qint64 tulips = AddCategory(QStringLiteral("Tulips"));
    AddCategory(QStringLiteral("Lilies"));
    WriteSource(QStringLiteral("stock.csv"), "Name,Code,Price\r\nRed Tulip,T-1,4.50\r\nWhite Tulip,T-2,-\r\n");
    MakeTemplate(3, QStringLiteral("Stock"), QStringLiteral("stock.csv"),
                 {{"Name", "Name"}, {"Code", "Code"}, {"Price", "Cost"}});

    QStringList offered;
    qint64 preselected = 0;
    // Cancel in the category choice abandons the run: nothing is imported.
    const QByteArray before = StoreHash();
    // First run: Cancel in the category choice.
    TOpenRequest request = Open(0, 3, tulips, [&](TfrmImport* window) {
        WhenShown(QStringLiteral("TfrmCategorySelect"), [&](QWidget* w) {
            auto* dialog = static_cast<TfrmCategorySelect*>(w);
            QCOMPARE(dialog->windowTitle(), LangStr(427));
            QCOMPARE(dialog->lblCategory->text(), LangStr(98));
            dialog->btnCancel->click();
        });
        window->btnExecute->click();
        // After a cancel the window stays open for another try.
        QVERIFY(window->isVisible());
    });
    QVERIFY(!request.accepted);
    QCOMPARE(StoreHash(), before);

    // Second run: OK in the category choice, keeping what it preselects.
    request = Open(0, 3, tulips, [&](TfrmImport* window) {
        WhenShown(QStringLiteral("TfrmCategorySelect"), [&](QWidget* w) {
            auto* dialog = static_cast<TfrmCategorySelect*>(w);
            // Items come in creation order, not sorted.
            for (int i = 0; i < dialog->cboCategory->count(); ++i)
                offered.append(dialog->cboCategory->itemText(i));
            preselected = dialog->SelectedCategoryID();
            dialog->btnOK->click();
        });
        window->btnExecute->click();
        // A completed import closes the window.
        QVERIFY(!window->isVisible());
    });
    // Preselected is the category the window was opened with.
    QCOMPARE(offered, (QStringList{"Roses", "Tulips", "Lilies"}));
    QCOMPARE(preselected, tulips);
    QVERIFY(request.accepted);
    // Only T-1 is stored, and in the chosen category.
    QCOMPARE(Column(QStringLiteral("SELECT ProductCode || ':' || CategoryID FROM Products ORDER BY ProductCode")),
             (QStringList{QStringLiteral("T-1:%1").arg(tulips)}));
    // The summary: counts, then the row left out and why.
    QCOMPARE(m_messages->shown.size(), 1);
    const QString summary = m_messages->shown.first().second;
    // Filled with the counts this file gives, 1, 0 and 1: T-1 is the product stored and T-2 the
    // row left out.
    QVERIFY2(summary.startsWith(LangStr(5933).arg(1).arg(0).arg(1)), qPrintable(summary));
    QVERIFY2(summary.contains(LangStr(5934).arg(3).arg(QString())), qPrintable(summary));
}

void tst_ImportWindows::stoppedImportLeavesTheStoreAndSaysWhy()
{
    AddCategory(QStringLiteral("Roses"));
    // "six" is no number for ID. Unlike a bad price, which leaves one row out, this stops the
    // whole run: the unchanged hash shows that the two rows before it were not kept either.
    const QString file = WriteSource(QStringLiteral("shelf.csv"), "ID,Name\r\n10,Tulips\r\n11,Lilies\r\nsix,Orchids\r\n");
    MakeTemplate(2, QStringLiteral("Shelf"), QStringLiteral("shelf.csv"), {{"ID", "ID"}, {"Name", "Name"}});
    const QByteArray before = StoreHash();

    TOpenRequest request = Open(0, 2, 0, [&](TfrmImport* window) {
        window->btnExecute->click();
        // The window stays, so that the merchant can mend the file and try again.
        QVERIFY(window->isVisible());
    });
    QVERIFY(!request.accepted);
    QCOMPARE(StoreHash(), before);
    QCOMPARE(m_messages->shown.size(), 1);
    // One error message, not a summary.
    QCOMPARE(m_messages->shown.first().first, TMessenger::Kind::Error);
    QCOMPARE(m_messages->shown.first().second, LangStr(1288));

    // Mended, the same template imports.
    m_messages->shown.clear();
    WriteSource(QStringLiteral("shelf.csv"), "ID,Name\r\n10,Tulips\r\n11,Lilies\r\n6,Orchids\r\n");
    request = Open(0, 2, 0, [&](TfrmImport* window) { window->btnExecute->click(); });
    QVERIFY(request.accepted);
    // The CAST sorts IDs as numbers: as text they would come out 1, 10, 11, 6. Roses, added first,
    // has ID 1, and the file's IDs are stored as given.
    QCOMPARE(Column(QStringLiteral("SELECT CategoryID || ':' || CategoryName FROM Categories ORDER BY CAST(CategoryID AS INTEGER)")),
             (QStringList{"1:Roses", "6:Orchids", "10:Tulips", "11:Lilies"}));
    // Only to silence the unused-variable warning.
    Q_UNUSED(file);
}

void tst_ImportWindows::declinedCategoryQuestionImportsNothing()
{
    // 50 categories already stored, plus a file of 60 new ones.
    for (int i = 1; i <= 50; ++i)
        AddCategory(QStringLiteral("Shelf %1").arg(i));
    QByteArray csv = "Name\r\n";
    for (int i = 1; i <= 60; ++i)
        csv += "Bed " + QByteArray::number(i) + "\r\n";
    WriteSource(QStringLiteral("beds.csv"), csv);
    MakeTemplate(2, QStringLiteral("Beds"), QStringLiteral("beds.csv"), {{"Name", "Name"}});
    const QByteArray before = StoreHash();

    // The first question asked is answered No.
    m_messages->answers = {false};
    // Opened for all kinds. The template's own kind, categories, decides what the run does.
    const TOpenRequest request = Open(0, 0, 0, [&](TfrmImport* window) { window->btnExecute->click(); });
    QVERIFY(!request.accepted);
    // Exactly one question, filled with 110, which is 50 stored plus 60 in the file. That is the
    // count the table holds after the Yes run below.
    QCOMPARE(m_messages->asked, QStringList{LangStr(1287).arg(110)});
    QCOMPARE(StoreHash(), before);
    QCOMPARE(m_messages->shown.size(), 1);
    // Declining shows one message and stores nothing.
    QCOMPARE(m_messages->shown.first().second, LangStr(5875));

    m_messages->answers = {true};
    QVERIFY(Open(0, 0, 0, [&](TfrmImport* window) { window->btnExecute->click(); }).accepted);
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("Categories")), 110);
}

void tst_ImportWindows::sourceFileGoneIsNamedAndNothingChanges()
{
    WriteSource(QStringLiteral("ledger.csv"), "Account\r\nWeddings\r\n");
    MakeTemplate(4, QStringLiteral("Ledger"), QStringLiteral("ledger.csv"), {{"Account", "AccountName"}});
    // The file is removed after the template is saved, so the template points at a missing file.
    QFile::remove(m_sources + QStringLiteral("/ledger.csv"));
    const QByteArray before = StoreHash();
    const TOpenRequest request = Open(0, 4, 0, [&](TfrmImport* window) {
        window->btnExecute->click();
        QVERIFY(window->isVisible());
    });
    QVERIFY(!request.accepted);
    QCOMPARE(StoreHash(), before);
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown.first().first, TMessenger::Kind::Error);
    // The error names the missing file.
    QVERIFY2(m_messages->shown.first().second.contains(QStringLiteral("ledger.csv")), qPrintable(m_messages->shown.first().second));
}

void tst_ImportWindows::summaryListsTheFirstTwentyRows()
{
    const qint64 roses = AddCategory(QStringLiteral("Roses"));
    QByteArray csv = "CategoryID,Name,Code,Cost\r\n";
    for (int i = 1; i <= 25; ++i)
        csv += QByteArray::number(roses) + ",Rose " + QByteArray::number(i) + ",R-" + QByteArray::number(i) + ",cheap\r\n";
    csv += QByteArray::number(roses) + ",Fine Rose,R-99,12.50\r\n";
    WriteSource(QStringLiteral("roses.csv"), csv);
    MakeTemplate(3, QStringLiteral("Roses"), QStringLiteral("roses.csv"),
                 {{"CategoryID", "CategoryID"}, {"Name", "Name"}, {"Code", "Code"}, {"Cost", "Cost"}});

    // A template that names the category asks for none.
    QVERIFY(Open(0, 3, roses, [&](TfrmImport* window) { window->btnExecute->click(); }).accepted);
    QCOMPARE(m_messages->shown.size(), 1);
    // A warning rather than information, because rows were left out.
    QCOMPARE(m_messages->shown.first().first, TMessenger::Kind::Warning);
    const QStringList lines = m_messages->shown.first().second.split(u'\n');
    // One heading line, 20 row lines, and one ellipsis line standing for the remaining 5.
    QCOMPARE(lines.size(), 1 + 20 + 1);
    // One product stored and 25 rows left out.
    QCOMPARE(lines.first(), LangStr(5933).arg(1).arg(0).arg(25));
    QVERIFY2(lines.at(1).startsWith(LangStr(5934).arg(2).arg(QString())), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(20).startsWith(LangStr(5934).arg(21).arg(QString())), qPrintable(lines.at(20)));
    QCOMPARE(lines.last(), QStringLiteral("\u2026"));
    // Only the priced row reaches the store.
    QCOMPARE(Column(QStringLiteral("SELECT ProductCode FROM Products")), QStringList{"R-99"});
}

void tst_ImportWindows::deleteTakesTheTemplateWithItsMaps()
{
    MakeTemplate(4, QStringLiteral("Ledger"), QStringLiteral("ledger.csv"), {{"Account", "AccountName"}});
    // Both are accounts templates. Ledger, made first, is listed first and starts as the current
    // row.
    MakeTemplate(4, QStringLiteral("Old ledger"), QStringLiteral("old.csv"), {{"Name", "AccountName"}});
    Open(0, 4, 0, [&](TfrmImport* window) {
        QCOMPARE(window->lvTemplates->topLevelItemCount(), 2);
        // Delete takes the current row. The one left then becomes current.
        window->btnDelete->click();
        QCOMPARE(window->lvTemplates->topLevelItemCount(), 1);
        QCOMPARE(window->lvTemplates->currentItem()->text(0), QStringLiteral("Old ledger"));
        window->btnDelete->click();
        QCOMPARE(window->lvTemplates->topLevelItemCount(), 0);
        // Nothing left to edit, run or delete.
        QVERIFY(!window->btnEdit->isEnabled());
        QVERIFY(!window->btnExecute->isEnabled());
        QVERIFY(!window->btnDelete->isEnabled());
        QVERIFY(window->btnNew->isEnabled());
    });
    // The column maps go with their templates: both tables end empty.
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("ImportTemplate")), 0);
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("ImportTemplateColumnMap")), 0);
}

void tst_ImportWindows::accountsFrameRefilledAfterAnImport()
{
    // The blank line between Funerals and Hotels gives no account.
    WriteSource(QStringLiteral("ledger.csv"), "Account\r\nWeddings\r\nFunerals\r\n\r\nHotels\r\n");
    MakeTemplate(4, QStringLiteral("Ledger"), QStringLiteral("ledger.csv"), {{"Account", "AccountName"}});
    // A frame with one account typed by hand, and a spy on its Changed signal.
    TAccountOptions frame;
    frame.SetAccounts({QStringLiteral("Typed by hand")});
    frame.show();
    QSignalSpy changed(&frame, SIGNAL(Changed()));

    // Closed without a run: the list stays as the merchant left it.
    int kind = -1;
    // WhenShown is used directly rather than Open, because the frame opens the window itself when
    // its Import button is clicked.
    WhenShown(QStringLiteral("TfrmImport"), [&](QWidget* w) {
        auto* window = static_cast<TfrmImport*>(w);
        kind = window->ImpExpType();
        QCOMPARE(window->ImportDirection(), TfrmImport::Direction::Import);
        window->btnClose->click();
    });
    // The click returns only after the callback has closed the modal window.
    frame.btnImport->click();
    QCOMPARE(kind, 4);
    QCOMPARE(frame.Accounts(), QStringList{"Typed by hand"});
    // Closing without a run neither changes the list nor emits Changed.
    QCOMPARE(changed.count(), 0);

    // A run replaces the list rather than adding to it: the hand-typed entry is gone.
    WhenShown(QStringLiteral("TfrmImport"), [&](QWidget* w) { static_cast<TfrmImport*>(w)->btnExecute->click(); });
    frame.btnImport->click();
    QCOMPARE(frame.Accounts(), (QStringList{"Weddings", "Funerals", "Hotels"}));
    QCOMPARE(changed.count(), 1);
}

void tst_ImportWindows::ordersExportNamesBothFilesBeforeMarking()
{
    // Two orders, 501 and 502, each with one line item. The first customer's name has embedded
    // double quotes.
    TRef<TOrders> orders = m_app->Orders();
    const QDateTime when(QDate(2026, 3, 1), QTime(10, 0));
    TTestStore::StoreOrder(*orders, 501, QStringLiteral("Isla \"Red\" Penrose"), when, TMoney::FromWhole(30),
                           {{QStringLiteral("RR-12"), QStringLiteral("Red Roses"), TMoney::FromWhole(10), 0.0, 3}});
    TTestStore::StoreOrder(*orders, 502, QStringLiteral("Tom Harrow"), when, TMoney::FromWhole(5),
                           {{QStringLiteral("GC-01"), QStringLiteral("Greeting Card"), TMoney::FromWhole(5)}});
    // Both files go to a new folder, which the template should then remember.
    const QString folder = m_env.NewFolder(QStringLiteral("exports"));
    const QString main = folder + QStringLiteral("/orders.csv");
    const QString lines = folder + QStringLiteral("/lines.csv");

    // Cancel in the second dialog: no file written, no order marked.
    m_messages->answers = {true};
    QStringList titles;
    Open(1, 3, 0, [&](TfrmImport* window) {
        QCOMPARE(window->lvTemplates->currentItem()->text(0), QStringLiteral("Orders CSV Export"));
        // The first dialog gets the orders file and the second is cancelled.
        SaveAs({main, QString()}, &titles);
        window->btnExecute->click();
        QVERIFY(window->isVisible());
    });
    // The question comes before any save dialog.
    QCOMPARE(m_messages->asked, QStringList{LangStr(1356)});
    // The dialog titles, in the order asked: the orders file, then the lines file.
    QCOMPARE(titles, (QStringList{LangStr(1368), LangStr(1369)}));
    QCOMPARE(m_messages->shown.last().second, LangStr(1284));
    // The first file was named but is not written. The export writes only once both files are
    // named.
    QVERIFY(!QFile::exists(main));
    // COALESCE counts a NULL Exported as 0. Both orders are still unmarked.
    QCOMPARE(Column(QStringLiteral("SELECT COALESCE(Exported, 0) FROM CustomerOrders ORDER BY OrderNumber")), (QStringList{"0", "0"}));

    m_messages->answers = {true};
    const TOpenRequest request = Open(1, 3, 0, [&](TfrmImport* window) {
        SaveAs({main, lines});
        window->btnExecute->click();
    });
    QVERIFY(request.accepted);
    // A header and one line per order.
    QCOMPARE(LinesOf(main).size(), 3);
    // Inside a quoted field, each embedded quote is doubled.
    QVERIFY2(LinesOf(main).at(1).contains(QStringLiteral("\"Isla \"\"Red\"\" Penrose\"")), qPrintable(LinesOf(main).at(1)));
    // A header and one line per item: each order has one item.
    QCOMPARE(LinesOf(lines).size(), 3);
    QCOMPARE(Column(QStringLiteral("SELECT COALESCE(Exported, 0) FROM CustomerOrders ORDER BY OrderNumber")), (QStringList{"1", "1"}));
    // The next save dialog starts in the folder used last.
    TRef<TExportTemplate> t = m_app->ExportTemplates()->FindByName(QStringLiteral("Orders CSV Export"));
    // Compared as canonical paths, so separators, a trailing slash or links do not make equal
    // folders differ.
    QCOMPARE(QDir(t->DestinationPath()).canonicalPath(), QDir(folder).canonicalPath());
}

void tst_ImportWindows::myobProductsAskAccountAndTaxCode()
{
    // One product in Roses, for the export to write.
    const qint64 roses = AddCategory(QStringLiteral("Roses"));
    TRef<TProduct> product = m_app->Products()->NewProduct();
    product->SetCategoryID(roses);
    product->SetName(QStringLiteral("Red Roses"));
    product->SetCode(QStringLiteral("RR-12"));
    product->Save();
    const QString file = m_env.NewFolder(QStringLiteral("myob")) + QStringLiteral("/products.txt");

    QStringList prompts;
    // The export page, products kind, with Roses in view.
    Open(1, 1, roses, [&](TfrmImport* window) {
        // Row 1 is checked by name, because the shipped export list fixes the order.
        window->lvTemplates->setCurrentItem(window->lvTemplates->topLevelItem(1));
        QCOMPARE(window->lvTemplates->currentItem()->text(0), QStringLiteral("MYOB Products Export"));
        WhenShown(QStringLiteral("dlgIncomeAccount"), [&](QWidget* w) {
            auto* box = static_cast<QInputDialog*>(w);
            // The title, the label and the pre-filled text of each prompt are recorded in turn.
            prompts << box->windowTitle() << box->labelText() << box->textValue();
            box->setTextValue(QStringLiteral("4-2000"));
            box->accept();
            // Cancelling the tax code keeps the suggested one.
            WhenShown(QStringLiteral("dlgTaxCode"), [&](QWidget* t) {
                auto* tax = static_cast<QInputDialog*>(t);
                prompts << tax->windowTitle() << tax->labelText() << tax->textValue();
                // SaveAs starts only now, so its timer cannot answer anything before the save
                // dialog is due.
                SaveAs({file});
                tax->reject();
            });
        });
        window->btnExecute->click();
    });
    // The tax prompt's pre-filled text is LangStr(1470). The cancelled prompt leaves that value in
    // the file.
    QCOMPARE(prompts, (QStringList{LangStr(1465), LangStr(1466), LangStr(1467), LangStr(1468), LangStr(1469), LangStr(1470)}));
    const QStringList lines = LinesOf(file);
    // A header, the product, and an empty third line: the file ends in two CRLFs and LinesOf drops
    // only one.
    QCOMPARE(lines.size(), 3);
    // The header ends with the two columns the prompts fill.
    QVERIFY2(lines.at(0).endsWith(QStringLiteral(",\"IncomeAcct\",\"TaxCode\"")), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).endsWith(QStringLiteral(",\"4-2000\",\"%1\"").arg(LangStr(1470))), qPrintable(lines.at(1)));
    QCOMPARE(lines.at(2), QString());
    // This export asks no yes/no question.
    QVERIFY(m_messages->asked.isEmpty());
}

void tst_ImportWindows::WalkTo(TfrmTemplateWiz& wizard, int page, const QString& file)
{
    // Each step fills the page it is on, then clicks Next.
    const auto next = [&wizard] { wizard.btnNext->click(); };
    // Page 1 needs nothing.
    if (page > 1)
        next();
    // Page 2 refuses an empty name or description.
    if (page > 2) {
        wizard.edtName->setText(QStringLiteral("Stock"));
        wizard.edtDescription->setText(QStringLiteral("The nursery's stock list"));
        next();
    }
    // Checked on the current page, because a wizard opened with a kind pre-set goes from page 2
    // straight to 4. For such a wizard, WalkTo(w, 7, file) passes pages 1, 2, 4, 5 and 6 and ends
    // on 7.
    if (page > 3 && wizard.CurrentPage() == 3) {
        wizard.rdoProducts->setChecked(true);
        next();
    }
    // Page 4: the CSV driver.
    if (page > 4) {
        wizard.rdoCsv->setChecked(true);
        next();
    }
    // Page 5: the source file.
    if (page > 5) {
        wizard.edtSource->setText(file);
        next();
    }
    // Page 6: the chosen file is already the current table, so Next passes.
    if (page > 6)
        next();
}

void tst_ImportWindows::shippedImportAsksItsFileAndIsSavedOnFirstRun()
{
    // The file starts with a UTF-8 byte-order mark. Its Type column holds "Flowers > Roses" and
    // "Garden", and Image Src is empty.
    const QString file = WriteSource(QStringLiteral("products_export.csv"),
                                     "\xEF\xBB\xBFHandle,Title,Body (HTML),Type,Variant Price,Image Src\r\n"
                                     "red-rose,Red Rose,<p>Deep red</p>,Flowers > Roses,4.50,\r\nspade,Spade,,Garden,12,\r\n");
    // Makes the last row with that name current. Returns whether the current row now has that
    // name.
    const auto choose = [](TfrmImport* window, const QString& name) {
        for (int i = 0; i < window->lvTemplates->topLevelItemCount(); ++i)
            if (window->lvTemplates->topLevelItem(i)->text(0) == name)
                window->lvTemplates->setCurrentItem(window->lvTemplates->topLevelItem(i));
        return window->lvTemplates->currentItem() && window->lvTemplates->currentItem()->text(0) == name;
    };
    // Cancelling the file choice runs nothing and saves nothing.
    const QByteArray before = StoreHash();
    Open(0, 3, 0, [&](TfrmImport* window) {
        QVERIFY(choose(window, QStringLiteral("Shopify products")));
        // The program's own template: run, but neither edited nor deleted.
        QVERIFY(!window->btnEdit->isEnabled());
        QVERIFY(!window->btnDelete->isEnabled());
        QVERIFY(window->btnExecute->isEnabled());
        // The open dialog for the source file is cancelled through an empty name.
        SaveAs({QString()}, nullptr, QStringLiteral("dlgOpenImport"));
        window->btnExecute->click();
        // A cancelled file choice leaves the window open.
        QVERIFY(window->isVisible());
    });
    QCOMPARE(StoreHash(), before);

    const TOpenRequest request = Open(0, 3, 0, [&](TfrmImport* window) {
        QVERIFY(choose(window, QStringLiteral("Shopify products")));
        // This time the file is chosen.
        SaveAs({file}, nullptr, QStringLiteral("dlgOpenImport"));
        window->btnExecute->click();
    });
    QVERIFY(request.accepted);
    // No category choice is shown. The categories come from the file's Type column: "Flowers >
    // Roses" gives two and "Garden" a third, in that ID order.
    QCOMPARE(Column(QStringLiteral("SELECT ProductName FROM Products ORDER BY ProductName")),
             (QStringList{"Red Rose", "Spade"}));
    QCOMPARE(Column(QStringLiteral("SELECT CategoryName FROM Categories ORDER BY CAST(CategoryID AS INTEGER)")),
             (QStringList{"Flowers", "Roses", "Garden"}));
    // Saved into the store: listed once, now the store's own.
    Open(0, 3, 0, [&](TfrmImport* window) {
        // The saved copy replaces the shipped entry rather than adding a second row.
        int listed = 0;
        for (int i = 0; i < window->lvTemplates->topLevelItemCount(); ++i)
            listed += window->lvTemplates->topLevelItem(i)->text(0) == QLatin1StringView("Shopify products");
        QCOMPARE(listed, 1);
        QVERIFY(choose(window, QStringLiteral("Shopify products")));
        // As a template of the store, it can now be edited.
        QVERIFY(window->btnEdit->isEnabled());
    });
}

void tst_ImportWindows::productFeedBeforeABuildSaysSoAndWritesNothing()
{
    const qint64 roses = AddCategory(QStringLiteral("Roses"));
    // One enabled product with a detail page, inserted directly into Roses.
    m_db->Exec(QStringLiteral("INSERT INTO Products (ProductID, CategoryID, ProductName, Enabled, DetPage) VALUES (1, ?1, 'Rose', 1, 1)"),
               {roses});
    // The settings ask for detail pages to be created.
    m_db->Exec(QStringLiteral("UPDATE MerchantSettings SET CreateDetPg = 1"));
    Open(1, 1, 0, [&](TfrmImport* window) {
        for (int i = 0; i < window->lvTemplates->topLevelItemCount(); ++i)
            if (window->lvTemplates->topLevelItem(i)->text(0) == QLatin1StringView("Google Merchant Center feed"))
                window->lvTemplates->setCurrentItem(window->lvTemplates->topLevelItem(i));
        QCOMPARE(window->lvTemplates->currentItem()->text(0), QStringLiteral("Google Merchant Center feed"));
        QStringList asked;
        SaveAs({QString()}, &asked); // a file asked for, wrongly, is cancelled
        window->btnExecute->click();
        // No save dialog was answered, so none opened.
        QVERIFY(asked.isEmpty());
        // Said before any file is asked for; the window stays for another try.
        QVERIFY(window->isVisible());
    });
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown.first().second, LangStr(5990));
    // No .txt file, in either letter case, was left in the home folder.
    QVERIFY(QDir(m_env.Home()).entryList({QStringLiteral("*.txt"), QStringLiteral("*.TXT")}, QDir::Files).isEmpty());
}

void tst_ImportWindows::wizardRefusesEachPage()
{
    const QString file = WriteSource(QStringLiteral("stock.csv"), "Product Name,Code,Price\r\nRose,R-1,4\r\n");
    // The last argument is the pre-set kind. 0 presets none, so page 3 is shown, as the
    // wizardBackPaths data rows show.
    TfrmTemplateWiz wizard(nullptr, 0, 0);
    wizard.show();
    QCOMPARE(wizard.windowTitle(), LangStr(5935));
    // On page 1 Back is disabled.
    QCOMPARE(wizard.CurrentPage(), 1);
    QVERIFY(!wizard.btnBack->isEnabled());
    QCOMPARE(wizard.btnNext->text(), LangStr(5949));
    // Page 1 needs nothing: straight on to page 2.
    wizard.btnNext->click();

    // Clears the messages, clicks Next, and expects exactly one information message and no page
    // change. The message is the LangStr string, filled with argument when one is given.
    const auto refusedWith = [this, &wizard](int string, int page, const QString& argument = QString()) {
        m_messages->shown.clear();
        wizard.btnNext->click();
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().first, TMessenger::Kind::Information);
        QCOMPARE(m_messages->shown.first().second, argument.isNull() ? LangStr(string) : LangStr(string).arg(argument));
        QCOMPARE(wizard.CurrentPage(), page);
    };
    // An empty name is refused.
    refusedWith(1319, 2);
    // A name of spaces only is refused the same way.
    wizard.edtName->setText(QStringLiteral("   "));
    refusedWith(1319, 2);
    wizard.edtName->setText(QStringLiteral("Stock"));
    // A name with no description is refused with a string of its own.
    refusedWith(1320, 2);
    wizard.edtDescription->setText(QStringLiteral("The nursery's stock list"));
    wizard.btnNext->click();
    QCOMPARE(wizard.CurrentPage(), 3);
    // Page 3 refuses Next until a kind is chosen.
    refusedWith(1321, 3);
    wizard.rdoProducts->setChecked(true);
    wizard.btnNext->click();
    // Page 4 refuses Next until a driver is chosen.
    refusedWith(1322, 4);
    wizard.rdoCsv->setChecked(true);
    // Configure is disabled for CSV. wizardBackPaths shows it enabled for a custom connection.
    QVERIFY(!wizard.btnConfigure->isEnabled());
    wizard.btnNext->click();
    QCOMPARE(wizard.CurrentPage(), 5);
    // An empty source is refused.
    refusedWith(1323, 5);
    wizard.edtSource->setText(m_sources + QStringLiteral("/missing.csv"));
    // A path to a missing file is refused with the same string.
    refusedWith(1323, 5);
    wizard.edtSource->setText(file);
    wizard.btnNext->click();
    QCOMPARE(wizard.CurrentPage(), 6);
    // The file chosen is the table, its headings the source columns.
    QCOMPARE(wizard.lstTables->currentItem()->text(), QStringLiteral("stock.csv"));
    // With no table current, page 6 refuses Next.
    wizard.lstTables->setCurrentItem(nullptr);
    refusedWith(1324, 6);
    wizard.lstTables->setCurrentRow(0);
    wizard.btnNext->click();
    QCOMPARE(wizard.CurrentPage(), 7);
    // Three source columns, one per heading of the file.
    QCOMPARE(wizard.lstSourceColumns->count(), 3);
    // Page 7 refuses Next with no mapping at all.
    refusedWith(1318, 7);

    // Required destinations are bold; a mapped one leaves the list.
    QList<QListWidgetItem*> name = wizard.lstDestinations->findItems(QStringLiteral("Name"), Qt::MatchExactly);
    QVERIFY(name.first()->font().bold());
    QVERIFY(!wizard.lstDestinations->findItems(QStringLiteral("Cost"), Qt::MatchExactly).first()->font().bold());
    wizard.lstSourceColumns->item(0)->setSelected(true);
    wizard.lstDestinations->setCurrentItem(name.first());
    wizard.btnAdd->click();
    // Mappings are shown as source, then "-->", then destination.
    QCOMPARE(wizard.lstMappings->item(0)->text(), QStringLiteral("Product Name-->Name"));
    QVERIFY(wizard.lstDestinations->findItems(QStringLiteral("Name"), Qt::MatchExactly).isEmpty());
    // Once Name is mapped, the refusal names the next required field that is still unmapped, Code.
    refusedWith(1562, 7, QStringLiteral("Code"));

    // Close asks first; No stays.
    m_messages->answers = {false};
    wizard.btnClose->click();
    QCOMPARE(m_messages->asked, QStringList{LangStr(1317)});
    QVERIFY(wizard.isVisible());
    m_messages->answers = {true};
    wizard.btnClose->click();
    QVERIFY(!wizard.isVisible());
    // Closing the wizard saves no template.
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("ImportTemplate")), 0);
}

void tst_ImportWindows::wizardBackPaths_data()
{
    QTest::addColumn<int>("presetKind");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QList<int>>("forward");
    QTest::addColumn<QList<int>>("back");

    // With no kind pre-set, every page is visited, 1 to 8 and back. With kind 3 pre-set, page 3 is
    // skipped both ways.
    QTest::newRow("kind chosen, file") << 0 << false << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << QList<int>{8, 7, 6, 5, 4, 3, 2, 1};
    QTest::newRow("kind pre-set, file") << 3 << false << QList<int>{1, 2, 4, 5, 6, 7, 8} << QList<int>{8, 7, 6, 5, 4, 2, 1};
    // A custom connection skips page 5, the source page, both ways. Forward stops on page 6,
    // because the list has five entries.
    QTest::newRow("kind chosen, custom connection") << 0 << true << QList<int>{1, 2, 3, 4, 6} << QList<int>{6, 4, 3, 2, 1};
}

void tst_ImportWindows::wizardBackPaths()
{
    QFETCH(int, presetKind);
    QFETCH(bool, custom);
    QFETCH(QList<int>, forward);
    QFETCH(QList<int>, back);
    // A CSV file and an ODBC database are both made ready, so any row can pass pages 5 and 6.
    const QString file = WriteSource(QStringLiteral("stock.csv"), "Name,Code\r\nRose,R-1\r\n");
    const QString connection = TOdbcTestKit::ConnectionString(m_sources + QStringLiteral("/nursery.db"));
    TOdbcTestKit::Fill(m_sources + QStringLiteral("/nursery.db"), {QStringLiteral("CREATE TABLE stock (Name TEXT, Code TEXT)")});
    TfrmTemplateWiz wizard(nullptr, 0, presetKind);
    wizard.show();
    QList<int> visited{wizard.CurrentPage()};
    // Every page's answers are set up front. Each page reads its own when Next is clicked.
    wizard.edtName->setText(QStringLiteral("Stock"));
    wizard.edtDescription->setText(QStringLiteral("Stock list"));
    if (presetKind == 0)
        wizard.rdoProducts->setChecked(true);
    // With kind 3 pre-set, the products choice is already checked.
    QCOMPARE(wizard.rdoProducts->isChecked(), true);
    (custom ? wizard.rdoCustom : wizard.rdoCsv)->setChecked(true);
    wizard.edtSource->setText(file);
    // One Next per page after the first, until the list of pages visited is as long as expected.
    while (visited.size() < forward.size()) {
        if (wizard.CurrentPage() == 4 && custom) {
            // A custom connection goes on only once it is configured.
            QVERIFY(!wizard.btnNext->isEnabled());
            QVERIFY(wizard.btnConfigure->isEnabled());
            WhenShown(QStringLiteral("dlgConnection"), [&](QWidget* w) {
                auto* dialog = static_cast<TfrmConnection*>(w);
                dialog->edtConnection->setText(connection);
                dialog->btnOK->click();
            });
            wizard.btnConfigure->click();
            QVERIFY(wizard.btnNext->isEnabled());
        }
        // Page 7 is passed by mapping Name and Code, the two fields the file has.
        if (wizard.CurrentPage() == 7) {
            wizard.lstSourceColumns->item(0)->setSelected(true);
            wizard.lstDestinations->setCurrentItem(wizard.lstDestinations->findItems(QStringLiteral("Name"), Qt::MatchExactly).first());
            wizard.btnAdd->click();
            wizard.lstSourceColumns->item(1)->setSelected(true);
            wizard.lstDestinations->setCurrentItem(wizard.lstDestinations->findItems(QStringLiteral("Code"), Qt::MatchExactly).first());
            wizard.btnAdd->click();
        }
        wizard.btnNext->click();
        visited.append(wizard.CurrentPage());
    }
    QCOMPARE(visited, forward);
    if (wizard.CurrentPage() == 8)
        QCOMPARE(wizard.btnNext->text(), LangStr(5932));
    QList<int> returned{wizard.CurrentPage()};
    // Back is clicked until page 1, recording each page.
    while (wizard.CurrentPage() > 1) {
        wizard.btnBack->click();
        returned.append(wizard.CurrentPage());
    }
    QCOMPARE(returned, back);
    // Neither path raised a refusal.
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_ImportWindows::wizardMakesATemplateThatImports()
{
    const qint64 roses = AddCategory(QStringLiteral("Roses"));
    // Two CSV files; the chosen one has an upper-case extension. Page 6 lists both.
    WriteSource(QStringLiteral("other.csv"), "A,B\r\n1,2\r\n");
    const QString file = WriteSource(QStringLiteral("stock.CSV"),
                                     "First Name,Last Name,Code,Price\r\nRed,Rose,R-1,4.5\r\n,Tulip,T-1,2\r\n");
    // New from a window opened for products: the kind is pre-set.
    const TOpenRequest request = Open(0, 3, roses, [&](TfrmImport* window) {
        // Only the shipped templates yet: they can be run, not edited.
        QCOMPARE(window->CurrentShippedName(), QStringLiteral("Shopify products"));
        QVERIFY(!window->btnEdit->isEnabled());
        WhenShown(QStringLiteral("TfrmTemplateWiz"), [&](QWidget* w) {
            auto& wizard = *static_cast<TfrmTemplateWiz*>(w);
            WalkTo(wizard, 7, file);
            QCOMPARE(wizard.CurrentPage(), 7);
            QCOMPARE(wizard.lstTables->count(), 2);
            // Two source columns selected together map to one field, joined with "****".
            for (int i : {0, 1})
                wizard.lstSourceColumns->item(i)->setSelected(true);
            wizard.lstDestinations->setCurrentItem(wizard.lstDestinations->findItems(QStringLiteral("Name"), Qt::MatchExactly).first());
            wizard.btnAdd->click();
            QCOMPARE(wizard.lstMappings->item(0)->text(), QStringLiteral("First Name****Last Name-->Name"));
            for (const auto& [column, field] : QList<QPair<int, QString>>{{2, "Code"}, {3, "Cost"}}) {
                wizard.lstSourceColumns->item(column)->setSelected(true);
                wizard.lstDestinations->setCurrentItem(wizard.lstDestinations->findItems(field, Qt::MatchExactly).first());
                wizard.btnAdd->click();
            }
            wizard.btnNext->click();
            QCOMPARE(wizard.CurrentPage(), 8);
            // Next on page 8 saves the template and closes the wizard.
            wizard.btnNext->click();
        });
        window->btnNew->click();
        // The two shipped templates plus the new one, which becomes current.
        QCOMPARE(window->lvTemplates->topLevelItemCount(), 3);
        QCOMPARE(window->lvTemplates->currentItem()->text(0), QStringLiteral("Stock"));
        QVERIFY(window->btnEdit->isEnabled());
        // The category choice is accepted with the category it preselects.
        WhenShown(QStringLiteral("TfrmCategorySelect"), [](QWidget* w) { static_cast<TfrmCategorySelect*>(w)->btnOK->click(); });
        window->btnExecute->click();
    });
    QVERIFY(request.accepted);
    QVERIFY(m_messages->asked.isEmpty());
    // Kind 3 and the file name, its case kept, are saved with the driver ID.
    QCOMPARE(Column(QStringLiteral("SELECT iImportType || ':' || iDriverID || ':' || vchTable FROM ImportTemplate")),
             QStringList{"3:1:stock.CSV"});
    // Spaces in column names are stored as "%%%%", and joined columns keep "****". Maps are stored
    // in the order they were added.
    QCOMPARE(Column(QStringLiteral("SELECT vchSrcName || '>' || vchDestName FROM ImportTemplateColumnMap ORDER BY rowid")),
             (QStringList{"First%%%%Name****Last%%%%Name>Name", "Code>Code", "Price>Cost"}));
    // "Red" and "Rose" are joined with a space. An empty first name gives "Tulip" with no leading
    // space.
    QCOMPARE(Column(QStringLiteral("SELECT ProductName FROM Products ORDER BY ProductCode")), (QStringList{"Red Rose", "Tulip"}));
}

void tst_ImportWindows::editRestoresEveryPage()
{
    // Three columns. Mail is left unmapped by the template.
    const QString file = WriteSource(QStringLiteral("people.csv"), "Full Name,Post Code,Mail\r\nAnn,7000,a@example.com\r\n");
    const qint64 id = MakeTemplate(1, QStringLiteral("People"), QStringLiteral("people.csv"),
                                   {{"Full Name", "Name"}, {"Post Code", "PostCode"}});
    Open(0, 0, 0, [&](TfrmImport* window) {
        WhenShown(QStringLiteral("TfrmTemplateWiz"), [&](QWidget* w) {
            auto& wizard = *static_cast<TfrmTemplateWiz*>(w);
            // Every page is filled from the saved template before any click.
            QCOMPARE(wizard.edtName->text(), QStringLiteral("People"));
            QCOMPARE(wizard.edtDescription->text(), QStringLiteral("From a file"));
            QVERIFY(wizard.rdoCustomers->isChecked());
            QVERIFY(wizard.rdoCsv->isChecked());
            QCOMPARE(QFileInfo(wizard.edtSource->text()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
            QCOMPARE(wizard.lstTables->currentItem()->text(), QStringLiteral("people.csv"));
            QCOMPARE(wizard.lstSourceColumns->count(), 3);
            QCOMPARE(wizard.Mappings(), (TMaps{{"Full Name", "Name"}, {"Post Code", "PostCode"}}));
            // Mapped fields are missing from the destination list, while the unmapped EmailAddress
            // is still offered.
            QVERIFY(wizard.lstDestinations->findItems(QStringLiteral("Name"), Qt::MatchExactly).isEmpty());
            QVERIFY(wizard.lstDestinations->findItems(QStringLiteral("PostCode"), Qt::MatchExactly).isEmpty());
            QVERIFY(!wizard.lstDestinations->findItems(QStringLiteral("EmailAddress"), Qt::MatchExactly).isEmpty());
            // Every page as it was, and a change saved over the same template.
            for (int page = 2; page <= 7; ++page)
                wizard.btnNext->click();
            QCOMPARE(wizard.CurrentPage(), 7);
            // Mail is mapped to EmailAddress.
            wizard.lstSourceColumns->item(2)->setSelected(true);
            wizard.lstDestinations->setCurrentItem(
                wizard.lstDestinations->findItems(QStringLiteral("EmailAddress"), Qt::MatchExactly).first());
            wizard.btnAdd->click();
            // A mapping deleted gives its field back to the list.
            wizard.lstMappings->setCurrentRow(0);
            wizard.btnDelete->click();
            QVERIFY(!wizard.lstDestinations->findItems(QStringLiteral("Name"), Qt::MatchExactly).isEmpty());
            // Full Name is mapped to Name again, now at the end of the list.
            wizard.lstSourceColumns->item(0)->setSelected(true);
            wizard.lstDestinations->setCurrentItem(wizard.lstDestinations->findItems(QStringLiteral("Name"), Qt::MatchExactly).first());
            wizard.btnAdd->click();
            // Page 8, then Finish: the template is saved over itself.
            wizard.btnNext->click();
            wizard.btnNext->click();
        });
        window->btnEdit->click();
        QVERIFY(m_messages->shown.isEmpty());
    });
    // Still one template, with the same ID.
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("ImportTemplate")), 1);
    QCOMPARE(Column(QStringLiteral("SELECT iImportTemplateID FROM ImportTemplate")), QStringList{QString::number(id)});
    // The stored order follows the list: deleting and re-adding moved Full Name to the end.
    QCOMPARE(Column(QStringLiteral("SELECT vchSrcName || '>' || vchDestName FROM ImportTemplateColumnMap ORDER BY rowid")),
             (QStringList{"Post%%%%Code>PostCode", "Mail>EmailAddress", "Full%%%%Name>Name"}));

    // A template whose file has gone still opens, with its mappings.
    QFile::remove(file);
    Open(0, 0, 0, [&](TfrmImport* window) {
        WhenShown(QStringLiteral("TfrmTemplateWiz"), [&](QWidget* w) {
            auto& wizard = *static_cast<TfrmTemplateWiz*>(w);
            QCOMPARE(wizard.Mappings().size(), 3);
            QCOMPARE(wizard.lstTables->currentItem()->text(), QStringLiteral("people.csv"));
            // Closing the wizard asks first, and the answer is Yes.
            m_messages->answers = {true};
            wizard.btnClose->click();
        });
        window->btnEdit->click();
    });
    // Opening a template whose file is missing shows no message.
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_ImportWindows::wizardReadsAParadoxFolder()
{
    const qint64 roses = AddCategory(QStringLiteral("Roses"));
    // Three columns. Notes is a memo with a declared width of 12.
    const QList<TParadoxFixture::TColumn> columns{{"Code", TParadoxHeader::Alpha, 10},
                                                  {"Name", TParadoxHeader::Alpha, 30},
                                                  {"Notes", TParadoxHeader::Memo, 12}};
    // 110 characters, far beyond the memo's width of 12.
    const QString notes = QStringLiteral("Deep red, ") + QString(100, u'r');
    TParadoxFixture::Write(m_sources + QStringLiteral("/stock.db"), columns, {{"R-1", "Rose", notes}}, "secret");
    // A table whose header claims more fields than it holds.
    TParadoxFixture::Write(m_sources + QStringLiteral("/Broken.DB"), columns, {{"T-1", "Tulip", QVariant()}});
    QFile broken(m_sources + QStringLiteral("/Broken.DB"));
    // Patches the header in place. Each step must succeed, or the fixture is not the damaged table
    // meant.
    QVERIFY(broken.open(QIODevice::ReadWrite) && broken.seek(0x21) && broken.write("\x07\0", 2) == 2);
    broken.close();
    // Not a table, so it is not listed.
    WriteSource(QStringLiteral("notes.txt"), "not a table");

    const TOpenRequest request = Open(0, 3, roses, [&](TfrmImport* window) {
        WhenShown(QStringLiteral("TfrmTemplateWiz"), [&](QWidget* w) {
            auto& wizard = *static_cast<TfrmTemplateWiz*>(w);
            // Stops on page 4 without choosing a driver; the next line chooses it.
            WalkTo(wizard, 4, QString());
            wizard.rdoParadox->setChecked(true);
            wizard.btnNext->click();
            // For this driver the source is the folder, not a file.
            wizard.edtSource->setText(m_sources);
            wizard.btnNext->click();
            QCOMPARE(wizard.CurrentPage(), 6);
            // The two tables. notes.txt is left out.
            QCOMPARE(wizard.lstTables->count(), 2);
            // Broken.DB sorts first and is current at once, so its error shows as the page opens.
            QCOMPARE(wizard.lstTables->item(0)->text(), QStringLiteral("Broken.DB"));
            // The damaged table is named, and its neighbour can still be chosen.
            QCOMPARE(m_messages->shown.size(), 1);
            QCOMPARE(m_messages->shown.first().first, TMessenger::Kind::Error);
            QVERIFY2(m_messages->shown.first().second.contains(QStringLiteral("Broken.DB")),
                     qPrintable(m_messages->shown.first().second));
            // The damaged table gives no columns.
            QCOMPARE(wizard.lstSourceColumns->count(), 0);
            // Moving to stock.db loads its three columns.
            wizard.lstTables->setCurrentRow(1);
            QCOMPARE(wizard.lstSourceColumns->count(), 3);
            wizard.btnNext->click();
            QCOMPARE(wizard.CurrentPage(), 7);
            for (const auto& [column, field] : QList<QPair<int, QString>>{{0, "Code"}, {1, "Name"}, {2, "LongDescription"}}) {
                wizard.lstSourceColumns->item(column)->setSelected(true);
                wizard.lstDestinations->setCurrentItem(wizard.lstDestinations->findItems(field, Qt::MatchExactly).first());
                wizard.btnAdd->click();
            }
            wizard.btnNext->click();
            QCOMPARE(wizard.CurrentPage(), 8);
            wizard.btnNext->click();
        });
        window->btnNew->click();
        QCOMPARE(window->lvTemplates->topLevelItemCount(), 3); // with the two shipped ones
        // The current row is the new template, not a shipped one.
        QVERIFY(window->CurrentShippedName().isEmpty());
        WhenShown(QStringLiteral("TfrmCategorySelect"), [](QWidget* w) { static_cast<TfrmCategorySelect*>(w)->btnOK->click(); });
        window->btnExecute->click();
    });
    QVERIFY(request.accepted);
    // Kind 3, with the chosen table file as the table.
    QCOMPARE(Column(QStringLiteral("SELECT iImportType || ':' || iDriverID || ':' || vchTable FROM ImportTemplate")),
             QStringList{"3:3:stock.db"});
    // The whole 110-character note arrives in LongDescription, beyond the memo's declared width.
    QCOMPARE(Column(QStringLiteral("SELECT ProductCode || ':' || ProductName || ':' || CategoryID || ':' || LongDescription "
                                   "FROM Products")),
             QStringList{"R-1:Rose:" + QString::number(roses) + u':' + notes});
}

void tst_ImportWindows::connectionDialogTestsAndNeverKeepsThePassword()
{
    const QString database = m_sources + QStringLiteral("/shop.db");
    TOdbcTestKit::Fill(database, {QStringLiteral("CREATE TABLE Stock (Code TEXT)")});
    // A data source that does not exist, so the test fails.
    TfrmConnection dialog(nullptr, QStringLiteral("DSN=nowhere"));
    dialog.show();
    dialog.btnTest->click();
    // The driver's own reason, after our words.
    QVERIFY2(dialog.lblResult->text().startsWith(LangStr(5959).section(u'\n', 0, 0)), qPrintable(dialog.lblResult->text()));
    // Longer than our own words: the driver's reason follows them.
    QVERIFY(dialog.lblResult->text().size() > LangStr(5959).size());
    // A password in braces with a semicolon inside.
    dialog.edtConnection->setText(TOdbcTestKit::ConnectionString(database) + QStringLiteral(";PWD={se;cret}"));
    // Editing the string clears the previous result.
    QVERIFY(dialog.lblResult->text().isEmpty());
    dialog.btnTest->click();
    QCOMPARE(dialog.lblResult->text(), LangStr(5962));
    // The whole braced PWD part, semicolon included, is dropped from the string the dialog gives
    // back.
    QCOMPARE(dialog.ConnectionString(), TOdbcTestKit::ConnectionString(database));
    dialog.btnOK->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // OK shows one message.
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown.first().second, LangStr(5964));
    dialog.edtConnection->clear();
    // With the string emptied, OK is disabled.
    QVERIFY(!dialog.btnOK->isEnabled());
}

void tst_ImportWindows::wizardListsTheTablesOfAnOdbcSourceAndImports()
{
    const qint64 roses = AddCategory(QStringLiteral("Roses"));
    const QString database = m_sources + QStringLiteral("/nursery.db");
    // Two tables. Stock has two rows.
    TOdbcTestKit::Fill(database, {QStringLiteral("CREATE TABLE Stock (Code TEXT, Title TEXT, Price REAL)"),
                                  QStringLiteral("CREATE TABLE Suppliers (Name TEXT)"),
                                  QStringLiteral("INSERT INTO Stock VALUES ('R-1', 'Red Rose', 4.5)"),
                                  QStringLiteral("INSERT INTO Stock VALUES ('T-1', 'Tulip', 2)")});
    const QString connection = TOdbcTestKit::ConnectionString(database);
    const TOpenRequest request = Open(0, 3, roses, [&](TfrmImport* window) {
        WhenShown(QStringLiteral("TfrmTemplateWiz"), [&](QWidget* w) {
            auto& wizard = *static_cast<TfrmTemplateWiz*>(w);
            // Opened through New with products in view, so the kind is pre-set: two Nexts lead
            // from page 1 through 2 to page 4.
            wizard.btnNext->click();
            wizard.edtName->setText(QStringLiteral("Nursery"));
            wizard.edtDescription->setText(QStringLiteral("The nursery's database"));
            wizard.btnNext->click();
            wizard.rdoCustom->setChecked(true);
            // A custom connection that is not yet configured cannot go on.
            QVERIFY(!wizard.btnNext->isEnabled());
            WhenShown(QStringLiteral("dlgConnection"), [&](QWidget* d) {
                auto* dialog = static_cast<TfrmConnection*>(d);
                // A password is typed into the connection string.
                dialog->edtConnection->setText(connection + QStringLiteral(";PWD=typed"));
                dialog->btnOK->click();
            });
            wizard.btnConfigure->click();
            // There is no source page for a custom connection: page 6 follows.
            wizard.btnNext->click();
            QCOMPARE(wizard.CurrentPage(), 6);
            QStringList tables;
            for (int i = 0; i < wizard.lstTables->count(); ++i)
                tables.append(wizard.lstTables->item(i)->text());
            // Sorted, so the check does not depend on the order the driver lists tables.
            tables.sort();
            QCOMPARE(tables, (QStringList{"Stock", "Suppliers"}));
            wizard.lstTables->setCurrentItem(wizard.lstTables->findItems(QStringLiteral("Stock"), Qt::MatchExactly).first());
            // Stock's three columns.
            QCOMPARE(wizard.lstSourceColumns->count(), 3);
            wizard.btnNext->click();
            for (const auto& [column, field] : QList<QPair<int, QString>>{{0, "Code"}, {1, "Name"}, {2, "Cost"}}) {
                wizard.lstSourceColumns->item(column)->setSelected(true);
                wizard.lstDestinations->setCurrentItem(wizard.lstDestinations->findItems(field, Qt::MatchExactly).first());
                wizard.btnAdd->click();
            }
            wizard.btnNext->click();
            QCOMPARE(wizard.CurrentPage(), 8);
            wizard.btnNext->click();
        });
        window->btnNew->click();
        WhenShown(QStringLiteral("TfrmCategorySelect"), [](QWidget* w) { static_cast<TfrmCategorySelect*>(w)->btnOK->click(); });
        window->btnExecute->click();
    });
    QVERIFY(request.accepted);
    // The template keeps the string without the password typed into it.
    QCOMPARE(Column(QStringLiteral("SELECT iDriverID || ':' || vchConnectionString || ':' || vchTable FROM ImportTemplate")),
             QStringList{QStringLiteral("4:") + connection + QStringLiteral(":Stock")});
    // Cost is stored scaled by 10000: 4.5 becomes 45000 and 2 becomes 20000.
    QCOMPARE(Column(QStringLiteral("SELECT ProductCode || '/' || ProductName || '/' || Cost FROM Products ORDER BY ProductCode")),
             (QStringList{"R-1/Red Rose/45000", "T-1/Tulip/20000"}));
}

void tst_ImportWindows::wizardListsTheTablesOfAnAccessDatabase()
{
    TJetWriter writer;
    // Three tables. The one added with the final true is not listed on page 6. Suppliers, with no
    // rows, is.
    writer.AddTable(QStringLiteral("Stock"), {{QStringLiteral("Code"), TJetWriter::Type::Text}, {QStringLiteral("Title"), TJetWriter::Type::Text}},
                    {{QStringLiteral("R-1"), QStringLiteral("Red Rose")}});
    writer.AddTable(QStringLiteral("MSysAccessStorage"), {{QStringLiteral("Id"), TJetWriter::Type::Long}}, {{1}}, true);
    writer.AddTable(QStringLiteral("Suppliers"), {{QStringLiteral("Name"), TJetWriter::Type::Text}}, {});
    const QString file = m_sources + QStringLiteral("/nursery.mdb");
    QVERIFY(writer.Write(file));
    // Kind 3 is pre-set, so page 3 is skipped: 1, 2, 4, 5, then 6.
    TfrmTemplateWiz wizard(nullptr, 0, 3);
    wizard.show();
    wizard.btnNext->click();
    wizard.edtName->setText(QStringLiteral("Nursery"));
    wizard.edtDescription->setText(QStringLiteral("The nursery's database"));
    wizard.btnNext->click();
    wizard.rdoAccess->setChecked(true);
    wizard.btnNext->click();
    wizard.edtSource->setText(file);
    wizard.btnNext->click();
    QCOMPARE(wizard.CurrentPage(), 6);
    QCOMPARE(wizard.lstTables->count(), 2);
    // Listed in the order written, without the flagged table.
    QCOMPARE(wizard.lstTables->item(0)->text(), QStringLiteral("Stock"));
    QCOMPARE(wizard.lstTables->item(1)->text(), QStringLiteral("Suppliers"));
    // Stock is current and shows its two columns.
    QCOMPARE(wizard.lstSourceColumns->count(), 2);
    QVERIFY(m_messages->shown.isEmpty());

    // A file that is no database says so on the table page, and lists nothing.
    const QString text = WriteSource(QStringLiteral("notes.mdb"), "Code,Title\r\n");
    // Back to page 5 to change the source.
    wizard.btnBack->click();
    wizard.edtSource->setText(text);
    wizard.btnNext->click();
    // No tables, and one message naming the file.
    QCOMPARE(wizard.lstTables->count(), 0);
    QCOMPARE(m_messages->shown.size(), 1);
    QVERIFY2(m_messages->shown.first().second.contains(QStringLiteral("notes.mdb")), qPrintable(m_messages->shown.first().second));
}

void tst_ImportWindows::refusedOdbcSourceAsksThePasswordOnceAndChangesNothing()
{
    AddCategory(QStringLiteral("Roses"));
    // Built directly: a custom-driver accounts template with a user name in its string and no
    // password.
    TRef<TImportTemplate> t = m_app->ImportTemplates()->NewTemplate();
    t->SetName(QStringLiteral("Warehouse"));
    t->SetDriverID(int(TImportDriver::Custom));
    t->SetImportType(4);
    // A source that is there and refuses: the database file has gone.
    const QString connection = TOdbcTestKit::ConnectionString(m_sources + QStringLiteral("/gone.db")) + QStringLiteral(";UID=anna");
    t->SetConnectionString(connection);
    t->SetTable(QStringLiteral("Accounts"));
    t->SaveWithMappings({{"Account", "AccountName"}});
    const QByteArray before = StoreHash();
    // Counts the password prompts.
    int asked = 0;
    const TOpenRequest request = Open(0, 4, 0, [&](TfrmImport* window) {
        WhenShown(QStringLiteral("dlgPassword"), [&](QWidget* w) {
            ++asked;
            auto* box = static_cast<QInputDialog*>(w);
            // The password is typed hidden.
            QCOMPARE(box->textEchoMode(), QLineEdit::Password);
            box->setTextValue(QStringLiteral("wrong"));
            box->accept();
        });
        window->btnExecute->click();
        QVERIFY(window->isVisible());
    });
    QVERIFY(!request.accepted);
    // One prompt only, though the source then refuses the connection.
    QCOMPARE(asked, 1);
    QCOMPARE(StoreHash(), before);
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown.first().first, TMessenger::Kind::Error);
    // The error starts with the first line of our own words.
    QVERIFY2(m_messages->shown.first().second.startsWith(LangStr(5959).section(u'\n', 0, 0)),
             qPrintable(m_messages->shown.first().second));
    // The stored string is unchanged: the typed password is not kept.
    QCOMPARE(Column(QStringLiteral("SELECT vchConnectionString FROM ImportTemplate")), QStringList{connection});
}

void tst_ImportWindows::editOfAnOdbcTemplateKeepsItsTableAndDropsAStoredPassword()
{
    const QString database = m_sources + QStringLiteral("/nursery.db");
    TOdbcTestKit::Fill(database, {QStringLiteral("CREATE TABLE Accounts (Account TEXT)"),
                                  QStringLiteral("CREATE TABLE Stock (Account TEXT, Code TEXT)")});
    // As an earlier release saved it, password and all.
    TRef<TImportTemplate> t = m_app->ImportTemplates()->NewTemplate();
    t->SetName(QStringLiteral("Ledger"));
    t->SetDescription(QStringLiteral("Accounts"));
    t->SetDriverID(int(TImportDriver::Custom));
    t->SetImportType(4);
    // The stored string carries a password.
    t->SetConnectionString(TOdbcTestKit::ConnectionString(database) + QStringLiteral(";PWD=old"));
    t->SetTable(QStringLiteral("Stock"));
    t->SaveWithMappings({{"Account", "AccountName"}});
    Open(0, 4, 0, [&](TfrmImport* window) {
        WhenShown(QStringLiteral("TfrmTemplateWiz"), [&](QWidget* w) {
            auto& wizard = *static_cast<TfrmTemplateWiz*>(w);
            QVERIFY(wizard.rdoCustom->isChecked());
            // Name, kind, driver, then the table page: a custom source has no source page.
            for (int click = 0; click < 4; ++click)
                wizard.btnNext->click();
            QCOMPARE(wizard.CurrentPage(), 6);
            QCOMPARE(wizard.lstTables->count(), 2);
            // The saved table is current again.
            QCOMPARE(wizard.lstTables->currentItem()->text(), QStringLiteral("Stock"));
            wizard.btnNext->click();
            // The saved mapping is restored on page 7.
            QCOMPARE(wizard.Mappings(), (TMaps{{"Account", "AccountName"}}));
            // Page 8, then Finish: the template is saved again.
            wizard.btnNext->click();
            wizard.btnNext->click();
        });
        window->btnEdit->click();
        QVERIFY(m_messages->shown.isEmpty());
    });
    // Saved without the password, and with its table kept.
    QCOMPARE(Column(QStringLiteral("SELECT vchConnectionString || '|' || vchTable FROM ImportTemplate")),
             QStringList{TOdbcTestKit::ConnectionString(database) + QStringLiteral("|Stock")});
}

// Creates the application object and runs every private slot above as a test.
QTEST_MAIN(tst_ImportWindows)
#include "tst_ImportWindows.moc"
