/*
 * Tests delivery of queued mail to SMTP servers. A loopback server requiring a login starts once
 * for the run, and each test gets fresh mail-root and store folders. Messages are submitted to the
 * queue under the mail root, one pass runs through TMailDelivery::DeliverQueue, and each test
 * checks the outcome list, the files left in Queue, Sent and BadMail, and what the server
 * received. Sent and refused messages move under the store named in each message, while an
 * unreadable queue file goes to the mail root's BadMail. Later tests run the separate mailer
 * program and the in-process service to check the single-instance lock and the back-off timing.
 */
#include "MailTestKit.h"
#include "TGlobalResourceManager.h"
#include "EQuorvisError.h"
#include "TEmailComposition.h"
#include "TMailDelivery.h"
#include "TMailLog.h"
#include "TMailService.h"
#include "TMailerService.h"
#include "TProgress.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QProcess>
#include <QtTest>

namespace {

// Mail servers by name, as DNS would give them.
class TListedHosts : public TMailHostResolver
{
public:
    // Returned for whatever domain is asked. error and permanent are handed back through why and
    // forGood, even when hosts is not empty.
    QStringList hosts;
    QString error;
    bool permanent = false;
    // Records each domain looked up, so a test can check that only the recipient's domain was
    // asked.
    QStringList asked;
    QStringList MailHosts(const QString& domain, QString* why, bool* forGood) override
    {
        asked.append(domain);
        *why = error;
        *forGood = permanent;
        return hosts;
    }
};

using Kind = TDeliveryOutcome::Kind;

// Counts the messages handed to the real transport.
class TCountingTransport : public TSmtpTransport
{
public:
    explicit TCountingTransport(TSmtpTransport& inner) : m_inner(inner) {}
    TSmtpResult Send(const TSmtpServer& server, const QString& from, const QString& to, const QByteArray& message) override
    {
        // Counts every Send before passing it on, so a test can tell how many sessions a pass
        // attempted. Only a reference to the wrapped transport is kept, so that transport must
        // outlive this one.
        ++sends;
        return m_inner.Send(server, from, to, message);
    }
    int sends = 0;

private:
    TSmtpTransport& m_inner;
};

} // namespace

class tst_MailDelivery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void smartHostWithStartTlsDeliversAndFilesIntoSent();
    void refusedRecipientGoesToBadMailWithTheReply();
    void temporaryFailureStaysQueuedUntilItPassesOrTooLong();
    void untrustedCertificateOrWrongPasswordKeepsMessagesQueued_data();
    void untrustedCertificateOrWrongPasswordKeepsMessagesQueued();
    void implicitTls();
    void fileWithLfLinesAndFoldedHeadersIsDeliveredWithCrLf();
    void recipientsMailServersAreTriedInTurn();
    void domainThatTakesNoMailFailsAtOnce_data();
    void domainThatTakesNoMailFailsAtOnce();
    void unreadableQueueFileIsSetAside();
    void onlyTheWebsitesMessagesWhenAsked();
    void mailerDeliversOnceAndNeverRunsTwice();
    void refusedLoginEndsThePassAndPassesBackOff();
    void mailingIsQueuedWholeOrNotAtAll();
    void recipientsServerWithACertificateOfItsOwnGetsTheMailEncrypted();

private:
    QList<TDeliveryOutcome> Deliver(const TMailSettings& settings, TMailHostResolver* resolver = nullptr,
                                    const QString& store = QString(), const QDateTime& now = QDateTime());

    TTestEnvironment m_env;
    // Shared by every test and started once in initTestCase. init clears its rules, so each test
    // starts with a server that accepts every recipient.
    std::unique_ptr<TLoopbackSmtpServer> m_server;
    TCurlSmtpTransport m_transport;
    // Both folder paths end in a slash, so folder helpers and file names can be appended directly.
    QString m_root;
    QString m_store;
};

void tst_MailDelivery::initTestCase()
{
    TLoopbackSmtpServer::Options options;
    options.userName = QStringLiteral("fernfrond");
    options.password = QStringLiteral("petals & thorns");
    m_server = std::make_unique<TLoopbackSmtpServer>(options);
    // Every test relies on this server, so a failed start stops with the server's own error text.
    QVERIFY2(m_server->IsRunning(), qPrintable(m_server->ErrorString()));
    // Connect and overall limits on the transport, so a hung connection ends the delivery instead
    // of the test.
    m_transport.connectTimeout = 5;
    m_transport.timeout = 20;
}

