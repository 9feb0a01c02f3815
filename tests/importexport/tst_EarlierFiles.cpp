/*
 * Exercises the readers for files from earlier releases against byte sequences built in memory by
 * the writer `W`. The writer's chained calls lay down signatures, tagged values, objects, sections
 * and whole catalogue, ISP, products and saved-table files. Each test hands those bytes, or a file
 * saved from them, to one reader. It then checks the values read back, the class defaults filled
 * in for anything absent, the warnings collected and whether `EEarlierFileError` is thrown.
 * Catalogue and products readers also show message boxes, which a `TMessageRecorder` captures so
 * tests can compare them with language strings. Most tests come in Qt's data-driven pairs, where a
 * `_data` slot adds rows and its partner fetches the columns.
 */
#include "EEarlierFileError.h"
#include "TComponentFileReader.h"
#include "TCatalogueFileReader.h"
#include "TEarlierClasses.h"
#include "TEarlierFileWriter.h"
#include "TEarlierObject.h"
#include "TEarlierValueReader.h"
#include "TProductsFileReader.h"
#include "TSavedTableLoader.h"
#include "TGlobalResourceManager.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using W = TEarlierFileWriter;
using Reader = TEarlierValueReader;
using ReadFn = std::function<QVariant(Reader&)>;
// Registers the function type with Qt's meta-type system; without it `QTest::addColumn<ReadFn>`
// and `QFETCH` could not carry it in a row.
Q_DECLARE_METATYPE(ReadFn)

namespace {

// A release 3.02 website: a few root properties, the ISP object, two memory
// streams and a section for a property the root lacks.
W Shop302()
{
    W w;
    // Every object is followed by two `End` calls. In `hostileComponentFiles` a contained object
    // is written between them, so the first ends the properties and the second ends the contained
    // objects. `Max` is written as the plain integer 12 and is expected back as currency 120000.
    w.Signature().BeginObject("TQuorvis_302", "Quorvis")
        .Property("CategoryMode").Ident("NoCategories")
        .Property("WWWTitle").String("Rose Garden")
        .Property("FreightMode").Ident("FreightPerProduct")
        .Property("FPC1").Currency(25000)
        .Property("Max").Integer(12)
        .Property("LogoBorder").Boolean(false)
        .Property("ThemeVersion").Integer(300)
        .End().End();
    // A section names the root property it fills and the class of its object; `ComponentEnd`
    // closes that section.
    w.Section("ISP", "TISP").BeginObject("TISP", "ISP1")
        .Property("HostName").String("ftp.example.net")
        .Property("Login").String("rose")
        .Property("Port").Integer(2121)
        .End().End().ComponentEnd();
    // Memory sections hold raw bytes, and the CRLF here is expected back unchanged in
    // `rootClassesReadBackWithDefaults`.
    w.MemorySection("MerchantSlogan", "Roses since 1920\r\n");
    w.MemorySection("Links", QByteArray(300, 'L'));
    // Ends the list of sections that follows the root.
    w.ComponentEnd();
    return w;
}

// Writes a root object with no properties and no trailing `ComponentEnd`, so the file ends right
// after the root. `fileEndingAfterRootKeepsSectionDefaults` and `lastByteAloneIsNotASection` rely
// on that.
W RootOnly(const QString& className)
{
    W w;
    w.Signature().BeginObject(className, "Root").End().End();
    return w;
}

} // namespace

// The slots are grouped by reader: single values, component files, catalogue and ISP files, then
// saved tables and products files. Qt runs `initTestCase` before the rest.
class tst_EarlierFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void valuesReadBack_data();
    void valuesReadBack();
    void anyValueReadBack_data();
    void anyValueReadBack();
    void hostileValuesEndInAnError_data();
    void hostileValuesEndInAnError();

    void rootClassesReadBackWithDefaults();
    void release302FileFailsAsVyoTolvaneRoot();
    void fileEndingAfterRootKeepsSectionDefaults();
    void sectionForMissingPropertyIsSkippedAndNextRead();
    void sectionsReadBeforeAnErrorAreKept();
    void lastByteAloneIsNotASection();
    void propertyValuesMustFitTheirKind_data();
    void propertyValuesMustFitTheirKind();
    void hostileComponentFiles_data();
    void hostileComponentFiles();
    void everyCutOfAValidFileEndsCleanly();
    void releaseReadersTellTheMerchant();

    void catalogueFilesReadBack_data();
    void catalogueFilesReadBack();
    void unreadableCurrencyLeavesZero();
    void catalogueFaultsShowTheirBoxes_data();
    void catalogueFaultsShowTheirBoxes();

    void savedTablesLoad_data();
    void savedTablesLoad();
    void damagedSavedTablesAreRefused_data();
    void damagedSavedTablesAreRefused();
    void productsFilesReadBack_data();
    void productsFilesReadBack();
    void productsFileFaults_data();
    void productsFileFaults();
    void everyCutOfAProductsFileEndsCleanly();
};

// Sets the language before any test runs. The `TQuorvis_Tlv` root's `Language` default is expected
// to equal this same 3081, and `LangStr` comparisons later read strings in this language.
void tst_EarlierFiles::initTestCase()
{
    TGlobalResourceManager::Instance().SetLanguage(3081);

    // The seeds of fuzz/corpus/earlier_component, earlier_catalogue and
    // earlier_products are these fixtures:
    // QUORVIS_WRITE_EARLIER_SEEDS=<folder> tst_EarlierFiles valuesReadBack
    const QString seeds = qEnvironmentVariable("QUORVIS_WRITE_EARLIER_SEEDS");
    // Seeds are written only when the environment variable names a folder; otherwise the normal
    // run just continues.
    if (seeds.isEmpty())
        return;
    // One table of each generation, reused for the products seeds and, for generation 2, as a seed
    // of its own.
    const QByteArray table1 = W::SavedTable(1, {"Category", "Product ID", "Price"}, {{"Roses", "R1", "2.5"}});
    const QByteArray table2 = W::SavedTable(2, {"Name", "URL"}, {{"About\r\nus", "about.htm"}});
    const QList<std::pair<const char*, QByteArray>> files{
        {"component_302", Shop302().Bytes()},
        {"component_root_only", RootOnly("TQuorvis_Tlv").Bytes()},
        {"catalogue_201", W::Catalogue(TCatalogueFileReader::Mark201, false).Bytes()},
        {"catalogue_203", W::Catalogue(TCatalogueFileReader::Mark203, true).Bytes()},
        {"isp", W::Isp(TCatalogueFileReader::IspMark, "21").Bytes()},
        {"products_29522", W::Products201({{"Roses", "R1", "Red Rose", "12.50"}}, 1).Bytes()},
        {"products_29523", W::Products(TProductsFileReader::Mark203, table1).Bytes()},
        {"products_29524", W::Products(TProductsFileReader::Mark302, table2).Bytes()},
        {"saved_table_2", table2}};
    // `Raw(bytes).Save` writes the given bytes unchanged to the named file. A failed save fails
    // `initTestCase`, and with it the whole run.
    for (const auto& [name, bytes] : files)
        QVERIFY(W().Raw(bytes).Save(seeds + QLatin1Char('/') + QLatin1String(name)));
}

