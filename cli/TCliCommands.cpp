/*
 * Runs the command-line tool without a window. Run takes the first argument as the command and
 * hands the rest to its handler, and Help holds the text printed for --help. Build checks every
 * option before any work, opens the website inside a TApp, picks the theme and layout, and drives
 * a TSiteBuild whose progress goes to standard error. It ends with the summary line on standard
 * output. Problems with the arguments go through Refuse; failures of the work return 1.
 */
#include "TCliCommands.h"
#include "TCliSupport.h"

#include "EQuorvisError.h"
#include "EThemeError.h"
#include "TApp.h"
#include "TMerchant.h"
#include "TProgramFolders.h"
#include "TProgress.h"
#include "TSiteBuild.h"
#include "TSiteGenSettings.h"
#include "TStoreRecordClasses.h"
#include "TTheme.h"
#include "TdmSiteProducer.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

using TCli::Err;
using TCli::Out;
using TCli::Refuse;

// Progress as lines on standard error: the stage, then each step.
class TConsoleProgress : public TProgress
{
public:
    // Prints the caption as the stage line and starts counting from 0; the flag argument is
    // ignored.
    void Start(const QString& caption, int maximum, bool) override
    {
        m_caption = caption;
        m_maximum = maximum;
        m_position = 0;
        Err(caption);
    }
    // The maximum and the position change without printing; the next Step prints from them.
    void SetMaximum(int maximum) override { m_maximum = maximum; }
    void SetPosition(int position) override { m_position = position; }
    // Each step prints the new position: with a maximum of 10 and position 3, Step(1) prints "  4
    // of 10"; with a maximum of 0 or less it prints only "  4".
    void Step(int by) override
    {
        m_position += by;
        Err(m_maximum > 0 ? QStringLiteral("  %1 of %2").arg(m_position).arg(m_maximum) : QStringLiteral("  %1").arg(m_position));
    }
    // The text is indented under the stage line, like the steps.
    void SetText(const QString& text) override { Err(QStringLiteral("  ") + text); }

private:
    QString m_caption;
    int m_maximum = 0;
    int m_position = 0;
};

} // namespace

