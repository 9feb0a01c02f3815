// quorvis-cli import and export as a merchant's script runs them: a process of
// its own on a website folder, its files read back afterwards.
#include "CliRunner.h"
#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TParadoxFixture.h"
#include "TParadoxHeader.h"
#include "TJetWriter.h"
#include "TOdbcTestKit.h"
#include "TStoreSchema.h"
#include "TProgramFolders.h"
#include "TTestStore.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QtTest>

class tst_CliImportExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void listsTheTemplates();
    void importsListsSkippedRowsAndUpdatesOnTheSecondRun();
    void stoppedImportLeavesTheStoreAndFailsTheRun();
    void exportsOrdersAndMarksThem();
    void shopifyFileBuildsTheTreeAndCopiesPictures();
    void productFeedIsTheBuiltSitesProducts();
    void wrongUseIsRefused_data();
    void wrongUseIsRefused();
    void paradoxTableFromTheTemplatesFolderOrAnother();
    void accessDatabaseImportsAndADamagedOneChangesNothing();
    void odbcSourceImportsAndItsPasswordComesFromTheEnvironment();

private:
    void AddDatabaseTemplate(int driver, const QString& connection, const QString& path, const QString& table);
    // Runs the command line as a process of its own with the shared home and config folders; the
    // exit code, standard output and standard error come back in the TCliRun.
    TCliRun Cli(const QStringList& arguments) { return RunCli(arguments, m_env.Home(), m_config); }
    // Standard error without Qt's own notes about the environment.
    static QString Messages(const QString& err)
    {
        QStringList lines = err.split(u'\n');
        lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("QStandardPaths:")); });
        // Joined back without trimming, so exact comparisons keep the last newline, as in the
        // expected "row 3: ...\n" text.
        return lines.join(u'\n');
    }
    void WriteFile(const QString& name, const QByteArray& bytes);
    void AddTemplate(const QString& name, int kind, const QString& table, const QList<QPair<QString, QString>>& maps);
    QByteArray StoreHash();

    TTestEnvironment m_env;
    QString m_config;
    QString m_site;
    // The test's own handle on the store, open while the command line works on the same file;
    // reset before its folder is removed or another website is used.
    std::shared_ptr<TDatabase> m_db;
};

void tst_CliImportExport::initTestCase()
{
    // Seeds the program folders before any run; the language set next decides what LangStr
    // returns, and every expected message in these tests is built with LangStr.
    TProgramFolders::Seed();
    TGlobalResourceManager::Instance().SetLanguage(3081);
    // Made once for the whole class, so every test's runs share this config folder; only the
    // website and its store are remade in init.
    m_config = m_env.NewFolder(QStringLiteral("config"));
}