// Each row pairs encoded bytes with the reader method to call and the value expected; the row
// names give the tag the writer used.
void tst_EarlierFiles::valuesReadBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ReadFn>("read");
    QTest::addColumn<QVariant>("expected");

    const ReadFn integer = [](Reader& r) { return QVariant(r.ReadInteger()); };
    const ReadFn string = [](Reader& r) { return QVariant(r.ReadString()); };
    const ReadFn boolean = [](Reader& r) { return QVariant(r.ReadBoolean()); };
    const ReadFn currency = [](Reader& r) { return QVariant(r.ReadCurrency()); };
    const ReadFn block = [](Reader& r) { return QVariant(r.ReadBlock()); };
    // An absent optional block is mapped to the string "none", so presence and absence compare
    // through one `QVariant` column.
    const ReadFn optional = [](Reader& r) {
        const auto b = r.ReadOptionalBlock();
        return b ? QVariant(*b) : QVariant(QStringLiteral("none"));
    };

    // The second argument of `Integer` forces the tag and so the width, which lets each integer
    // tag be checked on its own.
    QTest::newRow("tag 2") << W().Integer(-5, 2).Bytes() << integer << QVariant(qint64(-5));
    QTest::newRow("tag 3") << W().Integer(-30000, 3).Bytes() << integer << QVariant(qint64(-30000));
    QTest::newRow("tag 4") << W().Integer(17254, 4).Bytes() << integer << QVariant(qint64(17254));
    QTest::newRow("tag 4 negative") << W().Integer(-2000000000, 4).Bytes() << integer << QVariant(qint64(-2000000000));
    QTest::newRow("tag 6") << W().String("Rosé").Bytes() << string << QVariant(QStringLiteral("Rosé"));
    // 255 characters is the longest `tag 6` row here; the 300-character row after it goes through
    // `LongString` (tag 12).
    QTest::newRow("tag 6 of 255") << W().String(QString(255, 'x')).Bytes() << string << QVariant(QString(255, 'x'));
    QTest::newRow("tag 12") << W().LongString(QString(300, 'y')).Bytes() << string << QVariant(QString(300, 'y'));
    QTest::newRow("tag 12 empty") << W().LongString("").Bytes() << string << QVariant(QString(""));
    QTest::newRow("wide") << W().WideString("花園").Bytes() << string << QVariant(QStringLiteral("花園"));
    QTest::newRow("utf-8") << W().Utf8String("Grün").Bytes() << string << QVariant(QStringLiteral("Grün"));
    // Built from raw bytes rather than the writer, so the single-byte text must be decoded as
    // Windows-1252 to give "€ é".
    QTest::newRow("tag 6 in Windows-1252") << QByteArray("\x06\x03\x80 \xE9") << string << QVariant(QStringLiteral("€ é"));
    QTest::newRow("tag 9 true") << W().Boolean(true).Bytes() << boolean << QVariant(true);
    QTest::newRow("tag 8 false") << W().Boolean(false).Bytes() << boolean << QVariant(false);
    // Any tag other than the true one reads as false through `ReadBoolean`; here a bare tag 2
    // gives false and is consumed.
    QTest::newRow("other tag false") << W().Tag(2).Bytes() << boolean << QVariant(false);
    QTest::newRow("tag 16") << W().Currency(-12345).Bytes() << currency << QVariant(qint64(-12345));
    // An integer read as currency is scaled by 10000: 7 becomes 70000, just as `Max` 12 becomes
    // 120000 in the component tests.
    QTest::newRow("integer as currency") << W().Integer(7).Bytes() << currency << QVariant(qint64(70000));
    QTest::newRow("block") << W().Block("a\0b").Bytes() << block << QVariant(QByteArray("a\0b"));
    QTest::newRow("empty block") << W().Block({}).Bytes() << block << QVariant(QByteArray());
    // A length of -1 means "no block" only for `ReadOptionalBlock`; the same bytes read with
    // `ReadBlock` throw (row "block -1 where required").
    QTest::newRow("block of -1 is none") << W().Integer(-1).Bytes() << optional << QVariant(QStringLiteral("none"));
    QTest::newRow("block of 3") << W().Block("xyz").Bytes() << optional << QVariant(QByteArray("xyz"));
}

// Besides the value, `Left()` must be 0 afterwards, so each read consumes exactly its encoded
// bytes, no fewer and no more.
void tst_EarlierFiles::valuesReadBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ReadFn, read);
    QFETCH(QVariant, expected);

    Reader reader(bytes);
    QCOMPARE(read(reader), expected);
    QCOMPARE(reader.Left(), 0);
}

// `ReadValue` returns the tag it met along with the value; the warnings column counts non-fatal
// warnings the read adds.
void tst_EarlierFiles::anyValueReadBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<int>("warnings");

    QTest::newRow("extended 2.5") << W().Extended(2.5).Bytes() << 5 << QVariant(2.5) << 0;
    QTest::newRow("extended -0.1") << W().Extended(-0.1).Bytes() << 5 << QVariant(-0.1) << 0;
    QTest::newRow("extended 1e300") << W().Extended(1e300).Bytes() << 5 << QVariant(1e300) << 0;
    QTest::newRow("extended zero") << W().Extended(0).Bytes() << 5 << QVariant(0.0) << 0;
    // NaN and infinity do not throw: the value reads as 0.0 and the reader records exactly one
    // warning.
    QTest::newRow("extended NaN") << W().ExtendedBits(0xC000000000000000ULL, 0x7FFF).Bytes() << 5 << QVariant(0.0) << 1;
    QTest::newRow("extended infinity") << W().ExtendedBits(0x8000000000000000ULL, 0xFFFF).Bytes() << 5 << QVariant(0.0) << 1;
    QTest::newRow("single") << W().Single(0.75f).Bytes() << 15 << QVariant(0.75) << 0;
    QTest::newRow("date") << W().Date(36526.5).Bytes() << 17 << QVariant(36526.5) << 0;
    // Through `ReadValue` a tag 19 value keeps all 64 bits, whereas `ReadInteger` throws on the
    // same bytes (row "int64 past 32 bits").
    QTest::newRow("int64") << W().Integer(1LL << 40, 19).Bytes() << 19 << QVariant(qint64(1LL << 40)) << 0;
    QTest::newRow("identifier") << W().Ident("clWhite").Bytes() << 7 << QVariant(QStringLiteral("clWhite")) << 0;
    QTest::newRow("binary") << W().Binary("\x01\x02").Bytes() << 10 << QVariant(QByteArray("\x01\x02")) << 0;
    QTest::newRow("list") << W().Lines({"a", "b"}).Bytes() << 1 << QVariant(QVariantList{"a", "b"}) << 0;
    QTest::newRow("set") << W().Set({"fsBold", "fsItalic"}).Bytes() << 11
                         << QVariant(QStringList{"fsBold", "fsItalic"}) << 0;
    // A collection value is stepped over as a whole, nested items included. The reader returns an
    // invalid `QVariant` with tag 14, and `Left()` still reaches 0.
    QTest::newRow("collection read past")
        << W().Tag(14).Tag(1).Raw("\x04Name").String("x").Tag(0).Integer(3).Tag(1).Tag(0).Tag(0).Bytes() << 14
        << QVariant() << 0;
    QTest::newRow("null") << W().Tag(0).Bytes() << 0 << QVariant() << 0;
    QTest::newRow("nil") << W().Tag(13).Bytes() << 13 << QVariant() << 0;
}

// Reads one value of any kind starting at depth 0, then checks the tag, the value, full
// consumption and the warning count.
void tst_EarlierFiles::anyValueReadBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, tag);
    QFETCH(QVariant, expected);
    QFETCH(int, warnings);

    Reader reader(bytes);
    const Reader::TValue value = reader.ReadValue(0);
    QCOMPARE(int(value.tag), tag);
    // Floating values are compared as doubles, so a single written as 0.75f matches 0.75 whatever
    // variant type the reader stores.
    if (expected.typeId() == QMetaType::Double)
        QCOMPARE(value.value.toDouble(), expected.toDouble());
    else
        QCOMPARE(value.value, expected);
    QCOMPARE(reader.Left(), 0);
    QCOMPARE(reader.Warnings().size(), warnings);
}

// Every row is malformed or truncated input for which the chosen read must throw
// `EEarlierFileError` rather than return.
void tst_EarlierFiles::hostileValuesEndInAnError_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ReadFn>("read");

    const ReadFn string = [](Reader& r) { return QVariant(r.ReadString()); };
    const ReadFn block = [](Reader& r) { return QVariant(r.ReadBlock()); };
    const ReadFn optional = [](Reader& r) { return QVariant(r.ReadOptionalBlock().value_or(QByteArray())); };
    const ReadFn any = [](Reader& r) { return r.ReadValue(0).value; };
    const ReadFn integer = [](Reader& r) { return QVariant(r.ReadInteger()); };
    // Reads only the file signature; the value is ignored because only the throw matters.
    const ReadFn signature = [](Reader& r) { r.ReadSignature(); return QVariant(); };

    QTest::newRow("empty") << QByteArray() << integer;
    QTest::newRow("integer cut") << W().Tag(4).Raw("\x01\x02").Bytes() << integer;
    QTest::newRow("string where integer") << W().String("12").Bytes() << integer;
    QTest::newRow("int64 past 32 bits") << W().Integer(1LL << 40, 19).Bytes() << integer;
    QTest::newRow("short string past end") << W().Tag(6).Raw("\x05" "ab").Bytes() << string;
    QTest::newRow("long string past end") << W().Tag(12).Raw(QByteArray("\x00\x00\x01\x00", 4)).Raw("abc").Bytes() << string;
    QTest::newRow("long string negative") << W().Tag(12).Raw("\xFF\xFF\xFF\xFF").Bytes() << string;
    QTest::newRow("wide string huge") << W().Tag(18).Raw("\xFF\xFF\xFF\x7F").Bytes() << string;
    QTest::newRow("integer where string") << W().Integer(3).Bytes() << string;
    QTest::newRow("block past end") << W().Integer(100).Raw("abc").Bytes() << block;
    QTest::newRow("block huge") << W().Integer(0x7FFFFFFF).Bytes() << block;
    QTest::newRow("block negative") << W().Integer(-5).Raw("abcdef").Bytes() << block;
    QTest::newRow("block -1 where required") << W().Integer(-1).Bytes() << block;
    QTest::newRow("optional block -2") << W().Integer(-2).Raw("ab").Bytes() << optional;
    QTest::newRow("binary past end") << W().Tag(10).Raw(QByteArray("\x10\x00\x00\x00", 4)).Bytes() << any;
    QTest::newRow("binary negative") << W().Tag(10).Raw("\xFE\xFF\xFF\xFF").Bytes() << any;
    QTest::newRow("unknown tag") << W().Tag(99).Bytes() << any;
    QTest::newRow("list without end") << W().Tag(1).String("a").Bytes() << any;
    QTest::newRow("set without end") << W().Tag(11).Raw("\x02" "ab").Bytes() << any;
    QTest::newRow("extended cut") << W().Tag(5).Raw("\x01\x02\x03").Bytes() << any;
    // 40 list tags followed by 40 list ends nest lists deeper than the reader's depth cap while
    // staying otherwise well formed.
    QByteArray deep(40, '\x01');
    deep.append(QByteArray(40, '\x00'));
    QTest::newRow("lists past the depth cap") << deep << any;
    // One item more than `Reader::MaxItems` inside a single list, so the item cap is checked
    // without any nesting.
    QTest::newRow("list past the item cap") << W().Tag(1).Raw(QByteArray(Reader::MaxItems + 1, '\x0D')).Tag(0).Bytes() << any;
    QTest::newRow("no signature") << QByteArray("TPF1....") << signature;
    QTest::newRow("signature cut") << QByteArray("TP") << signature;
}

