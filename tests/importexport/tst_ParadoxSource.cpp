/*
 * Tests TParadoxSource and TParadoxMemo on Paradox tables written by TParadoxFixture into a
 * sources folder. Before each test, init builds a new TApp and store and adds the category with ID
 * 1 that MakeTemplate sets as each template's default, while cleanup releases both. The tests read
 * cells as text, compare a Paradox import with a CSV import through a hash of the store, and
 * damage table and memo files byte by byte to check that each damage is named in the error and
 * that nothing is imported. A memo reader test builds memo blocks in memory.
 */
#include "EQuorvisError.h"
#include "TGlobalResourceManager.h"
#include "TImportSource.h"
#include "TImportTemplate.h"
#include "TImportTemplates.h"
#include "TParadoxFixture.h"
#include "TParadoxHeader.h"
#include "TParadoxMemo.h"
#include "TParadoxSource.h"
#include "TProgress.h"
#include "TTestStore.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>
#include <QtTest>

using TMaps = QList<QPair<QString, QString>>;
using TColumns = QList<TParadoxFixture::TColumn>;
using TRows = QList<QVariantList>;

namespace {

// The product table used by several tests: each entry gives a field name, a Paradox type and a
// size.
const TColumns ProductColumns{{"Code", TParadoxHeader::Alpha, 10},  {"Name", TParadoxHeader::Alpha, 40},
                              {"Price", TParadoxHeader::Currency, 8}, {"Stock", TParadoxHeader::Long, 4},
                              {"On", TParadoxHeader::Logical, 1},    {"Notes", TParadoxHeader::Memo, 20}};

// Long enough, at over 300 characters, that the note lies beyond what a 20-byte memo field can
// hold.
const QString LongNote = QStringLiteral("Blooms from May to September.\r\nKeep in half shade; water twice a week. ") +
                         QString(300, u'x');

TRows ProductRows()
{
    // Empty QVariant values write null fields, which read back as empty cells.
    return {{"R1", QStringLiteral("Rose Grün"), 2.5, 12, true, LongNote},
            {"T1", "Tulip", -3.25, QVariant(), false, "Short note"},
            {"L1", "Lily", QVariant(), -7, QVariant(), QVariant()}};
}

} // namespace

class tst_ParadoxSource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cellsAreTextTheImportReadsBack_data();
    void cellsAreTextTheImportReadsBack();
    void otherFieldTypesAsText();
    void sameRowsFromCsvAndParadoxGiveTheSameStore_data();
    void sameRowsFromCsvAndParadoxGiveTheSameStore();
    void damagedTableIsRefusedAndChangesNothing_data();
    void damagedTableIsRefusedAndChangesNothing();
    void missingOrDamagedMemoFileIsNamed();
    void tableIsFoundInsideItsFolderOnly();
    void emptyTableAndManyBlocks();
    void memoBlocksOfBothKinds_data();
    void memoBlocksOfBothKinds();

private:
    QString TablePath(const QString& name) const { return m_sources + u'/' + name; }
    TRef<TImportTemplate> MakeTemplate(int driver, const QString& table, const TMaps& maps);
    void AddCategory();
    QByteArray StoreHash();
    static QList<QStringList> ReadAll(TImportSource& source, QList<qint64>* rows = nullptr);

    TTestEnvironment m_env;
    std::unique_ptr<TApp> m_app;
    std::shared_ptr<TDatabase> m_db;
    QString m_sources;
};

void tst_ParadoxSource::initTestCase()
{
    // Fixes the resource language before any test compares LangStr messages.
    TGlobalResourceManager::Instance().SetLanguage(3081);
}

void tst_ParadoxSource::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")));
    m_sources = m_env.NewFolder(QStringLiteral("sources"));
    AddCategory();
}

void tst_ParadoxSource::AddCategory()
{
    // The category gets ID 1, the default category MakeTemplate gives every template.
    m_db->Exec(QStringLiteral("INSERT INTO Categories (CategoryID, ParentCategory, CategoryName) VALUES ('1', '0', 'Roses')"));
}

void tst_ParadoxSource::cleanup()
{
    m_app.reset();
    m_db.reset();
}