void tst_MailDelivery::init()
{
    m_root = m_env.NewFolder(QStringLiteral("MailRoot")) + u'/';
    m_store = m_env.NewFolder(QStringLiteral("WebSites/Flowers")) + u'/';
    // The first list names recipients refused for good and the second those put off with a
    // temporary reply; both are emptied here.
    m_server->SetRules({}, {});
}

QList<TDeliveryOutcome> tst_MailDelivery::Deliver(const TMailSettings& settings, TMailHostResolver* resolver, const QString& store,
                                                 const QDateTime& now)
{
    TListedHosts none;
    // With no resolver given, a local one listing no hosts is used. It only has to live for this
    // call, since DeliverQueue returns before it goes out of scope.
    TMailDelivery delivery(settings, m_transport, resolver ? *resolver : none);
    // An invalid now keeps the delivery's own clock; tests pass a later time to age the queue.
    if (now.isValid())
        delivery.now = now;
    return delivery.DeliverQueue(store, TProgress::None());
}

void tst_MailDelivery::smartHostWithStartTlsDeliversAndFilesIntoSent()
{
    // The shared server keeps messages from earlier tests, so only those after this count are
    // checked.
    const int before = int(m_server->Messages().size());
    TMailQueue queue(m_root);
    const QString first = queue.Submit(MessageTo(QStringLiteral("ada@example.com"), m_store));
    TMailMessage second = MessageTo(QStringLiteral("bea@example.com"), m_store, QStringLiteral("Rosés für Bea 🌹"));
    queue.Submit(second);

    const auto outcomes = Deliver(SmartHostSettings(*m_server, m_root, TSmtpSecurity::StartTls, QStringLiteral("fernfrond"),
                                                    QStringLiteral("petals & thorns")));
    QCOMPARE(outcomes.size(), 2);
    QCOMPARE(outcomes.at(0).kind, Kind::Sent);
    QCOMPARE(outcomes.at(1).kind, Kind::Sent);
    QVERIFY(FilesIn(MailFolders::Queue(m_root)).isEmpty());
    QCOMPARE(FilesIn(MailFolders::Sent(m_store)).size(), 2);
    // The first outcome's file is the queue file moved into the store's Sent folder under the same
    // file name.
    QCOMPARE(outcomes.at(0).file, MailFolders::Sent(m_store) + QFileInfo(first).fileName());

    const auto received = m_server->Messages().mid(before);
    QCOMPARE(received.size(), 2);
    for (const auto& m : received) {
        QVERIFY(m.tls);
        QVERIFY(m.authenticated);
        QCOMPARE(m.mailFrom, QStringLiteral("shop@flowers.example"));
        // Every message arrives with CRLF line ends, an HTML UTF-8 content type, the shop's
        // sender, TLS and a login.
        QVERIFY(m.bytes.contains("\r\nContent-Type: text/html; charset=UTF-8\r\n"));
        // The merchant's folders stay at home.
        QVERIFY(!m.bytes.contains("X-Quorvis-Store"));
        QVERIFY(!m.bytes.contains("Flowers"));
    }
    QCOMPARE(received.at(0).rcptTos, QStringList{"ada@example.com"});
    QCOMPARE(ReceivedHeader(received.at(0).bytes, "To"), QStringLiteral("ada@example.com"));
    QCOMPARE(ReceivedHeader(received.at(0).bytes, "Subject"), QStringLiteral("Spring roses"));
    QCOMPARE(received.at(1).rcptTos, QStringList{"bea@example.com"});
    // The non-ASCII subject arrives header-encoded, and decoding it gives back the subject as
    // submitted.
    QCOMPARE(MailFormat::DecodeHeaderValue(ReceivedHeader(received.at(1).bytes, "Subject").toLatin1()), second.subject);
    // The body starts after the first blank line. It is quoted-printable, and once decoded with
    // CRLF turned back into LF it equals the template's HTML body plus one final newline.
    const QByteArray body = received.at(0).bytes.mid(received.at(0).bytes.indexOf("\r\n\r\n") + 4);
    QCOMPARE(QString::fromUtf8(MailFormat::FromQuotedPrintable(body)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
             MessageTo(QString(), QString()).htmlBody + u'\n');
}

void tst_MailDelivery::refusedRecipientGoesToBadMailWithTheReply()
{
    m_server->SetRules({QStringLiteral("nobody@example.com")}, {});
    const int before = int(m_server->Messages().size());
    TMailQueue queue(m_root);
    queue.Submit(MessageTo(QStringLiteral("ada@example.com"), m_store));
    const QString refused = queue.Submit(MessageTo(QStringLiteral("nobody@example.com"), m_store, QStringLiteral("To no one")));
    queue.Submit(MessageTo(QStringLiteral("bea@example.com"), m_store));

    const auto outcomes = Deliver(SmartHostSettings(*m_server, m_root, TSmtpSecurity::StartTls, QStringLiteral("fernfrond"),
                                                    QStringLiteral("petals & thorns")));
    QCOMPARE(outcomes.size(), 3);
    QCOMPARE(outcomes.at(0).kind, Kind::Sent);
    QCOMPARE(outcomes.at(1).kind, Kind::Failed);
    // The next message after a refusal goes out as usual.
    QCOMPARE(outcomes.at(2).kind, Kind::Sent);
    QVERIFY2(outcomes.at(1).reason.startsWith(QStringLiteral("550 5.1.1 <nobody@example.com>")), qPrintable(outcomes.at(1).reason));
    // Only two messages reached the server; the refused one never did.
    QCOMPARE(m_server->Messages().size(), before + 2);
    QVERIFY(FilesIn(MailFolders::Queue(m_root)).isEmpty());
    // The refused file moves to the store's BadMail under its own name, and nothing is left
    // queued.
    QCOMPARE(FilesIn(MailFolders::BadMail(m_store)), QStringList{QFileInfo(refused).fileName()});

    // The log's failed list shows the server's words, and the file is still a message.
    TMailLogModel failed(MailFolders::BadMail(m_store), true);
    // The tester turns any model rule broken while the model is refilled into a test failure.
    QAbstractItemModelTester tester(&failed, QAbstractItemModelTester::FailureReportingMode::QtTest);
    failed.Refill();
    QCOMPARE(failed.rowCount(), 1);
    QCOMPARE(failed.data(failed.index(0, TMailLogModel::Subject)).toString(), QStringLiteral("To no one"));
    QCOMPARE(failed.data(failed.index(0, TMailLogModel::To)).toString(), QStringLiteral("nobody@example.com"));
    QCOMPARE(failed.data(failed.index(0, TMailLogModel::Reason)).toString(), outcomes.at(1).reason);
    const QByteArray kept = ReadTestFile(MailFolders::BadMail(m_store) + QFileInfo(refused).fileName());
    // The kept file still names its store folder and still has the HTML body after the blank line,
    // so it can be read as a message again.
    QCOMPARE(TMailHeaders::Parse(kept).storeFolder, m_store);
    QVERIFY(kept.contains("\r\n\r\n<html><body>"));
}

void tst_MailDelivery::temporaryFailureStaysQueuedUntilItPassesOrTooLong()
{
    const TMailSettings settings = SmartHostSettings(*m_server, m_root, TSmtpSecurity::StartTls, QStringLiteral("fernfrond"),
                                                     QStringLiteral("petals & thorns"));
    m_server->SetRules({}, {QStringLiteral("ada@example.com")});
    TMailQueue queue(m_root);
    const QString file = queue.Submit(MessageTo(QStringLiteral("ada@example.com"), m_store));
    auto outcomes = Deliver(settings);
    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes.at(0).kind, Kind::Waiting);
    QVERIFY2(outcomes.at(0).reason.startsWith(QStringLiteral("451 4.2.1")), qPrintable(outcomes.at(0).reason));
    QCOMPARE(FilesIn(MailFolders::Queue(m_root)), QStringList{QFileInfo(file).fileName()});
    QVERIFY(FilesIn(MailFolders::BadMail(m_store)).isEmpty());

    // Once the server takes it, the next pass delivers it.
    m_server->SetRules({}, {});
    outcomes = Deliver(settings);
    QCOMPARE(outcomes.at(0).kind, Kind::Sent);
    QCOMPARE(FilesIn(MailFolders::Sent(m_store)), QStringList{QFileInfo(file).fileName()});

    // A message put off for longer than the settings allow fails for good.
    m_server->SetRules({}, {QStringLiteral("bea@example.com")});
    queue.Submit(MessageTo(QStringLiteral("bea@example.com"), m_store));
    // The clock is set 49 hours ahead, beyond the 48 hours named in the expected reason, so
    // another temporary refusal fails the new message. Only the first 20 characters of the
    // formatted expiry text are compared, and the server's reply must still appear in the reason.
    outcomes = Deliver(settings, nullptr, QString(), QDateTime::currentDateTime().addSecs(49 * 3600));
    QCOMPARE(outcomes.at(0).kind, Kind::Failed);
    QVERIFY2(outcomes.at(0).reason.startsWith(LangStr(5706).arg(48).left(20)), qPrintable(outcomes.at(0).reason));
    QVERIFY(outcomes.at(0).reason.contains(QStringLiteral("451 4.2.1")));
    QCOMPARE(FilesIn(MailFolders::BadMail(m_store)).size(), 1);
}

