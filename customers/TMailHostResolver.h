#pragma once

#include <QString>
#include <QStringList>

// Finds the mail servers of a recipient's domain.
class TMailHostResolver
{
public:
    virtual ~TMailHostResolver() = default;
    // The hosts to try, most preferred first; empty with `error` set when
    // the lookup failed: with `permanent` set when it never can pass (the
    // domain does not exist, or says it takes no mail), else it may pass
    // and the message waits.
    virtual QStringList MailHosts(const QString& domain, QString* error, bool* permanent) = 0;
};

// The domain's MX records through DNS (QDnsLookup), asked of the name server
// given, or of the system's when none is. A domain without MX records is its
// own mail server; one that does not exist (NXDOMAIN), or whose only MX is
// "." (null MX), takes no mail for good.
class TDnsMailHostResolver : public TMailHostResolver
{
public:
    explicit TDnsMailHostResolver(QString nameServer) : m_nameServer(std::move(nameServer)) {}
    QStringList MailHosts(const QString& domain, QString* error, bool* permanent) override;

    int timeoutMs = 30000;

private:
    QString m_nameServer;
};
