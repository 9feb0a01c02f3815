// quorvis-cli sites and quorvis-cli publish as a merchant's script runs them:
// real processes with their own program folder and settings, a small website
// built by the program, and a real FTP server on loopback.

#include "CliRunner.h"
#include "TFTPSiteList.h"
#include "TFTPSites.h"
#include "TGlobalResourceManager.h"
#include "TLoopbackFtpServer.h"
#include "TProgramFolders.h"
#include "TSiteBuild.h"
#include "TTestStore.h"
#include "TTheme.h"
#include "TUploadFiles.h"
#include "TdmSiteProducer.h"

#include <QtTest>


class tst_QuorvisCliPublish : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void helpNamesTheCommands();
    void wrongUseIsRefused_data();
    void wrongUseIsRefused();
    void sitesAreAddedListedAndRemoved();
    void publishSendsWhatChangedAndSaysSo();
    void kindsOfFiles_data();
    void kindsOfFiles();
    void failuresEndWithNonZeroStatus();
    void emptiedSiteIsRefusedAndTheShopStays();
    void dataConnectionsArePassiveUnlessTheSiteSaysActive();
    void hostWithItsOwnCertificateIsTrustedByItsFile();
    void filesGoOverTheConnectionsTheSiteOrTheCommandSays();

private:
    using TRun = TCliRun;
    // A user or password left null is not set in the process's environment at all.
    TRun Cli(const QStringList& arguments, const QString& user = QString(), const QString& password = QString());
    // Registers the server through the CLI itself, so the site is stored just as a merchant's
    // script would store it.
    void AddLoopbackSite(const TLoopbackFtpServer& server, const QString& name = QStringLiteral("Loopback"));

    TTestEnvironment m_env;
    QString m_config;
    // The website folder holding the store; the sites and publish commands are given this folder.
    QString m_website;
    // The folder the build writes to, whose files publish sends; file names are joined to it
    // directly, as in m_site + name.
    QString m_site;
    // Root of the FTP server's files; the sites added here upload under its shop folder.
    QString m_serverRoot;
};

void tst_QuorvisCliPublish::initTestCase()
{
    m_config = m_env.NewFolder(QStringLiteral("config"));
    TProgramFolders::Seed();
    m_website = m_env.NewFolder(QStringLiteral("WebSites/Small"));
    TApp app(m_env.SettingsFile());
    QVERIFY(TTestStore::OpenWebsite(m_website, {2, 4}));
    TTestStore::BuildSite(m_website);
    // Only the output folder's path is kept; later tests that rebuild the site write into the same
    // folder.
    m_site = TSiteBuild::OutputFolderFor(m_website);
}

void tst_QuorvisCliPublish::init()
{
    m_serverRoot = m_env.NewFolder(QStringLiteral("server"));
    // The shop folder is made beforehand because the added sites upload into /shop.
    QDir(m_serverRoot).mkpath(QStringLiteral("shop"));
    TApp app(m_env.SettingsFile());
    QVERIFY(OpenStoreDatabase(m_website));
    // No site left over from another test can answer to a name used here, and the "no such site"
    // row finds no sites at all.
    app.Database()->Exec(QStringLiteral("DELETE FROM FTPSites"));
    // The upload record is cleared too, so each test's first publish treats every file as unsent
    // and the skipped counts start at 0.
    app.Database()->Exec(QStringLiteral("DELETE FROM UploadFile"));
}

tst_QuorvisCliPublish::TRun tst_QuorvisCliPublish::Cli(const QStringList& arguments, const QString& user, const QString& password)
{
    QMap<QString, QString> credentials;
    // isNull rather than isEmpty: an empty string still sets the variable, while a default QString
    // leaves it out, as the credential-less run in failuresEndWithNonZeroStatus needs.
    if (!user.isNull())
        credentials.insert(QStringLiteral("QUORVIS_FTP_USER"), user);
    if (!password.isNull())
        credentials.insert(QStringLiteral("QUORVIS_FTP_PASSWORD"), password);
    return RunCli(arguments, m_env.Home(), m_config, credentials, 60000);
}

