/*
 * Runs a list of FTP uploads through libcurl's multi interface, with one easy handle per slot and
 * each slot reused for file after file. Run builds the slots on its first call, then loops: idle
 * slots take indexes from the queue through Start, curl_multi_perform drives them, and each
 * finished handle goes to Finish. Finish either reports through onFinished or puts the index back
 * at the front of the queue. The static callbacks fill per-slot state (last verb, last reply,
 * login seen, read failure) that Finish reads to judge the outcome. m_placing, raised by refused
 * renames, shapes every later Start.
 */
#include "TFtpTransfers.h"

#include "TSimpleFTP.h"

#include <QFile>

#include <curl/curl.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

// One connection's handle and the transfer it is running.
struct TFtpTransfers::TSlot
{
    // The run that owns the slot; through it the callbacks reach the shared counters and the
    // socket set.
    TFtpTransfers* owner = nullptr;
    CURL* curl = nullptr;
    // libcurl writes its error text here for the slot's running transfer; Start clears it so a
    // message never carries over from the previous file.
    QByteArray errorBuffer = QByteArray(CURL_ERROR_SIZE + 1, '\0');
    QByteArray url;
    int index = -1;          // the file it sends; -1 when idle
    bool retired = false;    // the server would not take this connection
    QFile file;
    // The local file's size at Start, compared in Finish with the byte count libcurl reports
    // uploaded.
    qint64 size = 0;
    bool readFailed = false;
    // Of the running transfer: it opened a control connection of its own, and
    // the server let it in.
    bool openedConnection = false;
    bool loggedIn = false;
    // Upper-case verb of the last command sent; Finish uses it to tell which command a failure
    // followed (USER, RNFR or RNTO).
    QByteArray lastVerb;
    // Reply lines gathered so far, before the reply's final line arrives.
    QByteArray partialReply;
    QString lastReply;
    // The commands that put the running transfer's file in its place, and how.
    curl_slist* placing = nullptr;
    TPlacing placedBy = TPlacing::RenameOver;

    // The handle's option is cleared before the list is freed, because libcurl reads the list
    // through the handle rather than copying it; the handle is null if curl_easy_init failed.
    void ForgetPlacing()
    {
        if (curl)
            curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
        curl_slist_free_all(placing);
        placing = nullptr;
    }
};

namespace {

// Returns the port in host byte order for IPv4 and IPv6 addresses, and -1 for any other family,
// which never matches the endpoint's port.
int PortOf(const curl_sockaddr* address)
{
    if (address->family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address->addr)->sin_port);
    if (address->family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address->addr)->sin6_port);
    return -1;
}

} // namespace

struct TFtpTransfers::TCallbacks
{
    // Lines are gathered until the final line of a reply, so lastReply holds a reply of several
    // lines whole. A 230 or 232 reply marks this transfer as the one that logged in, which lets
    // Finish tell a refused connection from a failure after login.
    static size_t Header(char* buffer, size_t size, size_t count, void* data)
    {
        auto* slot = static_cast<TSlot*>(data);
        const QByteArray line(buffer, qsizetype(size * count));
        slot->partialReply += line;
        const int code = TFtpTransport::FinalReplyCode(line);
        if (code != 0) {
            slot->lastReply = QString::fromUtf8(slot->partialReply).trimmed().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            slot->partialReply.clear();
            if (code == 230 || code == 232) {
                slot->loggedIn = true;
                ++slot->owner->m_logins;
            }
        }
        return size * count;
    }

    // Only CURLINFO_HEADER_OUT is read: it carries the commands libcurl sends on the control
    // connection.
    static int Debug(CURL*, curl_infotype type, char* data, size_t size, void* clientp)
    {
        if (type == CURLINFO_HEADER_OUT) {
            auto* slot = static_cast<TSlot*>(clientp);
            slot->owner->CountSent(*slot, QByteArray(data, qsizetype(size)));
        }
        return 0;
    }