// The usage text, which Run prints to standard output for --help, -h or help.
QString TCliCommands::Help()
{
    return QStringLiteral(
        "Usage: quorvis-cli COMMAND [ARGUMENTS]\n"
        "\n"
        "Commands:\n"
        "  build WEBSITE_FOLDER [--out DIR] [--theme NAME] [--layout N] [--cart standard|asp] [--full]\n"
        "        [--threads N]\n"
        "      Builds the website's shop: every page, picture and script, into DIR\n"
        "      (the website's own Site folder unless given). The theme, cart,\n"
        "      navigation and page size are the ones last used for the website,\n"
        "      unless given. Only files whose contents changed are written, and\n"
        "      pages of products, categories and pages that are gone are removed.\n"
        "      Only the pages made from what changed since the last build are made\n"
        "      again; --full makes every page. Ends with the line \"written N,\n"
        "      unchanged M, removed R; pages made P, skipped as unchanged S\".\n"
        "      --threads 1 makes the category pages on one thread (2 unless given).\n"
        "  publish WEBSITE_FOLDER --site NAME [--all | --html-only | --images-only] [--ca FILE]\n"
        "          [--connections N] [--server HOST[:PORT]] [--server-ca FILE]\n"
        "      Uploads the website's built site to its FTP site NAME: only the files\n"
        "      changed since the last upload there, unless --all sends every file;\n"
        "      --html-only leaves out the image folders and --images-only the HTML\n"
        "      files, and sends every file of the rest. Files the build removed are\n"
        "      removed from the server. The user name and password are read from\n"
        "      QUORVIS_FTP_USER and QUORVIS_FTP_PASSWORD and never stored. Prints each\n"
        "      file sent and ends with the line \"sent N, skipped M, failed F\".\n"
        "      --ca FILE trusts the certificates in FILE besides the system's, for\n"
        "      this upload (a host with a certificate of its own). --connections N\n"
        "      sends N files at once (1 to 8) instead of the number the site says.\n"
        "      After a successful upload, a website with a secure server account\n"
        "      sends the products on sale to the secure server (the one set in the\n"
        "      program unless --server is given; --server-ca as send-settings' --ca),\n"
        "      with QUORVIS_SERVER_USER and QUORVIS_SERVER_PASSWORD, so that its\n"
        "      checkout sells at the prices the pages show.\n"
        "  sites WEBSITE_FOLDER [--add NAME --host HOST [--port N] [--dir PATH]\n"
        "        [--home URL] [--plain] [--active] [--ca FILE] [--connections N]\n"
        "        | --remove NAME]\n"
        "      Lists the website's FTP sites (name, host, port, folder, tls or plain,\n"
        "      home page, passive or active, certificate file, files sent at once,\n"
        "      between tabs), adds one (encrypted with TLS unless --plain; passive\n"
        "      data connections, which work behind a home router, unless --active;\n"
        "      trusting the certificates in FILE besides the system's; sending N\n"
        "      files at once, 4 unless given) or removes one.\n"
        "  send-settings WEBSITE_FOLDER [--server HOST[:PORT]] [--ca FILE]\n"
        "      Sends the website's settings to the secure server, step by step as\n"
        "      the program does: account, payment details, freight, promotion,\n"
        "      workflow, payment methods, tax and the products on sale. Every\n"
        "      request is encoded before the first is sent. The account's user name\n"
        "      and password come from QUORVIS_SERVER_USER and QUORVIS_SERVER_PASSWORD;\n"
        "      a website without a merchant ID registers a new account with them.\n"
        "      The server is the one set in the program unless given; --ca names\n"
        "      a PEM file of authorities to trust besides the system's. Prints\n"
        "      each step and the server's reply; stops at the first refused step.\n"
        "  submit-site WEBSITE_FOLDER [--server HOST[:PORT]] [--ca FILE]\n"
        "      Has the secure server submit the website's shop to the search\n"
        "      engines, as the marketing window's Auto Submit does. Credentials,\n"
        "      server and --ca as for send-settings. Prints the step and the\n"
        "      server's reply; non-zero when the server refuses. The settings are\n"
        "      not marked as sent by it.\n"
        "  mail queue|send|log WEBSITE_FOLDER [--settings FILE]\n"
        "      The website's e-mail: queue lists its messages waiting in the mail\n"
        "      queue (file, recipient, sender, subject, between tabs); send delivers\n"
        "      them now as the mail service does, through the smart host or each\n"
        "      recipient's mail server, and ends with \"sent N, waiting W, failed F\"\n"
        "      (non-zero unless every one was sent); log lists the sent, queued and\n"
        "      failed messages, the failed ones with the reason. The mail settings\n"
        "      are the program's (VyoMailer.ini beside its settings) unless given;\n"
        "      QUORVIS_SMTP_USER and QUORVIS_SMTP_PASSWORD replace the smart host's\n"
        "      login.\n"
        "  orders download WEBSITE_FOLDER [--server HOST[:PORT]] [--ca FILE]\n"
        "      Fetches the orders waiting on the secure server into the website,\n"
        "      one at a time as the orders window does: each is stored with its\n"
        "      lines, payment details and customer, then confirmed to the server.\n"
        "      Credentials, server and --ca as for send-settings. Prints a line\n"
        "      per order and ends with \"fetched N\"; the first failure stops it.\n"
        "  import WEBSITE_FOLDER --template NAME [--source PATH] [--category ID] [--pictures DIR]\n"
        "  import WEBSITE_FOLDER --list\n"
        "      Runs the website's import template NAME, reading PATH instead of its\n"
        "      own source when given; a products template that maps no CategoryID\n"
        "      puts the products into category ID. The whole import is one step:\n"
        "      when it stops, the store is as it was. Each row left out is listed\n"
        "      with its reason on standard error; ends with \"added N, updated M,\n"
        "      skipped K\". --list prints the templates, name and description\n"
        "      between tabs, with the ones for the product files of Shopify and\n"
        "      WooCommerce, which are saved into the website when first used.\n"
        "      The pictures a file names are copied from DIR when given.\n"
        "  export WEBSITE_FOLDER --template NAME --out FILE [--lines FILE] [--mark]\n"
        "         [--income-account A] [--tax-code T]\n"
        "  export WEBSITE_FOLDER --list\n"
        "      Writes the export template NAME's file to FILE (orders in plain CSV\n"
        "      write their lines to the --lines file). --mark writes only the orders\n"
        "      not yet exported and marks them once the files are written. MYOB\n"
        "      product files carry the income account and tax code given. Ends\n"
        "      with \"exported N\". --list prints the templates as import does.\n"
        "  resize FILE...|FOLDER --dest DIR [--thumb-size WxH] [--large-size 480x360|640x480|unscaled]\n"
        "         [--thumb-format jpg|gif] [--large-format jpg|gif] [--quality N]\n"
        "         [--thumb-quality N] [--large-quality N] [--thumb-border N] [--large-border N]\n"
        "         [--no-thumb] [--no-large] [--thumb-stretch] [--large-stretch]\n"
        "      Resizes pictures as the image resizer does, with its settings unless\n"
        "      given: each .jpg, .gif or .bmp picture of the folder (or the files\n"
        "      named) into a thumbnail NAME_sml and a large image NAME in DIR.\n"
        "      Nothing is written over a source picture, and of pictures that would\n"
        "      give the same names only the first is resized. Prints each file\n"
        "      written and ends with \"resized N, skipped S, failed F\".\n"
        "  backup WEBSITE_FOLDER FILE [--no-pictures]\n"
        "      Backs up the whole website into the archive FILE: a consistent copy\n"
        "      of its store (it may stay open in Quorvis) and its HTML, Images and\n"
        "      Files folders (Images left out with --no-pictures). The archive is\n"
        "      read back and checked before it replaces an older one of that name.\n"
        "  verify WEBSITE_FOLDER|FILE.vyb\n"
        "      A website: checks its store for damage, keeps a copy of it as\n"
        "      store.db.pre-verify and repairs the catalogue, saying what changed.\n"
        "      An archive: reads it whole and checks its store against its manifest.\n"
        "  restore FILE.vyb FOLDER [--replace]\n"
        "      Restores a backup into a new website folder, or with --replace over\n"
        "      the website in FOLDER, which must not be open anywhere: its store is\n"
        "      kept as store.db.pre-restore and its folders as NAME.pre-restore.\n"
        "  import-website SOURCE_FILE...\n"
        "      Imports websites of earlier releases (2.01, 2.03, 2.04, 3.02 and\n"
        "      vyoTolvane), each named by its source file, one after another: each\n"
        "      into a new website folder made from the template and listed among\n"
        "      the websites, as Quorvis's website selection imports them. Prints for\n"
        "      each, as name and values between tabs: its source, release, result\n"
        "      (imported or failed), the listed website (id and name), the new\n"
        "      folder, what was taken over (categories, products, pages, ...), each\n"
        "      warning and the import's Log.txt. A failed import leaves the new\n"
        "      website as the template made it, listed as \"Failed Import : \" and\n"
        "      the source. Non-zero when any source failed or is no website of an\n"
        "      earlier release (the reason on standard error); the others are\n"
        "      still imported.\n"
        "  import-website SOURCE_FILE... --inspect\n"
        "      Reads websites of earlier releases and prints for each, as name and\n"
        "      values between tabs: its source, release (code and name), title, FTP\n"
        "      host and port (never a login or password), the categories,\n"
        "      products, pages and taxes found, the vyoTolvane tables with their\n"
        "      rows, and each warning of the readers; sources are parted by a blank\n"
        "      line. Nothing is written. Non-zero when a source cannot be read (the\n"
        "      reason on standard error); the others are still read.\n"
        "  --help\n"
        "      Shows this text.\n"
        "\n"
        "Exit status: 0 done, 1 failed (the reason on standard error), 2 not understood.\n");
}

