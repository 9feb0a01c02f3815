// The catalogue window's hot paths at the size of a large shop: 100,000
// products in 1,000 categories, one of them holding 1,000 products. Each
// path is timed through the real window, offscreen (the tree, the grid and
// their models drawn as they are on screen), and beside it the bare SQLite
// statements that read or write the same rows, in the same run; both are
// printed with their ratio, and the peak memory.
//
//   QT_QPA_PLATFORM=offscreen bench_catalogue_window [runs]   (default 5)

#include "TApp.h"
#include "TCategoryTree.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TProgramFolders.h"
#include "TStoreRecordClasses.h"
#include "TStoreSchema.h"
#include "TdmCategories.h"
#include "TfrmCategories.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// MakeStore builds 10 top-level categories, 90 middle ones and 900 leaves, for 1,000 in all.
constexpr int Categories = 1000;
constexpr int Products = 100000;
// IDs are handed out depth first, so ID 1 is the first department, ID 2 its first range and ID 3
// that range's first leaf.
constexpr int LargeCategory = 3; // the first leaf: 1,000 products
constexpr int LargeCount = 1000;

// Returns this process's peak resident size so far; on Linux, getrusage reports it in kilobytes.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// 10 top-level categories, 9 below each, 10 below each of those (1,000); the
// products spread over the leaves, 1,000 of them in the first leaf.
void MakeStore(const QString& folder)
{
    QDir().mkpath(folder);
    TStoreSchema::CreateNewStore(folder + QStringLiteral("/store.db"));
    auto db = TDatabase::Open(folder + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    TTransaction transaction(*db);
    TStatement category(*db, QStringLiteral("INSERT INTO Categories (CategoryID, CategoryName, ParentCategory, CategoryOrder, Status) "
                                            "VALUES (?1, ?2, ?3, ?4, 0)"));
    std::vector<int> leaves;
    // Because IDs are given out depth first, each subtree's IDs are consecutive: department 1 is
    // ID 1, its first range is ID 2, and that range's leaves are IDs 3 to 12.
    int next = 1;
    for (int top = 0; top < 10; ++top) {
        const int topId = next++;
        category.Execute({QString::number(topId), QStringLiteral("Department %1").arg(top + 1), QStringLiteral("0"), top + 5});
        for (int middle = 0; middle < 9; ++middle) {
            const int middleId = next++;
            category.Execute({QString::number(middleId), QStringLiteral("Range %1").arg(middleId), QString::number(topId), middle + 5});
            for (int leaf = 0; leaf < 10; ++leaf) {
                const int leafId = next++;
                category.Execute({QString::number(leafId), QStringLiteral("Line %1").arg(leafId), QString::number(middleId), leaf + 5});
                leaves.push_back(leafId);
            }
        }
    }
    TStatement product(*db, QStringLiteral(
        "INSERT INTO Products (ProductID, CategoryID, ProductCode, ProductName, Cost, CostExTax, PerUnitWeight, Enabled, DetPage, \"Order\", "
        "ShortDescription) VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6, 1, 1, ?7, ?8)"));
    // These are the 899 leaves other than the large one.
    const int others = int(leaves.size()) - 1;
    for (int p = 1; p <= Products; ++p) {
        // Products 1 to 1000 go to category 3. From product 1001 on they cycle over
        // leaves[1..899]: product 1001 goes to leaves[1], which is ID 4, and product 1900 comes
        // back to the same leaf.
        const int inCategory = p <= LargeCount ? LargeCategory : leaves[size_t(1 + (p - LargeCount - 1) % others)];
        // Names come from (p * 7919) % Products and not from p, so sorting by name really reorders
        // the rows.
        product.Execute({QString::number(p), QString::number(inCategory), QStringLiteral("P%1").arg(p, 6, 10, QLatin1Char('0')),
                         QStringLiteral("Product %1").arg((p * 7919) % Products), qint64((p * 37) % 50000) * 100, (p % 97) / 10.0,
                         (p * 13) % 1000, QStringLiteral("A fine product, number %1.").arg(p)});
    }
    transaction.Commit();
    // The check that runs once per store is not what is measured.
    QFile marker(folder + QStringLiteral("/datalog1.txt"));
    // The file is opened only to create it empty; it closes when marker goes out of scope.
    marker.open(QIODevice::WriteOnly);
}

// Holds one timing in milliseconds per run for each side; the table prints the median of each.
struct TResult
{
    const char* name;
    std::vector<double> window;
    std::vector<double> bare;
};

// Sorts a copy, so the caller's values keep their order. With an even count it takes the upper
// middle value, for example index 2 of 4. An empty list gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double Time(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    // Converts nanoseconds to milliseconds.
    return double(timer.nsecsElapsed()) / 1e6;
}

// Lets the window draw what changed, as the screen would.
void Paint(QWidget& window)
{
    // repaint paints at once, and processEvents then handles whatever the change left pending.
    window.repaint();
    QCoreApplication::processEvents();
}

// The bare statements: every row the grid shows, read in the window's order.
void ReadCategory(TDatabase& db, int category, const char* order)
{
    // The sort key is spliced into the SQL text, and rowid breaks ties so equal keys always come
    // out in the same order. Summing column 3 makes every row's Cost actually be read.
    TStatement s(db, QStringLiteral("SELECT ProductID, ProductCode, ProductName, Cost, CostExTax, PerUnitWeight, Enabled, DetPage "
                                    "FROM Products WHERE CategoryID = ?1 ORDER BY %1, rowid").arg(QLatin1StringView(order)));
    s.Bind(1, QString::number(category));
    qint64 sum = 0;
    while (s.Step())
        sum += s.Int64(3);
    Q_UNUSED(sum);
}

