// The shipped sample store, as the program finds it after seeding its program
// folder on first start: it opens, is of the current layout, and holds a whole
// shop that every window and the site build can show.

#include "StoreLayout.h"
#include "TAcceptedCard.h"
#include "TAcceptedCards.h"
#include "TAdditionalPage.h"
#include "TAdditionalPages.h"
#include "TApp.h"
#include "TCategories.h"
#include "TCustomField.h"
#include "TCustomFields.h"
#include "TFreightRange.h"
#include "TFreightRanges.h"
#include "TMerchant.h"
#include "TPaths.h"
#include "TPaymentMethod.h"
#include "TPaymentMethodCodes.h"
#include "TPaymentMethods.h"
#include "TProduct.h"
#include "TProductFile.h"
#include "TProductFiles.h"
#include "TProducts.h"
#include "TProgramFolders.h"
#include "TPromotion.h"
#include "TTax.h"
#include "TTaxes.h"
#include "TestSupport.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QtTest>

#include <memory>

// Opens the seeded sample store once in initTestCase and keeps it open for all tests, so every
// test reads the same store and none of them changes it.
class tst_SampleStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void storeHasTheCurrentLayout();
    void merchantDetailsAndLogo();
    void categoriesFormATreeOfTwoLevels();
    void productsAreComplete();
    void picturesLieInTheStoreFolder();
    void taxesNamedByProducts();
    void customFieldsAreLinked_data();
    void customFieldsAreLinked();
    void productFilesExistOnDisk();
    void extraPages_data();
    void extraPages();
    void freightRangesByOrderAmount();
    void promotionIsActiveBeyond2026();
    void paymentMethods_data();
    void paymentMethods();

private:
    // A path as the records keep it ("Images\x.jpg"), found under the store folder.
    QString OnDisk(const QString& stored) const;

    // Supplies the settings file and a scratch folder for the reference layout.
    TTestEnvironment m_env;
    // Created before seeding and opening, so any message they show is caught and the test can
    // require there be none.
    std::unique_ptr<TMessageRecorder> m_messages;
    // Declared after m_messages, so even without cleanupTestCase the store is closed before the
    // recorder goes.
    std::unique_ptr<TApp> m_app;
    // The sample's store folder, ending in a slash so file names can be appended.
    QString m_folder;
};

