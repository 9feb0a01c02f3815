/*
 * Accepts TCP connections on up to three acceptors that share one io_context, which several
 * network threads run. HTTPS connections go through TSession, which does the handshake, reads the
 * header and body, answers, writes and repeats while the client keeps the connection alive; admin
 * and redirect connections go through TPlainSession. Each parsed request is copied into a
 * TServerRequest and answered on the worker pool, and the reply is posted back to the connection's
 * strand to be written. Impl holds the shared state: connection counts under countMutex, a TLS
 * context that can be swapped under contextMutex, and the metrics. The Listen calls must bind
 * before Run starts the accept loops, and Run blocks until Shutdown stops io.
 */
#include "THttpsListener.h"

#include "TPlainHttpPages.h"
#include "TSecureServerHandler.h"
#include "TServerMetrics.h"

#include <QFile>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
using Clock = std::chrono::steady_clock;

namespace {

// Returns fractional seconds for the metrics, e.g. 1500 ms elapsed gives 1.5.
double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The request as the handler reads it, from what Beast parsed.
template<class Message>
TServerRequest MakeRequest(const Message& message, const std::string& peer)
{
    // The target is split at its first '?': "/a/b?x=1" gives path "/a/b" and query "x=1"; with no
    // '?', find returns npos, substr(0, npos) keeps the whole target, and the query stays empty.
    TServerRequest request;
    const std::string target(message.target());
    const std::size_t question = target.find('?');
    request.method = QByteArray::fromStdString(std::string(message.method_string()));
    request.path = QByteArray::fromStdString(target.substr(0, question));
    request.query = question == std::string::npos ? QByteArray() : QByteArray::fromStdString(target.substr(question + 1));
    // Header fields are kept in arrival order as name/value pairs, repeated names included.
    for (const auto& field : message)
        request.headers.append({QByteArray::fromStdString(std::string(field.name_string())), QByteArray::fromStdString(std::string(field.value()))});
    request.body = QByteArray::fromStdString(message.body());
    request.peer = QString::fromStdString(peer);
    return request;
}

std::shared_ptr<http::response<http::string_body>> MakeResponse(const TServerReply& reply, bool keepAlive, bool head)
{
    // 11 is HTTP/1.1 in Beast's numbering.
    auto response = std::make_shared<http::response<http::string_body>>(http::status(reply.status), 11);
    response->set(http::field::server, "Quorvis secure server");
    response->set(http::field::content_type, reply.contentType.toStdString());
    // Every reply, checkout pages included, is marked so that no cache keeps a copy.
    response->set(http::field::cache_control, "no-store");
    if (!reply.location.isEmpty())
        response->set(http::field::location, reply.location.toStdString());
    response->body() = reply.body.toStdString();
    response->keep_alive(keepAlive);
    // prepare_payload sets Content-Length from the full body before a HEAD body is cleared, so a
    // HEAD answer announces the length a GET would get.
    response->prepare_payload();
    if (head)
        response->body().clear();
    return response;
}

} // namespace

class THttpsListener::Impl
{
public:
    Impl(TSecureServerHandler& h, const QString& certificate, const QString& key, Limits l)
        : handler(h)
        , limits(l)
        , certificateFile(certificate)
        , keyFile(key)
        , threads(l.threads > 0 ? l.threads : std::max(2, int(std::thread::hardware_concurrency())))
        , context(MakeContext())
        , io(threads)
        , acceptor(io)
        , adminAcceptor(io)
        , redirectAcceptor(io)
        , signalSet(io, SIGINT, SIGTERM, SIGHUP)
        , workers(std::size_t(l.workers > 0 ? l.workers : 4))
    {
    }

    // io stops first so no network handler runs, then the workers are stopped and joined so no
    // Handle call is still posting back to a connection; only then are the members destroyed.
    ~Impl()
    {
        io.stop();
        workers.stop();
        workers.join();
    }

