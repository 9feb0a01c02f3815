// quorvis-cli import and export: a website's import templates run on a file,
// and its export files written, through the same engine as the import/export window.

#include "TCliCommands.h"
#include "TCliSupport.h"

#include "TApp.h"
#include "TCodePage.h"
#include "TEarlierInspection.h"
#include "EQuorvisError.h"
#include "TExportTemplates.h"
#include "TGlobalResourceManager.h"
#include "TImportTemplates.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TPaths.h"
#include "TProgress.h"
#include "TShippedTemplates.h"
#include "TStoreRecordClasses.h"
#include "TProgramFolders.h"
#include "TWebsiteImport.h"
#include "TWebsites.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <algorithm>

namespace {

using TCli::Cell;
using TCli::Err;
using TCli::Out;
using TCli::Refuse;

// The command line: one website folder, options with values and flags.
struct TArguments : TCli::TCommandLine
{
    QString folder;
};

TArguments Parse(const QStringList& arguments, const QStringList& withValue, const QStringList& flags)
{
    // Aggregate initialisation: the base part is the shared parse, and the folder stays empty
    // until the count of positional arguments has been checked.
    TArguments parsed{TCli::ParseCommandLine(arguments, withValue, flags), QString()};
    // An error from the shared parse is returned first, so its message wins over the folder count
    // message.
    if (!parsed.error.isEmpty())
        return parsed;
    // For example, "a b --list" leaves two positional arguments and gets "one website folder is
    // needed". One argument is made absolute against the current directory.
    if (parsed.positional.size() != 1)
        parsed.error = QStringLiteral("one website folder is needed");
    else
        parsed.folder = QFileInfo(parsed.positional.first()).absoluteFilePath();
    return parsed;
}

// This is the code page for the merchant's language. Import and export set it on their template
// before running, so that text is read and written in the shop's code page.
int ShopCodePage(TApp& application)
{
    return TCodePage::ForLanguage(application.Merchant()->LanguageID());
}

// Keeps what the import shows the merchant: most of it is among the
// outcome's warnings, printed once there.
class TKeptMessages : public TMessenger
{
public:
    // Installs itself as the current messenger and remembers the one it replaced. The destructor
    // puts that one back, so instances must end in the reverse order of their installation.
    TKeptMessages() : m_before(&TMessenger::Current()) { TMessenger::Install(this); }
    ~TKeptMessages() override { TMessenger::Install(m_before); }
    // Every kind of message is kept and nothing is printed here. ImportWebsites decides later
    // which kept texts reach standard error.
    void Show(Kind, const QString& text) override { kept.append(text); }
    // Every question is answered no, so an unattended run never takes the path a yes would choose.
    // The question itself is kept like any other message.
    bool Confirm(const QString& text) override
    {
        kept.append(text);
        return false;
    }
    QStringList kept;

private:
    // The messenger that was current before this one. It is not owned, and it is reinstalled on
    // destruction.
    TMessenger* m_before;
};

// Each source into a new website of its own, listed in the program's list of
// websites as the selection window lists it; one that fails or is skipped
// leaves the others to go on.
int ImportWebsites(const QStringList& sources)
{
    // The application, the record classes and the program folders are set up before the list of
    // websites and the import that adds to it are made.
    TApp application;
    RegisterStoreRecordClasses();
    TProgramFolders::Seed();
    TWebsites websites;
    TWebsiteImport import(websites);
    // Declared after the import, so it is destroyed first and the earlier messenger is back before
    // the import goes.
    TKeptMessages messages;
    // failed counts sources that were skipped or not imported. printed counts the blocks written,
    // so that blocks can be separated.
    int failed = 0;
    int printed = 0;
    for (const QString& source : sources) {
        // Cleared for each source, so its messages are compared only with its own outcome.
        messages.kept.clear();
        const TWebsiteImport::TOutcome outcome = import.Import(source);
        // A message the outcome does not tell goes to standard error.
        for (const QString& text : std::as_const(messages.kept)) {
            // A kept text counts as told when it appears anywhere in the outcome's message or
            // begins one of its warnings. For example, a kept "Table X missing" is told by the
            // warning "Table X missing: 3 rows" and is not printed again.
            const bool told = outcome.message.contains(text)
                              || std::any_of(outcome.warnings.cbegin(), outcome.warnings.cend(),
                                             [&](const QString& warning) { return warning.startsWith(text); });
            if (!told)
                Err(QStringLiteral("quorvis-cli: import-website: %1: %2")
                        .arg(QDir::toNativeSeparators(outcome.source), Cell(text)));
        }
        // A skipped source writes no block to standard output, only a line on standard error, and
        // counts as failed.
        if (outcome.result == TWebsiteImport::TResult::Skipped) {
            Err(QStringLiteral("quorvis-cli: import-website: %1: %2")
                    .arg(QDir::toNativeSeparators(outcome.source), Cell(outcome.message)));
            ++failed;
            continue;
        }
        // A blank line goes before every block but the first. printed grows only for sources that
        // write a block, so skipped sources leave no gap.
        if (printed++ > 0)
            Out(QString());
        // Any result other than Imported is printed as failed. The full block is still written so
        // its counts and log file can be read.
        const bool imported = outcome.result == TWebsiteImport::TResult::Imported;
        Out(QStringLiteral("source\t") + Cell(QDir::toNativeSeparators(outcome.source)));
        // The release is shown twice: the outcome's own number, and the name found by turning that
        // number into a release code.
        Out(QStringLiteral("release\t%1\t%2")
                .arg(outcome.release)
                .arg(TEarlierRelease::Name(TEarlierRelease::Code(outcome.release))));
        Out(QStringLiteral("result\t") + (imported ? QStringLiteral("imported") : QStringLiteral("failed")));
        Out(QStringLiteral("website\t%1\t%2").arg(outcome.websiteID).arg(Cell(outcome.name)));
        Out(QStringLiteral("folder\t") + Cell(QDir::toNativeSeparators(outcome.folder)));
        // Each count is a name and a number, written on its own line.
        for (const auto& counted : outcome.counts)
            Out(QStringLiteral("%1\t%2").arg(counted.first).arg(counted.second));
        for (const QString& warning : outcome.warnings)
            Out(QStringLiteral("warning\t") + Cell(warning));
        Out(QStringLiteral("log\t") + Cell(QDir::toNativeSeparators(outcome.logFile)));
        // A failed import keeps its block on standard output and also puts the outcome's message
        // on standard error.
        if (!imported) {
            Err(QStringLiteral("quorvis-cli: import-website: %1: %2")
                    .arg(QDir::toNativeSeparators(outcome.source), Cell(outcome.message)));
            ++failed;
        }
    }
    // Called once, after every source has been tried, not once per source.
    TWebsiteImport::Finish();
    // A single failed or skipped source makes the exit 1, even when the others were imported.
    return failed == 0 ? 0 : 1;
}

} // namespace

