/*
 * Tests CSV import templates against a scratch store and checks the tables each run leaves behind.
 * Each test writes a source file into a scratch folder, builds or installs a template that maps
 * its columns, runs `Execute` and compares the summary's counts and listed reasons with SQL over
 * the store. `init` gives every test a fresh app and store. The order within a test is fixed: the
 * source file is written and the template saved before `Execute` runs. `StoreHash` captures the
 * whole store, so a test can show that a failed or cancelled run changed nothing.
 */
#include "TCategories.h"
#include "TCategory.h"
#include "TGlobalResourceManager.h"
#include "TImportTemplate.h"
#include "TImportTemplates.h"
#include "TRecordingProgress.h"
#include "TShippedTemplates.h"
#include "TTestStore.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QtTest>

using TMaps = QList<QPair<QString, QString>>;

namespace {

// Cancels when the import reaches a position, as the status window's button would.
class TCancelAt : public TRecordingProgress
{
public:
    explicit TCancelAt(int at) : m_at(at) {}
    // Calls the base first so `position` keeps the last value reached; the cancel test expects it
    // to stop at 500.
    void SetPosition(int value) override
    {
        TRecordingProgress::SetPosition(value);
        // The flag is set once the position reaches `m_at` and stays set; a limit above the row
        // count never cancels.
        if (value >= m_at)
            cancelled = true;
    }

private:
    int m_at;
};

} // namespace

// Each slot runs against the app and store made by `init`, so categories, customers and templates
// never carry over between tests.
class tst_ImportTemplate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void blanksInSourceNamesSurviveSaveAndReopen();
    void templateAndMapsSaveAndDeleteTogether();
    void matchAndSkipPerKind_data();
    void matchAndSkipPerKind();
    void customerFileImportedTwiceUpdatesTheSameCustomers();
    void joinedColumnsSkipAnEmptyFirstValue();
    void valuesThatAreNoNumberSkipTheRecord();
    void customerTemplateWithoutPostCodeStopsBeforeImporting();
    void recordTheStoreRefusesIsListedAndTheRunGoesOn();
    void stopAtRow500LeavesEveryTableEqual_data();
    void stopAtRow500LeavesEveryTableEqual();
    void sixtyCategoriesIntoFiftyAskFirst();
    void tableCannotLeaveTheSourceFolder();
    void wooCommerceFileBuildsTheTree();

private:
    // Writes the bytes into the sources folder and returns the full path; a failed open or short
    // write aborts the test run.
    QString WriteSource(const QString& name, const QByteArray& bytes);
    // Builds and saves a CSV template that reads `file` from the sources folder, with maps as
    // source/destination pairs. Its name "Template N" is what the save-and-rollback test reads
    // back.
    TRef<TImportTemplate> MakeTemplate(int kind, const QString& file, const TMaps& maps);
    // Returns the new category's ID; in a fresh store the first call gives 1, the second 2.
    qint64 AddCategory(const QString& name);
    // SHA-256 over every table name followed by its rows, so two equal hashes mean no table
    // gained, lost or changed a row.
    QByteArray StoreHash();
    // First column of every row the query returns, as text.
    QStringList Rows(const QString& sql) { return TTestStore::Column(*m_db, sql); }

    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    // Folder the source CSV files are written to; templates take it as their source path.
    QString m_sources;
};

void tst_ImportTemplate::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")));
    m_sources = m_env.NewFolder(QStringLiteral("sources"));
}

void tst_ImportTemplate::cleanup()
{
    // Drops the app before the store, the same order the reopen test uses.
    m_app.reset();
    m_db.reset();
}