    // Builds a fresh server context that allows TLS 1.2 and later only. It relies on
    // certificateFile and keyFile being declared before context, since the constructor calls it
    // from the initializer list; a bad file therefore makes construction throw.
    std::shared_ptr<ssl::context> MakeContext() const
    {
        auto made = std::make_shared<ssl::context>(ssl::context::tls_server);
        made->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3
                          | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
        error_code ec;
        made->use_certificate_chain_file(QFile::encodeName(certificateFile).toStdString(), ec);
        if (ec)
            throw std::runtime_error("cannot read the certificate " + certificateFile.toStdString() + ": " + ec.message());
        made->use_private_key_file(QFile::encodeName(keyFile).toStdString(), ssl::context::pem, ec);
        if (ec)
            throw std::runtime_error("cannot read the key " + keyFile.toStdString() + ": " + ec.message());
        return made;
    }

    std::shared_ptr<ssl::context> Context()
    {
        // The pointer is copied under the lock, so a session keeps the context it started with
        // even after Reload swaps in another.
        std::lock_guard lock(contextMutex);
        return context;
    }

    void Reload()
    {
        // The new context is built outside the lock: a read failure throws before context changes,
        // so the old one stays, and handshakes wait only for the pointer swap.
        auto fresh = MakeContext();
        std::lock_guard lock(contextMutex);
        context = std::move(fresh);
    }

    // Counts the connection in, or refuses it when a cap is reached.
    bool Admit(const std::string& address)
    {
        std::lock_guard lock(countMutex);
        // operator[] inserts a zero entry for a new address; when that address is refused the
        // entry is erased again, so refused clients do not pile up in the map. With maxPerAddress
        // 128, the 129th connection from one address is refused.
        int& mine = perAddress[address];
        if (total >= limits.maxConnections || mine >= limits.maxPerAddress) {
            if (mine == 0)
                perAddress.erase(address);
            return false;
        }
        ++total;
        ++mine;
        return true;
    }

    // Undoes one successful Admit, and erases the address once its count reaches zero, so the map
    // holds only addresses with open connections.
    void Release(const std::string& address)
    {
        std::lock_guard lock(countMutex);
        --total;
        auto it = perAddress.find(address);
        if (it != perAddress.end() && --it->second <= 0)
            perAddress.erase(it);
    }

    enum class Kind { Https, Admin, Redirect };
    void Accept(tcp::acceptor& on, Kind kind);
    quint16 Bind(tcp::acceptor& on, const QString& address, quint16 port);

    void WaitForSignals()
    {
        // ec is set when Shutdown cancels the set, which ends the wait. SIGHUP reloads and
        // re-arms; SIGINT and SIGTERM shut down without re-arming.
        signalSet.async_wait([this](const error_code& ec, int signal) {
            if (ec)
                return;
            if (signal == SIGHUP) {
                try {
                    Reload();
                    std::fprintf(stderr, "quorvis-server: certificate and key read again\n");
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "quorvis-server: %s; keeping the certificate in use\n", e.what());
                }
                WaitForSignals();
                return;
            }
            Shutdown();
        });
    }

    void Shutdown()
    {
        // Closing the acceptors makes their pending accepts complete, and the handlers stop
        // looping because on.is_open() is false. Stopping io makes every run() return, so Run's
        // threads can be joined.
        error_code ignored;
        acceptor.close(ignored);
        adminAcceptor.close(ignored);
        redirectAcceptor.close(ignored);
        signalSet.cancel(ignored);
        io.stop();
    }

    TSecureServerHandler& handler;
    const Limits limits;
    const QString certificateFile;
    const QString keyFile;
    const int threads;
    // Set by Listen, or overridden by ListenRedirect; read by the redirect answers.
    quint16 httpsPort = 0;
    QString challengeFolder;

    // Declared before the context of the connections, so that connections
    // still waiting when it goes can count themselves out.
    mutable std::mutex countMutex;
    int total = 0;
    std::map<std::string, int> perAddress;
    TServerMetrics metrics;

    std::mutex contextMutex;
    std::shared_ptr<ssl::context> context;

    asio::io_context io;
    tcp::acceptor acceptor;
    tcp::acceptor adminAcceptor;
    tcp::acceptor redirectAcceptor;
    asio::signal_set signalSet;
    // After the network context: work still queued here holds connections
    // that must go before their sockets' context does.
    asio::thread_pool workers;
};

