/*
 * Tests a loopback web server and a headless browser driver together. initTestCase writes a small
 * site into the test home, starts one TLoopbackWebServer over it and one THeadlessBrowser, and
 * every later slot shares those two through m_server and m_browser, so cookies, script errors and
 * dialogs carry over from slot to slot. serverAnswers bypasses the browser and sends hand-made
 * requests through RawRequest, checking status, headers and that paths leading out of the site are
 * refused. The other browser slots load the pages, act on them and check what the browser reports
 * and what the server recorded. startFailsClearlyWithoutChromium builds its own browser with
 * QUORVIS_CHROMIUM pointed at a program that cannot serve.
 */
#include "THeadlessBrowser.h"
#include "TLoopbackWebServer.h"
#include "TestSupport.h"

#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

// Timeout for the socket connect and for each read wait in RawRequest, and for every WaitFor
// condition.
constexpr int WaitMs = 10000;

// One reply as RawRequest splits it; if the connection fails every field keeps its default, so a
// status of 0 fails any status comparison.
struct RawReply
{
    int status = 0;
    QByteArray contentType;
    // Kept as the header's text; only the HEAD row converts it to a number.
    QByteArray contentLength;
    QByteArray body;
};

// A request as a browser would never send it: the path exactly as given.
RawReply RawRequest(quint16 port, const QByteArray& method, const QByteArray& target)
{
    // A blocking socket, so the whole exchange runs without an event loop.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(WaitMs))
        return {};
    // Connection: close makes the server end the connection after its reply, which is what ends
    // the read loop below.
    socket.write(method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray bytes;
    // Keeps reading while the peer stays connected and sends more within WaitMs each time; the
    // read after the loop collects bytes that arrived together with the close.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(WaitMs))
        bytes += socket.readAll();
    bytes += socket.readAll();

    RawReply reply;
    const qsizetype headerEnd = bytes.indexOf("\r\n\r\n");
    // Lines are split on '\n' alone, so each keeps a trailing '\r' that trimmed() removes below.
    const QList<QByteArray> lines = bytes.left(headerEnd).split('\n');
    // The second space-separated word of the status line, e.g. "HTTP/1.1 404 Not Found" gives 404.
    reply.status = lines.value(0).split(' ').value(1).toInt();
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        // Header names are matched in lower case because HTTP treats them case-insensitively.
        const QByteArray name = line.left(colon).trimmed().toLower();
        if (name == "content-type")
            reply.contentType = line.mid(colon + 1).trimmed();
        else if (name == "content-length")
            reply.contentLength = line.mid(colon + 1).trimmed();
    }
    // Skips the four bytes of the blank line; a HEAD reply leaves nothing after it, so the body is
    // empty.
    reply.body = bytes.mid(headerEnd + 4);
    return reply;
}

} // namespace

class tst_BrowserHarness : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startFailsClearlyWithoutChromium_data();
    void startFailsClearlyWithoutChromium();
    void serverAnswers_data();
    void serverAnswers();
    void cookieAndFormCarryToTheNextPage();
    void postedFormIsRecorded();
    void scriptErrorsAreReported_data();
    void scriptErrorsAreReported();
    void dialogsAreAccepted();

private:
    // Gives the temporary home and the folders the site and its neighbour file are written into.
    TTestEnvironment m_environment;
    // Created once in initTestCase and used by all later slots.
    std::unique_ptr<TLoopbackWebServer> m_server;
    std::unique_ptr<THeadlessBrowser> m_browser;
};

