/*
 * Tests that TVyoTolvaneTables reads the listed tables of an earlier vyoTolvane website, which
 * TEarlierWebsites builds into a temporary folder. init builds a fresh website for each test
 * function, so one that deletes or cuts files cannot affect the next. The read tests compare the
 * columns and cells that come back against the list from Tables() and Columns(). The data-driven
 * fault test first spoils the "WWWdb" folder through a SpoilFn, then expects an EEarlierFileError
 * whose message holds a given fragment. initTestCase can also write fuzz seeds when an environment
 * variable asks for them.
 */
#include "EEarlierFileError.h"
#include "TEarlierWebsites.h"
#include "TGlobalResourceManager.h"
#include "TParadoxFixture.h"
#include "TParadoxHeader.h"
#include "TVyoTolvaneTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// Spoils the website whose "wwwDB" folder is given.
using SpoilFn = std::function<void(const QString& wwwDb)>;
// Registering the function type lets QTest::addColumn<SpoilFn> and QFETCH carry each spoiler
// through a QVariant.
Q_DECLARE_METATYPE(SpoilFn)

namespace {

// Cuts the file to the given size. qFatal ends the whole run, because a spoiler that cannot spoil
// would let a fault case pass on an intact file.
void Truncate(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.resize(size))
        qFatal("cannot cut %s", qPrintable(path));
}

// The bytes before a Paradox table's first data block.
qint64 HeaderSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    // The size is the 16-bit little-endian value in bytes 2 and 3 of the file. For example, bytes
    // 0x00 and 0x08 there give 0 | (8 << 8) = 2048.
    const QByteArray head = file.read(4);
    return quint8(head[2]) | (quint8(head[3]) << 8);
}

} // namespace

class tst_VyoTolvaneTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void readsListedColumnsOfEncryptedTables();
    void everyListedTableOfTheWebsiteReads();
    void faultsNameTheTableAndGiveNothing_data();
    void faultsNameTheTableAndGiveNothing();

private:
    // Held by pointer so that each init replaces the previous folder, which removes it from disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_source;
    QString m_wwwDb;
};

void tst_VyoTolvaneTables::initTestCase()
{
    TGlobalResourceManager::Instance().SetLanguage(3081);

    // The seeds of fuzz/corpus/vyotolvane are these tables, each as the fuzz
    // target takes it (the table's index in the list, the table's length in
    // four bytes, the table, its memo file):
    // QUORVIS_WRITE_VYOTOLVANE_SEEDS=<folder> tst_VyoTolvaneTables readsListedColumnsOfEncryptedTables
    const QString seeds = qEnvironmentVariable("QUORVIS_WRITE_VYOTOLVANE_SEEDS");
    // Without the variable nothing is written and the run goes on as normal tests.
    if (seeds.isEmpty())
        return;
    QTemporaryDir dir;
    // The tables are built alone into a folder that is removed when dir leaves this scope.
    TEarlierWebsites::VyoTolvaneTables(dir.path());
    const QFileInfoList files = QDir(dir.path()).entryInfoList(QDir::Files);
    // Matching ignores letter case because names on disk differ, as in "CATEGORY.DB" and
    // "Products.mb". A missing or unreadable file gives an empty array, so a table with no memo
    // file simply appends nothing.
    const auto bytesOf = [&files](const QString& name, const char* suffix) {
        for (const QFileInfo& file : files) {
            if (file.completeBaseName().compare(name, Qt::CaseInsensitive) == 0
                && file.suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0) {
                QFile read(file.filePath());
                return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
            }
        }
        return QByteArray();
    };
    const QList<TVyoTolvaneTables::TTable>& tables = TVyoTolvaneTables::Tables();
    for (int i = 0; i < tables.size(); ++i) {
        const QByteArray db = bytesOf(tables[i].name, "DB");
        // A table with no ".DB" file stops the seeding and names that table.
        QVERIFY2(!db.isEmpty(), qPrintable(tables[i].name));
        // Each seed is laid out as: one byte for the table's index, then the DB length as four
        // bytes in host byte order, then the DB bytes, then the MB bytes. For example, table 2
        // with a 4096-byte DB on a little-endian machine starts 02 00 10 00 00.
        QByteArray seed(1, char(i));
        const quint32 length = quint32(db.size());
        seed.append(reinterpret_cast<const char*>(&length), 4);
        seed += db + bytesOf(tables[i].name, "MB");
        QFile out(seeds + QLatin1Char('/') + tables[i].name);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(seed) == seed.size());
    }
}