void tst_SampleStore::initTestCase()
{
    m_messages = std::make_unique<TMessageRecorder>();
    // Must run before ProgramFolder is used to locate the sample.
    TProgramFolders::Seed();
    m_folder = TProgramFolders::ProgramFolder() + QStringLiteral("Samples/Flowers Tolvane/");
    // When the sample is missing, the failure names the shipped data folder.
    QVERIFY2(QFile::exists(m_folder + QLatin1String(StoreFileName)),
             qPrintable(QStringLiteral("no sample store under %1").arg(TProgramFolders::ShippedData())));
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    QVERIFY(OpenStoreDatabase(m_folder));
    // Opening must not show any message at all.
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_SampleStore::cleanupTestCase()
{
    // Closes the store while the environment still exists.
    m_app.reset();
}

QString tst_SampleStore::OnDisk(const QString& stored) const
{
    // Resolves a stored relative path with backslashes against the open store's folder.
    return TPaths::Resolve(m_app->StoreFolder(), stored);
}

void tst_SampleStore::storeHasTheCurrentLayout()
{
    // A fresh store of the current layout, built in a scratch folder, is the reference.
    const TStoreLayout expected = TStoreLayout::Current(m_env.NewFolder(QStringLiteral("reference")) + QStringLiteral("/store.db"));
    const TStoreLayout actual = TStoreLayout::Of(*m_app->Database());
    // On a mismatch, Difference spells out what differs.
    QVERIFY2(actual == expected, qPrintable(TStoreLayout::Difference(actual, expected)));
}

void tst_SampleStore::merchantDetailsAndLogo()
{
    TRef<TMerchant> merchant = m_app->Merchant();
    QCOMPARE(merchant->Name(), QStringLiteral("Flowers Tolvane"));
    // Each text field the merchant pages show must hold more than blanks.
    for (const QString& value : {merchant->ContactName(), merchant->Address(), merchant->City(), merchant->Postcode(),
                                 merchant->Phone(), merchant->BriefDescription(), merchant->Description(),
                                 merchant->KeywordsMetaTags(), merchant->Disclaimer()})
        QVERIFY(!value.trimmed().isEmpty());
    // Addresses stay within the reserved .example domain.
    QVERIFY(merchant->EmailAddress().endsWith(QStringLiteral(".example")));
    QVERIFY(QUrl(merchant->WebPage()).host().endsWith(QStringLiteral(".example")));
    QCOMPARE(merchant->CountryID(), 36u); // Australia in the common database
    QCOMPARE(merchant->CurrencyID(), 36u); // the Australian dollar

    // A logo named without a folder is one of the merchant's own pictures,
    // which the site build publishes; the website selection points the record
    // at the copy under "Images" when it opens the sample.
    QCOMPARE(merchant->Field(QStringLiteral("MerchantLogoLocation")).AsString(), QStringLiteral("logo.gif"));
    // Both copies of the logo must load as GIFs of at least 100 by 40 pixels.
    for (const QString& stored : {QStringLiteral("HTML\\images\\logo.gif"), QStringLiteral("Images\\logo.gif")}) {
        const QImage picture(OnDisk(stored), "GIF");
        QVERIFY2(!picture.isNull(), qPrintable(stored));
        QVERIFY(picture.width() >= 100 && picture.height() >= 40);
    }
}

void tst_SampleStore::categoriesFormATreeOfTwoLevels()
{
    TRef<TCategories> categories = m_app->Categories();
    QVERIFY(categories->Count() >= 6);
    QMap<qint64, qint64> parents;
    QSet<QString> names;
    for (int i = 0; i < categories->Count(); ++i) {
        TRef<TCategory> c = categories->Items(i);
        // Maps each ID to its parent ID; a parent of 0 marks a top level category.
        parents.insert(c->ID(), c->ParentID());
        QVERIFY(!c->Name().trimmed().isEmpty());
        // Names must be unique, and a duplicate fails with that name.
        QVERIFY2(!names.contains(c->Name()), qPrintable(c->Name()));
        names.insert(c->Name());
        QCOMPARE(c->Status(), 0);
    }
    int topLevel = 0;
    int secondLevel = 0;
    // Each top level category needs a child, and each child's parent must exist and be top level,
    // so the tree is never deeper than two. For example {1:0, 2:1, 3:1} passes, but adding {4:2}
    // fails because 2's parent is 1, not 0.
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        if (it.value() == 0) {
            ++topLevel;
            QVERIFY2(parents.values().contains(it.key()), "a top-level category without sub-categories");
        } else {
            QVERIFY2(parents.contains(it.value()), "a category whose parent does not exist");
            QCOMPARE(parents.value(it.value()), 0);
            ++secondLevel;
        }
    }
    QVERIFY(topLevel >= 2);
    QVERIFY(secondLevel >= 4);
}

void tst_SampleStore::productsAreComplete()
{
    TRef<TProducts> products = m_app->Products();
    TRef<TCategories> categories = m_app->Categories();
    int enabled = 0;
    QSet<QString> codes;
    // Every product needs a known category, a code no other product has, a price above zero,
    // descriptions that start with a tag, and a name without an &amp; entity.
    for (int i = 0; i < products->Count(); ++i) {
        TRef<TProduct> p = products->Items(i);
        const QByteArray name = p->Name().toUtf8();
        QVERIFY2(categories->FindByID(p->CategoryID()), name);
        QVERIFY2(!p->Code().isEmpty() && !codes.contains(p->Code()), name);
        codes.insert(p->Code());
        QVERIFY2(p->Cost() > TMoney(), name);
        QVERIFY2(p->ShortDescription().startsWith(u'<') && p->LongDescription().startsWith(u'<'), name);
        QVERIFY2(!p->Name().contains(QStringLiteral("&amp;")), name);
        if (p->Enabled())
            ++enabled;
    }
    // Disabled products are allowed, but at least 40 must be enabled.
    QVERIFY2(enabled >= 40, qPrintable(QString::number(enabled)));
}

void tst_SampleStore::picturesLieInTheStoreFolder()
{
    TRef<TProducts> products = m_app->Products();
    QSet<QString> files;
    for (int i = 0; i < products->Count(); ++i) {
        TRef<TProduct> p = products->Items(i);
        for (const QString& stored : {p->LargeImage(), p->Thumbnail()}) {
            // Relative to the store folder, so that every copy of it finds them.
            QVERIFY2(!stored.isEmpty() && !QDir::isAbsolutePath(TPaths::FromWindows(stored)), qPrintable(stored));
            // Lower-cased, so names that differ only in case count as the same file; no two
            // pictures may share one.
            QVERIFY2(!files.contains(stored.toLower()), qPrintable(stored));
            files.insert(stored.toLower());
        }
        // QImage picks the format from the file itself.
        const QImage large(OnDisk(p->LargeImage()));
        const QImage thumbnail(OnDisk(p->Thumbnail()));
        QVERIFY2(!large.isNull(), qPrintable(p->LargeImage()));
        QVERIFY2(!thumbnail.isNull(), qPrintable(p->Thumbnail()));
        QVERIFY(large.width() >= 300 && large.height() >= 300);
        // Thumbnails are big enough for a card of a three-column page, and smaller than the picture.
        QVERIFY(thumbnail.width() >= 200 && thumbnail.width() < large.width());
    }
}