namespace {

// One client connection: handshake, then requests one after another while
// the client keeps the connection alive.
class TSession : public std::enable_shared_from_this<TSession>
{
public:
    // The ssl_stream refers to the context, so the session holds its own shared_ptr. m_context is
    // declared before m_stream, so it is built first and destroyed last.
    TSession(THttpsListener::Impl& server, tcp::socket&& socket, std::shared_ptr<ssl::context> context, std::string address)
        : m_server(server)
        , m_context(std::move(context))
        , m_stream(std::move(socket), *m_context)
        , m_address(std::move(address))
    {
        // Paired with ConnectionClosed and Release in the destructor, which runs when the last
        // handler holding the session finishes.
        m_server.metrics.ConnectionAccepted();
    }

    ~TSession()
    {
        m_server.metrics.ConnectionClosed();
        m_server.Release(m_address);
    }

    void Start()
    {
        // Dispatching onto the socket's strand makes every step of the session run one at a time.
        asio::dispatch(m_stream.get_executor(), [self = shared_from_this()] { self->Handshake(); });
    }

private:
    void Handshake()
    {
        const Clock::time_point start = Clock::now();
        // On a failed or timed-out handshake the handler just returns; the last shared_ptr drops,
        // and the destructor gives the slot back.
        beast::get_lowest_layer(m_stream).expires_after(m_server.limits.handshakeTimeout);
        m_stream.async_handshake(ssl::stream_base::server, [self = shared_from_this(), start](const error_code& ec) {
            if (ec) {
                if (ec == beast::error::timeout)
                    self->m_server.metrics.DeadlineReached();
                self->m_server.metrics.HandshakeFailed();
                return;
            }
            self->m_server.metrics.Handshake(SecondsSince(start));
            self->WaitForRequest(self->m_server.limits.requestTimeout);
        });
    }

    // A kept-alive connection may wait its idle time for the next request;
    // from that request's first byte, it has the request deadline.
    void WaitForRequest(std::chrono::milliseconds wait)
    {
        // Bytes already in m_buffer, such as a pipelined request read with the previous one, are
        // parsed at once without waiting on the socket.
        if (m_buffer.size() > 0)
            return ReadHeader();
        beast::get_lowest_layer(m_stream).expires_after(wait);
        // The wait is requestTimeout right after the handshake and idleTimeout after a reply.
        m_stream.async_read_some(m_buffer.prepare(16 * 1024), [self = shared_from_this()](const error_code& ec, std::size_t read) {
            if (ec)
                return self->Failed(ec);
            self->m_buffer.commit(read);
            self->ReadHeader();
        });
    }

    void ReadHeader()
    {
        // A Beast parser serves a single message, so each request gets a fresh one.
        m_parser.emplace();
        m_parser->header_limit(16 * 1024);
        // One deadline from the request's first byte to its last: a client
        // that trickles its headers or its body is cut off.
        beast::get_lowest_layer(m_stream).expires_after(m_server.limits.requestTimeout);
        http::async_read_header(m_stream, m_buffer, *m_parser, [self = shared_from_this()](const error_code& ec, std::size_t) {
            if (ec)
                return self->Failed(ec);
            self->HeaderRead();
        });
    }

    void HeaderRead()
    {
        const auto& header = m_parser->get();
        const std::string target(header.target());
        m_path = QByteArray::fromStdString(target.substr(0, target.find('?')));
        m_start = Clock::now();
        // A declared Content-Length above the route's limit is refused with 413 before any body is
        // read, and keepAlive false closes the connection after the reply. A chunked body is
        // caught instead by body_limit while it is read.
        const qint64 limit = TSecureServerHandler::BodyLimit(m_path);
        if (m_parser->content_length() && *m_parser->content_length() > quint64(limit))
            return Reply(TServerReply::Refused(QStringLiteral("The request is too large."), 413), false);
        m_parser->body_limit(quint64(limit));
        // The interim 100 Continue goes out only after the size check has passed, so the client
        // never sends a body that would be refused.
        if (beast::iequals(header[http::field::expect], "100-continue")) {
            auto goOn = std::make_shared<http::response<http::empty_body>>(http::status::continue_, header.version());
            // goOn is captured so that the response lives until its write completes.
            http::async_write(m_stream, *goOn, [self = shared_from_this(), goOn](const error_code& ec, std::size_t) {
                if (ec)
                    return self->Failed(ec);
                self->ReadBody();
            });
            return;
        }
        ReadBody();
    }

