#pragma once

#include <QByteArray>

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>

class TServerStore;

// What the server counts while it runs, read by the keeper's monitoring as
// Prometheus text on the loopback admin listener. Counters start at zero with
// each start of the process, as Prometheus expects of a counter.
class TServerMetrics
{
public:
    // Upper bounds of the duration buckets, in seconds.
    static constexpr std::array<double, 12> Buckets{0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 10};

    // A request answered: its path as the client sent it, the status and how
    // long the server took from its last byte to the reply's.
    void Request(const QByteArray& path, int status, double seconds);
    void ConnectionAccepted() { ++m_accepted; }
    void ConnectionRefused() { ++m_refused; }
    void ConnectionClosed() { ++m_closed; }
    void Handshake(double seconds);
    void HandshakeFailed() { ++m_handshakeFailures; }
    // A connection cut off because a request, a handshake or a pause
    // between requests ran past its deadline.
    void DeadlineReached() { ++m_deadlines; }

    // The route a path is counted under: a page of the server's own folders,
    // else "other", so that whatever a scanner asks for adds no series.
    static std::string Route(const QByteArray& path, int status);

    // The Prometheus text; the count of waiting orders is asked of the store
    // (and left out when the store cannot say).
    QByteArray Render(TServerStore& store) const;

private:
    struct THistogram
    {
        std::array<quint64, Buckets.size()> counts{};
        quint64 count = 0;
        double sum = 0;
        void Add(double seconds);
    };

    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, int>, quint64> m_requests;
    std::map<std::string, THistogram> m_durations;
    THistogram m_handshakes;
    quint64 m_checkouts = 0;
    std::atomic<quint64> m_accepted{0};
    std::atomic<quint64> m_refused{0};
    std::atomic<quint64> m_closed{0};
    std::atomic<quint64> m_handshakeFailures{0};
    std::atomic<quint64> m_deadlines{0};
};
