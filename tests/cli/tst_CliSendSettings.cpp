// quorvis-cli send-settings as a merchant's script runs it: a real process
// with its own program folder and settings, against the test double of the
// secure server.

#include "CliRunner.h"
#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TSecureServerDouble.h"
#include "TStoreSchema.h"
#include "TestSupport.h"

#include <QDir>
#include <QtTest>

// Tests the send-settings and submit-site commands as separate runs of the program against one
// server double shared by every test. init rebuilds the website folder and clears the server's
// request log before each test, so every test starts with an unsent store and an empty log.
class tst_CliSendSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void sendsEveryStepAndPrintsTheReplies();
    void registersANewAccount();
    void stopsAtTheFirstRefusedStep();
    void refusesAServerItCannotTrust();
    void takesTheServerFromTheSettings();
    void wrongUseIsRefused_data();
    void wrongUseIsRefused();
    void submitsTheSiteAndLeavesTheSettingsUnsent();
    void submissionRefused_data();
    void submissionRefused();
    void submissionWithoutAnAccountSendsNothing();

private:
    using TRun = TCliRun;
    // Runs the program with the test's home and config folders and a 60 second limit. Unless
    // withCredentials is false, it puts the server login into the environment. The password always
    // matches the account made in initTestCase, so only userName decides whether the server
    // accepts the login.
    TRun Cli(const QStringList& arguments, bool withCredentials = true, const QString& userName = QStringLiteral("fern"));
    // Opens the store file afresh so that it sees what the child process wrote. The column name is
    // pasted into the SQL text, so only fixed column names are passed.
    qint64 Stored(const QString& column);

    TTestEnvironment m_env;
    // Created once for the whole case; its accounts and queued behaviour outlive each test, but
    // its request log is cleared in init.
    std::unique_ptr<TSecureServerDouble> m_server;
    QString m_config;
    QString m_site;
};

void tst_CliSendSettings::initTestCase()
{
    m_server = std::make_unique<TSecureServerDouble>(m_env.NewFolder(QStringLiteral("certificates")));
    QVERIFY(m_server->IsListening());
    // The merchant ID 4242 and user fern match what init writes into every store and what Cli
    // sends by default.
    m_server->AddAccount(4242, QStringLiteral("fern"), QStringLiteral("petals & stems"));
    m_config = m_env.NewFolder(QStringLiteral("config"));
}

