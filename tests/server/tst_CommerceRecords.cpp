/*
 * Tests the commerce record classes through their published property tables. Each class must
 * publish the expected names, types and writability. Every writable property, written by name,
 * saved and read back, must give the same canonical text under both a point and a comma decimal
 * locale. Refused values must leave the stored record as it was. Each test starts with a new app
 * attached to an empty store in init, and cleanup restores the C locale before dropping both.
 * NewItem supplies the object to write, ReadBack a second object over a freshly opened table, and
 * Canonical turns any value into comparable text; other tests cover the promotion row, promotion
 * types, accessor caching and class registration.
 */
#include "TTestStore.h"
#include "TAcceptedAccounts.h"
#include "TAcceptedCards.h"
#include "TCommerceRecordClasses.h"
#include "TFreightRanges.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TPaymentMethods.h"
#include "TPromotion.h"
#include "TPromotionTypes.h"
#include "TRecordClasses.h"
#include "TTaxes.h"
#include "TestSupport.h"

#include <QLocale>
#include <QtTest>

namespace {

// One property write and what reading it back must give. The value is given
// as an import would (text) or as a window would (the property's own type).
struct RoundTrip
{
    // Class name as it appears in the round-trip table; PropertiesOf, NewItem and ReadBack map it
    // to the real class.
    const char* className;
    // Published property name, spelled and cased exactly as in the class's property table, because
    // everyWritablePropertyRoundTrips matches it with a case-sensitive compare.
    const char* property;
    // Either text, which the setter must parse, or a value already of the property's type, so both
    // input paths are exercised.
    QVariant input;
    QString expected; // canonical text, see Canonical()
};

// Reduces a property value to text that does not depend on the locale or on small type
// differences, so the expected strings in RoundTrips can be written once for both locales.
QString Canonical(const QVariant& v)
{
    // Invalid and null values share one marker, so an unset property compares equal whichever of
    // the two forms the getter returns.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("<null>");
    // Money is tested first because its custom metatype would otherwise fall into the default
    // branch; four decimals make 5.55 read "5.5500" and 19.99995 read "20.0000".
    if (v.typeId() == qMetaTypeId<TMoney>())
        return v.value<TMoney>().Format(4);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
        // Seventeen significant digits show the exact stored double, so 99.99 read back as a float
        // compares as "99.989999999999995" and any loss in storage would show.
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDateTime:
        // ISO form without a zone, so a date-only input such as "2026-12-31" is expected back with
        // a midnight time part.
        return v.toDateTime().toString(Qt::ISODate);
    default:
        // Integers and strings use QVariant's own conversion, which ignores the default locale.
        return v.toString();
    }
}

// Builds a money value the way a window would pass it; the dereference assumes the literal parses,
// which holds for each text used in RoundTrips.
QVariant Money(const char* text)
{
    return QVariant::fromValue(*TMoney::Parse(QString::fromLatin1(text)));
}

