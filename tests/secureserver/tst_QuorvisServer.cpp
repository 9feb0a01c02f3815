// The real quorvis-server on loopback: started as a tester starts it
// (--try FOLDER) or as a merchant does (--config FILE), with quorvis-cli
// send-settings and orders download run against it as a merchant's script
// runs them.

#include "CliRunner.h"
#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "THttpsTransport.h"
#include "TLocalAuthority.h"
#include "TPostgresCluster.h"
#include "TSqlServerStore.h"
#include "TSqliteServerStore.h"
#include "TStoreSchema.h"
#include "TTestOrder.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QSslSocket>
#include <QUrl>
#include <QtTest>

#include <thread>

namespace {

// A quorvis-server process, stopped when it goes.
class TServerProcess
{
public:
    // Calls Stop, so a server started by a test that ends early on a failed QVERIFY is still
    // terminated. Stop returns at once when the process is not running.
    ~TServerProcess() { Stop(); }

    // Reports only whether the process launched within 10 seconds, not whether it is listening
    // yet. Callers then read its address with Lines or ErrorLine.
    bool Start(const QStringList& arguments)
    {
        // QUORVIS_SERVER is a compile-time string holding the path of the server executable.
        m_process.setProgram(QStringLiteral(QUORVIS_SERVER));
        m_process.setArguments(arguments);
        m_process.start();
        return m_process.waitForStarted(10000);
    }

    // The lines it printed on its output, waiting for `count` of them.
    QStringList Lines(int count)
    {
        // One timer covers the whole wait, so a call waits at most about 20 seconds in total,
        // however many reads it takes.
        QElapsedTimer timer;
        timer.start();
        // m_out keeps what earlier calls read. A second call whose count is already reached reads
        // nothing new and returns the same lines. The loop also ends when the process stops, so
        // the list can hold fewer than `count` lines, and callers must check its size.
        while (m_out.count('\n') < count && timer.elapsed() < 20000 && m_process.state() == QProcess::Running) {
            // Each wait is capped at 200 ms, so the timer and the process state are checked again
            // even when nothing arrives.
            m_process.waitForReadyRead(200);
            m_out += m_process.readAllStandardOutput();
        }
        // SkipEmptyParts drops the empty piece after the final newline. A last line that has no
        // newline yet is still returned.
        return QString::fromUtf8(m_out).split(u'\n', Qt::SkipEmptyParts);
    }

    // Returns the first line the server wrote to standard error. Servers started with --config
    // report their listening address there, and the tests read it from this line.
    QString ErrorLine()
    {
        QElapsedTimer timer;
        timer.start();
        // Waits for a complete first line, ending on the same 20-second limit or when the process
        // exits.
        while (!m_err.contains('\n') && timer.elapsed() < 20000 && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(200);
            m_err += m_process.readAllStandardError();
        }
        // If more than one line has arrived, only the text before the first newline is returned.
        return QString::fromUtf8(m_err).section(u'\n', 0, 0);
    }

    // Asks the server to end with terminate() and uses kill() only if it has not finished after 10
    // seconds, so the server gets a chance to close its store.
    void Stop()
    {
        // A server that was never started or has already stopped needs nothing, so the destructor
        // can follow an explicit Stop.
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            // The second wait has no argument, so it uses QProcess's default limit.
            m_process.waitForFinished();
        }
    }

    QProcess& Process() { return m_process; }

private:
    // Launched again by each Start, so one object can run the server several times.
    QProcess m_process;
    // Standard output gathered by Lines and kept across calls.
    QByteArray m_out;
    // Standard error gathered by ErrorLine, kept the same way.
    QByteArray m_err;
};

// One request on a connection of its own, as a shopper's browser makes it;
// the whole reply, head and body, or nothing when the server did not answer.
QByteArray Exchange(const QString& host, const QString& authority, const QByteArray& method, const QByteArray& path, const QByteArray& body)
{
    // A new socket for each call, so every request travels on its own TLS connection, as two
    // browser tabs would.
    QSslSocket socket;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // Replaces the default CA list with the certificates read from the authority file, so the
    // handshake checks the server against the test's own authority.
    ssl.setCaCertificates(QSslCertificate::fromPath(authority));
    socket.setSslConfiguration(ssl);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), host.section(u':', 1).toUShort());
    // A failed handshake gives an empty reply, which callers treat as no answer.
    if (!socket.waitForEncrypted(10000))
        return QByteArray();
    // "Connection: close" makes the server close the connection after its reply, and that closing
    // is what ends the read loop below.
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: " + host.toUtf8() + "\r\nConnection: close\r\n";
    // Only a POST gets a content type and length. A GET sends no body.
    if (method == "POST")
        request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    socket.write(request + "\r\n" + body);
    QByteArray reply;
    // Keeps reading until the connection closes or 10 seconds pass with no data.
    while (socket.waitForReadyRead(10000))
        reply += socket.readAll();
    // Picks up any bytes that were still buffered when the loop ended.
    return reply + socket.readAll();
}

// Builds an application/x-www-form-urlencoded body with every name and value percent-encoded. For
// example, {{"quantity0","2"},{"prodcode0","RR-12"}} gives "quantity0=2&prodcode0=RR-12". Repeated
// names stay in order, and an empty list gives an empty body.
QByteArray Form(const QList<QPair<QString, QString>>& fields)
{
    QByteArray body;
    // A pair always adds at least "=", so every pair after the first is joined with "&".
    for (const auto& [n, v] : fields)
        body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(n) + '=' + QUrl::toPercentEncoding(v);
    return body;
}

