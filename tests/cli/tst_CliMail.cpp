// quorvis-cli mail as a merchant's script runs it: a real process with its
// own program folder and settings, against a real SMTP server on loopback.

#include "CliRunner.h"
#include "MailTestKit.h"
#include "TGlobalResourceManager.h"
#include "TMailService.h"
#include "TStoreSchema.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

// Each test starts the command-line program as a separate process through RunCli and checks its
// exit code, its stdout lines and its stderr. The SMTP server and the config folder last for the
// whole case. init rebuilds the mail root and both website folders before every test.
class tst_CliMail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void queueListsOnlyTheWebsitesMessages();
    void sendDeliversAndSaysWhatBecameOfEach();
    void loginFromTheEnvironment();
    void sendWaitsForNoOneWhileTheServiceRuns();
    void logListsTheThreeFolders();
    void refusedLoginIsTriedOnceAndTheLogSaysWhyMailWaits();
    void wrongUseIsRefused_data();
    void wrongUseIsRefused();

private:
    // Result of one run. out holds stdout split into non-empty lines, so tests can compare whole
    // lines by index. code keeps -1 unless RunCli supplies a value.
    struct TRun {
        int code = -1;
        QStringList out;
        QString err;
    };
    TRun Cli(const QStringList& arguments, const QProcessEnvironment& extra = QProcessEnvironment());

    TTestEnvironment m_env;
    // Created once in initTestCase. init resets its accept and refuse rules so that one test's
    // rules do not carry into the next.
    std::unique_ptr<TLoopbackSmtpServer> m_server;
    // Handed to RunCli as the program's config folder. m_settingsFile lives under it.
    QString m_config;
    QString m_settingsFile;
    QString m_root;
    // m_other is a second website sharing the same mail root, so tests can check that the command
    // touches only m_site's messages.
    QString m_site;
    QString m_other;
};

void tst_CliMail::initTestCase()
{
    TLoopbackSmtpServer::Options options;
    options.userName = QStringLiteral("fern");
    options.password = QStringLiteral("petals");
    // These credentials match the ones init writes to the settings file, so login succeeds unless
    // a test writes a different password.
    m_server = std::make_unique<TLoopbackSmtpServer>(options);
    QVERIFY2(m_server->IsRunning(), qPrintable(m_server->ErrorString()));
    m_config = m_env.NewFolder(QStringLiteral("config"));
    // Where the program's own settings are, with XDG_CONFIG_HOME set to m_config.
    m_settingsFile = m_config + QStringLiteral("/Halden/VyoMailer.ini");
}

void tst_CliMail::init()
{
    // The trailing slash lets later code build paths by plain concatenation, e.g. site +
    // "store.db".
    m_root = m_env.NewFolder(QStringLiteral("MailRoot")) + u'/';
    m_site = m_env.NewFolder(QStringLiteral("WebSites/Fern")) + u'/';
    m_other = m_env.NewFolder(QStringLiteral("WebSites/Bakery")) + u'/';
    for (const QString& site : {m_site, m_other})
        TStoreSchema::CreateNewStore(site + QStringLiteral("store.db"));
    // Removing the file first means no key from an earlier test, such as the wrong password, can
    // survive into this one.
    QFile::remove(m_settingsFile);
    WriteMailSettings(SmartHostSettings(*m_server, m_root, TSmtpSecurity::StartTls, QStringLiteral("fern"), QStringLiteral("petals")),
                      m_settingsFile);
    // Empty rule lists, so the server accepts every recipient.
    m_server->SetRules({}, {});
}

tst_CliMail::TRun tst_CliMail::Cli(const QStringList& arguments, const QProcessEnvironment& extra)
{
    // RunCli takes a QMap, so the QProcessEnvironment is copied key by key. An empty extra adds no
    // variables.
    QMap<QString, QString> variables;
    for (const QString& key : extra.keys())
        variables.insert(key, extra.value(key));
    // 60000 ms is the time allowed for the child process.
    const TCliRun done = RunCli(arguments, m_env.Home(), m_config, variables, 60000);
    // SkipEmptyParts drops the empty piece after the final newline, so two printed lines give
    // exactly two entries.
    return {done.code, done.out.split(u'\n', Qt::SkipEmptyParts), done.err};
}

