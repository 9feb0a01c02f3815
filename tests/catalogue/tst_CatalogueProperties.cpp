/*
 * Checks the catalogue's record-class registry: looking classes and properties up by name, the
 * import and export field lists, and writing properties by name, saving, and reading them back.
 * init builds a new TTestStore for each test function and cleanup drops it. NewRecord makes one
 * record through the app, and RereadOnlyRecord reads item 0 of a second collection opened over the
 * same table. That read-back depends on the test having saved just that one record. The
 * data-driven tests run over every registered property, or over text inputs where an invalid
 * expected value means the write must throw.
 */
#include "TAdditionalPages.h"
#include "TCatalogueRecordClasses.h"
#include "TCategories.h"
#include "TProductFiles.h"
#include "TProducts.h"
#include "TRecordClasses.h"
#include "TTestStore.h"

namespace {

// roundTripByName_data lists only classes that have properties. NewRecord and RereadOnlyRecord
// handle four of these names, so any other class given properties needs a branch in both.
const QStringList CatalogueClasses{"TCategory", "TProduct", "TProductFile", "TCustomField", "TProductCustomField",
                                   "TAdditionalPage"};

// Gives one sample value per type, for writable properties only. The string mixes accents, quotes,
// an apostrophe, a CJK character and a trailing space, and ends with the property name so each
// property stores a different text. DateTime and Collection return an invalid QVariant, which
// roundTripByName rejects for any writable property of those types.
QVariant SampleValue(TPropertyType type, const QString& property)
{
    switch (type) {
    case TPropertyType::Unsigned:
        return qint64(4242);
    case TPropertyType::Integer:
        return qint64(-37);
    case TPropertyType::String:
        return QStringLiteral("Çà \"va\" l'été 花 ") + property;
    case TPropertyType::Currency:
        return QVariant::fromValue(*TMoney::Parse(QStringLiteral("1234.5678")));
    case TPropertyType::Float:
        return 2.375;
    case TPropertyType::Boolean:
        return true;
    case TPropertyType::DateTime:
    case TPropertyType::Collection:
        break;
    }
    return QVariant();
}

// The Qt type a property of each type reads as.
int ReadTypeOf(TPropertyType type)
{
    // Unsigned and Integer both read as qint64, so a sample written as qint64 compares equal on
    // reread.
    switch (type) {
    case TPropertyType::Unsigned:
    case TPropertyType::Integer:
        return QMetaType::LongLong;
    case TPropertyType::String:
        return QMetaType::QString;
    case TPropertyType::Currency:
        return qMetaTypeId<TMoney>();
    case TPropertyType::Float:
        return QMetaType::Double;
    case TPropertyType::Boolean:
        return QMetaType::Bool;
    case TPropertyType::DateTime:
        return QMetaType::QDateTime;
    case TPropertyType::Collection:
        return qMetaTypeId<TCollection*>();
    }
    return QMetaType::UnknownType;
}

} // namespace

// Each slot runs between init and cleanup, so each gets its own store.
class tst_CatalogueProperties : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void classesAreFoundByName();
    void fieldListsNameWritableAndReadableProperties();
    void roundTripByName_data();
    void roundTripByName();
    void textWrittenByName_data();
    void textWrittenByName();

private:
    TRef<TItem> NewRecord(const QString& className);
    TRef<TItem> RereadOnlyRecord(const QString& className);

    TTestEnvironment m_env;
    std::unique_ptr<TTestStore> m_store;
};

void tst_CatalogueProperties::init()
{
    m_store = std::make_unique<TTestStore>(m_env);
    QVERIFY(m_store->App().IsOpen());
}

void tst_CatalogueProperties::cleanup()
{
    m_store.reset();
}