QString tst_ImportTemplate::WriteSource(const QString& name, const QByteArray& bytes)
{
    QFile file(m_sources + u'/' + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the source file");
    return file.fileName();
}

TRef<TImportTemplate> tst_ImportTemplate::MakeTemplate(int kind, const QString& file, const TMaps& maps)
{
    TRef<TImportTemplate> t = m_app->ImportTemplates()->NewTemplate();
    t->SetName(QStringLiteral("Template %1").arg(kind));
    t->SetDescription(QStringLiteral("From a file"));
    t->SetDriverID(int(TImportDriver::Csv));
    t->SetImportType(kind);
    t->SetConnectionString(TImportTemplate::StandardConnectionString(TImportDriver::Csv));
    // The trailing slash matters because the table name is appended to this path to find the file.
    t->SetSourcePath(m_sources + u'/');
    t->SetTable(file);
    t->SaveWithMappings(maps);
    return t;
}

qint64 tst_ImportTemplate::AddCategory(const QString& name)
{
    TRef<TCategory> c = m_app->Categories()->NewCategory();
    c->SetName(name);
    c->Save();
    return c->ID();
}

QByteArray tst_ImportTemplate::StoreHash()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& table : m_db->TableNames()) {
        hash.addData(table.toUtf8());
        m_db->HashRows(table, hash);
    }
    return hash.result();
}

void tst_ImportTemplate::blanksInSourceNamesSurviveSaveAndReopen()
{
    const qint64 id = MakeTemplate(1, QStringLiteral("people.csv"),
                                   {{QStringLiteral("First Name****Last Name"), QStringLiteral("Name")},
                                    {QStringLiteral("Post Code"), QStringLiteral("PostCode")}})
                          ->ID();
    // The stored source name writes each blank as %%%% while keeping **** as the join between two
    // source columns, so "Post Code" becomes "Post%%%%Code".
    QCOMPARE(Rows(QStringLiteral("SELECT vchSrcName FROM ImportTemplateColumnMap ORDER BY rowid")),
             QStringList({"First%%%%Name****Last%%%%Name", "Post%%%%Code"}));

    const QString file = m_db->FileName();
    // Releases the app and store, then opens the same database file again, so the mappings below
    // come from disk and not from memory.
    m_app.reset();
    m_db.reset();
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_db = TDatabase::Open(file, TDatabase::OpenMode::OpenExisting);
    m_app->SetDatabase(m_db);
    TRef<TImportTemplate> reopened = m_app->ImportTemplates()->ItemByID(id);
    QCOMPARE(reopened->Mappings().Count(), 2);
    // Lookup by destination ignores letter case ("name" finds "Name"), and the **** join splits
    // back into two source columns with their blanks restored.
    QCOMPARE(reopened->Mappings().ByDestName(QStringLiteral("name"))->SourceColumns(),
             QStringList({"First Name", "Last Name"}));
    QCOMPARE(reopened->Mappings().MappingAt(1)->SrcName(), QStringLiteral("Post Code"));
    // A destination with no mapping throws instead of returning null.
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, reopened->Mappings().ByDestName(QStringLiteral("City")));
}

void tst_ImportTemplate::templateAndMapsSaveAndDeleteTogether()
{
    // The trigger rejects only a map row whose destination is 'Bad', so the first save goes
    // through and the second fails.
    TRef<TImportTemplate> t = MakeTemplate(4, QStringLiteral("a.csv"), {{QStringLiteral("Acct"), QStringLiteral("AccountName")}});
    // A map the store refuses takes the template's change back with it.
    m_db->Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ImportTemplateColumnMap "
                              "WHEN NEW.vchDestName = 'Bad' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    t->SetName(QStringLiteral("Renamed"));
    // The rename and the new map are saved together; when the map insert aborts, the name stays
    // "Template 4" and the old "AccountName" map survives.
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, t->SaveWithMappings({{QStringLiteral("X"), QStringLiteral("Bad")}}));
    QCOMPARE(Rows(QStringLiteral("SELECT vchName FROM ImportTemplate")), QStringList{"Template 4"});
    QCOMPARE(Rows(QStringLiteral("SELECT vchDestName FROM ImportTemplateColumnMap")), QStringList{"AccountName"});

    // Deleting the template also removes its maps, leaving both tables empty.
    m_app->ImportTemplates()->DeleteTemplate(*t);
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("ImportTemplate")), 0);
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("ImportTemplateColumnMap")), 0);
}