void tst_MailDelivery::untrustedCertificateOrWrongPasswordKeepsMessagesQueued_data()
{
    QTest::addColumn<bool>("trustServer");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reasonHas");
    // Either the certificate cannot be checked because no CA file is given, or the login is
    // refused with 535. Each row says which word the reason must contain, letter case aside.
    QTest::newRow("certificate of an unknown authority") << false << "petals & thorns" << "certificate";
    QTest::newRow("wrong password") << true << "weeds" << "535";
}

void tst_MailDelivery::untrustedCertificateOrWrongPasswordKeepsMessagesQueued()
{
    QFETCH(bool, trustServer);
    QFETCH(QString, password);
    QFETCH(QString, reasonHas);
    TMailSettings settings = SmartHostSettings(*m_server, m_root, TSmtpSecurity::StartTls, QStringLiteral("fernfrond"), password);
    // With no CA file, nothing vouches for the loopback server's certificate on this smart-host
    // route.
    if (!trustServer)
        settings.caFile.clear();
    const int before = int(m_server->Messages().size());
    TMailQueue(m_root).Submit(MessageTo(QStringLiteral("ada@example.com"), m_store));
    const auto outcomes = Deliver(settings);
    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes.at(0).kind, Kind::Waiting);
    QVERIFY2(outcomes.at(0).reason.contains(reasonHas, Qt::CaseInsensitive), qPrintable(outcomes.at(0).reason));
    QCOMPARE(FilesIn(MailFolders::Queue(m_root)).size(), 1);
    // In both cases the message stays queued, the outcome is waiting rather than failed, and
    // nothing reaches the server.
    QCOMPARE(m_server->Messages().size(), before);
}