// Returns a null ref for a name it does not handle. TProductFile has no collection on the app
// here, so one is built over the shared ProductFiles table.
TRef<TItem> tst_CatalogueProperties::NewRecord(const QString& className)
{
    TApp& app = m_store->App();
    if (className == u"TCategory")
        return app.Categories()->NewCategory();
    if (className == u"TProduct")
        return app.Products()->NewProduct();
    if (className == u"TProductFile") {
        TRef<TProductFiles> files(new TProductFiles(app.OpenSharedTable(QStringLiteral("ProductFiles")), 7));
        return files->NewProductFile();
    }
    if (className == u"TAdditionalPage")
        return app.AdditionalPages()->NewPage();
    return TRef<TItem>();
}

// The record read back through a collection of its own over a fresh table.
TRef<TItem> tst_CatalogueProperties::RereadOnlyRecord(const QString& className)
{
    TApp& app = m_store->App();
    // A fresh collection is used so the value comes from the table and not from the object that
    // was saved; roundTripByName checks that the two objects differ.
    if (className == u"TCategory")
        return TRef<TCollectionOf<TCategory>>(new TCollectionOf<TCategory>(app.OpenSharedTable(QStringLiteral("Categories"))))->Items(0);
    if (className == u"TProduct")
        return TRef<TCollectionOf<TProduct>>(new TCollectionOf<TProduct>(app.OpenSharedTable(QStringLiteral("Products"))))->Items(0);
    if (className == u"TProductFile")
        return TRef<TCollectionOf<TProductFile>>(new TCollectionOf<TProductFile>(app.OpenSharedTable(QStringLiteral("ProductFiles"))))->Items(0);
    if (className == u"TAdditionalPage")
        return TRef<TCollectionOf<TAdditionalPage>>(
                   new TCollectionOf<TAdditionalPage>(app.OpenSharedTable(QStringLiteral("AdditionalPages"))))
            ->Items(0);
    return TRef<TItem>();
}

void tst_CatalogueProperties::classesAreFoundByName()
{
    for (const QString& name : CatalogueClasses) {
        // Looking up the lowercased name must still succeed while c->name keeps its registered
        // case, so Find ignores case.
        const TRecordClass* c = TRecordClasses::Find(name.toLower());
        QVERIFY2(c, qPrintable(name));
        QCOMPARE(c->name, name);
        QVERIFY(c->properties);
    }
    QVERIFY(!TRecordClasses::Find(QStringLiteral("TNoSuchRecord")));
    QCOMPARE(TRecordClasses::Find(QStringLiteral("TProduct"))->properties->Names(),
             QStringList({"ID", "CategoryID", "Name", "Code", "Cost", "ShortDescription", "LongDescription", "FreightMode",
                          "PerUnitWeight", "PerUnitShippingCharge1", "PerUnitShippingCharge2", "PerUnitShippingCharge3",
                          "UseColor", "UseSize", "Enabled", "DetPage", "LargeImage", "Thumbnail", "ProductFiles",
                          "CustomFields", "AvailableCustomFields"}));
    // Property lookup also ignores case and returns the registered spelling, here "Thumbnail" for
    // "ThumbNail".
    QCOMPARE(TRecordClasses::FindProperty(QStringLiteral("TProduct"), QStringLiteral("ThumbNail"))->name, QStringLiteral("Thumbnail"));
    QCOMPARE(TRecordClasses::FindProperty(QStringLiteral("TCategory"), QStringLiteral("order"))->type, TPropertyType::Integer);
    // TCustomField has no Name property, so FindProperty returns null rather than throwing.
    QVERIFY(!TRecordClasses::FindProperty(QStringLiteral("TCustomField"), QStringLiteral("Name")));
    // Registering again replaces, never duplicates.
    const int count = TRecordClasses::Names().size();
    RegisterCatalogueRecordClasses();
    QCOMPARE(TRecordClasses::Names().size(), count);
}