// Built once on first call and shared by the coverage test and the data-driven round trip, so
// adding a property means adding one row here.
const QList<RoundTrip>& RoundTrips()
{
    // Inputs include quotes, markup, line breaks and non-ASCII text to show strings are stored
    // unchanged, and several Boolean spellings ("False", "yes", "1", "T") that must read back as
    // true or false.
    static const QList<RoundTrip> rows{
        {"TMerchant", "ID", QStringLiteral("4000000000"), "4000000000"},
        {"TMerchant", "Name", QStringLiteral("Fern & Frond \"Nursery\""), "Fern & Frond \"Nursery\""},
        {"TMerchant", "ContactName", QStringLiteral("Ana O'Neill"), "Ana O'Neill"},
        {"TMerchant", "Address", QStringLiteral("1 Leaf Lane\r\nLevel 2"), "1 Leaf Lane\r\nLevel 2"},
        {"TMerchant", "City", QStringLiteral("Ōtautahi"), "Ōtautahi"},
        {"TMerchant", "Postcode", QStringLiteral("8011"), "8011"},
        {"TMerchant", "Phone", QStringLiteral("+64 3 555 0101"), "+64 3 555 0101"},
        {"TMerchant", "Fax", QStringLiteral("+64 3 555 0102"), "+64 3 555 0102"},
        {"TMerchant", "EmailAddress", QStringLiteral("shop@example.net"), "shop@example.net"},
        {"TMerchant", "WebPage", QStringLiteral("https://shop.example.net/"), "https://shop.example.net/"},
        {"TMerchant", "Description", QStringLiteral("<p>Ferns, mosses & more</p>"), "<p>Ferns, mosses & more</p>"},
        {"TMerchant", "Active", QStringLiteral("False"), "false"},
        {"TMerchant", "Disclaimer", QStringLiteral("Prices include GST."), "Prices include GST."},
        {"TMerchant", "AdditionalInstruction", QStringLiteral("Delivery notes"), "Delivery notes"},
        {"TMerchant", "BGColor", TMerchant::BGColorText(0xf0, 0xf8, 0xff), "f0f8ff"},
        {"TMerchant", "LanguageID", 1028, "1028"},
        {"TMerchant", "StateID", QStringLiteral("12"), "12"},
        {"TMerchant", "CountryID", 554, "554"},
        {"TMerchant", "CurrencyID", QStringLiteral("554"), "554"},
        {"TMerchant", "AcceptLocalOrders", true, "true"},
        {"TMerchant", "AcceptDomesticOrders", QStringLiteral("yes"), "true"},
        {"TMerchant", "AcceptInternationalOrders", QStringLiteral("1"), "true"},
        {"TMerchant", "FreightMode", QStringLiteral("5"), "5"},
        {"TMerchant", "InitialLocalFreight", QStringLiteral("4.9995"), "4.9995"},
        {"TMerchant", "InitialDomesticFreight", Money("12.3456"), "12.3456"},
        {"TMerchant", "InitialInternationalFreight", QStringLiteral("0.0001"), "0.0001"},
        {"TMerchant", "TaxOnFreightDomestic", QStringLiteral("12.5"), "12.5"},
        {"TMerchant", "TaxOnFreightInternational", 0.25, "0.25"},
        {"TMerchant", "ShowPriceExTax", true, "true"},
        {"TMerchant", "ShowPriceIncTax", QStringLiteral("True"), "true"},
        {"TMerchant", "ShowTaxAmount", true, "true"},
        {"TMerchant", "ShowTaxPercent", QStringLiteral("T"), "true"},
        {"TMerchant", "ServerUpdated", true, "true"},
        {"TMerchant", "TitleColor", TMerchant::CartColorText(0, 0, 0x80), "#000080"},
        {"TMerchant", "TitleFontColor", QStringLiteral("#ffffff"), "#ffffff"},
        {"TMerchant", "CellColor", QStringLiteral("#808080"), "#808080"},
        {"TMerchant", "CellFontCOlor", QStringLiteral("#000000"), "#000000"},
        {"TMerchant", "CartTitleText", QStringLiteral("<h2>Your order</h2>"), "<h2>Your order</h2>"},
        {"TMerchant", "BriefDescInSearch", true, "true"},
        {"TMerchant", "BriefDescription", QStringLiteral("Native plants"), "Native plants"},
        {"TMerchant", "KeywordsMetaTags", QStringLiteral("ferns, moss"), "ferns, moss"},

        {"TFreightRange", "ModeType", QStringLiteral("3"), "3"},
        {"TFreightRange", "Minimum", QStringLiteral("0.5"), "0.5"},
        {"TFreightRange", "Maximum", 99.99, "99.989999999999995"},
        {"TFreightRange", "AmountLocal", QStringLiteral("5.55"), "5.5500"},
        {"TFreightRange", "AmountDomestic", Money("7.1234"), "7.1234"},
        {"TFreightRange", "AmountInternational", QStringLiteral("19.99995"), "20.0000"},
        {"TFreightRange", "MinWeight", QStringLiteral("200"), "200"},
        {"TFreightRange", "MaxWeight", 100.0, "100"},
        {"TFreightRange", "WeightLocal", QStringLiteral("1.0001"), "1.0001"},
        {"TFreightRange", "WeightDomestic", Money("2.5"), "2.5000"},
        {"TFreightRange", "WeightInternational", 3.25, "3.2500"},
        {"TFreightRange", "PercentageLocal", QStringLiteral("2.5"), "2.5"},
        {"TFreightRange", "PercentageDomestic", 5.0, "5"},
        {"TFreightRange", "PercentageInternational", QStringLiteral("100"), "100"},

        {"TPromotion", "ID", 7, "7"},
        {"TPromotion", "Name", QStringLiteral("Spring sale"), "Spring sale"},
        {"TPromotion", "Description", QStringLiteral("10% off \"everything\""), "10% off \"everything\""},
        {"TPromotion", "PromotionType", QStringLiteral("3"), "3"},
        {"TPromotion", "Active", QStringLiteral("true"), "true"},
        {"TPromotion", "Percentage", QStringLiteral("12.75"), "12.75"},
        {"TPromotion", "SpendThreshold", QStringLiteral("150"), "150.0000"},
        {"TPromotion", "Amount", Money("9.9999"), "9.9999"},
        {"TPromotion", "ExpiryDate", QStringLiteral("2026-12-31"), "2026-12-31T00:00:00"},
        {"TPromotion", "PurchaseThreshold", 4, "4"},

        {"TTax", "Name", QStringLiteral("GST"), "GST"},
        {"TTax", "DomesticRate", QStringLiteral("15"), "15"},
        {"TTax", "InternationalRate", 0.0, "0"},

        {"TPaymentMethod", "Method", QStringLiteral("12"), "12"},
        {"TPaymentMethod", "Instruction", QStringLiteral("Pay at the door"), "Pay at the door"},
        {"TPaymentMethod", "Active", true, "true"},
        {"TPaymentMethod", "RealTimeID", QStringLiteral("M-42"), "M-42"},
        {"TPaymentMethod", "RealTimePassword", QStringLiteral("s3cr'et\""), "s3cr'et\""},
        {"TPaymentMethod", "RealTimeAuthID", QStringLiteral("AUTH-9"), "AUTH-9"},

        {"TAcceptedCard", "CardName", QStringLiteral("Visa"), "Visa"},
        {"TAcceptedAccount", "AccountName", QStringLiteral("Trade account"), "Trade account"},
    };
    return rows;
}

} // namespace