int TCliCommands::Import(const QStringList& arguments)
{
    // template, source, category and pictures take values; list is a flag.
    const TArguments args = Parse(arguments,
                                  {QStringLiteral("template"), QStringLiteral("source"), QStringLiteral("category"),
                                   QStringLiteral("pictures")},
                                  {QStringLiteral("list")});
    if (!args.error.isEmpty())
        return Refuse(QStringLiteral("import: ") + args.error);
    const bool list = args.flags.contains(QStringLiteral("list"));
    // Exactly one of --list and --template is required. With neither, list and Has are both false
    // and therefore equal; with both, they are both true. Either way the command is refused.
    if (list == args.Has("template"))
        return Refuse(QStringLiteral("import takes --template NAME or --list"));
    // 0 stands for no --category. It is checked later against product templates that map no
    // category.
    qint64 category = 0;
    if (args.Has("category")) {
        bool ok = false;
        category = args.Value("category").toLongLong(&ok);
        // "--category abc" fails the conversion and "--category 0" is below 1, so both are refused
        // before the website is opened.
        if (!ok || category < 1)
            return Refuse(QStringLiteral("--category takes a category ID"));
    }
    TApp application;
    // The website must be open before its templates are read. The command exits 1 when the folder
    // does not open.
    if (!TCli::OpenWebsite(args.folder))
        return 1;

    TRef<TImportTemplates> templates = application.ImportTemplates();
    // The website's own templates come first, then the shipped ones not installed under the same
    // name, so each name appears once. Shipped names and descriptions are written without Cell.
    if (list) {
        for (int i = 0; i < templates->Count(); ++i) {
            TRef<TImportTemplate> t = templates->Items(i);
            Out(Cell(t->Name()) + u'\t' + Cell(t->Description()));
        }
        for (const TShippedTemplate& shipped : TShippedTemplates::All())
            if (!templates->FindByName(shipped.name))
                Out(shipped.name + u'\t' + shipped.description);
        return 0;
    }
    // The website's template of that name wins. A shipped template is installed only when the
    // website has none of that name.
    TRef<TImportTemplate> t = templates->FindByName(args.Value("template"));
    const TShippedTemplate* shipped = TShippedTemplates::Find(args.Value("template"));
    // A shipped template is installed with the --source path, so it cannot be installed without
    // one.
    if (!t && shipped) {
        if (!args.Has("source"))
            return Refuse(QStringLiteral("the template \"%1\" reads the file given with --source PATH").arg(shipped->name));
        try {
            t = TShippedTemplates::Install(*templates, *shipped, args.Value("source"));
        } catch (const EQuorvisError& error) {
            Err(QStringLiteral("quorvis-cli: ") + Cell(error.Message()));
            return 1;
        }
    }
    // Reached when neither the website nor the shipped set has the name.
    if (!t) {
        Err(QStringLiteral("quorvis-cli: the website has no import template \"%1\"").arg(args.Value("template")));
        return 1;
    }
    try {
        if (args.Has("source")) {
            // For this run only: the template keeps the source it was saved with.
            const QFileInfo source(args.Value("source"));
            // Access and Custom drivers take the path of the file itself. Other drivers take a
            // folder and a table name: for example, "--source /data/items.csv" becomes the source
            // path "/data/" with the table "items.csv".
            if (t->DriverID() == int(TImportDriver::Access) || t->DriverID() == int(TImportDriver::Custom)) {
                t->SetSourcePath(source.absoluteFilePath());
            } else if (source.isDir()) {
                // A folder of tables: the template's table is read from it.
                t->SetSourcePath(TPaths::WithTrailingSlash(source.absoluteFilePath()));
            } else {
                // A single file is split into its folder, given a trailing slash, and its file
                // name, which is used as the table.
                t->SetSourcePath(TPaths::WithTrailingSlash(source.absolutePath()));
                t->SetTable(source.fileName());
            }
        }
        // A products import that maps neither CategoryID nor the category path, and has no
        // --category, has nowhere to put new products, so it is refused before running.
        if (t->ImportType() == int(TImportKind::Products) && !t->Mappings().FindDestName(QStringLiteral("CategoryID"))
            && !t->Mappings().FindDestName(QLatin1StringView(TImportTemplate::CategoryPath)) && category == 0) {
            // Cancel is called on each way out once the template is in hand: on this refusal,
            // after Execute, and in the catch.
            t->Cancel();
            return Refuse(QStringLiteral("the template maps no CategoryID: --category ID names the products' category"));
        }
        // Set even when it is 0, the value for no --category.
        t->SetDefaultCategoryID(category);
        if (args.Has("pictures"))
            t->SetPictureFolder(QFileInfo(args.Value("pictures")).absoluteFilePath());
        t->SetCodePage(ShopCodePage(application));
        // A custom source's password comes from the environment, never from
        // the command line, where every user of the machine could read it.
        t->OnPassword = [] {
            return qEnvironmentVariableIsSet("QUORVIS_IMPORT_PASSWORD")
                       ? std::optional<QString>(qEnvironmentVariable("QUORVIS_IMPORT_PASSWORD"))
                       : std::nullopt;
        };
        // Runs with TProgress::None, so nothing is shown while it works.
        const TImportSummary summary = t->Execute(TProgress::None());
        t->Cancel();
        // Rows the import listed go to standard error with their reasons. The exit stays 0
        // whenever Execute returns.
        for (const TImportListed& listed : summary.listed)
            Err(QStringLiteral("row %1: %2").arg(listed.row).arg(Cell(listed.reason)));
        Out(QStringLiteral("added %1, updated %2, skipped %3").arg(summary.added).arg(summary.updated).arg(summary.skipped));
        return 0;
    } catch (const EQuorvisError& error) {
        t->Cancel();
        Err(QStringLiteral("quorvis-cli: ") + Cell(error.Message()));
        return 1;
    }
}

