/*
 * Tests TOdbcSource against SQLite files reached through an ODBC driver that initTestCase
 * registers once for the whole run. Before each test, init builds a fresh TApp with an attached
 * store and a sources folder, and cleanup releases them; one test calls both itself partway
 * through to get a second store. The tests check how a password is removed from a connection
 * string, how tables and cell text are read, that an ODBC import gives the same store as the same
 * rows from CSV, and that a refused connection leaves the store as it was.
 */
#include "TCategories.h"
#include "TCategory.h"
#include "TGlobalResourceManager.h"
#include "TImportTemplate.h"
#include "TImportTemplates.h"
#include "TOdbcSource.h"
#include "TOdbcTestKit.h"
#include "TProduct.h"
#include "TProducts.h"
#include "TTestStore.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

class tst_OdbcSource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void passwordIsTakenOutOfTheString_data();
    void passwordIsTakenOutOfTheString();
    void tablesAndValuesOfTheSource();
    void sameRowsFromCsvAndOdbcGiveTheSameStore();
    void refusedConnectionLeavesTheStoreUnchanged_data();
    void refusedConnectionLeavesTheStoreUnchanged();

private:
    QString MakeSource(const QString& name);
    qint64 AddGarden();
    TRef<TImportTemplate> MakeTemplate(TImportDriver driver, const QString& connection, const QString& path,
                                       const QString& table);
    QByteArray StoreHash();

    // Supplies the settings file and the folders each test writes to.
    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    QString m_sources;
};

void tst_OdbcSource::initTestCase()
{
    // Without the driver no ODBC test can run, so a failed registration stops the run with this
    // message.
    QVERIFY2(TOdbcTestKit::RegisterSqliteDriver(m_env.NewFolder(QStringLiteral("odbc"))),
             "Debian's libsqliteodbc is needed for the ODBC tests");
}

void tst_OdbcSource::init()
{
    // Each test starts from a new application and an empty store.
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")));
    m_sources = m_env.NewFolder(QStringLiteral("sources"));
}

void tst_OdbcSource::cleanup()
{
    // Also called by a test in mid-run, followed by init, to move to a second store.
    m_app.reset();
    m_db.reset();
}

// The rows a merchant's own database holds: SQLite keeps each value with its
// own type, so numbers, flags and nulls arrive as numbers, flags and nulls.
QString tst_OdbcSource::MakeSource(const QString& name)
{
    // The statements build a Stock table with 3 fixed rows and 50 generated ones, 53 in all, plus
    // a second table whose name holds a space and embedded quotes.
    const QString fileName = m_sources + u'/' + name;
    QStringList statements{QStringLiteral("CREATE TABLE Stock (Code TEXT, Name TEXT, Price REAL, Weight REAL, Shown INTEGER, "
                                          "Notes TEXT)"),
                           QStringLiteral("CREATE TABLE \"Old \"\"Stock\"\"\" (\"Code of it\" TEXT)"),
                           QStringLiteral("INSERT INTO Stock VALUES ('A1', 'Garden hose, 20 m \"Pro\"', 19.95, 3.25, 1, "
                                          "'Long text é 中文' || char(10) || 'second line')"),
                           QStringLiteral("INSERT INTO Stock VALUES ('B2', NULL, -1234.5, -0.5, 0, NULL)"),
                           QStringLiteral("INSERT INTO Stock VALUES ('C3', 'Rake', 0.0001, 1e15, 0, '')")};
    // Each generated row has a weight of i / 4.0 (i = 5 gives 1.25) and is shown only for even i.
    for (int i = 0; i < 50; ++i)
        statements.append(QStringLiteral("INSERT INTO Stock VALUES ('P%1', 'Item %1', 1.5, %2, %3, 'Notes %1')")
                              .arg(i)
                              .arg(i / 4.0)
                              .arg(i % 2 == 0 ? 1 : 0));
    TOdbcTestKit::Fill(fileName, statements);
    return fileName;
}

qint64 tst_OdbcSource::AddGarden()
{
    // The category is saved so its ID can serve as a template's default category.
    TRef<TCategory> category = m_app->Categories()->NewCategory();
    category->SetName(QStringLiteral("Garden"));
    category->Save();
    return category->ID();
}

TRef<TImportTemplate> tst_OdbcSource::MakeTemplate(TImportDriver driver, const QString& connection, const QString& path,
                                                   const QString& table)
{
    TRef<TImportTemplate> t = m_app->ImportTemplates()->NewTemplate();
    t->SetName(QStringLiteral("Stock"));
    t->SetDriverID(int(driver));
    t->SetImportType(int(TImportKind::Products));
    t->SetConnectionString(connection);
    t->SetSourcePath(path);
    t->SetTable(table);
    // Each pair maps a source column to a store field; Price goes to Cost, Weight to
    // PerUnitWeight, Shown to Enabled and Notes to LongDescription.
    t->SaveWithMappings({{"Code", "Code"},
                         {"Name", "Name"},
                         {"Price", "Cost"},
                         {"Weight", "PerUnitWeight"},
                         {"Shown", "Enabled"},
                         {"Notes", "LongDescription"}});
    return t;
}

