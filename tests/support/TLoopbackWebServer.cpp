/*
 * Serves files from a folder over HTTP/1.1 on a loopback port. A thread of its own runs an event
 * loop that owns the QTcpServer and every socket. The constructor starts that thread and blocks on
 * a semaphore until it has either bound a port or set the error, so Port and ErrorString are
 * settled once the constructor returns. Each connection keeps a buffer of received bytes;
 * HandleRequests takes every complete request off its front, records it in the owner's list under
 * the mutex, and writes the answer. Requests and ClearRequests use the same list from the test's
 * thread.
 */
#include "TLoopbackWebServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <memory>

namespace {

// Headers larger than this are not a browser's; the connection is closed.
constexpr qsizetype MaxHeaderBytes = 64 * 1024;
// A request announcing a larger body is answered 413 at once, without waiting for the body.
constexpr qsizetype MaxBodyBytes = 16 * 1024 * 1024;

// Chosen by the file's suffix in lower case, so "INDEX.HTM" is text/html; unknown suffixes fall
// back to application/octet-stream.
QByteArray ContentType(const QString& file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    // No charset for pages and texts: a generated page names its own in a meta tag.
    if (suffix == u"html" || suffix == u"htm")
        return "text/html";
    if (suffix == u"js")
        return "text/javascript";
    if (suffix == u"css")
        return "text/css";
    if (suffix == u"gif")
        return "image/gif";
    if (suffix == u"jpg" || suffix == u"jpeg")
        return "image/jpeg";
    if (suffix == u"png")
        return "image/png";
    if (suffix == u"txt")
        return "text/plain";
    if (suffix == u"json")
        return "application/json";
    return "application/octet-stream";
}

QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    default: return "Error";
    }
}

// Segments are compared whole: "/a/../b" has a parent segment, while "/a..b" and "/.../b" have
// none.
bool HasParentSegment(const QByteArray& path)
{
    const QList<QByteArray> segments = path.split('/');
    for (const QByteArray& s : segments)
        if (s == "..")
            return true;
    return false;
}

struct Reply
{
    int status = 200;
    QByteArray contentType = "text/html";
    QByteArray body;
};

Reply Page(int status, const QByteArray& text)
{
    return {status, "text/html", "<!DOCTYPE html><html><head><title>" + text + "</title></head><body><p>" + text
                                     + "</p></body></html>"};
}

} // namespace

class TLoopbackWebServer::Thread : public QThread
{
public:
    explicit Thread(TLoopbackWebServer* owner)
        : m_owner(owner)
    {
    }

    // Released exactly once by run, after listen succeeds or fails; the constructor waits on it.
    QSemaphore ready;

protected:
    void run() override;

private:
    // Handles every complete request at the start of the buffer; false when the
    // connection is to be closed.
    bool HandleRequests(QTcpSocket* socket, QByteArray& buffer);
    Reply FileReply(const QByteArray& path) const;

    TLoopbackWebServer* m_owner;
};

void TLoopbackWebServer::Thread::run()
{
    // Created on run's stack, so the server and the sockets it hands out belong to this thread,
    // and their signals are handled by exec below.
    QTcpServer server;
    // Port 0 lets the system pick one. m_port is written before ready.release(), and the
    // constructor reads it only after acquire.
    if (server.listen(QHostAddress::LocalHost, 0)) {
        m_owner->m_port = server.serverPort();
    } else {
        m_owner->m_error = server.errorString();
        ready.release();
        return;
    }
    // With &server as context object, the handler runs in this thread's event loop.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        // One signal may stand for several connections, so all pending ones are taken.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            // Held by the readyRead handler below; it goes away with that connection when the
            // socket is deleted.
            auto buffer = std::make_shared<QByteArray>();
            // deleteLater on disconnect frees the socket, and with it the handler and its buffer.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // A false answer closes the connection; bytes already written are still sent
                // before the socket closes.
                if (!HandleRequests(socket, *buffer))
                    socket->disconnectFromHost();
            });
        }
    });
    ready.release();
    exec();
}

bool TLoopbackWebServer::Thread::HandleRequests(QTcpSocket* socket, QByteArray& buffer)
{
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return buffer.size() <= MaxHeaderBytes;

        // Splitting on '\n' leaves a '\r' at the end of each line; the trimmed calls below remove
        // it.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        // "GET /a.htm HTTP/1.1" gives three parts; a doubled space or a missing part gives another
        // count, answered 400 below.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        Request request;
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        const QByteArray version = requestLine.value(2);
        qsizetype contentLength = 0;
        bool chunked = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray& line = lines[i];
            const qsizetype colon = line.indexOf(':');
            // Lines without a colon, or starting with one, are skipped.
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            // A value that is not a number gives 0, so no body is expected; a negative one is
            // answered 413 below.
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
            else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
                chunked = !value.isEmpty() && value.compare("identity", Qt::CaseInsensitive) != 0;
        }

        Reply reply;
        // Stays true for each error answer; only a complete, acceptable request clears it.
        bool bad = true;
        const qsizetype bodyStart = headerEnd + 4;
        if (requestLine.size() != 3 || !request.path.startsWith('/') || !version.startsWith("HTTP/1.")) {
            reply = Page(400, "Bad request");
        } else if (chunked) {
            // Browsers send forms with a length; a chunked body would not be framed here.
            reply = Page(501, "Chunked bodies are not supported");
        } else if (contentLength < 0 || contentLength > MaxBodyBytes) {
            reply = Page(413, "Body too large");
        } else if (buffer.size() - bodyStart < contentLength) {
            return true;
        } else {
            bad = false;
        }
        // After an error the buffer is not consumed, so the connection is closed; HTTP/1.0 and
        // "Connection: close" end it as well.
        const bool close = bad || version != "HTTP/1.1"
            || request.Header("Connection").compare("close", Qt::CaseInsensitive) == 0;
        if (!bad) {
            request.body = buffer.mid(bodyStart, contentLength);
            // Removing exactly this request leaves the next pipelined one at the front for the
            // next turn of the loop.
            buffer.remove(0, bodyStart + contentLength);
            // Recorded before the answer is chosen, so requests answered 404 or 405 appear in
            // Requests too.
            m_owner->Record(request);
            if (request.method == "GET" || request.method == "HEAD")
                reply = FileReply(request.path);
            else if (request.method == "POST")
                reply = Page(200, "Received");
            else
                reply = Page(405, "Method not allowed");
        }

        QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + ReasonPhrase(reply.status) + "\r\n";
        response += "Content-Type: " + reply.contentType + "\r\n";
        response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        // Every test run is to see the folder as it is now.
        response += "Cache-Control: no-store\r\n";
        response += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        // HEAD gets the same headers, including the Content-Length of the body it would have
        // received, but no body.
        if (request.method != "HEAD")
            response += reply.body;
        socket->write(response);
        // Otherwise the loop looks for a further complete request in the buffer.
        if (close)
            return false;
    }
}