int TCliCommands::Run(const QStringList& arguments)
{
    // An empty command line is refused before anything else, since the command is read from the
    // first argument.
    if (arguments.isEmpty())
        return Refuse(QStringLiteral("no command given"));
    const QString command = arguments.first();
    // These three spellings ask for help only when they come first.
    if (command == QStringLiteral("--help") || command == QStringLiteral("-h") || command == QStringLiteral("help")) {
        // qPrintable gives the text as local 8-bit bytes; showing help counts as success, exit
        // status 0.
        std::fputs(qPrintable(Help()), stdout);
        return 0;
    }
    // Each handler gets the arguments after the command name, so for "build site --full" Build
    // sees "site --full".
    if (command == QStringLiteral("build"))
        return Build(arguments.mid(1));
    if (command == QStringLiteral("publish"))
        return Publish(arguments.mid(1));
    if (command == QStringLiteral("sites"))
        return Sites(arguments.mid(1));
    if (command == QStringLiteral("send-settings"))
        return SendSettings(arguments.mid(1));
    if (command == QStringLiteral("submit-site"))
        return SubmitSite(arguments.mid(1));
    if (command == QStringLiteral("mail"))
        return Mail(arguments.mid(1));
    if (command == QStringLiteral("orders"))
        return Orders(arguments.mid(1));
    if (command == QStringLiteral("import"))
        return Import(arguments.mid(1));
    if (command == QStringLiteral("export"))
        return Export(arguments.mid(1));
    if (command == QStringLiteral("resize"))
        return Resize(arguments.mid(1));
    if (command == QStringLiteral("backup"))
        return Backup(arguments.mid(1));
    if (command == QStringLiteral("verify"))
        return Verify(arguments.mid(1));
    if (command == QStringLiteral("restore"))
        return Restore(arguments.mid(1));
    if (command == QStringLiteral("import-website"))
        return ImportWebsite(arguments.mid(1));
    // Any other first word, such as a misspelt command or an option like --full, is refused with
    // its name.
    return Refuse(QStringLiteral("unknown command %1").arg(command));
}