TRef<TImportTemplate> tst_ParadoxSource::MakeTemplate(int driver, const QString& table, const TMaps& maps)
{
    TRef<TImportTemplate> t = m_app->ImportTemplates()->NewTemplate();
    t->SetName(QStringLiteral("Products"));
    t->SetDescription(QStringLiteral("From a table"));
    t->SetDriverID(driver);
    t->SetImportType(int(TImportKind::Products));
    // The connection string is the driver's standard one and the source path is the sources folder
    // with a trailing slash.
    t->SetConnectionString(TImportTemplate::StandardConnectionString(TImportDriver(driver)));
    t->SetSourcePath(m_sources + u'/');
    t->SetTable(table);
    t->SaveWithMappings(maps);
    t->SetDefaultCategoryID(1);
    return t;
}

QByteArray tst_ParadoxSource::StoreHash()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Every table but the template tables is hashed, each name before its rows.
    for (const QString& table : m_db->TableNames()) {
        // The templates differ by their source; what they imported must not.
        if (table.startsWith(QStringLiteral("ImportTemplate")))
            continue;
        hash.addData(table.toUtf8());
        m_db->HashRows(table, hash);
    }
    return hash.result();
}

QList<QStringList> tst_ParadoxSource::ReadAll(TImportSource& source, QList<qint64>* rows)
{
    QList<QStringList> records;
    QStringList cells;
    qint64 row = 0;
    // The cells list is refilled on each call, so each record is appended as it stands before the
    // next read.
    while (source.Next(cells, row)) {
        records.append(cells);
        if (rows)
            rows->append(row);
    }
    return records;
}

void tst_ParadoxSource::cellsAreTextTheImportReadsBack_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("codePage");
    // Each row gives the table's password, empty for none, and the code page written into the
    // table.
    QTest::newRow("plain, Western") << QByteArray() << 1252;
    QTest::newRow("encrypted, memo file too") << QByteArray("secret") << 1252;
    QTest::newRow("DOS code page 850") << QByteArray() << 850;
}

void tst_ParadoxSource::cellsAreTextTheImportReadsBack()
{
    QFETCH(QByteArray, password);
    QFETCH(int, codePage);
    TParadoxFixture::Write(TablePath(QStringLiteral("stock.db")), ProductColumns, ProductRows(), password, codePage);

    // The shop's code page (950) gives way to the one the table names.
    TParadoxSource source(TablePath(QStringLiteral("stock.db")), 950);
    QCOMPARE(source.Columns(), QStringList({"Code", "Name", "Price", "Stock", "On", "Notes"}));
    QCOMPARE(source.Count(), 3);
    QList<qint64> rows;
    const QList<QStringList> records = ReadAll(source, &rows);
    QCOMPARE(rows, QList<qint64>({1, 2, 3}));
    QCOMPARE(records.size(), 3);
    // Currency reads as plain decimal text and logical fields as True or False.
    QCOMPARE(records[0], QStringList({"R1", QStringLiteral("Rose Grün"), "2.5", "12", "True", LongNote}));
    QCOMPARE(records[1], QStringList({"T1", "Tulip", "-3.25", "", "False", "Short note"}));
    // Null fields, including a null memo, read as empty cells.
    QCOMPARE(records[2], QStringList({"L1", "Lily", "", "-7", "", ""}));
}