// Finds the Location header among the reply's header lines and returns its value, or an empty
// array when there is none.
QByteArray Location(const QByteArray& reply)
{
    // Only the text before the blank line is searched, so the body cannot match. Without a blank
    // line, indexOf gives -1 and left(-1) keeps the whole reply. Lowering the case matches any
    // spelling of the header name.
    for (const QByteArray& line : reply.left(reply.indexOf("\r\n\r\n")).split('\n'))
        if (line.toLower().startsWith("location:"))
            return line.mid(9).trimmed();
    return QByteArray();
}

} // namespace

// All tests share one trial server, started once in initTestCase, so accounts and orders from
// earlier tests stay in its store. init gives each test a fresh, unregistered website. Some tests
// also start servers of their own from a config file.
class tst_QuorvisServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void trialPrintsTheTwoLinesTheDesktopNeeds();
    void sendSettingsRegistersAndUpdates();
    void ordersDownloadFetchesEachOrderOnce();
    void refusedLoginStopsTheDownload();
    void longFormsAreReadUnderTheirRoutesLimit();
    void configuredServerKeepsRegistrationClosed();
    void configuredServerKeepsItsStoreInPostgresql();
    void accountAddOpensAnAccount();
    void invitationIsClaimedByTheDesktopOnce();
    void placeOrderPostedTwiceAtOnceOverTwoConnections();
    void mailSettingsAreChecked_data();
    void mailSettingsAreChecked();
    void connectionsPerAddressAreCapped();
    void wrongUseIsRefused_data();
    void wrongUseIsRefused();

private:
    // Runs quorvis-cli with the given user name and password, by default those of the trial
    // account each test registers.
    TCliRun Cli(const QStringList& arguments, const QString& user = QStringLiteral("fern.frond"),
                const QString& password = QStringLiteral("petals & stems"));
    // Posts a form through THttpsTransport and returns the reply body.
    QByteArray Post(const QString& page, const QList<QPair<QString, QString>>& fields);
    // Reads one value from the website's store.
    qint64 Stored(const QString& sql);

    // Supplies the test's home and NewFolder folders.
    TTestEnvironment m_env;
    // The shared trial server.
    TServerProcess m_server;
    // The trial folder holding the server's store.db and mail queue.
    QString m_folder;
    QString m_host;
    // Path of the authority file the trial server printed.
    QString m_authority;
    // Config folder for quorvis-cli. init rewrites Halden/Zavuvizeza.ini inside it before every
    // test.
    QString m_config;
    // Website folder under the test home, rebuilt by init.
    QString m_site;
};

// Starts the trial server once for the whole class and records the address and authority it
// prints. Every later test depends on these values.
void tst_QuorvisServer::initTestCase()
{
    // Sets the language used by the LangStr calls that the tests compare with the cli's output.
    TGlobalResourceManager::Instance().SetLanguage(3081);
    m_folder = m_env.NewFolder(QStringLiteral("trial"));
    QVERIFY(m_server.Start({QStringLiteral("--try"), m_folder}));
    // Waits up to 20 seconds for the two lines. A server that exits or stays silent fails the size
    // check.
    const QStringList lines = m_server.Lines(2);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("address: https://127.0.0.1:")), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("authority: ")), qPrintable(lines.at(1)));
    m_host = lines.at(0).mid(QStringLiteral("address: https://").size());
    m_authority = lines.at(1).mid(QStringLiteral("authority: ").size());
    // Created once. Its ini file is rewritten by init and by the tests that use other servers.
    m_config = m_env.NewFolder(QStringLiteral("config"));
}

// Runs before every test. It rebuilds the website store so each test starts unregistered, and
// points the cli back at the trial server, undoing tests that pointed it at a configured server.
void tst_QuorvisServer::init()
{
    m_site = m_env.Home() + QStringLiteral("/WebSites/Fern");
    // Removing the folder first discards the previous test's store and downloaded orders.
    QDir(m_site).removeRecursively();
    QDir().mkpath(m_site);
    TStoreSchema::CreateNewStore(m_site + QStringLiteral("/store.db"));
    auto db = TDatabase::Open(m_site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    // With a NULL MerchantID, send-settings registers a new account. With ServerUpdated at 0, the
    // settings count as not yet sent.
    db->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantID = NULL, MerchantName = 'Fern & Frond', ServerUpdated = 0"));
    WriteTestFile(m_config + QStringLiteral("/Halden/Zavuvizeza.ini"),
                  QStringLiteral("[Settings]\nServerName=%1\nServerCAFile=%2\n").arg(m_host, m_authority).toUtf8());
}

// Passes the credentials as QUORVIS_SERVER_USER and QUORVIS_SERVER_PASSWORD in the cli's
// environment, with the test home and config folder, and 60000 as its time limit.
TCliRun tst_QuorvisServer::Cli(const QStringList& arguments, const QString& user, const QString& password)
{
    QMap<QString, QString> credentials;
    credentials.insert(QStringLiteral("QUORVIS_SERVER_USER"), user);
    credentials.insert(QStringLiteral("QUORVIS_SERVER_PASSWORD"), password);
    return RunCli(arguments, m_env.Home(), m_config, credentials, 60000);
}

// Goes through THttpsTransport rather than Exchange. Fields are added in order, so a repeated name
// such as WorkflowID is sent several times. It can throw EQuorvisError, which
// longFormsAreReadUnderTheirRoutesLimit catches.
QByteArray tst_QuorvisServer::Post(const QString& page, const QList<QPair<QString, QString>>& fields)
{
    TFormPost post;
    post.url = TFormPost::PageUrl(m_host, page);
    for (const auto& [n, v] : fields)
        post.Add(n, v);
    THttpsTransport transport(m_authority, 20000);
    return transport.Post(post);
}

qint64 tst_QuorvisServer::Stored(const QString& sql)
{
    // Opens the store again on each call and closes it on return, so every read sees what the cli
    // process has just written.
    auto db = TDatabase::Open(m_site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    return db->Scalar(sql).toLongLong();
}

// The trial server must give an absolute authority path, so the cli can use it from any working
// folder. It must also have created its store in the trial folder.
void tst_QuorvisServer::trialPrintsTheTwoLinesTheDesktopNeeds()
{
    QVERIFY(QFileInfo(m_authority).isAbsolute());
    QVERIFY(QFileInfo::exists(m_authority));
    QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("/store.db")));
    const quint16 port = m_host.section(u':', 1).toUShort();
    QVERIFY(port > 0);
    // Nothing else on the output.
    QCOMPARE(m_server.Lines(2).size(), 2);
}