// Each slot runs against a fresh app and store, because init and cleanup rebuild them around every
// test function and every data row.
class tst_CommerceRecords : public QObject
{
    Q_OBJECT

private slots:
    // Opens a new app on the test settings file and attaches an empty store, so row counts start
    // at zero and the single-row records are made on demand.
    void init();
    // Restores the C locale first, since the comma-locale rows and tests change the process-wide
    // default and would otherwise affect later rows.
    void cleanup();

    void publishedProperties_data();
    void publishedProperties();
    void everyWritablePropertyRoundTrips();
    void propertiesRoundTripByName_data();
    void propertiesRoundTripByName();
    void commaLocaleKeepsStoredValues();
    void badValuesAreRefusedAndLoseNothing_data();
    void badValuesAreRefusedAndLoseNothing();
    void promotionRowMadeOnFirstAccess();
    void promotionPercentageAboveHundredRefused();
    void promotionTypeChosenByName_data();
    void promotionTypeChosenByName();
    void accessorsCacheAllButAcceptedCards();
    void templatesFindTheClassesByName();

private:
    // Gives the object a test writes: the app's cached single record, or a new row added through
    // the collection accessor.
    TRef<TItem> NewItem(const QString& className);
    // Gives an independent object over a new table handle, so a value read here must have reached
    // the store rather than being held in the writing object.
    TRef<TItem> ReadBack(const QString& className);
    // Maps a class name to its static property table; any name not listed falls through to
    // TAcceptedAccount.
    const TPropertyTable& PropertiesOf(const QString& className);

    // Supplies the settings file and the per-test folders the stores are created in.
    TTestEnvironment m_env;
    // Owned by the test and reset before the database in cleanup, so the app drops its use of the
    // store before the last test reference goes.
    std::unique_ptr<TApp> m_app;
    // The store attached to the app in init, used for direct SQL checks of what was written.
    std::shared_ptr<TDatabase> m_db;
};

void tst_CommerceRecords::init()
{
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    m_db = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("store")), TTestStore::Kind::EmptyTables);
}

void tst_CommerceRecords::cleanup()
{
    QLocale::setDefault(QLocale::c());
    m_app.reset();
    m_db.reset();
}

const TPropertyTable& tst_CommerceRecords::PropertiesOf(const QString& className)
{
    if (className == u"TMerchant")
        return TMerchant::PropertyTable();
    if (className == u"TFreightRange")
        return TFreightRange::PropertyTable();
    if (className == u"TPromotion")
        return TPromotion::PropertyTable();
    if (className == u"TTax")
        return TTax::PropertyTable();
    if (className == u"TPaymentMethod")
        return TPaymentMethod::PropertyTable();
    if (className == u"TAcceptedCard")
        return TAcceptedCard::PropertyTable();
    // Fallback for the last class name, so a misspelled name silently tests accepted accounts.
    return TAcceptedAccount::PropertyTable();
}