void tst_CliMail::queueListsOnlyTheWebsitesMessages()
{
    TMailQueue queue(m_root);
    // The subject contains a tab. The expected line shows it as a space, which keeps each listing
    // line at four tab-separated columns.
    const QString ada = QFileInfo(queue.Submit(MessageTo(QStringLiteral("ada@example.com"), m_site, QStringLiteral("Roses\tfor you")))).fileName();
    // The other site's message must not appear in this site's queue listing.
    queue.Submit(MessageTo(QStringLiteral("baker@example.com"), m_other));
    const QString bea = QFileInfo(queue.Submit(MessageTo(QStringLiteral("bea@example.com"), m_site))).fileName();
    const TRun run = Cli({QStringLiteral("mail"), QStringLiteral("queue"), m_site});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // Columns are file name, recipient, sender and subject. "Spring roses" is the subject
    // MessageTo uses when none is given.
    QCOMPARE(run.out, (QStringList{ada + QStringLiteral("\tada@example.com\tshop@flowers.example\tRoses for you"),
                                   bea + QStringLiteral("\tbea@example.com\tshop@flowers.example\tSpring roses")}));
    // The count goes to stderr, which leaves stdout holding only message lines.
    QVERIFY(run.err.contains(QStringLiteral("2 queued")));
}

void tst_CliMail::sendDeliversAndSaysWhatBecameOfEach()
{
    // As the expected lines show, the first list is refused with 550 5.1.1 and the second is
    // deferred with 451.
    m_server->SetRules({QStringLiteral("nobody@example.com")}, {QStringLiteral("later@example.com")});
    // The server keeps messages from earlier tests, so only the increase is checked.
    const int before = int(m_server->Messages().size());
    TMailQueue queue(m_root);
    const QString sent = QFileInfo(queue.Submit(MessageTo(QStringLiteral("ada@example.com"), m_site))).fileName();
    const QString refused = QFileInfo(queue.Submit(MessageTo(QStringLiteral("nobody@example.com"), m_site))).fileName();
    const QString later = QFileInfo(queue.Submit(MessageTo(QStringLiteral("later@example.com"), m_site))).fileName();
    const QString other = QFileInfo(queue.Submit(MessageTo(QStringLiteral("baker@example.com"), m_other))).fileName();

    TRun run = Cli({QStringLiteral("mail"), QStringLiteral("send"), m_site});
    // Exit code 1 because not every message was sent, even though one was delivered.
    QCOMPARE(run.code, 1);
    QCOMPARE(run.out.size(), 4);
    QCOMPARE(run.out.at(0), QStringLiteral("sent %1 ada@example.com").arg(sent));
    QVERIFY2(run.out.at(1).startsWith(QStringLiteral("failed %1 nobody@example.com: 550 5.1.1").arg(refused)), qPrintable(run.out.at(1)));
    QVERIFY2(run.out.at(2).startsWith(QStringLiteral("waiting %1 later@example.com: 451").arg(later)), qPrintable(run.out.at(2)));
    QCOMPARE(run.out.at(3), QStringLiteral("sent 1, waiting 1, failed 1"));
    QCOMPARE(m_server->Messages().size(), before + 1);
    // The sent file moves to the site's Sent folder and the refused one to BadMail. The deferred
    // message stays in the shared queue next to the other site's message, which send leaves alone.
    QCOMPARE(FilesIn(MailFolders::Sent(m_site)), QStringList{sent});
    QCOMPARE(FilesIn(MailFolders::BadMail(m_site)), QStringList{refused});
    QCOMPARE(FilesIn(MailFolders::Queue(m_root)), (QStringList{later, other}));

    // With the rules cleared, only the deferred message is left for this site: sent 1 and exit 0,
    // while the other site's message stays queued.
    m_server->SetRules({}, {});
    run = Cli({QStringLiteral("mail"), QStringLiteral("send"), m_site});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out.last(), QStringLiteral("sent 1, waiting 0, failed 0"));
    QCOMPARE(FilesIn(MailFolders::Queue(m_root)), QStringList{other});
}

