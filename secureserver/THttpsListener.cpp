#include "THttpsListener.h"

#include "TSecureServerHandler.h"

#include <QFile>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <atomic>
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

namespace {

class TSession;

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
        , signalSet(io, SIGINT, SIGTERM, SIGHUP)
    {
    }

    ~Impl()
    {
        io.stop();
    }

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
        std::lock_guard lock(contextMutex);
        return context;
    }

    void Reload()
    {
        auto fresh = MakeContext();
        std::lock_guard lock(contextMutex);
        context = std::move(fresh);
    }

    // Counts the connection in, or refuses it when a cap is reached.
    bool Admit(const std::string& address)
    {
        std::lock_guard lock(countMutex);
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

    void Release(const std::string& address)
    {
        std::lock_guard lock(countMutex);
        --total;
        auto it = perAddress.find(address);
        if (it != perAddress.end() && --it->second <= 0)
            perAddress.erase(it);
    }

    void Accept();
    void WaitForSignals()
    {
        signalSet.async_wait([this](const error_code& ec, int signal) {
            if (ec)
                return;
            if (signal == SIGHUP) {
                try {
                    Reload();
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
        error_code ignored;
        acceptor.close(ignored);
        signalSet.cancel(ignored);
        io.stop();
    }

    TSecureServerHandler& handler;
    const Limits limits;
    const QString certificateFile;
    const QString keyFile;
    const int threads;

    // Declared before the context of the connections, so that connections
    // still waiting when it goes can count themselves out.
    mutable std::mutex countMutex;
    int total = 0;
    std::map<std::string, int> perAddress;

    std::mutex contextMutex;
    std::shared_ptr<ssl::context> context;

    asio::io_context io;
    tcp::acceptor acceptor;
    asio::signal_set signalSet;
};

namespace {

// One client connection: handshake, then requests one after another while
// the client keeps the connection alive.
class TSession : public std::enable_shared_from_this<TSession>
{
public:
    TSession(THttpsListener::Impl& server, tcp::socket&& socket, std::shared_ptr<ssl::context> context, std::string address)
        : m_server(server)
        , m_context(std::move(context))
        , m_stream(std::move(socket), *m_context)
        , m_address(std::move(address))
    {
    }

    ~TSession() { m_server.Release(m_address); }

    void Start()
    {
        asio::dispatch(m_stream.get_executor(), [self = shared_from_this()] { self->Handshake(); });
    }

private:
    void Handshake()
    {
        beast::get_lowest_layer(m_stream).expires_after(m_server.limits.handshakeTimeout);
        m_stream.async_handshake(ssl::stream_base::server, [self = shared_from_this()](const error_code& ec) {
            if (!ec)
                self->ReadHeader();
        });
    }

    void ReadHeader()
    {
        m_parser.emplace();
        m_parser->header_limit(16 * 1024);
        // One deadline from the wait for the request to its last byte: a
        // client that trickles its headers or its body is cut off.
        beast::get_lowest_layer(m_stream).expires_after(m_server.limits.requestTimeout);
        http::async_read_header(m_stream, m_buffer, *m_parser, [self = shared_from_this()](const error_code& ec, std::size_t) {
            if (ec)
                return self->Close();
            self->HeaderRead();
        });
    }

    void HeaderRead()
    {
        const auto& header = m_parser->get();
        const std::string target(header.target());
        const std::size_t question = target.find('?');
        m_path = QByteArray::fromStdString(target.substr(0, question));
        m_query = question == std::string::npos ? QByteArray() : QByteArray::fromStdString(target.substr(question + 1));
        const qint64 limit = TSecureServerHandler::BodyLimit(m_path);
        if (m_parser->content_length() && *m_parser->content_length() > quint64(limit))
            return Reply(TServerReply::Refused(QStringLiteral("The request is too large."), 413), false);
        m_parser->body_limit(quint64(limit));
        if (beast::iequals(header[http::field::expect], "100-continue")) {
            auto goOn = std::make_shared<http::response<http::empty_body>>(http::status::continue_, header.version());
            http::async_write(m_stream, *goOn, [self = shared_from_this(), goOn](const error_code& ec, std::size_t) {
                if (ec)
                    return self->Close();
                self->ReadBody();
            });
            return;
        }
        ReadBody();
    }

    void ReadBody()
    {
        http::async_read(m_stream, m_buffer, *m_parser, [self = shared_from_this()](const error_code& ec, std::size_t) {
            if (ec == http::error::body_limit)
                return self->Reply(TServerReply::Refused(QStringLiteral("The request is too large."), 413), false);
            if (ec)
                return self->Close();
            self->Answer();
        });
    }

    void Answer()
    {
        const auto& message = m_parser->get();
        TServerRequest request;
        request.method = QByteArray::fromStdString(std::string(message.method_string()));
        request.path = m_path;
        request.query = m_query;
        for (const auto& field : message)
            request.headers.append({QByteArray::fromStdString(std::string(field.name_string())), QByteArray::fromStdString(std::string(field.value()))});
        request.body = QByteArray::fromStdString(message.body());
        request.peer = QString::fromStdString(m_address);
        Reply(m_server.handler.Handle(request), message.keep_alive());
    }

    void Reply(const TServerReply& reply, bool keepAlive)
    {
        auto response = std::make_shared<http::response<http::string_body>>(http::status(reply.status), 11);
        response->set(http::field::server, "Quorvis secure server");
        response->set(http::field::content_type, reply.contentType.toStdString());
        response->set(http::field::cache_control, "no-store");
        if (!reply.location.isEmpty())
            response->set(http::field::location, reply.location.toStdString());
        response->body() = reply.body.toStdString();
        response->keep_alive(keepAlive);
        response->prepare_payload();
        http::async_write(m_stream, *response, [self = shared_from_this(), response](const error_code& ec, std::size_t) {
            if (ec)
                return self->Close();
            if (!response->keep_alive())
                return self->Close();
            self->ReadHeader();
        });
    }

    void Close()
    {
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
    QByteArray m_query;
    std::string m_address;
};

} // namespace

void THttpsListener::Impl::Accept()
{
    acceptor.async_accept(asio::make_strand(io), [this](const error_code& ec, tcp::socket socket) {
        if (!acceptor.is_open())
            return;
        if (!ec) {
            error_code failed;
            const tcp::endpoint peer = socket.remote_endpoint(failed);
            const std::string address = failed ? std::string() : peer.address().to_string();
            if (!failed && Admit(address)) {
                socket.set_option(tcp::no_delay(true), failed);
                std::make_shared<TSession>(*this, std::move(socket), Context(), address)->Start();
            } else {
                socket.close(failed);
            }
        }
        Accept();
    });
}

THttpsListener::THttpsListener(TSecureServerHandler& handler, const QString& certificateFile, const QString& keyFile, Limits limits)
    : d(std::make_shared<Impl>(handler, certificateFile, keyFile, limits))
{
}

THttpsListener::~THttpsListener() = default;

quint16 THttpsListener::Listen(const QString& address, quint16 port)
{
    error_code ec;
    const asio::ip::address ip = asio::ip::make_address(address.toStdString(), ec);
    if (ec)
        throw std::runtime_error("not an address: " + address.toStdString());
    const tcp::endpoint endpoint(ip, port);
    d->acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        d->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        d->acceptor.bind(endpoint, ec);
    if (!ec)
        d->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + address.toStdString() + ":" + std::to_string(port) + ": " + ec.message());
    return d->acceptor.local_endpoint().port();
}

void THttpsListener::Run()
{
    d->WaitForSignals();
    d->Accept();
    std::vector<std::thread> workers;
    for (int i = 1; i < d->threads; ++i)
        workers.emplace_back([this] { d->io.run(); });
    d->io.run();
    for (std::thread& worker : workers)
        worker.join();
}

void THttpsListener::Stop()
{
    asio::post(d->io, [impl = d.get()] { impl->Shutdown(); });
}

void THttpsListener::ReloadCertificate()
{
    d->Reload();
}

int THttpsListener::OpenConnections() const
{
    std::lock_guard lock(d->countMutex);
    return d->total;
}
