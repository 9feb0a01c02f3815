// The product import from a Paradox table (header check, pxlib's records, our
// memo reader) against the import of the same rows from a CSV file, each
// into a new store in the same run on the same disk.
//
//     bench_import_paradox [PRODUCTS]     (100000 unless given)

#include "TApp.h"
#include "TCategories.h"
#include "TCategory.h"
#include "TImportTemplates.h"
#include "TParadoxFixture.h"
#include "TParadoxHeader.h"
#include "TProgress.h"
#include "TStoreSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// Returns the peak resident set of this process since it started; on Linux ru_maxrss is in
// kilobytes, and since it never goes down, a reading after the imports covers the whole run.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Seconds the import of the table takes into a new store.
double Import(const QString& dir, const QString& shop, int driver, const QString& table, int& added)
{
    // Each call gets a folder of its own, so the CSV and Paradox imports fill separate new stores
    // and neither sees the other's products.
    const QString folder = dir + u'/' + shop;
    QDir().mkpath(folder);
    TStoreSchema::CreateNewStore(folder + QStringLiteral("/store.db"));
    // The settings file sits beside the shop's folder and is named after the shop.
    TApp app(dir + u'/' + shop + QStringLiteral(".ini"));
    // A store that fails to open yields -1 seconds and leaves added as the caller set it.
    if (!OpenStoreDatabase(folder))
        return -1;
    // The imported products are given this category through SetDefaultCategoryID below.
    TRef<TCategory> category = app.Categories()->NewCategory();
    category->SetName(QStringLiteral("Everything"));
    category->Save();
    TRef<TImportTemplate> t = app.ImportTemplates()->NewTemplate();
    t->SetName(QStringLiteral("Bench"));
    t->SetDriverID(driver);
    t->SetImportType(3);
    // Both sources live in the temporary folder; the CSV template names its file with the
    // extension, the Paradox one by the table name alone.
    t->SetSourcePath(dir);
    t->SetTable(table);
    // Source columns are on the left and store fields on the right; the same five mappings serve
    // both sources because both files carry the same column names.
    t->SaveWithMappings({{"Code", "Code"}, {"Name", "Name"}, {"Price", "Cost"}, {"Weight", "PerUnitWeight"},
                         {"Description", "LongDescription"}});
    t->SetDefaultCategoryID(category->ID());
    // Only Execute is timed, so creating the store, the category and the template stays out of the
    // figure.
    QElapsedTimer timer;
    timer.start();
    added = t->Execute(TProgress::None()).added;
    return timer.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // A non-numeric argument makes atoi return 0, and then no rows are written.
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;

    // Every tenth description is longer than its leader and goes to the memo file.
    const auto description = [](int i) {
        // For i = 20 this is "A product, number 20, " followed by 200 'd' characters, 222 in all;
        // the other rows are about 20 characters.
        return i % 10 == 0 ? QStringLiteral("A product, number %1, ").arg(i) + QString(200, u'd')
                           : QStringLiteral("A product, number %1").arg(i);
    };
    // The same values go to the CSV file and, held here, to the Paradox writer, so both imports
    // see identical products.
    QList<QVariantList> rows;
    rows.reserve(count);
    {
        QFile file(dir.path() + QStringLiteral("/products.csv"));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("Code,Name,Price,Weight,Description\n");
        for (int i = 0; i < count; ++i) {
            // For i = 1234 the price is 234 + 0.34 = 234.34 and the weight 1234 % 7 + 0.5 = 2.5.
            const double price = (i % 500) + (i % 100) / 100.0;
            const double weight = (i % 7) + 0.5;
            rows.append({QStringLiteral("P%1").arg(i), QStringLiteral("Product %1").arg(i), price, weight, description(i)});
            // The description is quoted because it contains commas; price is written with two
            // decimals and weight with one.
            file.write(QStringLiteral("P%1,Product %1,%2,%3,\"%4\"\n")
                           .arg(i).arg(price, 0, 'f', 2).arg(weight, 0, 'f', 1).arg(description(i)).toUtf8());
        }
    }
    QElapsedTimer timer;
    timer.start();
    TParadoxFixture::Write(dir.path() + QStringLiteral("/products.db"),
                           {{"Code", TParadoxHeader::Alpha, 10}, {"Name", TParadoxHeader::Alpha, 20},
                            {"Price", TParadoxHeader::Currency, 8}, {"Weight", TParadoxHeader::Number, 8},
                            {"Description", TParadoxHeader::Memo, 40}},
                           rows);
    const double writeSeconds = timer.elapsed() / 1000.0;
    // Freeing the rows keeps them out of memory during the imports; the peak they already set
    // stays in the kernel's count.
    rows.clear();
    rows.squeeze();
    // The rows held for the writer set the peak so far; the imports stream.
    const long peakBeforeImports = PeakKilobytes();

    int fromCsv = 0;
    int fromTable = 0;
    const double csvSeconds = Import(dir.path(), QStringLiteral("csv"), 1, QStringLiteral("products.csv"), fromCsv);
    const double tableSeconds = Import(dir.path(), QStringLiteral("paradox"), 3, QStringLiteral("products"), fromTable);

    std::printf("products                     %d (from CSV %d, from Paradox %d)\n", count, fromCsv, fromTable);
    std::printf("table written by pxlib       %.2f s\n", writeSeconds);
    std::printf("import from CSV              %.2f s, %.0f products/s\n", csvSeconds, count / csvSeconds);
    std::printf("import from Paradox          %.2f s, %.0f products/s\n", tableSeconds, count / tableSeconds);
    std::printf("ratio Paradox / CSV          %.3f\n", csvSeconds / tableSeconds);
    std::printf("peak memory                  %.1f MB (%.1f MB before the imports, set by the rows held to write the table)\n",
                PeakKilobytes() / 1024.0, peakBeforeImports / 1024.0);
    return 0;
}