// A record of the class to write: the single rows themselves, or a new row.
TRef<TItem> tst_CommerceRecords::NewItem(const QString& className)
{
    // Merchant and promotion are single-row records, so the app's cached object is returned rather
    // than a new row.
    if (className == u"TMerchant")
        return TRef<TItem>(m_app->Merchant());
    if (className == u"TPromotion")
        return TRef<TItem>(m_app->Promotion());
    if (className == u"TFreightRange")
        return TRef<TItem>(m_app->FreightRanges()->Add());
    if (className == u"TTax")
        return TRef<TItem>(m_app->Taxes()->Add());
    if (className == u"TPaymentMethod")
        return TRef<TItem>(m_app->PaymentMethods()->Add());
    if (className == u"TAcceptedCard")
        return TRef<TItem>(m_app->AcceptedCards()->Add());
    // Any other class name gets a new accepted-account row, matching the fallback in PropertiesOf.
    return TRef<TItem>(m_app->AcceptedAccounts()->Add());
}

// The same record read through objects of its own over a freshly opened table.
TRef<TItem> tst_CommerceRecords::ReadBack(const QString& className)
{
    // Maps each class to the table it is stored in; the table names differ from the class names
    // and have to be kept in step with the store.
    static const QHash<QString, QString> tables{{"TMerchant", "MerchantSettings"}, {"TPromotion", "Promotions"},
                                                {"TFreightRange", "FreightModeRanges"}, {"TTax", "Taxes"},
                                                {"TPaymentMethod", "PaymentMethods"}, {"TAcceptedCard", "AcceptedCard"},
                                                {"TAcceptedAccount", "AcceptedAccount"}};
    // A fresh shared table handle, not the one the writing object uses, so cached field values
    // cannot make the round trip pass.
    auto table = m_app->OpenSharedTable(tables.value(className));
    if (className == u"TMerchant")
        return TRef<TItem>(new TMerchant(table));
    if (className == u"TPromotion")
        return TRef<TItem>(new TPromotion(table));
    // Multi-row classes were written through a newly added row, so the cursor moves to the last
    // row, the one the test just saved; merchant and promotion have only one row and need no move.
    table->Last();
    if (className == u"TFreightRange")
        return TRef<TItem>(new TFreightRange(table));
    if (className == u"TTax")
        return TRef<TItem>(new TTax(table));
    if (className == u"TPaymentMethod")
        return TRef<TItem>(new TPaymentMethod(table));
    if (className == u"TAcceptedCard")
        return TRef<TItem>(new TAcceptedCard(table));
    return TRef<TItem>(new TAcceptedAccount(table));
}

// One row per class: published names in order, one type letter per name, and the names expected to
// be read-only.
void tst_CommerceRecords::publishedProperties_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("types"); // one letter per property: U I S C F B D
    QTest::addColumn<QStringList>("readOnly");

    // The type string has one letter per name in order, so its length must equal the name count,
    // which the test checks before comparing.
    QTest::newRow("TMerchant") << "TMerchant"
        << QStringList{"ID", "Name", "ContactName", "Address", "City", "Postcode", "Phone", "Fax", "EmailAddress",
                       "WebPage", "Description", "Active", "Disclaimer", "AdditionalInstruction", "BGColor", "LanguageID",
                       "StateID", "CountryID", "CurrencyID", "CountryName", "AcceptLocalOrders", "AcceptDomesticOrders",
                       "AcceptInternationalOrders", "FreightMode", "InitialLocalFreight", "InitialDomesticFreight",
                       "InitialInternationalFreight", "TaxOnFreightDomestic", "TaxOnFreightInternational",
                       "ShowPriceExTax", "ShowPriceIncTax", "ShowTaxAmount", "ShowTaxPercent", "ServerUpdated",
                       "TitleColor", "TitleFontColor", "CellColor", "CellFontCOlor", "CartTitleText",
                       "BriefDescInSearch", "BriefDescription", "KeywordsMetaTags"}
        << "USSSSSSSSSSBSSSUUUUSBBBICCCFFBBBBBSSSSSBSS" << QStringList{"CountryName"};
    QTest::newRow("TFreightRange") << "TFreightRange"
        << QStringList{"ModeType", "Minimum", "Maximum", "AmountLocal", "AmountDomestic", "AmountInternational",
                       "MinWeight", "MaxWeight", "WeightLocal", "WeightDomestic", "WeightInternational",
                       "PercentageLocal", "PercentageDomestic", "PercentageInternational"}
        << "UFFCCCFFCCCFFF" << QStringList();
    QTest::newRow("TPromotion") << "TPromotion"
        << QStringList{"ID", "Name", "Description", "PromotionType", "Active", "Percentage", "SpendThreshold", "Amount",
                       "ExpiryDate", "PurchaseThreshold"}
        << "USSIBFCCDI" << QStringList();
    QTest::newRow("TTax") << "TTax" << QStringList{"ID", "Name", "DomesticRate", "InternationalRate"} << "USFF"
                          << QStringList{"ID"};
    QTest::newRow("TPaymentMethod") << "TPaymentMethod"
        << QStringList{"Method", "Instruction", "Active", "RealTimeID", "RealTimePassword", "RealTimeAuthID"}
        << "USBSSS" << QStringList();
    QTest::newRow("TAcceptedCard") << "TAcceptedCard" << QStringList{"CardName"} << "S" << QStringList();
    QTest::newRow("TAcceptedAccount") << "TAcceptedAccount" << QStringList{"AccountName"} << "S" << QStringList();
}