// The first send-settings registers the website, because init left MerchantID NULL. The second
// sends updated settings under the account just opened.
void tst_QuorvisServer::sendSettingsRegistersAndUpdates()
{
    TCliRun run = Cli({QStringLiteral("send-settings"), m_site});
    QVERIFY2(run.code == 0, qPrintable(run.err + run.out));
    const qint64 id = Stored(QStringLiteral("SELECT MerchantID FROM MerchantSettings"));
    QVERIFY(id >= 1001);
    // The cli reports the new merchant id on standard error.
    QVERIFY(run.err.contains(QString::number(id)));
    QCOMPARE(Stored(QStringLiteral("SELECT ServerUpdated FROM MerchantSettings")), 1);

    // The same website again: an update under the new account.
    auto db = TDatabase::Open(m_site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    // ServerUpdated is set back to 0 so the cli sends again. The name is changed so the server's
    // copy shows whether the update arrived.
    db->Exec(QStringLiteral("UPDATE MerchantSettings SET ServerUpdated = 0, MerchantName = 'Fern & Frond Two'"));
    // Closes the handle before the cli opens the same file.
    db.reset();
    run = Cli({QStringLiteral("send-settings"), m_site});
    QVERIFY2(run.code == 0, qPrintable(run.err + run.out));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Fifteen lines: seven steps, each with a progress line and "  Result=OK" (14 lines), plus one
    // MerchantID line after the first result.
    QCOMPARE(lines.size(), 15);
    // The first progress line is formatted with 1 and 7, and the last at 372 with 7 and 7. Each
    // also carries a step name from the language strings.
    QCOMPARE(lines.at(0), LangStr(1267).arg(1).arg(7).arg(LangStr(1257)));
    QCOMPARE(lines.at(1), QStringLiteral("  Result=OK"));
    QCOMPARE(lines.at(2), QStringLiteral("  MerchantID=%1").arg(id));
    QCOMPARE(lines.at(12), QStringLiteral("  Result=OK"));
    QCOMPARE(lines.at(13), LangStr(1267).arg(7).arg(7).arg(LangStr(5307)));
    QCOMPARE(lines.at(14), QStringLiteral("  Result=OK"));
    QVERIFY(run.err.contains(LangStr(870)));
    QCOMPARE(Stored(QStringLiteral("SELECT ServerUpdated FROM MerchantSettings")), 1);

    // Reads the trial server's store directly to see what the cli sent.
    TSqliteServerStore store(m_folder + QStringLiteral("/store.db"));
    // The stored settings keep the name percent-encoded, so "Fern & Frond Two" appears as
    // "Fern%20%26%20Frond%20Two".
    QVERIFY(store.Settings(quint32(id), QStringLiteral("Settings"))->contains("Fern%20%26%20Frond%20Two"));
    for (const char* kind : {"Freight", "Promotions", "Workflow", "ShoppingCart", "Tax", "Catalogue"})
        QVERIFY2(store.Settings(quint32(id), QLatin1String(kind)).has_value(), kind);
    // A wrong password is refused and changes nothing.
    run = Cli({QStringLiteral("send-settings"), m_site}, QStringLiteral("fern.frond"), QStringLiteral("wrong"));
    // A refused login ends the cli with exit code 1.
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("not correct")), qPrintable(run.err));
}

// Orders are queued straight into the server's store, then downloaded twice. The second run must
// find nothing, because the first confirmed what it fetched.
void tst_QuorvisServer::ordersDownloadFetchesEachOrderOnce()
{
    TCliRun run = Cli({QStringLiteral("send-settings"), m_site});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const quint32 id = quint32(Stored(QStringLiteral("SELECT MerchantID FROM MerchantSettings")));
    {
        // Orders as the checkout leaves them: waiting in the server's store.
        TSqliteServerStore store(m_folder + QStringLiteral("/store.db"));
        // The second sample gets another customer, so its output line can be told apart from the
        // first.
        TTestOrder second = TTestOrder::Sample(5002);
        second.customerName = QStringLiteral("Tom Harrow");
        second.customerEmail = QStringLiteral("tom@harrow.example");
        // QueueOrder writes into the trial store as a checkout would. The braces close this store
        // before the cli runs.
        store.QueueOrder(id, 5001, TTestOrder::Sample(5001).Document());
        store.QueueOrder(id, 5002, second.Document());
    }
    run = Cli({QStringLiteral("orders"), QStringLiteral("download"), m_site});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // One line per order plus the closing "fetched 2".
    QCOMPARE(lines.size(), 3);
    // Each order line is tab-separated: number, date and time, customer name, and total, here
    // those of Sample(5001).
    QCOMPARE(lines.at(0), QStringLiteral("order 5001\t2003-07-04 09:05:00\tIsla Penrose\t45.50"));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("order 5002\t")) && lines.at(1).contains(QStringLiteral("Tom Harrow")), qPrintable(lines.at(1)));
    QCOMPARE(lines.at(2), QStringLiteral("fetched 2"));
    QVERIFY(run.err.contains(LangStr(1282)));
    // Both orders landed in the website's CustomerOrders table.
    QCOMPARE(Stored(QStringLiteral("SELECT COUNT(*) FROM CustomerOrders")), 2);
    // A second download fetches nothing.
    run = Cli({QStringLiteral("orders"), QStringLiteral("download"), m_site});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // On the second run, only the count line is printed.
    QCOMPARE(run.out, QStringLiteral("fetched 0\n"));
    QVERIFY(run.err.contains(LangStr(1281)));
    TSqliteServerStore store(m_folder + QStringLiteral("/store.db"));
    // The server records both orders as confirmed and none as waiting, which is why the second
    // download fetched nothing.
    QCOMPARE(store.ConfirmedOrders(id), QList<quint32>({5001, 5002}));
    QCOMPARE(store.WaitingOrders(id), 0);
}