void tst_CliImportExport::init()
{
    // Drops the previous test's handle before its website folder is deleted and a new store is
    // made at the same path.
    m_db.reset();
    m_site = m_env.Home() + QStringLiteral("/WebSites/Fern");
    QDir(m_site).removeRecursively();
    // The in folder is where source files are written and where AddTemplate points every
    // template's source path.
    QDir().mkpath(m_site + QStringLiteral("/in"));
    TStoreSchema::CreateNewStore(m_site + QStringLiteral("/store.db"));
    m_db = TDatabase::Open(m_site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    // Category 1 is the one product imports name with --category 1; it sits at the top level,
    // parent 0, so the tree built in the product-file test adds a second Roses under Flowers
    // instead of reusing this one.
    m_db->Exec(QStringLiteral("INSERT INTO Categories (CategoryID, ParentCategory, CategoryName) VALUES ('1', '0', 'Roses')"));
}

void tst_CliImportExport::WriteFile(const QString& name, const QByteArray& bytes)
{
    // Writes into the website's in folder, the source path AddTemplate saves, so a template finds
    // the file by its table name alone.
    QFile file(m_site + QStringLiteral("/in/") + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void tst_CliImportExport::AddTemplate(const QString& name, int kind, const QString& table,
                                      const QList<QPair<QString, QString>>& maps)
{
    // Saves a template for the text driver, id 1, whose connection string carries #path for the
    // source path; ?1 to ?6 bind the list in order, and kind is stored as the import type.
    m_db->Exec(QStringLiteral("INSERT INTO ImportTemplate (vchName, vchDescription, vchConnectionString, vchSourcePath, "
                              "vchTable, iDriverID, iImportType) VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6)"),
               {name, name + QStringLiteral(" from a file"), QStringLiteral("Driver={Microsoft Text Driver (*.txt; *.csv)};DBQ=#path"),
                m_site + QStringLiteral("/in/"), table, kind});
    // The column maps are tied to the template by the row id of the insert just made, so no other
    // insert may run on m_db between the two.
    const qint64 id = m_db->LastInsertRowId();
    for (const auto& [source, destination] : maps)
        m_db->Exec(QStringLiteral("INSERT INTO ImportTemplateColumnMap (iTemplateID, vchSrcName, vchDestName) VALUES (?1, ?2, ?3)"),
                   {id, source, destination});
}

QByteArray tst_CliImportExport::StoreHash()
{
    // Feeds the rows of every table into one SHA-256, so an added, changed or deleted row anywhere
    // changes the result; tests take it before a failing run and compare it afterwards to show the
    // store was left as it was.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& table : m_db->TableNames())
        m_db->HashRows(table, hash);
    return hash.result();
}

void tst_CliImportExport::listsTheTemplates()
{
    // Import type 3 is the one the refusal test treats as a product import; the description
    // AddTemplate saves is the name plus " from a file", which is the listed second column.
    AddTemplate(QStringLiteral("Stock list"), 3, QStringLiteral("stock.csv"), {{"Code", "Code"}});
    const TCliRun imports = Cli({QStringLiteral("import"), m_site, QStringLiteral("--list")});
    QCOMPARE(imports.code, 0);
    // Each line is name, tab, description; the test's own template comes first and the two
    // built-in product-file templates follow.
    QCOMPARE(imports.out, QStringLiteral("Stock list\tStock list from a file\n"
                                         "Shopify products\tProducts from a Shopify product CSV file\n"
                                         "WooCommerce products\tProducts from a WooCommerce product CSV file\n"));
    const TCliRun exports = Cli({QStringLiteral("export"), m_site, QStringLiteral("--list")});
    QCOMPARE(exports.code, 0);
    // SkipEmptyParts drops the empty piece after the last newline, so the count is of templates
    // only.
    const QStringList lines = exports.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 8); // the seven of every store, and the shipped product feed
    QCOMPARE(lines.first(), QStringLiteral("Products CSV Export\tExport Products to CSV File"));
    // Checked by prefix only, so the feed template's description is free to change.
    QVERIFY(lines.last().startsWith(QStringLiteral("Google Merchant Center feed\t")));
}

void tst_CliImportExport::importsListsSkippedRowsAndUpdatesOnTheSecondRun()
{
    // Price in the file goes to Cost in the store; Code and Name keep their names.
    AddTemplate(QStringLiteral("Stock list"), 3, QStringLiteral("stock.csv"),
                {{"Code", "Code"}, {"Name", "Name"}, {"Price", "Cost"}});
    // Four data rows: R1 is whole, the second has no code, T1's price is a word, and L1's price is
    // quoted because of its thousands separator.
    WriteFile(QStringLiteral("stock.csv"), "Code,Name,Price\nR1,Rose,2.50\n,Nameless,1\nT1,Tulip,lots\nL1,Lily,\"1,234.5\"\n");
    const QStringList import{QStringLiteral("import"), m_site, QStringLiteral("--template"), QStringLiteral("Stock list"),
                             QStringLiteral("--category"), QStringLiteral("1")};
    const TCliRun first = Cli(import);
    QCOMPARE(first.code, 0);
    // Rows count the header as row 1, so the codeless row is row 3 and T1 is row 4; each skipped
    // row gets one line on standard error and the run still ends with code 0.
    QCOMPARE(first.out, QStringLiteral("added 2, updated 0, skipped 2\n"));
    QCOMPARE(Messages(first.err), QStringLiteral("row 3: %1\nrow 4: %2\n")
                            .arg(LangStr(5873).arg("Code"), LangStr(5870).arg("lots", "Cost")));

    // Another file, named for this run only.
    WriteFile(QStringLiteral("spring.csv"), "Code,Name,Price\nr1,Rose (spring),3\n");
    // The same template with --source naming spring.csv; its r1 matches the stored R1 in spite of
    // case, so the row is an update, not an add.
    const TCliRun second = Cli(import + QStringList{QStringLiteral("--source"), m_site + QStringLiteral("/in/spring.csv")});
    QCOMPARE(second.code, 0);
    QCOMPARE(second.out, QStringLiteral("added 0, updated 1, skipped 0\n"));
    // --source holds for this run only: the saved table name is still stock.csv.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT vchTable FROM ImportTemplate")).toString(), QStringLiteral("stock.csv"));
    // Cost is kept in ten-thousandths in the expected values: 1,234.5 becomes 12345000 and 3
    // becomes 30000. T1 was never added and R1 now carries the spring name, so two products
    // remain.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT GROUP_CONCAT(ProductName || '=' || Cost, ';') FROM "
                                         "(SELECT * FROM Products ORDER BY ProductCode)")).toString(),
             QStringLiteral("Lily=12345000;Rose (spring)=30000"));
}