// Checks that each class publishes exactly these names in this order, each with its type letter,
// each readable, and writable unless listed as read-only.
void tst_CommerceRecords::publishedProperties()
{
    QFETCH(QString, className);
    QFETCH(QStringList, names);
    QFETCH(QString, types);
    QFETCH(QStringList, readOnly);
    const TPropertyTable& table = PropertiesOf(className);
    // Templates match names exactly as published, letter case included.
    QCOMPARE(table.Names(), names);
    // Decodes the letters of the types column; an unknown letter yields a default-constructed
    // type, which fails the comparison.
    static const QHash<QChar, TPropertyType> typeOf{
        {u'U', TPropertyType::Unsigned}, {u'I', TPropertyType::Integer}, {u'S', TPropertyType::String},
        {u'C', TPropertyType::Currency}, {u'F', TPropertyType::Float}, {u'B', TPropertyType::Boolean},
        {u'D', TPropertyType::DateTime}};
    // Guards the loop below, which indexes both lists by the same position.
    QCOMPARE(types.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        // Properties() is indexed by the same position as Names(), so position i pairs each name
        // with its type letter.
        const TPropertyInfo& p = table.Properties()[i];
        QVERIFY2(p.type == typeOf.value(types[i]), qPrintable(p.name));
        QVERIFY(p.CanRead());
        // Writability must match the read-only list exactly, so a property gaining or losing a
        // setter fails here.
        QCOMPARE(p.CanWrite(), !readOnly.contains(p.name));
    }
}

// Fails with "Class.Property" naming the first writable property that has no row in RoundTrips;
// read-only properties such as CountryName are skipped.
void tst_CommerceRecords::everyWritablePropertyRoundTrips()
{
    // The round-trip table below must not fall behind the published properties.
    for (const char* className : {"TMerchant", "TFreightRange", "TPromotion", "TTax", "TPaymentMethod", "TAcceptedCard",
                                  "TAcceptedAccount"}) {
        // Walks the live property table rather than the published list, so a property added to a
        // class is caught even before publishedProperties is updated.
        for (const TPropertyInfo& p : PropertiesOf(QString::fromLatin1(className)).Properties()) {
            if (!p.CanWrite())
                continue;
            // A linear search over all rows is enough for a table of this size; the match needs
            // both the class and the exact property name.
            const bool covered = std::any_of(RoundTrips().begin(), RoundTrips().end(), [&](const RoundTrip& r) {
                return QLatin1StringView(r.className) == QLatin1StringView(className) && QString::fromLatin1(r.property) == p.name;
            });
            QVERIFY2(covered, qPrintable(QStringLiteral("%1.%2").arg(QString::fromLatin1(className), p.name)));
        }
    }
}

// Adds every round-trip row twice, once in the C locale and once with the comma flag, giving row
// names such as "TMerchant.Name (comma locale)".
void tst_CommerceRecords::propertiesRoundTripByName_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("commaLocale");
    for (bool comma : {false, true}) {
        for (const RoundTrip& r : RoundTrips()) {
            QTest::addRow("%s.%s%s", r.className, r.property, comma ? " (comma locale)" : "")
                << QString::fromLatin1(r.className) << QString::fromLatin1(r.property) << r.input << r.expected << comma;
        }
    }
}