QByteArray tst_OdbcSource::StoreHash()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Only products and categories are hashed, each table's name before its rows so the rows of
    // the two tables stay apart.
    for (const QString& table : {QStringLiteral("Products"), QStringLiteral("Categories")}) {
        hash.addData(table.toUtf8());
        m_db->HashRows(table, hash);
    }
    return hash.result();
}

void tst_OdbcSource::passwordIsTakenOutOfTheString_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("kept");
    // In each row, a connection string with its password pair is set against the string that must
    // be kept.
    QTest::newRow("none") << "DSN=shop;UID=anna" << "DSN=shop;UID=anna";
    QTest::newRow("PWD") << "DSN=shop;UID=anna;PWD=secret" << "DSN=shop;UID=anna";
    QTest::newRow("Password, any case, first") << "password=secret;Driver={X};Server=db" << "Driver={X};Server=db";
    // A braced value runs to its closing brace, where a doubled brace stands inside the value, so
    // the whole Pwd pair with its semicolon is dropped.
    QTest::newRow("braced, with a semicolon") << "Driver={A;B};Pwd={se;cr}}et};Database=x" << "Driver={A;B};Database=x";
    // A key is matched as a whole, so PWDFILE is kept.
    QTest::newRow("a key that only begins like one") << "PWDFILE=/x;DSN=shop" << "PWDFILE=/x;DSN=shop";
}

void tst_OdbcSource::passwordIsTakenOutOfTheString()
{
    QFETCH(QString, stored);
    QFETCH(QString, kept);
    QCOMPARE(TOdbcSource::WithoutPassword(stored), kept);
}

void tst_OdbcSource::tablesAndValuesOfTheSource()
{
    const TImportConnection connection{TOdbcTestKit::ConnectionString(MakeSource(QStringLiteral("shop.db"))), {}};
    QStringList tables = TOdbcSource::Tables(connection);
    tables.sort();
    // Both tables are listed, with the embedded quotes of the second name given as they are.
    QCOMPARE(tables, (QStringList{"Old \"Stock\"", "Stock"}));
    // Test returns an empty string when the source opens.
    QCOMPARE(TOdbcSource::Test(connection), QString());

    // A table name is only ever one the source lists, quoted by the driver.
    TOdbcSource spaced(connection, QStringLiteral("[old \"stock\"]"));
    QCOMPARE(spaced.Columns(), QStringList{QStringLiteral("Code of it")});
    QCOMPARE(spaced.Count(), 0);
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, TOdbcSource(connection, QStringLiteral("Stock; DROP TABLE Stock")));

    TOdbcSource source(connection, QStringLiteral("stock"));
    QCOMPARE(source.Columns(), (QStringList{"Code", "Name", "Price", "Weight", "Shown", "Notes"}));
    // Three fixed rows and 50 generated ones.
    QCOMPARE(source.Count(), 53);
    QStringList cells;
    qint64 row = 0;
    QVERIFY(source.Next(cells, row));
    // Row numbers start at 1.
    QCOMPARE(row, 1);
    QCOMPARE(cells, (QStringList{"A1", "Garden hose, 20 m \"Pro\"", "19.95", "3.25", "1", "Long text é 中文\nsecond line"}));
    QVERIFY(source.Next(cells, row));
    // SQL NULLs arrive as empty cells.
    QCOMPARE(cells, (QStringList{"B2", "", "-1234.5", "-0.5", "0", ""}));
    QVERIFY(source.Next(cells, row));
    // Reals are given without an exponent: 1e15 becomes "1000000000000000", a form the import's
    // number reader accepts.
    QCOMPARE(cells.mid(2, 2), (QStringList{"0.0001", "1000000000000000"}));
    int rest = 0;
    while (source.Next(cells, row))
        ++rest;
    QCOMPARE(rest, 50);
    // After the last row the row number equals the count, 53.
    QCOMPARE(row, 53);
}