// A download with the wrong password must leave the queued order waiting on the server and write
// nothing to the website.
void tst_QuorvisServer::refusedLoginStopsTheDownload()
{
    TCliRun run = Cli({QStringLiteral("send-settings"), m_site});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const quint32 id = quint32(Stored(QStringLiteral("SELECT MerchantID FROM MerchantSettings")));
    TSqliteServerStore(m_folder + QStringLiteral("/store.db")).QueueOrder(id, 6001, TTestOrder::Sample(6001).Document());
    run = Cli({QStringLiteral("orders"), QStringLiteral("download"), m_site}, QStringLiteral("fern.frond"), QStringLiteral("wrong"));
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("not correct")), qPrintable(run.err));
    QCOMPARE(Stored(QStringLiteral("SELECT COUNT(*) FROM CustomerOrders")), 0);
    // The order is still waiting, so a later download with the right password can fetch it.
    QCOMPARE(TSqliteServerStore(m_folder + QStringLiteral("/store.db")).WaitingOrders(id), 1);
}

void tst_QuorvisServer::longFormsAreReadUnderTheirRoutesLimit()
{
    // A workflow of long messages, far over the 8,192 bytes a blanket limit allowed.
    const QString reply = QString::fromUtf8(Post(QStringLiteral("Rav2Uvidaz/UpdateRegistration.asp"),
                                                 {{"MerchantID", "0"}, {"UserName", ""}, {"Password", ""}, {"Version", "aotAdz278"},
                                                  {"LanguageID", "3081"}, {"Action", "RegisterClient"}, {"NewUserName", "long"},
                                                  {"NewPassword", "forms"}}));
    // The registration reply starts "Result=OK\r\nMerchantID=". For
    // "Result=OK\r\nMerchantID=1005\r\n", section(u'=', 2) takes "1005\r\n", and trimmed() leaves
    // "1005".
    QVERIFY2(reply.startsWith(QStringLiteral("Result=OK\r\nMerchantID=")), qPrintable(reply));
    const QString id = reply.section(u'=', 2).trimmed();
    QList<QPair<QString, QString>> workflow{{"MerchantID", id}, {"UserName", "long"}, {"Password", "forms"}, {"Version", "aotAdz278"},
                                            {"LanguageID", "3081"}};
    // Twenty rules with 3,000-character messages give 60,000 bytes of messages alone.
    // Percent-encoding keeps each 'w' as one byte.
    for (int i = 0; i < 20; ++i)
        workflow += {{"WorkflowID", QString::number(i)}, {"Message", QString(3000, u'w')}};
    QCOMPARE(Post(QStringLiteral("Rav2Uvidaz/UpdateWorkflow.asp"), workflow), QByteArray("Result=OK\r\n"));
    // The order pages take small forms only.
    QList<QPair<QString, QString>> huge{{"Merchantid", id}, {"username", "long"}, {"password", "forms"}, {"Version", "aotAdz278"},
                                        {"padding", QString(64 * 1024, u'p')}};
    // Refused before its body is read: the page, or a connection closed on
    // a client still sending.
    bool refused = false;
    // A 64 KiB field must be refused by a page that takes only small forms.
    try {
        refused = Post(QStringLiteral("Rav2Uvidaz/GetSingleOrder.asp"), huge).contains("too large");
    } catch (const EQuorvisError&) {
        refused = true;
    }
    QVERIFY(refused);
}