void tst_BrowserHarness::initTestCase()
{
    const QString site = m_environment.NewFolder(QStringLiteral("site"));
    // Written one level above the site folder, so it can only be reached by climbing out of the
    // site; serverAnswers checks that no reply ever contains its text.
    WriteTestFile(m_environment.Home() + QStringLiteral("/outside.txt"), "secret beside the site");
    // encodeURIComponent stores '|' as %7C in the cookie, which cookieAndFormCarryToTheNextPage
    // checks raw and decoded.
    WriteTestFile(site + QStringLiteral("/cart.js"),
                  "function AddToCart(item) { document.cookie = 'cart=' + encodeURIComponent(item) + '; path=/'; }\n");
    // The page sets the cart cookie on load, and its GET form sends qty=3 to second.htm.
    WriteTestFile(site + QStringLiteral("/index.htm"),
                  "<!DOCTYPE html><html><head><title>Start</title><script src=\"cart.js\"></script></head>\n"
                  "<body onload=\"AddToCart('rose|2')\">\n"
                  "<form id=\"order\" action=\"second.htm\" method=\"get\"><input name=\"qty\" value=\"3\">"
                  "<button id=\"go\" type=\"submit\">Go</button></form></body></html>\n");
    // Reads the cart cookie back and shows it decoded in #out, proving the cookie reached the next
    // page.
    WriteTestFile(site + QStringLiteral("/second.htm"),
                  "<!DOCTYPE html><html><head><title>Second</title></head><body><p id=\"out\"></p><script>\n"
                  "var m = document.cookie.match(/(?:^|; )cart=([^;]*)/);\n"
                  "document.getElementById('out').textContent = m ? decodeURIComponent(m[1]) : 'no cookie';\n"
                  "</script></body></html>\n");
    // No order.cgi file is written; postedFormIsRecorded expects the server itself to answer the
    // POST. The &amp; entity makes the field's value a&b+c, which needs both & and + encoded.
    WriteTestFile(site + QStringLiteral("/post.htm"),
                  "<!DOCTYPE html><html><body><form id=\"f\" method=\"post\" action=\"/order.cgi\">"
                  "<input name=\"name\" value=\"Ann Lee\"><input name=\"note\" value=\"a&amp;b+c\"></form></body></html>\n");
    WriteTestFile(site + QStringLiteral("/thrown.htm"),
                  "<!DOCTYPE html><html><body><script>\nthrow new Error('broken on purpose');\n</script></body></html>\n");
    WriteTestFile(site + QStringLiteral("/confirm.htm"),
                  "<!DOCTYPE html><html><body><p id=\"out\"></p><script>\n"
                  "document.getElementById('out').textContent = confirm('Empty the cart?') ? 'emptied' : 'kept';\n"
                  "</script></body></html>\n");
    // Two arguments, which the reported error joins with a space.
    WriteTestFile(site + QStringLiteral("/console.htm"),
                  "<!DOCTYPE html><html><body><script>console.error('cart', 'is empty');</script></body></html>\n");

    m_server = std::make_unique<TLoopbackWebServer>(site);
    // A failed check in initTestCase stops the whole test, since every slot needs the server.
    QVERIFY2(m_server->IsListening(), qPrintable(m_server->ErrorString()));
    m_browser = std::make_unique<THeadlessBrowser>();
    QString error;
    QVERIFY2(m_browser->Start(&error), qPrintable(error));
}

void tst_BrowserHarness::startFailsClearlyWithoutChromium_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");
    // Expected messages are prefixes; the test only checks that the error starts with them.
    QTest::newRow("missing") << m_environment.Home() + QStringLiteral("/no-chromium")
                             << QStringLiteral("chromium is not installed: %1/no-chromium").arg(m_environment.Home());
    // A program that exits at once stands for a browser that starts and dies before it can answer.
    QTest::newRow("exits at once") << QStringLiteral("/bin/true")
                                   << QStringLiteral("chromium did not start: Target.createTarget: the browser has exited");
}

void tst_BrowserHarness::startFailsClearlyWithoutChromium()
{
    QFETCH(QString, program);
    QFETCH(QString, expected);
    // The previous value is kept so it can be put back for the rows that follow.
    const QByteArray previous = qgetenv("QUORVIS_CHROMIUM");
    qputenv("QUORVIS_CHROMIUM", QFile::encodeName(program));
    THeadlessBrowser browser;
    QString error;
    // The environment is restored before any check, because a failing QVERIFY returns from the
    // slot and would skip the restore. A previous value that was set but empty ends up unset.
    const bool started = browser.Start(&error);
    if (previous.isEmpty())
        qunsetenv("QUORVIS_CHROMIUM");
    else
        qputenv("QUORVIS_CHROMIUM", previous);
    QVERIFY(!started);
    QVERIFY2(error.startsWith(expected), qPrintable(error));
}