void tst_CliImportExport::stoppedImportLeavesTheStoreAndFailsTheRun()
{
    // Import type 2 with ID and Title, Title going to Name; the third data row's ID is the word
    // three.
    AddTemplate(QStringLiteral("Tree"), 2, QStringLiteral("tree.csv"), {{"ID", "ID"}, {"Title", "Name"}});
    WriteFile(QStringLiteral("tree.csv"), "ID,Title\n2,Tulips\nthree,Lilies\n4,Irises\n");
    // A first run that reads the merchant's settings, which the program puts
    // in order when it first reads them.
    QCOMPARE(Cli({QStringLiteral("export"), m_site, QStringLiteral("--template"), QStringLiteral("Products CSV Export"),
                  QStringLiteral("--out"), m_site + QStringLiteral("/p.csv")})
                 .code,
             0);
    // Taken only after that first run, since its first read of the settings writes them back and
    // would otherwise change the hash by itself.
    const QByteArray before = StoreHash();
    // The template is named in lower case here; the run must end with code 1, print no count on
    // standard output and leave the hash as it was.
    const TCliRun run = Cli({QStringLiteral("import"), m_site, QStringLiteral("--template"), QStringLiteral("tree")});
    QCOMPARE(run.code, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(LangStr(1288)), qPrintable(run.err));
    QCOMPARE(StoreHash(), before);

    WriteFile(QStringLiteral("tree.csv"), "ID,Title\n2,Tulips\n\"3\nx\",Lilies\n4,\"Irises\n");
    const TCliRun damaged = Cli({QStringLiteral("import"), m_site, QStringLiteral("--template"), QStringLiteral("Tree")});
    QCOMPARE(damaged.code, 1);
    QVERIFY2(damaged.err.contains(LangStr(5866).arg(5)), qPrintable(damaged.err));
    // Rows read before the open quote, such as 2,Tulips, must not reach the store either.
    QCOMPARE(StoreHash(), before);
}

void tst_CliImportExport::exportsOrdersAndMarksThem()
{
    // Orders 7 and 8, each with one line; the line table keeps the order number as text.
    m_db->Exec(QStringLiteral("INSERT INTO CustomerOrders (OrderNumber, CustomerName, Total) VALUES (7, 'Ada', 12.5), "
                              "(8, 'Bea', 3)"));
    m_db->Exec(QStringLiteral("INSERT INTO CustomerOrderProducts (OrderNumber, ProductCode, Product, Quantity) VALUES "
                              "('7', 'R1', 'Rose', 2), ('8', 'T1', 'Tulip', 1)"));
    const QString out = m_site + QStringLiteral("/out.csv");
    const QString lines = m_site + QStringLiteral("/lines.csv");
    // --out gets one row per order, --lines the order lines, and --mark flags each exported order
    // so that later runs leave it out.
    const QStringList run{QStringLiteral("export"), m_site, QStringLiteral("--template"), QStringLiteral("Orders CSV Export"),
                          QStringLiteral("--out"), out, QStringLiteral("--lines"), lines, QStringLiteral("--mark")};
    const TCliRun first = Cli(run);
    QCOMPARE(first.code, 0);
    QCOMPARE(first.out, QStringLiteral("exported 2\n"));
    QFile main(out);
    QVERIFY(main.open(QIODevice::ReadOnly));
    // Lines end in CR LF: a header and the two orders give three.
    QCOMPARE(main.readAll().count("\r\n"), 3);
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT COUNT(*) FROM CustomerOrders WHERE Exported = 1")).toInt(), 2);

    // The same arguments again: both orders are marked now, so none is exported and the file holds
    // only its header, one CR LF.
    const TCliRun second = Cli(run);
    QCOMPARE(second.out, QStringLiteral("exported 0\n"));
    QFile again(out);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll().count("\r\n"), 1);
}