void tst_ParadoxSource::otherFieldTypesAsText()
{
    // The byte string is split so the escape \xdf stops there; written as one literal, \xdfe would
    // be read as a single longer escape.
    const TColumns columns{{"Day", TParadoxHeader::Date, 4},       {"At", TParadoxHeader::Time, 4},
                           {"Stamp", TParadoxHeader::Timestamp, 8}, {"Gr\xf6\xdf" "e", TParadoxHeader::Short, 2},
                           {"Big", TParadoxHeader::Number, 8},     {"Id", TParadoxHeader::AutoInc, 4}};
    TParadoxFixture::Write(TablePath(QStringLiteral("misc.db")), columns,
                           {{QDate(2024, 2, 29), QTime(13, 5, 9), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)),
                             -300, 1234567.125, 1},
                            {QDate(1, 1, 1), QTime(0, 0), QVariant(), 32767, -0.001, 2}});
    TParadoxSource source(TablePath(QStringLiteral("misc.db")), 1252);
    // The name stored as code-page bytes comes back as the text given here once decoded with code
    // page 1252.
    QCOMPARE(source.Columns(), QStringList({"Day", "At", "Stamp", QStringLiteral("Größe"), "Big", "Id"}));
    const QList<QStringList> records = ReadAll(source);
    QCOMPARE(records.value(0),
             QStringList({"2024-02-29", "13:05:09", "1999-12-31 23:59:58", "-300", "1234567.125", "1"}));
    QCOMPARE(records.value(1), QStringList({"0001-01-01", "00:00:00", "", "32767", "-0.001", "2"}));

    // Names that differ only by letter case cannot be told apart by a template's map.
    TParadoxFixture::Write(TablePath(QStringLiteral("twice.db")),
                           {{"Code", TParadoxHeader::Alpha, 4}, {"CODE", TParadoxHeader::Alpha, 4}}, {{"a", "b"}});
    try {
        TParadoxSource twice(TablePath(QStringLiteral("twice.db")), 1252);
        QFAIL("a table with a column named twice was read");
    } catch (const EQuorvisError& e) {
        // The error names the second of the clashing columns.
        QCOMPARE(e.Message(), LangStr(5868).arg("CODE"));
    }
}

void tst_ParadoxSource::sameRowsFromCsvAndParadoxGiveTheSameStore_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("plain") << QByteArray();
    QTest::newRow("encrypted") << QByteArray("secret");
}