// After the throw, `Position()` must not exceed `Size()`, so a failing read never leaves the
// reader's position past its buffer.
void tst_EarlierFiles::hostileValuesEndInAnError()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ReadFn, read);

    Reader reader(bytes);
    QVERIFY_THROWS_EXCEPTION(EEarlierFileError, read(reader));
    QVERIFY(reader.Position() <= reader.Size());
}

// Three root classes, each in its own block with its own file: written properties must read back,
// and unwritten ones take the class's defaults.
void tst_EarlierFiles::rootClassesReadBackWithDefaults()
{
    {
        TEarlierObject root("TQuorvis_302");
        TComponentFileReader reader(Shop302().Bytes());
        reader.Read(root);
        // `SectionsComplete()` is true when the reader got through every section after the root
        // without stopping early.
        QVERIFY(reader.SectionsComplete());
        QCOMPARE(root.objectName, QStringLiteral("Quorvis"));
        QCOMPARE(root.String("CategoryMode"), QStringLiteral("NoCategories"));
        QCOMPARE(root.String("WWWTitle"), QStringLiteral("Rose Garden"));
        QCOMPARE(root.String("FreightMode"), QStringLiteral("FreightPerProduct"));
        QCOMPARE(root.Currency("FPC1"), 25000);
        // Written as the plain integer 12 and read as currency, so scaled by 10000 to 120000.
        QCOMPARE(root.Currency("Max"), 120000);
        QCOMPARE(root.Boolean("LogoBorder"), false);
        QCOMPARE(root.Integer("ThemeVersion"), 300);
        QCOMPARE(root.Stream("MerchantSlogan"), QByteArray("Roses since 1920\r\n"));
        QCOMPARE(root.Stream("Links"), QByteArray(300, 'L'));
        // Absent: the class's defaults.
        QCOMPARE(root.String("ProductLayout"), QStringLiteral("Layout_1"));
        QCOMPARE(root.String("LinksTitle"), QStringLiteral("Additional Links"));
        QCOMPARE(root.String("BackGround"), QStringLiteral("#FFFFFF"));
        QCOMPARE(root.String("aLinkColor"), QStringLiteral("#000000"));
        QCOMPARE(root.Boolean("SmallImageBorder"), true);
        QCOMPARE(root.Currency("FPC2"), 0);
        QVERIFY(root.Stream("TaxationRates").isEmpty());
        TEarlierObject* isp = root.Object("ISP");
        QVERIFY(isp);
        QCOMPARE(isp->String("HostName"), QStringLiteral("ftp.example.net"));
        QCOMPARE(isp->Integer("Port"), 2121);
        QCOMPARE(isp->Integer("ConnectionRetries"), 3);
        QCOMPARE(isp->Integer("ConnectionTimeout"), 30);
        // No section wrote `CurrencyInfo`, yet `Object` is dereferenced directly: the held object
        // exists with its defaults and an empty `CurrencyType`.
        QCOMPARE(root.Object("CurrencyInfo")->String("CurrencyType"), QString());
    }
    {
        // In the 2.04 root, `Port` and `CurrencyType` are root properties, while the 3.02 root
        // keeps `Port` in its `ISP` object.
        W w;
        w.Signature().BeginObject("TQuorvis_204", "Shop")
            .Property("CategoryMode").Ident("Categories")
            .Property("Port").Integer(21)
            .Property("HideProductLayoutBorder").Boolean(true)
            .Property("CurrencyType").String("AUD")
            .End().End();
        w.MemorySection("MerchantBriefDescription", "{\\rtf1 Roses}").ComponentEnd();
        TEarlierObject root("TQuorvis_204");
        TComponentFileReader(w.Bytes()).Read(root);
        QCOMPARE(root.String("CategoryMode"), QStringLiteral("Categories"));
        QCOMPARE(root.Integer("Port"), 21);
        QCOMPARE(root.Boolean("HideProductLayoutBorder"), true);
        QCOMPARE(root.String("CurrencyType"), QStringLiteral("AUD"));
        QCOMPARE(root.Stream("MerchantBriefDescription"), QByteArray("{\\rtf1 Roses}"));
        // An unwritten `WWWTitle` in the 2.04 class defaults to an empty string.
        QCOMPARE(root.String("WWWTitle"), QString());
    }
    {
        // Nested sections: the theme's tree layout inside the theme.
        W w;
        w.Signature().BeginObject("TQuorvis_Tlv", "Shop")
            .Property("SrvFreightDirty").Boolean(false)
            .Property("LeadingPagename").String("home.htm")
            .End().End();
        w.Section("CompanyInfo", "TCompanyInfo").BeginObject("TCompanyInfo", "Company")
            .Property("BusinessName").String("Rose & Co")
            .Property("RegistrationID").String("ABN 1")
            .Property("Country").Integer(13)
            .End().End().ComponentEnd();
        // The `Theme` section holds two nested sections before its own `ComponentEnd`.
        // `LargeImage` then sits back at root level, and the last `ComponentEnd` ends the root's
        // sections.
        w.Section("Theme", "TTheme").BeginObject("TTheme", "Theme")
            .Property("Name").String("Garden")
            .Property("Description.Strings").Lines({"Green", "and calm"})
            .Property("LinkColor").Ident("clWhite")
            .Property("VisitedLinkColor").Ident("clBtnFace")
            .Property("ProductPreviewTextColor").Integer(0x123456)
            .End().End();
        w.Section("TreeLayout", "TTreeLayout").BeginObject("TTreeLayout", "Tree")
            .Property("FontSize").Integer(10)
            .Property("ExpandLevel1").Boolean(true)
            .End().End().ComponentEnd();
        w.Section("OffThemeButton", "TThemeButton").BeginObject("TThemeButton", "Off")
            .Property("Font.Name").String("Arial")
            .Property("Font.Style").Set({"fsBold"})
            .Property("Image.Data").Binary("BM..")
            .Property("Alignment").Ident("taCenter")
            .Property("Angle").Integer(-45)
            .End().End().ComponentEnd();
        w.ComponentEnd();
        w.Section("LargeImage", "TProductImage").BeginObject("TProductImage", "Large")
            .Property("FileFormat").Ident("GIF")
            .Property("Width").Integer(800)
            .End().End().ComponentEnd();
        w.ComponentEnd();
        TEarlierObject root("TQuorvis_Tlv");
        TComponentFileReader reader(w.Bytes());
        reader.Read(root);
        QVERIFY(reader.SectionsComplete());
        QCOMPARE(root.Boolean("SrvFreightDirty"), false);
        QCOMPARE(root.Boolean("SrvTaxationDirty"), true);
        QCOMPARE(root.Boolean("NavAsImage"), true);
        QCOMPARE(root.String("LeadingPagename"), QStringLiteral("home.htm"));
        QCOMPARE(root.Integer("Language"), 3081);
        QCOMPARE(root.Object("CompanyInfo")->String("BusinessName"), QStringLiteral("Rose & Co"));
        QCOMPARE(root.Object("CompanyInfo")->Integer("Country"), 13);
        TEarlierObject* theme = root.Object("Theme");
        QCOMPARE(theme->String("Name"), QStringLiteral("Garden"));
        // A property written as `Description.Strings` is read back as lines under the base name
        // `Description`.
        QCOMPARE(theme->Lines("Description"), (QStringList{"Green", "and calm"}));
        // Colour identifiers become numbers: `clWhite` gives 0xFFFFFF, while the system colour
        // `clBtnFace` leaves the default 0.
        QCOMPARE(theme->Integer("LinkColor"), 0xFFFFFF);
        QCOMPARE(theme->Integer("VisitedLinkColor"), 0);
        QCOMPARE(theme->Integer("ProductPreviewTextColor"), 0x123456);
        QCOMPARE(theme->Object("TreeLayout")->Integer("FontSize"), 10);
        QCOMPARE(theme->Object("TreeLayout")->Boolean("ExpandLevel1"), true);
        QCOMPARE(theme->Object("OffThemeButton")->Integer("Angle"), -45);
        QCOMPARE(root.Object("LargeImage")->String("FileFormat"), QStringLiteral("GIF"));
        QCOMPARE(root.Object("LargeImage")->Integer("Width"), 800);
        // Only `Width` was written, so `Height` keeps its default. `ThumbnailImage` had no section
        // at all and keeps both defaults.
        QCOMPARE(root.Object("LargeImage")->Integer("Height"), 480);
        QCOMPARE(root.Object("ThumbnailImage")->Integer("Width"), 120);
        QCOMPARE(root.Object("ThumbnailImage")->Integer("Height"), 80);
    }
}

