#pragma once

#include "TServerTransport.h"

#include <QPointer>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// Form posts over HTTPS with Qt Network. The server's certificate is always
// checked: against the system's trusted authorities and, when a file is
// named, the authorities in that file too (a merchant's own server, or a
// test's), never by switching the check off. While a post waits, the event
// loop runs, so that a window's Cancel button works.
class THttpsTransport : public TServerTransport
{
public:
    // caFile: PEM certificates to trust besides the system's; may be empty.
    explicit THttpsTransport(const QString& caFile = QString(), int timeoutMs = 120000);
    ~THttpsTransport() override;

    QByteArray Post(const TFormPost& post) override;
    void Abort() override;
    QByteArray ReplyCharset() const override { return m_charset; }

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
    QString m_caFile;
    int m_timeoutMs;
    bool m_aborted = false;
    QByteArray m_charset;
};