void tst_ImportTemplate::matchAndSkipPerKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<TMaps>("maps");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("rows");
    // Counts are in the order added, updated, skipped; the listed reasons are "row: reason", where
    // the header is row 1.
    QTest::addColumn<QList<int>>("counts"); // added, updated, skipped
    QTest::addColumn<QStringList>("listed");

    // Cost is stored as ten thousand times the file's price, so 3 becomes 30000.
    const QString products = QStringLiteral("SELECT CategoryID || '/' || ProductCode || '/' || ProductName || '/' || "
                                            "Cost FROM Products ORDER BY CAST(ProductID AS INTEGER)");
    // Codes match within a category without regard to case: "r1" updates "R1" in category 1 (2.50
    // replaced by 3), while "R1" in category 2 is a new product. Row 2's empty code is skipped.
    QTest::newRow("products: empty code skipped, rest imported")
        << 3 << QByteArray("Cat,Code,Name,Price\n1,,Nothing,1\n1,R1,Rose,2.50\n1,r1,Rose again,3\n2,R1,Other rose,4\n")
        << TMaps{{"Cat", "CategoryID"}, {"Code", "Code"}, {"Name", "Name"}, {"Price", "Cost"}} << products
        << QStringList{"1/r1/Rose again/30000", "2/R1/Other rose/40000"} << QList<int>{2, 1, 1}
        << QStringList{"2: " + LangStr(5873).arg("Code")};
    // Only category 2 exists among the file's values. 9 and 0 find no category, 1.5 is fractional
    // and x is not a number, so each row is skipped with its own reason.
    QTest::newRow("products: missing, zero and fractional categories skipped")
        << 3 << QByteArray("Cat,Code,Name\n9,A,Ann\n0,B,Bea\n1.5,C,Cy\nx,D,Di\n2,E,Ed\n")
        << TMaps{{"Cat", "CategoryID"}, {"Code", "Code"}, {"Name", "Name"}}
        << QStringLiteral("SELECT CategoryID || '/' || ProductCode FROM Products") << QStringList{"2/E"}
        << QList<int>{1, 0, 4}
        << QStringList{"2: " + LangStr(5874).arg(9), "3: " + LangStr(5874).arg(0),
                       "4: " + LangStr(5871).arg("1.5", "CategoryID"), "5: " + LangStr(5870).arg("x", "CategoryID")};
    // With no category column every product takes the default category 2. "perhaps" is listed for
    // Enabled but its row is still added, with Enabled 0. Only the blank name skips a row.
    QTest::newRow("products: default category and a blank name")
        << 3 << QByteArray("Code,Name,On\nA,Ann,yes\nB,,1\nC,Cy,perhaps\n")
        << TMaps{{"Code", "Code"}, {"Name", "Name"}, {"On", "Enabled"}}
        << QStringLiteral("SELECT CategoryID || '/' || ProductCode || '/' || Enabled FROM Products")
        << QStringList{"2/A/1", "2/C/0"} << QList<int>{2, 0, 1}
        << QStringList{"3: " + LangStr(5873).arg("Name"), "4: " + LangStr(5872).arg("perhaps", "Enabled")};
    // "ROSES" updates the existing Roses by name without regard to case and takes the file's
    // spelling. "Lilies" is added as ID 3, and Tulips is left alone.
    QTest::newRow("categories by name")
        << 2 << QByteArray("Title,Text\nROSES,Red\nLilies,White\n") << TMaps{{"Title", "Name"}, {"Text", "Description"}}
        << QStringLiteral("SELECT CategoryID || '/' || CategoryName || '/' || IFNULL(CategoryDescription, '') "
                          "FROM Categories ORDER BY CAST(CategoryID AS INTEGER)")
        << QStringList{"1/ROSES/Red", "2/Tulips/", "3/Lilies/White"} << QList<int>{1, 1, 0} << QStringList{};
    // ID 2 is updated in place, 7 is added under that number with parent 2, and -1 is skipped.
    // Roses, absent from the file, is kept.
    QTest::newRow("categories by ID keep the file's numbers")
        << 2 << QByteArray("ID,Parent,Title\n2,0,Tulips now\n7,2,Parrot tulips\n-1,0,Negative\n")
        << TMaps{{"ID", "ID"}, {"Parent", "ParentID"}, {"Title", "Name"}}
        << QStringLiteral("SELECT CategoryID || '/' || ParentCategory || '/' || CategoryName FROM Categories "
                          "ORDER BY CAST(CategoryID AS INTEGER)")
        << QStringList{"1/0/Roses", "2/0/Tulips now", "7/2/Parrot tulips"} << QList<int>{1, 1, 1}
        << QStringList{"4: " + LangStr(5874).arg(-1)};
    // A name of only blanks counts as empty. "trade" updates "Trade" and renames it, leaving two
    // accounts.
    QTest::newRow("accounts: blank name skipped, same name updated")
        << 4 << QByteArray("Acct\nTrade\n  \ntrade\nStaff\n") << TMaps{{"Acct", "AccountName"}}
        << QStringLiteral("SELECT AccountName FROM AcceptedAccount ORDER BY rowid") << QStringList{"trade", "Staff"}
        << QList<int>{2, 1, 1} << QStringList{"3: " + LangStr(5873).arg("AccountName")};
}

