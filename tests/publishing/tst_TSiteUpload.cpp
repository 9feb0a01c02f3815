// Publishing a site build to a real FTP server on loopback, checked by what
// arrives on the server's disk, what its log shows and what the store
// remembers: the first upload sends everything and a second nothing; after a
// change and a rebuild only the rewritten files go, and a page the build
// removed is removed from the server; the upload options; a refused login, a
// refused file, a connection dropped in the middle of a file and a cancel,
// each with the merchant's messages and with exactly the missing files sent
// by the next upload.

#include "EQuorvisError.h"
#include "TFTPSiteList.h"
#include "TFTPSites.h"
#include "TGlobalResourceManager.h"
#include "TLoopbackFtpServer.h"
#include "TProgramFolders.h"
#include "TSiteBuild.h"
#include "TSiteUpload.h"
#include "TTestStore.h"
#include "TTheme.h"
#include "TUploadFile.h"
#include "TUploadFiles.h"
#include "TdmSiteProducer.h"

#include <QtTest>

#include <filesystem>


// Fixture shared by every slot: initTestCase builds one template store once, init gives each test
// a fresh copy, a fresh TApp and an empty server disk, and each test adds its own FTP site and
// keeps its id in m_siteID.
class tst_TSiteUpload : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all slots; init and cleanup run around every single test, data rows
    // included.
    void initTestCase();
    void init();
    void cleanup();

    void firstUploadSendsEverythingSecondNothing();
    void afterAChangeOnlyRewrittenFilesGo();
    void pagesTheBuildRemovedAreRemovedFromTheServer();
    // Each _data slot supplies the rows that QFETCH reads in the slot of the same name without the
    // suffix; the test body runs once per row, with init and cleanup around each run.
    void selectedKinds_data();
    void selectedKinds();
    void fullUploadRecordsTimes();
    void refusedLoginChangesNothing();
    void refusedFileIsReportedAndSentNextTime();
    void droppedConnectionLeavesTheFileForNextTime();
    void cancelStopsWithoutClosingMessage();
    void missingSiteFolderIsMade();
    void refusedFolderIsToldWithTheServersReply_data();
    void refusedFolderIsToldWithTheServersReply();
    void overTls();
    void missingFilesNeverWipeTheShop_data();
    void missingFilesNeverWipeTheShop();
    void refusedRemovalIsAFailureAndTriedAgain();
    void credentialsWithLineBreaksNeverReachTheServer_data();
    void credentialsWithLineBreaksNeverReachTheServer();
    void filesGoOverSeveralConnections_data();
    void filesGoOverSeveralConnections();
    void filesReplaceThoseOnlineWhateverTheServerAllows_data();
    void filesReplaceThoseOnlineWhateverTheServerAllows();
    void cancelMidwayRecordsOnlyConfirmedFiles();
    void serverTakingFewerConnectionsGetsFewer();
    void fileGoneBeforeItsTurnFailsAlone();

private:
    // Builds the upload settings from the stored FTP site m_siteID, so the test must have called
    // AddFtpSite first; the loopback server's own credentials replace those kept with the site.
    TUploadSettings Settings(const TLoopbackFtpServer& server) const;
    // Runs one whole upload and returns its summary, after clearing the log, the sent names and
    // the shown messages, so each check sees only this upload's output.
    TUploadSummary Publish(TUploadSettings settings);
    // The files the server was asked to store, by their path in the site; sorted, or in the order sent.
    QStringList Sent(const TLoopbackFtpServer& server, bool sorted = true) const;
    // The files of the built site that an upload is expected to put online.
    QStringList SiteFiles() const;
    // Only what lies under the server's /shop folder; files written at the server root, or under
    // another folder such as /new/shop, never show here.
    QStringList ServerFiles() const { return FilesUnder(m_serverRoot + QStringLiteral("/shop")); }
    // Writes files that probe the upload's choice of kinds: an upper-case extension, a .html page,
    // a picture outside any folder, a picture in a folder named myimages, a hidden folder and a
    // PDF.
    void AddExtraFiles();

    // Supplies the temporary folders and the settings file that every TApp here is made from.
    TTestEnvironment m_env;
    // Collects the messages the upload shows the merchant, as kind and text pairs.
    std::unique_ptr<TMessageRecorder> m_messages;
    // Made anew in init for each test and released in cleanup.
    std::unique_ptr<TApp> m_app;
    // The store built once in initTestCase; tests never change it, only their copies.
    QString m_template;
    // This test's own copy of the template store.
    QString m_store;
    // The copy's build output folder; names are appended to it without a separator, so it already
    // ends in one.
    QString m_site;
    // The loopback server's disk; its shop folder is the usual upload root "/shop".
    QString m_serverRoot;
    // Zero until the test adds its FTP site; Settings and every store lookup use it.
    qint64 m_siteID = 0;
    // Lines the upload passed to onLog during the last Publish or direct Run.
    QStringList m_log;
    // Names the upload passed to onFileSent, in the order the files were confirmed.
    QStringList m_sentNames;
};

void tst_TSiteUpload::initTestCase()
{
    // Seeded before any TApp or store is made, since both are created below.
    TProgramFolders::Seed();
    // One store and its build for every test; each test works on a copy.
    m_template = m_env.NewFolder(QStringLiteral("template"));
    // A TApp scoped to this slot only: it is gone on return, and init makes each test its own.
    TApp app(m_env.SettingsFile());
    // The arguments {3, 12} are passed as they stand to the store helper.
    QVERIFY(TTestStore::OpenWebsite(m_template, {3, 12}));
    TTestStore::BuildSite(m_template);
}

void tst_TSiteUpload::init()
{
    m_messages = std::make_unique<TMessageRecorder>();
    // A new folder every test, so QFile::copy below, which returns false when the target exists,
    // never meets an older file.
    m_store = m_env.NewFolder(QStringLiteral("store"));
    // Copies with their dates, as a build leaves them.
    for (const QString& name : FilesUnder(m_template, true)) {
        const QString from = m_template + u'/' + name;
        const QString to = m_store + u'/' + name;
        // QFile::copy makes no folders, so the target's parent is made first.
        QDir().mkpath(QFileInfo(to).path());
        QVERIFY(QFile::copy(from, to));
        // To the nanosecond, as the build compares its copies.
        std::error_code failed;
        // The write time is copied through std::filesystem, and the error_code overload turns a
        // failure into the check below instead of an exception.
        std::filesystem::last_write_time(QFile::encodeName(to).toStdString(),
                                         std::filesystem::last_write_time(QFile::encodeName(from).toStdString()), failed);
        QVERIFY(!failed);
    }
    // Made only after the copy is complete, and before the store database is opened.
    m_app = std::make_unique<TApp>(m_env.SettingsFile());
    QVERIFY(OpenStoreDatabase(m_store));
    // The build output of this copy, not of the template, so rebuilds and hand edits touch only
    // this test's files.
    m_site = TSiteBuild::OutputFolderFor(m_store);
    m_serverRoot = m_env.NewFolder(QStringLiteral("server"));
    // "/shop" must already exist on the server; missingSiteFolderIsMade uses "/new/shop" instead,
    // which does not.
    QDir(m_serverRoot).mkpath(QStringLiteral("shop"));
    // Cleared again by Publish; cleared here too for the tests that call Run directly and append
    // to the log.
    m_log.clear();
    m_sentNames.clear();
}