void tst_ParadoxSource::sameRowsFromCsvAndParadoxGiveTheSameStore()
{
    QFETCH(QByteArray, password);
    // Stock is left unmapped, so only the mapped fields reach the store.
    const TMaps maps{{"Code", "Code"}, {"Name", "Name"}, {"Price", "Cost"}, {"On", "Enabled"}, {"Notes", "LongDescription"}};

    QFile csv(TablePath(QStringLiteral("stock.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write(QStringLiteral("Code,Name,Price,Stock,On,Notes\r\nR1,Rose Grün,2.5,12,True,\"%1\"\r\n"
                             "T1,Tulip,-3.25,,False,Short note\r\nL1,Lily,,-7,,\r\n")
                  .arg(LongNote)
                  .toUtf8());
    csv.close();
    const TImportSummary fromCsv = MakeTemplate(int(TImportDriver::Csv), QStringLiteral("stock.csv"), maps)->Execute(TProgress::None());
    QCOMPARE(fromCsv.added, 3);
    const QByteArray csvStore = StoreHash();

    // A second store, the same rows from a Paradox table.
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store2")));
    AddCategory();
    // The file name is in capitals while the template below asks for "stock", so the table is
    // found regardless of case.
    TParadoxFixture::Write(TablePath(QStringLiteral("STOCK.DB")), ProductColumns, ProductRows(), password);
    const TImportSummary fromTable =
        MakeTemplate(int(TImportDriver::Paradox), QStringLiteral("stock"), maps)->Execute(TProgress::None());
    QCOMPARE(fromTable.added, fromCsv.added);
    QCOMPARE(fromTable.skipped, fromCsv.skipped);
    // Cost is stored at ten thousand times the price: 2.5 gives 25000, -3.25 gives -32500 and an
    // empty price 0; a null On flag gives 0.
    QCOMPARE(TTestStore::Column(*m_db, QStringLiteral("SELECT ProductCode || '/' || ProductName || '/' || Cost || '/' || "
                                                      "Enabled FROM Products ORDER BY ProductCode")),
             QStringList({"L1/Lily/0/0", "R1/Rose Grün/25000/1", "T1/Tulip/-32500/0"}));
    QCOMPARE(StoreHash(), csvStore);
}

void tst_ParadoxSource::damagedTableIsRefusedAndChangesNothing_data()
{
    // With at = -1 the file is cut to the length given in bytes; QByteArray::number(0x40) is the
    // text "64", which toLongLong turns back into 64.
    QTest::addColumn<qint64>("at"); // -1: cut the file there
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    // Every other row writes its bytes at the offset given, and the reason is text the error
    // message must contain.
    QTest::newRow("truncated inside the header") << qint64(-1) << QByteArray::number(0x40) << "file too short";
    QTest::newRow("truncated inside the data") << qint64(-1) << QByteArray::number(0x800 + 100) << "past the end";
    QTest::newRow("record size 0") << qint64(0x00) << QByteArray("\0\0", 2) << "record size 0";
    QTest::newRow("record size not the fields'") << qint64(0x00) << QByteArray("\x50\0", 2) << "record size 80";
    QTest::newRow("huge record count") << qint64(0x06) << QByteArray("\xff\xff\xff\x7f", 4) << "record count";
    QTest::newRow("record count above the blocks'") << qint64(0x06) << QByteArray("\x04\0\0\0", 4) << "record count 4";
    QTest::newRow("field count beyond the format") << qint64(0x21) << QByteArray("\0\x02", 2) << "field count 512";
    QTest::newRow("fields past the header") << qint64(0x02) << QByteArray("\x80\x01", 2) << "field count 2 past the header";
    QTest::newRow("negative field count") << qint64(0x21) << QByteArray("\xff\xff", 2) << "field count -1";
    QTest::newRow("bad block size") << qint64(0x05) << QByteArray("\x05", 1) << "block size 5";
    QTest::newRow("header size past the end") << qint64(0x02) << QByteArray("\xff\xff", 2) << "header size";
    QTest::newRow("unknown field type") << qint64(0x78) << QByteArray("\x33", 1) << "field 1 of type 51";
    QTest::newRow("table name without its end") << qint64(0x78 + 2 * 2 + 4 + 2 * 4) << QByteArray(261, 'A') << "table name";
    QTest::newRow("index file") << qint64(0x04) << QByteArray("\x01", 1) << "file type 1";
    QTest::newRow("first block past the file") << qint64(0x0E) << QByteArray("\x09\0", 2) << "block 9";
    QTest::newRow("block chain loops") << qint64(0x800) << QByteArray("\x01\0", 2) << "block 1";
    QTest::newRow("block holds more than fits") << qint64(0x804) << QByteArray("\xf0\x7f", 2) << "block 1 holds";
}

void tst_ParadoxSource::damagedTableIsRefusedAndChangesNothing()
{
    QFETCH(qint64, at);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const TColumns columns{{"Code", TParadoxHeader::Alpha, 10}, {"Name", TParadoxHeader::Alpha, 40}};
    const QString path = TablePath(QStringLiteral("stock.db"));
    TParadoxFixture::Write(path, columns, {{"R1", "Rose"}, {"T1", "Tulip"}, {"L1", "Lily"}});
    TRef<TImportTemplate> t = MakeTemplate(int(TImportDriver::Paradox), QStringLiteral("stock"),
                                           {{"Code", "Code"}, {"Name", "Name"}});
    // The table as pxlib wrote it: a header of 2 KiB, then one block.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // 2 KiB of header, 6 more bytes and three records of 50 bytes, the sum of the two field
    // widths.
    QCOMPARE(file.size() >= 0x800 + 6 + 3 * 50, true);
    if (at < 0) {
        QVERIFY(file.resize(bytes.toLongLong()));
    } else {
        QVERIFY(file.seek(at));
        file.write(bytes);
    }
    file.close();
    const QByteArray before = StoreHash();

    try {
        t->Execute(TProgress::None());
        QFAIL("a damaged table was read");
    } catch (const EQuorvisError& e) {
        // QChar(1) marks where the inner reason goes, so the text before it is the part of the
        // message that stays the same for every kind of damage.
        const QString damaged = LangStr(5876).arg("stock.db", LangStr(5952).arg(QChar(1)));
        QVERIFY2(e.Message().startsWith(damaged.section(QChar(1), 0, 0)), qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
    }
    QCOMPARE(StoreHash(), before);
    // The refused run leaves the Products table empty as well as the hash unchanged.
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("Products")), 0);

    // The merchant mends the table; the next run imports it.
    TParadoxFixture::Write(path, columns, {{"R1", "Rose"}});
    // The same template runs again once the table is whole, so a refused run leaves nothing behind
    // that stops later ones.
    QCOMPARE(t->Execute(TProgress::None()).added, 1);
}