void tst_MailDelivery::implicitTls()
{
    // A separate server that starts TLS on connect and asks for no login, so SmartHostSettings is
    // given no user name or password.
    TLoopbackSmtpServer::Options options;
    options.tls = TLoopbackSmtpServer::Tls::Implicit;
    TLoopbackSmtpServer server(options);
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorString()));
    TMailQueue(m_root).Submit(MessageTo(QStringLiteral("ada@example.com"), m_store));
    const auto outcomes = Deliver(SmartHostSettings(server, m_root, TSmtpSecurity::Tls));
    QCOMPARE(outcomes.at(0).kind, Kind::Sent);
    // Waits until the server has recorded the message before reading whether its session used TLS.
    QVERIFY(server.WaitForMessages(1));
    QVERIFY(server.Messages().at(0).tls);
}

void tst_MailDelivery::fileWithLfLinesAndFoldedHeadersIsDeliveredWithCrLf()
{
    const int before = int(m_server->Messages().size());
    // A hand-written queue file with LF line ends, folded To, From and Subject headers, and a body
    // line holding only a dot.
    const QString file = MailFolders::Queue(m_root) + QStringLiteral("20260101000000000-handmade.eml");
    WriteTestFile(file, "X-Quorvis-Store: " + QUrl::fromLocalFile(m_store).toEncoded()
                            + "\nTo:\n ada@example.com\nFrom: Flowers Tolvane\n <shop@flowers.example>\n"
                              "Subject: Spring roses\n and tulips\nContent-Type: text/plain\n\nHello\n.\nBye\n");
    const auto outcomes = Deliver(SmartHostSettings(*m_server, m_root, TSmtpSecurity::StartTls, QStringLiteral("fernfrond"),
                                                    QStringLiteral("petals & thorns")));
    QCOMPARE(outcomes.at(0).kind, Kind::Sent);
    QCOMPARE(outcomes.at(0).to, QStringLiteral("ada@example.com"));
    const auto received = m_server->Messages().mid(before);
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).rcptTos, QStringList{"ada@example.com"});
    QCOMPARE(received.at(0).mailFrom, QStringLiteral("shop@flowers.example"));
    // Folded headers arrive unfolded into one line, and the recipient and sender are taken from
    // the folded To and From.
    QCOMPARE(ReceivedHeader(received.at(0).bytes, "Subject"), QStringLiteral("Spring roses and tulips"));
    // Each LF becomes CRLF, and the dot-only line reaches the server as it was written.
    QVERIFY(received.at(0).bytes.endsWith("\r\n\r\nHello\r\n.\r\nBye\r\n"));
    QCOMPARE(FilesIn(MailFolders::Sent(m_store)), QStringList{QFileInfo(file).fileName()});
}