void tst_QuorvisCliPublish::AddLoopbackSite(const TLoopbackFtpServer& server, const QString& name)
{
    // --plain stores the site without TLS, which the plain loopback server needs; the listing
    // shows it as plain instead of tls.
    const TRun run = Cli({QStringLiteral("sites"), m_website, QStringLiteral("--add"), name, QStringLiteral("--host"),
                          QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(server.Port()),
                          QStringLiteral("--dir"), QStringLiteral("/shop"), QStringLiteral("--plain")});
    QVERIFY2(run.code == 0, qPrintable(run.err));
}

void tst_QuorvisCliPublish::helpNamesTheCommands()
{
    const TRun run = Cli({QStringLiteral("--help")});
    QCOMPARE(run.code, 0);
    // The help must name the publish and sites commands, and the two variables the credentials are
    // read from.
    QVERIFY(run.out.contains(QStringLiteral("publish WEBSITE_FOLDER --site NAME [--all | --html-only | --images-only]")));
    QVERIFY(run.out.contains(QStringLiteral("QUORVIS_FTP_USER and QUORVIS_FTP_PASSWORD")));
    QVERIFY(run.out.contains(QStringLiteral("sites WEBSITE_FOLDER [--add NAME --host HOST [--port N] [--dir PATH]")));
}

void tst_QuorvisCliPublish::wrongUseIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Status 2 marks a refusal of the arguments themselves; status 1 marks a problem found
    // afterwards, in the website or its sites.
    QTest::newRow("no folder") << QStringList({"publish"}) << 2 << "publish takes one website folder";
    QTest::newRow("no site") << QStringList({"publish", "WEBSITE"}) << 2 << "publish needs --site NAME";
    QTest::newRow("both kinds left out") << QStringList({"publish", "WEBSITE", "--site", "x", "--html-only", "--images-only"}) << 2
                                         << "--html-only and --images-only";
    QTest::newRow("unknown option") << QStringList({"publish", "WEBSITE", "--site=x", "--fast"}) << 2 << "unknown option --fast";
    // init deleted every site, so an unknown name gets the message for a website with no sites.
    QTest::newRow("no such site") << QStringList({"publish", "WEBSITE", "--site", "Elsewhere"}) << 1
                                  << "the website has no FTP sites; add one with quorvis-cli sites";
    QTest::newRow("add without host") << QStringList({"sites", "WEBSITE", "--add", "Shop"}) << 2 << "--add needs --host HOST";
    QTest::newRow("host without add") << QStringList({"sites", "WEBSITE", "--host", "h"}) << 2 << "go with --add";
    // Port 70000 is outside the TCP range up to 65535; it is refused with status 1 and a numbered
    // message given the port.
    QTest::newRow("port out of range") << QStringList({"sites", "WEBSITE", "--add", "Shop", "--host", "h", "--port", "70000"}) << 1
                                       << LangStr(5205).arg(70000);
    // Both publish and sites accept only whole numbers from 1 to 8 for --connections; 0, 9 and
    // words are refused alike.
    QTest::newRow("no connections") << QStringList({"publish", "WEBSITE", "--site", "x", "--connections", "0"}) << 2
                                    << "--connections takes a number from 1 to 8";
    QTest::newRow("too many connections") << QStringList({"sites", "WEBSITE", "--add", "Shop", "--host", "h", "--connections", "9"})
                                          << 2 << "--connections takes a number from 1 to 8";
    QTest::newRow("connections in words") << QStringList({"publish", "WEBSITE", "--site", "x", "--connections", "four"}) << 2
                                          << "--connections takes a number from 1 to 8";
    QTest::newRow("remove what is not there") << QStringList({"sites", "WEBSITE", "--remove", "Shop"}) << 1
                                              << "the website has no FTP sites";
}

