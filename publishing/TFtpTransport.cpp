/*
 * Drives a single FTP control connection through one libcurl easy handle, one blocking call at a
 * time, and holds the option setup, URL building, reply parsing and failure classification that
 * the multi-connection uploader uses too. Open logs in with an empty-path request and keeps the
 * connection open. Command and Put reuse it through Perform, which runs curl_easy_perform and, on
 * failure, has Fail classify the error and close a lost connection. While a call runs, the
 * callbacks gather reply lines, sent commands, upload progress and file data into members,
 * reporting them through onStatus, onCommand and onIdle.
 */
#include "TFtpTransport.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <cctype>
#include <mutex>

#include <sys/socket.h>
#include <netinet/in.h>

namespace {

// curl_global_init runs once per process, however many transports and runs are made.
void InitialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The port a socket is about to be connected to.
int PortOf(const curl_sockaddr* address)
{
    if (address->family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address->addr)->sin_port);
    if (address->family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address->addr)->sin6_port);
    return -1;
}

} // namespace

struct TFtpTransport::TCallbacks
{
    static size_t Header(char* buffer, size_t size, size_t count, void* self)
    {
        static_cast<TFtpTransport*>(self)->HeaderLine(QByteArray(buffer, qsizetype(size * count)));
        return size * count;
    }

    static int Debug(CURL*, curl_infotype type, char* data, size_t size, void* self)
    {
        if (type == CURLINFO_HEADER_OUT)
            static_cast<TFtpTransport*>(self)->SentLine(QByteArray(data, qsizetype(size)));
        return 0;
    }

    // Reports only growth in the uploaded count: with totals of 4096 and then 10000, onStatus gets
    // 4096 and then 5904. A nonzero return makes libcurl abort the transfer, and Fail turns that
    // into a lost connection.
    static int Progress(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
    {
        auto* self = static_cast<TFtpTransport*>(clientp);
        if (uploaded > self->m_uploadedNow) {
            const qint64 delta = uploaded - self->m_uploadedNow;
            self->m_uploadedNow = uploaded;
            if (self->onStatus)
                self->onStatus(RequestSent, delta);
        }
        if (self->onIdle)
            self->onIdle();
        if (self->abortRequested && self->abortRequested()) {
            self->m_aborted = true;
            return 1;
        }
        return 0;
    }

    static size_t Read(char* buffer, size_t size, size_t count, void* self)
    {
        auto* transport = static_cast<TFtpTransport*>(self);
        // m_file is set only while Put is running.
        const qint64 read = transport->m_file->read(buffer, qint64(size * count));
        if (read < 0) {
            transport->m_readFailed = true;
            return CURL_READFUNC_ABORT;
        }
        return size_t(read);
    }

    static curl_socket_t OpenSocket(void* clientp, curlsocktype purpose, curl_sockaddr* address)
    {
        auto* self = static_cast<TFtpTransport*>(clientp);
        // Only sockets to the server's own port are checked; sockets to any other port pass
        // unchecked.
        if (purpose == CURLSOCKTYPE_IPCXN && PortOf(address) == self->m_endpoint.port) {
            if (!self->m_connecting)
                return CURL_SOCKET_BAD; // no quiet second login: a lost connection stays lost
            // Resolved and Connecting are reported once per attempt, on the first such socket;
            // Open resets m_socketOpened before each attempt.
            if (!self->m_socketOpened && self->onStatus) {
                self->onStatus(Resolved, 0);
                self->onStatus(Connecting, 0);
            }
            self->m_socketOpened = true;
        }
        return socket(address->family, address->socktype, address->protocol);
    }
};

TFtpTransport::TFtpTransport()
{
    InitialiseCurl();
}

void TFtpTransport::Initialise()
{
    InitialiseCurl();
}

TFtpTransport::~TFtpTransport()
{
    Close();
}

// The handle is made once and kept until Close clears m_curl. If it cannot be made, m_curl stays
// null and Open reports an internal failure.
void TFtpTransport::Prepare()
{
    if (m_curl)
        return;
    CURL* curl = curl_easy_init();
    m_curl = curl;
    if (!curl)
        return;
    m_errorBuffer = QByteArray(CURL_ERROR_SIZE + 1, '\0');
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_errorBuffer.data());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &TCallbacks::Header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &TCallbacks::Debug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &TCallbacks::Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // libcurl calls the progress callback only with NOPROGRESS off; that callback is what calls
    // onIdle and asks abortRequested during a blocking perform.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &TCallbacks::OpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &TCallbacks::Read);
    curl_easy_setopt(curl, CURLOPT_READDATA, this);
    SetCommonOptions(curl);
}