void tst_ImportTemplate::matchAndSkipPerKind()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, file);
    QFETCH(TMaps, maps);
    QFETCH(QString, query);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, counts);
    QFETCH(QStringList, listed);

    // These get IDs 1 and 2, which the rows and reasons in the data table rely on.
    AddCategory(QStringLiteral("Roses"));
    AddCategory(QStringLiteral("Tulips"));
    WriteSource(QStringLiteral("data.csv"), file);
    TRef<TImportTemplate> t = MakeTemplate(kind, QStringLiteral("data.csv"), maps);
    // Set after the save; `Execute` still uses it for products whose file has no category column.
    t->SetDefaultCategoryID(2);
    TRecordingProgress progress;
    const TImportSummary summary = t->Execute(progress);
    QCOMPARE(Rows(query), rows);
    QCOMPARE((QList<int>{summary.added, summary.updated, summary.skipped}), counts);
    QStringList listedText;
    for (const TImportListed& l : summary.listed)
        listedText.append(QString::number(l.row) + QStringLiteral(": ") + l.reason);
    QCOMPARE(listedText, listed);
    // The progress is finished exactly once per run.
    QCOMPARE(progress.finished, 1);
}

void tst_ImportTemplate::customerFileImportedTwiceUpdatesTheSameCustomers()
{
    WriteSource(QStringLiteral("people.csv"), "Name,Post Code,Mail\nAda Lovelace,AB1,a@x\nBea Smith,CD2,b@x\n");
    TRef<TImportTemplate> t = MakeTemplate(1, QStringLiteral("people.csv"),
                                           {{"Name", "Name"}, {"Post Code", "PostCode"}, {"Mail", "EmailAddress"}});
    QCOMPARE(t->Execute(TProgress::None()).added, 2);
    // The second file changes only letter case for Ada, so her record is updated with the new
    // mail. Bea's post code differs, so a second Bea is added and the first keeps CD2.
    WriteSource(QStringLiteral("people.csv"), "Name,Post Code,Mail\nADA LOVELACE,ab1,new@x\nBea Smith,CD3,c@x\n");
    const TImportSummary second = t->Execute(TProgress::None());
    QCOMPARE(second.updated, 1);
    QCOMPARE(second.added, 1);
    QCOMPARE(Rows(QStringLiteral("SELECT CustomerName || '/' || PostCode || '/' || EmailAddress FROM Customers "
                                 "ORDER BY CustomerID")),
             QStringList({"ADA LOVELACE/ab1/new@x", "Bea Smith/CD2/b@x", "Bea Smith/CD3/c@x"}));
}