void tst_QuorvisCliPublish::wrongUseIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    arguments.replaceInStrings(QStringLiteral("WEBSITE"), m_website);
    // Credentials are always given, so each row fails on its arguments and never on a missing user
    // or password.
    const TRun run = Cli(arguments, QStringLiteral("merchant"), QStringLiteral("s3cret"));
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // "sent " starts the summary line, so a refused run must not reach it.
    QVERIFY(!run.out.contains(QStringLiteral("sent ")));
}

void tst_QuorvisCliPublish::sitesAreAddedListedAndRemoved()
{
    // init left the website without sites, so the listing prints nothing.
    QVERIFY(Cli({QStringLiteral("sites"), m_website}).out.isEmpty());
    TRun run = Cli({QStringLiteral("sites"), m_website, QStringLiteral("--add"), QStringLiteral("Shop host"), QStringLiteral("--host"),
                    QStringLiteral("ftp.shop.example"), QStringLiteral("--dir=/public_html"), QStringLiteral("--home"),
                    QStringLiteral("https://shop.example/")});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    run = Cli({QStringLiteral("sites"), m_website, QStringLiteral("--add"), QStringLiteral("Backup"), QStringLiteral("--host"),
               QStringLiteral("ftp.backup.example"), QStringLiteral("--port"), QStringLiteral("2121"), QStringLiteral("--plain"),
               QStringLiteral("--active"), QStringLiteral("--connections"), QStringLiteral("2")});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    run = Cli({QStringLiteral("sites"), m_website, QStringLiteral("--add"), QStringLiteral("backup"), QStringLiteral("--host"),
               QStringLiteral("ftp.other.example")});
    // "backup" differs from "Backup" only in case and is refused as a duplicate, so names are
    // compared regardless of case.
    QCOMPARE(run.code, 1);
    QVERIFY(run.err.contains(QStringLiteral("there is an FTP site backup already")));

    run = Cli({QStringLiteral("sites"), m_website});
    QCOMPARE(run.code, 0);
    // Tab-separated columns: name, host, port, folder, tls or plain, home page, passive or active,
    // certificate file, connections; a site given none of these gets port 21, tls, passive and 4
    // connections.
    QCOMPARE(run.out, QStringLiteral("Shop host\tftp.shop.example\t21\t/public_html\ttls\thttps://shop.example/\tpassive\t\t4\n"
                                     "Backup\tftp.backup.example\t2121\t\tplain\t\tactive\t\t2\n"));
    // The site has its upload column, as one added in the window has.
    {
        TApp app(m_env.SettingsFile());
        QVERIFY(OpenStoreDatabase(m_website));
        // Each of the two added sites must leave a date field in the upload record, as sites added
        // in the window do.
        QVERIFY(app.UploadFiles()->HasDateField(1));
        QVERIFY(app.UploadFiles()->HasDateField(2));
    }
    // Removal also ignores case: "SHOP HOST" removes "Shop host".
    run = Cli({QStringLiteral("sites"), m_website, QStringLiteral("--remove"), QStringLiteral("SHOP HOST")});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QCOMPARE(Cli({QStringLiteral("sites"), m_website}).out, QStringLiteral("Backup\tftp.backup.example\t2121\t\tplain\t\tactive\t\t2\n"));
}