// The same bytes fail for one root class and read for another. The error must name `CategoryMode`,
// which the `TQuorvis_Tlv` class does not have.
void tst_EarlierFiles::release302FileFailsAsVyoTolvaneRoot()
{
    TEarlierObject root("TQuorvis_Tlv");
    try {
        TComponentFileReader(Shop302().Bytes()).Read(root);
        QFAIL("a 3.02 file was read as a vyoTolvane root");
    } catch (const EEarlierFileError& error) {
        QVERIFY2(error.Message().contains(QLatin1String("CategoryMode")), qPrintable(error.Message()));
    }
    TEarlierObject as302("TQuorvis_302");
    // There is no check after this read; it passes only because a throw here would fail the test.
    TComponentFileReader(Shop302().Bytes()).Read(as302);
}

// A file that ends right after the root is complete, with no warnings. Every section-backed value
// keeps its default: `Port` 21, an empty host and an empty stream.
void tst_EarlierFiles::fileEndingAfterRootKeepsSectionDefaults()
{
    W w = RootOnly("TQuorvis_302");
    TEarlierObject root("TQuorvis_302");
    TComponentFileReader reader(w.Bytes());
    reader.Read(root);
    QVERIFY(reader.SectionsComplete());
    QVERIFY(reader.Warnings().isEmpty());
    QCOMPARE(root.Object("ISP")->Integer("Port"), 21);
    QCOMPARE(root.Object("ISP")->String("HostName"), QString());
    QVERIFY(root.Stream("MerchantSlogan").isEmpty());
    // `Categories` is the class default; `Shop302` writes `NoCategories`, which this file lacks.
    QCOMPARE(root.String("CategoryMode"), QStringLiteral("Categories"));
}

void tst_EarlierFiles::sectionForMissingPropertyIsSkippedAndNextRead()
{
    W w;
    w.Signature().BeginObject("TQuorvis_302", "Shop").End().End();
    // The 3.02 root has no freight object: read into a throw-away, with a
    // section of its own, then the taxation section is still read.
    w.Section("Freight", "TFreight").BeginObject("TFreight", "Freight")
        .Property("Local").Currency(50000).End().End();
    // A nested section inside the skipped `Freight` section, with `ComponentEnd` calls closing the
    // nested section and then `Freight`, so skipping has to track the nesting.
    w.Section("Nested", "TMetaTags").BeginObject("TMetaTags", "Meta").End().End().ComponentEnd();
    w.ComponentEnd();
    // A memory section for a stream the root does not have is passed over before `Taxation`.
    w.MemorySection("NoSuchStream", "skipped");
    w.Section("Taxation", "TTaxation").BeginObject("TTaxation", "Tax")
        .Property("PPriceIncTax").Boolean(true)
        .Property("DomesticFreightTax").Extended(10.5)
        .End().End().ComponentEnd();
    w.ComponentEnd();

    TEarlierObject root("TQuorvis_302");
    TComponentFileReader reader(w.Bytes());
    reader.Read(root);
    QVERIFY(reader.SectionsComplete());
    // The skipped section leaves no object behind: `Object("Freight")` returns null.
    QCOMPARE(root.Object("Freight"), nullptr);
    QCOMPARE(root.Object("Taxation")->Boolean("PPriceIncTax"), true);
    // An extended value is read through `Float`, giving 10.5.
    QCOMPARE(root.Object("Taxation")->Float("DomesticFreightTax"), 10.5);
}

// An unregistered section class stops section reading without a throw. Everything read before it
// is kept, and one warning names the class.
void tst_EarlierFiles::sectionsReadBeforeAnErrorAreKept()
{
    W w;
    w.Signature().BeginObject("TQuorvis_302", "Shop").Property("WWWTitle").String("Kept").End().End();
    w.Section("ISP", "TISP").BeginObject("TISP", "ISP").Property("Login").String("rose").End().End().ComponentEnd();
    w.MemorySection("MerchantSlogan", "kept");
    w.Section("Spy", "TNotOurs").BeginObject("TNotOurs", "X").End().End().ComponentEnd();
    w.MemorySection("Links", "never read");
    w.ComponentEnd();

    TEarlierObject root("TQuorvis_302");
    TComponentFileReader reader(w.Bytes());
    reader.Read(root);
    QVERIFY(!reader.SectionsComplete());
    QCOMPARE(reader.Warnings().size(), 1);
    QVERIFY2(reader.Warnings().first().contains(QLatin1String("TNotOurs")), qPrintable(reader.Warnings().first()));
    QCOMPARE(root.String("WWWTitle"), QStringLiteral("Kept"));
    QCOMPARE(root.Object("ISP")->String("Login"), QStringLiteral("rose"));
    QCOMPARE(root.Stream("MerchantSlogan"), QByteArray("kept"));
    // `Links` comes after the failing section, so it is never read and stays empty.
    QVERIFY(root.Stream("Links").isEmpty());
}

void tst_EarlierFiles::lastByteAloneIsNotASection()
{
    // One stray byte after the root: no section is read and nothing fails.
    TEarlierObject root("TQuorvis_302");
    // The same `root` is reused by all three readers in this test. Only the final `MerchantSlogan`
    // check depends on what was read into it.
    TComponentFileReader oneByte(RootOnly("TQuorvis_302").Raw("\x06").Bytes());
    oneByte.Read(root);
    QVERIFY(oneByte.SectionsComplete());

    // Two bytes are the start of a section, which then ends too soon.
    TComponentFileReader twoBytes(RootOnly("TQuorvis_302").Raw("\x06\x03").Bytes());
    twoBytes.Read(root);
    QVERIFY(!twoBytes.SectionsComplete());

    // Sections without their end marker stop at the last byte.
    W w = RootOnly("TQuorvis_302");
    // A memory section followed by a single zero byte instead of the writer's `ComponentEnd`.
    w.MemorySection("MerchantSlogan", "x").Raw("\x00");
    TComponentFileReader unended(w.Bytes());
    unended.Read(root);
    QVERIFY(unended.SectionsComplete());
    QCOMPARE(root.Stream("MerchantSlogan"), QByteArray("x"));
}

