// The product import from a CSV file (a first run that adds every product, a
// second that updates them all) against sqlite3's own ".import --csv" of the
// same file into a bare table, and the products export against sqlite3's
// ".mode csv", each pair in the same run on the same disk.
//
//     bench_import [PRODUCTS]     (100000 unless given)

#include "TApp.h"
#include "TCategories.h"
#include "TCategory.h"
#include "TExportTemplates.h"
#include "TImportTemplates.h"
#include "TProgress.h"
#include "TStoreSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// Returns the peak resident size of this process so far. It only grows, so a later reading is
// never smaller than an earlier one.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Seconds sqlite3 takes for the script, started and ended included.
double Sqlite(const QString& database, const QString& script)
{
    QElapsedTimer timer;
    timer.start();
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {database});
    sqlite.write(script.toUtf8());
    sqlite.closeWriteChannel();
    // -1 waits with no time limit.
    sqlite.waitForFinished(-1);
    return timer.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/shop");
    QDir().mkpath(folder);
    const QString csv = dir.path() + QStringLiteral("/products.csv");
    {
        // The file is closed when this block ends, before the import reads it.
        QFile file(csv);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("Code,Name,Price,Weight,Description\n");
        for (int i = 0; i < count; ++i)
            file.write(QStringLiteral("P%1,Product %1,%2.%3,%4.5,\"A product, number %1\"\n")
                           .arg(i).arg(i % 500).arg(i % 100, 2, 10, QChar(u'0')).arg(i % 7).toUtf8());
    }

    // The schema must exist before OpenStoreDatabase opens the folder.
    TStoreSchema::CreateNewStore(folder + QStringLiteral("/store.db"));
    TApp app(dir.path() + QStringLiteral("/settings.ini"));
    if (!OpenStoreDatabase(folder))
        return 1;
    // This category is saved first, because its ID is needed as the template's default category.
    TRef<TCategory> category = app.Categories()->NewCategory();
    category->SetName(QStringLiteral("Everything"));
    category->Save();
    TRef<TImportTemplate> t = app.ImportTemplates()->NewTemplate();
    t->SetName(QStringLiteral("Bench"));
    t->SetDriverID(1);
    t->SetImportType(3);
    t->SetSourcePath(dir.path());
    // The table is the CSV file's name inside the source path.
    t->SetTable(QStringLiteral("products.csv"));
    t->SaveWithMappings({{"Code", "Code"}, {"Name", "Name"}, {"Price", "Cost"}, {"Weight", "PerUnitWeight"},
                         {"Description", "ShortDescription"}});
    t->SetDefaultCategoryID(category->ID());

    QElapsedTimer timer;
    timer.start();
    // The first run adds every product. The second run reads the same file, so every row becomes
    // an update; the added and updated counts are printed below.
    const TImportSummary first = t->Execute(TProgress::None());
    const double firstSeconds = timer.elapsed() / 1000.0;
    // Because ru_maxrss is a running peak, secondPeak can never be below firstPeak.
    const long firstPeak = PeakKilobytes();
    timer.restart();
    const TImportSummary second = t->Execute(TProgress::None());
    const double secondSeconds = timer.elapsed() / 1000.0;
    const long secondPeak = PeakKilobytes();

    const QString bare = dir.path() + QStringLiteral("/bare.db");
    // sqlite3 loads the same file into a new table in a separate, empty database.
    const double importSeconds = Sqlite(bare, QStringLiteral(".import --csv %1 products\n").arg(csv));

    TRef<TExportTemplate> e = app.ExportTemplates()->FindByName(QStringLiteral("Products CSV Export"));
    timer.restart();
    e->WriteFiles(e->Execute(TProgress::None()), dir.path() + QStringLiteral("/export.csv"));
    const double exportSeconds = timer.elapsed() / 1000.0;
    const double peerExportSeconds =
        Sqlite(folder + QStringLiteral("/store.db"),
               QStringLiteral(".mode csv\n.headers on\n.output %1/peer.csv\nSELECT * FROM Products;\n").arg(dir.path()));

    std::printf("products                     %d (added %d, updated %d)\n", count, first.added, second.updated);
    std::printf("first import                 %.2f s, %.0f products/s\n", firstSeconds, count / firstSeconds);
    std::printf("second import (all updates)  %.2f s, %.0f products/s\n", secondSeconds, count / secondSeconds);
    std::printf("sqlite3 .import --csv        %.2f s, %.0f rows/s\n", importSeconds, count / importSeconds);
    // Each ratio is the sqlite3 time over this program's time, so a value above 1 means this
    // program was faster; 2 s against 4 s gives 0.5.
    std::printf("ratio first / sqlite3        %.3f\n", importSeconds / firstSeconds);
    std::printf("ratio second / sqlite3       %.3f\n", importSeconds / secondSeconds);
    std::printf("export                       %.2f s; sqlite3 .mode csv %.2f s; ratio %.3f\n", exportSeconds,
                peerExportSeconds, peerExportSeconds / exportSeconds);
    std::printf("peak memory                  %.1f MB (after the first import %.1f MB, the second %.1f MB)\n",
                PeakKilobytes() / 1024.0, firstPeak / 1024.0, secondPeak / 1024.0);
    return 0;
}
