/*
 * Sends one message to one recipient over SMTP with libcurl's easy interface and turns the result
 * into a TSmtpResult. SendOnce builds an smtp or smtps URL carrying this machine's greeting name,
 * chooses certificate checks and STARTTLS use from the security mode, feeds the message through
 * ReadBody and collects the server's replies from libcurl's debug stream in TReplies. Success is
 * Delivered; a failure becomes a session failure, a permanent refusal for a 5xx reply, or a
 * temporary one, and a failed opportunistic STARTTLS is tried once more in plain text.
 */
#include "TSmtpTransport.h"

#include "TGlobalResourceManager.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QList>

#include <curl/curl.h>

#include <cctype>
#include <cstring>

namespace {

struct TUpload
{
    // Points at the caller's message, which must outlive curl_easy_perform.
    const QByteArray* bytes;
    qsizetype position = 0;
};

// Copies as much as fits and returns 0 once everything is sent, which ends the upload; a
// 10000-byte message with a 16384-byte buffer goes in one call, and the next returns 0.
size_t ReadBody(char* buffer, size_t size, size_t count, void* userData)
{
    auto* upload = static_cast<TUpload*>(userData);
    const qsizetype left = upload->bytes->size() - upload->position;
    const qsizetype n = std::min<qsizetype>(left, qsizetype(size * count));
    std::memcpy(buffer, upload->bytes->constData() + upload->position, size_t(n));
    upload->position += n;
    return size_t(n);
}

// The server's replies as they arrive: a reply ends with the line whose code
// is followed by a blank. The first reply of 400 or above is the failure.
struct TReplies
{
    QByteArray partial;
    // Lines of a multiline reply joined by blanks: "250-first" then "250 last" give "250-first 250
    // last".
    QByteArray current;
    QString last;
    QString failure;
    int failureCode = 0;

    void Add(const char* data, size_t size)
    {
        partial.append(data, qsizetype(size));
        qsizetype end;
        // Data can arrive split mid-line, so the tail without a newline stays in partial until the
        // rest arrives.
        while ((end = partial.indexOf('\n')) >= 0) {
            const QByteArray line = partial.left(end).trimmed();
            partial.remove(0, end + 1);
            Line(line);
        }
    }
    void Line(const QByteArray& line)
    {
        // Lines that do not begin with a digit are not replies and are skipped.
        if (line.size() >= 3 && std::isdigit(uchar(line.at(0)))) {
            current += (current.isEmpty() ? QByteArray() : QByteArray(" ")) + line;
            // A bare three-digit line, or a blank after the code, ends the reply; a '-' there
            // means more lines follow.
            if (line.size() == 3 || line.at(3) == ' ') {
                last = QString::fromUtf8(current);
                const int code = line.left(3).toInt();
                // Only the first failing reply is kept, so a later reply cannot hide why the
                // transfer failed, while last keeps moving on.
                if (code >= 400 && failureCode == 0) {
                    failureCode = code;
                    failure = last;
                }
                current.clear();
            }
        }
    }
};

int Debug(CURL*, curl_infotype type, char* data, size_t size, void* userData)
{
    // Only incoming header data carries server replies here; returning 0 is what libcurl expects
    // from a debug callback.
    if (type == CURLINFO_HEADER_IN)
        static_cast<TReplies*>(userData)->Add(data, size);
    return 0;
}

QString UrlHost(const QString& host)
{
    QHostAddress address;
    // An IPv6 literal needs brackets inside a URL; names and IPv4 addresses are used as given.
    if (address.setAddress(host) && address.protocol() == QAbstractSocket::IPv6Protocol)
        return u'[' + host + u']';
    return host;
}

bool IsLoopback(const QString& host)
{
    QHostAddress address;
    if (address.setAddress(host))
        return address.isLoopback();
    // Names other than "localhost" count as remote, even if they resolve to a loopback address.
    return host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0;
}

// The name this machine gives in its greeting.
QString GreetingName()
{
    QString name = QHostInfo::localHostName();
    // One character other than a letter, digit, '-' or '.' turns the whole name into "localhost",
    // as an empty name does.
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'-' || c == u'.'))
            return QStringLiteral("localhost");
    return name.isEmpty() ? QStringLiteral("localhost") : name;
}

// These codes mean the server could not be reached or TLS or its certificate failed, which no
// single message causes.
bool SessionFailure(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_GOT_NOTHING:
        return true;
    default:
        return false;
    }
}

} // namespace