void tst_ImportTemplate::joinedColumnsSkipAnEmptyFirstValue()
{
    // Joined values are trimmed and empty parts dropped, so ",Smith" gives "Smith" with no leading
    // blank and "  Cy , " gives "Cy".
    WriteSource(QStringLiteral("people.csv"), "First,Last,Post\nAda,Lovelace,1\n,Smith,2\n  Cy , ,3\n");
    TRef<TImportTemplate> t =
        MakeTemplate(1, QStringLiteral("people.csv"), {{"First****Last", "Name"}, {"Post", "PostCode"}});
    QCOMPARE(t->Execute(TProgress::None()).added, 3);
    QCOMPARE(Rows(QStringLiteral("SELECT CustomerName FROM Customers ORDER BY CustomerID")),
             QStringList({"Ada Lovelace", "Smith", "Cy"}));
}

void tst_ImportTemplate::valuesThatAreNoNumberSkipTheRecord()
{
    AddCategory(QStringLiteral("Roses"));
    WriteSource(QStringLiteral("p.csv"),
                "Code,Name,Cost,Weight,Mode\nA,Ann,-12.5,\"1,234.5\",2\nB,Bea,twelve,1,1\nC,Cy,(3),,3.7\nD,Di,,,\n");
    TRef<TImportTemplate> t = MakeTemplate(
        3, QStringLiteral("p.csv"),
        {{"Code", "Code"}, {"Name", "Name"}, {"Cost", "Cost"}, {"Weight", "PerUnitWeight"}, {"Mode", "FreightMode"}});
    t->SetDefaultCategoryID(1);
    const TImportSummary summary = t->Execute(TProgress::None());
    QCOMPARE(summary.skipped, 2);
    QCOMPARE(summary.listed.at(0).reason, LangStr(5870).arg("twelve", "Cost"));
    QCOMPARE(summary.listed.at(1).reason, LangStr(5871).arg("3.7", "FreightMode"));
    QCOMPARE(Rows(QStringLiteral("SELECT ProductCode || '/' || Cost || '/' || PerUnitWeight || '/' || FreightMode "
                                 "FROM Products ORDER BY ProductCode")),
             QStringList({"A/-125000/1234.5/2", "D/0/0.0/0"}));
}

void tst_ImportTemplate::customerTemplateWithoutPostCodeStopsBeforeImporting()
{
    WriteSource(QStringLiteral("people.csv"), "Name\nAda\n");
    // With no PostCode mapping the run throws before reading any row, so Customers stays empty.
    TRef<TImportTemplate> t = MakeTemplate(1, QStringLiteral("people.csv"), {{"Name", "Name"}});
    try {
        t->Execute(TProgress::None());
        QFAIL("the import ran");
    } catch (const EQuorvisError& error) {
        QCOMPARE(error.Message(), LangStr(1562).arg("PostCode"));
    }
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("Customers")), 0);
}

void tst_ImportTemplate::recordTheStoreRefusesIsListedAndTheRunGoesOn()
{
    // Ada already exists with post code "1", so the file's first row is an update; the trigger
    // makes that update fail.
    TTestStore::AddCustomer(*m_app, QStringLiteral("Ada"), QStringLiteral("old@x"), QStringLiteral("1"));
    m_db->Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Customers WHEN NEW.City = 'Nowhere' "
                              "BEGIN SELECT RAISE(ABORT, 'no such city'); END"));
    WriteSource(QStringLiteral("people.csv"), "Name,Post,City,Mail\nAda,1,Nowhere,new@x\nBea,2,Oslo,b@x\n");
    TRef<TImportTemplate> t = MakeTemplate(
        1, QStringLiteral("people.csv"), {{"Name", "Name"}, {"Post", "PostCode"}, {"City", "City"}, {"Mail", "EmailAddress"}});
    const TImportSummary summary = t->Execute(TProgress::None());
    // The store's own message is kept in the reason. Ada keeps old@x, so the refused record leaves
    // no partial change, while Bea is still added.
    QCOMPARE(summary.skipped, 1);
    QCOMPARE(summary.added, 1);
    QCOMPARE(summary.listed.size(), 1);
    QCOMPARE(summary.listed.first().row, 2);
    QVERIFY2(summary.listed.first().reason.contains(QStringLiteral("no such city")), qPrintable(summary.listed.first().reason));
    QCOMPARE(Rows(QStringLiteral("SELECT CustomerName || '/' || EmailAddress FROM Customers ORDER BY CustomerID")),
             QStringList({"Ada/old@x", "Bea/b@x"}));
}