void tst_TSiteUpload::cleanup()
{
    // Released in the reverse order of init: the app first, then the message recorder.
    m_app.reset();
    m_messages.reset();
}

TUploadSettings tst_TSiteUpload::Settings(const TLoopbackFtpServer& server) const
{
    // Looks the site up by m_siteID in the app's FTP site list, so a site whose port was changed
    // must be refreshed into that list first.
    TUploadSettings settings = TUploadSettings::ForSite(*m_app->FTPSites()->ItemByID(m_siteID), m_site);
    settings.userName = server.UserName();
    settings.password = server.Password();
    return settings;
}

TUploadSummary tst_TSiteUpload::Publish(TUploadSettings settings)
{
    m_log.clear();
    m_sentNames.clear();
    m_messages->shown.clear();
    // A fresh upload object every time: between uploads only what the store's UploadFiles records
    // carries over.
    TSiteUpload upload(*m_app->FTPSites(), *m_app->UploadFiles());
    upload.onLog = [this](const QString& line) { m_log.append(line); };
    upload.onFileSent = [this](const QString& name, qint64) { m_sentNames.append(name); };
    // Run returns only when the upload has ended, so the summary and the collected lines are
    // complete on return.
    return upload.Run(settings);
}

QStringList tst_TSiteUpload::Sent(const TLoopbackFtpServer& server, bool sorted) const
{
    QStringList names;
    // Stored paths look like "/shop/images/buy.gif"; cutting the six characters of "/shop/" leaves
    // "images/buy.gif", the same form SiteFiles uses, so this holds only for sites rooted at
    // /shop.
    for (const QString& path : server.Stored())
        names.append(path.mid(QStringLiteral("/shop/").size()));
    // Sorted so it compares equal to the site lists; unsorted keeps the server's order of STOR
    // requests, which the cancel and drop tests use.
    if (sorted)
        names.sort();
    return names;
}

QStringList tst_TSiteUpload::SiteFiles() const
{
    // Without the second argument, names beginning with a full stop, the build's list among them,
    // are left out, just as they must be left out online.
    QStringList files = FilesUnder(m_site);
    return files;
}

void tst_TSiteUpload::AddExtraFiles()
{
    // m_site ends with a separator, so these land directly in the site folder.
    WriteTestFile(m_site + QStringLiteral("IMG.HTM"), "upper case");
    WriteTestFile(m_site + QStringLiteral("page.html"), "html");
    WriteTestFile(m_site + QStringLiteral("photo.jpg"), "root picture");
    WriteTestFile(m_site + QStringLiteral("myimages/a.gif"), "gif");
    WriteTestFile(m_site + QStringLiteral(".hidden/secret.txt"), "secret");
    WriteTestFile(m_site + QStringLiteral("files/manual.pdf"), "pdf");
}

void tst_TSiteUpload::firstUploadSendsEverythingSecondNothing()
{
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
    const QStringList local = SiteFiles();
    // More than 30 files, so several connections all get work and the image check below is about a
    // real build.
    QVERIFY(local.size() > 30);
    QVERIFY(local.contains(QStringLiteral("images/webnavoffcart.gif")));

    const TUploadSummary first = Publish(Settings(server));
    // On failure the whole upload log is printed, which tells why.
    QVERIFY2(first.Succeeded(), qPrintable(m_log.join(u'\n')));
    QCOMPARE(ServerFiles(), local);
    for (const QString& name : local)
        QCOMPARE(ReadTestFile(m_serverRoot + QStringLiteral("/shop/") + name), ReadTestFile(m_site + name));
    QCOMPARE(first.sent, local.size());
    // For example, 37 files give "sent 37, skipped 0, failed 0".
    QCOMPARE(first.Line(), QStringLiteral("sent %1, skipped 0, failed 0").arg(local.size()));
    QCOMPARE(m_sentNames.size(), local.size());
    // The byte total must equal the sum of the local file sizes, summed here by a lambda called at
    // once.
    QCOMPARE(first.bytesSent, [&] {
        qint64 total = 0;
        for (const QString& name : local)
            total += QFileInfo(m_site + name).size();
        return total;
    }());
    // The build's own list stays at home.
    QVERIFY(!QFileInfo::exists(m_serverRoot + QStringLiteral("/shop/") + QLatin1String(TSiteOutput::ManifestName)));
    // Exactly one message after a good upload: the information with text 920, and no warning.
    QCOMPARE(m_messages->shown, (QList<QPair<TMessenger::Kind, QString>>{{TMessenger::Kind::Information, LangStr(920)}}));
    QVERIFY(m_log.contains(LangStr(927).arg(QStringLiteral("127.0.0.1"))));
    QVERIFY(m_log.contains(LangStr(928).arg(QStringLiteral("127.0.0.1"))));
    // Text 919 is logged when a connection is lost, as droppedConnectionLeavesTheFileForNextTime
    // shows; a good upload must not log it.
    QVERIFY(!m_log.contains(LangStr(919)));
    // Every file sent is recorded against this site, which is what lets the second upload skip
    // them all.
    QCOMPARE(m_app->UploadFiles()->UploadedNames(m_siteID).size(), local.size());
    // The summary counts every command sent, so it matches the server's own list to the one.
    QCOMPARE(first.commands, server.Commands().size());

    // Cleared so the list below holds only the second upload's commands.
    server.ClearCommands();
    const TUploadSummary second = Publish(Settings(server));
    QVERIFY(second.Succeeded());
    QCOMPARE(second.Line(), QStringLiteral("sent 0, skipped %1, failed 0").arg(local.size()));
    QVERIFY(Sent(server).isEmpty());
    // Login, the root folder, goodbye: nothing else.
    QCOMPARE(server.Commands(), QStringList({"USER merchant", "PASS ****", "PWD", "CWD /shop", "QUIT"}));
    // The same closing information as after the first upload, even with nothing sent.
    QCOMPARE(m_messages->shown, (QList<QPair<TMessenger::Kind, QString>>{{TMessenger::Kind::Information, LangStr(920)}}));
}