// Writes the input by property name, saves, and compares both the same object's value and a fresh
// read-back, all through Canonical.
void tst_CommerceRecords::propertiesRoundTripByName()
{
    QFETCH(QString, className);
    QFETCH(QString, property);
    QFETCH(QVariant, input);
    QFETCH(QString, expected);
    QFETCH(bool, commaLocale);
    // The German locale uses a comma as decimal point; text inputs such as "12.5" must still be
    // read with a point, and stored values must not change.
    if (commaLocale)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    TRef<TItem> item = NewItem(className);
    // Setters accept either a text or a typed value; parsing happens here, so a bad row would
    // throw before Save.
    item->SetProperty(property, input);
    item->Save();
    QCOMPARE(Canonical(item->GetProperty(property)), expected);
    // Found again by any letter case, through other objects over another table.
    TRef<TItem> again = ReadBack(className);
    // Reads the upper-cased name, so this also checks that property lookup by name ignores letter
    // case.
    QCOMPARE(Canonical(again->GetProperty(property.toUpper())), expected);
}

// Checks the stored form directly with SQL while a comma locale is in force, so locale-dependent
// formatting cannot leak into the store.
void tst_CommerceRecords::commaLocaleKeepsStoredValues()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    TRef<TMerchant> merchant = m_app->Merchant();
    merchant->SetProperty(QStringLiteral("InitialLocalFreight"), QStringLiteral("12.5"));
    // A window's lenient parse is given the locale's own separator, so "7,25" becomes 7.25 here.
    merchant->SetInitialDomesticFreight(*TMoney::ParseLenient(QStringLiteral("7,25"), QLocale().decimalPoint()[0]));
    merchant->SetProperty(QStringLiteral("TaxOnFreightDomestic"), QStringLiteral("12.5"));
    merchant->Save();
    TRef<TFreightRange> range = m_app->FreightRanges()->Add();
    range->SetProperty(QStringLiteral("Minimum"), QStringLiteral("0.75"));
    range->SetProperty(QStringLiteral("AmountLocal"), QStringLiteral("1.0005"));
    range->Save();

    // typeof() shows the storage class SQLite gave each column, separating money stored as scaled
    // integers from percentages stored as reals.
    TStatement stored(*m_db, QStringLiteral("SELECT InitialFreightCharge, InitialInterstateFreight, DomFreightTax, "
                                            "typeof(InitialFreightCharge), typeof(DomFreightTax) FROM MerchantSettings"));
    QVERIFY(stored.Step());
    // Money is stored as an integer scaled by 10000: 12.5 becomes 125000 and 7.25 becomes 72500,
    // as also in AmountLocal below.
    QCOMPARE(stored.Value(0), QVariant(qint64(125000)));
    QCOMPARE(stored.Value(1), QVariant(qint64(72500)));
    QCOMPARE(stored.Value(2), QVariant(12.5));
    // Money must be an integer column value, not a real or text, otherwise sums and comparisons in
    // SQL would work on a different type.
    QCOMPARE(stored.Value(3).toString(), QStringLiteral("integer"));
    QCOMPARE(stored.Value(4).toString(), QStringLiteral("real"));
    // A freight bound is a float column and keeps 0.75 exactly, while AmountLocal "1.0005" is
    // money and is stored as 10005.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT Minimum FROM FreightModeRanges")), QVariant(0.75));
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT AmountLocal FROM FreightModeRanges")), QVariant(qint64(10005)));
}

// Each row has a value that is accepted and saved first, and a bad value for the same property
// that the setter must refuse.
void tst_CommerceRecords::badValuesAreRefusedAndLoseNothing_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("good");
    QTest::addColumn<QVariant>("bad");

    // Money text with a thousands separator is refused too, not read as one thousand.
    QTest::newRow("money that is not a number") << "TMerchant" << "InitialLocalFreight" << QVariant(QStringLiteral("4.5")) << QVariant(QStringLiteral("ten"));
    QTest::newRow("money with a thousands separator") << "TMerchant" << "InitialLocalFreight" << QVariant(QStringLiteral("4.5")) << QVariant(QStringLiteral("1,000.00"));
    QTest::newRow("negative country") << "TMerchant" << "CountryID" << QVariant(36) << QVariant(-3);
    QTest::newRow("negative language") << "TMerchant" << "LanguageID" << QVariant(1028) << QVariant(QStringLiteral("-3081"));
    QTest::newRow("percent that is not a number") << "TMerchant" << "TaxOnFreightDomestic" << QVariant(10.0) << QVariant(QStringLiteral("12,5%"));
    QTest::newRow("Boolean that is not one") << "TMerchant" << "ShowTaxAmount" << QVariant(true) << QVariant(QStringLiteral("perhaps"));
    QTest::newRow("promotion above 100 %") << "TPromotion" << "Percentage" << QVariant(15.0) << QVariant(100.01);
    QTest::newRow("date that is not one") << "TPromotion" << "ExpiryDate" << QVariant(QStringLiteral("2027-01-02")) << QVariant(QStringLiteral("31/31/2026"));
    QTest::newRow("negative payment method") << "TPaymentMethod" << "Method" << QVariant(4) << QVariant(-1);
}