Reply TLoopbackWebServer::Thread::FileReply(const QByteArray& target) const
{
    QByteArray path = target;
    // The query is cut off before the file is looked up: "/a.htm?x=1" becomes "/a.htm".
    const qsizetype end = path.indexOf('?');
    if (end >= 0)
        path.truncate(end);
    const QByteArray decoded = QByteArray::fromPercentEncoding(path);
    // Checked before and after decoding: "%2e%2e" and "..%2f" are a parent folder too.
    if (HasParentSegment(path) || HasParentSegment(decoded) || decoded.contains('\0'))
        return Page(403, "Forbidden");

    // canonicalFilePath resolves links, so the prefix test further down compares real paths.
    const QString root = QFileInfo(m_owner->m_folder).canonicalFilePath();
    // The decoded path starts with '/' (checked in HandleRequests): a root of "/tmp/site" and
    // "/shop/" give "/tmp/site/shop/".
    QFileInfo info(root + QString::fromUtf8(decoded));
    // A folder is answered with its index.html or, failing that, index.htm; with neither, the
    // isFile test below gives 404.
    if (info.isDir()) {
        const QDir dir(info.filePath());
        info = QFileInfo(dir.filePath(QStringLiteral("index.html")));
        if (!info.exists())
            info = QFileInfo(dir.filePath(QStringLiteral("index.htm")));
    }
    if (!info.isFile())
        return Page(404, "Not found");
    // A link inside the folder must not lead out of it either.
    const QString canonical = info.canonicalFilePath();
    // Requiring the root plus '/' keeps "/tmp/site2/x" from passing for a root of "/tmp/site".
    if (!canonical.startsWith(root + u'/'))
        return Page(403, "Forbidden");
    QFile file(canonical);
    if (!file.open(QIODevice::ReadOnly))
        return Page(403, "Forbidden");
    // The whole file is read into memory and sent as one body.
    return {200, ContentType(canonical), file.readAll()};
}

QByteArray TLoopbackWebServer::Request::Header(const QByteArray& name) const
{
    // Linear search returning the first match; an empty array when no header has that name.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QList<QPair<QString, QString>> TLoopbackWebServer::Request::FormFields() const
{
    QByteArray encoded = body;
    if (method != "POST") {
        // No '?' means no query and so no fields.
        const qsizetype query = path.indexOf('?');
        encoded = query < 0 ? QByteArray() : path.mid(query + 1);
    }
    // A form encodes a space as '+'; a literal plus arrives as %2B.
    encoded.replace('+', "%20");
    // Latin-1 keeps each byte as one character, leaving the percent escapes for QUrlQuery to
    // decode: "q=a+b%2B" becomes "q=a%20b%2B", then "a b+".
    return QUrlQuery(QString::fromLatin1(encoded)).queryItems(QUrl::FullyDecoded);
}

QString TLoopbackWebServer::Request::FormField(const QString& name) const
{
    for (const auto& [key, value] : FormFields())
        if (key == name)
            return value;
    return {};
}

// m_folder is declared before m_thread, so it is set before the thread can read it.
TLoopbackWebServer::TLoopbackWebServer(const QString& folder)
    : m_folder(folder)
    , m_thread(new Thread(this))
{
    m_thread->start();
    // Blocks until run has set m_port or m_error.
    m_thread->ready.acquire();
}

TLoopbackWebServer::~TLoopbackWebServer()
{
    // quit ends exec, and wait lets run return, so the server and its sockets are destroyed in
    // their own thread before the Thread object is deleted.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QUrl TLoopbackWebServer::Url(const QString& path) const
{
    const QString slash = path.startsWith(u'/') ? QString() : QStringLiteral("/");
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port) + slash + path);
}

QList<TLoopbackWebServer::Request> TLoopbackWebServer::Requests() const
{
    QMutexLocker lock(&m_mutex);
    // Returns a copy taken under the mutex, because Record appends from the server's thread.
    return m_requests;
}

void TLoopbackWebServer::ClearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

void TLoopbackWebServer::Record(const Request& request)
{
    QMutexLocker lock(&m_mutex);
    // Called from the server's thread for each request it accepts.
    m_requests.append(request);
}
