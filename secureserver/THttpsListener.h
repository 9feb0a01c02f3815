#pragma once

#include <QString>

#include <chrono>
#include <memory>

class TSecureServerHandler;
class TServerMetrics;

// The secure server's HTTPS front on Boost.Beast: asynchronous, TLS by
// OpenSSL, TCP_NODELAY on every connection (kept-alive exchanges otherwise
// stall on delayed acknowledgements), a deadline on every handshake and
// every request, the body read under the limit of its own route, and caps
// on connections in total and per client address.
//
// The network threads never wait for the store: each request is answered
// by the handler on a pool of workers of its own, so that a commit waiting
// for the disk holds up neither handshakes nor other clients' bytes.
//
// Beside it, two plain HTTP listeners, each optional: the keeper's health
// and metrics (loopback only), and port 80, which only moves clients to
// HTTPS and answers the certificate authority's http-01 challenges.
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
        int threads = 0; // network threads; 0: one per processor, at least two
        int workers = 0; // threads answering requests; 0: four
    };

    // Raises std::runtime_error when the certificate or key cannot be read.
    THttpsListener(TSecureServerHandler& handler, const QString& certificateFile, const QString& keyFile, Limits limits);
    ~THttpsListener();
    THttpsListener(const THttpsListener&) = delete;
    THttpsListener& operator=(const THttpsListener&) = delete;

    // Binds and listens; returns the port (the system's choice for port 0).
    // Raises std::runtime_error when the address cannot be bound.
    quint16 Listen(const QString& address, quint16 port);
    // The health and metrics listener. Raises std::runtime_error for an
    // address that is not a loopback one: what it tells is for the keeper.
    quint16 ListenAdmin(const QString& address, quint16 port);
    // The port-80 listener, sending clients to HTTPS on `httpsPort` and
    // serving challenges from `challengeFolder` (none when empty).
    quint16 ListenRedirect(const QString& address, quint16 port, quint16 httpsPort, const QString& challengeFolder);
    // Serves until Stop, SIGINT or SIGTERM; SIGHUP reads the certificate and
    // key again for the connections that follow.
    void Run();
    // From any thread.
    void Stop();
    // Reads the certificate and key again; a failure keeps the old ones and
    // raises std::runtime_error.
    void ReloadCertificate();

    int OpenConnections() const;
    TServerMetrics& Metrics();

    // The front's workings, shared with its connections.
    class Impl;

private:
    std::shared_ptr<Impl> d;
};