TCurlSmtpTransport::TCurlSmtpTransport()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

TCurlSmtpTransport::~TCurlSmtpTransport() = default;

TSmtpResult TCurlSmtpTransport::Send(const TSmtpServer& server, const QString& from, const QString& to, const QByteArray& message)
{
    return SendOnce(server, from, to, message, false);
}

TSmtpResult TCurlSmtpTransport::SendOnce(const TSmtpServer& server, const QString& from, const QString& to, const QByteArray& message,
                                         bool plainText)
{
    TSmtpResult result;
    // Credentials are never sent unprotected except to a loopback host; the call returns before
    // connecting, with language string 5719 as the reply.
    if (!server.userName.isEmpty() && server.security == TSmtpSecurity::None && !IsLoopback(server.host)) {
        result.reply = LangStr(5719);
        return result;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.reply = QStringLiteral("libcurl could not be started");
        return result;
    }
    // libcurl uses the URL path as the name it gives in EHLO.
    const QByteArray url = (server.security == TSmtpSecurity::Tls ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://"))
        + UrlHost(server.host).toUtf8() + ':' + QByteArray::number(server.port) + '/' + GreetingName().toUtf8();
    const QByteArray fromBytes = '<' + from.toUtf8() + '>';
    const QByteArray toBytes = '<' + to.toUtf8() + '>';
    const QByteArray userName = server.userName.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray caFile = server.caFile.toLocal8Bit();
    curl_slist* recipients = curl_slist_append(nullptr, toBytes.constData());
    TUpload upload{&message};
    TReplies replies;
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Keeps libcurl from using signals, such as for name lookup timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(connectTimeout));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(timeout));
    // A recipient's mail server is met as mail servers meet one another: its
    // certificate is rarely made for the name its MX record gives, and
    // nothing secret goes to it.
    const bool opportunistic = server.security == TSmtpSecurity::StartTls && !server.requireTls;
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, opportunistic ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, opportunistic ? 0L : 2L);
    if (server.security == TSmtpSecurity::StartTls)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(!server.requireTls ? (plainText ? CURLUSESSL_NONE : CURLUSESSL_TRY) : CURLUSESSL_ALL));
    if (!caFile.isEmpty()) {
        // The extra authority is trusted besides the system's, which stay in the CA path.
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        // Setting CAINFO replaces the default bundle, so CAPATH is pointed at libcurl's built-in
        // path, or /etc/ssl/certs, to keep the system authorities.
        curl_easy_setopt(curl, CURLOPT_CAPATH, info && info->capath ? info->capath : "/etc/ssl/certs");
    }
    if (!userName.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, userName.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, fromBytes.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    // Verbose mode is what makes libcurl call Debug, the only source of the reply texts.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Debug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &replies);

    const CURLcode code = curl_easy_perform(curl);
    long responseCode = 0;
    // The response code must be read before cleanup frees the handle.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &responseCode);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);

    if (code == CURLE_OK) {
        result.kind = TSmtpResult::Kind::Delivered;
        result.connected = true;
        result.code = int(responseCode);
        result.reply = replies.last;
        return result;
    }
    // A recipient's server whose TLS fails is asked once more in plain text,
    // as mail servers do.
    if (opportunistic && !plainText && (code == CURLE_SSL_CONNECT_ERROR || code == CURLE_USE_SSL_FAILED))
        return SendOnce(server, from, to, message, true);
    const QString curlText = QString::fromUtf8(error[0] ? error : curl_easy_strerror(code));
    result.code = replies.failureCode;
    result.reply = replies.failure.isEmpty() ? curlText : replies.failure;
    // Connected only when the server answered and the failure is not one of reaching or securing
    // the session.
    result.connected = !SessionFailure(code) && !replies.last.isEmpty();
    // A refused login or a server without the promised TLS is a matter of
    // the settings, not of the message: it waits in the queue.
    const bool settingsProblem = code == CURLE_LOGIN_DENIED || SessionFailure(code);
    result.sessionFailed = settingsProblem;
    // A 550 refusal is Permanent and a 451 is Temporary; a refused login counts as a settings
    // problem and stays Temporary even with its 5xx code.
    if (!settingsProblem && result.code >= 500 && result.code < 600)
        result.kind = TSmtpResult::Kind::Permanent;
    else
        result.kind = TSmtpResult::Kind::Temporary;
    return result;
}
