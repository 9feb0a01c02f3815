/*
 * Tests TAccessSource, a reader of Access database files, against files that TJetWriter builds.
 * WriteDatabase writes a Products table, a system-flagged MSysSettings table and an empty table.
 * The tests read them back through TAccessSource directly, through mdb-export as an outside
 * reader, and through an import template that writes into the test store. init and cleanup wrap
 * each slot in a fresh app and store, and StoreHash fingerprints the Products and Categories
 * tables. That hash proves a CSV import and an Access import of the same rows give equal stores,
 * and that every damaged-file import leaves the store as it was.
 */
#include "TAccessSource.h"
#include "TCategories.h"
#include "TCategory.h"
#include "TProduct.h"
#include "TProducts.h"
#include "TGlobalResourceManager.h"
#include "TImportTemplate.h"
#include "TImportTemplates.h"
#include "TJetWriter.h"
#include "TTestStore.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <QtTest>

using TMaps = QList<QPair<QString, QString>>;
using TType = TJetWriter::Type;

namespace {

// One column of each writer type; each row in ProductRows lists its values in this order.
const QList<TJetWriter::Column> ProductColumns{
    {QStringLiteral("Code"), TType::Text},    {QStringLiteral("Name"), TType::Text},
    {QStringLiteral("Qty"), TType::Long},     {QStringLiteral("Weight"), TType::Double},
    {QStringLiteral("Price"), TType::Money},  {QStringLiteral("Added"), TType::Date},
    {QStringLiteral("Shown"), TType::Bool},   {QStringLiteral("Notes"), TType::Memo}};

// A product file as a merchant's database holds it: odd but legal values, a
// row of nulls, text beyond Latin-1, and enough rows to fill several pages.
QList<QVariantList> ProductRows(int extra)
{
    // B2 has a null name, making it the one row the imports skip; C3 has a null Qty, a huge Weight
    // and an empty Notes. Money is given as text.
    QList<QVariantList> rows{
        {QStringLiteral("A1"), QStringLiteral("Garden hose, 20 m \"Pro\""), 12, 3.25, QStringLiteral("19.95"),
         QDateTime(QDate(2024, 3, 1), QTime(14, 30)), true, QStringLiteral("Long text é 中文\nsecond line")},
        {QStringLiteral("B2"), QVariant(), -4, -0.5, QStringLiteral("-1234.5"), QVariant(), false, QVariant()},
        {QStringLiteral("C3"), QStringLiteral("Rake"), QVariant(), 1e15, QStringLiteral("0.0001"),
         QDateTime(QDate(1899, 12, 30), QTime(0, 0)), false, QString()}};
    // Each extra row derives its values from i; with 400 extra rows the last is P399, weight 399 /
    // 4.0 = 99.75, shown false because 399 is odd.
    for (int i = 0; i < extra; ++i)
        rows.append({QStringLiteral("P%1").arg(i), QStringLiteral("Item %1").arg(i), i, i / 4.0, QStringLiteral("1.5"),
                     QDateTime(QDate(2001, 1, 1), QTime(0, 0)), i % 2 == 0, QStringLiteral("Notes %1").arg(i)});
    return rows;
}

// Next fills the cells and the row's number and returns false after the last row; each row becomes
// one string with cells joined by '|'.
QStringList ReadAll(TImportSource& source, QList<qint64>* rowNumbers = nullptr)
{
    QStringList lines;
    QStringList cells;
    qint64 row = 0;
    while (source.Next(cells, row)) {
        lines.append(cells.join(u'|'));
        if (rowNumbers)
            rowNumbers->append(row);
    }
    return lines;
}

} // namespace

class tst_AccessSource : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writerOutputIsReadByMdbExport();
    void valuesComeInFixedForms();
    void onlyTheMerchantsTablesAreOffered();
    void sameRowsFromCsvAndAccessGiveTheSameStore();
    void damagedOrMissingFileLeavesTheStoreUnchanged_data();
    void damagedOrMissingFileLeavesTheStoreUnchanged();