// A server started from a config file must not open accounts on send-settings. An account made
// with "account add" must then work.
void tst_QuorvisServer::configuredServerKeepsRegistrationClosed()
{
    const QString folder = m_env.NewFolder(QStringLiteral("configured"));
    // Makes an authority with a server certificate and key in the folder that the config names.
    const TLocalAuthority certificates = TLocalAuthority::Make(folder + QStringLiteral("/certificates"));
    const QString config = folder + QStringLiteral("/quorvis-server.conf");
    // Port 0 in listen leaves the choice of port to the system. The real port is read from the
    // server's first error line.
    WriteTestFile(config, QStringLiteral("# a merchant's server\nlisten = 127.0.0.1:0\ncertificate = certificates/server.pem\n"
                                         "key = certificates/server.key\nstore = store.db\n")
                              .toUtf8());
    TServerProcess configured;
    QVERIFY(configured.Start({QStringLiteral("--config"), config}));
    const QString listening = configured.ErrorLine();
    QVERIFY2(listening.startsWith(QStringLiteral("quorvis-server: listening on 127.0.0.1:")), qPrintable(listening));
    const QString host = QStringLiteral("127.0.0.1:") + listening.section(u':', -1);
    // Points the cli at this server for the rest of the test. The next init points it back.
    WriteTestFile(m_config + QStringLiteral("/Halden/Zavuvizeza.ini"),
                  QStringLiteral("[Settings]\nServerName=%1\nServerCAFile=%2\n").arg(host, certificates.caFile).toUtf8());
    TCliRun run = Cli({QStringLiteral("send-settings"), m_site});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("does not open accounts")), qPrintable(run.err));
    // COALESCE reads a MerchantID that is still NULL as 0, so the check fails if any id was
    // stored.
    QCOMPARE(Stored(QStringLiteral("SELECT COALESCE(MerchantID, 0) FROM MerchantSettings")), 0);

    // The keeper opens the account; the desktop then sends under it.
    QProcess add;
    // Here the password goes in through QUORVIS_SERVER_PASSWORD. accountAddOpensAnAccount writes
    // it on standard input instead.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVIS_SERVER_PASSWORD"), QStringLiteral("petals & stems"));
    add.setProcessEnvironment(environment);
    add.start(QStringLiteral(QUORVIS_SERVER), {QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("--config"), config,
                                               QStringLiteral("--merchant-id"), QStringLiteral("4242"), QStringLiteral("fern.frond")});
    QVERIFY(add.waitForFinished(30000));
    QCOMPARE(add.exitCode(), 0);
    // The account opens with exactly the id asked for with --merchant-id.
    QCOMPARE(add.readAllStandardOutput(), QByteArray("merchant id: 4242\n"));
    auto db = TDatabase::Open(m_site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    // Gives the website the id the account was opened with, so send-settings sends under it
    // instead of trying to register.
    db->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantID = 4242"));
    db.reset();
    run = Cli({QStringLiteral("send-settings"), m_site});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QCOMPARE(Stored(QStringLiteral("SELECT ServerUpdated FROM MerchantSettings")), 1);
}