int TCliCommands::Build(const QStringList& arguments)
{
    // out, theme, layout, cart and threads take a value; full is a flag, read below with Flag.
    // Parse errors are refused before anything is opened.
    const TCli::TCommandLine options =
        TCli::ParseCommandLine(arguments,
                               {QStringLiteral("out"), QStringLiteral("theme"), QStringLiteral("layout"),
                                QStringLiteral("cart"), QStringLiteral("threads")},
                               {QStringLiteral("full")});
    if (!options.error.isEmpty())
        return Refuse(options.error);
    // There must be exactly one positional argument, the website folder; none or two are both
    // refused.
    if (options.positional.size() != 1)
        return Refuse(QStringLiteral("build takes one website folder"));
    // The value is lowered, so --cart ASP is accepted. Without --cart the string is empty, the
    // check below is skipped and the cart kind is left as remembered.
    const QString cart = options.values.value(QStringLiteral("cart")).toLower();
    if (options.values.contains(QStringLiteral("cart")) && cart != QStringLiteral("standard") && cart != QStringLiteral("asp"))
        return Refuse(QStringLiteral("--cart is standard or asp"));
    // The layout number counts from 1 and defaults to 1; 0, negatives and non-numbers are refused.
    int layoutNumber = 1;
    if (options.values.contains(QStringLiteral("layout"))) {
        bool ok = false;
        layoutNumber = options.values.value(QStringLiteral("layout")).toInt(&ok);
        if (!ok || layoutNumber < 1)
            return Refuse(QStringLiteral("--layout is a layout number from 1"));
    }
    // Two threads unless given; --threads 0, 65 or a non-number is refused.
    int threads = 2;
    if (options.values.contains(QStringLiteral("threads"))) {
        bool ok = false;
        threads = options.values.value(QStringLiteral("threads")).toInt(&ok);
        if (!ok || threads < 1 || threads > 64)
            return Refuse(QStringLiteral("--threads is a number of threads from 1 to 64"));
    }
    // The folder is made absolute against the current folder before the website is opened, and is
    // reused for the default output folder.
    const QString folder = QFileInfo(options.positional.first()).absoluteFilePath();

    try {
        // What the program does before its first window, without one.
        TApp application;
        // A website that fails to open ends the command with status 1; no message is added here.
        if (!TCli::OpenWebsite(folder))
            return 1;
        const QString themes = TProgramFolders::ProgramFolder() + QStringLiteral("Themes");
        std::unique_ptr<TTheme> theme;
        if (options.values.contains(QStringLiteral("theme"))) {
            const QString name = options.values.value(QStringLiteral("theme"));
            // A named theme must match one of the listed names exactly; otherwise the error lists
            // them all, comma-separated, and nothing is built.
            if (!TTheme::List(themes).contains(name)) {
                Err(QStringLiteral("quorvis-cli: there is no theme %1; the themes are: %2").arg(name, TTheme::List(themes).join(QStringLiteral(", "))));
                return 1;
            }
            // The theme is loaded from its own folder under Themes, by name.
            theme = std::make_unique<TTheme>(themes + u'/' + name);
        } else {
            // Without --theme, TTheme::Choose picks one from the program settings and the
            // merchant's ID.
            theme = TTheme::Choose(themes, application.Settings(), application.Merchant()->ID());
        }
        // Layout takes a 0-based index, so --layout 1 asks for index 0. A null result means the
        // theme has fewer layouts, and the error repeats the 1-based number.
        const TThemeLayout* layout = theme->Layout(layoutNumber - 1);
        if (!layout) {
            Err(QStringLiteral("quorvis-cli: the theme %1 has no layout %2").arg(theme->name).arg(layoutNumber));
            return 1;
        }
        // Every stage and step of the build is printed through this progress on standard error.
        TConsoleProgress progress;
        TdmSiteProducer producer(application.DatabasePtr(), *theme, application.Settings(), progress);
        // Remembered choices are loaded first, so the layout and cart set next replace them; the
        // layout is always set, to 1 unless given.
        producer.UseRememberedChoices();
        producer.SetCurrentLayout(layout);
        if (!cart.isEmpty())
            producer.cartKind = cart == QStringLiteral("asp") ? TCartKind::Asp : TCartKind::Standard;
        const QString out = options.values.value(QStringLiteral("out"));
        // Without --out the output goes to the website's own folder from OutputFolderFor; a
        // relative --out is made absolute against the current folder.
        TSiteBuild build(producer, out.isEmpty() ? TSiteBuild::OutputFolderFor(folder) : QFileInfo(out).absoluteFilePath());
        // A script has no one to show the site to.
        build.openBrowser = nullptr;
        // --full turns skipping off, so every page is made again.
        build.skipUnchanged = !options.Flag("full");
        build.threads = threads;
        // Run does the whole build and returns the summary reported below.
        const TSiteBuildSummary summary = build.Run();
        // Failures and notes go to standard error, which keeps standard output for the single
        // summary line.
        for (const QString& failure : summary.failures)
            Err(QStringLiteral("not in the site: ") + failure);
        for (const QString& note : summary.notes)
            Err(note);
        // An up-to-date site is only a note; it does not change the exit status.
        if (summary.upToDate)
            Err(QStringLiteral("nothing the site is made from has changed since the last build"));
        // The output folder is shown with the platform's separators, such as backslashes on
        // Windows.
        Err(QStringLiteral("built into %1").arg(QDir::toNativeSeparators(build.Output().Folder())));
        // This is the only line Build writes to standard output, so a script can read the counts
        // from it.
        Out(summary.Line());
        // Pages that link to files the site lacks are not a finished shop.
        if (!summary.failures.isEmpty())
            Err(QStringLiteral("quorvis-cli: the site lacks files its pages need (%1 above)").arg(summary.failures.size()));
        // Status is 1 when the build was cancelled or the site lacks files, and 0 otherwise, even
        // when nothing had changed.
        return summary.cancelled || !summary.failures.isEmpty() ? 1 : 0;
    } catch (const EQuorvisError& e) {
        // A Quorvis error from opening, choosing the theme or building ends the command with its
        // message and status 1.
        Err(QStringLiteral("quorvis-cli: ") + e.Message());
        return 1;
    }
}