void tst_CliImportExport::shopifyFileBuildsTheTreeAndCopiesPictures()
{
    // As Shopify writes it: UTF-8 with a mark, HTML with line breaks, a second
    // row per product for its further pictures, addresses with a query.
    WriteFile(QStringLiteral("products_export.csv"),
              "\xEF\xBB\xBFHandle,Title,Body (HTML),Vendor,Type,Tags,Variant SKU,Variant Price,Image Src\n"
              "red-rose,Red Rose,\"<p>Deep red,\n long stem</p>\",Fern,Flowers > Roses,red,RR-1,4.50,"
              "https://cdn.shopify.com/s/files/1/rose.jpg?v=17\n"
              "red-rose,,,,,,,,https://cdn.shopify.com/s/files/1/rose-2.jpg?v=17\n"
              "white-rose,White Rose,,Fern,flowers > roses,,WR-1,5,https://cdn.shopify.com/s/files/1/ROSE.JPG\n"
              "spade,Spade,,Fern,Garden > Tools,,SP-1,\"1,200.00\",spade.png\n");
    // Pictures are looked up here by the file name in each address: rose.jpg is present, spade.png
    // is not.
    const QString pictures = m_site + QStringLiteral("/downloaded");
    QDir().mkpath(pictures);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(pictures + QStringLiteral("/rose.jpg")));
    // The built-in product-file template, with --source for the file and --pictures for the folder
    // to copy pictures from.
    const TCliRun run = Cli({QStringLiteral("import"), m_site, QStringLiteral("--template"), QStringLiteral("Shopify products"),
                             QStringLiteral("--source"), m_site + QStringLiteral("/in/products_export.csv"),
                             QStringLiteral("--pictures"), pictures});
    QCOMPARE(run.code, 0);
    // Three products from four rows: the second red-rose row only carries a further picture and is
    // counted as skipped, as row 4 with the header as row 1.
    QCOMPARE(run.out, QStringLiteral("added 3, updated 0, skipped 1\n"));
    QVERIFY2(Messages(run.err).contains(QStringLiteral("row 4: ")), qPrintable(run.err)); // the picture row
    // The product with the missing spade.png is still added and keeps the name as given, as the
    // product check below shows.
    QVERIFY2(Messages(run.err).contains(QStringLiteral("spade.png")), qPrintable(run.err)); // not in the folder
    // "Flowers > Roses" builds a two-level tree and "flowers > roses" lands in the same nodes in
    // spite of case. The existing Roses, id 1, is at the top, so the new Roses gets id 3 under
    // Flowers, id 2; Garden and Tools follow as 4 and 5.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT GROUP_CONCAT(CategoryID || ':' || ParentCategory || ':' || CategoryName, ';') "
                                         "FROM (SELECT * FROM Categories ORDER BY CAST(CategoryID AS INTEGER))")).toString(),
             QStringLiteral("1:0:Roses;2:0:Flowers;3:2:Roses;4:0:Garden;5:4:Tools"));
    // Sorted by handle, which becomes the product code: the query string is dropped, ROSE.JPG
    // resolves to the copied rose.jpg stored under Images with a backslash, and "1,200.00" gives
    // 12000000 in ten-thousandths.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT GROUP_CONCAT(ProductCode || ':' || CategoryID || ':' || Cost || ':' || "
                                         "IFNULL(ImageFile, ''), ';') FROM (SELECT * FROM Products ORDER BY ProductCode)")).toString(),
             QStringLiteral("red-rose:3:45000:Images\\rose.jpg;spade:5:12000000:spade.png;white-rose:3:50000:Images\\rose.jpg"));
    // The found picture is copied into the website's own Images folder.
    QVERIFY(QFile::exists(m_site + QStringLiteral("/Images/rose.jpg")));
    // The HTML body keeps the line break from inside its quoted field.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT LongDescription FROM Products WHERE ProductCode = 'red-rose'")).toString(),
             QStringLiteral("<p>Deep red,\n long stem</p>"));
    // Saved into the website, so that the next run needs no --source.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT vchTable FROM ImportTemplate WHERE vchName = 'Shopify products'")).toString(),
             QStringLiteral("products_export.csv"));
}