void tst_TSiteUpload::afterAChangeOnlyRewrittenFilesGo()
{
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
    // The first upload fills the records, so only the rebuild's changes can differ afterwards.
    QVERIFY(Publish(Settings(server)).Succeeded());

    // The price is bound as ?1 and scaled by TMoney::Scale into the stored unit; the name changes
    // too, so product 7's page must be rewritten.
    m_app->Database()->Exec(QStringLiteral("UPDATE Products SET Cost = ?1, ProductName = 'Flower 7 (new)' WHERE ProductID = '7'"),
                            {99 * TMoney::Scale});
    // BuildSite returns the names it rewrote, which is the expected upload.
    const QStringList rewritten = TTestStore::BuildSite(m_store);
    QVERIFY(rewritten.contains(QStringLiteral("prod7.htm")));
    // Fewer than 6, so a change to one product rewrites only a few pages, not the whole site.
    QVERIFY(rewritten.size() < 6);
    server.ClearCommands();
    const TUploadSummary summary = Publish(Settings(server));
    QVERIFY(summary.Succeeded());
    // Exactly the rewritten files and no other.
    QCOMPARE(Sent(server), rewritten);
    QCOMPARE(summary.sent, rewritten.size());
    QCOMPARE(ReadTestFile(m_serverRoot + QStringLiteral("/shop/prod7.htm")), ReadTestFile(m_site + QStringLiteral("prod7.htm")));
    // And the server ends up matching the rebuilt site.
    QCOMPARE(ServerFiles(), SiteFiles());
}

void tst_TSiteUpload::pagesTheBuildRemovedAreRemovedFromTheServer()
{
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
    // The first upload records every page, prod2.htm among them, as this website's.
    QVERIFY(Publish(Settings(server)).Succeeded());
    // Files on the server that this website never put there.
    WriteTestFile(m_serverRoot + QStringLiteral("/shop/guestbook.php"), "<?php");
    WriteTestFile(m_serverRoot + QStringLiteral("/other.htm"), "outside");
    // Records of this website for names that would reach outside the site,
    // in either kind of separator.
    m_app->UploadFiles()->RecordUpload(QStringLiteral("..\\other.htm"), m_siteID, QDateTime::currentDateTimeUtc());
    m_app->UploadFiles()->RecordUpload(QStringLiteral("images/../../other.htm"), m_siteID, QDateTime::currentDateTimeUtc());

    // Removing product 2 makes the next build drop prod2.htm and list it as removed.
    m_app->Database()->Exec(QStringLiteral("DELETE FROM Products WHERE ProductID = '2'"));
    TTestStore::BuildSite(m_store);
    QVERIFY(!QFileInfo::exists(m_site + QStringLiteral("prod2.htm")));
    // And a damaged build list that names them as taken away.
    QFile list(m_site + QStringLiteral(".quorvis-build"));
    // Appended after the rebuild, so these lines go into the list the upload reads.
    QVERIFY(list.open(QIODevice::Append));
    list.write("#removed\t../other.htm\n#removed\timages/../../other.htm\n");
    list.close();
    server.ClearCommands();
    const TUploadSummary summary = Publish(Settings(server));
    QVERIFY2(summary.Succeeded(), qPrintable(m_log.join(u'\n')));
    // One removal only: prod2.htm; neither the file outside /shop nor the one never uploaded is
    // touched.
    QCOMPARE(summary.removed, 1);
    // Exactly one DELE, for the page the build really removed, by its full server path.
    QCOMPARE(server.Commands(QStringLiteral("DELE")), QStringList({"DELE /shop/prod2.htm"}));
    QVERIFY(!QFileInfo::exists(m_serverRoot + QStringLiteral("/shop/prod2.htm")));
    // Files on the server that were never recorded for this website stay, even inside /shop.
    QVERIFY(QFileInfo::exists(m_serverRoot + QStringLiteral("/shop/guestbook.php")));
    // Neither the records nor the damaged list can remove a file above the site folder.
    QVERIFY(QFileInfo::exists(m_serverRoot + QStringLiteral("/other.htm")));
    // Text 5206 is logged with the removed file's server path.
    QVERIFY(m_log.contains(LangStr(5206).arg(QStringLiteral("/shop/prod2.htm"))));
    // The record goes with the file, so the next upload has nothing left to remove.
    QVERIFY(!m_app->UploadFiles()->UploadedNames(m_siteID).contains(QStringLiteral("prod2.htm")));

    // Removed once: the next upload has nothing to remove.
    server.ClearCommands();
    QCOMPARE(Publish(Settings(server)).removed, 0);
    QVERIFY(server.Commands(QStringLiteral("DELE")).isEmpty());
}

void tst_TSiteUpload::selectedKinds_data()
{
    // Passed to includeHtml and includeImages; sent must arrive, notSent must not.
    QTest::addColumn<bool>("html");
    QTest::addColumn<bool>("images");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("notSent");
    // IMG.HTM is expected to arrive even without HTML; the .js file arrives in either row.
    QTest::newRow("without HTML") << false << true
                                  << QStringList{"IMG.HTM", "photo.jpg", "myimages/a.gif", "images/buy.gif", "files/manual.pdf",
                                                 "addproduct.js"}
                                  << QStringList{"index.htm", "index.html", "page.html", "prod1.htm", "viewcart.htm"};
    // Here only files inside folders are left out, myimages as well as images; photo.jpg, outside
    // any folder, still goes.
    QTest::newRow("without image folders") << true << false
                                           << QStringList{"photo.jpg", "index.htm", "page.html", "IMG.HTM", "files/manual.pdf"}
                                           << QStringList{"images/buy.gif", "myimages/a.gif"};
}

void tst_TSiteUpload::selectedKinds()
{
    QFETCH(bool, html);
    QFETCH(bool, images);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, notSent);
    AddExtraFiles();
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
    TUploadSettings settings = Settings(server);
    // A full upload, so each selected file goes whatever the records say; the filters alone
    // decide.
    settings.onlyChanged = false;
    settings.includeHtml = html;
    settings.includeImages = images;
    // Run on a site that also holds the extra files written above.
    const TUploadSummary summary = Publish(settings);
    QVERIFY2(summary.Succeeded(), qPrintable(m_log.join(u'\n')));
    const QStringList arrived = ServerFiles();
    for (const QString& name : sent)
        QVERIFY2(arrived.contains(name), qPrintable(name));
    for (const QString& name : notSent)
        QVERIFY2(!arrived.contains(name), qPrintable(name));
    // A folder whose name begins with a full stop is never uploaded, whatever the options.
    QVERIFY(!QFileInfo::exists(m_serverRoot + QStringLiteral("/shop/.hidden")));
    // Every file of the walked folders is either sent or left out on purpose.
    int walked = 0;
    for (const QString& name : FilesUnder(m_site, true))
        walked += name.startsWith(u'.') || (!images && name.section(u'/', 0, -2).contains(QLatin1String("images"))) ? 0 : 1;
    // HTML files left out by the option still count as walked, so they must appear as skipped.
    QCOMPARE(summary.sent + summary.skipped, walked);
}