void tst_CliSendSettings::init()
{
    // The site is removed and rebuilt for each test so that a MerchantID or ServerUpdated change
    // made by one test never reaches the next.
    m_site = m_env.Home() + QStringLiteral("/WebSites/Fern");
    QDir(m_site).removeRecursively();
    QDir().mkpath(m_site);
    TStoreSchema::CreateNewStore(m_site + QStringLiteral("/store.db"));
    auto db = TDatabase::Open(m_site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    // ServerUpdated starts at 0 so that each test can tell whether the run set it to 1.
    db->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantID = 4242, MerchantName = 'Fern & Frond', ServerUpdated = 0"));
    // Without this file the program has no server in its settings, so every test except
    // takesTheServerFromTheSettings must pass --server itself.
    QFile::remove(m_config + QStringLiteral("/Halden/Zavuvizeza.ini"));
    m_server->ClearRequests();
}

tst_CliSendSettings::TRun tst_CliSendSettings::Cli(const QStringList& arguments, bool withCredentials, const QString& userName)
{
    QMap<QString, QString> credentials;
    if (withCredentials) {
        credentials.insert(QStringLiteral("QUORVIS_SERVER_USER"), userName);
        credentials.insert(QStringLiteral("QUORVIS_SERVER_PASSWORD"), QStringLiteral("petals & stems"));
    }
    // A run that outlasts 60000 ms ends the wait.
    return RunCli(arguments, m_env.Home(), m_config, credentials, 60000);
}

qint64 tst_CliSendSettings::Stored(const QString& column)
{
    auto db = TDatabase::Open(m_site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    // A NULL column converts to 0 here, which is why a store whose MerchantID is NULL reads as 0.
    return db->Scalar(QStringLiteral("SELECT %1 FROM MerchantSettings").arg(column)).toLongLong();
}

void tst_CliSendSettings::sendsEveryStepAndPrintsTheReplies()
{
    // This test gives the CA file as --ca=file, while the others use --ca file, so both forms are
    // exercised.
    const TRun run = Cli({QStringLiteral("send-settings"), m_site, QStringLiteral("--server"), m_server->Host(),
                          QStringLiteral("--ca=") + m_server->CaFile()});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 15);
    QCOMPARE(lines.at(0), LangStr(1267).arg(1).arg(7).arg(LangStr(1257)));
    QCOMPARE(lines.at(1), QStringLiteral("  Result=OK"));
    QCOMPARE(lines.at(2), QStringLiteral("  MerchantID=4242"));
    QCOMPARE(lines.at(3), LangStr(1267).arg(2).arg(7).arg(LangStr(1259)));
    QCOMPARE(lines.at(11), LangStr(1267).arg(6).arg(7).arg(LangStr(1263)));
    QCOMPARE(lines.at(12), QStringLiteral("  Result=OK"));
    QCOMPARE(lines.at(13), LangStr(1267).arg(7).arg(7).arg(LangStr(5307)));
    QCOMPARE(lines.at(14), QStringLiteral("  Result=OK"));
    QVERIFY(run.err.contains(LangStr(870)));
    QCOMPARE(m_server->Requests().size(), 7);
    QCOMPARE(m_server->Requests().last().page, QStringLiteral("UpdateCatalogue.asp"));
    QCOMPARE(m_server->Requests().first().Field("MerchantName"), QStringLiteral("Fern & Frond"));
    // The ampersand and space in the password check that it reaches the server unchanged through
    // the form encoding.
    QCOMPARE(m_server->Requests().last().Field("Password"), QStringLiteral("petals & stems"));
    QCOMPARE(Stored(QStringLiteral("ServerUpdated")), 1);
}

void tst_CliSendSettings::registersANewAccount()
{
    auto db = TDatabase::Open(m_site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    // With no MerchantID the program must register an account before sending the settings.
    db->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantID = NULL"));
    // Closes the store before the child process opens it.
    db.reset();
    m_server->SetNextMerchantID(3003);
    m_server->ClearRequests();
    const QStringList arguments{QStringLiteral("send-settings"), m_site, QStringLiteral("--server"), m_server->Host(),
                                QStringLiteral("--ca"), m_server->CaFile()};
    // A user name the settings window would refuse makes no account here either.
    const TRun refused = Cli(arguments);
    // The refused user name ends the run with code 1 before any request is made, and MerchantID
    // stays NULL, which reads as 0.
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.contains(LangStr(1417)), qPrintable(refused.err));
    QVERIFY(m_server->Requests().isEmpty());
    QCOMPARE(Stored(QStringLiteral("MerchantID")), 0);

    const TRun run = Cli(arguments, true, QStringLiteral("fern.frond"));
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QCOMPARE(m_server->Requests().first().Action(), QStringLiteral("RegisterClient"));
    QCOMPARE(m_server->Requests().first().Field("NewUserName"), QStringLiteral("fern.frond"));
    // The ID the server hands out is used by the later requests and written back to the store.
    QCOMPARE(m_server->Requests().last().Field("MerchantID"), QStringLiteral("3003"));
    QCOMPARE(Stored(QStringLiteral("MerchantID")), 3003);
    QVERIFY(run.err.contains(QStringLiteral("3003")));
}

void tst_CliSendSettings::stopsAtTheFirstRefusedStep()
{
    // The server answers the promotions page with status 500 and an HTML body, and the test
    // expects the body's text in the error output.
    m_server->FailRequest(QStringLiteral("UpdatePromotions.asp"), "<html><body>Promotion refused</body></html>", 500);
    const TRun run = Cli({QStringLiteral("send-settings"), m_site, QStringLiteral("--server"), m_server->Host(),
                          QStringLiteral("--ca"), m_server->CaFile()});
    QCOMPARE(run.code, 1);
    QVERIFY(run.err.contains(QStringLiteral("Promotion refused")));
    QVERIFY(!run.out.contains(LangStr(1261)));
    // Three requests: the two steps before the promotions page and the refused one itself. Nothing
    // after it is sent, and ServerUpdated stays 0.
    QCOMPARE(m_server->Requests().size(), 3);
    QCOMPARE(Stored(QStringLiteral("ServerUpdated")), 0);
}

void tst_CliSendSettings::refusesAServerItCannotTrust()
{
    // Without --ca the server's certificate cannot be checked, so the run fails before any request
    // is logged.
    const TRun run = Cli({QStringLiteral("send-settings"), m_site, QStringLiteral("--server"), m_server->Host()});
    QCOMPARE(run.code, 1);
    // Only the message text before its first % placeholder is compared, since the rest is filled
    // in at run time.
    QVERIFY2(run.err.contains(LangStr(5302).section(u'%', 0, 0).trimmed()), qPrintable(run.err));
    QVERIFY(m_server->Requests().isEmpty());
    QCOMPARE(Stored(QStringLiteral("ServerUpdated")), 0);
}

void tst_CliSendSettings::takesTheServerFromTheSettings()
{
    // Server and CA file come only from the settings file here, which this test writes into the
    // config folder that Cli passes.
    WriteTestFile(m_config + QStringLiteral("/Halden/Zavuvizeza.ini"),
                  QStringLiteral("[Settings]\nServerName=%1\nServerCAFile=%2\n").arg(m_server->Host(), m_server->CaFile()).toUtf8());
    const TRun run = Cli({QStringLiteral("send-settings"), m_site});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QCOMPARE(m_server->Requests().size(), 7);
}

void tst_CliSendSettings::wrongUseIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("credentials");
    QTest::addColumn<int>("code");
    // Command-line misuse exits with 2. Here a missing credential also gives 2 although "x" is no
    // folder, so these checks come before the folder is looked at. Only an existing-looking
    // argument that is not a folder gives 1.
    QTest::newRow("no folder") << QStringList{"send-settings"} << true << 2;
    QTest::newRow("unknown option") << QStringList{"send-settings", "x", "--port", "1"} << true << 2;
    QTest::newRow("server without value") << QStringList{"send-settings", "x", "--server"} << true << 2;
    QTest::newRow("no credentials") << QStringList{"send-settings", "x"} << false << 2;
    QTest::newRow("not a folder") << QStringList{"send-settings", "/nonexistent/shop"} << true << 1;
    QTest::newRow("submit-site without folder") << QStringList{"submit-site"} << true << 2;
    QTest::newRow("submit-site without credentials") << QStringList{"submit-site", "x"} << false << 2;
}