    // Returning 0 at the end of the file ends the upload. A read error aborts the transfer and is
    // flagged, so Finish reports a local failure instead of the server's.
    static size_t Read(char* buffer, size_t size, size_t count, void* data)
    {
        auto* slot = static_cast<TSlot*>(data);
        const qint64 read = slot->file.read(buffer, qint64(size * count));
        if (read < 0) {
            slot->readFailed = true;
            return CURL_READFUNC_ABORT;
        }
        return size_t(read);
    }

    // The socket is made here so that new connections to the server's own port can be marked.
    // openedConnection tells Finish that this transfer did not reuse a connection, and the socket
    // set tells Close how many goodbyes to count.
    static curl_socket_t OpenSocket(void* clientp, curlsocktype purpose, curl_sockaddr* address)
    {
        auto* slot = static_cast<TSlot*>(clientp);
        const curl_socket_t socket = ::socket(address->family, address->socktype, address->protocol);
        if (socket != CURL_SOCKET_BAD && purpose == CURLSOCKTYPE_IPCXN && PortOf(address) == slot->owner->m_endpoint.port) {
            slot->openedConnection = true;
            slot->owner->m_controlSockets.insert(qintptr(socket));
        }
        return socket;
    }

    static int CloseSocket(void* clientp, curl_socket_t socket)
    {
        // The connections outlive the transfer that opened them: the run keeps the account.
        static_cast<TFtpTransfers*>(clientp)->m_controlSockets.remove(qintptr(socket));
        return ::close(socket);
    }
};

// The connection count is held between 1 and 8: 0 becomes 1 and 12 becomes 8.
TFtpTransfers::TFtpTransfers(const TFtpTransport::TEndpoint& endpoint, int connections)
    : m_endpoint(endpoint)
    , m_connections(qBound(1, connections, 8))
{
    TFtpTransport::Initialise();
}

TFtpTransfers::~TFtpTransfers()
{
    // Unwinding from an error of the caller's: it hears no more.
    onFinished = nullptr;
    onCommand = nullptr;
    Close();
}

void TFtpTransfers::Close()
{
    // BreakOff reports every running file as lost and takes its handle off the multi handle, so by
    // the time of the cleanup no slot's handle is attached to it.
    BreakOff();
    if (m_multi) {
        // libcurl says goodbye on each connection still open, through a
        // handle of its own that tells nobody.
        for (int i = int(m_controlSockets.size()); i > 0; --i) {
            ++m_commandsSent;
            if (onCommand)
                onCommand(QStringLiteral("QUIT"));
        }
        curl_multi_cleanup(static_cast<CURLM*>(m_multi));
        m_multi = nullptr;
    }
    // The slots are dropped along with their handles, so the next Run builds new ones on a new
    // multi handle.
    for (const std::unique_ptr<TSlot>& slot : m_slots) {
        slot->ForgetPlacing();
        curl_easy_cleanup(slot->curl);
    }
    m_slots.clear();
}

// One buffer may hold several commands. Each non-empty line counts once, and a PASS command is
// shown with its argument hidden.
void TFtpTransfers::CountSent(TSlot& slot, const QByteArray& data)
{
    for (const QByteArray& line : data.split('\n')) {
        const QByteArray command = line.trimmed();
        if (command.isEmpty())
            continue;
        ++m_commandsSent;
        // The text before the first blank, or the whole line when it has none (indexOf gives -1,
        // and left(-1) gives the whole array).
        slot.lastVerb = command.left(command.indexOf(' ')).toUpper();
        if (onCommand)
            onCommand(slot.lastVerb == "PASS" ? QStringLiteral("PASS ****") : QString::fromUtf8(command));
    }
}