void tst_BrowserHarness::serverAnswers_data()
{
    QTest::addColumn<QByteArray>("method");
    // The target is sent byte for byte, so encoded and ".." paths reach the server as written,
    // where a browser would normalise them first.
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("bodyStart");

    QTest::newRow("page") << QByteArray("GET") << QByteArray("/index.htm") << 200 << QByteArray("text/html")
                          << QByteArray("<!DOCTYPE html><html><head><title>Start");
    // The query is not part of the file name, and its ".." must not cause a refusal.
    QTest::newRow("query ignored") << QByteArray("GET") << QByteArray("/second.htm?qty=3&x=..") << 200
                                   << QByteArray("text/html") << QByteArray("<!DOCTYPE html><html><head><title>Second");
    QTest::newRow("script") << QByteArray("GET") << QByteArray("/cart.js") << 200 << QByteArray("text/javascript")
                            << QByteArray("function AddToCart");
    // HEAD answers with the same status and type as GET but no body.
    QTest::newRow("head has no body") << QByteArray("HEAD") << QByteArray("/cart.js") << 200
                                      << QByteArray("text/javascript") << QByteArray();
    QTest::newRow("missing") << QByteArray("GET") << QByteArray("/missing.htm") << 404 << QByteArray("text/html")
                             << QByteArray("<!DOCTYPE html>");
    QTest::newRow("parent folder") << QByteArray("GET") << QByteArray("/../outside.txt") << 403 << QByteArray("text/html")
                                   << QByteArray("<!DOCTYPE html>");
    // Percent-encoded dots in mixed case must be refused like plain ones.
    QTest::newRow("encoded parent folder") << QByteArray("GET") << QByteArray("/%2e%2E/outside.txt") << 403
                                           << QByteArray("text/html") << QByteArray("<!DOCTYPE html>");
    // Here only decoding %2f turns the path into one that climbs two folders, out of the site.
    QTest::newRow("encoded slash") << QByteArray("GET") << QByteArray("/sub/..%2f..%2foutside.txt") << 403
                                   << QByteArray("text/html") << QByteArray("<!DOCTYPE html>");
}

void tst_BrowserHarness::serverAnswers()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, bodyStart);

    const RawReply reply = RawRequest(m_server->Port(), method, target);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.contentType, contentType);
    QVERIFY2(reply.body.startsWith(bodyStart), reply.body.constData());
    // Holds for every row, including the refused ones, whose error page must not carry the file's
    // contents.
    QVERIFY(!reply.body.contains("secret"));
    if (method == "HEAD") {
        QVERIFY(reply.body.isEmpty());
        // The HEAD reply still states the full length of cart.js as stored on disk.
        QCOMPARE(reply.contentLength.toLongLong(),
                 QFileInfo(m_environment.Home() + QStringLiteral("/site/cart.js")).size());
    }
    // The server records the target exactly as sent, query and escapes included.
    QCOMPARE(m_server->Requests().constLast().path, target);
}