void ReadTree(TDatabase& db)
{
    // Reads the whole tree in parent-then-order sequence and only counts the rows.
    TStatement s(db, QStringLiteral("SELECT CAST(CategoryID AS INTEGER), CategoryName, ParentCategory, Status FROM Categories "
                                    "ORDER BY ParentCategory, CategoryOrder"));
    int rows = 0;
    while (s.Step())
        ++rows;
    Q_UNUSED(rows);
}

void WriteSiblings(TDatabase& db, const QList<qint64>& siblings)
{
    TTransaction transaction(db);
    // The CAST makes the match numeric whatever type the stored ID has.
    TStatement s(db, QStringLiteral("UPDATE Categories SET CategoryOrder = ?1 WHERE CAST(CategoryID AS INTEGER) = ?2"));
    // Rewrites the positions from 5 upward, the same numbering MakeStore used.
    for (int i = 0; i < siblings.size(); ++i)
        s.Execute({i + 5, siblings.at(i)});
    transaction.Commit();
}

} // namespace

int main(int argc, char* argv[])
{
    // The offscreen platform is used unless the caller chose another.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("QUORVIS_HOME", home.path().toUtf8());
    // Qt's test mode sends the standard locations to test folders, and the home above is a
    // temporary folder removed when the run ends.
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    // Any count below 1, including text that atoi reads as 0, becomes 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    TApp app(home.filePath(QStringLiteral("settings.ini")));
    RegisterStoreRecordClasses();
    TProgramFolders::Seed();
    TGlobalResourceManager::Instance().SetLanguage(3081);
    const QString folder = home.filePath(QStringLiteral("Large shop"));
    // Building the store is timed and printed on its own and is not part of any result.
    const double making = Time([&] { MakeStore(folder); });
    std::printf("store of %d products in %d categories made in %.0f ms\n", Products, Categories, making);
    // Exits with 1 if the store cannot be opened.
    if (!OpenStoreDatabase(folder))
        return 1;
    TDatabase& db = *app.Database();

    TResult open{"open the window", {}, {}};
    TResult select{"select a category of 1,000 products", {}, {}};
    TResult sort{"sort it (each of the 7 sorts)", {}, {}};
    TResult move{"move a category up and down", {}, {}};
    for (int run = 0; run < runs; ++run) {
        // Each run builds a fresh window, so "open" measures construction plus first paint every
        // time.
        std::unique_ptr<TfrmCategories> window;
        open.window.push_back(Time([&] {
            window = std::make_unique<TfrmCategories>();
            window->show();
            Paint(*window);
        }));
        open.bare.push_back(Time([&] {
            ReadTree(db);
            // Category 4 is leaves[1], which by MakeStore's cycle holds 111 products.
            ReadCategory(db, 4, "\"Order\"");
        }));

        select.window.push_back(Time([&] {
            window->SelectCategory(LargeCategory);
            Paint(*window);
        }));
        select.bare.push_back(Time([&] { ReadCategory(db, LargeCategory, "\"Order\""); }));

        double sorting = 0;
        for (int choice = 1; choice <= 7; ++choice)
            sorting += Time([&] {
                // choice % 7 visits the indexes 1 to 6 and then 0, so every one of the seven steps
                // changes the selected sort.
                window->cboSort->setCurrentIndex(choice % 7);
                Paint(*window);
            });
        // Reports the average time of one sort.
        sort.window.push_back(sorting / 7);
        static const char* const orders[] = {"\"Order\"", "ProductCode", "ProductName", "Cost DESC", "Cost", "PerUnitWeight DESC", "PerUnitWeight"};
        double bareSorting = 0;
        for (const char* order : orders)
            bareSorting += Time([&] { ReadCategory(db, LargeCategory, order); });
        sort.bare.push_back(bareSorting / 7);

        // A category among its 9 siblings, with 10 below it and 1,000 products.
        const qint64 moved = window->Data().Tree().ParentOf(LargeCategory);
        window->SelectCategory(moved);
        // Moving down and then up restores the order, so each run starts from the same tree; the
        // time is halved to give one move.
        move.window.push_back(Time([&] {
            window->btnDown->click();
            Paint(*window);
            window->btnUp->click();
            Paint(*window);
        }) / 2);
        // These are the 9 children of department 1. They are written twice and halved, to match
        // the window's two moves.
        const QList<qint64> siblings = window->Data().Tree().Children(window->Data().Tree().ParentOf(moved));
        move.bare.push_back(Time([&] {
            WriteSiblings(db, siblings);
            WriteSiblings(db, siblings);
        }) / 2);
        // The window itself is destroyed when the unique_ptr leaves scope at the end of the
        // iteration.
        window->close();
    }

    std::printf("\n%-40s %12s %12s %8s\n", "path (median of runs)", "window ms", "bare SQL ms", "ratio");
    for (const TResult* r : {&open, &select, &sort, &move}) {
        const double w = Median(r->window);
        const double b = Median(r->bare);
        // The ratio is window time over bare SQL time, and 0 is printed when the bare median is 0.
        std::printf("%-40s %12.1f %12.2f %8.1f\n", r->name, w, b, b > 0 ? w / b : 0.0);
    }
    // Kilobytes are converted to MB.
    std::printf("\npeak memory: %ld MB\n", PeakKilobytes() / 1024);
    return 0;
}