void tst_CatalogueProperties::fieldListsNameWritableAndReadableProperties()
{
    const TRecordClass* product = TRecordClasses::Find(QStringLiteral("TProduct"));
    const TRecordClass* category = TRecordClasses::Find(QStringLiteral("TCategory"));
    // The list starts with a stale marked entry. The size and first-entry checks below show that
    // getImportFields replaces the contents rather than appending.
    TFieldList list{{QStringLiteral("left over"), 1}};
    product->getImportFields(list);
    QCOMPARE(list.size(), 17);
    QCOMPARE(list.first(), (TFieldListEntry{QStringLiteral("CategoryID"), 0}));
    // The import list spells it "ThumbNail" while the property is "Thumbnail"; the loop below
    // relies on properties->Find ignoring case.
    QCOMPARE(list.last(), (TFieldListEntry{QStringLiteral("ThumbNail"), 0}));
    QStringList marked;
    for (const TFieldListEntry& e : list)
        if (e.mark == 1)
            marked.append(e.name);
    // Of the 17 product import fields, only Name and Code carry mark 1.
    QCOMPARE(marked, QStringList({"Name", "Code"}));
    // Unlike the product list, the category import list begins with ID.
    QCOMPARE(category->ImportFields(), (TFieldList{{"ID", 0}, {"ParentID", 0}, {"Name", 1}, {"Description", 0}, {"Order", 0}}));
    QCOMPARE(product->ExportFields().size(), 16);
    QCOMPARE(category->ExportFields().size(), 7);

    // Every import field must name a writable property, and every export field a readable,
    // unmarked one.
    for (const TRecordClass* c : {product, category}) {
        for (const TFieldListEntry& e : c->ImportFields())
            QVERIFY2(c->properties->Find(e.name) && c->properties->Find(e.name)->CanWrite(), qPrintable(c->name + u'.' + e.name));
        for (const TFieldListEntry& e : c->ExportFields()) {
            QVERIFY2(c->properties->Find(e.name) && c->properties->Find(e.name)->CanRead(), qPrintable(c->name + u'.' + e.name));
            QCOMPARE(e.mark, 0);
        }
    }
}

void tst_CatalogueProperties::roundTripByName_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("property");
    int rows = 0;
    for (const QString& name : CatalogueClasses) {
        const TRecordClass* c = TRecordClasses::Find(name);
        QVERIFY(c);
        for (const TPropertyInfo& p : c->properties->Properties()) {
            QTest::addRow("%s.%s", qPrintable(name), qPrintable(p.name)) << name << p.name;
            ++rows;
        }
    }
    // Per-class property counts of 7, 21, 8 and 8. Adding or removing a registered property
    // changes this total.
    QCOMPARE(rows, 7 + 21 + 8 + 8);
}

void tst_CatalogueProperties::roundTripByName()
{
    QFETCH(QString, className);
    QFETCH(QString, property);
    const TPropertyInfo* info = TRecordClasses::FindProperty(className, property);
    QVERIFY(info);
    QVERIFY(info->CanRead());

    TRef<TItem> item = NewRecord(className);
    QVERIFY(item);
    QVariant written;
    if (info->CanWrite()) {
        written = SampleValue(info->type, property);
        QVERIFY(written.isValid());
        // Writing with the uppercased name exercises case-insensitive lookup on SetProperty as
        // well.
        item->SetProperty(property.toUpper(), written);
    }
    // Taken before Save so a read-only identifier can be checked on the unsaved object too.
    const QVariant before = item->GetProperty(property);
    item->Save();

    TRef<TItem> reread = RereadOnlyRecord(className);
    QVERIFY(reread.get() != item.get());
    const QVariant read = reread->GetProperty(property);
    QCOMPARE(read.typeId(), ReadTypeOf(info->type));
    if (info->type == TPropertyType::Collection) {
        QVERIFY(read.value<TCollection*>());
        return;
    }
    // Only identifiers are read-only here. The first record in the fresh table gets 1, both before
    // and after saving.
    if (!info->CanWrite()) {
        // Identifiers are issued by the new-record operation.
        QCOMPARE(read.toLongLong(), 1LL);
        QCOMPARE(before.toLongLong(), 1LL);
        return;
    }
    switch (info->type) {
    case TPropertyType::Currency:
        // Money is compared by its integer units, so two values with the same amount match
        // regardless of how TMoney compares.
        QCOMPARE(read.value<TMoney>().Units(), written.value<TMoney>().Units());
        break;
    case TPropertyType::Float:
        // 2.375 is exact in binary, so a plain equality check holds after storage.
        QCOMPARE(read.toDouble(), written.toDouble());
        break;
    default:
        QCOMPARE(read, written);
    }
}

