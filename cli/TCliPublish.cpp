// quorvis-cli publish and quorvis-cli sites: the upload of a website's build
// to one of its FTP sites, and the list of those sites, through the same
// engine as the upload window and the site list.

#include "TCliCommands.h"
#include "TCliSupport.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TFTPSiteList.h"
#include "TFTPSites.h"
#include "TGlobalResourceManager.h"
#include "THttpsTransport.h"
#include "TMerchant.h"
#include "TMessenger.h"
#include "TServerConnection.h"
#include "TSettingsSender.h"
#include "TProgramFolders.h"
#include "TSiteBuild.h"
#include "TSiteUpload.h"
#include "TStoreRecordClasses.h"
#include "TUploadFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

using TCli::Err;
using TCli::Out;
using TCli::Refuse;

using TArguments = TCli::TCommandLine;
using TCli::ParseCommandLine;

// Names in list order, used only in the error message of SiteNamed.
QStringList SiteNames(TFTPSites& sites)
{
    QStringList names;
    for (int i = 0; i < sites.Count(); ++i)
        names.append(sites.Items(i)->Name());
    return names;
}

// The one site of that name; a message and nothing when there is none or several.
TRef<TFTPSite> SiteNamed(TFTPSites& sites, const QString& name)
{
    // FindByName can return several sites. Only exactly one is accepted; for example, two sites
    // named "main" gives "2 FTP sites are named main".
    const QList<TRef<TFTPSite>> found = sites.FindByName(name);
    if (found.size() == 1)
        return found.first();
    if (found.isEmpty()) {
        const QStringList names = SiteNames(sites);
        Err(names.isEmpty() ? QStringLiteral("quorvis-cli: the website has no FTP sites; add one with quorvis-cli sites")
                            : QStringLiteral("quorvis-cli: there is no FTP site %1; the sites are: %2").arg(name, names.join(QStringLiteral(", "))));
    } else {
        Err(QStringLiteral("quorvis-cli: %1 FTP sites are named %2").arg(found.size()).arg(name));
    }
    return TRef<TFTPSite>();
}

// After a publish, the products on sale to the secure server, so that its
// checkout sells at the prices the pages now show. Nothing to do without an
// account or a server; false, having said why, when the server did not take them.
bool SendPublishedCatalogue(TApp& application, const TArguments& options)
{
    // The connection starts from the settings. --server, trimmed, and --server-ca, made absolute,
    // replace its parts for this run.
    TServerConnection connection = TServerConnection::FromSettings(application.Settings());
    if (options.values.contains(QStringLiteral("server")))
        connection.host = options.values.value(QStringLiteral("server")).trimmed();
    if (options.values.contains(QStringLiteral("server-ca")))
        connection.caFile = QFileInfo(options.values.value(QStringLiteral("server-ca"))).absoluteFilePath();
    // With no merchant ID or no host, nothing is sent and true lets publish exit 0.
    if (application.Merchant()->ID() == 0 || connection.host.isEmpty())
        return true;
    // Credentials come only from the environment. If either is empty, the publish exits 1 even
    // though the upload succeeded.
    const TServerCredentials credentials{qEnvironmentVariable("QUORVIS_SERVER_USER"), qEnvironmentVariable("QUORVIS_SERVER_PASSWORD")};
    if (credentials.userName.isEmpty() || credentials.password.isEmpty()) {
        Err(QStringLiteral("quorvis-cli: ") + LangStr(5308));
        Err(QStringLiteral("quorvis-cli: the secure server's user name and password are read from "
                           "QUORVIS_SERVER_USER and QUORVIS_SERVER_PASSWORD"));
        return false;
    }
    THttpsTransport transport(connection.caFile);
    TServerRequests requests(application, transport, connection.host);
    TCli::TConsolePrompts prompts(credentials);
    TCli::TConsoleSteps steps;
    TSettingsSender sender(application, requests, prompts, steps, TMessenger::Current());
    // Any outcome other than Sent counts as failure.
    if (sender.SendCatalogue() != TSendOutcome::Sent) {
        Err(QStringLiteral("quorvis-cli: ") + LangStr(5308));
        return false;
    }
    Out(LangStr(5309));
    return true;
}

// A number of connections from 1 to the most a site takes; 0 for anything else.
int ConnectionsArgument(const QString& text)
{
    // The text is trimmed before conversion. For example, " 3 " gives 3, while "0" or a number
    // beyond MaxConnections gives 0, which callers refuse.
    bool ok = false;
    const int connections = text.trimmed().toInt(&ok);
    return ok && connections >= 1 && connections <= TFTPSite::MaxConnections ? connections : 0;
}

} // namespace