void tst_CliImportExport::productFeedIsTheBuiltSitesProducts()
{
    // This test works on a copied sample website, not the store from init, so that handle is
    // closed first.
    m_db.reset();
    const QString site = m_env.NewFolder(QStringLiteral("Flowers Tolvane"));
    QVERIFY(TTestStore::CopySample(site));
    auto db = TDatabase::Open(site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    // One product without a picture, one without a page of its own, one whose
    // name carries markup and a tab, and one disabled: not for sale.
    db->Exec(QStringLiteral("UPDATE Products SET ImageFile = NULL, ImageOverText = NULL WHERE ProductID = 2"));
    db->Exec(QStringLiteral("UPDATE Products SET DetPage = 0 WHERE ProductID = 3"));
    db->Exec(QStringLiteral("UPDATE Products SET ProductName = 'Rose <b>\"Red\"</b>\tbunch' WHERE ProductID = 4"));
    db->Exec(QStringLiteral("UPDATE Products SET Enabled = 0 WHERE ProductID = 5"));
    // Counted after product 5 is disabled, so forSale already leaves it out; products 2 and 3 are
    // still counted and the feed must drop them, hence forSale - 2 below.
    const int forSale = db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE Enabled <> 0")).toInt();
    const QString noPicture = db->Scalar(QStringLiteral("SELECT ProductName FROM Products WHERE ProductID = 2")).toString();
    const QString noPage = db->Scalar(QStringLiteral("SELECT ProductName FROM Products WHERE ProductID = 3")).toString();
    // Closed before the command line opens the same store; the two names were read first for the
    // expected messages.
    db.reset();
    const QString feed = m_env.Home() + QStringLiteral("/feed.txt");
    const QStringList exportFeed{QStringLiteral("export"), site, QStringLiteral("--template"),
                                 QStringLiteral("google merchant center feed"), QStringLiteral("--out"), feed};

    // Before the site is built there are no pages to take the feed from.
    const TCliRun early = Cli(exportFeed);
    // A failed feed run leaves no file at all, not even a partial one.
    QCOMPARE(early.code, 1);
    QVERIFY2(Messages(early.err).contains(LangStr(5990)), qPrintable(early.err));
    QVERIFY(!QFile::exists(feed));

    // Building the website makes the pages the feed is taken from.
    QCOMPARE(Cli({QStringLiteral("build"), site}).code, 0);
    const TCliRun run = Cli(exportFeed);
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QStringLiteral("exported %1\n").arg(forSale - 2));
    // Exactly two notes, one per left-out product and in this order; the disabled product gets
    // none.
    QCOMPARE(Messages(run.err).trimmed(), QStringLiteral("left out: ") + LangStr(5995).arg(noPicture) + u'\n'
                                              + QStringLiteral("left out: ") + LangStr(5993).arg(noPage));

    // Read as a feed reader reads it: tab-separated, every row whole, every
    // link and picture on the shop's address, prices with their currency.
    const QString script = QStringLiteral(
        "import csv, re, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8', newline=''), delimiter='\\t'))\n"
        "assert rows[0] == ['id','title','description','link','image_link','availability','price','brand','mpn'], rows[0]\n"
        "for r in rows[1:]:\n"
        "    assert len(r) == 9, r\n"
        "    assert r[3] == 'https://www.flowers-tolvane.example/prod' + r[0] + '.htm', r\n"
        "    assert r[4].startswith('https://www.flowers-tolvane.example/'), r\n"
        "    assert re.fullmatch(r'\\d+\\.\\d\\d [A-Z]{3}', r[6]), r\n"
        "    assert r[5] == 'in_stock' and r[7] == 'Flowers Tolvane' and r[1] and r[2], r\n"
        "ids = [r[0] for r in rows[1:]]\n"
        "assert '2' not in ids and '3' not in ids and '5' not in ids, ids\n"
        "print([r[1] for r in rows[1:] if r[0] == '4'][0])\n");
    QProcess python;
    // Reads the file with Python's csv reader and a tab delimiter: a stray tab or line break in a
    // field would change the count of nine columns and fail the script.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, feed});
    QVERIFY(python.waitForFinished(30000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    // Product 4 loses its tags and its tab becomes a space: Rose <b>"Red"</b>, a tab and bunch
    // reads as Rose "Red" bunch.
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), QStringLiteral("Rose \"Red\" bunch"));

    // Saved into the website the first time, listed once from then on.
    const TCliRun list = Cli({QStringLiteral("export"), site, QStringLiteral("--list")});
    // Counted, not just found: a second saved copy of the feed template would be listed twice.
    QCOMPARE(list.out.count(QStringLiteral("Google Merchant Center feed\t")), 1);
}

