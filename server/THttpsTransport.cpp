/*
 * Sends one form post over HTTPS and waits for it by running a local event loop, so the caller
 * gets the server's page as a return value while Abort, reached through that loop, can end it.
 * Post resets the abort flag and the reply charset, checks the address, builds a peer-verifying
 * TLS configuration, sends, then copies what it needs off the reply before releasing it. m_reply
 * points at the reply only while a post is in flight; Abort and the destructor use it to abort
 * that transfer. An aborted post returns an empty array instead of throwing.
 */
#include "THttpsTransport.h"

#include "TGlobalResourceManager.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>

// The cookie jar is parented to the manager, so it lives exactly as long as the transport's
// manager.
THttpsTransport::THttpsTransport(const QString& caFile, int timeoutMs)
    : m_manager(std::make_unique<QNetworkAccessManager>())
    , m_caFile(caFile)
    , m_timeoutMs(timeoutMs)
{
    // Cookies the server sets are kept for the following requests of the run.
    m_manager->setCookieJar(new QNetworkCookieJar(m_manager.get()));
}

THttpsTransport::~THttpsTransport()
{
    // Only a reply still in flight is aborted; the QPointer reads null once the reply has been
    // deleted.
    if (m_reply)
        m_reply->abort();
}

QByteArray THttpsTransport::Post(const TFormPost& post)
{
    const QByteArray body = post.Body();
    // Reset for every post, so an earlier Abort or reply charset never carries into this one.
    m_aborted = false;
    m_charset.clear();
    // Only an https address with a host is sent; an http address or a bare path is refused before
    // any connection is made.
    if (post.url.scheme() != QLatin1StringView("https") || post.url.host().isEmpty())
        throw EServerTransportError(LangStr(5304).arg(post.url.toString()));

    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // An empty name means the system authorities alone; a named file that yields no PEM
    // certificate is an error, not a quiet fallback to the system list.
    if (!m_caFile.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(m_caFile, QSsl::Pem);
        if (authorities.isEmpty())
            throw EServerTransportError(LangStr(5303).arg(m_caFile));
        ssl.addCaCertificates(authorities);
    }

    QNetworkRequest request(post.url);
    request.setSslConfiguration(ssl);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(TFormPost::UserAgent));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("CodePage", QByteArray::number(post.codePage));
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Automatic);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Automatic);
    // A form post is not repeated at another address without the merchant knowing.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_timeoutMs);

    QStringList sslProblems;
    QNetworkReply* reply = m_manager->post(request, body);
    // Stored before the wait so that Abort, called from an event handler during the loop, finds
    // this reply.
    m_reply = reply;
    // The handler only collects texts; ignoreSslErrors is never called, so the handshake still
    // fails and these texts become the reported error.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&sslProblems](const QList<QSslError>& errors) {
        for (const QSslError& e : errors)
            sslProblems.append(e.errorString());
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished again, so the loop is entered only
    // when it has not.
    if (!reply->isFinished())
        loop.exec();

    // Everything needed is copied out before deleteLater, because the reply may be gone once
    // control next returns to an event loop.
    const QByteArray received = m_aborted ? QByteArray() : reply->readAll();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    reply->deleteLater();
    m_reply = nullptr;

    // An abort takes precedence over the error the abort itself produced: the caller gets an empty
    // reply, not an exception.
    if (m_aborted)
        return QByteArray();
    // Certificate problems are reported ahead of the generic network error they lead to.
    if (!sslProblems.isEmpty())
        throw EServerTransportError(LangStr(5302).arg(sslProblems.join(QStringLiteral("; "))));
    // The server answered: its page is the reply, error statuses included.
    // Failures of the connection, the transfer or the protocol are not answers.
    const int code = int(error);
    const bool answeredWithStatus = status.isValid() && ((code >= 200 && code < 300) || (code >= 400 && code < 500));
    if (error != QNetworkReply::NoError && !answeredWithStatus)
        throw EServerTransportError(errorText);
    // Takes the charset parameter of Content-Type, lower-cased: "text/html; Charset=UTF-8" gives
    // "utf-8"; with no such parameter m_charset stays empty.
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset="))
            m_charset = p.mid(8).trimmed().toLower();
    }
    return received;
}

void THttpsTransport::Abort()
{
    // Set before aborting, since Post reads the flag once its loop returns after the abort.
    m_aborted = true;
    if (m_reply)
        m_reply->abort();
}