int TCliCommands::Export(const QStringList& arguments)
{
    const TArguments args =
        Parse(arguments,
              {QStringLiteral("template"), QStringLiteral("out"), QStringLiteral("lines"), QStringLiteral("income-account"),
               QStringLiteral("tax-code")},
              {QStringLiteral("list"), QStringLiteral("mark")});
    if (!args.error.isEmpty())
        return Refuse(QStringLiteral("export: ") + args.error);
    const bool list = args.flags.contains(QStringLiteral("list"));
    // Same rule as for import: exactly one of --list and --template.
    if (list == args.Has("template"))
        return Refuse(QStringLiteral("export takes --template NAME or --list"));
    // --out is needed only when writing, not when listing.
    if (!list && !args.Has("out"))
        return Refuse(QStringLiteral("export needs --out FILE"));
    TApp application;
    if (!TCli::OpenWebsite(args.folder))
        return 1;

    TRef<TExportTemplates> templates = application.ExportTemplates();
    if (list) {
        for (int i = 0; i < templates->Count(); ++i) {
            TRef<TExportTemplate> t = templates->Items(i);
            Out(Cell(t->Name()) + u'\t' + Cell(t->Description()));
        }
        for (const TShippedExportTemplate& shipped : TShippedTemplates::Exports())
            if (!templates->FindByName(shipped.name))
                Out(shipped.name + u'\t' + shipped.description);
        return 0;
    }
    TRef<TExportTemplate> t = templates->FindByName(args.Value("template"));
    if (!t) {
        // A shipped export template is installed only when the website has none of that name.
        // Unlike import, it needs no source.
        if (const TShippedExportTemplate* shipped = TShippedTemplates::FindExport(args.Value("template"))) {
            try {
                t = TShippedTemplates::InstallExport(*templates, *shipped);
            } catch (const EQuorvisError& error) {
                Err(QStringLiteral("quorvis-cli: ") + Cell(error.Message()));
                return 1;
            }
        }
    }
    if (!t) {
        Err(QStringLiteral("quorvis-cli: the website has no export template \"%1\"").arg(args.Value("template")));
        return 1;
    }
    // An orders template with the CSV driver writes order lines to a second file, so it needs
    // --lines. Other templates ignore --lines.
    const bool plainOrders = t->ExportType() == int(TExportKind::Orders) && t->DriverID() == int(TExportDriver::Csv);
    if (plainOrders && !args.Has("lines"))
        return Refuse(QStringLiteral("an orders export in plain CSV writes a second file: --lines FILE"));
    try {
        t->SetMarkExported(args.flags.contains(QStringLiteral("mark")));
        // When --income-account or --tax-code is not given, the language string is used in its
        // place.
        t->SetIncomeAccount(args.Has("income-account") ? args.Value("income-account") : LangStr(1467));
        t->SetTaxCode(args.Has("tax-code") ? args.Value("tax-code") : LangStr(1470));
        t->SetCodePage(ShopCodePage(application));
        // Execute gathers the records and WriteFiles writes them. The lines path is empty unless
        // plainOrders, even when --lines was given.
        const TExportResult result = t->Execute(TProgress::None());
        t->WriteFiles(result, QFileInfo(args.Value("out")).absoluteFilePath(),
                      plainOrders ? QFileInfo(args.Value("lines")).absoluteFilePath() : QString());
        // Records left out go to standard error with their reasons. The exit is still 0.
        for (const QString& reason : result.skipped)
            Err(QStringLiteral("left out: ") + Cell(reason));
        Out(QStringLiteral("exported %1").arg(result.records));
        return 0;
    } catch (const EQuorvisError& error) {
        Err(QStringLiteral("quorvis-cli: ") + Cell(error.Message()));
        return 1;
    }
}