int TCliCommands::Publish(const QStringList& arguments)
{
    const TArguments options = ParseCommandLine(arguments, {QStringLiteral("site"), QStringLiteral("ca"), QStringLiteral("connections"),
                                                          QStringLiteral("server"), QStringLiteral("server-ca")},
                                              {QStringLiteral("all"), QStringLiteral("html-only"), QStringLiteral("images-only")});
    if (!options.error.isEmpty())
        return Refuse(options.error);
    if (options.positional.size() != 1)
        return Refuse(QStringLiteral("publish takes one website folder"));
    // --site is required even when the website has only one site.
    if (!options.values.contains(QStringLiteral("site")))
        return Refuse(QStringLiteral("publish needs --site NAME"));
    const bool htmlOnly = options.flags.contains(QStringLiteral("html-only"));
    const bool imagesOnly = options.flags.contains(QStringLiteral("images-only"));
    if (htmlOnly && imagesOnly)
        return Refuse(QStringLiteral("--html-only and --images-only leave out each other's files; give one"));
    int connections = 0;
    // 0 keeps the site's own connection count.
    if (options.values.contains(QStringLiteral("connections"))) {
        connections = ConnectionsArgument(options.values.value(QStringLiteral("connections")));
        if (connections == 0)
            return Refuse(QStringLiteral("--connections takes a number from 1 to %1").arg(TFTPSite::MaxConnections));
    }
    const QString folder = QFileInfo(options.positional.first()).absoluteFilePath();

    try {
        TApp application;
        if (!TCli::OpenWebsite(folder))
            return 1;
        TRef<TFTPSites> sites = application.FTPSites();
        TRef<TFTPSite> site = SiteNamed(*sites, options.values.value(QStringLiteral("site")));
        if (!site)
            return 1;
        // Upload settings start from the site and the build output folder of this website folder.
        TUploadSettings settings = TUploadSettings::ForSite(*site, TSiteBuild::OutputFolderFor(folder));
        if (options.values.contains(QStringLiteral("ca"))) {
            const QString authority = QFileInfo(options.values.value(QStringLiteral("ca"))).absoluteFilePath();
            // The authority file must exist. It replaces the site's only in these settings for
            // this run; the site is not changed.
            if (!QFileInfo(authority).isFile()) {
                Err(QStringLiteral("quorvis-cli: --ca names no file: %1").arg(authority));
                return 1;
            }
            settings.certificateAuthorities = authority;
        }
        if (connections > 0)
            settings.connections = connections;
        // Read from the environment. An unset variable leaves the value empty, and Refusal decides
        // whether that is allowed.
        settings.userName = qEnvironmentVariable("QUORVIS_FTP_USER");
        settings.password = qEnvironmentVariable("QUORVIS_FTP_PASSWORD");
        // As the upload page: only what changed, or every file of the kinds chosen.
        const bool selectedKinds = options.flags.contains(QStringLiteral("all")) || htmlOnly || imagesOnly;
        settings.onlyChanged = !selectedKinds;
        settings.includeHtml = !imagesOnly;
        settings.includeImages = !htmlOnly;
        // Checked before any connection is made. The hint about the environment is added only when
        // there is no user name.
        const QString refusal = TSiteUpload::Refusal(settings);
        if (!refusal.isEmpty()) {
            Err(QStringLiteral("quorvis-cli: ") + refusal);
            if (settings.userName.isEmpty())
                Err(QStringLiteral("quorvis-cli: the user name and password are read from QUORVIS_FTP_USER and QUORVIS_FTP_PASSWORD"));
            return 1;
        }
        TSiteUpload upload(*sites, *application.UploadFiles());
        // Log lines go to standard error; the names of files sent and removed go to standard
        // output.
        upload.onLog = [](const QString& line) { Err(line); };
        upload.onFileSent = [](const QString& name, qint64) { Out(name); };
        upload.onFileRemoved = [](const QString& name) { Out(QStringLiteral("removed ") + name); };
        const TUploadSummary summary = upload.Run(settings);
        Out(summary.Line());
        // The catalogue is sent only after a successful upload. A failed send makes the exit 1
        // even though the files are already up.
        if (!summary.Succeeded())
            return 1;
        return SendPublishedCatalogue(application, options) ? 0 : 1;
    } catch (const EQuorvisError& e) {
        Err(QStringLiteral("quorvis-cli: ") + e.Message());
        return 1;
    }
}