void tst_QuorvisServer::configuredServerKeepsItsStoreInPostgresql()
{
    // Runs the configured server against a PostgreSQL database from a cluster the test starts.
    TPostgresCluster cluster;
    if (!cluster.Start()) {
        // Only a cluster that is unavailable on this machine skips the test. Any other start
        // failure fails it.
        if (cluster.Unavailable())
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL cluster on this machine: ") + cluster.ErrorString()));
        QFAIL(qPrintable(cluster.ErrorString()));
    }
    const QString folder = m_env.NewFolder(QStringLiteral("postgresql"));
    const TLocalAuthority certificates = TLocalAuthority::Make(folder + QStringLiteral("/certificates"));
    const QString config = folder + QStringLiteral("/quorvis-server.conf");
    // Rewrites the whole config with the given store URL, so one file serves both the refused
    // start and the real one.
    auto configure = [&](const QString& store) {
        WriteTestFile(config, QStringLiteral("listen = 127.0.0.1:0\ncertificate = certificates/server.pem\nkey = certificates/server.key\n"
                                             "store = %1\n")
                                  .arg(store)
                                  .toUtf8());
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVIS_SERVER_PASSWORD"), QStringLiteral("petals & stems"));

    // A database that is not there: the server says which, and does not start.
    configure(cluster.Url(QStringLiteral("nowhere")));
    QProcess refused;
    // The server must stop with exit code 1 and name the missing database.
    refused.start(QStringLiteral(QUORVIS_SERVER), {QStringLiteral("--config"), config});
    QVERIFY(refused.waitForFinished(30000));
    QCOMPARE(refused.exitCode(), 1);
    const QString why = QString::fromUtf8(refused.readAllStandardError());
    QVERIFY2(why.contains(QStringLiteral("cannot open the store postgresql://quorvis@/nowhere")) && why.contains(QStringLiteral("does not exist")),
             qPrintable(why));

    // Creates the database and returns its URL. The account is added to it before the server
    // starts.
    const QString url = cluster.NewDatabase(QStringLiteral("shop"));
    configure(url);
    QProcess add;
    add.setProcessEnvironment(environment);
    add.start(QStringLiteral(QUORVIS_SERVER), {QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("--config"), config,
                                               QStringLiteral("--merchant-id"), QStringLiteral("4242"), QStringLiteral("fern.frond")});
    QVERIFY(add.waitForFinished(30000));
    QCOMPARE(add.exitCode(), 0);
    TServerProcess server;
    QVERIFY(server.Start({QStringLiteral("--config"), config}));
    const QString listening = server.ErrorLine();
    QVERIFY2(listening.startsWith(QStringLiteral("quorvis-server: listening on 127.0.0.1:")), qPrintable(listening));
    // The cli is pointed at the port this server reported.
    WriteTestFile(m_config + QStringLiteral("/Halden/Zavuvizeza.ini"),
                  QStringLiteral("[Settings]\nServerName=127.0.0.1:%1\nServerCAFile=%2\n").arg(listening.section(u':', -1), certificates.caFile).toUtf8());
    auto db = TDatabase::Open(m_site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    db->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantID = 4242"));
    db.reset();
    TCliRun run = Cli({QStringLiteral("send-settings"), m_site});
    QVERIFY2(run.code == 0, qPrintable(run.err));

    // Opens the database the server uses, to check the settings it received and to queue an order
    // as a checkout would.
    auto store = TSqlServerStore::Open(url);
    QVERIFY(store->Settings(4242, QStringLiteral("Settings"))->contains("Fern%20%26%20Frond"));
    store->QueueOrder(4242, 5001, TTestOrder::Sample(5001).Document());
    run = Cli({QStringLiteral("orders"), QStringLiteral("download"), m_site});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY2(run.out.endsWith(QStringLiteral("fetched 1\n")), qPrintable(run.out));
    // The downloaded order is marked confirmed in PostgreSQL.
    QCOMPARE(store->ConfirmedOrders(4242), QList<quint32>({5001}));
    QCOMPARE(Stored(QStringLiteral("SELECT COUNT(*) FROM CustomerOrders")), 1);
}

void tst_QuorvisServer::accountAddOpensAnAccount()
{
    QProcess add;
    // No password in the environment here. The command reads it from standard input.
    add.start(QStringLiteral(QUORVIS_SERVER), {QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("--try"), m_folder, QStringLiteral("bramble")});
    QVERIFY(add.waitForStarted());
    add.write("thorny roses\n");
    // Closing standard input ends the password at end of input, so the command does not wait for
    // more.
    add.closeWriteChannel();
    QVERIFY(add.waitForFinished(30000));
    QCOMPARE(add.exitCode(), 0);
    const QByteArray out = add.readAllStandardOutput();
    QVERIFY2(out.startsWith("merchant id: "), out.constData());
    // mid(13) skips the 13 characters of "merchant id: ".
    const quint32 id = out.mid(13).trimmed().toUInt();
    // Reads the new account from the trial store while the trial server is still running.
    const std::optional<TServerAccount> account = TSqliteServerStore(m_folder + QStringLiteral("/store.db")).FindAccount(id);
    QVERIFY(account.has_value());
    QCOMPARE(account->userName, QStringLiteral("bramble"));
    // The stored password is an argon2id hash in its encoded form, never the text itself.
    QVERIFY(account->passwordHash.startsWith("$argon2id$"));
    // The running server knows it at once.
    QCOMPARE(Post(QStringLiteral("Rav2Uvidaz/UpdateTax.asp"), {{"MerchantID", QString::number(id)}, {"UserName", "bramble"},
                                                               {"Password", "thorny roses"}, {"Version", "aotAdz278"}, {"LanguageID", "3081"}}),
             QByteArray("Result=OK\r\n"));
}

// An invitation made on the command line gives a user name and a 23-character password. The first
// website to send settings with them opens the account, and a second attempt is refused.
void tst_QuorvisServer::invitationIsClaimedByTheDesktopOnce()
{
    const QString folder = m_env.NewFolder(QStringLiteral("invited"));
    const TLocalAuthority certificates = TLocalAuthority::Make(folder + QStringLiteral("/certificates"));
    const QString config = folder + QStringLiteral("/quorvis-server.conf");
    // Beyond the basic settings, this config has a mail root, sender, public address and a receipt
    // limit.
    WriteTestFile(config, QStringLiteral("listen = 127.0.0.1:0\ncertificate = certificates/server.pem\nkey = certificates/server.key\n"
                                         "store = store.db\nmail-root = mail\nsender = orders@fern.example\n"
                                         "public-address = https://secure.fern.example\nreceipts-per-recipient = 3\n")
                              .toUtf8());
    QProcess invite;
    invite.start(QStringLiteral(QUORVIS_SERVER), {QStringLiteral("account"), QStringLiteral("invite"), QStringLiteral("--config"), config,
                                                  QStringLiteral("fern.frond")});
    QVERIFY(invite.waitForFinished(30000));
    QCOMPARE(invite.exitCode(), 0);
    // Three lines are expected: the user name, the password and one more line.
    const QStringList lines = QString::fromUtf8(invite.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("user name: fern.frond"));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("password: ")), qPrintable(lines.at(1)));
    const QString password = lines.at(1).mid(10);
    QCOMPARE(password.size(), 23);
    QVERIFY(invite.readAllStandardError().isEmpty());
    // The store keeps its hash, never the password.
    {
        // The raw database bytes are searched for the password text.
        QFile store(folder + QStringLiteral("/store.db"));
        QVERIFY(store.open(QIODevice::ReadOnly));
        QByteArray bytes = store.readAll();
        // The WAL file is read too, because SQLite can keep recent writes there before they reach
        // the main file.
        QFile wal(folder + QStringLiteral("/store.db-wal"));
        if (wal.open(QIODevice::ReadOnly))
            bytes += wal.readAll();
        QVERIFY(!bytes.contains(password.toUtf8()));
    }

    TServerProcess configured;
    QVERIFY(configured.Start({QStringLiteral("--config"), config}));
    // The port after the last colon of the server's first error line.
    const QString host = QStringLiteral("127.0.0.1:") + configured.ErrorLine().section(u':', -1);
    WriteTestFile(m_config + QStringLiteral("/Halden/Zavuvizeza.ini"),
                  QStringLiteral("[Settings]\nServerName=%1\nServerCAFile=%2\n").arg(host, certificates.caFile).toUtf8());
    // A wrong password claims nothing.
    TCliRun run = Cli({QStringLiteral("send-settings"), m_site}, QStringLiteral("fern.frond"), QStringLiteral("guessed"));
    // A wrong password gets the same message as registration being closed.
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("does not open accounts")), qPrintable(run.err));
    // The right password claims the invitation and registers the website.
    run = Cli({QStringLiteral("send-settings"), m_site}, QStringLiteral("fern.frond"), password);
    QVERIFY2(run.code == 0, qPrintable(run.err + run.out));
    const qint64 id = Stored(QStringLiteral("SELECT MerchantID FROM MerchantSettings"));
    QVERIFY(id >= 1001);
    QCOMPARE(Stored(QStringLiteral("SELECT ServerUpdated FROM MerchantSettings")), 1);
    // A second website with the same invitation is refused: it was claimed.
    auto db = TDatabase::Open(m_site + QStringLiteral("/store.db"), TDatabase::OpenMode::OpenExisting);
    // Makes the website unregistered again, so the next send tries to claim the invitation a
    // second time.
    db->Exec(QStringLiteral("UPDATE MerchantSettings SET MerchantID = NULL, ServerUpdated = 0"));
    db.reset();
    run = Cli({QStringLiteral("send-settings"), m_site}, QStringLiteral("fern.frond"), password);
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("does not open accounts")), qPrintable(run.err));
    // Stops the server before the store is read directly.
    configured.Stop();
    // The opened account keeps the user name from the invitation.
    QCOMPARE(TSqliteServerStore(folder + QStringLiteral("/store.db")).FindAccount(quint32(id))->userName, QStringLiteral("fern.frond"));
}