void tst_CliImportExport::wrongUseIsRefused_data()
{
    // SITE in a row is swapped for this test's website folder when the row runs.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    // Code 2 is for wrong use refused before any work, 1 for a run that starts and fails, such as
    // one naming an unknown template.
    QTest::newRow("import without a template") << QStringList{"import", "SITE"} << 2;
    QTest::newRow("import with both") << QStringList{"import", "SITE", "--list", "--template", "x"} << 2;
    QTest::newRow("unknown template") << QStringList{"import", "SITE", "--template", "Nothing"} << 1;
    // Stock, added by the test, is a product import, which needs --category.
    QTest::newRow("products without a category") << QStringList{"import", "SITE", "--template", "Stock"} << 2;
    QTest::newRow("export without --out") << QStringList{"export", "SITE", "--template", "Products CSV Export"} << 2;
    // The orders export is refused without --lines, which exportsOrdersAndMarksThem passes.
    QTest::newRow("plain orders without --lines")
        << QStringList{"export", "SITE", "--template", "Orders CSV Export", "--out", "x.csv"} << 2;
    QTest::newRow("unknown option") << QStringList{"export", "SITE", "--list", "--colour"} << 2;
}

void tst_CliImportExport::wrongUseIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    // Each row runs against a store holding this one template and no products or marked orders.
    AddTemplate(QStringLiteral("Stock"), 3, QStringLiteral("stock.csv"), {{"Code", "Code"}, {"Name", "Name"}});
    arguments.replaceInStrings(QStringLiteral("SITE"), m_site);
    const TCliRun run = Cli(arguments);
    QCOMPARE(run.code, code);
    QVERIFY(!Messages(run.err).trimmed().isEmpty());
    // Whatever the refusal, standard error says something, no product is added and no order is
    // marked.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Products")).toInt(), 0);
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT COUNT(*) FROM CustomerOrders WHERE Exported = 1")).toInt(), 0);
}


void tst_CliImportExport::paradoxTableFromTheTemplatesFolderOrAnother()
{
    // The table is named STOCK while the file is written as stock.db, and the import below still
    // finds it.
    AddTemplate(QStringLiteral("Stock table"), 3, QStringLiteral("STOCK"),
                {{"Code", "Code"}, {"Name", "Name"}, {"Price", "Cost"}, {"Notes", "LongDescription"}});
    // Turns the template into driver 3 with the table driver's connection string, since
    // AddTemplate always saves driver 1.
    m_db->Exec(QStringLiteral("UPDATE ImportTemplate SET iDriverID = 3, vchConnectionString = 'Driver={Microsoft Paradox "
                              "Driver (*.db )};DBQ=#path' WHERE vchName = 'Stock table'"));
    const QList<TParadoxFixture::TColumn> columns{{"Code", TParadoxHeader::Alpha, 10},
                                                  {"Name", TParadoxHeader::Alpha, 30},
                                                  {"Price", TParadoxHeader::Currency, 8},
                                                  {"Notes", TParadoxHeader::Memo, 15}};
    // A note of more than 200 characters, which must come back whole in LongDescription.
    const QString notes = QStringLiteral("Scented, ") + QString(200, u'z');
    // Two rows, the second with no notes; the table is written with a password.
    TParadoxFixture::Write(m_site + QStringLiteral("/in/stock.db"), columns,
                           {{"R1", "Rose", 2.5, notes}, {"T1", "Tulip", 1, QVariant()}}, "secret");
    const QStringList import{QStringLiteral("import"), m_site, QStringLiteral("--template"), QStringLiteral("Stock table"),
                             QStringLiteral("--category"), QStringLiteral("1")};
    const TCliRun first = Cli(import);
    QCOMPARE(first.code, 0);
    QCOMPARE(first.out, QStringLiteral("added 2, updated 0, skipped 0\n"));
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT LongDescription FROM Products WHERE ProductCode = 'R1'")).toString(), notes);

    // Another folder for this run only; a damaged table there stops the run and changes nothing.
    const QString spring = m_env.NewFolder(QStringLiteral("spring"));
    // The same columns in another folder; r1 matches the stored R1 on the run after the damage is
    // undone.
    TParadoxFixture::Write(spring + QStringLiteral("/Stock.DB"), columns, {{"r1", "Rose (spring)", 3, QVariant()}});
    QFile table(spring + QStringLiteral("/Stock.DB"));
    QVERIFY(table.open(QIODevice::ReadWrite));
    // Kept so the table can be put back after the damaged run.
    const QByteArray good = table.readAll();
    table.seek(0x21);
    table.write("\x09\0", 2); // nine fields where there are four
    table.close();
    const QByteArray before = StoreHash();
    const TCliRun damaged = Cli(import + QStringList{QStringLiteral("--source"), spring});
    QCOMPARE(damaged.code, 1);
    // Only the part of message 5876 before its first colon is compared, so the text after it may
    // vary.
    QVERIFY2(damaged.err.contains(LangStr(5876).arg("Stock.DB", QString()).section(u':', 0, 0)), qPrintable(damaged.err));
    QCOMPARE(StoreHash(), before);

    QVERIFY(table.open(QIODevice::WriteOnly));
    // With the good bytes back, the run from the same folder only updates R1.
    table.write(good);
    table.close();
    const TCliRun second = Cli(import + QStringList{QStringLiteral("--source"), spring});
    QCOMPARE(second.code, 0);
    QCOMPARE(second.out, QStringLiteral("added 0, updated 1, skipped 0\n"));
    // The folder given with --source is not saved: the template still points at the in folder.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT vchSourcePath FROM ImportTemplate WHERE vchName = 'Stock table'")).toString(),
             m_site + QStringLiteral("/in/"));
}