void tst_SampleStore::taxesNamedByProducts()
{
    TRef<TTaxes> taxes = m_app->Taxes();
    QMap<quint32, double> rates;
    for (int i = 0; i < taxes->Count(); ++i)
        rates.insert(taxes->Items(i)->ID(), taxes->Items(i)->DomesticRate());
    // Tax 0 must exist with rate 0 for untaxed products.
    QVERIFY(rates.contains(0));
    QCOMPARE(rates.value(0), 0.0);
    QSet<quint32> used;
    TRef<TProducts> products = m_app->Products();
    for (int i = 0; i < products->Count(); ++i) {
        TRef<TProduct> p = products->Items(i);
        // The product keeps its tax ID in the CostExTax field.
        const quint32 tax = quint32(p->Field(QStringLiteral("CostExTax")).AsLargeInt());
        QVERIFY2(rates.contains(tax), qPrintable(p->Name()));
        used.insert(tax);
        // Prices are kept without tax; with it they are the shop's round shelf prices.
        const TMoney shelf = p->Cost() + p->Cost().PercentOf(qint64(rates.value(tax) * 100));
        // Rounded to two places, the price must end in 0, as in 22.00 or 19.50. On failure, four
        // places show the remainder.
        QVERIFY2(shelf.Format(2).endsWith(u'0'), qPrintable(p->Name() + u' ' + shelf.Format(4)));
    }
    QVERIFY2(used.contains(0), "no product without tax");
    // The sample needs at least one untaxed product and at least one taxed product.
    QVERIFY2(std::any_of(used.cbegin(), used.cend(), [&](quint32 t) { return rates.value(t) > 0; }), "no taxed product");
}

void tst_SampleStore::customFieldsAreLinked_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("list");
    QTest::addColumn<int>("minimumLinks");
    // For a list field the value list is checked too; the last column is the least number of
    // product links.
    QTest::newRow("Colour") << QStringLiteral("Colour") << true << 3;
    QTest::newRow("Size") << QStringLiteral("Size") << true << 2;
    QTest::newRow("Card message") << QStringLiteral("Card message") << false << 10;
}

void tst_SampleStore::customFieldsAreLinked()
{
    QFETCH(QString, name);
    QFETCH(bool, list);
    QFETCH(int, minimumLinks);
    TRef<TCustomFields> fields = m_app->CustomFields();
    TRef<TCustomField> field;
    // The search stops at the first field with that name.
    for (int i = 0; i < fields->Count() && !field; ++i)
        if (fields->Items(i)->Name() == name)
            field = fields->Items(i);
    QVERIFY(field);
    if (list) {
        QVERIFY(field->FieldType().contains(QStringLiteral("list")));
        // One value per line, with blank lines skipped; at least two values, and the default must
        // be one of them.
        const QStringList values = field->ValueList().split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(values.size() >= 2);
        QVERIFY(values.contains(field->DefaultValue()));
    }
    // Counted through the products, as the product window shows them.
    int links = 0;
    TRef<TProducts> products = m_app->Products();
    for (int i = 0; i < products->Count(); ++i) {
        // Links are counted once per product that carries the field.
        TRef<TCustomFields> linked = products->Items(i)->CustomFields();
        for (int k = 0; k < linked->Count(); ++k)
            if (linked->Items(k)->ID() == field->ID())
                ++links;
    }
    QVERIFY2(links >= minimumLinks, qPrintable(QString::number(links)));
}

void tst_SampleStore::productFilesExistOnDisk()
{
    int files = 0;
    TRef<TProducts> products = m_app->Products();
    for (int i = 0; i < products->Count(); ++i) {
        TRef<TProductFiles> attached = products->Items(i)->ProductFiles();
        for (int k = 0; k < attached->Count(); ++k) {
            TRef<TProductFile> file = attached->Items(k);
            // Every attached file has type File and must open as a PDF, judged by its first five
            // bytes.
            QCOMPARE(file->FileType(), QStringLiteral("File"));
            QVERIFY(!file->Title().isEmpty());
            QFile pdf(OnDisk(file->FileName()));
            QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(file->FileName()));
            QVERIFY(pdf.read(5) == "%PDF-");
            ++files;
        }
    }
    // At least one product must carry a file.
    QVERIFY(files >= 1);
}