void tst_OdbcSource::sameRowsFromCsvAndOdbcGiveTheSameStore()
{
    QFile csv(m_sources + QStringLiteral("/stock.csv"));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    // The CSV holds the same rows as MakeSource, with flags given as True/False and yes/no where
    // the SQLite table stores 1 and 0.
    QString text = QStringLiteral("Code,Name,Price,Weight,Shown,Notes\n"
                                  "A1,\"Garden hose, 20 m \"\"Pro\"\"\",19.95,3.25,True,\"Long text é 中文\nsecond line\"\n"
                                  "B2,,-1234.5,-0.5,False,\n"
                                  "C3,Rake,0.0001,1000000000000000,False,\n");
    for (int i = 0; i < 50; ++i)
        text += QStringLiteral("P%1,Item %1,1.5,%2,%3,Notes %1\n").arg(i).arg(i / 4.0).arg(i % 2 == 0 ? "yes" : "no");
    csv.write(text.toUtf8());
    csv.close();
    const qint64 garden = AddGarden();
    // The CSV source path ends with a slash and the table is the file name.
    TRef<TImportTemplate> fromCsv = MakeTemplate(TImportDriver::Csv, TImportTemplate::StandardConnectionString(TImportDriver::Csv),
                                                 m_sources + u'/', QStringLiteral("stock.csv"));
    fromCsv->SetDefaultCategoryID(garden);
    const TImportSummary csvSummary = fromCsv->Execute(TProgress::None());
    QCOMPARE(csvSummary.added, 52); // B2 has no name
    const QByteArray csvStore = StoreHash();

    // A second store, to compare against the first one through StoreHash.
    cleanup();
    init();
    AddGarden();
    // The stored string names the database through "#path", the template's source path.
    MakeSource(QStringLiteral("shop.db"));
    TRef<TImportTemplate> fromOdbc =
        MakeTemplate(TImportDriver::Custom, TOdbcTestKit::ConnectionString(QStringLiteral("#path/shop.db")), m_sources,
                     QStringLiteral("Stock"));
    // The category ID from the first store is set again here.
    fromOdbc->SetDefaultCategoryID(garden);
    int asked = 0;
    // Counts each time the import asks for a password; answering with no value means no password
    // is given.
    fromOdbc->OnPassword = [&asked] {
        ++asked;
        return std::optional<QString>();
    };
    const TImportSummary odbcSummary = fromOdbc->Execute(TProgress::None());
    QCOMPARE(odbcSummary.added, 52);
    QCOMPARE(odbcSummary.skipped, csvSummary.skipped);
    // Equal hashes show both drivers wrote the same products and categories.
    QCOMPARE(StoreHash(), csvStore);
    // A source that opens without a password is never asked for one.
    QCOMPARE(asked, 0);
}

void tst_OdbcSource::refusedConnectionLeavesTheStoreUnchanged_data()
{
    // Each row gives a connection, a table, the number of the message the error must begin with,
    // and how often a password must be asked for.
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("message");
    QTest::addColumn<int>("asked");
    // No password can help when there is no such source or driver.
    QTest::newRow("unknown data source name") << "DSN=nowhere" << "Stock" << 5959 << 0;
    QTest::newRow("unknown driver") << "Driver={No Such Driver};Database=x" << "Stock" << 5959 << 0;
    // The test body turns "shop" into a connection to a source it creates and "gone" into one
    // naming a file in the sources folder that is never written.
    QTest::newRow("source refuses") << "gone" << "Stock" << 5959 << 1;
    QTest::newRow("no such table") << "shop" << "Orders" << 5958 << 0;
}

void tst_OdbcSource::refusedConnectionLeavesTheStoreUnchanged()
{
    QFETCH(QString, connection);
    QFETCH(QString, table);
    QFETCH(int, message);
    QFETCH(int, asked);
    if (connection == u"shop")
        connection = TOdbcTestKit::ConnectionString(MakeSource(QStringLiteral("shop.db")));
    else if (connection == u"gone")
        connection = TOdbcTestKit::ConnectionString(m_sources + QStringLiteral("/gone.db"));
    const qint64 garden = AddGarden();
    // A product already in the store, with code A1, so an import that ran would change it and the
    // hash.
    TRef<TProduct> product = m_app->Products()->NewProduct();
    product->SetCategoryID(garden);
    product->SetCode(QStringLiteral("A1"));
    product->SetName(QStringLiteral("Old hose"));
    product->Save();
    const QByteArray before = StoreHash();

    // No source path is given, so the connection string alone names the source.
    TRef<TImportTemplate> t = MakeTemplate(TImportDriver::Custom, connection, QString(), table);
    t->SetDefaultCategoryID(garden);
    QStringList questions;
    // Always answers with a wrong password, so a connection that asks is refused a second time.
    t->OnPassword = [&questions] {
        questions.append(QStringLiteral("asked"));
        return std::optional<QString>(QStringLiteral("wrong"));
    };
    try {
        t->Execute(TProgress::None());
        QFAIL("the import ran");
    } catch (const EQuorvisError& error) {
        const QString expected = LangStr(message);
        // The message's fixed text runs up to its first placeholder; with no '%' the index is -1
        // and left() returns the whole message.
        QVERIFY2(error.Message().startsWith(expected.left(expected.indexOf(u'%'))), qPrintable(error.Message()));
        // The driver's own reason follows.
        if (message == 5959)
            QVERIFY2(error.Message().size() > expected.size(), qPrintable(error.Message()));
    }
    QCOMPARE(StoreHash(), before);
    // A refused connection asks for the password once, then gives up.
    QCOMPARE(questions.size(), asked);
    // The password never reaches the stored template.
    QVERIFY(!TTestStore::Column(*m_db, QStringLiteral("SELECT vchConnectionString FROM ImportTemplate"))
                 .first()
                 .contains(QStringLiteral("wrong")));
}

QTEST_MAIN(tst_OdbcSource)
#include "tst_OdbcSource.moc"