void tst_BrowserHarness::cookieAndFormCarryToTheNextPage()
{
    QString error;
    QVERIFY2(m_browser->Navigate(m_server->Url(QStringLiteral("index.htm")), &error), qPrintable(error));
    QCOMPARE(m_browser->Evaluate(QStringLiteral("document.title"), &error), QJsonValue(QStringLiteral("Start")));
    // fetch gives a promise, and the expected 404 shows Evaluate hands back its settled value.
    QCOMPARE(m_browser->Evaluate(QStringLiteral("fetch('missing.htm').then(r => r.status)"), &error), QJsonValue(404));
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // The click only starts the navigation, so the next step polls until the second page's title
    // appears.
    m_browser->Evaluate(QStringLiteral("document.getElementById('go').click()"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(m_browser->WaitFor(QStringLiteral("document.title == 'Second'"), WaitMs, &error), qPrintable(error));
    QCOMPARE(m_browser->Evaluate(QStringLiteral("document.getElementById('out').textContent"), &error),
             QJsonValue(QStringLiteral("rose|2")));
    // The GET form put its field into the query string.
    QCOMPARE(m_browser->CurrentUrl(), m_server->Url(QStringLiteral("second.htm?qty=3")).toString());

    QJsonObject cart;
    for (const QJsonValue& cookie : m_browser->Cookies())
        if (cookie[u"name"].toString() == u"cart")
            cart = cookie.toObject();
    // The cookie is stored encoded, while second.htm showed it decoded.
    QCOMPARE(cart[u"value"].toString(), QStringLiteral("rose%7C2"));
    QCOMPARE(cart[u"path"].toString(), QStringLiteral("/"));
    // The errors cover everything since the browser started, so this also holds for both pages
    // loaded here.
    QVERIFY2(m_browser->ScriptErrors().isEmpty(), qPrintable(m_browser->ScriptErrors().join(u'\n')));
}

void tst_BrowserHarness::postedFormIsRecorded()
{
    QString error;
    QVERIFY2(m_browser->Navigate(m_server->Url(QStringLiteral("post.htm")), &error), qPrintable(error));
    // Cleared after post.htm has loaded, so only requests caused by the submit remain.
    m_server->ClearRequests();
    m_browser->Evaluate(QStringLiteral("document.getElementById('f').submit()"), &error);
    QVERIFY2(m_browser->WaitFor(QStringLiteral("location.pathname == '/order.cgi'"), WaitMs, &error), qPrintable(error));
    // The body of the page the server sent back for the POST.
    QCOMPARE(m_browser->Evaluate(QStringLiteral("document.body.textContent"), &error), QJsonValue(QStringLiteral("Received")));

    QList<TLoopbackWebServer::Request> posts;
    // Only POSTs are counted, so any GET during the submit does not change the count.
    for (const TLoopbackWebServer::Request& r : m_server->Requests())
        if (r.method == "POST")
            posts.append(r);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts[0].path, QByteArray("/order.cgi"));
    QCOMPARE(posts[0].Header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // Form encoding turns the space into +, & into %26 and + into %2B.
    QCOMPARE(posts[0].body, QByteArray("name=Ann+Lee&note=a%26b%2Bc"));
    // FormField hands back the decoded values of the same body.
    QCOMPARE(posts[0].FormField(QStringLiteral("name")), QStringLiteral("Ann Lee"));
    QCOMPARE(posts[0].FormField(QStringLiteral("note")), QStringLiteral("a&b+c"));
}

void tst_BrowserHarness::scriptErrorsAreReported_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("expected");
    QTest::newRow("thrown") << QStringLiteral("thrown.htm")
                            << QStringLiteral("Error: broken on purpose (%1:2)").arg(m_server->Url(QStringLiteral("thrown.htm")).toString());
    QTest::newRow("console") << QStringLiteral("console.htm") << QStringLiteral("console.error: cart is empty");
}

void tst_BrowserHarness::scriptErrorsAreReported()
{
    QFETCH(QString, page);
    QFETCH(QString, expected);

    // The browser is shared, so earlier errors are dropped first and each page must add exactly
    // one.
    m_browser->ClearScriptErrors();
    QString error;
    QVERIFY2(m_browser->Navigate(m_server->Url(page), &error), qPrintable(error));
    const QStringList errors = m_browser->ScriptErrors();
    QCOMPARE(errors.size(), 1);
    // endsWith allows text before the expected part of the message.
    QVERIFY2(errors[0].endsWith(expected), qPrintable(errors[0]));
}

void tst_BrowserHarness::dialogsAreAccepted()
{
    QString error;
    QVERIFY2(m_browser->Navigate(m_server->Url(QStringLiteral("confirm.htm")), &error), qPrintable(error));
    // The text shows confirm() returned true, i.e. the dialog was accepted.
    QCOMPARE(m_browser->Evaluate(QStringLiteral("document.getElementById('out').textContent"), &error),
             QJsonValue(QStringLiteral("emptied")));
    // The only page with a dialog, so the list holds exactly this entry, its kind and message.
    QCOMPARE(m_browser->Dialogs(), QStringList{QStringLiteral("confirm: Empty the cart?")});
}

QTEST_GUILESS_MAIN(tst_BrowserHarness)
#include "tst_BrowserHarness.moc"
