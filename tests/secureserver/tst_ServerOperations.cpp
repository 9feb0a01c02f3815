// quorvis-server as a keeper runs it: the loopback health and metrics
// listener, the port-80 listener that only redirects and answers
// certificate challenges, the certificate read again on SIGHUP, and
// clients that trickle their requests cut off by the request deadline
// while shoppers' checkouts go on being answered. Each server is the real
// program, started from a configuration file on loopback.

#include "TLocalAuthority.h"
#include "TPlainHttpPages.h"
#include "TServerMetrics.h"
#include "TServerTestKit.h"
#include "TSqliteServerStore.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>

namespace {

// A store that fails every read, as one on a disk gone away does.
class TUnreachableStore : public TSqliteServerStore
{
public:
    using TSqliteServerStore::TSqliteServerStore;
    // Both overrides throw EServerStoreError with the same text, so an admin page that reads the
    // account table or the count of waiting orders meets the failure. The health test below
    // expects that text in a 503 body, and expects the metrics page to leave out the
    // waiting-orders series rather than fail.
    std::optional<TServerAccount> FindAccount(quint32) override { throw EServerStoreError("store: disk I/O error"); }
    std::optional<qint64> AllWaitingOrders() override { throw EServerStoreError("store: disk I/O error"); }
};

// The value of one series in the metrics; 0 when it is not there yet.
qint64 Series(const QByteArray& metrics, const QByteArray& series)
{
    // The series is searched only at the start of a line and followed by the space before its
    // value. So "quorvis_foo" matches neither "quorvis_foo_total" nor a labelled
    // "quorvis_foo{...}" line.
    const qsizetype at = metrics.indexOf('\n' + series + ' ');
    // Skips the newline, the name and the space (size + 2), then reads up to the next newline: for
    // "…\nquorvis_deadlines_reached_total 41\n…" the value is 41. A series not yet written gives
    // 0, so a count taken before anything was recorded is still a valid starting point.
    return at < 0 ? 0 : metrics.mid(at + series.size() + 2).split('\n').first().toLongLong();
}

// The port a "... on ADDRESS:PORT" or "... on http://ADDRESS:PORT" line names.
quint16 PortOf(const QString& line)
{
    return line.section(u':', -1).toUShort();
}

} // namespace

// QtTest runs the slots in the order they are declared, all against the one server started in
// initTestCase. The exact counts in healthAndMetricsAreServedOnLoopbackOnly (one checkout placed,
// one order waiting) therefore rest on it running before any other slot that places a checkout.
class tst_ServerOperations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void healthAndMetricsAreServedOnLoopbackOnly();
    void healthReportsAStoreThatCannotBeRead();
    void metricsCountEveryRouteUnderBoundedNames();
    void port80OnlyRedirectsAndAnswersChallenges_data();
    void port80OnlyRedirectsAndAnswersChallenges();
    void sighupReadsTheCertificateAgainAndKeepsAGoodOneOnFailure();
    void tricklingClientsAreCutByTheDeadlineWhileCheckoutsAreAnswered();
    void wrongConfigurationsAreRefused_data();
    void wrongConfigurationsAreRefused();
    void systemdUnitsAreValid();

private:
    // A complete checkout on a connection of its own; the completion page.
    QByteArray Checkout(int n);

    // Hands out the folders each test writes into.
    TTestEnvironment m_env;
    QString m_folder;
    // The test authority: clients trust its caFile, and the refused configurations name its
    // certificate and key files directly.
    TLocalAuthority m_certificates;
    // The shared server, the program built as QUORVIS_SERVER; the certificate-renewal test starts
    // a second one of its own.
    TServerProcess m_server{QStringLiteral(QUORVIS_SERVER)};
    // The merchant the trial shop was prepared for; every cart form names it.
    quint32 m_merchant = 0;
    // The three ports the server chose, read from its startup lines; they stay 0 until
    // initTestCase has run, and the data functions that build rows from them rely on that having
    // happened.
    quint16 m_https = 0;
    quint16 m_admin = 0;
    quint16 m_redirect = 0;
};