void tst_QuorvisCliPublish::publishSendsWhatChangedAndSaysSo()
{
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    AddLoopbackSite(server);
    // The local file names are taken before any publish, as the list every later count is measured
    // against.
    const QStringList local = FilesUnder(m_site);
    // The site was added as Loopback; the lower-case name must still find it.
    const QStringList arguments{QStringLiteral("publish"), m_website, QStringLiteral("--site"), QStringLiteral("loopback")};

    const TRun first = Cli(arguments, server.UserName(), server.Password());
    QVERIFY2(first.code == 0, qPrintable(first.err));
    QStringList printed = first.out.split(u'\n', Qt::SkipEmptyParts);
    // The last line is the summary; on a first publish every local file is sent.
    QCOMPARE(printed.takeLast(), QStringLiteral("sent %1, skipped 0, failed 0").arg(local.size()));
    printed.sort();
    // Every other line names one file sent, and once sorted they must be exactly the local files.
    QCOMPARE(printed, local);
    // The server's shop folder must then hold the same files as the build folder.
    QCOMPARE(FilesUnder(m_serverRoot + QStringLiteral("/shop")), local);
    QVERIFY(first.err.contains(LangStr(920)));
    // The password is nowhere to be seen.
    QVERIFY(!first.err.contains(server.Password()) && !first.out.contains(server.Password()));

    // Clearing the server's record makes the STOR check below cover this second run only.
    server.ClearCommands();
    const TRun second = Cli(arguments, server.UserName(), server.Password());
    QCOMPARE(second.code, 0);
    // Nothing changed, so the second run prints only the summary, with every file skipped.
    QCOMPARE(second.out, QStringLiteral("sent 0, skipped %1, failed 0\n").arg(local.size()));
    QVERIFY(server.Commands(QStringLiteral("STOR")).isEmpty());

    // A product changed and the site rebuilt: only its pages go.
    QStringList rewritten;
    {
        TApp app(m_env.SettingsFile());
        QVERIFY(OpenStoreDatabase(m_website));
        app.Database()->Exec(QStringLiteral("UPDATE Products SET ProductName = 'Renamed' WHERE ProductID = '3'"));
        // BuildSite returns the names of the files it rewrote, which are the only files the next
        // publish should send.
        rewritten = TTestStore::BuildSite(m_website);
    }
    QVERIFY(rewritten.contains(QStringLiteral("prod3.htm")));
    const TRun third = Cli(arguments, server.UserName(), server.Password());
    QCOMPARE(third.code, 0);
    printed = third.out.split(u'\n', Qt::SkipEmptyParts);
    // With 30 local files and 4 rewritten, the summary must read sent 4, skipped 26, failed 0.
    QCOMPARE(printed.takeLast(), QStringLiteral("sent %1, skipped %2, failed 0").arg(rewritten.size()).arg(local.size() - rewritten.size()));
    printed.sort();
    QCOMPARE(printed, rewritten);
}

void tst_QuorvisCliPublish::kindsOfFiles_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("pages");
    QTest::addColumn<bool>("pictures");
    QTest::newRow("all") << "--all" << true << true;
    QTest::newRow("HTML only") << "--html-only" << true << false;
    QTest::newRow("images only") << "--images-only" << false << true;
}

void tst_QuorvisCliPublish::kindsOfFiles()
{
    QFETCH(QString, option);
    QFETCH(bool, pages);
    QFETCH(bool, pictures);
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    AddLoopbackSite(server);
    const QStringList arguments{QStringLiteral("publish"), m_website, QStringLiteral("--site"), QStringLiteral("Loopback"), option};
    // Run twice: the second run proves these options send files the upload record already marks as
    // sent.
    for (int run = 0; run < 2; ++run) {
        // Every file of the kinds kept goes every time, changed or not.
        server.ClearCommands();
        const TRun result = Cli(arguments, server.UserName(), server.Password());
        QVERIFY2(result.code == 0, qPrintable(result.err));
        const QString sent = server.Stored().join(u'\n');
        QCOMPARE(sent.contains(QStringLiteral("/shop/index.htm")), pages);
        QCOMPARE(sent.contains(QStringLiteral("/shop/images/")), pictures);
        // addproduct.js goes with every option, --images-only included.
        QVERIFY(sent.contains(QStringLiteral("/shop/addproduct.js")));
    }
}