// Options set on every handle, this class's own and each slot's of the multi-connection uploader.
void TFtpTransport::SetCommonOptions(void* handle)
{
    CURL* curl = static_cast<CURL*>(handle);
    // Keeps libcurl from using signals for its timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The component gives every path in full; libcurl never changes folders.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    // Proxy settings of the environment are not followed: the program's own are kept apart.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    // A server that stops answering, or a transfer that stalls, ends the call
    // instead of holding the upload for ever.
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    // Less than 1 byte a second for 60 seconds ends a transfer as stalled.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    // Also bounds the wait for the server to connect back in active mode.
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, 60000L);
}

void TFtpTransport::SetEndpointOptions(void* handle, const TEndpoint& endpoint, QByteArray& user, QByteArray& password)
{
    CURL* curl = static_cast<CURL*>(handle);
    // user and password are the caller's buffers, filled from the endpoint and handed to libcurl
    // as the credentials.
    user = endpoint.userName.toUtf8();
    password = endpoint.password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    // A timeout of 0 or below is raised to 1 ms.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, endpoint.connectTimeoutMs)));
    if (endpoint.tls) {
        // TLS becomes a requirement on both control and data connections; a server without it
        // fails with CURLE_USE_SSL_FAILED, which Classify calls NoTls.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        // The certificate must chain to a trusted authority and match the host name.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // A given authority file is used together with the system certificate folder; without one,
        // libcurl's default store applies.
        if (!endpoint.certificateAuthorities.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_CAINFO, QFile::encodeName(endpoint.certificateAuthorities).constData());
            curl_easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
        }
    } else {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
    }
    // Over TLS the data connection is always made by the client: libcurl
    // cannot secure a connection the server makes back to it, and firewalls
    // cannot read the encrypted PORT command anyway.
    const bool passive = endpoint.passive || endpoint.tls;
    // An FTPPORT of "-" asks for active mode on the default address; null leaves the transfer
    // passive.
    curl_easy_setopt(curl, CURLOPT_FTPPORT, passive ? nullptr : "-");
}

QByteArray TFtpTransport::Url(const TEndpoint& endpoint, const QString& path)
{
    QString host = endpoint.host;
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    return "ftp://" + QUrl::toPercentEncoding(host, "[]:") + ':' + QByteArray::number(endpoint.port) + '/'
        + QUrl::toPercentEncoding(path, "/");
}

QByteArray TFtpTransport::Url(const QString& path) const
{
    return Url(m_endpoint, path);
}