void tst_MailDelivery::recipientsMailServersAreTriedInTurn()
{
    TMailSettings settings = SmartHostSettings(*m_server, m_root, TSmtpSecurity::StartTls);
    settings.route = TMailRoute::Dns;
    settings.mxPort = m_server->Port();
    // The loopback server wants a login, as a recipient's server would not:
    // one that takes mail without is started for this.
    TLoopbackSmtpServer open;
    QVERIFY2(open.IsRunning(), qPrintable(open.ErrorString()));
    settings.mxPort = open.Port();
    settings.caFile = open.CaFile();

    TListedHosts dns;
    // The first host cannot resolve, so delivery must go on to localhost. The resolver is asked
    // once, for the recipient's domain.
    dns.hosts = QStringList{QStringLiteral("mx1.nowhere.invalid"), QStringLiteral("localhost")};
    TMailQueue(m_root).Submit(MessageTo(QStringLiteral("ada@example.com"), m_store));
    auto outcomes = Deliver(settings, &dns);
    QCOMPARE(dns.asked, QStringList{"example.com"});
    QCOMPARE(outcomes.at(0).kind, Kind::Sent);
    QVERIFY(open.WaitForMessages(1));
    // The open server's own CA file is set in the settings, and the session it recorded ran under
    // TLS.
    QVERIFY(open.Messages().at(0).tls);

    // A lookup that fails leaves the message waiting, with the reason.
    dns.hosts.clear();
    // A lookup error not marked permanent leaves the message waiting, with the resolver's text as
    // the reason word for word.
    dns.error = QStringLiteral("The mail servers of example.com could not be looked up in time.");
    TMailQueue(m_root).Submit(MessageTo(QStringLiteral("bea@example.com"), m_store));
    outcomes = Deliver(settings, &dns);
    QCOMPARE(outcomes.at(0).kind, Kind::Waiting);
    QCOMPARE(outcomes.at(0).reason, dns.error);
}

void tst_MailDelivery::domainThatTakesNoMailFailsAtOnce_data()
{
    QTest::addColumn<QString>("reason");
    // Both reasons are language strings formatted with the recipient's domain and are expected
    // back unchanged as the outcome's reason.
    QTest::newRow("no such domain") << LangStr(5717).arg(QStringLiteral("exmaple.com"));
    QTest::newRow("a domain that says it takes no mail") << LangStr(5718).arg(QStringLiteral("exmaple.com"));
}

void tst_MailDelivery::domainThatTakesNoMailFailsAtOnce()
{
    QFETCH(QString, reason);
    TMailSettings settings = SmartHostSettings(*m_server, m_root, TSmtpSecurity::StartTls);
    settings.route = TMailRoute::Dns;
    TListedHosts dns;
    dns.error = reason;
    // permanent marks the lookup failure as final, so the message moves to the store's BadMail on
    // this pass with no retry.
    dns.permanent = true;
    TMailQueue(m_root).Submit(MessageTo(QStringLiteral("ada@exmaple.com"), m_store));
    // Not 48 hours of tries: to BadMail on the first pass, with the reason.
    const auto outcomes = Deliver(settings, &dns);
    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes.at(0).kind, Kind::Failed);
    QCOMPARE(outcomes.at(0).reason, reason);
    QVERIFY(FilesIn(MailFolders::Queue(m_root)).isEmpty());
    QCOMPARE(FilesIn(MailFolders::BadMail(m_store)).size(), 1);
}