void tst_CliImportExport::AddDatabaseTemplate(int driver, const QString& connection, const QString& path,
                                              const QString& table)
{
    // Saves a template named Stock of import type 3 for a database driver; in the loop ?2 fills
    // both column names, so Code and Name map to themselves, and Price then maps to Cost.
    m_db->Exec(QStringLiteral("INSERT INTO ImportTemplate (vchName, vchDescription, vchConnectionString, vchSourcePath, "
                              "vchTable, iDriverID, iImportType) VALUES ('Stock', 'Stock', ?1, ?2, ?3, ?4, 3)"),
               {connection, path, table, driver});
    const qint64 id = m_db->LastInsertRowId();
    for (const QString& column : {QStringLiteral("Code"), QStringLiteral("Name")})
        m_db->Exec(QStringLiteral("INSERT INTO ImportTemplateColumnMap (iTemplateID, vchSrcName, vchDestName) VALUES (?1, ?2, ?2)"),
                   {id, column});
    m_db->Exec(QStringLiteral("INSERT INTO ImportTemplateColumnMap (iTemplateID, vchSrcName, vchDestName) VALUES (?1, 'Price', 'Cost')"),
               {id});
}

void tst_CliImportExport::accessDatabaseImportsAndADamagedOneChangesNothing()
{
    TJetWriter writer;
    writer.AddTable(QStringLiteral("Stock"),
                    {{QStringLiteral("Code"), TJetWriter::Type::Text}, {QStringLiteral("Name"), TJetWriter::Type::Text},
                     {QStringLiteral("Price"), TJetWriter::Type::Money}},
                    {{QStringLiteral("R1"), QStringLiteral("Rose"), QStringLiteral("2.5")},
                     {QVariant(), QStringLiteral("Nameless"), QStringLiteral("1")},
                     {QStringLiteral("T1"), QStringLiteral("Tulip"), QVariant()}});
    const QString file = m_site + QStringLiteral("/in/stock.mdb");
    QVERIFY(writer.Write(file));
    // Driver 2, with #path standing for the saved source path, the .mdb file just written.
    AddDatabaseTemplate(2, QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=#path;"), file, QStringLiteral("Stock"));
    const QStringList import{QStringLiteral("import"), m_site, QStringLiteral("--template"), QStringLiteral("Stock"),
                             QStringLiteral("--category"), QStringLiteral("1")};
    const TCliRun run = Cli(import);
    QCOMPARE(run.code, 0);
    // The row with no code is reported as row 2: this source counts from its first data row,
    // unlike the text file, where the header was row 1.
    QCOMPARE(run.out, QStringLiteral("added 2, updated 0, skipped 1\n"));
    QCOMPARE(Messages(run.err), QStringLiteral("row 2: %1\n").arg(LangStr(5873).arg("Code")));
    // Price 2.5 becomes 25000 and Tulip's empty price becomes 0.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT GROUP_CONCAT(ProductName || '=' || Cost, ';') FROM "
                                         "(SELECT * FROM Products ORDER BY ProductCode)")).toString(),
             QStringLiteral("Rose=25000;Tulip=0"));

    // Another database named for this run, cut short: nothing changes.
    const QByteArray before = StoreHash();
    QByteArray bytes = writer.Bytes();
    // Cutting the last 1000 bytes damages the database; the run must fail with code 1, print no
    // count, name cut.mdb and leave the hash as it was.
    bytes.chop(1000);
    WriteFile(QStringLiteral("cut.mdb"), bytes);
    const TCliRun damaged = Cli(import + QStringList{QStringLiteral("--source"), m_site + QStringLiteral("/in/cut.mdb")});
    QCOMPARE(damaged.code, 1);
    QCOMPARE(damaged.out, QString());
    QVERIFY2(damaged.err.contains(LangStr(5957).arg(QStringLiteral("cut.mdb"))), qPrintable(damaged.err));
    QCOMPARE(StoreHash(), before);
}