void tst_VyoTolvaneTables::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_source = TEarlierWebsites::VyoTolvane(m_dir->path());
    // "WWWdb" is the case used on disk; the first read test expects Folder() to return exactly
    // this path.
    m_wwwDb = QDir(m_dir->path()).filePath(QStringLiteral("WWWdb"));
}

void tst_VyoTolvaneTables::readsListedColumnsOfEncryptedTables()
{
    // The folder is "WWWdb" and the category table "CATEGORY.DB" on disk.
    TVyoTolvaneTables tables(m_source);
    QCOMPARE(tables.Folder(), m_wwwDb);
    // everyListedTableOfTheWebsiteReads reads without calling Open, so both ways are exercised.
    tables.Open();

    const TEarlierTable products = tables.Read(QStringLiteral("Products"));
    QCOMPARE(products.columns, TVyoTolvaneTables::Columns(QStringLiteral("Products")));
    QCOMPARE(products.columns.first(), QStringLiteral("ProductID"));
    // A column the import does not read is left out.
    QCOMPARE(products.Column(QStringLiteral("Supplier")), -1);
    QCOMPARE(products.rows.size(), 2);
    QCOMPARE(products.Cell(0, QStringLiteral("ProductID")), QStringLiteral("101"));
    QCOMPARE(products.Cell(0, QStringLiteral("ProductName")), QStringLiteral("Red Rose"));
    QCOMPARE(products.Cell(0, QStringLiteral("CostExTax")), QStringLiteral("12.5"));
    QCOMPARE(products.Cell(0, QStringLiteral("PerUnitWeight")), QStringLiteral("2.5"));
    QCOMPARE(products.Cell(0, QStringLiteral("ShowProduct")), QStringLiteral("True"));
    // The memo, longer than a record, from the encrypted ".mb".
    QCOMPARE(products.Cell(0, QStringLiteral("LongDescription")), QStringLiteral("Deep red.\r\n") + QString(200, u'r'));
    // An empty cell reads as a null QString.
    QCOMPARE(products.Cell(1, QStringLiteral("ShortDescription")), QString());
    QCOMPARE(products.Cell(1, QStringLiteral("ShowProduct")), QStringLiteral("False"));
    QCOMPARE(products.Cell(1, QStringLiteral("PerUnitWeight")), QStringLiteral("0.25"));

    const TEarlierTable categories = tables.Read(QStringLiteral("Category"));
    // Whole rows are compared as string lists, in the listed column order.
    QCOMPARE(categories.rows, (QList<QStringList>{{"7", "0", "Roses", "All roses", "1"}, {"8", "0", "Tulips", "", "2"}}));
    // Percentages and weights keep their fractions.
    const TEarlierTable freight = tables.Read(QStringLiteral("FreightRanges"));
    QCOMPARE(freight.Cell(0, QStringLiteral("MaxWeight")), QStringLiteral("2.5"));
    QCOMPARE(freight.Cell(0, QStringLiteral("PercentageInternational")), QStringLiteral("7.5"));
}

void tst_VyoTolvaneTables::everyListedTableOfTheWebsiteReads()
{
    TVyoTolvaneTables tables(m_source);
    for (const TVyoTolvaneTables::TTable& table : TVyoTolvaneTables::Tables()) {
        const TEarlierTable read = tables.Read(table.name);
        // Each table must return exactly the listed columns and must not be empty.
        QCOMPARE(read.columns, table.columns);
        QVERIFY2(!read.IsEmpty(), qPrintable(table.name));
    }
    // The table name is passed here in lower case.
    QCOMPARE(tables.Read(QStringLiteral("additionalpages")).Cell(1, QStringLiteral("URL")), QStringLiteral("viewcart.htm"));
    QCOMPARE(tables.Read(QStringLiteral("CustomFields")).Cell(1, QStringLiteral("CustomFieldType")), QStringLiteral("7"));
}