// Builds one folder holding the certificates, the store, the challenge files and a configuration,
// starts the server on it, and learns its three ports from its standard error.
void tst_ServerOperations::initTestCase()
{
    m_folder = m_env.NewFolder(QStringLiteral("server"));
    m_certificates = TLocalAuthority::Make(m_folder + QStringLiteral("/certificates"));
    // Prepare returns the merchant ID that every later cart is placed under.
    m_merchant = TTrialShop::Prepare(m_folder + QStringLiteral("/store.db"));
    // The challenges folder as a certificate client fills it, and what must
    // not be reached through it.
    WriteTestFile(m_folder + QStringLiteral("/acme/Xy_9-abcDEF"), "Xy_9-abcDEF.thumbprint");
    // The secret file, a symbolic link to it inside the challenges folder, and a subfolder are
    // what the port-80 rows prove can never be served as challenge answers.
    WriteTestFile(m_folder + QStringLiteral("/secret.txt"), "not for the world");
    QVERIFY(QFile::link(m_folder + QStringLiteral("/secret.txt"), m_folder + QStringLiteral("/acme/linked")));
    QDir().mkpath(m_folder + QStringLiteral("/acme/folder"));
    // A short request deadline, so that trickling clients are cut off
    // within the test's time.
    WriteTestFile(m_folder + QStringLiteral("/quorvis-server.conf"),
                  "listen = 127.0.0.1:0\n"
                  "certificate = certificates/server.pem\n"
                  "key = certificates/server.key\n"
                  "store = store.db\n"
                  "admin = 127.0.0.1:0\n"
                  "redirect = 127.0.0.1:0\n"
                  "acme-challenges = acme\n"
                  "request-timeout = 1.5\n"
                  "max-per-address = 256\n");
    // Every address in the configuration ends in ":0", so each listener takes a free port and
    // names it in its startup line.
    QVERIFY(m_server.Start({QStringLiteral("--config"), m_folder + QStringLiteral("/quorvis-server.conf")}, 3));
    const QStringList lines = m_server.ErrorLines();
    // Exactly three lines, in this order: the HTTPS listener, the admin listener, then the port-80
    // listener. Any extra line, such as a warning, fails the start.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("quorvis-server: listening on 127.0.0.1:")), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("quorvis-server: health and metrics on http://127.0.0.1:")), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(2).startsWith(QStringLiteral("quorvis-server: redirecting to https on 127.0.0.1:")), qPrintable(lines.at(2)));
    m_https = PortOf(lines.at(0));
    m_admin = PortOf(lines.at(1));
    m_redirect = PortOf(lines.at(2));
    // A port of 0 means one of the lines did not end in a number.
    QVERIFY(m_https && m_admin && m_redirect);
}

// Runs the whole shopper path on one fresh connection: post the cart, follow the 303 to the
// checkout page, post the order with the key taken from that redirect, and return the page the
// order's 303 leads to. A step that goes wrong returns a short reason instead of the page, so a
// caller looking for the completion text fails. n is passed to both forms.
QByteArray tst_ServerOperations::Checkout(int n)
{
    THttpsTestClient client(m_certificates.caFile);
    client.Connect(QStringLiteral("127.0.0.1"), m_https);
    const THttpsTestClient::TAnswer cart = client.Post("/Vadurizavozud/GetOrderInfoFwd.asp", TTrialShop::CartForm(m_merchant, n));
    if (cart.status != 303)
        return "cart: " + cart.body;
    if (client.Get(cart.location).status != 200)
        return "no checkout page";
    const THttpsTestClient::TAnswer placed = client.Post("/Vadurizavozud/PlaceOrder.asp", TTrialShop::OrderForm(TTrialShop::KeyOf(cart.location), n));
    if (placed.status != 303)
        return "order: " + placed.body;
    return client.Get(placed.location).body;
}

