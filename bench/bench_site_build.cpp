// The site build at the size of a large shop, measured in one run:
//   1. a full build of a made-up store (pages per second, peak memory);
//   2. a rebuild with nothing changed (files written must be 0; its time as a
//      fraction of the full build), and the same with every page made again
//      and compared instead of skipped because no input changed;
//   3. rebuilds after one change each (a product's price, a product's name, a
//      product added, a category renamed): files written, pages made and the
//      time as a fraction of the full build, in a table; after the price the
//      files written must be just the pages that show that product (its own
//      page and its category page).
// Every build, ours and Hugo's, starts once what earlier builds wrote is on
// disk (sync), so that none is timed while the system writes out another's.
// When Hugo is installed (Debian package "hugo") the same catalogue is written
// as a Hugo site (one page per product, one list page per category page of the
// same size, a comparable layout with the same pictures) and built by Hugo in
// the same run; our pages per second are printed as a ratio of Hugo's.
//
//   bench_site_build [--products N] [--categories M] [--keep DIR] [--price-rebuilds K] [--full-only T]
//
// --keep leaves the store, the site and the Hugo site in DIR, and a later run
// with the same DIR (and the same sizes) reuses the store. --price-rebuilds,
// with a DIR a run has left, does nothing but K rebuilds of that site after
// one price change each, for a profiler; --full-only does nothing but a full
// build on T threads, and prints its pages per second and peak memory.

#include "SyntheticStore.h"

#include "TApp.h"
#include "TProgramFolders.h"
#include "TProgress.h"
#include "TSiteBuild.h"
#include "TStoreRecordClasses.h"
#include "TTheme.h"
#include "TdmSiteProducer.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

long PeakKilobytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

struct TRun
{
    double seconds = 0;
    TSiteBuildSummary summary;
    QStringList written;
};

TRun Build(const QString& store, const QString& out, bool skipUnchanged = true, int threads = 2)
{
    TRun run;
    // What earlier builds wrote goes to disk first, so that no build is
    // timed while the system writes out another's files.
    ::sync();
    QElapsedTimer timer;
    timer.start();
    TApp app;
    if (!OpenStoreDatabase(store))
        qFatal("the store did not open");
    TTheme theme(TProgramFolders::ProgramFolder() + QStringLiteral("Themes/FlowerTolvane"));
    TdmSiteProducer producer(app.DatabasePtr(), theme, app.Settings(), TProgress::None());
    producer.productsPerPage = 10;
    TSiteBuild build(producer, out);
    build.openBrowser = nullptr;
    build.skipUnchanged = skipUnchanged;
    build.threads = threads;
    run.summary = build.Run();
    run.seconds = timer.nsecsElapsed() / 1e9;
    for (auto i = build.Output().Files().cbegin(); i != build.Output().Files().cend(); ++i)
        if (i.value())
            run.written.append(i.key());
    if (!run.summary.failures.isEmpty())
        qFatal("the build failed to copy %s", qPrintable(run.summary.failures.first()));
    return run;
}

void Change(const QString& store, const QString& sql, const QVariantList& values = {})
{
    auto db = TDatabase::Open(store + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    db->Exec(sql, values);
}

// A new product at the end of a category: a copy of one of its products under a new number.
void AddProduct(const QString& store, int like)
{
    auto db = TDatabase::Open(store + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    const qint64 id = db->Scalar(QStringLiteral("SELECT MAX(CAST(ProductID AS INTEGER)) + 1 FROM Products")).toLongLong();
    db->Exec(QStringLiteral("CREATE TEMP TABLE NewProduct AS SELECT * FROM Products WHERE ProductID = ?1"), {QString::number(like)});
    db->Exec(QStringLiteral("UPDATE NewProduct SET ProductID = ?1, ProductName = 'Newly added', \"Order\" = 1000000"), {id});
    db->Exec(QStringLiteral("INSERT INTO Products SELECT * FROM NewProduct"));
    db->Exec(QStringLiteral("DROP TABLE NewProduct"));
}

int CountPages(const QString& folder, const QString& pattern)
{
    int n = 0;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// The products a category page links to.
QSet<int> ProductsListed(const QString& page)
{
    QFile f(page);
    f.open(QIODevice::ReadOnly);
    QSet<int> products;
    static const QRegularExpression link(QStringLiteral("\"prod(\\d+)\\.htm\""));
    for (auto m = link.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();)
        products.insert(m.next().captured(1).toInt());
    return products;
}

void WriteFile(const QString& file, const QString& text)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file));
    f.write(text.toUtf8());
}

