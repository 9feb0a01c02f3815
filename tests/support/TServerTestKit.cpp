/*
 * Drives a server under test from outside the process. TServerProcess starts the server binary,
 * waits for the lines it prints once it listens, and stops or kills it. THttpsTestClient and
 * PlainHttpGet are blocking clients on Boost.Beast: each step runs one asynchronous operation to
 * its end on a private io_context. TTricklers keeps TLS connections sending a request a byte at a
 * time on a thread of its own, and counts the ones the server cuts. TTrialShop fills a store and
 * builds the checkout's form posts, which CheckoutsUnderKills sends from several threads while it
 * kills and restarts the server.
 */
#include "TServerTestKit.h"

#include "TPasswordHash.h"
#include "TServerRequest.h"
#include "TSqliteServerStore.h"

#include <QFile>
#include <QRandomGenerator>
#include <QUrl>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <csignal>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// ---------------------------------------------------------------- the process

TServerProcess::TServerProcess(QString program)
    : m_program(std::move(program))
{
}

// Kill returns at once when the process is not running, so destroying a stopped or never-started
// object does nothing more.
TServerProcess::~TServerProcess()
{
    Kill();
}

bool TServerProcess::Start(const QStringList& arguments, int errorLines)
{
    // Cleared first so that a restart on the same object, as CheckoutsUnderKills does, never
    // reports the previous run's output, address or authority.
    m_out.clear();
    m_err.clear();
    m_host.clear();
    m_authority.clear();
    m_process.setProgram(m_program);
    m_process.setArguments(arguments);
    // With --try the error output goes to server.log in m_logFolder, appended so that the log of
    // every restart stays in one file, and readiness is read from standard output. Otherwise
    // readiness is counted on the error pipe.
    const bool trial = arguments.contains(QStringLiteral("--try"));
    if (trial)
        m_process.setStandardErrorFile(m_logFolder.filePath(QStringLiteral("server.log")), QIODevice::Append);
    else
        m_process.setStandardErrorFile(QString());
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return false;
    QElapsedTimer timer;
    timer.start();
    // Polls in 100 ms steps for at most 30 s, and stops early if the process ends. The test runs
    // before each read, so lines that are already collected end the wait at once.
    while (timer.elapsed() < 30000 && m_process.state() == QProcess::Running) {
        if (trial ? m_out.count('\n') >= 2 : m_err.count('\n') >= errorLines)
            break;
        m_process.waitForReadyRead(100);
        m_out += m_process.readAllStandardOutput();
        m_err += m_process.readAllStandardError();
    }
    if (trial) {
        const QStringList lines = QString::fromUtf8(m_out).split(u'\n', Qt::SkipEmptyParts);
        if (lines.size() < 2)
            return false;
        m_host = lines.at(0).section(QStringLiteral("https://"), 1);
        m_authority = lines.at(1).section(QStringLiteral("authority: "), 1);
        // Only the address decides success; an empty authority still counts as started.
        return !m_host.isEmpty();
    }
    // False when the timeout or the process's exit came before `errorLines` newlines arrived on
    // the error output.
    return m_err.count('\n') >= errorLines;
}