    void ReadBody()
    {
        http::async_read(m_stream, m_buffer, *m_parser, [self = shared_from_this()](const error_code& ec, std::size_t) {
            // An oversized body found while reading, e.g. a chunked one, gets the same 413 and
            // close.
            if (ec == http::error::body_limit)
                return self->Reply(TServerReply::Refused(QStringLiteral("The request is too large."), 413), false);
            if (ec)
                return self->Failed(ec);
            self->Answer();
        });
    }

    void Answer()
    {
        // No deadline while the handler works: the client is waiting, not sending.
        beast::get_lowest_layer(m_stream).expires_never();
        // m_start is reset here, so the request metric covers the handler's work and the write.
        m_start = Clock::now();
        const bool keepAlive = m_parser->get().keep_alive();
        // The request is copied out of the parser before posting, since the next ReadHeader
        // replaces the parser; the shared_ptrs keep the lambdas copyable for post.
        auto request = std::make_shared<TServerRequest>(MakeRequest(m_parser->get(), m_address));
        asio::post(m_server.workers, [self = shared_from_this(), request, keepAlive] {
            auto reply = std::make_shared<TServerReply>(self->m_server.handler.Handle(*request));
            // The reply is posted back to the stream's strand, so the write never runs alongside
            // the session's other operations.
            asio::post(self->m_stream.get_executor(), [self, reply, keepAlive] { self->Reply(*reply, keepAlive); });
        });
    }

    void Reply(const TServerReply& reply, bool keepAlive)
    {
        auto response = MakeResponse(reply, keepAlive, false);
        // A client that does not read its reply is cut off after requestTimeout.
        beast::get_lowest_layer(m_stream).expires_after(m_server.limits.requestTimeout);
        http::async_write(m_stream, *response, [self = shared_from_this(), response](const error_code& ec, std::size_t) {
            // The metric is recorded even when the write fails: the path, the status and the
            // seconds since m_start.
            self->m_server.metrics.Request(self->m_path, response->result_int(), SecondsSince(self->m_start));
            if (ec)
                return self->Failed(ec);
            if (!response->keep_alive())
                return self->Close();
            self->WaitForRequest(self->m_server.limits.idleTimeout);
        });
    }

    void Failed(const error_code& ec)
    {
        // On a timeout tcp_stream has closed the socket, so the session simply ends as its
        // handlers drop their shared_ptrs.
        if (ec == beast::error::timeout) {
            // The socket is closed already; a TLS goodbye would only wait.
            m_server.metrics.DeadlineReached();
            return;
        }
        Close();
    }

    void Close()
    {
        // The TLS close_notify is bounded by the handshake timeout; the TCP shutdown follows
        // whatever its result.
        beast::get_lowest_layer(m_stream).expires_after(m_server.limits.handshakeTimeout);
        m_stream.async_shutdown([self = shared_from_this()](const error_code&) {
            error_code ignored;
            beast::get_lowest_layer(self->m_stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
        });
    }

    THttpsListener::Impl& m_server;
    std::shared_ptr<ssl::context> m_context;
    beast::ssl_stream<beast::tcp_stream> m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    QByteArray m_path;
    Clock::time_point m_start;
    std::string m_address;
};

// A plain HTTP connection of the admin or the port-80 listener: small GET
// requests under the same deadlines, answered on the workers (the health
// check asks the store).
class TPlainSession : public std::enable_shared_from_this<TPlainSession>
{
public:
    using Answerer = std::function<TServerReply(const TServerRequest&)>;