// Each row writes one property of the given class as the root. `fits` false means `Read` must
// throw, and an invalid `expected` means only a successful read is checked.
void tst_EarlierFiles::propertyValuesMustFitTheirKind_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("string") << "TQuorvis_302" << "WWWTitle" << W().String("a").Bytes() << true << QVariant("a");
    QTest::newRow("integer as string") << "TQuorvis_302" << "WWWTitle" << W().Integer(1).Bytes() << false << QVariant();
    QTest::newRow("integer") << "TISP" << "Port" << W().Integer(70000).Bytes() << true << QVariant(qint64(70000));
    QTest::newRow("string as integer") << "TISP" << "Port" << W().String("21").Bytes() << false << QVariant();
    QTest::newRow("byte") << "TCurrencyInfo" << "CurrencyDcls" << W().Integer(2).Bytes() << true << QVariant(qint64(2));
    // 256 is one past the largest byte value, so it is refused while 2 is accepted.
    QTest::newRow("byte too big") << "TCurrencyInfo" << "CurrencyDcls" << W().Integer(256).Bytes() << false << QVariant();
    QTest::newRow("char") << "TCurrencyInfo" << "DecimalSptr" << W().String(",").Bytes() << true << QVariant(",");
    QTest::newRow("char of two") << "TCurrencyInfo" << "DecimalSptr" << W().String(",,").Bytes() << false << QVariant();
    QTest::newRow("boolean identifier") << "TTaxation" << "PTaxAsPrice" << W().Ident("True").Bytes() << true << QVariant(true);
    QTest::newRow("integer as boolean") << "TTaxation" << "PTaxAsPrice" << W().Integer(1).Bytes() << false << QVariant();
    // Identifiers match in any letter case and are stored in the class's own spelling.
    QTest::newRow("identifier any case") << "TQuorvis_302" << "CategoryMode" << W().Ident("nocategories").Bytes() << true
                                         << QVariant("NoCategories");
    QTest::newRow("unknown identifier") << "TQuorvis_302" << "CategoryMode" << W().Ident("Tree").Bytes() << false << QVariant();
    QTest::newRow("float from integer") << "TPromotion" << "Percentage" << W().Integer(15).Bytes() << true << QVariant(15.0);
    QTest::newRow("float from single") << "TPromotion" << "Percentage" << W().Single(2.5f).Bytes() << true << QVariant(2.5);
    // A NaN float is accepted and stored as 0.0, as in `anyValueReadBack`.
    QTest::newRow("float NaN") << "TPromotion" << "Percentage" << W().ExtendedBits(1, 0x7FFF).Bytes() << true << QVariant(0.0);
    QTest::newRow("date") << "TPromotion" << "Expirydate" << W().Date(40000).Bytes() << true << QVariant(40000.0);
    // Extended values are refused for currency even though integers are accepted for floats.
    QTest::newRow("currency from extended") << "TFreight" << "Local" << W().Extended(1.5).Bytes() << false << QVariant();
    QTest::newRow("colour number") << "TFrame" << "Color" << W().Integer(0xFF, 4).Bytes() << true << QVariant(qint64(0xFF));
    // A system colour, by identifier or by its negative number, is accepted but leaves the default
    // 0.
    QTest::newRow("system colour keeps default") << "TFrame" << "Color" << W().Ident("clWindow").Bytes() << true
                                                 << QVariant(qint64(0));
    QTest::newRow("system colour number keeps default") << "TFrame" << "Color" << W().Integer(-16777201, 4).Bytes() << true
                                                        << QVariant(qint64(0));
    QTest::newRow("list of strings") << "TFrame" << "FrameHTML.Strings" << W().Lines({"<b>", ""}).Bytes() << true
                                     << QVariant(QStringList{"<b>", ""});
    QTest::newRow("list holding a number") << "TFrame" << "FrameHTML.Strings" << W().Tag(1).Integer(1).Tag(0).Bytes()
                                           << false << QVariant();
    // Only the `.Strings` sub-property of a lines property is accepted; `.Text` throws.
    QTest::newRow("other sub-property of a list") << "TFrame" << "FrameHTML.Text" << W().String("a").Bytes() << false
                                                  << QVariant();
    QTest::newRow("memory stream as property") << "TQuorvis_302" << "Links" << W().Binary("x").Bytes() << false << QVariant();
    QTest::newRow("object as property") << "TQuorvis_302" << "ISP" << W().String("x").Bytes() << false << QVariant();
    // A dotted name sets a property of a held object; the value is read back from `ISP`.
    QTest::newRow("property of held object") << "TQuorvis_302" << "ISP.Login" << W().String("me").Bytes() << true
                                             << QVariant("me");
    // `TQuorvis_Tlv` has no `CategoryMode`, the same failure as in
    // `release302FileFailsAsVyoTolvaneRoot`.
    QTest::newRow("unknown property") << "TQuorvis_Tlv" << "CategoryMode" << W().Ident("Categories").Bytes() << false
                                      << QVariant();
    // Font sub-properties are accepted, but nothing is checked after the read.
    QTest::newRow("font accepted") << "TThemeButton" << "Font.Height" << W().Integer(-11).Bytes() << true << QVariant();
    // `AccountName` is kept among `FurtherStrings()` rather than as a plain value, and only
    // strings are accepted there.
    QTest::newRow("further ISP string") << "TISP" << "AccountName" << W().String("acc").Bytes() << true << QVariant("acc");
    QTest::newRow("further ISP number") << "TISP" << "AccountName" << W().Integer(1).Bytes() << false << QVariant();
    QTest::newRow("component name") << "TFreight" << "Name" << W().String("Freight1").Bytes() << true
                                    << QVariant("Freight1");
    QTest::newRow("component tag") << "TFreight" << "Tag" << W().Integer(4).Bytes() << true << QVariant(qint64(4));
}

// Non-root classes such as `TISP` are used as the root here, with the property written straight
// into the root object.
void tst_EarlierFiles::propertyValuesMustFitTheirKind()
{
    QFETCH(QString, className);
    QFETCH(QString, property);
    QFETCH(QByteArray, value);
    QFETCH(bool, fits);
    QFETCH(QVariant, expected);

    W w;
    w.Signature().BeginObject(className, "X").Property(property).Raw(value).End().End();
    TEarlierObject root(className);
    TComponentFileReader reader(w.Bytes());
    if (!fits) {
        QVERIFY_THROWS_EXCEPTION(EEarlierFileError, reader.Read(root));
        return;
    }
    reader.Read(root);
    if (!expected.isValid())
        return;
    QVariant read;
    // Picks where the value lands: the held `ISP` object, the base name of a `.Strings` property,
    // `FurtherStrings()`, or a plain value.
    if (property == QLatin1String("ISP.Login"))
        read = root.Object("ISP")->Value("Login");
    else if (property.endsWith(QLatin1String(".Strings")))
        read = root.Value(property.section('.', 0, 0));
    else if (property == QLatin1String("AccountName"))
        read = root.FurtherStrings().value(property);
    else
        read = root.Value(property);
    if (expected.typeId() == QMetaType::Double)
        QCOMPARE(read.toDouble(), expected.toDouble());
    else
        QCOMPARE(read, expected);
}

// Each row is a damaged or unusual component file. The columns say whether reading the root
// succeeds and whether all sections then read.
void tst_EarlierFiles::hostileComponentFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Whether the root still reads, and whether the sections all do.
    QTest::addColumn<bool>("rootReads");
    QTest::addColumn<bool>("sectionsRead");

    QTest::newRow("no signature") << QByteArray("TPFX") << false << false;
    QTest::newRow("signature only") << QByteArray("TPF0") << false << false;
    QTest::newRow("properties without end") << W().Signature().BeginObject("TQuorvis_302", "X").Bytes() << false << false;
    // `TButton` is not a registered class (see `releaseReadersTellTheMerchant`), so a contained
    // object of it fails the root.
    QTest::newRow("unregistered contained object")
        << W().Signature().BeginObject("TQuorvis_302", "X").End().BeginObject("TButton", "B").End().End().End().Bytes()
        << false << false;
    QTest::newRow("registered contained object")
        << W().Signature().BeginObject("TQuorvis_302", "X").End().BeginObject("TMetaTags", "M").End().End().End().Bytes()
        << true << true;
    // A flags byte with a following integer before the root object is accepted, and the file reads
    // fully.
    QTest::newRow("flags byte with position")
        << W().Signature().Tag(0xF2).Integer(3).BeginObject("TQuorvis_302", "X").End().End().Bytes() << true << true;

    // Each `BeginObject` plus one `End` leaves that object's contained list open. After 40 nested
    // objects, 41 `End` calls close those 40 lists and the root's.
    W deepChildren;
    deepChildren.Signature().BeginObject("TQuorvis_302", "X").End();
    for (int i = 0; i < 40; ++i)
        deepChildren.BeginObject("TMetaTags", "M").End();
    for (int i = 0; i < 41; ++i)
        deepChildren.End();
    QTest::newRow("contained objects past the cap") << deepChildren.Bytes() << false << false;

    // 40 sections, none closed by `ComponentEnd`, so each nests inside the previous one. The root
    // still reads, but sections stop at the cap.
    W deepSections = RootOnly("TQuorvis_302");
    for (int i = 0; i < 40; ++i)
        deepSections.Section("Missing", "TTheme").BeginObject("TTheme", "T").End().End();
    QTest::newRow("sections past the cap") << deepSections.Bytes() << true << false;

    QTest::newRow("section of an unregistered class")
        << RootOnly("TQuorvis_302").Section("ISP", "TEvil").BeginObject("TEvil", "E").End().End().Bytes() << true << false;
    QTest::newRow("memory stream past the end")
        << RootOnly("TQuorvis_302").Section("Links", "TMemoryStream").Integer(1000).Raw("abc").Bytes() << true << false;
    QTest::newRow("memory stream negative")
        << RootOnly("TQuorvis_302").Section("Links", "TMemoryStream").Integer(-1).Raw("abc").Bytes() << true << false;
    // Two integers where a section's name is expected make the sections incomplete but leave the
    // root.
    QTest::newRow("section name not a string") << RootOnly("TQuorvis_302").Integer(5).Integer(5).Bytes() << true << false;
}

