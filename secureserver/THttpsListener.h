#pragma once

#include <QString>

#include <chrono>
#include <memory>

class TSecureServerHandler;

// The secure server's HTTPS front on Boost.Beast: asynchronous, TLS by
// OpenSSL, TCP_NODELAY on every connection (kept-alive exchanges otherwise
// stall on delayed acknowledgements), a deadline on every handshake and
// every request, the body read under the limit of its own route, and caps
// on connections in total and per client address. Requests are answered by
// the handler, whose store calls may block: the front runs them on its
// worker threads, one connection at a time on each strand.
class THttpsListener
{
public:
    struct Limits
    {
        int maxConnections = 2048;
        int maxPerAddress = 128;
        std::chrono::milliseconds handshakeTimeout{10000};
        // From the first byte of a request to its last; a client trickling
        // its headers or body is cut off when it runs out.
        std::chrono::milliseconds requestTimeout{30000};
        // How long a kept-alive connection may wait for its next request.
        std::chrono::milliseconds idleTimeout{60000};
        int threads = 0; // 0: one per processor, at least two
    };

    // Raises std::runtime_error when the certificate or key cannot be read.
    THttpsListener(TSecureServerHandler& handler, const QString& certificateFile, const QString& keyFile, Limits limits);
    ~THttpsListener();
    THttpsListener(const THttpsListener&) = delete;
    THttpsListener& operator=(const THttpsListener&) = delete;

    // Binds and listens; returns the port (the system's choice for port 0).
    // Raises std::runtime_error when the address cannot be bound.
    quint16 Listen(const QString& address, quint16 port);
    // Serves until Stop, SIGINT or SIGTERM; SIGHUP reads the certificate and
    // key again for the connections that follow.
    void Run();
    // From any thread.
    void Stop();
    // Reads the certificate and key again; a failure keeps the old ones and
    // raises std::runtime_error.
    void ReloadCertificate();

    int OpenConnections() const;

    // The front's workings, shared with its connections.
    class Impl;

private:
    std::shared_ptr<Impl> d;
};
