// The import of a vyoTolvane website with many products (each with a
// picture row and a custom-field link, looked up by their old identifiers)
// against the import of the same products from the same kind of Paradox
// table through an import template, each into a new store in the same run.
//
//     bench_website_import [PRODUCTS]     (100000 unless given)

#include "TApp.h"
#include "TCategories.h"
#include "TCategory.h"
#include "TEarlierWebsites.h"
#include "TImportTemplates.h"
#include "TParadoxFixture.h"
#include "TParadoxHeader.h"
#include "TProgress.h"
#include "TStoreSchema.h"
#include "TVyoImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

using H = TParadoxHeader;

// ru_maxrss only ever grows, and on Linux it is in kilobytes, so a later reading also covers the
// peak reached while the tables were written.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Makes the folder and an empty store schema in it, then returns whether OpenStoreDatabase could
// open that folder as the store.
bool NewStore(const QString& folder)
{
    QDir().mkpath(folder);
    TStoreSchema::CreateNewStore(folder + QStringLiteral("/store.db"));
    return OpenStoreDatabase(folder);
}

// Seconds the website import takes into a new store; -1 when it failed.
double ImportWebsite(const QString& dir, const QString& source, qint64& products)
{
    // Each import gets its own settings file and store subfolder, so the two imports share no
    // store.
    TApp app(dir + QStringLiteral("/website.ini"));
    if (!NewStore(dir + QStringLiteral("/website")))
        return -1;
    // The timer starts only after the new store exists, so making the schema is not counted.
    QElapsedTimer timer;
    timer.start();
    try {
        TVyoImport import(source);
        import.Import();
        // Only the "products" entry of the counts is kept. If there is none, products keeps the
        // caller's value, which is 0 from main.
        for (const auto& counted : import.Counts())
            if (counted.first == QLatin1String("products"))
                products = counted.second;
    } catch (const std::exception& error) {
        // A failed import is reported on stderr and returns -1, which makes main exit with 1.
        std::fprintf(stderr, "%s\n", error.what());
        return -1;
    }
    return timer.elapsed() / 1000.0;
}

// Seconds the import template takes for the same product table.
double ImportTemplate(const QString& dir, const QString& tables, int& added)
{
    TApp app(dir + QStringLiteral("/template.ini"));
    if (!NewStore(dir + QStringLiteral("/template")))
        return -1;
    // The category is saved first so that its ID exists to be set as the template's default
    // category.
    TRef<TCategory> category = app.Categories()->NewCategory();
    category->SetName(QStringLiteral("Everything"));
    category->Save();
    TRef<TImportTemplate> t = app.ImportTemplates()->NewTemplate();
    t->SetName(QStringLiteral("Bench"));
    t->SetDriverID(3);
    t->SetImportType(3);
    t->SetSourcePath(tables);
    t->SetTable(QStringLiteral("Products"));
    // In each pair, the first name is a column of the Products table that main writes.
    t->SaveWithMappings({{"ProductCode", "Code"}, {"ProductName", "Name"}, {"CostExTax", "Cost"},
                         {"PerUnitWeight", "PerUnitWeight"}, {"LongDescription", "LongDescription"}});
    t->SetDefaultCategoryID(category->ID());
    QElapsedTimer timer;
    timer.start();
    // Only Execute is timed, and added is the number of rows it reports as added.
    added = t->Execute(TProgress::None()).added;
    return timer.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // A non-numeric argument makes atoi return 0, so no rows are written.
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    // The Paradox tables are written into this earlier website's WWWdb folder, so both imports
    // read the same Products.DB.
    const QString source = TEarlierWebsites::VyoTolvane(dir.path() + QStringLiteral("/old"));
    const QString tables = dir.path() + QStringLiteral("/old/WWWdb");

    QElapsedTimer timer;
    // This time covers building the rows in memory and writing the three tables.
    timer.start();
    {
        // The row lists live only inside this block. Their memory is still part of
        // peakBeforeImports.
        QList<QVariantList> products;
        QList<QVariantList> images;
        QList<QVariantList> links;
        for (int i = 0; i < count; ++i) {
            // Every tenth product gets an 11-character prefix plus 200 characters, i.e. 211. For
            // example, i = 0, 10 and 20 get the long text.
            const QVariant description = i % 10 == 0 ? QVariant(QStringLiteral("A product, ") + QString(200, u'd'))
                                                     : QVariant(QStringLiteral("A product"));
            // Values follow the column order given to Write. For i = 501: ProductID 1501,
            // CategoryID 8, cost 1.25, weight 4.5.
            products.append({1000 + i, 7 + i % 2, QStringLiteral("Product %1").arg(i), QStringLiteral("P%1").arg(i),
                             (i % 500) + 0.25, QVariant(), description, 0, (i % 7) + 0.5, 0.0, 0.0, 0.0, true,
                             QVariant()});
            // The image type alternates between 0 and 1, one picture row per product.
            images.append({1000 + i, i % 2, QStringLiteral("p%1.jpg").arg(i)});
            // Every product is linked to the same custom field.
            links.append({1000 + i, 55});
        }
        TParadoxFixture::Write(tables + QStringLiteral("/Products.DB"),
                               {{"ProductID", H::Long, 4}, {"CategoryID", H::Long, 4}, {"ProductName", H::Alpha, 60},
                                {"ProductCode", H::Alpha, 20}, {"CostExTax", H::Currency, 8},
                                {"ShortDescription", H::Memo, 20}, {"LongDescription", H::Memo, 20},
                                {"FreightMode", H::Short, 2}, {"PerUnitWeight", H::Number, 8},
                                {"PerUnitShippingCharge1", H::Currency, 8}, {"PerUnitShippingCharge2", H::Currency, 8},
                                {"PerUnitShippingCharge3", H::Currency, 8}, {"ShowProduct", H::Logical, 1},
                                {"Supplier", H::Alpha, 20}},
                               products);
        TParadoxFixture::Write(tables + QStringLiteral("/Images.db"),
                               {{"ProductID", H::Long, 4}, {"ImageType", H::Short, 2}, {"FileName", H::Alpha, 60}},
                               images);
        TParadoxFixture::Write(tables + QStringLiteral("/CustomFieldsLinker.db"),
                               {{"ProductID", H::Long, 4}, {"CustomFieldID", H::Long, 4}}, links);
    }
    // Recorded before the imports so the setup time is reported apart from them.
    const double writeSeconds = timer.elapsed() / 1000.0;
    const long peakBeforeImports = PeakKilobytes();

    qint64 imported = 0;
    int added = 0;
    // The website import runs before the template import, each into a new store.
    const double websiteSeconds = ImportWebsite(dir.path(), source, imported);
    const double templateSeconds = ImportTemplate(dir.path(), tables, added);

    std::printf("products                         %d (website %lld, template %d)\n", count, imported, added);
    std::printf("tables written by pxlib          %.2f s\n", writeSeconds);
    std::printf("website import                   %.2f s, %.0f products/s (with a picture row and a link each)\n",
                websiteSeconds, count / websiteSeconds);
    std::printf("import template, same products   %.2f s, %.0f products/s\n", templateSeconds, count / templateSeconds);
    std::printf("ratio website / template         %.2f\n", websiteSeconds / templateSeconds);
    std::printf("peak memory                      %.1f MB (%.1f MB before the imports)\n", PeakKilobytes() / 1024.0,
                peakBeforeImports / 1024.0);
    // Exits with 1 if either import returned -1.
    return websiteSeconds < 0 || templateSeconds < 0 ? 1 : 0;
}