// The same catalogue as a Hugo site: a section per category with its
// products as pages, paged ten to a list page, under a layout with the same
// parts as the theme's pages (page links, breadcrumb, category list, footer,
// the picture, price with tax, the order form and its hidden fields).
void WriteHugoSite(const QString& site, const QString& store, const TSyntheticStore& shop, int pageSize)
{
    WriteFile(site + QStringLiteral("/config.toml"),
              QStringLiteral("baseURL = \"/\"\ntitle = \"Bench Shop\"\npaginate = %1\nuglyURLs = false\n"
                             "disableKinds = [\"taxonomy\", \"term\", \"RSS\", \"sitemap\", \"robotsTXT\", \"404\"]\n")
                  .arg(pageSize));
    WriteFile(site + QStringLiteral("/layouts/_default/baseof.html"), QStringLiteral(R"T(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="stylesheet" href="/images/style.css"><script src="/addproduct.js"></script><title>{{ .Title }}</title>
<meta name="description" content="{{ .Params.description }}"></head>
<body><header class="masthead"><p class="shopname"><a href="/">{{ site.Title }}</a></p>
<nav class="navbar"><a href="/">Home</a> | <a href="/viewcart.htm">View Cart</a> | <a href="/search.htm">Search</a></nav></header>
<div class="layout"><main class="page">{{ block "main" . }}{{ end }}</main>
<aside class="sidebar"><h2>Our range</h2>{{ partialCached "catlist.html" . }}</aside></div>
<footer class="footer"><section class="about"><h2>{{ site.Title }}</h2>Things for house and garden.</section></footer>
</body></html>
)T"));
    WriteFile(site + QStringLiteral("/layouts/partials/catlist.html"), QStringLiteral(R"T(<nav class="catlist">{{ range where site.Sections "Params.parent" 0 }}<a href="{{ .RelPermalink }}">{{ .Title }}</a><br>{{ end }}</nav>
)T"));
    WriteFile(site + QStringLiteral("/layouts/partials/crumb.html"), QStringLiteral(R"T(<nav class="breadcrumb">{{ with .Params.parent }}{{ with site.GetPage (printf "/category%d" .) }}<a href="{{ .RelPermalink }}">{{ .Title }}</a> &gt; {{ end }}{{ end }}<a href="{{ .RelPermalink }}">{{ .Title }}</a></nav>
)T"));
    WriteFile(site + QStringLiteral("/layouts/_default/single.html"), QStringLiteral(R"T({{ define "main" }}{{ partial "crumb.html" .CurrentSection }}
<article class="product"><div class="product-media"><img src="/images/{{ .Params.image }}" alt="{{ .Title }}"></div>
<div class="product-info"><h1 class="product-name">{{ .Title }}</h1><p class="product-code">{{ .Params.code }}</p>
<p class="price">${{ printf "%.2f" (mul .Params.price 1.1) }} <span class="taxinfo">Price includes GST.</span></p>
<div class="product-lead"><p>{{ .Params.description }}</p></div>
<form method="GET" action="/viewcart.htm" name="form_1" onSubmit="return addProductToCart(this)">
<b>QTY:</b> <input type="text" name="qty" size="5" value="1"><input type="image" class="buy" src="/images/buy.gif" alt="Add to cart">
<input type="hidden" name="pid" value="{{ .Params.pid }}"><input type="hidden" name="pde" value="{{ .Title }}">
<input type="hidden" name="pdp" value="{{ printf "%.2f" .Params.price }}"><input type="hidden" name="dtax" value="0.1">
<input type="hidden" name="pcd" value="{{ .Params.code }}"></form>
<div class="product-text">{{ .Content }}</div></div></article>{{ end }}
)T"));
    WriteFile(site + QStringLiteral("/layouts/_default/list.html"), QStringLiteral(R"T({{ define "main" }}{{ partial "crumb.html" . }}
<h1 class="title">{{ .Title }}</h1><p>{{ .Params.description }}</p><table class="products">
{{ $p := .Paginate (.Pages.ByWeight) }}{{ range $i, $e := $p.Pages }}{{ if eq (mod $i 3) 0 }}<tr>{{ end }}
<td><a href="{{ .RelPermalink }}"><img src="/images/{{ .Params.thumb }}" alt="{{ .Title }}"></a><br>
<a href="{{ .RelPermalink }}">{{ .Title }}</a><br>${{ printf "%.2f" (mul .Params.price 1.1) }}
<form method="GET" action="/viewcart.htm" onSubmit="return addProductToCart(this)"><input type="hidden" name="pid" value="{{ .Params.pid }}">
<input type="hidden" name="pde" value="{{ .Title }}"><input type="hidden" name="pcd" value="{{ .Params.code }}">
<input type="image" class="buy" src="/images/buy.gif" alt="Add to cart"></form></td>{{ end }}</table>
{{ if $p.HasNext }}<a href="{{ $p.Next.URL }}">Next Page</a>{{ end }}{{ end }}
)T"));
    WriteFile(site + QStringLiteral("/layouts/index.html"), QStringLiteral(R"T({{ define "main" }}<p>Welcome to the bench shop.</p>{{ end }}
)T"));
    WriteFile(site + QStringLiteral("/content/_index.md"), QStringLiteral("---\ntitle: Home\n---\n"));
    const int top = shop.TopLevelCount();
    for (int c = 1; c <= shop.categories; ++c) {
        const QString section = site + QStringLiteral("/content/category%1").arg(c);
        WriteFile(section + QStringLiteral("/_index.md"),
                  QStringLiteral("---\ntitle: \"Category %1\"\ndescription: \"Things of kind %1\"\nparent: %2\n---\n")
                      .arg(c)
                      .arg(c <= top ? 0 : (c - top - 1) % top + 1));
        for (int p : shop.ProductsOf(c))
            WriteFile(section + QStringLiteral("/p%1.md").arg(p),
                      QStringLiteral("---\ntitle: \"%1\"\npid: %2\ncode: \"C%2\"\nprice: %3\nweight: %2\nimage: \"p%2.jpg\"\n"
                                     "thumb: \"p%2s.jpg\"\ndescription: \"%4\"\n---\n%4\n")
                          .arg(TSyntheticStore::ProductName(p))
                          .arg(p)
                          .arg(QString::number(TSyntheticStore::PriceCents(p) / 100.0, 'f', 2), TSyntheticStore::Description(p)));
    }
    // The same pictures, copied by Hugo as ours are by the build.
    QDir().mkpath(site + QStringLiteral("/static/images"));
    QDirIterator it(store + QStringLiteral("/Images"), QDir::Files);
    while (it.hasNext()) {
        it.next();
        // Linked, not copied: QFile::copy flushes every copy to disk, which
        // would make setting up take longer than what is measured.
        std::error_code failed;
        std::filesystem::create_hard_link(QFile::encodeName(it.filePath()).toStdString(),
                                          QFile::encodeName(site + QStringLiteral("/static/images/") + it.fileName()).toStdString(), failed);
        if (failed)
            qFatal("cannot link %s: %s", qPrintable(it.filePath()), failed.message().c_str());
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TSyntheticStore shop;
    QString keep;
    int priceRebuilds = 0;
    int fullOnly = 0;
    const QStringList args = application.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QStringLiteral("--products"))
            shop.products = args.at(i + 1).toInt();
        else if (args.at(i) == QStringLiteral("--categories"))
            shop.categories = args.at(i + 1).toInt();
        else if (args.at(i) == QStringLiteral("--keep"))
            keep = args.at(i + 1);
        else if (args.at(i) == QStringLiteral("--price-rebuilds"))
            priceRebuilds = args.at(i + 1).toInt();
        else if (args.at(i) == QStringLiteral("--full-only"))
            fullOnly = args.at(i + 1).toInt();
    }
    if (shop.products < 1 || shop.categories < 1)
        qFatal("usage: bench_site_build [--products N] [--categories M] [--keep DIR]");

    QTemporaryDir temporary;
    const QString root = keep.isEmpty() ? temporary.path() : QDir(keep).absolutePath();
    qputenv("QUORVIS_HOME", (root + QStringLiteral("/home")).toUtf8());
    RegisterStoreRecordClasses();
    TProgramFolders::Seed();
    // A kept folder keeps its store for the next run; the site is always built afresh.
    QString store = root + QStringLiteral("/store");
    if (!QFileInfo::exists(store + QStringLiteral("/store.db"))) {
        std::printf("making a store of %d products in %d categories with pictures...\n", shop.products, shop.categories);
        std::fflush(stdout);
        shop.Make(store);
    }
    const QString out = root + QStringLiteral("/site");
    if (priceRebuilds > 0) {
        if (keep.isEmpty() || !QFileInfo::exists(out + QStringLiteral("/index.htm")))
            qFatal("--price-rebuilds needs a --keep folder with a site built by an earlier run");
        for (int i = 0; i < priceRebuilds; ++i) {
            Change(store, QStringLiteral("UPDATE Products SET Cost = Cost + 10000 WHERE ProductID = ?1"),
                   {QString::number(shop.products / 2 + 1)});
            const TRun run = Build(store, out);
            std::printf("price rebuild %d: %d files written, %d pages made in %.3f s\n", i + 1, run.summary.written,
                        run.summary.pagesMade, run.seconds);
        }
        return 0;
    }
    QDir(out).removeRecursively();
    QDir(root + QStringLiteral("/hugo")).removeRecursively();

    if (fullOnly > 0) {
        const TRun run = Build(store, out, true, fullOnly);
        const int made = CountPages(out, QStringLiteral("prod*.htm")) + CountPages(out, QStringLiteral("category*_*.htm"));
        std::printf("full build on %d threads: %d pages in %.2f s, %.0f pages/s, peak memory %ld kB\n", fullOnly, made,
                    run.seconds, made / run.seconds, PeakKilobytes(RUSAGE_SELF));
        return 0;
    }
    const TRun full = Build(store, out);
    const int productPages = CountPages(out, QStringLiteral("prod*.htm"));
    const int categoryPages = CountPages(out, QStringLiteral("category*_*.htm"));
    const int pages = productPages + categoryPages;
    const long peak = PeakKilobytes(RUSAGE_SELF);
    std::printf("\nfull build: %d product pages and %d category pages (%d files written) in %.2f s\n", productPages,
                categoryPages, full.summary.written, full.seconds);
    std::printf("  %.0f pages/s, peak memory %ld kB; categories made by helper threads %d, made again on the build's %d\n",
                pages / full.seconds, peak, full.summary.categoriesAhead, full.summary.categoriesRedone);
    {
        // The same on one thread, into a folder of its own.
        const QString alone = root + QStringLiteral("/site-1");
        QDir(alone).removeRecursively();
        const TRun one = Build(store, alone, true, 1);
        QDir(alone).removeRecursively();
        std::printf("  on one thread: %.2f s, %.0f pages/s; two threads / one: %.2f times the pages per second\n", one.seconds,
                    pages / one.seconds, one.seconds / full.seconds);
    }

    // The first build made the theme's working copies; the second sees them
    // and settles. Every page is made again and compared, nothing written.
    const TRun settle = Build(store, out, false);
    const TRun again = Build(store, out);
    std::printf("\nrebuild, nothing changed: %d files written (must be 0) in %.3f s, %.3f of the full build%s\n",
                again.summary.written, again.seconds, again.seconds / full.seconds,
                again.summary.upToDate ? " (inputs unchanged: no page made)" : "");
    std::printf("  every page made again and compared: %d files written in %.3f s, %.3f of the full build\n",
                settle.summary.written, settle.seconds, settle.seconds / full.seconds);

    const int changed = shop.products / 2 + 1;
    Change(store, QStringLiteral("UPDATE Products SET Cost = Cost + 10000 WHERE ProductID = ?1"), {QString::number(changed)});
    const TRun price = Build(store, out);
    // The pages that show the product: its own and the category page that lists it.
    QStringList expected = {QStringLiteral("prod%1.htm").arg(changed)};
    QDirIterator pagesOfCategory(out, {QStringLiteral("category%1_*.htm").arg(shop.CategoryOf(changed))}, QDir::Files);
    while (pagesOfCategory.hasNext()) {
        pagesOfCategory.next();
        if (ProductsListed(pagesOfCategory.filePath()).contains(changed))
            expected.append(pagesOfCategory.fileName());
    }
    expected.sort();
    std::printf("\nrebuild after product %d's price changed: %d files written in %.3f s (%s), expected %s: %s\n", changed,
                price.summary.written, price.seconds, qPrintable(price.written.join(u' ')), qPrintable(expected.join(u' ')),
                price.written == expected ? "as expected" : "NOT AS EXPECTED");

    // One change each, rebuilt in turn.
    const int renamed = shop.products / 3 + 1;
    Change(store, QStringLiteral("UPDATE Products SET ProductName = ProductName || ' (new)' WHERE ProductID = ?1"),
           {QString::number(renamed)});
    const TRun name = Build(store, out);
    AddProduct(store, shop.products / 4 + 1);
    const TRun added = Build(store, out);
    Change(store, QStringLiteral("UPDATE Categories SET CategoryName = CategoryName || ' (new)' WHERE CategoryID = ?1"),
           {QString::number(shop.categories / 2)});
    const TRun category = Build(store, out);
    std::printf("\nrebuild after one change      files written  pages made  pages skipped  time (s)  of the full build\n");
    for (const auto& [what, run] : {std::pair{"a product's price", &price}, std::pair{"a product's name", &name},
                                    std::pair{"a product added", &added}, std::pair{"a category renamed", &category}})
        std::printf("  %-27s %13d %11d %14d %9.3f %18.3f\n", what, run->summary.written, run->summary.pagesMade,
                    run->summary.pagesSkipped, run->seconds, run->seconds / full.seconds);

    const QString hugo = QStandardPaths::findExecutable(QStringLiteral("hugo"));
    if (hugo.isEmpty()) {
        std::printf("\nhugo is not installed (apt-get install hugo): no comparison\n");
        return 0;
    }
    const QString site = root + QStringLiteral("/hugo");
    // Hugo's list pages hold as many products as ours do (the theme's rows of
    // three make twelve of ten).
    const int pageSize = int(ProductsListed(out + QStringLiteral("/category1_1.htm")).size());
    WriteHugoSite(site, store, shop, pageSize);
    QProcess process;
    QElapsedTimer timer;
    ::sync();
    timer.start();
    process.start(hugo, {QStringLiteral("--quiet"), QStringLiteral("--source"), site, QStringLiteral("--destination"),
                         site + QStringLiteral("/public")});
    process.waitForFinished(-1);
    const double hugoSeconds = timer.nsecsElapsed() / 1e9;
    if (process.exitCode() != 0)
        qFatal("hugo failed: %s", process.readAllStandardError().constData());
    // Product pages are category<c>/p<id>/index.html; list pages category<c>/index.html
    // and category<c>/page/<n>/index.html for n from 2 (page 1 is only a redirect).
    int hugoProducts = 0, hugoLists = 0;
    const QRegularExpression product(QStringLiteral("/category\\d+/p\\d+/index\\.html$"));
    const QRegularExpression list(QStringLiteral("/category\\d+/(page/([2-9]|\\d\\d+)/)?index\\.html$"));
    QDirIterator it(site + QStringLiteral("/public"), {QStringLiteral("index.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        hugoProducts += product.match(file).hasMatch();
        hugoLists += list.match(file).hasMatch();
    }
    std::printf("\nhugo: %d product pages and %d category pages in %.2f s, peak memory %ld kB\n", hugoProducts, hugoLists,
                hugoSeconds, PeakKilobytes(RUSAGE_CHILDREN));
    std::printf("  %.0f pages/s; ours / hugo's pages per second: %.2f; our peak memory / hugo's: %.3f\n",
                (hugoProducts + hugoLists) / hugoSeconds, (pages / full.seconds) / ((hugoProducts + hugoLists) / hugoSeconds),
                double(peak) / double(std::max(1L, PeakKilobytes(RUSAGE_CHILDREN))));
    return 0;
}