void tst_ServerOperations::healthAndMetricsAreServedOnLoopbackOnly()
{
    // The admin listener speaks plain HTTP, not TLS.
    const THttpsTestClient::TAnswer health = PlainHttpGet(m_admin, "/healthz");
    QCOMPARE(health.status, 200);
    QCOMPARE(health.body, QByteArray("ok\n"));

    // This is the first checkout of the run, so each count below is exactly 1.
    QVERIFY(Checkout(1).contains("Thank you for shopping with Fern &amp; Frond."));
    // A request is counted once its reply is written, which may be just
    // after the client has read it.
    QTRY_VERIFY(PlainHttpGet(m_admin, "/metrics")
                    .body.contains("quorvis_request_duration_seconds_count{route=\"/Vadurizavozud/Complete.asp\"} 1\n"));
    const QByteArray metrics = PlainHttpGet(m_admin, "/metrics").body;
    // The lines cover each kind of series: request counts per route and status, the checkout and
    // waiting-order gauges, and the request-duration and TLS-handshake histograms with their TYPE
    // header.
    for (const char* line : {"quorvis_requests_total{route=\"/Vadurizavozud/PlaceOrder.asp\",status=\"303\"} 1\n",
                             "quorvis_requests_total{route=\"/Vadurizavozud/GetOrderInfoFwd.asp\",status=\"303\"} 1\n",
                             "quorvis_checkouts_placed_total 1\n", "quorvis_orders_waiting 1\n",
                             "quorvis_request_duration_seconds_count{route=\"/Vadurizavozud/Complete.asp\"} 1\n",
                             "quorvis_tls_handshake_duration_seconds_count 1\n", "# TYPE quorvis_request_duration_seconds histogram\n",
                             "quorvis_request_duration_seconds_bucket{route=\"/Vadurizavozud/PlaceOrder.asp\",le=\"+Inf\"} 1\n"})
        QVERIFY2(metrics.contains(line), line);
    // The connection of the checkout has gone: none is left open.
    QTRY_VERIFY(PlainHttpGet(m_admin, "/metrics").body.contains("quorvis_connections_open 0\n"));

    // Neither page exists on the public listener, nor the HTTPS pages on the admin one.
    THttpsTestClient client(m_certificates.caFile);
    client.Connect(QStringLiteral("127.0.0.1"), m_https);
    // On the HTTPS listener both admin paths get 404, and the body carries neither metrics text
    // nor the health "ok".
    for (const QByteArray target : {"/healthz", "/metrics"}) {
        const THttpsTestClient::TAnswer answer = client.Get(target);
        QCOMPARE(answer.status, 404);
        QVERIFY(!answer.body.contains("quorvis_") && !answer.body.startsWith("ok"));
    }
    // The shop's pages are not served on the admin listener either.
    QCOMPARE(PlainHttpGet(m_admin, "/Vadurizavozud/Checkout.asp?key=x").status, 404);
}

// Calls the admin page handler directly, without a running server, so the store can be one whose
// reads always throw.
void tst_ServerOperations::healthReportsAStoreThatCannotBeRead()
{
    TUnreachableStore store(m_env.NewFolder(QStringLiteral("unreachable")) + QStringLiteral("/store.db"));
    // A fresh metrics object, so the page shows zero open connections.
    TServerMetrics metrics;
    TServerRequest request;
    request.method = "GET";
    request.path = "/healthz";
    const TServerReply health = TPlainHttpPages::Admin(request, store, metrics);
    // The health page answers 503 and carries the store's own error message in its body.
    QCOMPARE(health.status, 503);
    QVERIFY2(health.body.contains("disk I/O error"), health.body.constData());
    // The metrics are still served, without the count the store could not give.
    request.path = "/metrics";
    const TServerReply metricsPage = TPlainHttpPages::Admin(request, store, metrics);
    QCOMPARE(metricsPage.status, 200);
    QVERIFY(metricsPage.body.contains("quorvis_connections_open 0"));
    QVERIFY(!metricsPage.body.contains("quorvis_orders_waiting"));
}