void tst_MailDelivery::unreadableQueueFileIsSetAside()
{
    // A queue file that cannot be opened (here a link to nothing: the tests
    // may run as a user every file opens for).
    const QString queue = MailFolders::Queue(m_root);
    QDir().mkpath(queue);
    // The link points at a file that does not exist, so opening it fails whatever the user's
    // rights.
    QVERIFY(QFile::link(m_root + QStringLiteral("gone.eml"), queue + QStringLiteral("0001-broken.eml")));
    TMailQueue(m_root).Submit(MessageTo(QStringLiteral("ada@example.com"), m_store));
    const auto outcomes = Deliver(SmartHostSettings(*m_server, m_root, TSmtpSecurity::StartTls, QStringLiteral("fernfrond"),
                                                    QStringLiteral("petals & thorns")));
    QCOMPARE(outcomes.size(), 2);
    QCOMPARE(outcomes.at(0).kind, Kind::Failed);
    // The reason is formatted with the file name and an empty second argument, and only its first
    // 20 characters are compared.
    QVERIFY2(outcomes.at(0).reason.startsWith(LangStr(5791).arg(QStringLiteral("0001-broken.eml"), QString()).left(20)),
             qPrintable(outcomes.at(0).reason));
    // An unreadable file goes to the mail root's BadMail, since the store folder inside it cannot
    // be read.
    QCOMPARE(outcomes.at(0).file, MailFolders::BadMail(m_root) + QStringLiteral("0001-broken.eml"));
    // The next message still goes, and the queue is empty afterwards: nothing keeps the service awake.
    QCOMPARE(outcomes.at(1).kind, Kind::Sent);
    QVERIFY(FilesIn(queue).isEmpty());
    // A plain file listing leaves out a dangling link, so System and Hidden are added to show no
    // leftover entry of any kind remains.
    QVERIFY(QDir(queue).entryList(QDir::Files | QDir::System | QDir::Hidden).isEmpty());
}

void tst_MailDelivery::onlyTheWebsitesMessagesWhenAsked()
{
    // A second store whose message must stay queued when m_store is passed to Deliver as the store
    // to serve.
    const QString other = m_env.NewFolder(QStringLiteral("WebSites/Bakery")) + u'/';
    TMailQueue queue(m_root);
    queue.Submit(MessageTo(QStringLiteral("ada@example.com"), m_store));
    const QString bakery = queue.Submit(MessageTo(QStringLiteral("bea@example.com"), other));
    const auto outcomes = Deliver(SmartHostSettings(*m_server, m_root, TSmtpSecurity::StartTls, QStringLiteral("fernfrond"),
                                                    QStringLiteral("petals & thorns")),
                                  nullptr, m_store);
    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes.at(0).to, QStringLiteral("ada@example.com"));
    QCOMPARE(FilesIn(MailFolders::Queue(m_root)), QStringList{QFileInfo(bakery).fileName()});
    QCOMPARE(FilesIn(MailFolders::Sent(m_store)).size(), 1);
    QVERIFY(FilesIn(MailFolders::Sent(other)).isEmpty());
}