void tst_QuorvisCliPublish::failuresEndWithNonZeroStatus()
{
    TLoopbackFtpServer::Options options;
    options.refuse = QStringLiteral("index.htm");
    TLoopbackFtpServer server(m_serverRoot, options);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    AddLoopbackSite(server);
    const QStringList arguments{QStringLiteral("publish"), m_website, QStringLiteral("--site"), QStringLiteral("Loopback")};

    // A wrong password ends in status 1 with a connect error naming the host and a summary of all
    // zeros.
    TRun run = Cli(arguments, server.UserName(), QStringLiteral("wrong"));
    QCOMPARE(run.code, 1);
    QVERIFY(run.err.contains(QStringLiteral("Unable to connect to 127.0.0.1")));
    QVERIFY(run.err.contains(LangStr(921)));
    QCOMPARE(run.out, QStringLiteral("sent 0, skipped 0, failed 0\n"));

    // No credentials at all: status 1, and the error names QUORVIS_FTP_USER.
    run = Cli(arguments);
    QCOMPARE(run.code, 1);
    QVERIFY(run.err.contains(LangStr(916)));
    QVERIFY(run.err.contains(QStringLiteral("QUORVIS_FTP_USER")));
    // The record is not cleared after the wrong-password run, so a single PASS shows this run
    // never logged in.
    QCOMPARE(server.Commands(QStringLiteral("PASS")).size(), 1); // only the refused login above

    // With good credentials only index.htm is refused, which gives status 1 and a summary ending
    // failed 1.
    run = Cli(arguments, server.UserName(), server.Password());
    QCOMPARE(run.code, 1);
    QVERIFY(run.out.endsWith(QStringLiteral(", failed 1\n")));
    QVERIFY(run.err.contains(QStringLiteral("550 The test server refuses this file.")));
    QVERIFY(run.err.contains(LangStr(925)));
    // Only files that arrived are printed, so the refused index.htm is not among the lines.
    QVERIFY(!run.out.split(u'\n').contains(QStringLiteral("index.htm")));
}

void tst_QuorvisCliPublish::emptiedSiteIsRefusedAndTheShopStays()
{
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    AddLoopbackSite(server);
    const QStringList arguments{QStringLiteral("publish"), m_website, QStringLiteral("--site"), QStringLiteral("Loopback")};
    TRun run = Cli(arguments, server.UserName(), server.Password());
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QStringList online = FilesUnder(m_serverRoot + QStringLiteral("/shop"));
    QVERIFY(!online.isEmpty());

    // The merchant empties the build folder (keeping it aside) and publishes.
    const QString aside = m_env.NewFolder(QStringLiteral("aside"));
    // The build folder is moved aside and an empty one made in its place, so the site has nothing
    // to publish.
    QVERIFY(QDir().rename(m_site, aside + QStringLiteral("/Site")));
    QVERIFY(QDir().mkpath(m_site));
    server.ClearCommands();
    run = Cli(arguments, server.UserName(), server.Password());
    QCOMPARE(run.code, 1);
    // The message may carry the folder either cleaned or as given, so both forms are accepted.
    QVERIFY2(run.err.contains(LangStr(5218).arg(QDir::toNativeSeparators(QDir::cleanPath(m_site)))) ||
                 run.err.contains(LangStr(5218).arg(QDir::toNativeSeparators(m_site))),
             qPrintable(run.err));
    // The empty folder is refused before any connection, so the server records no command at all.
    QVERIFY(server.Commands().isEmpty());
    // The files already on the server stay exactly as the first publish left them.
    QCOMPARE(FilesUnder(m_serverRoot + QStringLiteral("/shop")), online);

    // A user name with a line break is refused the same way.
    QVERIFY(QDir(m_site).removeRecursively());
    // The built files are put back, so only the user name can be the reason for the next refusal.
    QVERIFY(QDir().rename(aside + QStringLiteral("/Site"), m_site));
    // A user name holding a line break and a second command is refused before connecting, and the
    // server again records nothing.
    run = Cli(arguments, server.UserName() + QStringLiteral("\r\nDELE /shop/index.htm"), server.Password());
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(LangStr(5217)), qPrintable(run.err));
    QVERIFY(server.Commands().isEmpty());
}