void tst_TSiteUpload::fullUploadRecordsTimes()
{
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
    TUploadSettings full = Settings(server);
    // onlyChanged off: every file is sent whether or not it was recorded.
    full.onlyChanged = false;
    QCOMPARE(Publish(full).sent, SiteFiles().size());
    server.ClearCommands();
    // The second full upload sends everything again, unchanged files included.
    QCOMPARE(Publish(full).sent, SiteFiles().size());
    QCOMPARE(Sent(server), SiteFiles());
    server.ClearCommands();
    // A normal upload after it sends nothing, so a full upload records each file too.
    QCOMPARE(Publish(Settings(server)).sent, 0);
    QVERIFY(Sent(server).isEmpty());
}

void tst_TSiteUpload::refusedLoginChangesNothing()
{
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
    TUploadSettings settings = Settings(server);
    // Any password other than the server's own is refused at login.
    settings.password = QStringLiteral("wrong");
    const TUploadSummary summary = Publish(settings);
    // connectFailed marks a failure before any file; it counts as one error.
    QVERIFY(summary.connectFailed);
    QVERIFY(!summary.Succeeded());
    QCOMPARE(summary.errors, 1);
    // A single warning with text 921, and no closing information.
    QCOMPARE(m_messages->shown, (QList<QPair<TMessenger::Kind, QString>>{{TMessenger::Kind::Warning, LangStr(921)}}));
    QVERIFY(m_log.contains(QStringLiteral("Unable to connect to 127.0.0.1")));
    // The upload's last log line is text 922.
    QCOMPARE(m_log.last(), LangStr(922));
    // Nothing is recorded and nothing reaches the server, so the next upload starts from scratch.
    QVERIFY(m_app->UploadFiles()->UploadedNames(m_siteID).isEmpty());
    QVERIFY(ServerFiles().isEmpty());

    // The same site works with the right password.
    QVERIFY(Publish(Settings(server)).Succeeded());
    QCOMPARE(ServerFiles(), SiteFiles());
}

void tst_TSiteUpload::refusedFileIsReportedAndSentNextTime()
{
    const QStringList local = SiteFiles();
    {
        TLoopbackFtpServer::Options options;
        // The server answers 550 to a store of this one file and takes the others.
        options.refuse = QStringLiteral("prod5.htm");
        TLoopbackFtpServer server(m_serverRoot, options);
        QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
        m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
        const TUploadSummary summary = Publish(Settings(server));
        QVERIFY(!summary.Succeeded());
        QCOMPARE(summary.failed, 1);
        QCOMPARE(summary.errors, 1);
        // Every other file still went.
        QCOMPARE(summary.sent, local.size() - 1);
        QCOMPARE(m_messages->shown, (QList<QPair<TMessenger::Kind, QString>>{{TMessenger::Kind::Warning, LangStr(925)}}));
        // The error line names the local path and the server path; the server's reply follows it
        // on the next line.
        const qsizetype at = m_log.indexOf(QStringLiteral("Error putting %1prod5.htm to /shop/prod5.htm").arg(m_site));
        // Greater than 0, since at least one line, such as the connection line, comes before it.
        QVERIFY2(at > 0, qPrintable(m_log.join(u'\n')));
        QCOMPARE(m_log.at(at + 1), QStringLiteral("550 The test server refuses this file."));
        // The files after the refused one went on.
        QVERIFY(QFileInfo::exists(m_serverRoot + QStringLiteral("/shop/prod6.htm")));
        // The refusal on one connection marks no other connection's file.
        QStringList recorded = m_app->UploadFiles()->UploadedNames(m_siteID);
        recorded.sort();
        QStringList others = local;
        others.removeOne(QStringLiteral("prod5.htm"));
        for (QString& name : others)
            name.replace(u'/', u'\\');
        others.sort();
        QCOMPARE(recorded, others);
    }
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    // The new port goes into every FTP site row, and Refresh reloads the app's list so Settings
    // reads it.
    m_app->Database()->Exec(QStringLiteral("UPDATE FTPSites SET Port = ?1"), {QString::number(server.Port())});
    m_app->FTPSites()->Refresh();
    const TUploadSummary again = Publish(Settings(server));
    QVERIFY(again.Succeeded());
    // Only the refused file: all the others were recorded.
    QCOMPARE(Sent(server), QStringList({"prod5.htm"}));
    QCOMPARE(ServerFiles(), local);
}

void tst_TSiteUpload::droppedConnectionLeavesTheFileForNextTime()
{
    // A file big enough to be cut off in its middle, early in the walk.
    QByteArray picture(3 * 1024 * 1024, 'x');
    for (int i = 0; i < picture.size(); i += 97)
        picture[i] = char(i % 251);
    WriteTestFile(m_site + QStringLiteral("big-picture.jpg"), picture);
    const QStringList local = SiteFiles();
    QStringList notArrived;
    {
        TLoopbackFtpServer::Options options;
        // The server cuts the connection in the middle of this file, once only.
        options.dropOnce = QStringLiteral("big-picture.jpg");
        // The picture the shop shows now, which a cut-off transfer must leave whole.
        WriteTestFile(m_serverRoot + QStringLiteral("/shop/big-picture.jpg"), "the picture online");
        TLoopbackFtpServer server(m_serverRoot, options);
        QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
        m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
        const TUploadSummary summary = Publish(Settings(server));
        QVERIFY(summary.connectionLost);
        QVERIFY(!summary.Succeeded());
        QCOMPARE(summary.failed, 1);
        QVERIFY(m_log.contains(LangStr(919)));
        QCOMPARE(m_messages->shown, (QList<QPair<TMessenger::Kind, QString>>{{TMessenger::Kind::Warning, LangStr(925)}}));
        QVERIFY(server.Commands().contains(QStringLiteral("DROPPED big-picture.jpg")));
        // The cut-off transfer leaves its bytes in a file named with .quorvis-part, partly filled.
        const qint64 partial = QFileInfo(m_serverRoot + QStringLiteral("/shop/big-picture.jpg.quorvis-part")).size();
        QVERIFY(partial > 0 && partial < picture.size());
        // The file already online keeps its bytes: the partial copy never replaced it.
        QCOMPARE(ReadTestFile(m_serverRoot + QStringLiteral("/shop/big-picture.jpg")), QByteArray("the picture online"));
        // The upload stopped there: the other connections finished the files
        // they had begun, every one of them recorded, and began no other; no
        // connection logged in again.
        const QStringList stored = Sent(server, false);
        QVERIFY(stored.contains(QStringLiteral("big-picture.jpg")));
        // The site's connection plus four for files, the default shown in
        // filesGoOverSeveralConnections, and none logged in again after the loss.
        QCOMPARE(server.Commands(QStringLiteral("USER")).size(), 1 + 4);
        const QStringList recorded = m_app->UploadFiles()->UploadedNames(m_siteID);
        // One fewer than stored: the cut-off picture was asked for but never confirmed, so it is
        // not recorded.
        QCOMPARE(recorded.size(), stored.size() - 1);
        QVERIFY(!recorded.contains(QStringLiteral("big-picture.jpg")));
        QCOMPARE(summary.sent, recorded.size());
        // Kept in the sorted order of SiteFiles, so it compares directly with the sorted Sent
        // below.
        for (const QString& name : local)
            if (!stored.contains(name) || name == QLatin1String("big-picture.jpg"))
                notArrived.append(name);
        // More than 20 still to go, so the stop came early in the walk.
        QVERIFY(notArrived.size() > 20);
    }
    // A plain server on the same disk, which never drops.
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    m_app->Database()->Exec(QStringLiteral("UPDATE FTPSites SET Port = ?1"), {QString::number(server.Port())});
    m_app->FTPSites()->Refresh();
    QVERIFY(Publish(Settings(server)).Succeeded());
    // Exactly what did not arrive: the cut-off file and those never reached.
    QCOMPARE(Sent(server), notArrived);
    QCOMPARE(ServerFiles(), local);
    // The complete picture now replaces the one that stayed online.
    QCOMPARE(ReadTestFile(m_serverRoot + QStringLiteral("/shop/big-picture.jpg")), picture);
}

