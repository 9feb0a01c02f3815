#include "TApp.h"
#include "TSiteBuild.h"
#include "TTestStore.h"
#include "TTheme.h"
#include "TdmSiteProducer.h"
#include "TestSupport.h"
#include "TProgramFolders.h"
#include "TProgress.h"
#include "TPaths.h"
#include "EQuorvisError.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <memory>

// Themes are downloaded and their templates edited by hand: a build over any
// product page, category page and style tables ends, and writes only inside
// the website's output folder. The input is those four files one after the
// other, each ending at a line "~~~~" (a missing one is empty).
namespace {

struct TWebsite
{
    TWebsite()
    {
        TProgramFolders::Seed();
        app = std::make_unique<TApp>(env.SettingsFile());
        store = env.NewFolder(QStringLiteral("store"));
        if (!TTestStore::OpenWebsite(store, {3, 0, 1}))
            __builtin_trap();
        // A product in two categories' worth of text: markup, quotes and a
        // tag-like text of its own, which must never be read as a tag.
        app->Database()->Exec(QStringLiteral(
            "UPDATE Products SET ProductName = 'Rose \"Red\" <b>&amp;</b> <#ProductName>', "
            "ShortDescription = '<p>Brief</p>' WHERE ProductID = 1"));
        theme = std::make_unique<TTheme>(TProgramFolders::ProgramFolder() + QStringLiteral("Themes/FlowerTolvane"));
        if (!theme->Layout(0))
            __builtin_trap();
        output = TSiteBuild::OutputFolderFor(store);
        TdmSiteProducer producer(app->DatabasePtr(), *theme, app->Settings(), TProgress::None());
        const QString layout = theme->Layout(0)->directory;
        files[0] = producer.TemplateFile(QStringLiteral("productpage.htm"));
        files[1] = producer.TemplateFile(QStringLiteral("categorypage.htm"));
        files[2] = TPaths::Resolve(layout, QStringLiteral("BriefStyle.tbl"));
        files[3] = TPaths::Resolve(layout, QStringLiteral("DetailedStyle.tbl"));
        for (const QString& file : files)
            if (file.isEmpty())
                __builtin_trap();
        TSiteBuild build(producer, output);
        build.openBrowser = nullptr;
        build.Run();
        entries = QDir(store).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    TTestEnvironment env;
    std::unique_ptr<TApp> app;
    std::unique_ptr<TTheme> theme;
    QString store;
    QString output;
    QString files[4];     // the product and category pages' working copies, the style tables
    QStringList entries;  // the website folder after a build of the theme as shipped
};

TWebsite& Website()
{
    static int argc = 1;
    static char name[] = "fuzz_producer";
    static char* argv[] = {name, nullptr};
    // The navigation pictures are drawn with the theme's fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The shipped theme comes from the source tree, wherever this was built.
    if (qEnvironmentVariableIsEmpty("QUORVIS_DATA_DIR"))
        qputenv("QUORVIS_DATA_DIR", QUORVIS_FUZZ_DATA);
    static QGuiApplication application(argc, argv);
    static TWebsite website;
    return website;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    TWebsite& site = Website();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = input.split('\n');
    QByteArray files[4];
    int at = 0;
    for (const QByteArray& line : parts) {
        if (line == "~~~~") {
            if (++at == 4)
                break;
            continue;
        }
        files[at] += line + '\n';
    }

    for (int i = 0; i < 4; ++i) {
        QFile file(site.files[i]);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        file.write(files[i]);
    }

    TdmSiteProducer producer(site.app->DatabasePtr(), *site.theme, site.app->Settings(), TProgress::None());
    producer.cartKind = TCartKind::Standard;
    TSiteBuild build(producer, site.output);
    build.openBrowser = nullptr;
    build.skipUnchanged = false;
    try {
        build.Run();
    } catch (const EQuorvisError&) {
        // A theme the build refuses says why; nothing more to check.
    }
    // Nothing may be written beside the website's own output folder.
    if (QDir(site.store).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) != site.entries)
        __builtin_trap();
    return 0;
}
