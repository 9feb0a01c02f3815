#include "TMailHostResolver.h"

#include <QDnsLookup>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QTimer>

#include <algorithm>

QStringList TDnsMailHostResolver::MailHosts(const QString& domain, QString* error)
{
    QDnsLookup lookup(QDnsLookup::MX, domain);
    if (!m_nameServer.isEmpty()) {
        QHostAddress server(m_nameServer);
        if (server.isNull()) {
            const QHostInfo info = QHostInfo::fromName(m_nameServer);
            if (!info.addresses().isEmpty())
                server = info.addresses().constFirst();
        }
        if (server.isNull()) {
            *error = QStringLiteral("The name server %1 could not be found.").arg(m_nameServer);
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
    if (!lookup.isFinished())
        loop.exec();
    if (!lookup.isFinished()) {
        lookup.abort();
        *error = QStringLiteral("The mail servers of %1 could not be looked up in time.").arg(domain);
        return {};
    }
    if (lookup.error() == QDnsLookup::NotFoundError || (lookup.error() == QDnsLookup::NoError && lookup.mailExchangeRecords().isEmpty()))
        return {domain};
    if (lookup.error() != QDnsLookup::NoError) {
        *error = QStringLiteral("The mail servers of %1 could not be looked up: %2").arg(domain, lookup.errorString());
        return {};
    }
    QList<QDnsMailExchangeRecord> records = lookup.mailExchangeRecords();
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
    if (hosts.isEmpty())
        *error = QStringLiteral("The domain %1 accepts no mail.").arg(domain);
    return hosts;
}