void tst_QuorvisCliPublish::dataConnectionsArePassiveUnlessTheSiteSaysActive()
{
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    AddLoopbackSite(server);
    TRun run = Cli({QStringLiteral("publish"), m_website, QStringLiteral("--site"), QStringLiteral("Loopback")}, server.UserName(),
                   server.Password());
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // Adds up how many times the server received each of the named commands.
    auto asked = [&server](std::initializer_list<const char*> commands) {
        int n = 0;
        for (const char* command : commands)
            n += int(server.Commands(QLatin1String(command)).size());
        return n;
    };
    // By default data connections are passive: EPSV or PASV is sent, and EPRT and PORT never are.
    QVERIFY(asked({"EPSV", "PASV"}) > 0);
    QCOMPARE(asked({"EPRT", "PORT"}), 0);

    // A server that cannot do passive transfers: the site says active (over
    // one connection: the test server loses track of active data connections
    // made at the same moment on several).
    QVERIFY(QDir(m_serverRoot + QStringLiteral("/shop")).removeRecursively());
    QDir(m_serverRoot).mkpath(QStringLiteral("shop"));
    // The Loopback site is removed so the same server can be added again as a new site with
    // --active.
    QVERIFY(Cli({QStringLiteral("sites"), m_website, QStringLiteral("--remove"), QStringLiteral("Loopback")}).code == 0);
    run = Cli({QStringLiteral("sites"), m_website, QStringLiteral("--add"), QStringLiteral("Active"), QStringLiteral("--host"),
               QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(server.Port()), QStringLiteral("--dir"),
               QStringLiteral("/shop"), QStringLiteral("--plain"), QStringLiteral("--active"), QStringLiteral("--connections"),
               QStringLiteral("1")});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    server.ClearCommands();
    // --all makes every file go even though the upload record marks them sent, so active data
    // connections are sure to be opened.
    run = Cli({QStringLiteral("publish"), m_website, QStringLiteral("--site"), QStringLiteral("Active"), QStringLiteral("--all")},
              server.UserName(), server.Password());
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY(asked({"EPRT", "PORT"}) > 0);
    QCOMPARE(asked({"EPSV", "PASV"}), 0);
}

void tst_QuorvisCliPublish::hostWithItsOwnCertificateIsTrustedByItsFile()
{
    TLoopbackFtpServer::Options options;
    // This server uses TLS with a certificate of its own, which the CLI process is not given
    // unless --ca names it.
    options.tls = true;
    TLoopbackFtpServer server(m_serverRoot, options);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    const QStringList add{QStringLiteral("sites"), m_website, QStringLiteral("--add"), QStringLiteral("Own"), QStringLiteral("--host"),
                          QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(server.Port()), QStringLiteral("--dir"),
                          QStringLiteral("/shop")};
    // Added without --plain, so the site uses TLS.
    TRun run = Cli(add);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QStringList publish{QStringLiteral("publish"), m_website, QStringLiteral("--site"), QStringLiteral("Own")};
    // Not trusted: nothing goes, and encryption is never turned off for it.
    run = Cli(publish, server.UserName(), server.Password());
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("certificate")), qPrintable(run.err));
    // Neither a file nor the password is sent to a host whose certificate is not trusted.
    QVERIFY(server.Commands(QStringLiteral("STOR")).isEmpty());
    QVERIFY(server.Commands(QStringLiteral("PASS")).isEmpty());
    // Trusted for one upload.
    run = Cli(publish + QStringList{QStringLiteral("--ca"), server.CertificateFile()}, server.UserName(), server.Password());
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // Trusted by the site from then on.
    QVERIFY(Cli({QStringLiteral("sites"), m_website, QStringLiteral("--remove"), QStringLiteral("Own")}).code == 0);
    // --ca on sites --add stores the certificate with the site, and the listing shows it in the
    // column before the connection count.
    run = Cli(add + QStringList{QStringLiteral("--ca"), server.CertificateFile()});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY(Cli({QStringLiteral("sites"), m_website}).out.endsWith(QStringLiteral("\tpassive\t") + server.CertificateFile() + QStringLiteral("\t4\n")));
    // index.htm is removed from the server and --all is given, so the file found afterwards shows
    // a transfer made with the stored certificate.
    QFile::remove(m_serverRoot + QStringLiteral("/shop/index.htm"));
    run = Cli(publish + QStringList{QStringLiteral("--all")}, server.UserName(), server.Password());
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY(QFileInfo::exists(m_serverRoot + QStringLiteral("/shop/index.htm")));
    // A file that is not there is refused before anything is sent.
    run = Cli(publish + QStringList{QStringLiteral("--ca"), QStringLiteral("/no/such/authority.pem")}, server.UserName(), server.Password());
    QCOMPARE(run.code, 1);
    QVERIFY(run.err.contains(QStringLiteral("--ca names no file")));
}