void tst_ServerOperations::metricsCountEveryRouteUnderBoundedNames()
{
    // The single series under which every unknown path is counted.
    const QByteArray other = "quorvis_requests_total{route=\"other\",status=\"404\"}";
    // Earlier slots may already have counted 404s here, for example the health test's requests for
    // /healthz and /metrics on the HTTPS listener. The test therefore compares against the value
    // before its own four requests.
    const qint64 before = Series(PlainHttpGet(m_admin, "/metrics").body, other);
    THttpsTestClient client(m_certificates.caFile);
    client.Connect(QStringLiteral("127.0.0.1"), m_https);
    // What scanners ask for: each path would be a series of its own if
    // counted by name.
    for (const QByteArray target : {"/wp-login.php", "/Vadurizavozud/../../etc/passwd", "/Vadurizavozud/NoSuchPage.asp",
                                    "/Rav2Uvidaz/%3Cscript%3E.asp"})
        QCOMPARE(client.Get(target).status, 404);
    // First waits until all four requests are counted, then reads the metrics again to check there
    // are no more than four.
    QTRY_COMPARE(Series(PlainHttpGet(m_admin, "/metrics").body, other), before + 4);
    const QByteArray metrics = PlainHttpGet(m_admin, "/metrics").body;
    QCOMPARE(Series(metrics, other), before + 4);
    // None of the requested paths appears anywhere in the metrics, so scanners cannot create new
    // series.
    QVERIFY(!metrics.contains("passwd"));
    QVERIFY(!metrics.contains("script"));
    QVERIFY(!metrics.contains("wp-login"));
    QVERIFY(!metrics.contains("NoSuchPage"));
}

// Each row gives the method, target and Host header sent to the port-80 listener, and the expected
// status. For a redirect it also gives the expected Location; for a challenge, the expected body.
void tst_ServerOperations::port80OnlyRedirectsAndAnswersChallenges_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("expected"); // the location, or the body of a challenge
    // Redirects point at the HTTPS port the server chose, not at 443.
    const QByteArray https = QByteArray::number(m_https);
    // Path and query are copied byte for byte, percent escapes included.
    QTest::newRow("path and query kept") << QByteArray("GET") << QByteArray("/Shop/Page1.htm?cat=2&x=%20y") << QByteArray("shop.example")
                                         << 301 << "https://shop.example:" + https + "/Shop/Page1.htm?cat=2&x=%20y";
    // The port in the Host header is replaced with the HTTPS one.
    QTest::newRow("port of the host dropped") << QByteArray("HEAD") << QByteArray("/") << QByteArray("shop.example:80") << 301
                                              << "https://shop.example:" + https + "/";
    // An IPv6 literal keeps its brackets.
    QTest::newRow("address") << QByteArray("GET") << QByteArray("/a") << QByteArray("[::1]:80") << 301 << "https://[::1]:" + https + "/a";
    // A POST gets 308, which under HTTP keeps the method and body; the GET and HEAD rows get 301.
    QTest::newRow("post kept a post") << QByteArray("POST") << QByteArray("/Vadurizavozud/GetOrderInfoFwd.asp") << QByteArray("shop.example")
                                      << 308 << "https://shop.example:" + https + "/Vadurizavozud/GetOrderInfoFwd.asp";
    // With no Host, or one that is more than a name with an optional port, there is nowhere to
    // redirect to, so the answer is 400.
    QTest::newRow("no host") << QByteArray("GET") << QByteArray("/") << QByteArray() << 400 << QByteArray();
    QTest::newRow("host with a path") << QByteArray("GET") << QByteArray("/") << QByteArray("evil.example/phish?") << 400 << QByteArray();
    // The token file written in initTestCase is answered with its contents.
    QTest::newRow("challenge") << QByteArray("GET") << QByteArray("/.well-known/acme-challenge/Xy_9-abcDEF") << QByteArray("shop.example")
                               << 200 << QByteArray("Xy_9-abcDEF.thumbprint");
    QTest::newRow("challenge unknown") << QByteArray("GET") << QByteArray("/.well-known/acme-challenge/Unknown") << QByteArray("shop.example")
                                       << 404 << QByteArray();
    // The next four rows try to leave the challenges folder, by "..", by its percent-encoded form,
    // or through the symbolic link to the secret file, or ask for a folder. Each must get 404.
    QTest::newRow("challenge up a folder") << QByteArray("GET") << QByteArray("/.well-known/acme-challenge/../secret.txt")
                                           << QByteArray("shop.example") << 404 << QByteArray();
    QTest::newRow("challenge encoded") << QByteArray("GET") << QByteArray("/.well-known/acme-challenge/..%2Fsecret.txt")
                                       << QByteArray("shop.example") << 404 << QByteArray();
    QTest::newRow("challenge through a link") << QByteArray("GET") << QByteArray("/.well-known/acme-challenge/linked")
                                              << QByteArray("shop.example") << 404 << QByteArray();
    QTest::newRow("challenge a folder") << QByteArray("GET") << QByteArray("/.well-known/acme-challenge/folder") << QByteArray("shop.example")
                                        << 404 << QByteArray();
    QTest::newRow("challenge empty") << QByteArray("GET") << QByteArray("/.well-known/acme-challenge/") << QByteArray("shop.example") << 404
                                     << QByteArray();
}