// Saves the good value, expects the bad write to throw, cancels the pending edit, and checks the
// stored record still holds the good value.
void tst_CommerceRecords::badValuesAreRefusedAndLoseNothing()
{
    QFETCH(QString, className);
    QFETCH(QString, property);
    QFETCH(QVariant, good);
    QFETCH(QVariant, bad);
    TRef<TItem> item = NewItem(className);
    item->SetProperty(property, good);
    item->Save();
    // Captured after the save, so the comparison uses the form the store actually returns, for
    // example "4.5000" for the money rows.
    const QString before = Canonical(item->GetProperty(property));
    // The setter must throw before changing anything; the exception type alone is checked, not its
    // message.
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, item->SetProperty(property, bad));
    // Drops any pending edit, so the read-back below shows only what the earlier Save stored.
    item->Cancel();
    // Reads through a new table handle, so a value changed only in the writing object would not
    // pass.
    QCOMPARE(Canonical(ReadBack(className)->GetProperty(property)), before);
}

// Checks that the promotion row is created on first access and that later accesses, other objects
// and re-attaching do not add rows.
void tst_CommerceRecords::promotionRowMadeOnFirstAccess()
{
    // The empty-tables store starts without a promotion row; calling Promotion() creates it.
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("Promotions")), 0);
    TRef<TPromotion> promotion = m_app->Promotion();
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("Promotions")), 1);
    QCOMPARE(promotion->PromotionType(), 0); // no type chosen yet
    QVERIFY(!promotion->Active());
    promotion->SetName(QStringLiteral("Winter"));
    promotion->Save();

    // Later accesses, other promotion objects and a new attach make no more rows.
    QCOMPARE(m_app->Promotion().get(), promotion.get());
    TPromotion other(m_app->OpenSharedTable(QStringLiteral("Promotions")));
    QCOMPARE(other.Name(), QStringLiteral("Winter"));
    // Setting the same database again must keep the cached promotion and its saved name without
    // adding a row.
    m_app->SetDatabase(m_db);
    QCOMPARE(promotion->Name(), QStringLiteral("Winter"));
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("Promotions")), 1);

    // The cached promotion moves to another store and makes that store's row.
    auto second = TTestStore::Attach(*m_app, m_env.NewFolder(QStringLiteral("second")), TTestStore::Kind::EmptyTables);
    // Attaching a second empty store makes the cached promotion create that store's single row.
    QCOMPARE(TTestStore::RowCount(*second, QStringLiteral("Promotions")), 1);
    // The moved promotion now reads the new store's empty row, while the first store keeps its one
    // row unchanged.
    QCOMPARE(promotion->Name(), QString());
    QCOMPARE(TTestStore::RowCount(*m_db, QStringLiteral("Promotions")), 1);
}

// Checks that 100 is accepted as a percentage and that 100.01 is refused with the language text
// numbered 865.
void tst_CommerceRecords::promotionPercentageAboveHundredRefused()
{
    TRef<TPromotion> promotion = m_app->Promotion();
    // The upper bound is inclusive: exactly 100 is accepted and saved.
    promotion->SetPercentage(100.0);
    promotion->Save();
    try {
        // Reaching the next line means the setter did not throw, which fails the test.
        promotion->SetPercentage(100.01);
        QFAIL("a percentage above 100 was accepted");
    } catch (const EQuorvisError& e) {
        QCOMPARE(e.Message(), LangStr(865));
    }
    // Drops the refused edit so the stored percentage can be checked as still 100.
    promotion->Cancel();
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT Percentage FROM Promotions")).toDouble(), 100.0);
}

// One row per promotion type: its displayed name, its stored number and the letters of the values
// it uses.
void tst_CommerceRecords::promotionTypeChosenByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("values"); // P percentage, S spend threshold, A amount, N item count
    QTest::newRow("1") << "Fixed Percentage off the Subtotal" << 1 << "P";
    QTest::newRow("2") << "Spend over X amount and get a percentage off" << 2 << "SP";
    QTest::newRow("3") << "Spend over X amount and get a fixed amount off" << 3 << "SA";
    QTest::newRow("4") << "Purchase more than X items and receive a percentage off" << 4 << "NP";
    QTest::newRow("5") << "Purchase more than X items and recieve a fixed amount off" << 5 << "NA";
}