void tst_CliImportExport::odbcSourceImportsAndItsPasswordComesFromTheEnvironment()
{
    // Registers an ODBC driver for SQLite in a folder of its own; without it the test stops at
    // once with the message given.
    QVERIFY2(TOdbcTestKit::RegisterSqliteDriver(m_env.NewFolder(QStringLiteral("odbc"))),
             "Debian's libsqliteodbc is needed for the ODBC tests");
    // A SQLite file with a Stock table of two rows, Tulip with no price.
    TOdbcTestKit::Fill(m_site + QStringLiteral("/in/stock.db"),
                       {QStringLiteral("CREATE TABLE Stock (Code TEXT, Name TEXT, Price REAL)"),
                        QStringLiteral("INSERT INTO Stock VALUES ('R1', 'Rose', 2.5)"),
                        QStringLiteral("INSERT INTO Stock VALUES ('T1', 'Tulip', NULL)")});
    // "#path" is the template's source path, which --source sets for one run.
    AddDatabaseTemplate(4, TOdbcTestKit::ConnectionString(QStringLiteral("#path")) + QStringLiteral(";UID=anna"),
                        m_site + QStringLiteral("/in/gone.db"), QStringLiteral("Stock"));
    const QStringList import{QStringLiteral("import"), m_site, QStringLiteral("--template"), QStringLiteral("Stock"),
                             QStringLiteral("--category"), QStringLiteral("1")};
    // A first run puts the merchant's settings in order, as the program does when it first reads them.
    QCOMPARE(Cli({QStringLiteral("import"), m_site, QStringLiteral("--list")}).code, 0);
    // Taken after that first run, so its writing of the settings is not counted as a change.
    const QByteArray before = StoreHash();
    // No --source, so the saved path to gone.db is used; the password is given only through the
    // environment, the run must fail with the first line of message 5959, never print the
    // password's value, and change nothing.
    const TCliRun refused =
        RunCli(import, m_env.Home(), m_config, {{QStringLiteral("QUORVIS_IMPORT_PASSWORD"), QStringLiteral("s3cret")}});
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.contains(LangStr(5959).section(u'\n', 0, 0)), qPrintable(refused.err));
    QVERIFY(!refused.err.contains(QStringLiteral("s3cret")));
    QCOMPARE(StoreHash(), before);

    const TCliRun run = Cli(import + QStringList{QStringLiteral("--source"), m_site + QStringLiteral("/in/stock.db")});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QStringLiteral("added 2, updated 0, skipped 0\n"));
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT GROUP_CONCAT(ProductName || '=' || Cost, ';') FROM "
                                         "(SELECT * FROM Products ORDER BY ProductCode)")).toString(),
             QStringLiteral("Rose=25000;Tulip=0"));
    // --source held for that one run only: the saved path is still gone.db.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT vchSourcePath FROM ImportTemplate")).toString(),
             m_site + QStringLiteral("/in/gone.db"));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_CliImportExport)
#include "tst_CliImportExport.moc"