int TCliCommands::Sites(const QStringList& arguments)
{
    const TArguments options = ParseCommandLine(
        arguments, {QStringLiteral("add"), QStringLiteral("remove"), QStringLiteral("host"), QStringLiteral("port"), QStringLiteral("dir"),
                    QStringLiteral("home"), QStringLiteral("ca"), QStringLiteral("connections")},
        {QStringLiteral("plain"), QStringLiteral("active")});
    if (!options.error.isEmpty())
        return Refuse(options.error);
    if (options.positional.size() != 1)
        return Refuse(QStringLiteral("sites takes one website folder"));
    // --add and --remove each carry a site name as their value.
    const bool adding = options.values.contains(QStringLiteral("add"));
    const bool removing = options.values.contains(QStringLiteral("remove"));
    if (adding && removing)
        return Refuse(QStringLiteral("sites adds or removes one site at a time"));
    // Without --add, the only value allowed is --remove's and no flag is allowed. For example,
    // "--remove a --host h" has 2 values, more than 1, and is refused.
    if (!adding && (options.values.size() > (removing ? 1 : 0) || !options.flags.isEmpty()))
        return Refuse(QStringLiteral("--host, --port, --dir, --home, --plain, --active, --ca and --connections go with --add"));
    if (adding && options.values.value(QStringLiteral("host")).trimmed().isEmpty())
        return Refuse(QStringLiteral("--add needs --host HOST"));
    // 21 when --port is not given.
    int port = 21;
    if (options.values.contains(QStringLiteral("port"))) {
        bool ok = false;
        port = options.values.value(QStringLiteral("port")).toInt(&ok);
        if (!ok)
            port = 0;
    }
    // The default count applies unless --connections gives one from 1 to MaxConnections.
    int connections = TFTPSite::DefaultConnections;
    if (options.values.contains(QStringLiteral("connections"))) {
        connections = ConnectionsArgument(options.values.value(QStringLiteral("connections")));
        if (connections == 0)
            return Refuse(QStringLiteral("--connections takes a number from 1 to %1").arg(TFTPSite::MaxConnections));
    }
    const QString folder = QFileInfo(options.positional.first()).absoluteFilePath();

    try {
        TApp application;
        if (!TCli::OpenWebsite(folder))
            return 1;
        TRef<TFTPSites> sites = application.FTPSites();
        TFTPSiteList list(*sites, *application.UploadFiles());
        if (adding) {
            const QString name = options.values.value(QStringLiteral("add")).trimmed();
            // A blank name and a name already in use are both caught before BeginAdd, so nothing
            // is started for them.
            if (name.isEmpty())
                return Refuse(QStringLiteral("--add needs a site name"));
            if (!sites->FindByName(name).isEmpty()) {
                Err(QStringLiteral("quorvis-cli: there is an FTP site %1 already").arg(name));
                return 1;
            }
            // BeginAdd and FinishAdd form a pair. Any throw from the setters, including a --ca
            // that names no file, calls FinishAdd with false and is then rethrown to the outer
            // catch.
            TRef<TFTPSite> site = list.BeginAdd();
            try {
                site->SetName(name);
                site->SetHost(options.values.value(QStringLiteral("host")).trimmed());
                site->SetPort(port);
                site->SetInitialDirectory(options.values.value(QStringLiteral("dir")).trimmed());
                site->SetHomePage(options.values.value(QStringLiteral("home")).trimmed());
                site->SetUseTLS(!options.flags.contains(QStringLiteral("plain")));
                site->SetActiveMode(options.flags.contains(QStringLiteral("active")));
                site->SetConnections(connections);
                if (options.values.contains(QStringLiteral("ca"))) {
                    const QString authority = QFileInfo(options.values.value(QStringLiteral("ca"))).absoluteFilePath();
                    if (!QFileInfo(authority).isFile())
                        throw EQuorvisError(QStringLiteral("--ca names no file: %1").arg(authority));
                    site->SetAuthorityFile(authority);
                }
            } catch (...) {
                list.FinishAdd(*site, false);
                throw;
            }
            list.FinishAdd(*site, true);
            // The confirmation goes to standard error, leaving standard output empty.
            Err(QStringLiteral("added %1").arg(name));
            return 0;
        }
        if (removing) {
            TRef<TFTPSite> site = SiteNamed(*sites, options.values.value(QStringLiteral("remove")));
            if (!site)
                return 1;
            const QString name = site->Name();
            // The name is read before the removal, for the confirmation.
            list.Remove(*site);
            Err(QStringLiteral("removed %1").arg(name));
            return 0;
        }
        // One line a site: name, host, port, folder, encryption, home page, data
        // connections, certificate file and files sent at once, between tabs.
        for (int i = 0; i < sites->Count(); ++i) {
            TRef<TFTPSite> site = sites->Items(i);
            Out(QStringList{TCli::Cell(site->Name()), TCli::Cell(site->Host()), QString::number(site->Port()),
                            TCli::Cell(site->InitialDirectory()), site->UseTLS() ? QStringLiteral("tls") : QStringLiteral("plain"),
                            TCli::Cell(site->HomePage()), site->ActiveMode() ? QStringLiteral("active") : QStringLiteral("passive"),
                            TCli::Cell(site->AuthorityFile()), QString::number(site->Connections())}
                    .join(u'\t'));
        }
        return 0;
    } catch (const EQuorvisError& e) {
        Err(QStringLiteral("quorvis-cli: ") + e.Message());
        return 1;
    }
}