QStringList TServerProcess::ErrorLines()
{
    // The trial log is read whole from the file, so it also holds the lines of earlier runs that
    // were appended to it.
    if (m_process.arguments().contains(QStringLiteral("--try"))) {
        QFile log(m_logFolder.filePath(QStringLiteral("server.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }
    // Drains what is left on the pipe first, so the lines are complete up to now and not only up
    // to the end of Start.
    m_err += m_process.readAllStandardError();
    return QString::fromUtf8(m_err).split(u'\n', Qt::SkipEmptyParts);
}

void TServerProcess::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // On Unix terminate sends SIGTERM. The server gets 20 s to end before SIGKILL.
    m_process.terminate();
    if (!m_process.waitForFinished(20000))
        Kill();
}

void TServerProcess::Kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waits so that the process has ended when this returns, before a caller starts it again.
    m_process.waitForFinished(20000);
}

long TServerProcess::PeakKilobytes() const
{
    // Linux-only. When the process is not running the status file does not open and the result is
    // -1.
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// ---------------------------------------------------------------- the client

namespace {

// Runs the asynchronous operation `start` to its end on `io` and returns
// its error; the stream's own deadline bounds it.
template<class Start>
error_code RunToEnd(asio::io_context& io, Start&& start)
{
    // Starts as would_block, so if run() returns without the handler running, the caller still
    // sees an error and not success.
    error_code result = asio::error::would_block;
    start([&result](const error_code& ec, auto&&...) { result = ec; });
    // run() returns when the context runs out of work and leaves it stopped; restart() lets the
    // same context run again for the next step.
    io.restart();
    io.run();
    return result;
}

// Takes numeric addresses only: no name is resolved. Any other text raises EClientError before any
// operation starts.
tcp::endpoint Endpoint(const QString& host, quint16 port)
{
    error_code ec;
    const asio::ip::address address = asio::ip::make_address(host.toStdString(), ec);
    if (ec)
        throw EClientError("not an address: " + host.toStdString());
    return tcp::endpoint(address, port);
}

// Opens an IPv4 socket. When `from` is given, it binds to that address with port 0, so the system
// picks the local port and the connection leaves from that address.
void OpenFrom(tcp::socket& socket, const QString& from)
{
    socket.open(tcp::v4());
    if (from.isEmpty())
        return;
    error_code ec;
    socket.bind(tcp::endpoint(asio::ip::make_address(from.toStdString()), 0), ec);
    if (ec)
        throw EClientError("cannot connect from " + from.toStdString() + ": " + ec.message());
}

} // namespace

class THttpsTestClient::Impl
{
public:
    Impl(const QString& caFile, std::chrono::milliseconds limit)
        : ssl(ssl::context::tls_client)
        , deadline(limit)
    {
        // The handshake fails unless the server's certificate chains to the one authority in
        // caFile.
        ssl.set_verify_mode(ssl::verify_peer);
        ssl.load_verify_file(QFile::encodeName(caFile).toStdString());
    }

    void Fail(const std::string& what, const error_code& ec)
    {
        // The stream is dropped before throwing, so IsOpen turns false and the caller knows to
        // call Connect again; CheckoutsUnderKills relies on this.
        stream.reset();
        throw EClientError(what + ": " + ec.message());
    }

    THttpsTestClient::TAnswer Exchange(http::request<http::string_body>& request)
    {
        if (!stream)
            throw EClientError("not connected");
        // The Host header is the "host:port" that Connect stored. prepare_payload sets
        // Content-Length from the body.
        request.set(http::field::host, host);
        request.prepare_payload();
        // This one deadline covers both the write and the read below, so a whole exchange must
        // finish within it.
        beast::get_lowest_layer(*stream).expires_after(deadline);
        error_code ec = RunToEnd(io, [&](auto done) { http::async_write(*stream, request, done); });
        if (ec)
            Fail("sending", ec);
        http::response_parser<http::string_body> parser;
        // Raises the parser's body limit to 64 MiB; a longer reply fails the read with an error.
        parser.body_limit(64 * 1024 * 1024);
        ec = RunToEnd(io, [&](auto done) { http::async_read(*stream, buffer, parser, done); });
        if (ec)
            Fail("reading the reply", ec);
        const auto& response = parser.get();
        THttpsTestClient::TAnswer answer;
        answer.status = response.result_int();
        answer.location = QByteArray::fromStdString(std::string(response[http::field::location]));
        answer.body = QByteArray::fromStdString(response.body());
        // When the server will close the connection, the stream is dropped. The next Exchange then
        // throws "not connected" until Connect is called again.
        if (!response.keep_alive())
            stream.reset();
        return answer;
    }

    asio::io_context io;
    ssl::context ssl;
    std::chrono::milliseconds deadline;
    // Empty means closed. Connect fills it, and Fail, Close and a reply without keep-alive empty
    // it.
    std::optional<beast::ssl_stream<beast::tcp_stream>> stream;
    // Holds bytes read past one reply, so they are kept between exchanges on one connection.
    beast::flat_buffer buffer;
    std::string host;
};

THttpsTestClient::THttpsTestClient(const QString& caFile, std::chrono::milliseconds deadline)
    : d(std::make_unique<Impl>(caFile, deadline))
{
}

THttpsTestClient::~THttpsTestClient() = default;

void THttpsTestClient::Connect(const QString& host, quint16 port, const QString& from)
{
    // Drops any earlier connection and the bytes left in its buffer, so nothing from the old
    // connection is parsed as a reply on the new one.
    d->stream.reset();
    d->buffer.clear();
    d->host = host.toStdString() + ':' + std::to_string(port);
    d->stream.emplace(d->io, d->ssl);
    tcp::socket& socket = beast::get_lowest_layer(*d->stream).socket();
    OpenFrom(socket, from);
    // One deadline covers both the connect and the TLS handshake, since it is not set again in
    // between.
    beast::get_lowest_layer(*d->stream).expires_after(d->deadline);
    error_code ec = RunToEnd(d->io, [&](auto done) { beast::get_lowest_layer(*d->stream).async_connect(Endpoint(host, port), done); });
    if (ec)
        d->Fail("connecting", ec);
    // Turns off Nagle's delay so that small requests go out at once. A failure here is ignored.
    socket.set_option(tcp::no_delay(true), ec);
    ec = RunToEnd(d->io, [&](auto done) { d->stream->async_handshake(ssl::stream_base::client, done); });
    if (ec)
        d->Fail("TLS handshake", ec);
}

bool THttpsTestClient::IsOpen() const
{
    return d->stream.has_value();
}

void THttpsTestClient::Close()
{
    d->stream.reset();
}

THttpsTestClient::TAnswer THttpsTestClient::Get(const QByteArray& target)
{
    // The 11 is HTTP/1.1.
    http::request<http::string_body> request(http::verb::get, target.toStdString(), 11);
    return d->Exchange(request);
}

THttpsTestClient::TAnswer THttpsTestClient::Post(const QByteArray& target, const QByteArray& form)
{
    http::request<http::string_body> request(http::verb::post, target.toStdString(), 11);
    // The caller passes `form` already percent-encoded, as Form builds it.
    request.set(http::field::content_type, "application/x-www-form-urlencoded");
    request.body() = form.toStdString();
    return d->Exchange(request);
}

THttpsTestClient::TAnswer PlainHttpGet(quint16 port, const QByteArray& target, const QByteArray& host, const QByteArray& method)
{
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.expires_after(std::chrono::seconds(10));
    error_code ec = RunToEnd(io, [&](auto done) { stream.async_connect(Endpoint(QStringLiteral("127.0.0.1"), port), done); });
    if (ec)
        throw EClientError("connecting: " + ec.message());
    http::request<http::empty_body> request(http::string_to_verb(method.toStdString()), target.toStdString(), 11);
    // An empty host leaves the Host header out of the request entirely.
    if (!host.isEmpty())
        request.set(http::field::host, host.toStdString());
    // Sends "Connection: close", so the connection serves this one request only.
    request.keep_alive(false);
    ec = RunToEnd(io, [&](auto done) { http::async_write(stream, request, done); });
    if (ec)
        throw EClientError("sending: " + ec.message());
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // A HEAD reply carries no body even when it states a length. Without skip the read would wait
    // for body bytes that never come.
    if (method == "HEAD")
        parser.skip(true);
    ec = RunToEnd(io, [&](auto done) { http::async_read(stream, buffer, parser, done); });
    if (ec)
        throw EClientError("reading the reply: " + ec.message());
    THttpsTestClient::TAnswer answer;
    answer.status = parser.get().result_int();
    answer.location = QByteArray::fromStdString(std::string(parser.get()[http::field::location]));
    answer.body = QByteArray::fromStdString(parser.get().body());
    return answer;
}

// ---------------------------------------------------------------- the tricklers

namespace {

// After this prefix Send writes 'a' forever, so the header value and the request never end.
const std::string TrickledRequest = "POST /Vadurizavozud/GetOrderInfoFwd.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";

} // namespace

class TTricklers::Impl
{
public:
    // Each trickler owns at most one connection at a time. `generation` tells the callbacks of the
    // current connection from those of connections already given up, and the shared_ptr held by
    // each callback keeps the trickler alive while it waits.
    struct TTrickler : std::enable_shared_from_this<TTrickler>
    {
        TTrickler(Impl& owner, int index)
            : owner(owner)
            , index(index)
            , timer(owner.io)
        {
        }

        // Replaces any previous stream and bumps the generation, then runs connect, handshake, and
        // then reading and sending at once. Any failure before the handshake goes back to Again
        // and is not counted as a cut.
        void Open()
        {
            // Set by Stop, so no new connection starts while the kit shuts down.
            if (owner.stopping)
                return;
            stream.emplace(owner.io, owner.ssl);
            ++generation;
            sent = 0;
            handshaken = false;
            tcp::socket& socket = beast::get_lowest_layer(*stream).socket();
            try {
                OpenFrom(socket, owner.spread ? QStringLiteral("127.0.1.%1").arg(1 + index / 4) : QString());
            } catch (const EClientError&) {
                return Again();
            }
            beast::get_lowest_layer(*stream).async_connect(Endpoint(QStringLiteral("127.0.0.1"), owner.port),
                                                           [self = shared_from_this(), g = generation](const error_code& ec) {
                                                               if (g != self->generation)
                                                                   return;
                                                               if (ec)
                                                                   return self->Again();
                                                               self->stream->async_handshake(ssl::stream_base::client, [self, g](const error_code& ec) {
                                                                   if (g != self->generation)
                                                                       return;
                                                                   if (ec)
                                                                       return self->Again();
                                                                   self->handshaken = true;
                                                                   // Counted only after the handshake, so Trickling()
                                                                   // reports only connections that are sending.
                                                                   ++self->owner.trickling;
                                                                   self->Listen();
                                                                   self->Send();
                                                               });
                                                           });
        }

        // The server says nothing to a request it has not read: anything
        // that ends this read is the connection being cut.
        void Listen()
        {
            // Whatever the server sends is read into scratch and dropped. Any error, including end
            // of stream, counts as a cut.
            stream->async_read_some(asio::buffer(scratch), [self = shared_from_this(), g = generation](const error_code& ec, std::size_t) {
                if (g != self->generation)
                    return;
                if (!ec)
                    return self->Listen();
                self->Cut();
            });
        }

        void Send()
        {
            // Stops the chain of writes once Cut has run or no stream exists.
            if (!stream || !handshaken)
                return;
            const char byte = sent < TrickledRequest.size() ? TrickledRequest[sent] : 'a';
            ++sent;
            // The byte is kept in the member `one`, because the buffer must stay valid until the
            // asynchronous write ends.
            one = byte;
            asio::async_write(*stream, asio::buffer(&one, 1), [self = shared_from_this(), g = generation](const error_code& ec, std::size_t) {
                if (g != self->generation)
                    return;
                if (ec)
                    return self->Cut();
                // The next byte follows `interval` after the last write ended; with the default
                // 2000 ms the prefix alone takes several minutes.
                self->timer.expires_after(self->owner.interval);
                self->timer.async_wait([self, g](const error_code& ec) {
                    if (!ec && g == self->generation)
                        self->Send();
                });
            });
        }

        void Cut()
        {
            // Both the read and the write can fail for one connection. The handshaken guard makes
            // sure only the first failure is counted and reconnected.
            if (!handshaken)
                return;
            handshaken = false;
            --owner.trickling;
            ++owner.cut;
            error_code ignored;
            timer.cancel();
            beast::get_lowest_layer(*stream).socket().close(ignored);
            // Bumped before Again, so that callbacks still pending on the closed socket return
            // without acting.
            ++generation;
            Again();
        }

        void Again()
        {
            // Setting a new expiry cancels any wait still pending on the timer, and reconnects are
            // spaced 200 ms apart.
            timer.expires_after(std::chrono::milliseconds(200));
            timer.async_wait([self = shared_from_this()](const error_code& ec) {
                if (!ec)
                    self->Open();
            });
        }

        Impl& owner;
        int index;
        asio::steady_timer timer;
        std::optional<beast::ssl_stream<beast::tcp_stream>> stream;
        std::size_t sent = 0;
        int generation = 0; // callbacks of a connection given up do nothing
        bool handshaken = false;
        char one = 0;
        char scratch[256];
    };

    // Every trickler handler runs on the one thread that runs this context, so only the counters
    // and the stop flag read from other threads are atomic.
    asio::io_context io;
    ssl::context ssl{ssl::context::tls_client};
    quint16 port = 0;
    int count = 0;
    std::chrono::milliseconds interval{2000};
    bool spread = false;
    std::atomic<bool> stopping{false};
    std::atomic<int> trickling{0};
    std::atomic<int> cut{0};
    std::vector<std::shared_ptr<TTrickler>> tricklers;
    // Keeps run() from returning for lack of work until Stop resets it.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::thread thread;
};

TTricklers::TTricklers(const QString& caFile, quint16 port, int count, std::chrono::milliseconds interval, bool spread)
    : d(std::make_unique<Impl>())
{
    // The tricklers verify the server's certificate against the same authority as the test client.
    d->ssl.set_verify_mode(ssl::verify_peer);
    d->ssl.load_verify_file(QFile::encodeName(caFile).toStdString());
    d->port = port;
    d->count = count;
    d->interval = interval;
    d->spread = spread;
}

TTricklers::~TTricklers()
{
    Stop();
}

void TTricklers::Start()
{
    d->work.emplace(d->io.get_executor());
    for (int i = 0; i < d->count; ++i) {
        d->tricklers.push_back(std::make_shared<Impl::TTrickler>(*d, i));
        // Each Open is posted rather than called, so all the work runs on the worker thread
        // started below.
        asio::post(d->io, [t = d->tricklers.back()] { t->Open(); });
    }
    d->thread = std::thread([this] { d->io.run(); });
}

void TTricklers::Stop()
{
    // A second Stop, or one without Start, finds the thread not joinable and does nothing.
    if (!d->thread.joinable())
        return;
    d->stopping = true;
    d->work.reset();
    // stop() makes run() return without finishing the handlers still pending, so Stop does not
    // wait for the connections to close.
    d->io.stop();
    d->thread.join();
    d->tricklers.clear();
}

int TTricklers::Trickling() const
{
    return d->trickling;
}

int TTricklers::Cut() const
{
    return d->cut;
}

// ---------------------------------------------------------------- the shop

namespace {

// Joins percent-encoded name=value pairs with '&', keeping their order and any repeated names. For
// example, {"a","b c"},{"d","&"} gives "a=b%20c&d=%26".
QByteArray Form(const QList<QPair<QString, QString>>& fields)
{
    QByteArray body;
    for (const auto& [n, v] : fields)
        body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(n) + '=' + QUrl::toPercentEncoding(v);
    return body;
}

struct TShopProduct
{
    const char* id;
    const char* code;
    const char* name;
    const char* price;
};

// The second code holds double quotes, which CartForm sends escaped as &quot;.
const TShopProduct Products[] = {{"11", "RR-12", "Red Roses", "10"},
                                 {"12", "GC \"01\"", "Greeting Card", "4.5"},
                                 {"13", "TL-7", "Tulips", "7.25"}};

} // namespace

quint32 TTrialShop::Prepare(const QString& storeFile)
{
    TSqliteServerStore store(storeFile);
    // The password is hashed at the minimal cost, so logins in a test stay cheap.
    const quint32 id = store.AddAccount(std::nullopt, UserName, TPasswordHash::Make(Password, TPasswordHash::Cost::Minimal));
    auto save = [&](const char* kind, const QList<QPair<QString, QString>>& fields) {
        store.SaveSettings(id, QLatin1String(kind), TFormFields(fields).Encoded());
    };
    save("Settings", {{"MerchantName", "Fern & Frond"}, {"AcceptLocal", "true"}, {"AcceptInterstate", "true"}, {"AcceptInternational", "false"}});
    save("Freight", {{"FreightMode", "2"}, {"InitialLocalFreight", "5"}, {"InitialInterstateFreight", "8"}, {"InitialInternationalFreight", "20"}});
    save("Promotions", {{"PromotionID", "1"}, {"PromotionType", "1"}, {"Active", "false"}});
    // Two workflow records go into one group as a single list, each repeating the same field
    // names; the list keeps the order in which the records are written.
    save("Workflow", {{"WorkflowID", "1"}, {"Name", ""}, {"Description", ""}, {"Action", "3"}, {"Subject", ""},
                      {"Message", "Thank you for shopping with Fern & Frond."}, {"Who", "0"}, {"WhoEmail", ""}, {"WebPage", ""}, {"Mode", "0"},
                      {"WorkflowID", "2"}, {"Name", ""}, {"Description", ""}, {"Action", "1"}, {"Subject", "Your order from Fern & Frond"},
                      {"Message", "We are tying your flowers now."}, {"Who", "0"}, {"WhoEmail", ""}, {"WebPage", ""}, {"Mode", "0"}});
    // Enables the two payment methods that OrderForm alternates between.
    save("ShoppingCart", {{"PaymentMethod", "4"}, {"PaymentMethod", "10"}});
    save("Tax", {{"TaxFreightDomestic", "0"}, {"TaxFreightInternational", "0"}});
    QList<QPair<QString, QString>> catalogue;
    for (const TShopProduct& p : Products)
        catalogue += {{"ProductID", p.id}, {"ProductCode", p.code}, {"ProductName", p.name}, {"UnitPrice", p.price},
                      {"DomesticTax", "0.1"}, {"InternationalTax", "0"}, {"Weight", "1"}};
    save("Catalogue", catalogue);
    return id;
}

QByteArray TTrialShop::CartForm(quint32 merchantId, int n)
{
    QList<QPair<QString, QString>> fields;
    // Gives one to three lines, and row r takes product (n + r) % 3. For n = 4 there are two
    // lines: Greeting Card with quantity 1, then Tulips with quantity 2.
    const int lines = 1 + n % 3;
    for (int r = 0; r < lines; ++r) {
        const TShopProduct& p = Products[(n + r) % 3];
        const QString i = QString::number(r);
        fields += {{"quantity" + i, QString::number(1 + (n + r) % 4)}, {"prodname" + i, p.name},
                   {"prodcode" + i, QString::fromUtf8(p.code).replace(u'"', QStringLiteral("&quot;"))},
                   {"unitprice" + i, p.price}, {"productid" + i, p.id}, {"customfields" + i, QStringLiteral("Card: for cart %1").arg(n)}};
    }
    fields += {{"ProductCount", QString::number(lines)}, {"MerchantID", QString::number(merchantId)}, {"Version", "aotAdz278"}};
    return Form(fields);
}

QByteArray TTrialShop::OrderForm(const QString& key, int n)
{
    // Odd n sends Geography 1 with PaymentMethod 4, and even n sends Geography 2 with
    // PaymentMethod 10. The street number cycles from 1 to 200.
    return Form({{"key", key},
                 {"CustomerName", QStringLiteral("Shopper %1").arg(n)},
                 {"CustomerEmail", QStringLiteral("shopper%1@example.net").arg(n)},
                 {"Address1", QStringLiteral("%1 Wattle Row").arg(1 + n % 200)},
                 {"City", "Tolvane"},
                 {"Country", "Australia"},
                 {"Geography", n % 2 ? "1" : "2"},
                 {"PaymentMethod", n % 2 ? "4" : "10"}});
}

QByteArray TTrialShop::OrderPageForm(quint32 merchantId, quint32 orderNumber)
{
    QList<QPair<QString, QString>> fields{{"Merchantid", QString::number(merchantId)}, {"username", UserName}, {"password", Password},
                                          {"Version", "aotAdz278"}, {"LanguageID", "3081"}};
    // An order number of 0 leaves the orderid field out.
    if (orderNumber)
        fields.append({"orderid", QString::number(orderNumber)});
    return Form(fields);
}

QString TTrialShop::KeyOf(const QByteArray& location)
{
    const qsizetype at = location.indexOf("key=");
    // Takes everything after the first "key=", including any later parameters. For example,
    // "Checkout.asp?key=ab12" gives "ab12".
    return at < 0 ? QString() : QString::fromUtf8(location.mid(at + 4));
}

// ---------------------------------------------------------------- under kills

TKillRun CheckoutsUnderKills(TServerProcess& server, const QString& folder, quint32 merchantId, int checkouts, int kills, int clients,
                             quint32 seed)
{
    TKillRun run;
    // The authority is the CA file that the trial server printed at its start, passed to each
    // client as its caFile.
    const QString authority = server.Authority();
    const quint16 port = server.Port();
    std::atomic<int> next{0};
    std::atomic<int> answered{0};
    std::atomic<int> retries{0};
    std::atomic<bool> giveUp{false};
    std::mutex keysMutex;
    QString failure;

    auto client = [&] {
        // Each thread has its own client and connection. The atomic `next` hands out each checkout
        // number n to exactly one thread.
        THttpsTestClient http(authority, std::chrono::seconds(20));
        // A step repeated until the server answers it with a redirect.
        auto answer = [&](const QByteArray& target, const QByteArray& form) -> QByteArray {
            // A lost connection counts as a retry and repeats the step after 10 ms, reconnecting
            // because Fail closed the client. Any answer that is not a 303 ends the run for every
            // thread through giveUp.
            for (int attempt = 0; !giveUp; ++attempt) {
                try {
                    if (!http.IsOpen())
                        http.Connect(QStringLiteral("127.0.0.1"), port);
                    const THttpsTestClient::TAnswer a = http.Post(target, form);
                    if (a.status == 303)
                        return a.location;
                    std::lock_guard lock(keysMutex);
                    failure = QStringLiteral("%1 answered %2: %3").arg(QString::fromUtf8(target)).arg(a.status).arg(QString::fromUtf8(a.body.left(300)));
                    giveUp = true;
                } catch (const EClientError&) {
                    ++retries;
                    // After about 3000 failed attempts, so at least 30 s of sleeping, the server
                    // is taken as gone for good.
                    if (attempt > 3000) {
                        std::lock_guard lock(keysMutex);
                        failure = QStringLiteral("the server did not come back");
                        giveUp = true;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
            return QByteArray();
        };
        for (int n = next++; n < checkouts && !giveUp; n = next++) {
            const QString key = TTrialShop::KeyOf(answer("/Vadurizavozud/GetOrderInfoFwd.asp", TTrialShop::CartForm(merchantId, n)));
            // An empty key means the run is being given up, so this thread stops.
            if (key.isEmpty())
                return;
            if (answer("/Vadurizavozud/PlaceOrder.asp", TTrialShop::OrderForm(key, n)).isEmpty())
                return;
            // keysMutex also guards `failure`, which several threads may set.
            std::lock_guard lock(keysMutex);
            run.answeredKeys.append(key);
            ++answered;
        }
    };

    QRandomGenerator random(seed);
    QList<int> killAt;
    for (int k = 0; k < kills; ++k)
        killAt.append(int(checkouts * (0.05 + 0.9 * random.generateDouble())));
    // Sorted, so the first entry is always the next threshold. Points that are equal fire on
    // successive passes of the loop.
    std::sort(killAt.begin(), killAt.end());

    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back(client);
    // The restart uses the same folder and port, so the clients reconnect to the address they
    // already know.
    const QStringList restart{QStringLiteral("--try"), folder, QStringLiteral("--port"), QString::number(port)};
    while (answered < checkouts && !giveUp) {
        if (server.Process().state() != QProcess::Running) {
            std::lock_guard lock(keysMutex);
            failure = QStringLiteral("the server ended by itself: %1").arg(server.ErrorLines().join(u' '));
            giveUp = true;
            break;
        }
        if (!killAt.isEmpty() && answered >= killAt.first()) {
            killAt.removeFirst();
            // Somewhere inside a request, not at the count's boundary.
            std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(20000)));
            server.Kill();
            ++run.kills;
            // Start blocks until the new server prints its address; meanwhile the clients keep
            // retrying.
            if (!server.Start(restart)) {
                std::lock_guard lock(keysMutex);
                failure = QStringLiteral("the server did not start again: %1").arg(server.ErrorLines().join(u' '));
                giveUp = true;
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Every client leaves its loop once giveUp is set or the checkout numbers run out, so these
    // joins end.
    for (std::thread& t : threads)
        t.join();
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.retries = retries;
    run.failure = failure;
    return run;
}