void tst_MailDelivery::mailerDeliversOnceAndNeverRunsTwice()
{
    const QString settingsFile = m_env.Home() + QStringLiteral("/VyoMailer.ini");
    // Written to a settings file because the mailer program and the service read their setup from
    // a file, not from a TMailSettings value.
    WriteMailSettings(SmartHostSettings(*m_server, m_root, TSmtpSecurity::StartTls, QStringLiteral("fernfrond"),
                                        QStringLiteral("petals & thorns")),
                      settingsFile);
    TMailQueue(m_root).Submit(MessageTo(QStringLiteral("ada@example.com"), m_store));

    // While this process holds the mail root's lock, another service ends at once.
    {
        // While this process holds the lock, IsRunning reports a service for the mail root. A
        // second mailer run with --once must exit with code 0, give a reason containing "already",
        // and leave the queue untouched.
        TMailerLock lock(m_root);
        QVERIFY(lock.TryLock());
        QVERIFY(TMailService::IsRunning(m_root));
        QProcess second;
        second.start(QStringLiteral(QUORVIS_MAILER), {QStringLiteral("--settings"), settingsFile, QStringLiteral("--once")});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(second.readAllStandardError().contains("already"), "the second service did not say why it ended");
        QCOMPARE(FilesIn(MailFolders::Queue(m_root)).size(), 1);
    }
    // Leaving the block drops the lock, so no service is reported any more.
    QVERIFY(!TMailService::IsRunning(m_root));

    QProcess mailer;
    // The mailer program at the path the build supplies runs one pass and reports each sent
    // message on its standard error.
    mailer.start(QStringLiteral(QUORVIS_MAILER), {QStringLiteral("--settings"), settingsFile, QStringLiteral("--once")});
    QVERIFY(mailer.waitForFinished(30000));
    QCOMPARE(mailer.exitCode(), 0);
    const QByteArray said = mailer.readAllStandardError();
    QVERIFY2(said.contains("sent ") && said.contains("ada@example.com"), said.constData());
    QVERIFY(FilesIn(MailFolders::Queue(m_root)).isEmpty());
    QCOMPARE(FilesIn(MailFolders::Sent(m_store)).size(), 1);
}

void tst_MailDelivery::refusedLoginEndsThePassAndPassesBackOff()
{
    const QString settingsFile = m_env.Home() + QStringLiteral("/VyoMailer-backoff.ini");
    TMailSettings wrong = SmartHostSettings(*m_server, m_root, TSmtpSecurity::StartTls, QStringLiteral("fernfrond"), QStringLiteral("weeds"));
    WriteMailSettings(wrong, settingsFile);
    TMailQueue queue(m_root);
    for (const char* to : {"ada@example.com", "bea@example.com", "cy@example.com", "di@example.com", "ed@example.com"})
        queue.Submit(MessageTo(QString::fromLatin1(to), m_store));

    // One pass: one failed login, not five; every message still queued.
    TCountingTransport counting(m_transport);
    {
        TListedHosts none;
        TMailDelivery delivery(wrong, counting, none);
        // One refused login ends the pass after a single Send: one waiting outcome flagged
        // sessionFailed instead of five, and all five files still queued.
        const auto outcomes = delivery.DeliverQueue(QString(), TProgress::None());
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.at(0).kind, Kind::Waiting);
        QVERIFY(outcomes.at(0).sessionFailed);
        QVERIFY2(outcomes.at(0).reason.contains(QStringLiteral("535")), qPrintable(outcomes.at(0).reason));
    }
    QCOMPARE(counting.sends, 1);
    QCOMPARE(FilesIn(MailFolders::Queue(m_root)).size(), 5);

    // The service, on a clock of seconds: passes at 0, 1 and 3 seconds, not
    // one every second, and a message arriving meanwhile waits with the rest.
    counting.sends = 0;
    TMailerService service(settingsFile, counting);
    // retrySeconds 1 starts the back-off at one second, and the large idleSeconds keeps idle
    // passes out of the count. The back-off then doubles, 1, 2, 4, so passes come at about 0, 1
    // and 3 seconds.
    service.retrySeconds = 1;
    service.idleSeconds = 3600;
    QVERIFY(service.Start());
    QTRY_COMPARE_WITH_TIMEOUT(counting.sends, 1, 5000);
    QCOMPARE(service.BackOffSeconds(), 1);
    QVERIFY2(TMailService::WaitText(m_root).contains(QStringLiteral("535")), qPrintable(TMailService::WaitText(m_root)));
    // A message submitted during the wait does not start an early pass: 600 ms later there is
    // still only one send.
    queue.Submit(MessageTo(QStringLiteral("fay@example.com"), m_store));
    QTest::qWait(600);
    QCOMPARE(counting.sends, 1);
    QTRY_COMPARE_WITH_TIMEOUT(counting.sends, 2, 3000);
    QCOMPARE(service.BackOffSeconds(), 2);
    // 1200 ms into the two-second wait there are still only two sends.
    QTest::qWait(1200);
    QCOMPARE(counting.sends, 2);
    QTRY_COMPARE_WITH_TIMEOUT(counting.sends, 3, 3000);
    QCOMPARE(service.BackOffSeconds(), 4);

    // The merchant mends the password: the setup's change ends the wait.
    WriteMailSettings(SmartHostSettings(*m_server, m_root, TSmtpSecurity::StartTls, QStringLiteral("fernfrond"),
                                        QStringLiteral("petals & thorns")),
                      settingsFile);
    // Six messages reach Sent, the five from the start plus the one submitted during the back-off,
    // after which the back-off is 0 and the wait text empty.
    QTRY_VERIFY_WITH_TIMEOUT(FilesIn(MailFolders::Queue(m_root)).isEmpty(), 10000);
    QCOMPARE(FilesIn(MailFolders::Sent(m_store)).size(), 6);
    QCOMPARE(service.BackOffSeconds(), 0);
    QCOMPARE(TMailService::WaitText(m_root), QString());
}