void tst_VyoTolvaneTables::faultsNameTheTableAndGiveNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<SpoilFn>("spoil");
    QTest::addColumn<QString>("message");

    // Each row gives the table to read, the spoiler applied to the "WWWdb" path, and a fragment
    // that the error message must contain.
    QTest::newRow("no wwwDB folder") << "Products" << SpoilFn([](const QString& db) { QDir(db).removeRecursively(); })
                                     << "The folder \"wwwDB\" is missing";
    QTest::newRow("table missing") << "Taxes" << SpoilFn([](const QString& db) {
        QFile::remove(QDir(db).filePath(QStringLiteral("Taxes.db")));
    }) << "The table \"Taxes\" is missing";
    // A name outside the list, with a path part, must be reported as missing; its spoiler leaves
    // the folder untouched.
    QTest::newRow("not a listed table") << "../shop" << SpoilFn([](const QString&) {}) << "is missing";
    QTest::newRow("records cut off") << "Products" << SpoilFn([](const QString& db) {
        const QString path = QDir(db).filePath(QStringLiteral("Products.DB"));
        // Into the first data block, past its head: the records are cut.
        Truncate(path, HeaderSize(path) + 40);
    }) << "The table \"Products.DB\" cannot be read";
    QTest::newRow("header cut off") << "Category" << SpoilFn([](const QString& db) {
        // Cut to 40 bytes, the file does not even hold its header.
        Truncate(QDir(db).filePath(QStringLiteral("CATEGORY.DB")), 40);
    }) << "The table \"CATEGORY.DB\" cannot be read";
    QTest::newRow("memo file gone") << "Products" << SpoilFn([](const QString& db) {
        QFile::remove(QDir(db).filePath(QStringLiteral("Products.mb")));
    }) << "Products.mb";
    QTest::newRow("memo file cut") << "Products" << SpoilFn([](const QString& db) {
        Truncate(QDir(db).filePath(QStringLiteral("Products.mb")), 600);
    }) << "The table \"Products.DB\" cannot be read";
    QTest::newRow("listed column missing") << "Taxes" << SpoilFn([](const QString& db) {
        // Rewrites Taxes.db with only two columns, so a column the list needs is absent; the
        // expected message names "Int".
        TParadoxFixture::Write(QDir(db).filePath(QStringLiteral("Taxes.db")),
                               {{"TaxName", TParadoxHeader::Alpha, 40}, {"Dom", TParadoxHeader::Number, 8}},
                               {{"GST", 10.0}}, "qwerty1234");
    }) << "has no column \"Int\"";
}

void tst_VyoTolvaneTables::faultsNameTheTableAndGiveNothing()
{
    QFETCH(QString, table);
    QFETCH(SpoilFn, spoil);
    QFETCH(QString, message);
    // The spoiler runs before the reader is built, so the reader only ever sees the spoilt folder.
    spoil(m_wwwDb);
    TVyoTolvaneTables tables(m_source);
    try {
        const TEarlierTable read = tables.Read(table);
        // Reaching this line means Read did not throw; the failure reports how many rows it gave.
        QFAIL(qPrintable(QStringLiteral("read %1 rows of a spoilt table").arg(read.rows.size())));
    } catch (const EEarlierFileError& error) {
        // Only a fragment is required, so the rest of the message may vary.
        QVERIFY2(error.Message().contains(message), qPrintable(error.Message()));
    }
    // What is left of the folder still reads.
    if (QFileInfo(m_wwwDb).isDir() && table != QStringLiteral("Category"))
        QCOMPARE(tables.Read(QStringLiteral("Category")).rows.size(), 2);
}

// No widgets are involved, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(tst_VyoTolvaneTables)
#include "tst_VyoTolvaneTables.moc"