// Sets up a shop with a product and a closing message, takes a checkout key, and places the same
// order on two connections at once and then once more. All three must lead to one order and one
// receipt.
void tst_QuorvisServer::placeOrderPostedTwiceAtOnceOverTwoConnections()
{
    // AcceptLocal is "true" in this registration.
    const QString reply = QString::fromUtf8(Post(QStringLiteral("Rav2Uvidaz/UpdateRegistration.asp"),
                                                 {{"MerchantID", "0"}, {"UserName", ""}, {"Password", ""}, {"Version", "aotAdz278"},
                                                  {"LanguageID", "3081"}, {"Action", "RegisterClient"}, {"AcceptLocal", "true"},
                                                  {"NewUserName", "twice"}, {"NewPassword", "at once"}}));
    QVERIFY2(reply.startsWith(QStringLiteral("Result=OK\r\nMerchantID=")), qPrintable(reply));
    const QString id = reply.section(u'=', 2).trimmed();
    const QList<QPair<QString, QString>> login{{"MerchantID", id}, {"UserName", "twice"}, {"Password", "at once"}, {"Version", "aotAdz278"},
                                               {"LanguageID", "3081"}};
    // Payment settings with PaymentMethod "4", the method the order form picks below.
    QCOMPARE(Post(QStringLiteral("Rav2Uvidaz/UpdateShoppingCart.asp"),
                  login + QList<QPair<QString, QString>>{{"PaymentMethod", "4"}, {"PaymentInstruction", ""}, {"RealTimeID", ""},
                                                          {"RealTimePassword", ""}, {"RealTimeAuthID", ""}}),
             QByteArray("Result=OK\r\n"));
    // Two rules in one form, each of its fields repeated in order. The message of the second rule
    // is checked on the completion page.
    QCOMPARE(Post(QStringLiteral("Rav2Uvidaz/UpdateWorkflow.asp"),
                  login + QList<QPair<QString, QString>>{{"WorkflowID", "1"}, {"Name", ""}, {"Description", ""}, {"Action", "1"},
                                                          {"Subject", "Thank you"}, {"Message", "Your roses are on their way."}, {"Who", "0"},
                                                          {"WhoEmail", ""}, {"WebPage", ""}, {"Mode", "0"},
                                                          {"WorkflowID", "2"}, {"Name", ""}, {"Description", ""}, {"Action", "3"},
                                                          {"Subject", ""}, {"Message", "See you again soon."}, {"Who", "0"},
                                                          {"WhoEmail", ""}, {"WebPage", ""}, {"Mode", "0"}}),
             QByteArray("Result=OK\r\n"));
    // A product at 10 each with tax 0.1. The cart below asks for two of it.
    QCOMPARE(Post(QStringLiteral("Rav2Uvidaz/UpdateCatalogue.asp"),
                  login + QList<QPair<QString, QString>>{{"ProductID", "11"}, {"ProductCode", "RR-12"}, {"ProductName", "Red Roses"},
                                                          {"UnitPrice", "10"}, {"DomesticTax", "0.1"}, {"InternationalTax", "0"},
                                                          {"Weight", "1"}}),
             QByteArray("Result=OK\r\n"));
    // Exchange is used here rather than Post because the test needs the raw reply head with its
    // Location header.
    const QByteArray cart = Exchange(m_host, m_authority, "POST", "/Vadurizavozud/GetOrderInfoFwd.asp",
                                     Form({{"quantity0", "2"}, {"prodcode0", "RR-12"}, {"ProductCount", "1"}, {"MerchantID", id}}));
    const QByteArray checkout = Location(cart);
    QVERIFY2(checkout.startsWith("/Vadurizavozud/Checkout.asp?key="), cart.constData());
    // The key is whatever follows the first '=' in the redirect.
    const QString key = QString::fromUtf8(checkout.mid(checkout.indexOf('=') + 1));
    const QByteArray order = Form({{"key", key}, {"CustomerName", "Isla Penrose"}, {"CustomerEmail", "isla@example.net"},
                                   {"Address1", "14 Wattle Row"}, {"City", "Tolvane"}, {"Country", "Australia"}, {"Geography", "1"},
                                   {"PaymentMethod", "4"}});

    QByteArray first, second;
    // Each thread makes its own connection. The replies are captured by reference and read only
    // after both joins.
    std::thread a([&] { first = Exchange(m_host, m_authority, "POST", "/Vadurizavozud/PlaceOrder.asp", order); });
    std::thread b([&] { second = Exchange(m_host, m_authority, "POST", "/Vadurizavozud/PlaceOrder.asp", order); });
    a.join();
    b.join();
    // Both posts get a 303 redirect to the same completion page, so the second shopper sees the
    // first order and not an error.
    QVERIFY2(first.startsWith("HTTP/1.1 303"), first.constData());
    QVERIFY2(second.startsWith("HTTP/1.1 303"), second.constData());
    QCOMPARE(Location(first), "/Vadurizavozud/Complete.asp?key=" + key.toUtf8());
    QCOMPARE(Location(second), Location(first));
    // The completion page shows order number 1, the new merchant's first, and the second rule's
    // message.
    const QByteArray page = Exchange(m_host, m_authority, "GET", Location(first), QByteArray());
    QVERIFY2(page.contains("Your order number is 1.") && page.contains("See you again soon."), page.constData());
    // Twice in a row, too.
    QCOMPARE(Location(Exchange(m_host, m_authority, "POST", "/Vadurizavozud/PlaceOrder.asp", order)), Location(first));

    TSqliteServerStore store(m_folder + QStringLiteral("/store.db"));
    // Three posts of one key leave one waiting order.
    QCOMPARE(store.WaitingOrders(id.toUInt()), 1);
    // The receipt waits in the trial folder's mail queue, once.
    const QStringList queued = QDir(m_folder + QStringLiteral("/mail/Queue")).entryList({QStringLiteral("m%1-*").arg(id)}, QDir::Files);
    // One receipt file, named from the merchant, order 1 and rule 1.
    QCOMPARE(queued, QStringList({QStringLiteral("m%1-o1-rule1-1-receipt.eml").arg(id)}));
}