void tst_ParadoxSource::missingOrDamagedMemoFileIsNamed()
{
    TParadoxFixture::Write(TablePath(QStringLiteral("stock.db")), ProductColumns, ProductRows());
    // The table is named with its extension here, which the template accepts as well.
    TRef<TImportTemplate> t = MakeTemplate(int(TImportDriver::Paradox), QStringLiteral("stock.db"),
                                           {{"Code", "Code"}, {"Name", "Name"}, {"Notes", "LongDescription"}});
    const QByteArray before = StoreHash();

    // Cut inside the first memo: the table's memo is named, nothing is imported.
    QFile memo(TablePath(QStringLiteral("stock.mb")));
    // 4096 + 100 bytes leaves the memo file ending inside the first memo.
    QVERIFY(memo.resize(4096 + 100));
    try {
        t->Execute(TProgress::None());
        QFAIL("a memo was read past the end of its file");
    } catch (const EQuorvisError& e) {
        // Only the message text before its '(' is compared.
        QVERIFY2(e.Message().contains(LangStr(5955).arg(1).section(u'(', 0, 0)), qPrintable(e.Message()));
    }
    QCOMPARE(StoreHash(), before);

    QVERIFY(memo.remove());
    try {
        t->Execute(TProgress::None());
        QFAIL("a table was read without its memo file");
    } catch (const EQuorvisError& e) {
        // With the memo file gone, the error names both the table and its missing memo file.
        QCOMPARE(e.Message(), LangStr(5876).arg("stock.db", LangStr(5953).arg("stock.mb")));
    }
    QCOMPARE(StoreHash(), before);
}

void tst_ParadoxSource::tableIsFoundInsideItsFolderOnly()
{
    const TColumns columns{{"Code", TParadoxHeader::Alpha, 10}};
    TParadoxFixture::Write(TablePath(QStringLiteral("Stock.DB")), columns, {{"R1"}});
    TParadoxFixture::Write(TablePath(QStringLiteral("plants.db")), columns, {{"R1"}});
    // A copy placed outside the sources folder, reached only by going up a level.
    QFile::copy(TablePath(QStringLiteral("plants.db")), m_env.Home() + QStringLiteral("/outside.db"));

    // The name is matched regardless of case, with or without brackets and the .db extension.
    QCOMPARE(TParadoxSource::FileOfTable(m_sources, QStringLiteral("STOCK")), TablePath(QStringLiteral("Stock.DB")));
    QCOMPARE(TParadoxSource::FileOfTable(m_sources, QStringLiteral("[stock.db]")), TablePath(QStringLiteral("Stock.DB")));
    // A name that climbs out of the folder resolves to no file, and opening it throws, as opening
    // a table that does not exist does.
    QCOMPARE(TParadoxSource::FileOfTable(m_sources, QStringLiteral("../outside")), QString());
    QVERIFY_THROWS_EXCEPTION(EQuorvisError,
                             TImportSource::Open(int(TImportDriver::Paradox), m_sources, QStringLiteral("../outside"), 1252));
    QVERIFY_THROWS_EXCEPTION(EQuorvisError,
                             TImportSource::Open(int(TImportDriver::Paradox), m_sources, QStringLiteral("nothing"), 1252));
    QCOMPARE(TImportSource::Open(int(TImportDriver::Paradox), m_sources, QStringLiteral("stock"), 1252)->Count(), 1);
}

void tst_ParadoxSource::emptyTableAndManyBlocks()
{
    const TColumns columns{{"N", TParadoxHeader::Long, 4}};
    // A table with no rows reads as a count of 0 and no records.
    TParadoxFixture::Write(TablePath(QStringLiteral("empty.db")), columns, {});
    TParadoxSource empty(TablePath(QStringLiteral("empty.db")), 1252);
    QCOMPARE(empty.Count(), 0);
    QCOMPARE(ReadAll(empty).size(), 0);

    TRows rows;
    // 2000 rows holding -1000 to 999, so the record at index 1000 holds 0.
    for (int i = 0; i < 2000; ++i)
        rows.append(QVariantList{i - 1000});
    TParadoxFixture::Write(TablePath(QStringLiteral("many.db")), columns, rows);
    TParadoxSource many(TablePath(QStringLiteral("many.db")), 1252);
    QCOMPARE(many.Count(), 2000);
    QList<qint64> numbers;
    const QList<QStringList> records = ReadAll(many, &numbers);
    QCOMPARE(records.size(), 2000);
    QCOMPARE(records.first(), QStringList{"-1000"});
    QCOMPARE(records.at(1000), QStringList{"0"});
    QCOMPARE(records.last(), QStringList{"999"});
    // Row numbers run on across blocks, so the last one is 2000.
    QCOMPARE(numbers.last(), 2000);
}