private:
    QString WriteDatabase(const QString& name, int extraRows = 0);
    TRef<TImportTemplate> MakeTemplate(TImportDriver driver, const QString& path, const QString& table);
    QByteArray StoreHash();

    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    QString m_sources;
};

void tst_AccessSource::init()
{
    // Every slot starts from a new app on the test settings file and a newly attached store.
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")));
    m_sources = m_env.NewFolder(QStringLiteral("sources"));
}

void tst_AccessSource::cleanup()
{
    // The app is released before the store.
    m_app.reset();
    m_db.reset();
}

QString tst_AccessSource::WriteDatabase(const QString& name, int extraRows)
{
    TJetWriter writer;
    writer.AddTable(QStringLiteral("Products"), ProductColumns, ProductRows(extraRows));
    // The trailing true marks the table as a system table; Tables never lists it and opening it
    // throws.
    writer.AddTable(QStringLiteral("MSysSettings"), {{QStringLiteral("Value"), TType::Long}}, {{1}}, true);
    writer.AddTable(QStringLiteral("Empty"), {{QStringLiteral("Value"), TType::Text}}, {});
    const QString fileName = m_sources + u'/' + name;
    // qFatal ends the whole run, since this helper returns a value and cannot use QVERIFY.
    if (!writer.Write(fileName))
        qFatal("cannot write the database");
    return fileName;
}

TRef<TImportTemplate> tst_AccessSource::MakeTemplate(TImportDriver driver, const QString& path, const QString& table)
{
    TRef<TImportTemplate> t = m_app->ImportTemplates()->NewTemplate();
    t->SetName(QStringLiteral("Products"));
    t->SetDriverID(int(driver));
    t->SetImportType(int(TImportKind::Products));
    t->SetConnectionString(TImportTemplate::StandardConnectionString(driver));
    t->SetSourcePath(path);
    t->SetTable(table);
    // Store fields for the source columns; Qty and Added are left unmapped, so their values never
    // reach the store.
    t->SaveWithMappings({{"Code", "Code"},
                         {"Name", "Name"},
                         {"Price", "Cost"},
                         {"Weight", "PerUnitWeight"},
                         {"Shown", "Enabled"},
                         {"Notes", "LongDescription"}});
    return t;
}

QByteArray tst_AccessSource::StoreHash()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& table : {QStringLiteral("Products"), QStringLiteral("Categories")}) {
        // The table name goes into the hash before its rows, so rows hashed under one table cannot
        // match the other.
        hash.addData(table.toUtf8());
        m_db->HashRows(table, hash);
    }
    return hash.result();
}