// Each row adds config lines and the text the server must print on standard error before refusing
// to start.
void tst_QuorvisServer::mailSettingsAreChecked_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("mail root without a sender") << "mail-root = mail\n" << "needs \"sender\"";
    QTest::newRow("sender that is no address") << "mail-root = mail\nsender = orders\n" << "needs \"sender\"";
    QTest::newRow("public address without scheme") << "public-address = secure.example.com\n" << "public-address";
    // A limit below zero is refused.
    QTest::newRow("negative receipt limit") << "receipts-per-client = -1\n" << "receipts-per-client needs a number";
    // A window of 0 is refused too.
    QTest::newRow("no window") << "receipt-window = 0\n" << "receipt-window needs a number";
}

void tst_QuorvisServer::mailSettingsAreChecked()
{
    QFETCH(QString, lines);
    QFETCH(QString, complaint);
    const QString folder = m_env.NewFolder(QStringLiteral("mailsettings"));
    const QString config = folder + QStringLiteral("/quorvis-server.conf");
    // Every row shares the same base config, so only the row's lines differ.
    WriteTestFile(config, (QStringLiteral("listen = 127.0.0.1:0\ncertificate = server.pem\nkey = server.key\nstore = store.db\n") + lines).toUtf8());
    QProcess process;
    process.start(QStringLiteral(QUORVIS_SERVER), {QStringLiteral("--config"), config});
    QVERIFY(process.waitForFinished(20000));
    // A refused config ends the server with exit code 1.
    QCOMPARE(process.exitCode(), 1);
    const QString error = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(error.contains(complaint), qPrintable(error));
}

// With max-per-address at 3, only three of five connections from one address finish their
// handshake. Closing one of them lets a new one in.
void tst_QuorvisServer::connectionsPerAddressAreCapped()
{
    const QString folder = m_env.NewFolder(QStringLiteral("capped"));
    const TLocalAuthority certificates = TLocalAuthority::Make(folder + QStringLiteral("/certificates"));
    const QString config = folder + QStringLiteral("/quorvis-server.conf");
    WriteTestFile(config, QStringLiteral("listen = 127.0.0.1:0\ncertificate = certificates/server.pem\nkey = certificates/server.key\n"
                                         "store = store.db\nmax-per-address = 3\n")
                              .toUtf8());
    TServerProcess capped;
    QVERIFY(capped.Start({QStringLiteral("--config"), config}));
    const quint16 port = capped.ErrorLine().section(u':', -1).toUShort();
    QVERIFY(port > 0);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(QSslCertificate::fromPath(certificates.caFile));
    // The sockets stay in the vector so their connections remain open while the next ones try.
    std::vector<std::unique_ptr<QSslSocket>> sockets;
    int encrypted = 0;
    for (int i = 0; i < 5; ++i) {
        auto socket = std::make_unique<QSslSocket>();
        socket->setSslConfiguration(ssl);
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        // Each refused connection costs up to 5 seconds of waiting.
        if (socket->waitForEncrypted(5000))
            ++encrypted;
        sockets.push_back(std::move(socket));
    }
    QCOMPARE(encrypted, 3);
    // A connection given up frees its place.
    sockets.front()->disconnectFromHost();
    sockets.front().reset();
    // Gives the server 300 ms to notice the closed connection before the next try.
    QTest::qWait(300);
    QSslSocket again;
    again.setSslConfiguration(ssl);
    again.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    QVERIFY(again.waitForEncrypted(5000));
}

void tst_QuorvisServer::wrongUseIsRefused_data()
{
    // Usage mistakes are expected to end with code 2. A config file that cannot be read ends with
    // code 1.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::newRow("nothing") << QStringList{} << 2;
    QTest::newRow("both") << QStringList{"--config", "a", "--try", "b"} << 2;
    QTest::newRow("unknown") << QStringList{"--try", "b", "--verbose"} << 2;
    QTest::newRow("no value") << QStringList{"--config"} << 2;
    QTest::newRow("missing config") << QStringList{"--config", "/nonexistent/quorvis-server.conf"} << 1;
    QTest::newRow("account without user") << QStringList{"account", "add", "--try", "b"} << 2;
    QTest::newRow("invitation without user") << QStringList{"account", "invite", "--try", "b"} << 2;
    // An invitation lasting zero days counts as a usage mistake.
    QTest::newRow("invitation for no days") << QStringList{"account", "invite", "--try", "b", "--days", "0", "fern"} << 2;
    QTest::newRow("unknown account command") << QStringList{"account", "remove", "--try", "b", "fern"} << 2;
}

void tst_QuorvisServer::wrongUseIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QProcess process;
    process.start(QStringLiteral(QUORVIS_SERVER), arguments);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), code);
    // Every refusal must say something on standard error.
    QVERIFY(!process.readAllStandardError().isEmpty());
}

QTEST_GUILESS_MAIN(tst_QuorvisServer)
#include "tst_QuorvisServer.moc"