    // counted is false for admin connections because Accept skips Admit for them; the destructor
    // releases only counted sessions, so the counts stay balanced.
    TPlainSession(THttpsListener::Impl& server, tcp::socket&& socket, std::string address, Answerer answer, bool counted)
        : m_server(server)
        , m_stream(std::move(socket))
        , m_address(std::move(address))
        , m_answer(std::move(answer))
        , m_counted(counted)
    {
    }

    ~TPlainSession()
    {
        if (m_counted)
            m_server.Release(m_address);
    }

    void Start()
    {
        asio::dispatch(m_stream.get_executor(), [self = shared_from_this()] { self->Read(); });
    }

private:
    void Read()
    {
        m_parser.emplace();
        // Plain requests are small: headers over 8 KiB or a body over 1 KiB fail the read and
        // close the connection.
        m_parser->header_limit(8 * 1024);
        m_parser->body_limit(1024);
        // There is one deadline per read, with no separate idle wait, for the first request and
        // for each kept-alive one.
        m_stream.expires_after(m_server.limits.requestTimeout);
        http::async_read(m_stream, m_buffer, *m_parser, [self = shared_from_this()](const error_code& ec, std::size_t) {
            if (ec) {
                if (ec == beast::error::timeout)
                    self->m_server.metrics.DeadlineReached();
                return self->Close();
            }
            self->m_stream.expires_never();
            const bool keepAlive = self->m_parser->get().keep_alive();
            // For HEAD, MakeResponse drops the body but keeps its length.
            const bool head = self->m_parser->get().method() == http::verb::head;
            auto request = std::make_shared<TServerRequest>(MakeRequest(self->m_parser->get(), self->m_address));
            asio::post(self->m_server.workers, [self, request, keepAlive, head] {
                // Both the answer and the response are built on a worker, since the admin health
                // check asks the store.
                auto response = MakeResponse(self->m_answer(*request), keepAlive, head);
                asio::post(self->m_stream.get_executor(), [self, response] { self->Write(response); });
            });
        });
    }

    void Write(const std::shared_ptr<http::response<http::string_body>>& response)
    {
        m_stream.expires_after(m_server.limits.requestTimeout);
        http::async_write(m_stream, *response, [self = shared_from_this(), response](const error_code& ec, std::size_t) {
            if (ec || !response->keep_alive())
                return self->Close();
            self->Read();
        });
    }