void tst_CliMail::loginFromTheEnvironment()
{
    // The wrong password goes into a separate file passed with --settings, so the default settings
    // file plays no part.
    TMailSettings settings = SmartHostSettings(*m_server, m_root, TSmtpSecurity::StartTls, QStringLiteral("fern"), QStringLiteral("wrong"));
    const QString file = m_env.Home() + QStringLiteral("/other-settings.ini");
    WriteMailSettings(settings, file);
    TMailQueue(m_root).Submit(MessageTo(QStringLiteral("ada@example.com"), m_site));
    // Both option forms are exercised: "--settings file" here and "--settings=file" below.
    TRun run = Cli({QStringLiteral("mail"), QStringLiteral("send"), m_site, QStringLiteral("--settings"), file});
    QCOMPARE(run.code, 1);
    // A refused login leaves the message waiting, not failed.
    QVERIFY2(run.out.last() == QStringLiteral("sent 0, waiting 1, failed 0"), qPrintable(run.out.join(u'\n')));
    QProcessEnvironment login;
    // The file still holds the wrong password, so success below shows that the environment
    // variable is used instead.
    login.insert(QStringLiteral("QUORVIS_SMTP_PASSWORD"), QStringLiteral("petals"));
    run = Cli({QStringLiteral("mail"), QStringLiteral("send"), m_site, QStringLiteral("--settings=") + file}, login);
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out.last(), QStringLiteral("sent 1, waiting 0, failed 0"));
}

void tst_CliMail::sendWaitsForNoOneWhileTheServiceRuns()
{
    TMailQueue(m_root).Submit(MessageTo(QStringLiteral("ada@example.com"), m_site));
    // The test process itself takes the mailer lock, so the error must name this process's id.
    TMailerLock service(m_root);
    QVERIFY(service.TryLock());
    const TRun run = Cli({QStringLiteral("mail"), QStringLiteral("send"), m_site});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("process %1").arg(QCoreApplication::applicationPid())), qPrintable(run.err));
    // The queue is left untouched while the lock is held.
    QCOMPARE(FilesIn(MailFolders::Queue(m_root)).size(), 1);
}

void tst_CliMail::logListsTheThreeFolders()
{
    m_server->SetRules({QStringLiteral("nobody@example.com")}, {QStringLiteral("later@example.com")});
    TMailQueue queue(m_root);
    const QString sent = QFileInfo(queue.Submit(MessageTo(QStringLiteral("ada@example.com"), m_site))).fileName();
    const QString refused = QFileInfo(queue.Submit(MessageTo(QStringLiteral("nobody@example.com"), m_site))).fileName();
    const QString later = QFileInfo(queue.Submit(MessageTo(QStringLiteral("later@example.com"), m_site))).fileName();
    queue.Submit(MessageTo(QStringLiteral("baker@example.com"), m_other));
    // Running send first spreads messages across the three folders. Exit code 1 follows from the
    // refused and deferred recipients.
    QCOMPARE(Cli({QStringLiteral("mail"), QStringLiteral("send"), m_site}).code, 1);

    const TRun run = Cli({QStringLiteral("mail"), QStringLiteral("log"), m_site});
    QCOMPARE(run.code, 0);
    // Three headers, each followed by one line. The other site's queued message is not listed.
    QCOMPARE(run.out.size(), 6);
    QCOMPARE(run.out.at(0), QStringLiteral("[Sent]"));
    QCOMPARE(run.out.at(1), sent + QStringLiteral("\tada@example.com\tshop@flowers.example\tSpring roses"));
    QCOMPARE(run.out.at(2), QStringLiteral("[Queue]"));
    QCOMPARE(run.out.at(3), later + QStringLiteral("\tlater@example.com\tshop@flowers.example\tSpring roses"));
    QCOMPARE(run.out.at(4), QStringLiteral("[BadMail]"));
    // BadMail lines carry a fifth column holding the server's reply. Only its start is checked.
    QVERIFY2(run.out.at(5).startsWith(refused + QStringLiteral("\tnobody@example.com\tshop@flowers.example\tSpring roses\t550 5.1.1")),
             qPrintable(run.out.at(5)));
}