void tst_TSiteUpload::cancelStopsWithoutClosingMessage()
{
    // Eight MiB keeps the transfer going long enough for Cancel to land in its middle.
    QByteArray picture(8 * 1024 * 1024, 'y');
    WriteTestFile(m_site + QStringLiteral("big.jpg"), picture);
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
    m_messages->shown.clear();
    TSiteUpload upload(*m_app->FTPSites(), *m_app->UploadFiles());
    upload.onLog = [this](const QString& line) { m_log.append(line); };
    // The merchant presses Cancel while the big picture travels.
    upload.onFileLabel = [&](const QString& text) {
        // The label is text 918 followed by the file name; the Cancelled check keeps Cancel to one
        // call.
        if (text == LangStr(918) + QStringLiteral("big.jpg") && !upload.Cancelled())
            upload.Cancel();
    };
    // Run directly, since the callback needs the upload object itself.
    const TUploadSummary summary = upload.Run(Settings(server));
    QVERIFY(summary.cancelled);
    QVERIFY(!summary.connectionLost);
    // No closing message after a cancel, neither information nor warning.
    QVERIFY(m_messages->shown.isEmpty());
    QVERIFY(!m_app->UploadFiles()->UploadedNames(m_siteID).contains(QStringLiteral("big.jpg")));
    // A missing file has size 0, so this holds whether the partial picture stayed or not.
    QVERIFY(QFileInfo(m_serverRoot + QStringLiteral("/shop/big.jpg")).size() < picture.size());
    // Nothing began after the Cancel: at most the files of the other connections.
    QVERIFY(Sent(server).size() <= Sent(server, false).indexOf(QStringLiteral("big.jpg")) + 4);

    server.ClearCommands();
    // The cancelled file was not recorded, so the next upload sends it.
    QVERIFY(Publish(Settings(server)).Succeeded());
    QVERIFY(Sent(server).contains(QStringLiteral("big.jpg")));
    QCOMPARE(ServerFiles(), SiteFiles());
}

void tst_TSiteUpload::missingSiteFolderIsMade()
{
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    // "/new/shop" does not exist on the server's disk when the upload starts.
    m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/new/shop"));
    const TUploadSummary summary = Publish(Settings(server));
    QVERIFY2(summary.Succeeded(), qPrintable(m_log.join(u'\n')));
    // Text 5221 is logged with the folder made.
    QVERIFY(m_log.contains(LangStr(5221).arg(QStringLiteral("/new/shop"))));
    // Compared under the new folder, since ServerFiles only looks under /shop.
    QCOMPARE(FilesUnder(m_serverRoot + QStringLiteral("/new/shop")), SiteFiles());
    QCOMPARE(m_messages->shown, (QList<QPair<TMessenger::Kind, QString>>{{TMessenger::Kind::Information, LangStr(920)}}));
}

void tst_TSiteUpload::refusedFolderIsToldWithTheServersReply_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("refused");
    // The whole site root is refused in one row, only a subfolder of it in the other.
    QTest::newRow("the site's own folder") << "/nowhere" << "nowhere";
    QTest::newRow("a folder of the site") << "/shop" << "images";
}

void tst_TSiteUpload::refusedFolderIsToldWithTheServersReply()
{
    QFETCH(QString, root);
    QFETCH(QString, refused);
    TLoopbackFtpServer::Options options;
    options.refuseFolder = refused;
    TLoopbackFtpServer server(m_serverRoot, options);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    m_siteID = TTestStore::AddFtpSite(server.Port(), root);
    const TUploadSummary summary = Publish(Settings(server));
    QVERIFY(!summary.Succeeded());
    QVERIFY(!summary.connectFailed); // the login worked: it is not said to have failed
    // The site folder is reported as given; a subfolder comes with its full server path and a
    // trailing slash.
    const QString folder = root == u"/nowhere" ? root : QStringLiteral("/shop/images/");
    // Text 5220 carries the folder and the server's reply as received.
    QVERIFY2(m_log.contains(LangStr(5220).arg(folder, QStringLiteral("550 Permission denied."))), qPrintable(m_log.join(u'\n')));
    // A single warning with text 925, as for any upload that went but failed somewhere.
    QCOMPARE(m_messages->shown, (QList<QPair<TMessenger::Kind, QString>>{{TMessenger::Kind::Warning, LangStr(925)}}));
    if (refused == u"images")
        QVERIFY(QFileInfo::exists(m_serverRoot + QStringLiteral("/shop/index.htm"))); // the rest went on
}

