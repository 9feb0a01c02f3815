/*
 * Collects the server's running counts and renders them as Prometheus text. Request and Handshake
 * update the per-route counters, the duration histograms and the handshake histogram under one
 * mutex. Connection events bump atomics that need no lock. Render asks the store for the
 * waiting-order count first, then holds the mutex while writing every series, so counters and
 * histograms in one scrape agree with each other. Route keeps the number of series bounded by
 * folding every path it does not accept into "other".
 */
#include "TServerMetrics.h"

#include "TServerStore.h"

#include <QRegularExpression>

#include <cstdio>
#include <optional>

namespace {

QByteArray Number(double value)
{
    char buffer[64];
    // %.9g prints at most nine significant digits without trailing zeros, so the bound 0.0025
    // prints as "0.0025" and 10 as "10".
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

void Header(QByteArray& out, const char* name, const char* type, const char* help)
{
    out += QByteArray("# HELP ") + name + ' ' + help + '\n';
    out += QByteArray("# TYPE ") + name + ' ' + type + '\n';
}

} // namespace

void TServerMetrics::THistogram::Add(double seconds)
{
    // Buckets are cumulative, as Prometheus "le" buckets require: every bound at or above the
    // value counts it. For example, 0.03 seconds increments the seven buckets from 0.05 through
    // 10. A value above 10 reaches only count, which is rendered as the +Inf bucket.
    for (std::size_t i = 0; i < Buckets.size(); ++i)
        if (seconds <= Buckets[i])
            ++counts[i];
    ++count;
    sum += seconds;
}

std::string TServerMetrics::Route(const QByteArray& path, int status)
{
    // Only pages the server answers; a 404 is a path it does not know.
    static const QRegularExpression page(QStringLiteral("^/(Rav2Uvidaz|Vadurizavozud)/[A-Za-z0-9]{1,40}\\.asp$"));
    // The path is decoded as Latin-1, so every byte maps to a character and odd bytes simply fail
    // the match. A 404 goes to "other" even when it is shaped like a page, so guessed names under
    // those folders add no series.
    if (status == 404 || !page.match(QString::fromLatin1(path)).hasMatch())
        return "other";
    return path.toStdString();
}

void TServerMetrics::Request(const QByteArray& path, int status, double seconds)
{
    const std::string route = Route(path, status);
    std::lock_guard lock(m_mutex);
    // One series per route and status pair, created on first use.
    ++m_requests[{route, status}];
    m_durations[route].Add(seconds);
    // PlaceOrder answers the completion page only once the order is stored.
    if (status == 303 && route == "/Vadurizavozud/PlaceOrder.asp")
        ++m_checkouts;
}

void TServerMetrics::Handshake(double seconds)
{
    std::lock_guard lock(m_mutex);
    m_handshakes.Add(seconds);
}

QByteArray TServerMetrics::Render(TServerStore& store) const
{
    // Asked before taking the lock: the store may take its time.
    std::optional<qint64> waiting;
    try {
        // If the store throws, the error is dropped and the waiting-orders gauge is left out of
        // this scrape; the other series are still rendered.
        waiting = store.AllWaitingOrders();
    } catch (const std::exception&) {
    }

    QByteArray out;
    std::lock_guard lock(m_mutex);
    Header(out, "quorvis_requests_total", "counter", "Requests answered, by route and status.");
    for (const auto& [key, count] : m_requests)
        out += "quorvis_requests_total{route=\"" + QByteArray::fromStdString(key.first) + "\",status=\"" + QByteArray::number(key.second)
               + "\"} " + QByteArray::number(count) + '\n';

    auto histogram = [&out](const QByteArray& name, const QByteArray& labels, const THistogram& h) {
        // A labelled histogram puts "le" after its labels in the same braces, e.g.
        // {route="other",le="0.001"}. An unlabelled one gets {le="0.001"}, and its sum and count
        // lines carry no braces at all.
        const QByteArray prefix = labels.isEmpty() ? QByteArray("{") : "{" + labels + ",";
        for (std::size_t i = 0; i < Buckets.size(); ++i)
            out += name + "_bucket" + prefix + "le=\"" + Number(Buckets[i]) + "\"} " + QByteArray::number(h.counts[i]) + '\n';
        // The +Inf bucket is the total count, since every observation falls under it.
        out += name + "_bucket" + prefix + "le=\"+Inf\"} " + QByteArray::number(h.count) + '\n';
        const QByteArray plain = labels.isEmpty() ? QByteArray() : "{" + labels + "}";
        out += name + "_sum" + plain + ' ' + Number(h.sum) + '\n';
        out += name + "_count" + plain + ' ' + QByteArray::number(h.count) + '\n';
    };
    Header(out, "quorvis_request_duration_seconds", "histogram", "Time from a request's last byte to its reply, by route.");
    for (const auto& [route, h] : m_durations)
        histogram("quorvis_request_duration_seconds", "route=\"" + QByteArray::fromStdString(route) + "\"", h);
    Header(out, "quorvis_tls_handshake_duration_seconds", "histogram", "Time the TLS handshakes took.");
    histogram("quorvis_tls_handshake_duration_seconds", QByteArray(), m_handshakes);

    Header(out, "quorvis_checkouts_placed_total", "counter",
           "PlaceOrder posts answered with the completion page (a post repeated after a lost reply counts again).");
    out += "quorvis_checkouts_placed_total " + QByteArray::number(m_checkouts) + '\n';
    if (waiting) {
        Header(out, "quorvis_orders_waiting", "gauge", "Orders placed and not yet downloaded, of every merchant.");
        out += "quorvis_orders_waiting " + QByteArray::number(*waiting) + '\n';
    }
    // The two atomics are read one after the other, so a connection accepted and closed between
    // the reads can make closed exceed accepted. The open count is then clamped to 0 rather than
    // allowed to wrap around.
    const quint64 accepted = m_accepted, closed = m_closed;
    Header(out, "quorvis_connections_open", "gauge", "Client connections open now.");
    out += "quorvis_connections_open " + QByteArray::number(accepted >= closed ? accepted - closed : 0) + '\n';
    Header(out, "quorvis_connections_accepted_total", "counter", "Client connections accepted.");
    out += "quorvis_connections_accepted_total " + QByteArray::number(accepted) + '\n';
    Header(out, "quorvis_connections_refused_total", "counter", "Client connections refused by the caps in total and per address.");
    out += "quorvis_connections_refused_total " + QByteArray::number(quint64(m_refused)) + '\n';
    Header(out, "quorvis_tls_handshake_failures_total", "counter", "TLS handshakes that failed or ran out of time.");
    out += "quorvis_tls_handshake_failures_total " + QByteArray::number(quint64(m_handshakeFailures)) + '\n';
    Header(out, "quorvis_deadlines_reached_total", "counter", "Connections cut off for a handshake, request or pause past its deadline.");
    out += "quorvis_deadlines_reached_total " + QByteArray::number(quint64(m_deadlines)) + '\n';
    return out;
}