void tst_MailDelivery::mailingIsQueuedWholeOrNotAtAll()
{
    // The third message cannot be queued: none of the mailing is, so that
    // sending it again mails nobody twice.
    QList<TMailMessage> mailing;
    for (const char* to : {"ada@example.com", "bea@example.com", "not an address", "di@example.com"})
        mailing.append(MessageTo(QString::fromLatin1(to), m_store));
    TMailQueue queue(m_root);
    // Queue throws on the invalid third address and must leave neither queue files nor staged
    // files behind.
    QVERIFY_THROWS_EXCEPTION(EQuorvisError, TEmailComposition::Queue(mailing, queue));
    QVERIFY(FilesIn(MailFolders::Queue(m_root)).isEmpty());
    // The staging folder may be missing; if it exists it must be empty.
    QVERIFY(!QDir(m_root + QStringLiteral("Staging")).exists() || QDir(m_root + QStringLiteral("Staging")).isEmpty());

    mailing.removeAt(2);
    // With the invalid address removed, Queue returns the number of messages queued, 3.
    QCOMPARE(TEmailComposition::Queue(mailing, queue), 3);
    const QStringList files = FilesIn(MailFolders::Queue(m_root));
    QCOMPARE(files.size(), 3);
    // In the order of the mailing.
    QStringList to;
    // The To address is read back from each file in the order FilesIn lists them.
    for (const QString& file : files) {
        QFile f(MailFolders::Queue(m_root) + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        to.append(MailFormat::AddressOf(TMailHeaders::Parse(f.readAll()).to));
    }
    QCOMPARE(to, QStringList({"ada@example.com", "bea@example.com", "di@example.com"}));
}

void tst_MailDelivery::recipientsServerWithACertificateOfItsOwnGetsTheMailEncrypted()
{
    // A recipient's server shows a certificate no authority of ours vouches
    // for, as most do: the mail goes to it encrypted all the same.
    TLoopbackSmtpServer open;
    QVERIFY2(open.IsRunning(), qPrintable(open.ErrorString()));
    TMailSettings settings = SmartHostSettings(open, m_root, TSmtpSecurity::StartTls);
    settings.route = TMailRoute::Dns;
    settings.mxPort = open.Port();
    // No CA file is set and the route is DNS, so the recipient's server is reached on localhost
    // with a certificate nothing vouches for.
    settings.caFile.clear();
    TListedHosts dns;
    dns.hosts = QStringList{QStringLiteral("localhost")};
    TMailQueue(m_root).Submit(MessageTo(QStringLiteral("ada@example.com"), m_store));
    const auto outcomes = Deliver(settings, &dns);
    QCOMPARE(outcomes.at(0).kind, Kind::Sent);
    QVERIFY(open.WaitForMessages(1));
    QVERIFY(open.Messages().at(0).tls);

    // The smart host, which gets the merchant's login, is still checked.
    TMailSettings smartHost = SmartHostSettings(*m_server, m_root, TSmtpSecurity::StartTls, QStringLiteral("fernfrond"),
                                                QStringLiteral("petals & thorns"));
    // Clearing the CA file on the smart-host route leaves the message waiting, so the certificate
    // there is still checked.
    smartHost.caFile.clear();
    TMailQueue(m_root).Submit(MessageTo(QStringLiteral("bea@example.com"), m_store));
    QCOMPARE(Deliver(smartHost).at(0).kind, Kind::Waiting);
}

QTEST_GUILESS_MAIN(tst_MailDelivery)
#include "tst_MailDelivery.moc"