void tst_TSiteUpload::overTls()
{
    TLoopbackFtpServer::Options options;
    options.tls = true;
    TLoopbackFtpServer server(m_serverRoot, options);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    // "shop" with no leading slash, and the third argument turns TLS on, as the check of useTLS
    // below shows.
    m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("shop"), true);
    // A few files: every transfer over TLS has a handshake of its own.
    const QString small = m_env.NewFolder(QStringLiteral("small"));
    WriteTestFile(small + QStringLiteral("/index.htm"), "<p>home</p>");
    WriteTestFile(small + QStringLiteral("/images/logo.gif"), "GIF89a");
    WriteTestFile(small + QStringLiteral("/.quorvis-build"), "#quorvis-build 2\n#complete\nimages/logo.gif\nindex.htm\n");
    TUploadSettings settings = Settings(server);
    QVERIFY(settings.useTLS);
    settings.localRoot = small;
    // The server's certificate is trusted for this run only, through the settings.
    settings.certificateAuthorities = server.CertificateFile();
    QVERIFY2(Publish(settings).Succeeded(), qPrintable(m_log.join(u'\n')));
    QCOMPARE(ServerFiles(), QStringList({"images/logo.gif", "index.htm"}));
    // TLS is asked for before anything else, the login included.
    QCOMPARE(server.Commands().first(), QStringLiteral("AUTH TLS"));
    // The site's own certificate file, kept with the site, trusts the host from then on.
    m_app->Database()->Exec(QStringLiteral("UPDATE FTPSites SET AuthorityFile = ?1"), {server.CertificateFile()});
    m_app->FTPSites()->Refresh();
    // Changed so the trusted upload has a file to send.
    WriteTestFile(small + QStringLiteral("/images/logo.gif"), "GIF89a, again");
    TUploadSettings trusted = Settings(server);
    trusted.localRoot = small;
    QCOMPARE(trusted.certificateAuthorities, server.CertificateFile());
    QVERIFY2(Publish(trusted).Succeeded(), qPrintable(m_log.join(u'\n')));
    QCOMPARE(ReadTestFile(m_serverRoot + QStringLiteral("/shop/images/logo.gif")), QByteArray("GIF89a, again"));
    // Cleared again so the refused upload below takes no trust from the site record.
    m_app->Database()->Exec(QStringLiteral("UPDATE FTPSites SET AuthorityFile = NULL"));
    m_app->FTPSites()->Refresh();

    // Without the host's certificate trusted, nothing is sent, and the merchant is told why.
    server.ClearCommands();
    // settings still carries the server's certificate from the first upload, so it is emptied
    // here.
    settings.certificateAuthorities.clear();
    // A change, so a refusal cannot be mistaken for having nothing to send.
    WriteTestFile(small + QStringLiteral("/index.htm"), "<p>changed</p>");
    const TUploadSummary refused = Publish(settings);
    QVERIFY(refused.connectFailed);
    // The line before the last tells why, and it mentions the certificate.
    QVERIFY2(m_log.at(m_log.size() - 2).contains(QStringLiteral("certificate")), qPrintable(m_log.join(u'\n')));
    // The password never reached an untrusted host.
    QVERIFY(server.Commands(QStringLiteral("PASS")).isEmpty());
}

void tst_TSiteUpload::missingFilesNeverWipeTheShop_data()
{
    QTest::addColumn<QString>("change");
    // Whether the upload is refused outright before connecting, or runs and just sends nothing
    // harmful.
    QTest::addColumn<bool>("refused");
    QTest::newRow("the site folder emptied") << "emptied" << true;
    QTest::newRow("the build's list deleted") << "list" << true;
    QTest::newRow("the pictures folder deleted") << "images" << false;
    QTest::newRow("a page deleted by hand") << "page" << false;
}

void tst_TSiteUpload::missingFilesNeverWipeTheShop()
{
    QFETCH(QString, change);
    QFETCH(bool, refused);
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
    QVERIFY(Publish(Settings(server)).Succeeded());
    const QStringList online = ServerFiles();
    if (change == u"emptied") {
        // The build's list goes with the pages, since hidden names are included.
        for (const QString& name : FilesUnder(m_site, true))
            QVERIFY(QFile::remove(m_site + name));
    } else if (change == u"list") {
        QVERIFY(QFile::remove(m_site + QStringLiteral(".quorvis-build")));
    } else if (change == u"images") {
        // A folder of the build gone, while its list remains.
        QVERIFY(QDir(m_site + QStringLiteral("images")).removeRecursively());
    } else {
        QVERIFY(QFile::remove(m_site + QStringLiteral("prod3.htm")));
    }
    server.ClearCommands();
    const TUploadSummary summary = Publish(Settings(server));
    // In no row does anything get deleted online, however much is missing locally.
    QVERIFY(server.Commands(QStringLiteral("DELE")).isEmpty());
    QCOMPARE(ServerFiles(), online);
    QCOMPARE(summary.removed, 0);
    if (refused) {
        QVERIFY(!summary.Succeeded());
        // Refused rows do not even connect: the server saw no command.
        QVERIFY2(server.Commands().isEmpty(), qPrintable(server.Commands().join(u'\n')));
        // Text 5218 with the site folder in the platform's own separators.
        const QString refusal = LangStr(5218).arg(QDir::toNativeSeparators(m_site));
        QCOMPARE(m_messages->shown, (QList<QPair<TMessenger::Kind, QString>>{{TMessenger::Kind::Warning, refusal}}));
        // The static check gives the same refusal without running an upload.
        QCOMPARE(TSiteUpload::Refusal(Settings(server)), refusal);
    } else {
        QVERIFY2(summary.Succeeded(), qPrintable(m_log.join(u'\n')));
    }
}

void tst_TSiteUpload::refusedRemovalIsAFailureAndTriedAgain()
{
    {
        TLoopbackFtpServer::Options options;
        // The server answers every DELE of this file with a refusal.
        options.refuseDelete = QStringLiteral("prod2.htm");
        TLoopbackFtpServer server(m_serverRoot, options);
        QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
        m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
        // The first upload succeeds, since nothing is deleted yet.
        QVERIFY(Publish(Settings(server)).Succeeded());
        m_app->Database()->Exec(QStringLiteral("DELETE FROM Products WHERE ProductID = '2'"));
        TTestStore::BuildSite(m_store);
        const TUploadSummary summary = Publish(Settings(server));
        QVERIFY(!summary.Succeeded());
        QCOMPARE(summary.failed, 1);
        // A refused removal counts as failed, not removed.
        QCOMPARE(summary.removed, 0);
        // Text 5219 with the server path and the server's reply.
        QVERIFY2(m_log.contains(LangStr(5219).arg(QStringLiteral("/shop/prod2.htm"), QStringLiteral("550 Not enough privileges."))),
                 qPrintable(m_log.join(u'\n')));
        // value(0) gives an empty pair if no message was shown, so the comparison fails instead of
        // reading past the end.
        QCOMPARE(m_messages->shown.value(0).second, LangStr(925));
        // Still online, and still remembered as this website's.
        QVERIFY(QFileInfo::exists(m_serverRoot + QStringLiteral("/shop/prod2.htm")));
        // The record stays, which is what makes the next upload try the removal again.
        QVERIFY(m_app->UploadFiles()->UploadedNames(m_siteID).contains(QStringLiteral("prod2.htm")));
    }
    // Once the server lets it, the next upload removes it.
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    m_app->Database()->Exec(QStringLiteral("UPDATE FTPSites SET Port = ?1"), {QString::number(server.Port())});
    m_app->FTPSites()->Refresh();
    const TUploadSummary again = Publish(Settings(server));
    QVERIFY2(again.Succeeded(), qPrintable(m_log.join(u'\n')));
    QCOMPARE(again.removed, 1);
    QVERIFY(!QFileInfo::exists(m_serverRoot + QStringLiteral("/shop/prod2.htm")));
}