int TCliCommands::ImportWebsite(const QStringList& arguments)
{
    // No option takes a value; --inspect is the only flag.
    const TCli::TCommandLine args = TCli::ParseCommandLine(arguments, {}, {QStringLiteral("inspect")});
    if (!args.error.isEmpty())
        return Refuse(QStringLiteral("import-website: ") + args.error);
    if (args.positional.isEmpty())
        return Refuse(QStringLiteral("import-website takes one or more source files"));
    // Without --inspect, every positional argument is a source to import.
    if (!args.Flag("inspect"))
        return ImportWebsites(args.positional);
    // Only reads: no program folder is seeded, no website opened.
    int failed = 0;
    int printed = 0;
    for (const QString& source : args.positional) {
        try {
            // Each source is inspected on its own. An error prints that source's message and the
            // loop goes on to the next.
            const TEarlierInspection found = TEarlierInspection::Inspect(source);
            if (printed++ > 0)
                Out(QString());
            Out(QStringLiteral("source\t") + Cell(QDir::toNativeSeparators(found.source)));
            Out(QStringLiteral("release\t%1\t%2").arg(int(found.release)).arg(TEarlierRelease::Name(found.release)));
            Out(QStringLiteral("title\t") + Cell(found.title));
            // The website-name line is written only for sources of that one release.
            if (found.release == TEarlierRelease::VyoTolvane)
                Out(QStringLiteral("website-name\t") + Cell(found.websiteName));
            // The ftp-host line is written even without a host, bare with no tab, so a script
            // always finds the key.
            if (found.ftpHost.isEmpty())
                Out(QStringLiteral("ftp-host"));
            else
                Out(QStringLiteral("ftp-host\t%1\t%2").arg(Cell(found.ftpHost)).arg(found.ftpPort));
            Out(QStringLiteral("categories\t%1").arg(found.categories));
            Out(QStringLiteral("products\t%1").arg(found.products));
            Out(QStringLiteral("pages\t%1").arg(found.pages));
            Out(QStringLiteral("taxes\t%1").arg(found.taxes));
            for (const auto& table : found.tables)
                Out(QStringLiteral("table\t%1\t%2").arg(table.first).arg(table.second));
            for (const QString& warning : found.warnings)
                Out(QStringLiteral("warning\t") + Cell(warning));
        } catch (const EQuorvisError& error) {
            Err(QStringLiteral("quorvis-cli: import-website: %1: %2")
                    .arg(QDir::toNativeSeparators(source), error.Message()));
            ++failed;
        }
    }
    // Exits 1 when any source could not be inspected.
    return failed == 0 ? 0 : 1;
}