// Checks the mapping between displayed position, stored type and name, the values each type uses,
// and the number that reaches the store.
void tst_CommerceRecords::promotionTypeChosenByName()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, values);
    // The editor lists the names in order and stores the chosen position plus one.
    const int position = TPromotionTypes::Names().indexOf(name);
    QCOMPARE(TPromotionTypes::TypeAtPosition(position), type);
    QCOMPARE(TPromotionTypes::PositionOf(type), position);
    QCOMPARE(TPromotionTypes::Name(type), name);
    const TPromotionTypes::Type* t = TPromotionTypes::Find(type);
    // Letters are added in the fixed order S, N, P, A, so the expected strings use that order too,
    // for example "SP" for type 2.
    QString uses;
    if (t->usesSpendThreshold)
        uses += u'S';
    if (t->usesPurchaseThreshold)
        uses += u'N';
    if (t->usesPercentage)
        uses += u'P';
    if (t->usesAmount)
        uses += u'A';
    QCOMPARE(uses, values);

    TRef<TPromotion> promotion = m_app->Promotion();
    // A new store holds type 0, which is not at any list position, so no type shows as chosen.
    QCOMPARE(TPromotionTypes::PositionOf(promotion->PromotionType()), -1); // none chosen in a new store
    promotion->SetPromotionType(TPromotionTypes::TypeAtPosition(position));
    promotion->Save();
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT PromotionType FROM Promotions")).toInt(), type);
}

// Checks that each accessor returns one cached object, except AcceptedCards, which makes a new one
// on each call and needs an open database.
void tst_CommerceRecords::accessorsCacheAllButAcceptedCards()
{
    QCOMPARE(m_app->Merchant().get(), m_app->Merchant().get());
    QCOMPARE(m_app->Promotion().get(), m_app->Promotion().get());
    QCOMPARE(m_app->FreightRanges().get(), m_app->FreightRanges().get());
    QCOMPARE(m_app->Taxes().get(), m_app->Taxes().get());
    QCOMPARE(m_app->PaymentMethods().get(), m_app->PaymentMethods().get());
    QCOMPARE(m_app->AcceptedAccounts().get(), m_app->AcceptedAccounts().get());
    // Two calls give two distinct objects, so changes through one are not seen in the other until
    // saved.
    TRef<TAcceptedCards> first = m_app->AcceptedCards();
    TRef<TAcceptedCards> second = m_app->AcceptedCards();
    QVERIFY(first.get() != second.get());
    // A count of 1 shows the app keeps no reference to the card list, while the cached taxes also
    // carry the cache's reference and count 2.
    QCOMPARE(first->RefCount(), 1); // the caller's reference only
    QCOMPARE(m_app->Taxes()->RefCount(), 2); // the caller's and the cache's

    // After the database closes, creating a new card list throws, since there is no store to open
    // it on.
    m_app->CloseDatabase();
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, m_app->AcceptedCards());
}

// Checks that the record classes are registered once, found by lower-case name, and share the
// classes' own property tables.
void tst_CommerceRecords::templatesFindTheClassesByName()
{
    // Registering twice must not add duplicate entries or replace the existing ones.
    RegisterCommerceRecordClasses();
    RegisterCommerceRecordClasses(); // a second call changes nothing
    for (const char* className : {"TMerchant", "TFreightRange", "TPromotion", "TTax", "TPaymentMethod", "TAcceptedCard",
                                  "TAcceptedAccount"}) {
        // Lookup by the lower-cased class name must succeed, so class lookup ignores letter case.
        const TRecordClass* c = TRecordClasses::Find(QString::fromLatin1(className).toLower());
        QVERIFY2(c, className);
        // Compares addresses, so the registry must point at the same static table the class
        // publishes, not a copy.
        QCOMPARE(c->properties, &PropertiesOf(QString::fromLatin1(className)));
    }
    QVERIFY(TRecordClasses::FindProperty(QStringLiteral("TMerchant"), QStringLiteral("CellFontCOlor")));
    // Accepted accounts are imported by their name alone, which must be mapped.
    QCOMPARE(TRecordClasses::Find(QStringLiteral("TAcceptedAccount"))->ImportFields(),
             (TFieldList{{QStringLiteral("AccountName"), 1}}));
    // The merchant record has no import field mapping, unlike accepted accounts.
    QVERIFY(TRecordClasses::Find(QStringLiteral("TMerchant"))->ImportFields().isEmpty());
}

// Runs without a GUI application, since these tests use only records and the store.
QTEST_GUILESS_MAIN(tst_CommerceRecords)
#include "tst_CommerceRecords.moc"