void TFtpTransfers::Run(const QList<TFile>& files)
{
    if (files.isEmpty())
        return;
    // Start reads the list through this pointer while the run lasts.
    m_files = &files;
    m_queue.clear();
    m_partsLeft.clear();
    // Every file is queued in list order; files sent again go back in at the front.
    for (int i = 0; i < files.size(); ++i)
        m_queue.append(i);
    m_stopping = false;
    // The multi handle and its slots are made on the first Run and kept until Close, so later runs
    // go on over the connections libcurl keeps open.
    if (!m_multi) {
        CURLM* multi = curl_multi_init();
        if (!multi) {
            m_connectFailed = true;
            m_stopping = true;
            return;
        }
        m_multi = multi;
        // Never more connections than asked for, whatever the timing of the
        // files: a file waits for a free one rather than open another.
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, long(m_connections));
        curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, long(m_connections));
        m_user = m_endpoint.userName.toUtf8();
        m_password = m_endpoint.password.toUtf8();
        // There are never more slots than files: 4 connections and 2 files give 2 slots.
        const int wanted = int(qMin<qsizetype>(m_connections, files.size()));
        for (int i = 0; i < wanted; ++i) {
            auto slot = std::make_unique<TSlot>();
            slot->owner = this;
            slot->curl = curl_easy_init();
            // A handle that cannot be made ends the building; the slots already made still run.
            if (!slot->curl)
                break;
            CURL* curl = slot->curl;
            TFtpTransport::SetCommonOptions(curl);
            TFtpTransport::SetEndpointOptions(curl, m_endpoint, m_user, m_password);
            curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, slot->errorBuffer.data());
            curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &TCallbacks::Header);
            // The callback data is the slot itself, held by unique_ptr so its address stays fixed
            // when the vector grows.
            curl_easy_setopt(curl, CURLOPT_HEADERDATA, slot.get());
            curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &TCallbacks::Debug);
            curl_easy_setopt(curl, CURLOPT_DEBUGDATA, slot.get());
            // libcurl calls the debug callback, which counts the sent commands, only with verbose
            // output on.
            curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, &TCallbacks::Read);
            curl_easy_setopt(curl, CURLOPT_READDATA, slot.get());
            curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &TCallbacks::OpenSocket);
            curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, slot.get());
            curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &TCallbacks::CloseSocket);
            curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, this);
            curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
            // Binary mode sends the file byte for byte, so the count checked in Finish matches the
            // local size.
            curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
            m_slots.push_back(std::move(slot));
        }
        // No handle at all: the run fails before any file starts, and no onFinished is called.
        if (m_slots.empty()) {
            m_connectFailed = true;
            return;
        }
    }
    CURLM* multi = static_cast<CURLM*>(m_multi);

    // The caller is asked once per pass. After the first true the question is not asked again, and
    // BreakOff reports every running file as lost.
    const auto checkAbort = [this] {
        if (!m_aborted && abortRequested && abortRequested()) {
            m_aborted = true;
            m_stopping = true;
            BreakOff();
        }
    };
    for (;;) {
        // A Cancel given while the last transfer ended starts nothing new.
        checkAbort();
        bool running = false;
        for (const std::unique_ptr<TSlot>& slot : m_slots) {
            // A loop and not a single check, because a file whose local copy cannot be opened is
            // reported at once and leaves the slot idle; the slot then takes the next file in the
            // same pass.
            while (slot->index < 0 && !slot->retired && !m_stopping && !m_queue.isEmpty())
                Start(*slot, m_queue.takeFirst());
            running = running || slot->index >= 0;
        }
        // No slot has a transfer and none can start one: every file was tried, or the run is
        // stopping.
        if (!running)
            break;
        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int left = 0;
        // Each finished handle is matched to its slot; a message for a handle that no slot is
        // running is ignored.
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            for (const std::unique_ptr<TSlot>& slot : m_slots) {
                if (slot->curl == message->easy_handle && slot->index >= 0) {
                    Finish(*slot, int(message->data.result));
                    break;
                }
            }
        }
        // A finished transfer frees its connection for the next file at once.
        bool idle = false;
        for (const std::unique_ptr<TSlot>& slot : m_slots)
            idle = idle || (slot->index < 0 && !slot->retired && !m_stopping && !m_queue.isEmpty());
        // When a slot could start a file right away, the wait is skipped. Otherwise
        // curl_multi_poll waits up to 20 ms for activity, which keeps onIdle calls frequent.
        if (!idle)
            curl_multi_poll(multi, nullptr, 0, 20, nullptr);
        if (onIdle)
            onIdle();
        checkAbort();
    }
    m_files = nullptr;
}