void tst_ImportTemplate::stopAtRow500LeavesEveryTableEqual_data()
{
    QTest::addColumn<bool>("cancel");
    // The first case stops on the unreadable ID at data row 500; the second cancels when progress
    // reaches 500.
    QTest::newRow("a category ID that is no number") << false;
    QTest::newRow("Cancel") << true;
}

void tst_ImportTemplate::stopAtRow500LeavesEveryTableEqual()
{
    QFETCH(bool, cancel);
    AddCategory(QStringLiteral("Roses"));
    QByteArray good("ID,Title\n");
    QByteArray bad = good;
    for (int i = 1; i <= 1000; ++i) {
        // IDs run from 2 to 1001 because Roses already holds ID 1.
        const QByteArray line = QByteArray::number(i + 1) + ",Category " + QByteArray::number(i) + '\n';
        good.append(line);
        bad.append(i == 500 && !cancel ? QByteArray("five hundred,Broken\n") : line);
    }
    WriteSource(QStringLiteral("tree.csv"), bad);
    TRef<TImportTemplate> t = MakeTemplate(2, QStringLiteral("tree.csv"), {{"ID", "ID"}, {"Title", "Name"}});
    const QByteArray before = StoreHash();
    // 100000 is above the 1000 rows, so the first case never cancels and must end through the bad
    // ID.
    TCancelAt progress(cancel ? 500 : 100000);
    try {
        t->Execute(progress);
        QFAIL("the import ran to its end");
    } catch (const EImportCancelled& error) {
        QVERIFY(cancel);
        QCOMPARE(error.Message(), LangStr(5875));
    } catch (const EQuorvisError& error) {
        QVERIFY(!cancel);
        QCOMPARE(error.Message(), LangStr(1288));
    }
    // Both cases stop at the same position, and the whole run is taken back: the store hash and
    // the in-memory category count equal their state before.
    QCOMPARE(progress.position, 500);
    QCOMPARE(StoreHash(), before);
    QCOMPARE(m_app->Categories()->Count(), 1);

    // The next run, with the file mended, imports everything.
    WriteSource(QStringLiteral("tree.csv"), good);
    // Rerunning the same template after a rollback adds all 1000 rows, and the store and the
    // category list agree on 1001.
    const TImportSummary summary = t->Execute(TProgress::None());
    QCOMPARE(summary.added, 1000);
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("Categories")), 1001);
    QCOMPARE(m_app->Categories()->Count(), 1001);
}

void tst_ImportTemplate::sixtyCategoriesIntoFiftyAskFirst()
{
    for (int i = 1; i <= 50; ++i)
        AddCategory(QStringLiteral("Existing %1").arg(i));
    QByteArray file("Title\n");
    for (int i = 1; i <= 60; ++i)
        file.append("New " + QByteArray::number(i) + '\n');
    WriteSource(QStringLiteral("tree.csv"), file);
    TRef<TImportTemplate> t = MakeTemplate(2, QStringLiteral("tree.csv"), {{"Title", "Name"}});
    qint64 total = 0;
    // `OnStart` is given the source row count and the existing count before any write; returning
    // false ends the run with `EImportCancelled`. Here 60 + 50 = 110 exceeds 100.
    t->OnStart = [&](qint64 source, qint64 existing) {
        total = source + existing;
        return total <= 100;
    };
    const QByteArray before = StoreHash();
    QVERIFY_THROWS_EXCEPTION(EImportCancelled, t->Execute(TProgress::None()));
    QCOMPARE(total, 110);
    QCOMPARE(StoreHash(), before);
}