// Logs in afresh and retries only failures to connect and time-outs. With 3 attempts, two
// time-outs followed by a success open the connection, while a refused login ends things at the
// first attempt.
bool TFtpTransport::Open(const TEndpoint& endpoint)
{
    Close();
    m_endpoint = endpoint;
    m_failure = Failure::None;
    m_error.clear();
    Prepare();
    if (!m_curl) {
        m_failure = Failure::Internal;
        return false;
    }
    CURL* curl = static_cast<CURL*>(m_curl);
    QByteArray user;
    QByteArray password;
    SetEndpointOptions(curl, endpoint, user, password);
    curl_easy_setopt(curl, CURLOPT_URL, Url(QString()).constData());
    // NOBODY with an empty path makes curl_easy_perform log in and stop without transferring
    // anything.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
    // Forces a new connection for each attempt, so no earlier one is taken for the login.
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);

    const int attempts = qMax(1, endpoint.attempts);
    bool ok = false;
    for (int attempt = 1; attempt <= attempts && !ok; ++attempt) {
        m_greeting.clear();
        m_socketOpened = false;
        if (onStatus)
            onStatus(Resolving, 0);
        ok = Perform(true);
        if (!ok && m_failure != Failure::CannotConnect && m_failure != Failure::TimedOut)
            break;
    }
    // The connection is kept for the calls that follow; libcurl reuses it only
    // for the same credentials, so they stay set.
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 0L);
    if (!ok) {
        Close();
        return false;
    }
    char* entry = nullptr;
    m_entryPath.clear();
    // The folder the login left the session in, as libcurl learned it; it stays empty when libcurl
    // has none.
    if (curl_easy_getinfo(curl, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
        m_entryPath = QString::fromUtf8(entry);
    m_open = true;
    if (onStatus)
        onStatus(Connected, 0);
    return true;
}

// Sends one raw command over the open connection and judges its reply. A final code from 100 to
// 399 succeeds; anything else, including no reply seen (code 0), is Refused. A failure of the
// connection itself comes back from Perform with its own classification.
bool TFtpTransport::Command(const QString& command)
{
    if (!m_open || !m_curl) {
        m_failure = Failure::Lost;
        return false;
    }
    CURL* curl = static_cast<CURL*>(m_curl);
    // "*": libcurl goes on whatever the answer; the answer is judged here, and
    // a refused command leaves the connection as it was.
    curl_slist* quote = curl_slist_append(nullptr, ("*" + command.toUtf8()).constData());
    curl_easy_setopt(curl, CURLOPT_URL, Url(QString()).constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_QUOTE, quote);
    m_lastReplyCode = 0;
    const bool performed = Perform(false);
    // Perform may have closed a lost connection and freed the handle, so the option is reset only
    // when the handle still exists.
    if (m_curl)
        curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(quote);
    if (!performed)
        return false;
    if (m_lastReplyCode >= 100 && m_lastReplyCode < 400)
        return true;
    m_failure = Failure::Refused;
    return false;
}

// Uploads one local file to remotePath over the open connection, in text mode when ascii is set
// and binary otherwise.
bool TFtpTransport::Put(const QString& localFile, const QString& remotePath, bool ascii)
{
    if (!m_open || !m_curl) {
        m_failure = Failure::Lost;
        return false;
    }
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) {
        m_failure = Failure::Local;
        m_error = file.errorString();
        return false;
    }
    CURL* curl = static_cast<CURL*>(m_curl);
    const qint64 size = file.size();
    // Read takes its data from this QFile, which lives only for this call; the pointer is cleared
    // once perform returns.
    m_file = &file;
    m_readFailed = false;
    m_uploadedNow = 0;
    curl_easy_setopt(curl, CURLOPT_URL, Url(remotePath).constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, ascii ? 1L : 0L);
    m_lastReplyCode = 0;
    bool ok = Perform(false);
    m_file = nullptr;
    // Upload mode and size are undone so that later Command calls on the shared handle send no
    // data.
    if (m_curl) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(-1));
    }
    if (ok) {
        // Only a transfer the server confirmed, and of every byte, counts.
        curl_off_t uploaded = 0;
        curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &uploaded);
        // For example, 1000 bytes locally but 998 reported: the connection is treated as lost and
        // closed.
        if (qint64(uploaded) != size) {
            m_failure = Failure::Lost;
            m_error = QStringLiteral("%1 of %2 bytes sent").arg(qint64(uploaded)).arg(size);
            Close();
            return false;
        }
        m_bytesSent += size;
        if (onStatus)
            onStatus(ResponseReceived, 0);
    }
    return ok;
}

bool TFtpTransport::Perform(bool connecting)
{
    CURL* curl = static_cast<CURL*>(m_curl);
    // OpenSocket and HeaderLine read m_connecting during the call: while it is true, a new control
    // socket may open and the greeting is recorded.
    m_connecting = connecting;
    m_aborted = false;
    m_errorBuffer.fill('\0');
    m_partialReply.clear();
    const CURLcode code = curl_easy_perform(curl);
    m_connecting = false;
    if (code == CURLE_OK) {
        m_failure = Failure::None;
        m_error.clear();
        return true;
    }
    Fail(int(code), connecting);
    return false;
}