    void Close()
    {
        error_code ignored;
        // Only the sending side is shut down here; the socket closes when the session is
        // destroyed.
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    THttpsListener::Impl& m_server;
    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    std::string m_address;
    Answerer m_answer;
    bool m_counted;
};

} // namespace

void THttpsListener::Impl::Accept(tcp::acceptor& on, Kind kind)
{
    // Each accepted socket gets its own strand: one session's handlers never overlap, while
    // different sessions run in parallel on the network threads.
    on.async_accept(asio::make_strand(io), [this, &on, kind](const error_code& ec, tcp::socket socket) {
        if (!on.is_open())
            return;
        if (!ec) {
            error_code failed;
            const tcp::endpoint peer = socket.remote_endpoint(failed);
            // remote_endpoint fails when the peer has already gone; such a socket is closed
            // without being counted as refused.
            const std::string address = failed ? std::string() : peer.address().to_string();
            // The admin listener is the keeper's own and stays open to the
            // monitoring when the caps are reached.
            const bool counted = kind != Kind::Admin;
            // Admin connections bypass Admit entirely, so monitoring still gets in when the caps
            // are reached.
            if (!failed && (!counted || Admit(address))) {
                socket.set_option(tcp::no_delay(true), failed);
                if (kind == Kind::Https) {
                    std::make_shared<TSession>(*this, std::move(socket), Context(), address)->Start();
                } else if (kind == Kind::Admin) {
                    std::make_shared<TPlainSession>(*this, std::move(socket), address,
                                                    [this](const TServerRequest& r) { return TPlainHttpPages::Admin(r, handler.Store(), metrics); },
                                                    false)
                        ->Start();
                } else {
                    std::make_shared<TPlainSession>(*this, std::move(socket), address,
                                                    [this](const TServerRequest& r) { return TPlainHttpPages::Redirect(r, httpsPort, challengeFolder); },
                                                    true)
                        ->Start();
                }
            } else {
                // ConnectionRefused counts only cap refusals, not connections whose peer address
                // could not be read.
                if (!failed)
                    metrics.ConnectionRefused();
                socket.close(failed);
            }
        }
        // The accept is re-armed after any error, e.g. running out of file descriptors, so a
        // single failure does not end the listener.
        Accept(on, kind);
    });
}

// reuse_address lets a restarted server bind while old connections linger in TIME_WAIT. The
// returned port is the one actually bound, which is the system's choice for port 0; local_endpoint
// throws if it fails.
quint16 THttpsListener::Impl::Bind(tcp::acceptor& on, const QString& address, quint16 port)
{
    error_code ec;
    const asio::ip::address ip = asio::ip::make_address(address.toStdString(), ec);
    if (ec)
        throw std::runtime_error("not an address: " + address.toStdString());
    const tcp::endpoint endpoint(ip, port);
    on.open(endpoint.protocol(), ec);
    if (!ec)
        on.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        on.bind(endpoint, ec);
    if (!ec)
        on.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + address.toStdString() + ":" + std::to_string(port) + ": " + ec.message());
    return on.local_endpoint().port();
}

THttpsListener::THttpsListener(TSecureServerHandler& handler, const QString& certificateFile, const QString& keyFile, Limits limits)
    : d(std::make_shared<Impl>(handler, certificateFile, keyFile, limits))
{
}

THttpsListener::~THttpsListener() = default;

quint16 THttpsListener::Listen(const QString& address, quint16 port)
{
    // The port is remembered for the redirect listener's answers.
    d->httpsPort = d->Bind(d->acceptor, address, port);
    return d->httpsPort;
}

quint16 THttpsListener::ListenAdmin(const QString& address, quint16 port)
{
    error_code ec;
    const asio::ip::address ip = asio::ip::make_address(address.toStdString(), ec);
    if (ec || !ip.is_loopback())
        throw std::runtime_error("the admin listener takes a loopback address only, not " + address.toStdString());
    return d->Bind(d->adminAcceptor, address, port);
}

quint16 THttpsListener::ListenRedirect(const QString& address, quint16 port, quint16 httpsPort, const QString& challengeFolder)
{
    // With 0, the port from an earlier Listen is kept, so that case needs Listen to be called
    // first.
    if (httpsPort != 0)
        d->httpsPort = httpsPort;
    d->challengeFolder = challengeFolder;
    return d->Bind(d->redirectAcceptor, address, port);
}

void THttpsListener::Run()
{
    // The signal wait is armed first. The HTTPS acceptor is always accepted on, so Listen must
    // come before Run; the other two only when they were bound.
    d->WaitForSignals();
    d->Accept(d->acceptor, Impl::Kind::Https);
    if (d->adminAcceptor.is_open())
        d->Accept(d->adminAcceptor, Impl::Kind::Admin);
    if (d->redirectAcceptor.is_open())
        d->Accept(d->redirectAcceptor, Impl::Kind::Redirect);
    std::vector<std::thread> threads;
    // The calling thread is one of the network threads, so threads - 1 are spawned: with 4, three
    // are started and the caller is the fourth.
    for (int i = 1; i < d->threads; ++i)
        threads.emplace_back([this] { d->io.run(); });
    d->io.run();
    for (std::thread& thread : threads)
        thread.join();
}

void THttpsListener::Stop()
{
    // Shutdown is posted onto io, so the acceptors and signal set are closed on a network thread,
    // whichever thread calls Stop.
    asio::post(d->io, [impl = d.get()] { impl->Shutdown(); });
}

void THttpsListener::ReloadCertificate()
{
    // Exceptions from MakeContext reach the caller, and the old context stays in use.
    d->Reload();
}

int THttpsListener::OpenConnections() const
{
    // Read under countMutex, since network threads change total.
    std::lock_guard lock(d->countMutex);
    return d->total;
}

TServerMetrics& THttpsListener::Metrics()
{
    return d->metrics;
}