// Opens the local file, resets the slot's per-transfer state, builds the commands that put the
// file in place and adds the handle to the multi handle. A file that cannot be opened is reported
// as a local failure, and the slot stays idle without an onStarted call.
void TFtpTransfers::Start(TSlot& slot, int index)
{
    const TFile& file = m_files->at(index);
    slot.file.setFileName(file.localFile);
    if (!slot.file.open(QIODevice::ReadOnly)) {
        TResult result;
        result.failure = TFtpTransport::Failure::Local;
        result.error = slot.file.errorString();
        if (onFinished)
            onFinished(index, result);
        return;
    }
    slot.index = index;
    slot.size = slot.file.size();
    slot.readFailed = false;
    slot.openedConnection = false;
    slot.loggedIn = false;
    slot.partialReply.clear();
    slot.lastReply.clear();
    slot.errorBuffer.fill('\0');
    // Without changing folders (TFtpTransport's way), the commands after the
    // transfer name the file as the transfer did.
    slot.ForgetPlacing();
    slot.placedBy = m_placing;
    const QString part = file.remotePath + QLatin1String(TSimpleFTP::PartSuffix);
    // For "shop/index.html", Direct sends the file to that name and first deletes the temporary
    // copy only when a refused rename left one. The other two placings send it under the temporary
    // name and then rename it, DeleteThenRename deleting the old file first. The "*" prefix lets
    // libcurl go on when a DELE is refused, as when there is nothing to delete.
    if (m_placing == TPlacing::Direct) {
        slot.url = TFtpTransport::Url(m_endpoint, file.remotePath);
        if (m_partsLeft.contains(index))
            slot.placing = curl_slist_append(slot.placing, ("*DELE " + part).toUtf8().constData());
    } else {
        slot.url = TFtpTransport::Url(m_endpoint, part);
        if (m_placing == TPlacing::DeleteThenRename)
            slot.placing = curl_slist_append(slot.placing, ("*DELE " + file.remotePath).toUtf8().constData());
        slot.placing = curl_slist_append(slot.placing, ("RNFR " + part).toUtf8().constData());
        slot.placing = curl_slist_append(slot.placing, ("RNTO " + file.remotePath).toUtf8().constData());
    }
    curl_easy_setopt(slot.curl, CURLOPT_POSTQUOTE, slot.placing);
    curl_easy_setopt(slot.curl, CURLOPT_URL, slot.url.constData());
    // libcurl is told the size in advance, and Finish compares it with the bytes actually sent.
    curl_easy_setopt(slot.curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(slot.size));
    if (onStarted)
        onStarted(index);
    // onStarted has already been called, so a file the multi handle will not take gets an
    // onFinished with an internal failure.
    if (curl_multi_add_handle(static_cast<CURLM*>(m_multi), slot.curl) != CURLM_OK) {
        slot.index = -1;
        slot.file.close();
        TResult result;
        result.failure = TFtpTransport::Failure::Internal;
        if (onFinished)
            onFinished(index, result);
    }
}