namespace {

// Writes the lowest size bytes of value, lowest first: 0x0102 with size 2 gives 0x02, 0x01.
QByteArray LittleEndian(quint32 value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
    return bytes;
}

// A memo field of 4 leader bytes and the ten that point into the memo file.
QByteArray MemoField(const QByteArray& leader, quint32 pointer, quint32 size)
{
    // The leader is padded with zero bytes to 4, giving a field of 14 bytes in all.
    return leader.leftJustified(4, '\0') + LittleEndian(pointer, 4) + LittleEndian(size, 4) + LittleEndian(1, 2);
}

} // namespace

void tst_ParadoxSource::memoBlocksOfBothKinds_data()
{
    QTest::addColumn<QByteArray>("field");
    // A null QString marks a refused field, while "" in the empty row is an accepted empty memo,
    // so the test tells them apart with isNull.
    QTest::addColumn<QString>("text"); // null: refused

    QTest::newRow("in the record") << MemoField("Hi", 0, 2) << "Hi";
    QTest::newRow("empty") << MemoField("", 0, 0) << "";
    QTest::newRow("own block") << MemoField("Long", 0x1000 | 0xff, 11) << "Long memo 1";
    QTest::newRow("shared block, third entry") << MemoField("Shar", 0x2000 | 2, 20) << "Shared memo of 20 ch";
    QTest::newRow("own block, wrong index") << MemoField("Long", 0x1000 | 3, 11) << QString();
    QTest::newRow("own block, wrong length") << MemoField("Long", 0x1000 | 0xff, 12) << QString();
    QTest::newRow("shared block, entry past the table") << MemoField("Shar", 0x2000 | 64, 20) << QString();
    QTest::newRow("shared block, wrong length") << MemoField("Shar", 0x2000 | 2, 21) << QString();
    QTest::newRow("the file's header block") << MemoField("Head", 0 | 0xff, 30) << QString();
    QTest::newRow("past the end of the file") << MemoField("Gone", 0x9000 | 0xff, 30) << QString();
    QTest::newRow("longer than the file") << MemoField("Huge", 0x1000 | 0xff, 0x7fffffff) << QString();
    QTest::newRow("free block") << MemoField("Free", 0x3000 | 0xff, 30) << QString();
}

void tst_ParadoxSource::memoBlocksOfBothKinds()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, text);
    // Header block; a block of its own; a shared block whose third entry
    // points at offset 0x150, 20 bytes long; a free block.
    QByteArray file(0x4000, '\0');
    const QByteArray own = "\x02" + LittleEndian(1, 2) + LittleEndian(11, 4) + LittleEndian(1, 2) + "Long memo 1";
    file.replace(0x1000, own.size(), own);
    file[0x2000] = 3;
    const QByteArray entry = QByteArray(1, char(0x15)) + char(2) + LittleEndian(1, 2) + char(4);
    // Entries are 5 bytes each and start 12 bytes into the block, so entry index 2, the third,
    // starts at 0x2000 + 22.
    file.replace(0x2000 + 12 + 2 * 5, 5, entry);
    file.replace(0x2150, 20, "Shared memo of 20 ch");
    file[0x3000] = 4;
    // The reader works on any QIODevice, so the file never touches disk.
    QBuffer device(&file);
    QVERIFY(device.open(QIODevice::ReadOnly));

    TParadoxMemo memo(&device, 0);
    QString error;
    const std::optional<QByteArray> read = memo.Read(field, error);
    QCOMPARE(read.has_value(), !text.isNull());
    // The memo bytes are read as Latin-1, matching the ASCII text the blocks hold.
    if (read)
        QCOMPARE(QString::fromLatin1(*read), text);
    else
        QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(tst_ParadoxSource)
#include "tst_ParadoxSource.moc"