void tst_TSiteUpload::credentialsWithLineBreaksNeverReachTheServer_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    // The text after the line break would reach the server as a command of its own if sent.
    QTest::newRow("user name") << "merchant\r\nDELE /shop/index.htm" << "s3cret";
    QTest::newRow("password") << "merchant" << "s3cret\nDELE /shop/index.htm";
}

void tst_TSiteUpload::credentialsWithLineBreaksNeverReachTheServer()
{
    QFETCH(QString, userName);
    QFETCH(QString, password);
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
    TUploadSettings settings = Settings(server);
    settings.userName = userName;
    settings.password = password;
    // Refusal rejects line breaks in either field before any connection.
    QCOMPARE(TSiteUpload::Refusal(settings), LangStr(5217));
    // And Publish refuses too.
    QVERIFY(!Publish(settings).Succeeded());
    // The component refuses them too, whoever calls it.
    TSimpleFTP client;
    client.SetHostName(QStringLiteral("127.0.0.1"));
    client.SetPort(server.Port());
    client.SetUserName(userName);
    client.SetPassword(password);
    // By default its errors are silent: Connect returns false.
    QVERIFY(!client.Connect()); // quietly, as the component is made
    // With silent exceptions off, the same refusal is thrown as EQuorvisError carrying text 5217.
    client.SetSilentExceptions(false);
    try {
        client.Connect();
        QFAIL("the login was sent");
    } catch (const EQuorvisError& e) {
        QCOMPARE(e.Message(), LangStr(5217));
    }
    // Neither the upload nor the component sent a single command.
    QVERIFY2(server.Commands().isEmpty(), qPrintable(server.Commands().join(u'\n')));
    QVERIFY(ServerFiles().isEmpty());
}

void tst_TSiteUpload::filesGoOverSeveralConnections_data()
{
    QTest::addColumn<int>("connections");
    QTest::addColumn<bool>("passive");
    QTest::newRow("one") << 1 << true;
    QTest::newRow("eight") << 8 << true;
    // Active, over one connection only: the test server loses track of
    // active data connections made at the same moment on several connections
    // (lftp's mirror --parallel stalls on it the same way).
    QTest::newRow("one, active") << 1 << false;
}

void tst_TSiteUpload::filesGoOverSeveralConnections()
{
    QFETCH(int, connections);
    QFETCH(bool, passive);
    // Files in folders two deep, one with a name an address must escape,
    // and a folder left empty, beside the build's own.
    WriteTestFile(m_site + QStringLiteral("files/manuals/über 50% #1?.pdf"), "manual ü");
    WriteTestFile(m_site + QStringLiteral("files/manuals/a.pdf"), "manual a");
    WriteTestFile(m_site + QStringLiteral("files/manuals/b.pdf"), "manual b");
    // A folder with no files; SiteFiles lists only files, so it adds nothing to the expected
    // names.
    QVERIFY(QDir().mkpath(m_site + QStringLiteral("empty")));
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
    TUploadSettings settings = Settings(server);
    // The site's default is four file connections; each row replaces it.
    QCOMPARE(settings.connections, 4);
    settings.connections = connections;
    settings.passive = passive;
    const QStringList local = SiteFiles();
    const TUploadSummary first = Publish(settings);
    QVERIFY2(first.Succeeded(), qPrintable(m_log.join(u'\n')));
    QCOMPARE(ServerFiles(), local);
    for (const QString& name : local)
        QCOMPARE(ReadTestFile(m_serverRoot + QStringLiteral("/shop/") + name), ReadTestFile(m_site + name));
    // Each file once, each recorded, and told as it arrived.
    QCOMPARE(Sent(server), local);
    QCOMPARE(first.sent, local.size());
    QCOMPARE(m_app->UploadFiles()->UploadedNames(m_siteID).size(), local.size());
    // Told in any order, so sorted before comparing.
    QStringList told = m_sentNames;
    told.sort();
    QCOMPARE(told, local);
    // The site's own connection and as many more as asked for.
    QCOMPARE(server.Commands(QStringLiteral("USER")).size(), 1 + connections);
    // Text 5228 is logged with the number of files and of connections.
    QVERIFY(m_log.contains(LangStr(5228).arg(local.size()).arg(connections)));
    // Every folder was made before any file was sent.
    const QStringList commands = server.Commands();
    qsizetype firstStore = -1;
    qsizetype lastFolder = -1;
    // Finds the index of the first STOR and the last MKD in the server's order of commands.
    for (qsizetype i = 0; i < commands.size(); ++i) {
        if (commands.at(i).startsWith(QStringLiteral("STOR ")) && firstStore < 0)
            firstStore = i;
        if (commands.at(i).startsWith(QStringLiteral("MKD ")))
            lastFolder = i;
    }
    // lastFolder must be found and come before firstStore; with no MKD at all, it stays -1 and the
    // check fails.
    QVERIFY(lastFolder >= 0 && lastFolder < firstStore);
    // Commands from every connection are counted in the summary.
    QCOMPARE(first.commands, commands.size());

    server.ClearCommands();
    const TUploadSummary second = Publish(settings);
    QVERIFY(second.Succeeded());
    QCOMPARE(second.sent, 0);
    // With nothing to send, no extra connection logs in.
    QCOMPARE(server.Commands(QStringLiteral("USER")).size(), 1);
    QVERIFY(Sent(server).isEmpty());
}

void tst_TSiteUpload::filesReplaceThoseOnlineWhateverTheServerAllows_data()
{
    using Rename = TLoopbackFtpServer::Options::Rename;
    // How the server treats renames: allowed over a file, allowed only when the target is absent,
    // or refused.
    QTest::addColumn<Rename>("rename");
    QTest::addColumn<int>("connections");
    QTest::newRow("renamed over, one connection") << Rename::Allowed << 1;
    QTest::newRow("renamed over, four") << Rename::Allowed << 4;
    QTest::newRow("deleted first, four") << Rename::NotOverAFile << 4;
    QTest::newRow("no renaming, four") << Rename::Refused << 4;
}