void tst_ServerOperations::port80OnlyRedirectsAndAnswersChallenges()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, host);
    QFETCH(int, status);
    QFETCH(QByteArray, expected);
    // Sends the row's method and Host header in plain HTTP to the port-80 listener.
    const THttpsTestClient::TAnswer answer = PlainHttpGet(m_redirect, target, host, method);
    QCOMPARE(answer.status, status);
    if (status == 301 || status == 308)
        QCOMPARE(answer.location, expected);
    else if (status == 200)
        QCOMPARE(answer.body, expected);
    else
        QVERIFY2(answer.location.isEmpty() && !answer.body.contains("not for the world"), answer.body.constData());
    // Nothing of the shop is answered on port 80.
    QVERIFY(!answer.body.contains("Fern"));
}

void tst_ServerOperations::sighupReadsTheCertificateAgainAndKeepsAGoodOneOnFailure()
{
    // A server of its own: the certificates are replaced under it.
    const QString folder = m_env.NewFolder(QStringLiteral("renewed"));
    // Two authorities, each with its own CA file, so a client trusting one refuses the other's
    // certificate.
    const TLocalAuthority first = TLocalAuthority::Make(folder + QStringLiteral("/first"), QStringLiteral("First Authority"));
    const TLocalAuthority second = TLocalAuthority::Make(folder + QStringLiteral("/second"), QStringLiteral("Second Authority"));
    QDir().mkpath(folder + QStringLiteral("/live"));
    const QString certificate = folder + QStringLiteral("/live/server.pem"), key = folder + QStringLiteral("/live/server.key");
    QVERIFY(QFile::copy(first.certificateFile, certificate) && QFile::copy(first.keyFile, key));
    WriteTestFile(folder + QStringLiteral("/quorvis-server.conf"),
                  "listen = 127.0.0.1:0\ncertificate = live/server.pem\nkey = live/server.key\nstore = store.db\n");
    TServerProcess server{QStringLiteral(QUORVIS_SERVER)};
    QVERIFY(server.Start({QStringLiteral("--config"), folder + QStringLiteral("/quorvis-server.conf")}));
    const quint16 port = PortOf(server.ErrorLines().first());
    // True when a client trusting the given authority gets an answer. /healthz gets 404 on the
    // HTTPS listener, so any answer past the handshake proves the certificate was accepted. An
    // EClientError from connecting or from the request counts as not trusted.
    auto trusted = [port](const TLocalAuthority& authority) {
        THttpsTestClient client(authority.caFile);
        try {
            client.Connect(QStringLiteral("127.0.0.1"), port);
            return client.Get("/healthz").status == 404;
        } catch (const EClientError&) {
            return false;
        }
    };
    QVERIFY(trusted(first));
    QVERIFY(!trusted(second));

    // Renewed, as a certificate client leaves them: the connections that
    // follow the signal get the new certificate.
    for (const QString& file : {certificate, key})
        QFile::remove(file);
    // The old files are removed first because QFile::copy does not overwrite an existing file.
    QVERIFY(QFile::copy(second.certificateFile, certificate) && QFile::copy(second.keyFile, key));
    // Until the signal arrives, the server still presents the first certificate.
    QVERIFY(trusted(first));
    ::kill(pid_t(server.ProcessId()), SIGHUP);
    // Waits for the server's log line, so the connections that follow are made after the reload.
    QTRY_VERIFY(server.ErrorLines().join(u'\n').contains(QStringLiteral("certificate and key read again")));
    QVERIFY(trusted(second));
    QVERIFY(!trusted(first));

    // Half renewed: a certificate whose key is not yet the one beside it.
    // The server keeps the pair it has and says why.
    QFile::remove(certificate);
    // The first authority's certificate now sits beside the second authority's key, so the pair no
    // longer match.
    QVERIFY(QFile::copy(first.certificateFile, certificate));
    ::kill(pid_t(server.ProcessId()), SIGHUP);
    // The reload fails, the log says why, and connections still get the second certificate.
    QTRY_VERIFY(server.ErrorLines().join(u'\n').contains(QStringLiteral("keeping the certificate in use")));
    QVERIFY(server.ErrorLines().join(u'\n').contains(QStringLiteral("cannot read the key")));
    QVERIFY(trusted(second));
    // A key that is no key at all: the same.
    WriteTestFile(key, "not a key");
    ::kill(pid_t(server.ProcessId()), SIGHUP);
    // The count reaching 2 shows that this second attempt was refused as well.
    QTRY_COMPARE(server.ErrorLines().join(u'\n').count(QStringLiteral("keeping the certificate in use")), 2);
    QVERIFY(trusted(second));
    // Neither refused reload stopped the process.
    QCOMPARE(server.Process().state(), QProcess::Running);
}

