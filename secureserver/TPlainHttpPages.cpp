/*
 * Answers the requests that arrive in plain HTTP. Admin serves health and metrics. Redirect serves
 * http-01 challenge files from a folder and sends every other request to HTTPS. HostName and
 * IsChallengeToken check the parts of a request that end up in a Location header or in a file
 * path, and Text builds every reply.
 */
#include "TPlainHttpPages.h"

#include "TServerMetrics.h"
#include "TServerStore.h"

#include <QFile>
#include <QFileInfo>

#include <cctype>

namespace {

// The length of this prefix is what Redirect cuts off to get the token.
const QByteArray ChallengePrefix = "/.well-known/acme-challenge/";

TServerReply Text(int status, const QByteArray& body)
{
    TServerReply reply;
    reply.status = status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = body;
    return reply;
}

// The host the client asked for, without its port; empty when the header
// is missing or holds anything but a host name or an address.
QByteArray HostName(const QByteArray& header)
{
    // For example, "Example.org:8080" gives "Example.org", and "[::1]:8443" gives "[::1]".
    QByteArray host = header.trimmed();
    if (host.startsWith('[')) {
        const qsizetype close = host.indexOf(']');
        if (close < 0)
            return QByteArray();
        const QByteArray inside = host.mid(1, close - 1);
        for (char c : inside)
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'))
                return QByteArray();
        // The brackets are kept so that an IPv6 host forms a valid https URL; "[]" gives empty.
        return inside.isEmpty() ? QByteArray() : host.left(close + 1);
    }
    // An unbracketed IPv6 address is cut at its first colon; "::1" becomes empty and is rejected.
    const qsizetype colon = host.indexOf(':');
    if (colon >= 0)
        host.truncate(colon);
    // A DNS name is at most 253 characters.
    if (host.isEmpty() || host.size() > 253)
        return QByteArray();
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'))
            return QByteArray();
    return host;
}

} // namespace

bool TPlainHttpPages::IsChallengeToken(const QByteArray& token)
{
    // A token must have between 1 and 255 characters.
    if (token.isEmpty() || token.size() > 255)
        return false;
    for (char c : token)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            return false;
    return true;
}

TServerReply TPlainHttpPages::Admin(const TServerRequest& request, TServerStore& store, const TServerMetrics& metrics)
{
    if (request.method != "GET" && request.method != "HEAD")
        return Text(405, "only GET\n");
    if (request.path == "/healthz") {
        try {
            // Any read will do: it fails when the store cannot be reached.
            store.FindAccount(0);
            return Text(200, "ok\n");
        } catch (const std::exception& e) {
            return Text(503, "store unreachable: " + QByteArray(e.what()) + '\n');
        }
    }
    if (request.path == "/metrics") {
        TServerReply reply = Text(200, metrics.Render(store));
        // This content type is the Prometheus text exposition format, version 0.0.4.
        reply.contentType = "text/plain; version=0.0.4; charset=utf-8";
        return reply;
    }
    return Text(404, "no such page\n");
}

TServerReply TPlainHttpPages::Redirect(const TServerRequest& request, quint16 httpsPort, const QString& challengeFolder)
{
    const bool get = request.method == "GET" || request.method == "HEAD";
    // When no challenge folder is set, challenge paths are redirected like any other path.
    if (request.path.startsWith(ChallengePrefix) && get && !challengeFolder.isEmpty()) {
        const QByteArray token = request.path.mid(ChallengePrefix.size());
        // Only letters, digits, '-' and '_' are allowed, so the name cannot hold '/' or '..' and
        // stays inside the folder.
        if (!IsChallengeToken(token))
            return Text(404, "no such challenge\n");
        // The client that answers challenges writes plain files; a link
        // could lead anywhere, so only a regular file counts.
        const QString name = challengeFolder + u'/' + QString::fromLatin1(token);
        const QFileInfo info(name);
        QFile file(name);
        // Reading is capped at 4096 bytes.
        if (info.isSymLink() || !info.isFile() || info.size() > 4096 || !file.open(QIODevice::ReadOnly))
            return Text(404, "no such challenge\n");
        TServerReply reply = Text(200, file.readAll());
        reply.contentType = "application/octet-stream";
        return reply;
    }
    const QByteArray host = HostName(request.Header("Host"));
    if (host.isEmpty() || !request.path.startsWith('/'))
        return Text(400, "a request on this port needs a host name and a path\n");
    QByteArray location = "https://" + host;
    if (httpsPort != 443)
        location += ':' + QByteArray::number(httpsPort);
    location += request.path;
    if (!request.query.isEmpty())
        location += '?' + request.query;
    // A 308 tells the client to repeat the same method and body; a 301 lets it switch to GET.
    TServerReply reply = Text(get ? 301 : 308, "moved to " + location + '\n');
    reply.location = location;
    return reply;
}