void tst_TSiteUpload::filesReplaceThoseOnlineWhateverTheServerAllows()
{
    QFETCH(TLoopbackFtpServer::Options::Rename, rename);
    QFETCH(int, connections);
    const QStringList local = SiteFiles();
    // An older shop online: every file there already, with other bytes.
    for (const QString& name : local)
        WriteTestFile(m_serverRoot + QStringLiteral("/shop/") + name, "online before");
    TLoopbackFtpServer::Options options;
    options.rename = rename;
    TLoopbackFtpServer server(m_serverRoot, options);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
    TUploadSettings settings = Settings(server);
    settings.connections = connections;
    const TUploadSummary summary = Publish(settings);
    QVERIFY2(summary.Succeeded(), qPrintable(m_log.join(u'\n')));
    QCOMPARE(summary.sent, local.size());
    // Every file in its place, and no temporary copy left beside one.
    QCOMPARE(ServerFiles(), local);
    for (const QString& name : local)
        QCOMPARE(ReadTestFile(m_serverRoot + QStringLiteral("/shop/") + name), ReadTestFile(m_site + name));
    // Each file is recorded, however the server let it be replaced.
    QCOMPARE(m_app->UploadFiles()->UploadedNames(m_siteID).size(), local.size());
}

void tst_TSiteUpload::cancelMidwayRecordsOnlyConfirmedFiles()
{
    // A distant server: many files travel at once when the merchant cancels.
    TLoopbackFtpServer::Options options;
    // The server waits 25 milliseconds before replying.
    options.delayMs = 25;
    TLoopbackFtpServer server(m_serverRoot, options);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
    const QStringList local = SiteFiles();
    QStringList confirmed;
    // The files begun, as the upload's log tells them.
    const auto begun = [this] { return int(m_log.filter(QRegularExpression(u'^' + QRegularExpression::escape(LangStr(918) + m_site))).size()); };
    int begunAtCancel = -1;
    TSiteUpload upload(*m_app->FTPSites(), *m_app->UploadFiles());
    upload.onLog = [this](const QString& line) { m_log.append(line); };
    // Cancels at the tenth confirmation and notes how many files had begun by then.
    upload.onFileSent = [&](const QString& name, qint64) {
        confirmed.append(name);
        if (confirmed.size() == 10) {
            begunAtCancel = begun();
            upload.Cancel();
        }
    };
    const TUploadSummary summary = upload.Run(Settings(server));
    QVERIFY(summary.cancelled);
    QVERIFY(!summary.Succeeded());
    QVERIFY(m_messages->shown.isEmpty());
    // A transfer confirmed in the same moment as the tenth counts as sent.
    QVERIFY(summary.sent >= 10);
    // The summary counts exactly what the server confirmed, no more.
    QCOMPARE(summary.sent, confirmed.size());
    // Recorded: exactly the files the server confirmed, each whole on the server.
    QStringList recorded = m_app->UploadFiles()->UploadedNames(m_siteID);
    // Recorded names use backslashes; turned to slashes to match the confirmed names.
    for (QString& name : recorded)
        name.replace(u'\\', u'/');
    recorded.sort();
    confirmed.sort();
    QCOMPARE(recorded, confirmed);
    for (const QString& name : confirmed)
        QCOMPARE(ReadTestFile(m_serverRoot + QStringLiteral("/shop/") + name), ReadTestFile(m_site + name));
    // The transfers running at the Cancel were broken off; none began after it.
    QCOMPARE(begun(), begunAtCancel);
    // More than ten had begun, some still in flight, and the cancel came before the last few
    // files.
    QVERIFY(begunAtCancel > 10 && begunAtCancel < local.size() - 4);
    // The server was never asked for more files than the log shows as begun.
    QVERIFY(server.Commands(QStringLiteral("STOR")).size() <= begunAtCancel);

    // The next upload sends exactly the rest.
    server.ClearCommands();
    QVERIFY2(Publish(Settings(server)).Succeeded(), qPrintable(m_log.join(u'\n')));
    QStringList rest = local;
    for (const QString& name : confirmed)
        rest.removeOne(name);
    // The sorted rest: every file not confirmed, the broken-off ones among them.
    QCOMPARE(Sent(server), rest);
    QCOMPARE(ServerFiles(), local);
}

void tst_TSiteUpload::serverTakingFewerConnectionsGetsFewer()
{
    TLoopbackFtpServer::Options options;
    // The server takes at most two connections from one address and replies 421 to the rest.
    options.maxConnections = 2;
    TLoopbackFtpServer server(m_serverRoot, options);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
    const TUploadSummary summary = Publish(Settings(server));
    QVERIFY2(summary.Succeeded(), qPrintable(m_log.join(u'\n')));
    QCOMPARE(ServerFiles(), SiteFiles());
    QCOMPARE(Sent(server), SiteFiles());
    // The 421 reply is logged, yet the upload still succeeds on the connections it got.
    const QStringList fewer = m_log.filter(QStringLiteral("421 Too many connections from the same IP address."));
    QVERIFY2(!fewer.isEmpty(), qPrintable(m_log.join(u'\n')));
    // The site's connection plus at most two for files.
    QVERIFY(server.Commands(QStringLiteral("USER")).size() <= 1 + 2);
}

void tst_TSiteUpload::fileGoneBeforeItsTurnFailsAlone()
{
    TLoopbackFtpServer server(m_serverRoot);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    m_siteID = TTestStore::AddFtpSite(server.Port(), QStringLiteral("/shop"));
    QStringList local = SiteFiles();
    TSiteUpload upload(*m_app->FTPSites(), *m_app->UploadFiles());
    upload.onLog = [this](const QString& line) { m_log.append(line); };
    // The merchant's other program takes a page away while the first files travel.
    bool taken = false;
    // On the first confirmation the page is removed; if the removal fails, the next confirmation
    // tries again.
    upload.onFileSent = [&](const QString&, qint64) {
        if (!taken)
            taken = QFile::remove(m_site + QStringLiteral("viewcart.htm"));
    };
    const TUploadSummary summary = upload.Run(Settings(server));
    // The page was really taken away during the upload.
    QVERIFY(taken);
    QVERIFY(!summary.Succeeded());
    QCOMPARE(summary.failed, 1);
    // Only that file failed; every other went.
    QCOMPARE(summary.sent, local.size() - 1);
    // The same error line as for a file the server refuses, with the local and server paths.
    QVERIFY2(m_log.contains(QStringLiteral("Error putting %1viewcart.htm to /shop/viewcart.htm").arg(m_site)), qPrintable(m_log.join(u'\n')));
    QCOMPARE(m_messages->shown, (QList<QPair<TMessenger::Kind, QString>>{{TMessenger::Kind::Warning, LangStr(925)}}));
    local.removeOne(QStringLiteral("viewcart.htm"));
    QCOMPARE(ServerFiles(), local);
    // Never recorded, so a later upload would try it again if it is built again.
    QVERIFY(!m_app->UploadFiles()->UploadedNames(m_siteID).contains(QStringLiteral("viewcart.htm")));
}

// Makes the application object and runs every private slot in order; the moc file is included
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_TSiteUpload)
#include "tst_TSiteUpload.moc"