// When the root reads, `Read` does not throw; any fault after the root shows only through
// `SectionsComplete()`.
void tst_EarlierFiles::hostileComponentFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, rootReads);
    QFETCH(bool, sectionsRead);

    TEarlierObject root("TQuorvis_302");
    TComponentFileReader reader(bytes);
    if (!rootReads) {
        QVERIFY_THROWS_EXCEPTION(EEarlierFileError, reader.Read(root));
        return;
    }
    reader.Read(root);
    QCOMPARE(reader.SectionsComplete(), sectionsRead);
}

// Reads every prefix of a valid file, from empty to whole. Each cut must either throw or read with
// incomplete sections, and the whole file must read completely.
void tst_EarlierFiles::everyCutOfAValidFileEndsCleanly()
{
    const QByteArray whole = Shop302().Bytes();
    int failed = 0;
    int partial = 0;
    for (int cut = 0; cut <= whole.size(); ++cut) {
        TEarlierObject root("TQuorvis_302");
        TComponentFileReader reader(whole.left(cut));
        try {
            reader.Read(root);
            // Counts cuts that read the root but stopped among the sections.
            partial += reader.SectionsComplete() ? 0 : 1;
        } catch (const EEarlierFileError&) {
            ++failed;
        }
    }
    // Cuts inside the root fail; cuts in the sections keep the root.
    QVERIFY(failed > 0);
    QVERIFY(partial > 0);
    TEarlierObject root("TQuorvis_302");
    TComponentFileReader reader(whole);
    reader.Read(root);
    QVERIFY(reader.SectionsComplete());

    // The catalogue and ISP files have no optional tail: every cut fails.
    const QByteArray catalogue = W::Catalogue(TCatalogueFileReader::Mark203, true).Bytes();
    const QByteArray isp = W::Isp(TCatalogueFileReader::IspMark, "21").Bytes();
    // `<` skips the full length, so only strictly shorter prefixes are read, and each one must
    // throw.
    for (int cut = 0; cut < catalogue.size(); ++cut) {
        TEarlierObject old("TQuorvis_203");
        QVERIFY_THROWS_EXCEPTION(EEarlierFileError, TCatalogueFileReader::ReadCatalogue(catalogue.left(cut), old));
    }
    for (int cut = 0; cut < isp.size(); ++cut) {
        TEarlierObject old("TQuorvis_203");
        QVERIFY_THROWS_EXCEPTION(EEarlierFileError, TCatalogueFileReader::ReadIsp(isp.left(cut), old));
    }
}

// Checks the file-level entry points: their return values, which messages reach the recorder, and
// the class registry.
void tst_EarlierFiles::releaseReadersTellTheMerchant()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TMessageRecorder messages;

    // 3.02 reads the file with its extension replaced, in any letter case,
    // starting from the defaults.
    QVERIFY(Shop302().Save(dir.filePath("Rose.VYO")));
    TEarlierObject shop("TQuorvis_302");
    // A value set before reading must end up empty, showing the read starts from class defaults
    // rather than the object's current values.
    shop.SetValue("Country", "stale");
    QVERIFY(TComponentFileReader::Read302(dir.filePath("Rose.cat"), shop));
    QCOMPARE(shop.String("WWWTitle"), QStringLiteral("Rose Garden"));
    QCOMPARE(shop.String("Country"), QString());
    QVERIFY(messages.shown.isEmpty());

    // The same file as a vyoTolvane root: the merchant is told, and no error escapes.
    TEarlierObject tlv("TQuorvis_Tlv");
    // Where `Read` would throw, `ReadTlv` returns false and records one Information message with
    // the wording checked below.
    QVERIFY(!TComponentFileReader::ReadTlv(dir.filePath("Rose.VYO"), tlv));
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.last().first, TMessenger::Kind::Information);
    QCOMPARE(messages.shown.last().second,
             QStringLiteral("An error occured while opening this catalogue. \r\n\r\nPlease ensure it is the correct version."));

    // A missing or damaged 3.02 file has its own message; 2.04 fails silently.
    QVERIFY(!TComponentFileReader::Read302(dir.filePath("Missing.cat"), shop));
    QCOMPARE(messages.shown.size(), 2);
    QCOMPARE(messages.shown.last().second,
             QStringLiteral("An error occured while opening this catalogue. \r\n\r\nPlease ensure that the catalogue is the "
                            "correct version."));
    TEarlierObject old("TQuorvis_204");
    // `Read204` of the 3.02 file returns true. Below, a file truncated to 20 bytes and a missing
    // file both return false without adding a message, so the count stays 2.
    QVERIFY(TComponentFileReader::Read204(dir.filePath("Rose.VYO"), old));
    QVERIFY(Shop302().Save(dir.filePath("Cut.cat")));
    QFile cut(dir.filePath("Cut.cat"));
    QVERIFY(cut.resize(20));
    QVERIFY(!TComponentFileReader::Read204(dir.filePath("Cut.cat"), old));
    QVERIFY(!TComponentFileReader::Read204(dir.filePath("Missing.cat"), old));
    QCOMPARE(messages.shown.size(), 2);

    // Every class a file can name is registered, and only those.
    QCOMPARE(TEarlierClasses::All().size(), 22);
    QVERIFY(TEarlierClasses::Find("tisp"));
    QVERIFY(TEarlierClasses::Find("TQuorvis_201"));
    QVERIFY_THROWS_EXCEPTION(EEarlierFileError, TEarlierObject("TButton"));
}

// The two catalogue marks, each read into the root class of the same release.
void tst_EarlierFiles::catalogueFilesReadBack_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<qint64>("mark");

    QTest::newRow("2.01") << "TQuorvis_201" << TCatalogueFileReader::Mark201;
    QTest::newRow("2.03") << "TQuorvis_203" << TCatalogueFileReader::Mark203;
}

void tst_EarlierFiles::catalogueFilesReadBack()
{
    QFETCH(QString, className);
    QFETCH(qint64, mark);

    QTemporaryDir dir;
    TMessageRecorder messages;
    // Only the 2.03 catalogue is written with blocks, which decides below whether
    // `MerchantBriefDescription` is a stream or a string.
    const bool blocks = mark == TCatalogueFileReader::Mark203;
    QVERIFY(W::Catalogue(mark, blocks).Save(dir.filePath("shop.cat")));
    // The ISP file differs from the catalogue's name in letter case and its port has a leading
    // space. The test expects it found beside `shop.cat` and the port read as 2121.
    QVERIFY(W::Isp(TCatalogueFileReader::IspMark, " 2121").Save(dir.filePath("SHOP.ipd")));

    TEarlierObject root(className);
    TCatalogueFileReader::Read(dir.filePath("shop.cat"), root);
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(root.String("CategoryMode"), QStringLiteral("NoCategories"));
    QCOMPARE(root.String("WWWTitle"), QStringLiteral("Rose Garden"));
    QCOMPARE(root.String("MerchantLogo"), QStringLiteral("logo.gif"));
    if (blocks)
        QCOMPARE(root.Stream("MerchantBriefDescription"), QByteArray("Brief\r\nline two"));
    else
        QCOMPARE(root.String("MerchantBriefDescription"), QStringLiteral("Brief\r\nline two"));
    QCOMPARE(root.String("FreightMode"), QStringLiteral("FreightPerProduct"));
    QCOMPARE(root.Currency("FPC1"), 25000);
    QCOMPARE(root.Currency("FPC2"), 30000);
    // Currency values are stored scaled, so 1000000 here is read as it is stored.
    QCOMPARE(root.Currency("Max"), 1000000);
    QCOMPARE(root.String("Country"), QStringLiteral("Australia"));
    QCOMPARE(root.String("CurrentTheme"), QStringLiteral("Garden"));
    QCOMPARE(root.Integer("ThemeVersion"), 2);
    QCOMPARE(root.Boolean("LargeImageBorder"), true);
    QCOMPARE(root.Boolean("SmallImageBorder"), false);
    QCOMPARE(root.String("aLinkColor"), QStringLiteral("#FF0000"));
    QCOMPARE(root.Boolean("DetailedProductPage"), false);
    QCOMPARE(root.String("MetaKeyWords"), QStringLiteral("roses;garden;plants;seeds"));
    QCOMPARE(root.String("HostLogin"), QStringLiteral("rose"));
    QCOMPARE(root.String("Host"), QStringLiteral("ftp.example.net"));
    QCOMPARE(root.Integer("Port"), 2121);
    QCOMPARE(root.String("Homepage"), QStringLiteral("http://www.example.net/"));
}