void tst_AccessSource::writerOutputIsReadByMdbExport()
{
    const QString mdbExport = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    // A missing tool fails the test instead of skipping it.
    if (mdbExport.isEmpty())
        QFAIL("mdb-export (Debian's mdbtools) is needed to check the test databases");
    const QString fileName = WriteDatabase(QStringLiteral("shop.mdb"), 400);
    QProcess process;
    // -T fixes mdb-export's date format so the expected lines can match.
    process.start(mdbExport, {QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M:%S"), fileName,
                              QStringLiteral("Products")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("Code,Name,Qty,Weight,Price,Added,Shown,Notes"));
    // mdb-export prints money with four decimals. A1's Notes holds a newline, so its record spans
    // two output lines and the split cuts it at that newline.
    QCOMPARE(lines.at(1), QStringLiteral("\"A1\",\"Garden hose, 20 m \"\"Pro\"\"\",12,3.25,19.9500,\"2024-03-01 14:30:00\",1,"
                                         "\"Long text é 中文"));
    QCOMPARE(lines.at(3), QStringLiteral("\"B2\",,-4,-0.5,-1234.5000,,0,"));
    QCOMPARE(lines.last(), QStringLiteral("\"P399\",\"Item 399\",399,99.75,1.5000,\"2001-01-01 00:00:00\",0,\"Notes 399\""));
    // 403 records over several data pages, and the heading.
    QCOMPARE(lines.size(), 1 + 403 + 1);

    TAccessSource source(fileName, QStringLiteral("Products"));
    // The three fixed rows plus the 400 extra.
    QCOMPARE(source.Count(), 403);
    QList<qint64> rows;
    QCOMPARE(ReadAll(source, &rows).size(), 403);
    // Row numbers start at 1.
    QCOMPARE(rows.first(), 1);
    QCOMPARE(rows.last(), 403);
}

void tst_AccessSource::valuesComeInFixedForms()
{
    // Numbers and dates are written by us, never by the C library in the
    // merchant's locale, where 3.25 would come out as "3,25".
    setlocale(LC_ALL, "de_DE.UTF-8");
    // The table name is matched without its brackets and regardless of case.
    TAccessSource source(WriteDatabase(QStringLiteral("shop.mdb")), QStringLiteral("[products]"));
    QCOMPARE(source.Columns(), (QStringList{"Code", "Name", "Qty", "Weight", "Price", "Added", "Shown", "Notes"}));
    // TAccessSource writes money without trailing zeros, booleans as True and False, the huge
    // double as plain digits, a date with no time of day without a time, and nulls as empty cells.
    QCOMPARE(ReadAll(source),
             (QStringList{"A1|Garden hose, 20 m \"Pro\"|12|3.25|19.95|2024-03-01 14:30:00|True|Long text é 中文\nsecond line",
                          "B2||-4|-0.5|-1234.5||False|", "C3|Rake||1000000000000000|0.0001|1899-12-30|False|"}));
    // The C locale is restored before the next part of the slot.
    setlocale(LC_ALL, "C");

    // Before 1900 the time of day still counts forward; names of any script.
    TJetWriter writer;
    // Table and column names with spaces, a dash and letters outside ASCII must survive both the
    // catalogue and the lookup.
    writer.AddTable(QStringLiteral("Lager 2024 – Grüße"),
                    {{QStringLiteral("Eingang am"), TType::Date}, {QStringLiteral("Menge"), TType::Money}},
                    {{QDateTime(QDate(1850, 1, 1), QTime(6, 0)), QStringLiteral("-0.5")},
                     {QDateTime(QDate(1899, 12, 29), QTime(23, 59, 59)), QStringLiteral("922337203685477.5807")}});
    const QString old = m_sources + QStringLiteral("/old.mdb");
    QVERIFY(writer.Write(old));
    QCOMPARE(TAccessSource::Tables(old), QStringList{QStringLiteral("Lager 2024 – Grüße")});
    // Case-insensitive lookup also applies to letters outside ASCII.
    TAccessSource lager(old, QStringLiteral("[lager 2024 – grüße]"));
    QCOMPARE(lager.Columns(), (QStringList{"Eingang am", "Menge"}));
    QCOMPARE(ReadAll(lager), (QStringList{"1850-01-01 06:00:00|-0.5", "1899-12-29 23:59:59|922337203685477.5807"}));
}

void tst_AccessSource::onlyTheMerchantsTablesAreOffered()
{
    const QString fileName = WriteDatabase(QStringLiteral("shop.mdb"));
    // Catalogue order is kept, and the system-flagged MSysSettings is left out.
    QCOMPARE(TAccessSource::Tables(fileName), (QStringList{"Products", "Empty"}));
    // A system name and a table that does not exist are both refused with EQuorvisError.
    for (const QString& system : {QStringLiteral("MSysObjects"), QStringLiteral("MSysSettings"), QStringLiteral("Orders")})
        QVERIFY_THROWS_EXCEPTION(EQuorvisError, TAccessSource(fileName, system));
    TAccessSource empty(fileName, QStringLiteral("Empty"));
    // A table with no rows opens and reads as empty.
    QCOMPARE(empty.Count(), 0);
    QVERIFY(ReadAll(empty).isEmpty());
}

void tst_AccessSource::sameRowsFromCsvAndAccessGiveTheSameStore()
{
    // The CSV file holds the values as a spreadsheet would write them.
    QFile csv(m_sources + QStringLiteral("/products.csv"));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    QString text = QStringLiteral("Code,Name,Qty,Weight,Price,Added,Shown,Notes\n");
    // Wraps a value in quotes and doubles any quote inside it, as a spreadsheet would.
    const auto quoted = [](QString value) { return u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    // Weight is printed with two decimals, which every weight here survives exactly: 3.25 stays
    // 3.25 and i / 4.0 never needs more. Added is left empty because it is not mapped, and a null
    // value prints as an empty cell.
    for (const QVariantList& row : ProductRows(50))
        text += QStringList{quoted(row.at(0).toString()), quoted(row.at(1).toString()), row.at(2).toString(),
                            QString::number(row.at(3).toDouble(), 'f', 2), row.at(4).toString(), QString(),
                            row.at(6).toBool() ? QStringLiteral("True") : QStringLiteral("False"),
                            quoted(row.at(7).toString())}
                    .join(u',') +
                u'\n';
    csv.write(text.toUtf8());
    csv.close();

    TRef<TCategory> category = m_app->Categories()->NewCategory();
    category->SetName(QStringLiteral("Garden"));
    category->Save();
    // For CSV the source path is the folder, with a trailing slash, and the table is the file
    // name.
    TRef<TImportTemplate> fromCsv = MakeTemplate(TImportDriver::Csv, m_sources + u'/', QStringLiteral("products.csv"));
    fromCsv->SetDefaultCategoryID(category->ID());
    const TImportSummary csvSummary = fromCsv->Execute(TProgress::None());
    // 53 rows in all: 52 added and only B2 skipped.
    QCOMPARE(csvSummary.added, 52); // B2 has no name
    QCOMPARE(csvSummary.skipped, 1);
    const QByteArray csvStore = StoreHash();

    // Starts over with a fresh app and store, then repeats the category setup the same way, so
    // both imports begin from matching stores.
    cleanup();
    init();
    category = m_app->Categories()->NewCategory();
    category->SetName(QStringLiteral("Garden"));
    category->Save();
    TRef<TImportTemplate> fromAccess =
        MakeTemplate(TImportDriver::Access, WriteDatabase(QStringLiteral("shop.mdb"), 50), QStringLiteral("Products"));
    fromAccess->SetDefaultCategoryID(category->ID());
    const TImportSummary accessSummary = fromAccess->Execute(TProgress::None());
    QCOMPARE(accessSummary.added, 52);
    QCOMPARE(accessSummary.listed.size(), csvSummary.listed.size());
    // Equal hashes show both sources put the same values in both tables.
    QCOMPARE(StoreHash(), csvStore);
    // The memo's newline and text outside Latin-1 reach LongDescription unchanged.
    QCOMPARE(TTestStore::Column(*m_db, QStringLiteral("SELECT LongDescription FROM Products WHERE ProductCode = 'A1'")),
             QStringList{QStringLiteral("Long text é 中文\nsecond line")});
}

void tst_AccessSource::damagedOrMissingFileLeavesTheStoreUnchanged_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("message");
    // Rows that cannot open the file expect 5876, damaged contents 5957 and a table that is absent
    // 5958.
    QTest::newRow("missing file") << "missing" << 5876;
    QTest::newRow("a folder") << "folder" << 5876;
    QTest::newRow("empty file") << "empty" << 5957;
    QTest::newRow("a text file") << "text" << 5957;
    QTest::newRow("cut in a page") << "cut" << 5957;
    QTest::newRow("a later version") << "version" << 5957;
    QTest::newRow("catalogue page overwritten") << "catalogue" << 5957;
    QTest::newRow("table definition overwritten") << "definition" << 5957;
    QTest::newRow("catalogue's page list cut short") << "catalogue map" << 5957;
    QTest::newRow("table's page list cut short") << "table map" << 5957;
    QTest::newRow("no such table") << "table" << 5958;
}

void tst_AccessSource::damagedOrMissingFileLeavesTheStoreUnchanged()
{
    QFETCH(QString, damage);
    QFETCH(int, message);
    TRef<TCategory> category = m_app->Categories()->NewCategory();
    category->SetName(QStringLiteral("Garden"));
    category->Save();
    // An existing product with code A1, so an import that changed anything before failing would
    // change the hash.
    TRef<TProduct> product = m_app->Products()->NewProduct();
    product->SetCategoryID(category->ID());
    product->SetCode(QStringLiteral("A1"));
    product->SetName(QStringLiteral("Old hose"));
    product->Save();

    QString fileName = WriteDatabase(QStringLiteral("shop.mdb"));
    // file stays bound to the written database even when a case points fileName elsewhere, so the
    // write-back below always rewrites shop.mdb.
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    QString table = QStringLiteral("Products");
    if (damage == u"missing")
        fileName = m_sources + QStringLiteral("/gone.mdb");
    else if (damage == u"folder")
        fileName = m_sources;
    else if (damage == u"empty")
        bytes.clear();
    else if (damage == u"text")
        bytes = "Code,Name\nA1,Hose\n";
    else if (damage == u"cut")
        bytes.chop(100);
    else if (damage == u"version")
        bytes[0x14] = 0x02;
    else if (damage == u"catalogue")
        bytes.replace(2 * 4096, 4096, QByteArray(4096, '\x5a'));
    else if (damage == u"definition")
        bytes.replace(3 * 4096, 64, QByteArray(64, '\x01'));
    else if (damage == u"catalogue map" || damage == u"table map") {
        // The usage maps are rows of the second page, the catalogue's first;
        // a row start two bytes before its end leaves a map of the first
        // kind two bytes long.
        const int row = damage == u"catalogue map" ? 0 : 2;
        // The row offsets start 14 bytes into the page, two bytes each. Row 0 ends at the page's
        // end, and any later row ends where the one before it starts. For row 0: end = 4096, its
        // start becomes 4094 and byte 4096 + 4094 is zeroed.
        const int end = row == 0 ? 4096 : qFromLittleEndian<quint16>(bytes.constData() + 4096 + 14 + 2 * (row - 1));
        qToLittleEndian<quint16>(quint16(end - 2), bytes.data() + 4096 + 14 + 2 * row);
        bytes[4096 + end - 2] = 0;
    } else if (damage == u"table")
        table = QStringLiteral("Customers");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    const QByteArray before = StoreHash();
    TRef<TImportTemplate> t = MakeTemplate(TImportDriver::Access, fileName, table);
    t->SetDefaultCategoryID(category->ID());
    try {
        t->Execute(TProgress::None());
        QFAIL("the import ran");
    } catch (const EQuorvisError& error) {
        // For the folder case this is the folder's own name.
        const QString name = QFileInfo(fileName).fileName();
        const QString expected = message == 5957   ? LangStr(5957).arg(name)
                                 : message == 5958 ? LangStr(5958).arg(table, name)
                                                   : LangStr(5876).arg(name, QString());
        // Only the text before the message's first colon is compared, or the whole text if it has
        // none, so the detail after it may vary. 5876's second argument is left empty.
        QVERIFY2(error.Message().startsWith(expected.left(expected.indexOf(u':') > 0 ? expected.indexOf(u':') : expected.size())),
                 qPrintable(error.Message()));
    }
    // The failed import must not have touched either table.
    QCOMPARE(StoreHash(), before);
}

QTEST_MAIN(tst_AccessSource)
#include "tst_AccessSource.moc"