void tst_CatalogueProperties::textWrittenByName_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected"); // invalid: the text is refused

    // "12.50" becomes 125000 units and "0.0725" becomes 725, so one unit is a ten-thousandth.
    QTest::newRow("price") << "TProduct" << "Cost" << "12.50" << QVariant::fromValue(TMoney::FromUnits(125000));
    QTest::newRow("price with more decimals") << "TProduct" << "PerUnitShippingCharge2" << "0.0725"
                                              << QVariant::fromValue(TMoney::FromUnits(725));
    QTest::newRow("weight") << "TProduct" << "PerUnitWeight" << "1.25" << QVariant(1.25);
    QTest::newRow("yes") << "TProduct" << "Enabled" << "Yes" << QVariant(true);
    QTest::newRow("false") << "TProduct" << "UseSize" << "false" << QVariant(false);
    // Both the lowercase property name and the spaces around the number must be accepted.
    QTest::newRow("category") << "TProduct" << "categoryid" << " 17 " << QVariant(qint64(17));
    QTest::newRow("thumbnail as the lists spell it") << "TProduct" << "ThumbNail" << "thumbs/a.jpg"
                                                     << QVariant(QStringLiteral("thumbs/a.jpg"));
    // Blank text for an identifier stores 0.
    QTest::newRow("blank parent") << "TCategory" << "ParentID" << "" << QVariant(qint64(0));
    QTest::newRow("order") << "TCategory" << "Order" << "-3" << QVariant(qint64(-3));
    QTest::newRow("price that is not money") << "TProduct" << "Cost" << "a lot" << QVariant();
    QTest::newRow("identifier that is not a number") << "TCategory" << "ParentID" << "top" << QVariant();
    // Identifiers refuse negatives even though Integer properties such as Order accept "-3".
    QTest::newRow("negative identifier") << "TProduct" << "CategoryID" << "-2" << QVariant();
    // Read-only and unknown properties both throw, like unparsable text.
    QTest::newRow("read-only identifier") << "TProduct" << "ID" << "5" << QVariant();
    QTest::newRow("unknown property") << "TProduct" << "Colour" << "red" << QVariant();
}

void tst_CatalogueProperties::textWrittenByName()
{
    QFETCH(QString, className);
    QFETCH(QString, property);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    TRef<TItem> item = NewRecord(className);
    // Name is set first so that, after a refused write, the saved record can show it kept its
    // earlier value.
    item->SetProperty(QStringLiteral("Name"), QStringLiteral("Kept"));
    if (!expected.isValid()) {
        QVERIFY_THROWS_EXCEPTION(EQuorvisError, item->SetProperty(property, text));
        // The record is still there to save, with what it had.
        item->Save();
        QCOMPARE(RereadOnlyRecord(className)->GetProperty(QStringLiteral("Name")).toString(), QStringLiteral("Kept"));
        return;
    }
    item->SetProperty(property, text);
    item->Save();
    const QVariant read = RereadOnlyRecord(className)->GetProperty(property);
    // Money is compared by units, and every other type by QVariant equality, which also needs the
    // read type to match.
    if (expected.typeId() == qMetaTypeId<TMoney>())
        QCOMPARE(read.value<TMoney>().Units(), expected.value<TMoney>().Units());
    else
        QCOMPARE(read, expected);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_CatalogueProperties)
#include "tst_CatalogueProperties.moc"