void tst_SampleStore::extraPages_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("About us") << QStringLiteral("About us");
    QTest::newRow("Delivery information") << QStringLiteral("Delivery information");
}

void tst_SampleStore::extraPages()
{
    QFETCH(QString, title);
    TRef<TAdditionalPages> pages = m_app->AdditionalPages();
    QVERIFY(pages->Count() >= 2);
    int homePages = 0;
    TRef<TAdditionalPage> page;
    for (int i = 0; i < pages->Count(); ++i) {
        // Home pages are counted over all pages while searching for the title, and exactly one is
        // allowed.
        if (pages->Items(i)->IsHomePage())
            ++homePages;
        if (pages->Items(i)->PageTitle() == title)
            page = pages->Items(i);
    }
    QCOMPARE(homePages, 1);
    QVERIFY(page);
    QVERIFY(page->IncludeInNavigationBar());
    // The description holds a whole HTML document, not a fragment.
    QVERIFY(page->Description().contains(QStringLiteral("<BODY>")));
    // The site build reads the page from its file in the pages folder.
    QFile file(OnDisk(QStringLiteral("HTML\\Page%1.htm").arg(page->ID())));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    // The file must match the stored description exactly, once decoded as UTF-8.
    QCOMPARE(QString::fromUtf8(file.readAll()), page->Description());
}

void tst_SampleStore::freightRangesByOrderAmount()
{
    TRef<TMerchant> merchant = m_app->Merchant();
    TRef<TFreightRanges> ranges = m_app->FreightRanges();
    QVERIFY(ranges->Count() >= 2);
    QList<std::pair<double, double>> bounds;
    for (int i = 0; i < ranges->Count(); ++i) {
        TRef<TFreightRange> r = ranges->Items(i);
        // Every range uses the merchant's freight mode.
        QCOMPARE(int(r->ModeType()), merchant->FreightMode());
        QVERIFY(r->Minimum() < r->Maximum());
        // The domestic charge is never below the local one.
        QVERIFY(r->AmountDomestic() >= r->AmountLocal());
        bounds.append({r->Minimum(), r->Maximum()});
    }
    // Pairs sort by minimum and then by maximum.
    std::sort(bounds.begin(), bounds.end());
    // The lowest range starts at 0, so even the smallest order falls in a range.
    QCOMPARE(bounds.first().first, 0.0);
    for (int i = 1; i < bounds.size(); ++i)
        QVERIFY2(bounds.at(i).first > bounds.at(i - 1).second, "freight ranges overlap");
}

void tst_SampleStore::promotionIsActiveBeyond2026()
{
    TRef<TPromotion> promotion = m_app->Promotion();
    QVERIFY(promotion->Active());
    QVERIFY(!promotion->Name().isEmpty());
    // Besides expiring after the end of 2026, the promotion needs a type from 1 to 5 and a
    // percentage above 0 and at most 100.
    QVERIFY(promotion->ExpiryDate() > QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
    QVERIFY(promotion->PromotionType() >= 1 && promotion->PromotionType() <= 5);
    QVERIFY(promotion->Percentage() > 0 && promotion->Percentage() <= 100);
}

void tst_SampleStore::paymentMethods_data()
{
    QTest::addColumn<uint>("code");
    // The codes of the three methods the sample must offer.
    QTest::newRow("credit card") << uint(TPaymentMethodCodes::ManualCard);
    QTest::newRow("cheque") << uint(TPaymentMethodCodes::Cheque);
    QTest::newRow("money order") << uint(TPaymentMethodCodes::MoneyOrder);
}

void tst_SampleStore::paymentMethods()
{
    QFETCH(uint, code);
    // The method is found by its code rather than by position.
    TRef<TPaymentMethod> method = m_app->PaymentMethods()->ItemByMethod(code);
    QVERIFY(method->Active());
    QVERIFY(!method->Instruction().isEmpty());
    // Only a card method also needs at least two accepted cards.
    if (TPaymentMethodCodes::IsCreditCard(code)) {
        TRef<TAcceptedCards> cards = m_app->AcceptedCards();
        QVERIFY(cards->Count() >= 2);
    }
}

// QTEST_MAIN makes a full QApplication, which the QImage loading above can use.
QTEST_MAIN(tst_SampleStore)
#include "tst_SampleStore.moc"