void tst_ImportTemplate::tableCannotLeaveTheSourceFolder()
{
    WriteSource(QStringLiteral("stock.csv"), "Acct\nTrade\n");
    QFile::copy(m_sources + QStringLiteral("/stock.csv"), m_env.Home() + QStringLiteral("/outside.csv"));
    // The table names a file one level above the source folder; the run throws and adds no
    // account.
    TRef<TImportTemplate> t = MakeTemplate(4, QStringLiteral("../outside.csv"), {{"Acct", "AccountName"}});
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, t->Execute(TProgress::None()));
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("AcceptedAccount")), 0);

    // Earlier releases named the file's table "stock#csv", in any letter case.
    t->SetTable(QStringLiteral("STOCK#CSV"));
    t->SaveWithMappings({{"Acct", "AccountName"}});
    QCOMPARE(t->Execute(TProgress::None()).added, 1);
}

void tst_ImportTemplate::wooCommerceFileBuildsTheTree()
{
    const QString file = WriteSource(
        QStringLiteral("wc-product-export.csv"),
        "ID,Type,SKU,Name,Published,Short description,Description,Regular price,Categories,Images\r\n"
        "11,simple,SP-1,Spade,1,Digs,\"Steel\r\nblade\",12.5,\"Garden > Tools, Sale\","
        "\"https://shop.example/wp-content/uploads/2024/spade.png, https://shop.example/x.png\"\r\n"
        "12,simple,RK-1,Rake,0,,,8,Garden > Tools,\r\n"
        "13,simple,,Gift card,1,,,25,Sale,\r\n");
    // Only the first image's file name is written here; the second image named in the file has no
    // copy.
    const QString pictures = m_env.NewFolder(QStringLiteral("uploads"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(pictures + QStringLiteral("/spade.png")));

    // Installs the shipped template found by this name and points it at the file written above.
    TRef<TImportTemplate> t = TShippedTemplates::Install(
        *m_app->ImportTemplates(), *TShippedTemplates::Find(QStringLiteral("woocommerce PRODUCTS")), file);
    t->SetPictureFolder(pictures);
    const TImportSummary summary = t->Execute(TProgress::None());
    // The gift card has no SKU and is skipped. The store starts with no categories, so "Garden >
    // Tools" creates Garden as 1 and Tools as 2 under it. "Sale", second in the spade's list and
    // alone on the skipped row, creates no category.
    QCOMPARE(summary.added, 2);
    QCOMPARE(summary.skipped, 1); // no SKU
    QCOMPARE(Rows(QStringLiteral("SELECT CategoryID || ':' || ParentCategory || ':' || CategoryName FROM Categories "
                                 "ORDER BY CAST(CategoryID AS INTEGER)")),
             QStringList({"1:0:Garden", "2:1:Tools"}));
    // Published 0 gives Enabled 0, and prices are scaled by ten thousand. The spade's picture is
    // recorded with a backslash path while the file is copied into the store's Images folder.
    QCOMPARE(Rows(QStringLiteral("SELECT ProductCode || ':' || CategoryID || ':' || Enabled || ':' || Cost || ':' || "
                                 "IFNULL(ImageFile, '') || ':' || LongDescription FROM Products ORDER BY ProductCode")),
             QStringList({"RK-1:2:0:80000::", "SP-1:2:1:125000:Images\\spade.png:Steel\r\nblade"}));
    QVERIFY(QFile::exists(m_db->Folder() + QStringLiteral("Images/spade.png")));
}

QTEST_GUILESS_MAIN(tst_ImportTemplate)
#include "tst_ImportTemplate.moc"