// Overwrites one currency field in a 2.01 catalogue with a string: the field reads as 0 and the
// fields after it still read.
void tst_EarlierFiles::unreadableCurrencyLeavesZero()
{
    QByteArray bytes = W::Catalogue(TCatalogueFileReader::Mark201, false).Bytes();
    // FPC2 is the integer 3 (tag 2); a string in its place is passed over.
    const QByteArray fpc = W().Boolean(true).Currency(25000).Integer(3).Bytes();
    // The three values written in a row locate the currency fields; `at` must be past the start of
    // the file.
    const qsizetype at = bytes.indexOf(fpc);
    QVERIFY(at > 0);
    // The last two bytes of the match are the tag-2 integer 3 for `FPC2`, a tag byte plus one
    // byte. They are replaced by a string, so the reader finds the wrong kind there.
    bytes.replace(at + fpc.size() - 2, 2, W().String("n/a").Bytes());
    TEarlierObject root("TQuorvis_201");
    TCatalogueFileReader::ReadCatalogue(bytes, root);
    QCOMPARE(root.Currency("FPC1"), 25000);
    QCOMPARE(root.Currency("FPC2"), 0);
    QCOMPARE(root.Currency("Max"), 1000000);
    QCOMPARE(root.String("Country"), QStringLiteral("Australia"));
}

// `boxes` lists the language string ids of the error boxes expected, in order. `error` is the id
// expected in the thrown message, and 0 means the reader's own reading error.
void tst_EarlierFiles::catalogueFaultsShowTheirBoxes_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<QByteArray>("isp");
    QTest::addColumn<QList<int>>("boxes");
    // The language string of the error passed on; 0 for a reading error of its own.
    QTest::addColumn<int>("error");

    const QByteArray c201 = W::Catalogue(TCatalogueFileReader::Mark201, false).Bytes();
    const QByteArray c203 = W::Catalogue(TCatalogueFileReader::Mark203, true).Bytes();
    const QByteArray isp = W::Isp(TCatalogueFileReader::IspMark, "21").Bytes();

    // A catalogue whose mark belongs to the other release shows two boxes and passes on a third
    // message, in both directions.
    QTest::newRow("2.03 read as 2.01") << "TQuorvis_201" << c203 << isp << QList<int>{6000, 6001} << 6002;
    QTest::newRow("2.01 read as 2.03") << "TQuorvis_203" << c201 << isp << QList<int>{6000, 6001} << 6002;
    QTest::newRow("catalogue signature") << "TQuorvis_201" << QByteArray("XPF0") << isp << QList<int>{6001} << 0;
    QTest::newRow("catalogue mark cut") << "TQuorvis_201" << QByteArray("TPF0\x04\x65") << isp << QList<int>{6001} << 0;
    QTest::newRow("catalogue cut") << "TQuorvis_201" << c201.left(c201.size() / 2) << isp << QList<int>{6001} << 0;
    QTest::newRow("isp mark") << "TQuorvis_201" << c201 << W::Isp(17251, "21").Bytes() << QList<int>{6003, 6004}
                              << 6005;
    QTest::newRow("isp signature") << "TQuorvis_201" << c201 << QByteArray("TPF") << QList<int>{6004} << 0;
    QTest::newRow("isp cut") << "TQuorvis_201" << c201 << isp.left(isp.size() - 3) << QList<int>{6004} << 0;
    // A port that is not a number throws with the port text substituted into the message, and
    // shows no box.
    QTest::newRow("port not a number") << "TQuorvis_201" << c201 << W::Isp(TCatalogueFileReader::IspMark, "ftp").Bytes()
                                       << QList<int>{} << 6025;
    // A missing file shows no box but still throws.
    QTest::newRow("isp missing") << "TQuorvis_201" << c201 << QByteArray() << QList<int>{} << 6022;
    QTest::newRow("catalogue missing") << "TQuorvis_201" << QByteArray() << isp << QList<int>{} << 6022;
}

// Each row must end in a throw. The boxes shown and the message passed on are then compared with
// the language strings for the row.
void tst_EarlierFiles::catalogueFaultsShowTheirBoxes()
{
    QFETCH(QString, className);
    QFETCH(QByteArray, catalogue);
    QFETCH(QByteArray, isp);
    QFETCH(QList<int>, boxes);
    QFETCH(int, error);

    QTemporaryDir dir;
    // Empty bytes mean no file is written, which is how the missing-file rows arise.
    if (!catalogue.isEmpty())
        QVERIFY(W().Raw(catalogue).Save(dir.filePath("shop.cat")));
    if (!isp.isEmpty())
        QVERIFY(W().Raw(isp).Save(dir.filePath("shop.IPD")));
    TMessageRecorder messages;
    TEarlierObject root(className);
    QString passedOn;
    try {
        TCatalogueFileReader::Read(dir.filePath("shop.cat"), root);
    } catch (const EEarlierFileError& e) {
        passedOn = e.Message();
    }
    QVERIFY(!passedOn.isEmpty());
    QStringList shown;
    for (const auto& message : messages.shown) {
        // Every box shown by the catalogue reader is of the Error kind.
        QCOMPARE(message.first, TMessenger::Kind::Error);
        shown.append(message.second);
    }
    QStringList expected;
    for (int box : boxes)
        expected.append(LangStr(box));
    QCOMPARE(shown, expected);
    // Messages 6002 and 6005 must match exactly and 6025 after substituting "ftp". The rest are
    // compared only on their first eight characters, so text after that may vary.
    if (error == 6002 || error == 6005)
        QCOMPARE(passedOn, LangStr(error));
    else if (error == 6025)
        QCOMPARE(passedOn, LangStr(error).arg(QStringLiteral("ftp")));
    else if (error != 0)
        QVERIFY2(passedOn.startsWith(LangStr(error).left(8)), qPrintable(passedOn));
    else
        QVERIFY2(passedOn.startsWith(LangStr(6011).left(8)), qPrintable(passedOn));
}

namespace {

// Shared fixtures for saved tables and products files. The cells include CRLF, a tab, a backslash,
// "@" and an empty string.
const QStringList TableColumns{"Category", "Product ID", "Product Name", "Price", "BriefDescription"};
const QList<QStringList> TableRows{{"Roses", "R1", "Red Rose", "12.50", "Deep red\r\nscented"},
                                   {"Roses", "R2", "Tab\there", "3", "back\\slash @ 1"},
                                   {"Tulips", "T1", "@", "0.5", ""}};

} // namespace

// Both generations, lone LF or CR line ends, and a file without its record count must all load to
// the same table.
void tst_EarlierFiles::savedTablesLoad_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("generation 1") << W::SavedTable(1, TableColumns, TableRows);
    QTest::newRow("generation 2") << W::SavedTable(2, TableColumns, TableRows);
    QTest::newRow("lone LF") << W::SavedTable(2, TableColumns, TableRows).replace("\r\n", "\n");
    QTest::newRow("lone CR") << W::SavedTable(1, TableColumns, TableRows).replace("\r\n", "\r");
    QTest::newRow("without a record count") << W::SavedTable(1, TableColumns, TableRows).replace("Records=3\r\n", "");
}

void tst_EarlierFiles::savedTablesLoad()
{
    QFETCH(QByteArray, bytes);

    // `Cell` looks up columns ignoring letter case ("product name"), and an unknown column gives
    // an empty string.
    const TEarlierTable table = TSavedTableLoader::Load(bytes);
    QCOMPARE(table.columns, TableColumns);
    QCOMPARE(table.rows, TableRows);
    QCOMPARE(table.Cell(0, "product name"), QStringLiteral("Red Rose"));
    QCOMPARE(table.Cell(0, "Tax"), QString());
}

// Each row damages a valid saved table in one place; `Load` must refuse it.
void tst_EarlierFiles::damagedSavedTablesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray good = W::SavedTable(2, TableColumns, TableRows);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no section") << QByteArray("Version=1\r\n");
    QTest::newRow("no version") << QByteArray(good).replace("Version=2\r\n", "");
    QTest::newRow("version 3") << QByteArray(good).replace("Version=2", "Version=3");
    QTest::newRow("no data") << QByteArray("[INFO]\r\nVersion=1\r\n[FIELD]\r\nA=String\r\n");
    QTest::newRow("no columns") << QByteArray("[INFO]\r\nVersion=1\r\n[DATA]\r\nx\r\n");
    // Removing one tab-led cell leaves a record short of a column.
    QTest::newRow("cell missing") << QByteArray(good).replace("\tRed Rose", "");
    QTest::newRow("bad escape") << QByteArray(good).replace("Red Rose", "Red\\qRose");
    QTest::newRow("escape at end") << QByteArray(good).replace("\t12.50", "\t12.50\\");
    QTest::newRow("memo missing") << QByteArray(good).replace("0=Deep", "9=Deep");
    QTest::newRow("unknown section") << QByteArray(good).replace("[INDEX]", "[OTHER]");
    // A generation 2 table relabelled as generation 1 is refused, as the row name says.
    QTest::newRow("blob in generation 1") << QByteArray(good).replace("Version=2", "Version=1");
    const QByteArray first = W::SavedTable(1, TableColumns, TableRows);
    // Cutting before the last record's text leaves the count at 3 with only 2 records present.
    QTest::newRow("last record cut off") << first.left(first.lastIndexOf("Tulips"));
    QTest::newRow("record count not a number") << QByteArray(first).replace("Records=3", "Records=x");
}