void tst_QuorvisCliPublish::filesGoOverTheConnectionsTheSiteOrTheCommandSays()
{
    TLoopbackFtpServer::Options options;
    options.refuse = QStringLiteral("index.htm");
    TLoopbackFtpServer server(m_serverRoot, options);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    // The site asks for two connections, and the server refuses index.htm.
    TRun run = Cli({QStringLiteral("sites"), m_website, QStringLiteral("--add"), QStringLiteral("Two"), QStringLiteral("--host"),
                    QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(server.Port()), QStringLiteral("--dir"),
                    QStringLiteral("/shop"), QStringLiteral("--plain"), QStringLiteral("--connections"), QStringLiteral("2")});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QStringList local = FilesUnder(m_site);
    const QStringList publish{QStringLiteral("publish"), m_website, QStringLiteral("--site"), QStringLiteral("Two")};

    // The site's two connections; the refused file fails alone, and the status says so.
    run = Cli(publish, server.UserName(), server.Password());
    QCOMPARE(run.code, 1);
    // The server sees one login more than the number of connections: 3 with two connections, 2
    // with one, 9 with eight.
    QCOMPARE(server.Commands(QStringLiteral("USER")).size(), 1 + 2);
    // Every file but index.htm is sent, so with 30 local files the summary must read sent 29,
    // skipped 0, failed 1.
    QVERIFY(run.out.endsWith(QStringLiteral("sent %1, skipped 0, failed 1\n").arg(local.size() - 1)));
    QVERIFY(run.err.contains(QStringLiteral("550 The test server refuses this file.")));
    QStringList arrived = run.out.split(u'\n', Qt::SkipEmptyParts);
    arrived.removeLast();
    arrived.sort();
    QStringList others = local;
    others.removeOne(QStringLiteral("index.htm"));
    QCOMPARE(arrived, others);
    for (const QString& name : others)
        QCOMPARE(ReadTestFile(m_serverRoot + QStringLiteral("/shop/") + name), ReadTestFile(m_site + name));

    // One connection for this upload: only the refused file goes again.
    server.ClearCommands();
    // --connections on publish overrides the site's two for this run only.
    run = Cli(publish + QStringList{QStringLiteral("--connections"), QStringLiteral("1")}, server.UserName(), server.Password());
    QCOMPARE(run.code, 1);
    QCOMPARE(server.Commands(QStringLiteral("USER")).size(), 1 + 1);
    // Only the file that failed before goes again; the rest are recorded as sent.
    QCOMPARE(server.Stored(), QStringList({"/shop/index.htm"}));

    // All eight for a full upload.
    server.ClearCommands();
    run = Cli(publish + QStringList{QStringLiteral("--connections"), QStringLiteral("8"), QStringLiteral("--images-only")},
              server.UserName(), server.Password());
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // Counts the local files whose suffix has no "htm" in it, so both .htm and .html pages are
    // left out.
    int notPages = 0;
    for (const QString& name : local)
        notPages += QFileInfo(name).suffix().contains(QLatin1String("htm")) ? 0 : 1;
    // More than eight such files, so the run has work for all eight connections.
    QVERIFY(notPages > 8);
    QCOMPARE(server.Commands(QStringLiteral("USER")).size(), 1 + 8);
    // --images-only sends every file that is not a page, and index.htm is not among them, so the
    // run ends with status 0.
    QCOMPARE(server.Stored().size(), notPages);
}

QTEST_MAIN(tst_QuorvisCliPublish)
#include "tst_QuorvisCliPublish.moc"