void tst_ServerOperations::tricklingClientsAreCutByTheDeadlineWhileCheckoutsAreAnswered()
{
    const int count = 40;
    // The tricklers connect to the shared HTTPS listener and trust the test authority.
    TTricklers tricklers(m_certificates.caFile, m_https, count, std::chrono::milliseconds(300), false);
    tricklers.Start();
    // Allows up to 10 s for all 40 to be connected and sending.
    QTRY_COMPARE_WITH_TIMEOUT(tricklers.Trickling(), count, 10000);
    // While they trickle, a shopper's checkout is answered in full.
    QVERIFY(Checkout(2).contains("Your order number is"));
    // Every one of them is cut off by the 1.5 s request deadline: within a
    // few deadlines, not after the minutes a trickle of the header limit
    // would take.
    QTRY_VERIFY_WITH_TIMEOUT(tricklers.Cut() >= count, 8000);
    // A second checkout after the cut shows the server still answers normally.
    QVERIFY(Checkout(3).contains("Your order number is"));
    tricklers.Stop();
    // Each cut is counted in quorvis_deadlines_reached_total; the check is ">=" so that other
    // connections reaching a deadline do not fail it.
    QTRY_VERIFY(Series(PlainHttpGet(m_admin, "/metrics").body, "quorvis_deadlines_reached_total") >= count);
}