void tst_EarlierFiles::damagedSavedTablesAreRefused()
{
    QFETCH(QByteArray, bytes);

    // `Load` throws on damage, while `LoadOrEmpty` returns an empty table with no columns for the
    // same bytes.
    QVERIFY_THROWS_EXCEPTION(EEarlierFileError, TSavedTableLoader::Load(bytes));
    const TEarlierTable empty = TSavedTableLoader::LoadOrEmpty(bytes);
    QVERIFY(empty.IsEmpty());
    QVERIFY(empty.columns.isEmpty());
}

// Each products mark is paired with the saved-table generation written inside it.
void tst_EarlierFiles::productsFilesReadBack_data()
{
    QTest::addColumn<qint64>("mark");
    QTest::addColumn<int>("version");

    QTest::newRow("29523") << TProductsFileReader::Mark203 << 1;
    QTest::newRow("29524") << TProductsFileReader::Mark302 << 2;
}

void tst_EarlierFiles::productsFilesReadBack()
{
    QFETCH(qint64, mark);
    QFETCH(int, version);

    QTemporaryDir dir;
    TMessageRecorder messages;
    // The bytes are saved as `Shop.Dat` while `Read` is given `Shop.vyo`; the test expects the
    // reader to find the `.Dat` file.
    QVERIFY(W::Products(mark, W::SavedTable(version, TableColumns, TableRows)).Save(dir.filePath("Shop.Dat")));
    const TProductsFileReader::TResult result = TProductsFileReader::Read(dir.filePath("Shop.vyo"), mark);
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(result.warnings.isEmpty());
    QCOMPARE(result.products.columns, TableColumns);
    QCOMPARE(result.products.rows, TableRows);
}

// `boxes` are the ids of messages shown. `error` is the id of the thrown message, or 0 when
// reading goes on. `products` is the row count expected.
void tst_EarlierFiles::productsFileFaults_data()
{
    QTest::addColumn<qint64>("mark");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("boxes");
    // The error passed on, 0 for none (the reading goes on).
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("products");

    const QByteArray table = W::SavedTable(1, TableColumns, TableRows);
    const QList<QStringList> records{{"Roses", "R1", "Red Rose", "12.50"}, {"Roses", "R2", "White Rose", "9"}};
    QTest::newRow("2.01 read back") << TProductsFileReader::Mark201 << W::Products201(records, 2).Bytes()
                                    << QList<int>{} << 0 << 2;
    // Four records under a category count of 1 are all read; `productsFileFaults` expects one
    // warning for the mismatch.
    QTest::newRow("2.01 more products than its category count")
        << TProductsFileReader::Mark201 << W::Products201(records + records, 1).Bytes() << QList<int>{} << 0 << 4;
    QTest::newRow("2.01 wrong mark") << TProductsFileReader::Mark201
                                     << W::Products(TProductsFileReader::Mark203, table).Bytes() << QList<int>{6000}
                                     << 6006 << 0;
    QTest::newRow("2.01 no signature") << TProductsFileReader::Mark201 << QByteArray("TPF") << QList<int>{} << 6006 << 0;
    QTest::newRow("2.01 record cut") << TProductsFileReader::Mark201 << W::Products201(records, 2).Bytes().chopped(3)
                                     << QList<int>{} << 6011 << 0;
    // A count of 0x7FFFFFFF with almost no data following throws the reader's own reading error
    // instead of allocating rows.
    QTest::newRow("2.01 huge count") << TProductsFileReader::Mark201
                                     << W().Signature().Integer(29522).Integer(0x7FFFFFFF).Integer(1).Bytes()
                                     << QList<int>{} << 6011 << 0;
    QTest::newRow("saved wrong mark") << TProductsFileReader::Mark302
                                      << W::Products(TProductsFileReader::Mark203, table).Bytes()
                                      << QList<int>{6000, 6001} << 6001 << 0;
    // A damaged table block shows one box but does not throw, and it yields no products.
    QTest::newRow("damaged block") << TProductsFileReader::Mark203
                                   << W::Products(TProductsFileReader::Mark203, table.left(table.size() - 20)).Bytes()
                                   << QList<int>{6008} << 0 << 0;
    QTest::newRow("block past the end") << TProductsFileReader::Mark203
                                        << W::Products(TProductsFileReader::Mark203, table).Bytes().chopped(5)
                                        << QList<int>{6008} << 0 << 0;
    // A negative category detail length shows two boxes and still reads on.
    QTest::newRow("negative category details")
        << TProductsFileReader::Mark203
        << W().Signature().Integer(29523).Integer(1).String("Roses").Integer(1).Integer(0).Integer(-7).Bytes()
        << QList<int>{6007, 6008} << 0 << 0;
    // A category count larger than the file shows one box, yet the table's 3 rows are still read.
    QTest::newRow("category count past the file")
        << TProductsFileReader::Mark302 << W().Signature().Integer(29524).Integer(100000).Block(table).Bytes()
        << QList<int>{6007} << 0 << 3;
}

// Collects any thrown message and the boxes shown, then compares both with the row.
void tst_EarlierFiles::productsFileFaults()
{
    QFETCH(qint64, mark);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, boxes);
    QFETCH(int, error);
    QFETCH(int, products);

    TMessageRecorder messages;
    QString passedOn;
    // Stays default-constructed when `ReadBytes` throws, so throwing rows expect 0 rows.
    TProductsFileReader::TResult result;
    try {
        result = TProductsFileReader::ReadBytes(bytes, mark);
    } catch (const EEarlierFileError& e) {
        passedOn = e.Message();
    }
    QStringList expected;
    for (int box : boxes)
        expected.append(LangStr(box));
    QStringList shown;
    for (const auto& message : messages.shown)
        shown.append(message.second);
    QCOMPARE(shown, expected);
    if (error == 0)
        QVERIFY2(passedOn.isEmpty(), qPrintable(passedOn));
    else if (error == 6011)
        QVERIFY2(passedOn.startsWith(LangStr(6011).left(8)), qPrintable(passedOn));
    else
        QCOMPARE(passedOn, LangStr(error));
    QCOMPARE(result.products.rows.size(), products);
    // For readable 2.01 files, cells are checked by column name. There are no warnings when
    // exactly 2 products were written, and one otherwise.
    if (mark == TProductsFileReader::Mark201 && error == 0) {
        QCOMPARE(result.products.Cell(1, "Product Name"), QStringLiteral("White Rose"));
        QCOMPARE(result.products.Cell(0, "Price"), QStringLiteral("12.50"));
        QCOMPARE(result.warnings.size(), products == 2 ? 0 : 1);
    }
    // When reading went on after boxes, each box must also appear as one warning in the result.
    if (!boxes.isEmpty() && error == 0)
        QCOMPARE(result.warnings.size(), boxes.size());
}

// Reads every strict prefix of a products file for two marks. Each must either throw or return no
// more rows than the 3 written.
void tst_EarlierFiles::everyCutOfAProductsFileEndsCleanly()
{
    TMessageRecorder messages;
    const QList<QByteArray> files{
        W::Products(TProductsFileReader::Mark302, W::SavedTable(2, TableColumns, TableRows)).Bytes(),
        W::Products201({{"Roses", "R1", "Red Rose", "12.50"}}, 1).Bytes()};
    const QList<qint64> marks{TProductsFileReader::Mark302, TProductsFileReader::Mark201};
    for (int f = 0; f < files.size(); ++f) {
        for (int cut = 0; cut < files[f].size(); ++cut) {
            try {
                const TProductsFileReader::TResult result = TProductsFileReader::ReadBytes(files[f].left(cut), marks[f]);
                QVERIFY(result.products.rows.size() <= 3);
            } catch (const EEarlierFileError&) {
            }
        }
    }
}

// Runs the suite without a GUI application object.
QTEST_GUILESS_MAIN(tst_EarlierFiles)
#include "tst_EarlierFiles.moc"