void tst_CliMail::refusedLoginIsTriedOnceAndTheLogSaysWhyMailWaits()
{
    // Overwrites the default settings file with a wrong password, so the service run below meets
    // it too.
    WriteMailSettings(SmartHostSettings(*m_server, m_root, TSmtpSecurity::StartTls, QStringLiteral("fern"), QStringLiteral("wrong")),
                      m_settingsFile);
    TMailQueue queue(m_root);
    for (const char* to : {"ada@example.com", "bea@example.com", "cy@example.com"})
        queue.Submit(MessageTo(QString::fromLatin1(to), m_site));
    // One refused login, not three; all three wait.
    TRun run = Cli({QStringLiteral("mail"), QStringLiteral("send"), m_site});
    QCOMPARE(run.code, 1);
    QCOMPARE(run.out.size(), 2);
    // Only a single waiting line carries the 535 reply, while the summary still counts all three
    // messages as waiting.
    QVERIFY2(run.out.at(0).startsWith(QStringLiteral("waiting ")) && run.out.at(0).contains(QStringLiteral("535")), qPrintable(run.out.at(0)));
    QCOMPARE(run.out.at(1), QStringLiteral("sent 0, waiting 3, failed 0"));

    // The service holds the queue back, and the log says until when and why.
    QProcess mailer;
    // Runs the mailer executable with --once and the same settings, allowing 30 s for it to exit.
    mailer.start(QStringLiteral(QUORVIS_MAILER), {QStringLiteral("--settings"), m_settingsFile, QStringLiteral("--once")});
    QVERIFY(mailer.waitForFinished(30000));
    run = Cli({QStringLiteral("mail"), QStringLiteral("log"), m_site});
    QCOMPARE(run.code, 0);
    // The position of [Queue] is looked up because the length of the Sent section can vary.
    const qsizetype queueAt = run.out.indexOf(QStringLiteral("[Queue]"));
    QVERIFY(queueAt >= 0);
    const QString why = run.out.value(queueAt + 1);
    // Only the message text before its first '%' placeholder is compared, since the filled-in part
    // varies.
    QVERIFY2(why.startsWith(LangStr(5792).section(u'%', 0, 0)) && why.contains(QStringLiteral("535")), qPrintable(why));
    // All three messages are still queued after the service run.
    QCOMPARE(FilesIn(MailFolders::Queue(m_root)).size(), 3);
}

void tst_CliMail::wrongUseIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    // Malformed commands expect exit code 2. A well-formed command on a folder that is not a
    // website expects 1.
    QTest::newRow("no action") << QStringList{"mail"} << 2;
    QTest::newRow("unknown action") << QStringList{"mail", "flush", "."} << 2;
    QTest::newRow("no folder") << QStringList{"mail", "send"} << 2;
    QTest::newRow("unknown option") << QStringList{"mail", "log", ".", "--fast"} << 2;
    QTest::newRow("not a website") << QStringList{"mail", "queue", "/"} << 1;
}

void tst_CliMail::wrongUseIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    const TRun run = Cli(arguments);
    QCOMPARE(run.code, code);
    // Refused use prints nothing on stdout, only the reason on stderr.
    QVERIFY(run.out.isEmpty());
    QVERIFY(!run.err.isEmpty());
}

QTEST_GUILESS_MAIN(tst_CliMail)
#include "tst_CliMail.moc"