// Each row adds one line to an otherwise valid configuration and gives text the refusal message
// must contain.
void tst_ServerOperations::wrongConfigurationsAreRefused_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("why");
    QTest::newRow("admin on a public address") << QByteArray("admin = 0.0.0.0:9464\n") << QStringLiteral("loopback address only");
    QTest::newRow("admin on a host's address") << QByteArray("admin = 192.168.1.5:9464\n") << QStringLiteral("loopback address only");
    QTest::newRow("admin without a port") << QByteArray("admin = 127.0.0.1\n") << QStringLiteral("admin needs ADDRESS:PORT");
    QTest::newRow("challenges without port 80") << QByteArray("acme-challenges = acme\n") << QStringLiteral("give \"redirect\" too");
    QTest::newRow("deadline of nothing") << QByteArray("request-timeout = 0\n") << QStringLiteral("request-timeout needs seconds");
    QTest::newRow("deadline not a number") << QByteArray("idle-timeout = soon\n") << QStringLiteral("idle-timeout needs seconds");
    QTest::newRow("unknown deadline") << QByteArray("lunch-timeout = 5\n") << QStringLiteral("unknown setting \"lunch-timeout\"");
    QTest::newRow("no workers") << QByteArray("workers = 0\n") << QStringLiteral("workers needs a number");
    // The port of the running server's admin listener.
    QTest::newRow("admin port taken") << "admin = 127.0.0.1:" + QByteArray::number(m_admin) + '\n'
                                      << QStringLiteral("cannot listen on 127.0.0.1:%1: Address already in use").arg(m_admin);
}

void tst_ServerOperations::wrongConfigurationsAreRefused()
{
    QFETCH(QByteArray, extra);
    QFETCH(QString, why);
    // A new folder for each row, so no row sees another row's files.
    const QString config = m_env.NewFolder(QStringLiteral("wrong")) + QStringLiteral("/quorvis-server.conf");
    // The certificate and key are the shared server's files, given by absolute path, so only the
    // extra line can be wrong.
    WriteTestFile(config, "listen = 127.0.0.1:0\ncertificate = " + QFile::encodeName(m_certificates.certificateFile) + "\nkey = "
                              + QFile::encodeName(m_certificates.keyFile) + "\nstore = store.db\n" + extra);
    QProcess process;
    process.start(QStringLiteral(QUORVIS_SERVER), {QStringLiteral("--config"), config});
    // Gives the process up to 20 s to exit on its own.
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 1);
    const QString error = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(error.contains(why), qPrintable(error));
    // The refusal must come before any listener reports itself.
    QVERIFY2(!error.contains(QStringLiteral("listening on")), qPrintable(error));
}

void tst_ServerOperations::systemdUnitsAreValid()
{
    // An empty result means the tool is not on PATH, and the test is skipped.
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty())
        QSKIP("systemd-analyze is not installed");
    // The units as installed, with the programs where this build has them
    // (the check wants every ExecStart to exist).
    const QString folder = m_env.NewFolder(QStringLiteral("units"));
    // The folder of the built program, which replaces the installed bin folder inside each unit.
    const QString programs = QFileInfo(QStringLiteral(QUORVIS_SERVER)).absolutePath();
    QStringList units;
    for (const QString& name : {QStringLiteral("quorvis-server.service"), QStringLiteral("quorvis-mailer.service"),
                                QStringLiteral("quorvis-mailer.path")}) {
        // Uses the installed unit if the build has one, otherwise the one in the source tree.
        QByteArray text = ReadTestFile(QStringLiteral(QUORVIS_UNITS_DIR "/") + name);
        if (text.isEmpty())
            text = ReadTestFile(QStringLiteral(QUORVIS_UNITS_SOURCE_DIR "/") + name);
        QVERIFY2(!text.isEmpty(), qPrintable(name));
        text.replace(QFile::encodeName(QStringLiteral(QUORVIS_INSTALLED_BINDIR)), QFile::encodeName(programs));
        WriteTestFile(folder + u'/' + name, text);
        units.append(folder + u'/' + name);
    }
    QProcess verify;
    // All three units are checked in one call.
    verify.start(analyze, QStringList{QStringLiteral("verify")} + units);
    QVERIFY(verify.waitForFinished(60000));
    const QByteArray said = verify.readAllStandardError() + verify.readAllStandardOutput();
    // Exit code 0 alone is not enough: any text containing "Unknown" on either stream also fails
    // the test.
    QVERIFY2(verify.exitCode() == 0 && !said.contains("Unknown"), said.constData());
}

// Runs with a QCoreApplication; nothing here needs a window.
QTEST_GUILESS_MAIN(tst_ServerOperations)
#include "tst_ServerOperations.moc"