// libcurl's own message is preferred over the generic text for the code. An abort from the
// progress callback or a failed local read counts as a lost connection. Each lost connection is
// closed, so the next call fails at once with Lost.
void TFtpTransport::Fail(int result, bool connecting)
{
    const CURLcode code = CURLcode(result);
    m_error = QString::fromUtf8(m_errorBuffer.constData());
    if (m_error.isEmpty())
        m_error = QString::fromUtf8(curl_easy_strerror(code));
    m_failure = Classify(result, connecting, m_lastVerb == "USER");
    if (m_aborted || m_readFailed)
        m_failure = Failure::Lost;
    if (m_failure == Failure::Lost)
        Close();
}

// Maps libcurl codes to failures by when they happened. During login, time-outs and connection
// errors become TimedOut or CannotConnect, which Open retries; afterwards they mean Lost. A login
// refused right after USER is UserRefused, and later LoginRefused. Other codes fall to
// CannotConnect or Lost in the same way.
TFtpTransport::Failure TFtpTransport::Classify(int result, bool connecting, bool afterUserName)
{
    Failure failure = Failure::None;
    switch (CURLcode(result)) {
    case CURLE_OPERATION_TIMEDOUT:
        failure = connecting ? Failure::TimedOut : Failure::Lost;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        failure = Failure::NotResolved;
        break;
    case CURLE_COULDNT_CONNECT:
        failure = connecting ? Failure::CannotConnect : Failure::Lost;
        break;
    case CURLE_LOGIN_DENIED:
        failure = afterUserName ? Failure::UserRefused : Failure::LoginRefused;
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        failure = Failure::CertificateRefused;
        break;
    case CURLE_USE_SSL_FAILED:
        failure = Failure::NoTls;
        break;
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FAILED_INIT:
        failure = Failure::Internal;
        break;
    // The server said no to this transfer; libcurl keeps the connection.
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        failure = connecting ? Failure::CannotConnect : Failure::Refused;
        break;
    default:
        failure = connecting ? Failure::CannotConnect : Failure::Lost;
        break;
    }
    return failure;
}

int TFtpTransport::FinalReplyCode(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    // The last line of a reply is its code and a blank; earlier lines of a
    // reply of several lines have a hyphen after the code, or no code.
    if (trimmed.size() < 3 || !std::isdigit(uchar(trimmed[0])) || !std::isdigit(uchar(trimmed[1]))
        || !std::isdigit(uchar(trimmed[2])) || (trimmed.size() > 3 && trimmed[3] != ' '))
        return 0;
    // "220 Ready" and "226" give 220 and 226; "220-Welcome" and "  text" give 0.
    return trimmed.left(3).toInt();
}

// Lines build up until a final line arrives; the whole reply, with lines joined by \n, then
// becomes m_lastReply along with its code. The first complete reply of a login is kept as the
// greeting, which Open clears before each attempt.
void TFtpTransport::HeaderLine(const QByteArray& line)
{
    m_partialReply += line;
    const int code = FinalReplyCode(line);
    if (code == 0)
        return;
    m_lastReply = QString::fromUtf8(m_partialReply).trimmed().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lastReplyCode = code;
    m_partialReply.clear();
    if (m_connecting && m_greeting.isEmpty())
        m_greeting = m_lastReply;
}

// Counts each command libcurl sends, hides the password, and keeps the last 50 commands as shown:
// the 51st drops the oldest.
void TFtpTransport::SentLine(const QByteArray& data)
{
    for (const QByteArray& line : data.split('\n')) {
        const QByteArray command = line.trimmed();
        if (command.isEmpty())
            continue;
        ++m_commandsSent;
        m_lastVerb = command.left(command.indexOf(' ')).toUpper();
        const QString shown = m_lastVerb == "PASS" ? QStringLiteral("PASS ****") : QString::fromUtf8(command);
        m_recentCommands.append(shown);
        if (onCommand)
            onCommand(shown);
        if (m_recentCommands.size() > 50)
            m_recentCommands.removeFirst();
    }
}

// m_open and m_curl are cleared first, so a second Close, such as the destructor's, does nothing;
// QUIT is counted only for a connection that was open.
void TFtpTransport::Close()
{
    const bool open = m_open;
    m_open = false;
    if (!m_curl)
        return;
    CURL* curl = static_cast<CURL*>(m_curl);
    m_curl = nullptr;
    // libcurl says goodbye on a connection that is still up, through a handle
    // of its own that tells nobody.
    if (open)
        SentLine("QUIT");
    curl_easy_cleanup(curl);
}
