/*
 * Looks up the mail servers of a recipient's domain through DNS MX records for delivery, blocking
 * the caller in a local event loop until the answer comes or the timeout passes. The result is a
 * host list, most preferred first, or an empty list with an error text and a flag saying whether
 * the failure is permanent.
 */
#include "TMailHostResolver.h"

#include "TGlobalResourceManager.h"

#include <QDnsLookup>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QTimer>

#include <algorithm>

QStringList TDnsMailHostResolver::MailHosts(const QString& domain, QString* error, bool* permanent)
{
    *permanent = false;
    QDnsLookup lookup(QDnsLookup::MX, domain);
    // A configured name server may be an address or a host name; a name is resolved first,
    // blocking, and its first address is used.
    if (!m_nameServer.isEmpty()) {
        QHostAddress server(m_nameServer);
        if (server.isNull()) {
            const QHostInfo info = QHostInfo::fromName(m_nameServer);
            if (!info.addresses().isEmpty())
                server = info.addresses().constFirst();
        }
        if (server.isNull()) {
            *error = LangStr(5714).arg(m_nameServer);
            return {};
        }
        lookup.setNameserver(server);
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&lookup, &QDnsLookup::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    lookup.lookup();
    timer.start(timeoutMs);
    // The lookup may already be finished here; exec() is skipped then, since a loop started after
    // the finished signal would wait for the full timeout.
    if (!lookup.isFinished())
        loop.exec();
    if (!lookup.isFinished()) {
        lookup.abort();
        *error = LangStr(5715).arg(domain);
        return {};
    }
    if (lookup.error() == QDnsLookup::NotFoundError) {
        // No such domain: no later try will find one.
        *error = LangStr(5717).arg(domain);
        *permanent = true;
        return {};
    }
    // The domain exists but has no MX records, so the domain itself is tried as its mail host.
    if (lookup.error() == QDnsLookup::NoError && lookup.mailExchangeRecords().isEmpty())
        return {domain};
    if (lookup.error() != QDnsLookup::NoError) {
        *error = LangStr(5716).arg(domain, lookup.errorString());
        return {};
    }
    QList<QDnsMailExchangeRecord> records = lookup.mailExchangeRecords();
    // stable_sort keeps the DNS answer's order among equal preferences, e.g. preferences 20, 10,
    // 10 give the two 10s first, in their answer order.
    std::stable_sort(records.begin(), records.end(),
                     [](const QDnsMailExchangeRecord& a, const QDnsMailExchangeRecord& b) { return a.preference() < b.preference(); });
    QStringList hosts;
    for (const QDnsMailExchangeRecord& r : records) {
        QString host = r.exchange();
        if (host.endsWith(u'.'))
            host.chop(1);
        // "." as the exchange says the domain takes no mail at all.
        if (!host.isEmpty())
            hosts.append(host);
    }
    if (hosts.isEmpty()) {
        *error = LangStr(5718).arg(domain);
        *permanent = true;
    }
    return hosts;
}