// Takes the handle off, then judges the result. A confirmed transfer of every byte is sent. A
// refused rename is sent again with a lesser placing and no report. A refused connection passes
// its file on while any slot remains. Anything else is reported.
void TFtpTransfers::Finish(TSlot& slot, int curlCode)
{
    curl_multi_remove_handle(static_cast<CURLM*>(m_multi), slot.curl);
    const int index = slot.index;
    slot.index = -1;
    slot.file.close();
    TResult result;
    result.reply = slot.lastReply;
    curl_off_t uploaded = 0;
    curl_easy_getinfo(slot.curl, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    if (curlCode == CURLE_OK) {
        // Only a transfer the server confirmed, and of every byte, counts.
        if (qint64(uploaded) == slot.size) {
            result.sent = true;
            result.bytes = slot.size;
            m_bytesSent += slot.size;
        } else {
            // For example, libcurl reports OK but only 998 bytes of a 1000-byte file went up: the
            // file counts as lost, which stops the run below.
            result.failure = TFtpTransport::Failure::Lost;
            result.error = QStringLiteral("%1 of %2 bytes sent").arg(qint64(uploaded)).arg(slot.size);
        }
    } else if (curlCode == CURLE_QUOTE_ERROR && slot.placedBy != TPlacing::Direct && !m_stopping
               && (slot.lastVerb == "RNFR" || (slot.lastVerb == "RNTO" && slot.placedBy == TPlacing::RenameOver))) {
        // Every byte arrived under the file's own temporary name, and the
        // server would not rename it as asked: the file goes again the way
        // the server allows, and so do the files after it.
        const TPlacing allowed = slot.lastVerb == "RNFR" ? TPlacing::Direct : TPlacing::DeleteThenRename;
        // The placing only moves down the enum's order. If one slot's RNFR was refused (Direct)
        // and another slot, still under RenameOver, then has its RNTO refused (DeleteThenRename),
        // Direct stays.
        if (int(allowed) > int(m_placing))
            m_placing = allowed;
        // Records that the temporary copy is left on the server, so a Direct retry deletes it
        // first; the file goes to the front of the queue and gets no onFinished yet.
        m_partsLeft.insert(index);
        m_queue.prepend(index);
        return;
    } else {
        result.error = QString::fromUtf8(slot.errorBuffer.constData());
        if (result.error.isEmpty())
            result.error = QString::fromUtf8(curl_easy_strerror(CURLcode(curlCode)));
        // True when this transfer opened its own control connection and saw no 230 or 232 reply,
        // so the failure came before or during login. A transfer over a reused connection never
        // counts as connecting.
        const bool connecting = slot.openedConnection && !slot.loggedIn;
        result.failure = TFtpTransport::Classify(curlCode, connecting, slot.lastVerb == "USER");
        // A failed read of the local file overrides however libcurl classed the abort.
        if (slot.readFailed)
            result.failure = TFtpTransport::Failure::Local;
        if (connecting && !slot.readFailed) {
            // This connection never got in: its file waits for another one.
            // Only when none is left does the server's refusal end the run.
            slot.retired = true;
            m_queue.prepend(index);
            // Counts the slots still usable, this one excluded now that it is retired. With 3
            // slots and one refused at login, 2 remain: onFewerConnections(2, reply) is called and
            // the file waits in the queue.
            int left = 0;
            for (const std::unique_ptr<TSlot>& other : m_slots)
                left += other->retired ? 0 : 1;
            if (left > 0) {
                if (onFewerConnections)
                    onFewerConnections(left, result.reply.isEmpty() ? result.error : result.reply);
                return;
            }
            // That was the last slot: the file just put back is taken off the queue again and
            // reported with the refusal, and the run stops.
            m_queue.removeFirst();
            m_connectFailed = true;
            m_stopping = true;
        }
    }
    // A lost connection, whether from a short upload or from Classify, stops new starts; files
    // already running still finish.
    if (result.failure == TFtpTransport::Failure::Lost) {
        m_connectionLost = true;
        m_stopping = true;
    }
    if (onFinished)
        onFinished(index, result);
}

// Stops every running transfer at once and reports each as lost with the last reply it got; idle
// slots are skipped. It leaves m_connectionLost unset and does nothing before the multi handle
// exists.
void TFtpTransfers::BreakOff()
{
    if (!m_multi)
        return;
    for (const std::unique_ptr<TSlot>& slot : m_slots) {
        if (slot->index < 0)
            continue;
        // Taken off in the middle: libcurl closes the connection, and the
        // server keeps at most a part of the file, never recorded as sent.
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi), slot->curl);
        const int index = slot->index;
        slot->index = -1;
        slot->file.close();
        TResult result;
        result.failure = TFtpTransport::Failure::Lost;
        result.error = QStringLiteral("Operation was aborted");
        result.reply = slot->lastReply;
        if (onFinished)
            onFinished(index, result);
    }
}