void tst_CliSendSettings::wrongUseIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, credentials);
    QFETCH(int, code);
    const TRun run = Cli(arguments, credentials);
    QCOMPARE(run.code, code);
    // Every refusal explains itself on stderr and reaches the server with nothing.
    QVERIFY(!run.err.isEmpty());
    QVERIFY(m_server->Requests().isEmpty());
}

void tst_CliSendSettings::submitsTheSiteAndLeavesTheSettingsUnsent()
{
    const TRun run = Cli({QStringLiteral("submit-site"), m_site, QStringLiteral("--server"), m_server->Host(),
                          QStringLiteral("--ca"), m_server->CaFile()});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // submit-site is a single step, so its heading carries 1 of 1.
    QCOMPARE(lines, (QStringList{LangStr(1267).arg(1).arg(1).arg(LangStr(1264)), QStringLiteral("  Result=OK")}));
    QVERIFY(run.err.contains(LangStr(1256)));
    QCOMPARE(m_server->Requests().size(), 1);
    QCOMPARE(m_server->Requests().first().page, QStringLiteral("SubmitToSearchSites.asp"));
    QCOMPARE(m_server->Requests().first().Field("MerchantID"), QStringLiteral("4242"));
    QCOMPARE(m_server->Requests().first().Field("UserName"), QStringLiteral("fern"));
    QCOMPARE(m_server->Requests().first().Field("Password"), QStringLiteral("petals & stems"));
    // The settings themselves were not sent.
    QCOMPARE(Stored(QStringLiteral("ServerUpdated")), 0);
}

void tst_CliSendSettings::submissionRefused_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<bool>("serverFails");
    QTest::addColumn<QString>("shown");
    // An empty expected string is contained in any text, so for a wrong login the check on shown
    // always passes.
    QTest::newRow("wrong login") << QStringLiteral("bracken") << false << QString();
    QTest::newRow("server error") << QStringLiteral("fern") << true << QStringLiteral("Search sites unreachable");
}

void tst_CliSendSettings::submissionRefused()
{
    QFETCH(QString, userName);
    QFETCH(bool, serverFails);
    QFETCH(QString, shown);
    if (serverFails)
        m_server->FailRequest(QStringLiteral("SubmitToSearchSites.asp"), "<html><body>Search sites unreachable</body></html>", 500);
    const TRun run = Cli({QStringLiteral("submit-site"), m_site, QStringLiteral("--server"), m_server->Host(),
                          QStringLiteral("--ca"), m_server->CaFile()},
                         true, userName);
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("did not accept")), qPrintable(run.err));
    QVERIFY(run.err.contains(shown));
    QVERIFY(!run.err.contains(LangStr(1256)));
    // In both rows exactly one request is made: the server refuses the login or fails, not the
    // program before sending.
    QCOMPARE(m_server->Requests().size(), 1);
    QCOMPARE(Stored(QStringLiteral("ServerUpdated")), 0);
}

void tst_CliSendSettings::submissionWithoutAnAccountSendsNothing()
{
    auto db = TDatabase::Open(m_site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    db->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantID = NULL"));
    db.reset();
    const TRun run = Cli({QStringLiteral("submit-site"), m_site, QStringLiteral("--server"), m_server->Host(),
                          QStringLiteral("--ca"), m_server->CaFile()});
    QCOMPARE(run.code, 1);
    // The error points the merchant to send-settings, which is what creates the account.
    QVERIFY2(run.err.contains(QStringLiteral("send-settings")), qPrintable(run.err));
    QVERIFY(m_server->Requests().isEmpty());
}

QTEST_GUILESS_MAIN(tst_CliSendSettings)
#include "tst_CliSendSettings.moc"
