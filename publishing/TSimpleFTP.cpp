/*
 * Implements the FTP component on top of a TFtpTransport held as the internet handle. Connect
 * checks the login and address, opens the transport, turns its failure into an error code, and
 * then changes to any folder that was asked for while disconnected. The remote folder is kept in
 * m_serverDir, which is set from the entry path at login, from a PWD reply, or from a CWD made by
 * full path. FullPath uses it so that on Unix servers folders, files and renames are named by
 * absolute path. Most commands pass the CheckName and CheckIdle guards and run inside a TCall
 * scope; after a failed command, AfterFailure disconnects if the connection has gone. Uploads go
 * through Store, and the transport's status calls reach HandleStatus, which counts progress.
 */
#include "TSimpleFTP.h"

#include "TFtpTransport.h"
#include "TGlobalResourceManager.h"

#include <QFileInfo>

#include <cmath>

namespace {

// The path in a "257" reply: between the first double quote and the next one
// that is not doubled.
QString PathInReply(const QString& reply)
{
    // Example: the reply 257 "/a""b" is current gives /a"b. A reply with no quote, or with no
    // closing quote, gives an empty string, which RemoteDir treats as an unknown folder.
    const qsizetype open = reply.indexOf(u'"');
    if (open < 0)
        return QString();
    QString path;
    for (qsizetype i = open + 1; i < reply.size(); ++i) {
        if (reply.at(i) == u'"') {
            // A doubled quote stands for one quote in the path, so both characters are consumed.
            if (i + 1 < reply.size() && reply.at(i + 1) == u'"') {
                path += u'"';
                ++i;
                continue;
            }
            return path;
        }
        path += reply.at(i);
    }
    return QString();
}

// A host name that can stand in an address as it is.
bool UsableHost(const QString& host)
{
    // A blank host, or one holding whitespace, a control character or any of / @ ? # \, could not
    // stand in the address as it is, so Connect reports it as not resolved without trying.
    if (host.trimmed().isEmpty())
        return false;
    for (const QChar c : host)
        if (c.isSpace() || c.category() == QChar::Other_Control || QStringLiteral("/@?#\\").contains(c))
            return false;
    return true;
}

} // namespace

TSimpleFTP::TSimpleFTP()
{
    SetPort(21);
}

TSimpleFTP::~TSimpleFTP()
{
    // Set before disconnecting so that Disconnect skips the closing status and the OnDisconnected
    // call while the object is being destroyed.
    m_destroying = true;
    Disconnect();
}

void TSimpleFTP::SetFileSystemType(TFTPFileSystemType value)
{
    // The file system type decides how FullPath and AddSlash build paths, so it must not change
    // under an open connection; with silent exceptions the call is simply ignored.
    if (State() == TWinInetState::wsConnected) {
        if (SilentExceptions())
            return;
        throw ESimpleFTPError(QStringLiteral("Cannot change file system type when connected"));
    }
    m_fileSystemType = value;
}

QString TSimpleFTP::AddSlash(const QString& remote) const
{
    // An empty folder means the root. On an unknown file system no slash is added, so "pub" plus a
    // name stays joined as written, while on Unix "pub" becomes "pub/".
    if (remote.isEmpty())
        return QStringLiteral("/");
    if (remote.endsWith(u'/') || m_fileSystemType == TFTPFileSystemType::ftUnknown)
        return remote;
    return remote + u'/';
}

QString TSimpleFTP::AddLocalSlash(const QString& local)
{
    if (local.isEmpty())
        return QStringLiteral("/");
    return local.endsWith(u'/') ? local : local + u'/';
}

QString TSimpleFTP::RemoveTrailingSeparator(const QString& path)
{
    // A lone "/" is kept so the root stays the root. Only one separator is cut: "a/b/" gives
    // "a/b", and "a//" gives "a/".
    if (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        return path.chopped(1);
    return path;
}

QString TSimpleFTP::Normalised(const QString& absolutePath)
{
    QStringList parts;
    // Resolves "." and ".." as text only, and ".." at the root is dropped: /a/../../b gives /b,
    // and //a/ gives /a. The result always starts with a slash and ends with one only for the
    // root.
    for (const QString& part : absolutePath.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u'.')
            continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return u'/' + parts.join(u'/');
}

QString TSimpleFTP::FullPath(const QString& name) const
{
    // Only a Unix server with an absolute remembered folder gets full paths. Example: folder /www
    // and name img give /www/img. Otherwise callers send the name as given, relative to the
    // server's own folder.
    if (m_fileSystemType != TFTPFileSystemType::ftUnix || !m_serverDir.startsWith(u'/'))
        return QString();
    return AddSlash(m_serverDir) + name;
}

int TSimpleFTP::LastReplyCode() const
{
    return InternetHandle() ? InternetHandle()->LastReplyCode() : 0;
}

bool TSimpleFTP::CheckName(const QString& name)
{
    // Only CR and LF are refused here. The message shows them escaped as \r and \n, so that the
    // name stays on one line.
    if (!name.contains(u'\r') && !name.contains(u'\n'))
        return true;
    if (SilentExceptions())
        return false;
    QString shown = name;
    shown.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    throw ESimpleFTPError(LangStr(5202).arg(shown));
}

bool TSimpleFTP::CheckIdle()
{
    if (!InCall())
        return true;
    if (SilentExceptions())
        return false;
    throw ESimpleFTPError(LangStr(5204));
}

bool TSimpleFTP::AfterFailure()
{
    // True only when the transport is still open and no Disconnect was asked for during the call;
    // the caller may then report the server's refusal and go on.
    const TFtpTransport* transport = InternetHandle();
    if (transport && transport->IsOpen() && !m_disconnectRequested)
        return true;
    // The connection went while the call ran. A Disconnect asked for inside
    // the call has said so already; otherwise the owner learns it now.
    if (!m_disconnectRequested)
        Disconnect();
    return false;
}

bool TSimpleFTP::Connect()
{
    if (!CheckIdle())
        return false;
    TWinInetControl::Connect();
    QString userName = UserName();
    QString password = Password();
    // OnLogin may change both texts, and they are written back so that Endpoint, built below, uses
    // the changed login.
    if (OnLogin) {
        OnLogin(userName, password);
        SetUserName(userName);
        SetPassword(password);
    }
    // A line break in the login would end its command early and start another.
    for (const QString& credential : {UserName(), Password()}) {
        // A NUL character is refused as well as CR and LF.
        if (credential.contains(u'\r') || credential.contains(u'\n') || credential.contains(QChar(0))) {
            if (SilentExceptions())
                return false;
            throw ESimpleFTPError(LangStr(5217));
        }
    }
    int error = 0;
    m_failureDetail.clear();
    TFtpTransport* transport = InternetHandle();
    // Only a closed transport is opened. An already open one falls through to the success path,
    // which repeats the steps that follow a connection. With no transport at all, error stays 0
    // when it is raised.
    if (transport && !transport->IsOpen()) {
        if (Port() < 1 || Port() > 65535) {
            error = ErrInvalidUrl;
        } else if (!UsableHost(HostName())) {
            error = ErrNameNotResolved;
        } else {
            const TFtpTransport::TEndpoint endpoint = Endpoint();
            // A folder from a previous connection must not carry over; it is learned again from
            // the entry path below.
            m_serverDir.clear();
            bool opened = false;
            {
                TCall call(*this);
                opened = transport->Open(endpoint);
            }
            // Read again because the call can run the owner's callbacks, and the handle may no
            // longer be there afterwards.
            transport = InternetHandle();
            if (!opened && transport) {
                m_failureDetail = transport->LastError();
                switch (transport->LastFailure()) {
                case TFtpTransport::Failure::TimedOut: error = ErrTimeout; break;
                case TFtpTransport::Failure::NotResolved: error = ErrNameNotResolved; break;
                case TFtpTransport::Failure::CannotConnect: error = ErrCannotConnect; break;
                case TFtpTransport::Failure::UserRefused: error = ErrBadUserName; break;
                case TFtpTransport::Failure::LoginRefused: error = ErrLoginFailure; break;
                case TFtpTransport::Failure::CertificateRefused: error = ErrInvalidCertificate; break;
                case TFtpTransport::Failure::NoTls: error = ErrNoEncryption; break;
                case TFtpTransport::Failure::Internal: error = ErrInternal; break;
                // Refused, Lost, Local and None have no code of their own and give -1.
                default: error = -1; break;
                }
                // A server that refuses the login because it wants encryption says so in its reply.
                const QString reply = transport->LastReply();
                // Applies only without TLS: a refused user name or password whose reply mentions
                // TLS or SSL, in any letter case, becomes ErrEncryptionRequired.
                if ((error == ErrBadUserName || error == ErrLoginFailure) && !m_useTLS
                    && (reply.contains(QLatin1String("TLS"), Qt::CaseInsensitive) || reply.contains(QLatin1String("SSL"), Qt::CaseInsensitive)))
                    error = ErrEncryptionRequired;
            }
        }
    }
    if (transport && transport->IsOpen() && !m_disconnectRequested) {
        // The transport's greeting is preferred; LastResponseText is used when the transport
        // recorded none.
        m_serverResponse = transport->Greeting().isEmpty() ? LastResponseText() : transport->Greeting();
        // Only an absolute entry path is taken, and only when no folder is known yet.
        if (m_serverDir.isEmpty() && transport->EntryPath().startsWith(u'/'))
            m_serverDir = transport->EntryPath();
        // A folder set while disconnected is changed to now; a refusal here can throw even though
        // the connection is up.
        if (!m_pendingRemoteDir.isEmpty())
            ChangeDirectory(m_pendingRemoteDir);
        if (OnConnected)
            OnConnected();
        return true;
    }
    // Every failing path closes the handle before the error is raised, so no half-open transport
    // is left behind.
    CloseInternetHandle();
    RaiseConnectionError(error);
    return false;
}

TFtpTransport::TEndpoint TSimpleFTP::Endpoint() const
{
    TFtpTransport::TEndpoint endpoint;
    endpoint.host = HostName().trimmed();
    endpoint.port = Port();
    endpoint.userName = UserName();
    endpoint.password = Password();
    endpoint.passive = m_passive;
    endpoint.tls = m_useTLS;
    endpoint.certificateAuthorities = m_certificateAuthorities;
    // The timeout is capped at one day (86,400,000 ms) so it fits in an int. Attempts are clamped
    // to 1..100, so 0 gives 1 and 500 gives 100.
    endpoint.connectTimeoutMs = int(qMin<unsigned>(ConnectTimeout(), 24u * 3600u * 1000u));
    endpoint.attempts = int(qMax(1u, qMin(ConnectRetries(), 100u)));
    return endpoint;
}

bool TSimpleFTP::Disconnect()
{
    bool ok = true;
    // Taken before the base class changes the state, so OnDisconnected fires only when a
    // connection existed.
    const bool wasConnected = State() != TWinInetState::wsNoConnection;
    // The status handler runs the owner's code and may throw. The exception is caught so that the
    // base class still closes the connection; only the false result shows it.
    try {
        if (wasConnected && !m_destroying)
            HandleStatus(StatusClosingConnection, 0);
        m_serverDir.clear();
    } catch (...) {
        ok = false;
    }
    // The base call comes first in the expression so that it always runs, even when ok is already
    // false.
    ok = TWinInetControl::Disconnect() && ok;
    // Fires only when the base class has really reached the no-connection state.
    if (wasConnected && !m_destroying && State() == TWinInetState::wsNoConnection && OnDisconnected)
        OnDisconnected();
    return ok;
}

QString TSimpleFTP::RemoteDir()
{
    TFtpTransport* transport = InternetHandle();
    // While disconnected, the folder asked for is returned, so SetRemoteDir followed by RemoteDir
    // gives back the same text.
    if (State() != TWinInetState::wsConnected || !transport || !transport->IsOpen())
        return m_pendingRemoteDir;
    // A known folder costs no command. Inside another call no PWD can be sent, so the pending
    // folder stands in.
    if (!m_serverDir.isEmpty() || InCall())
        return m_serverDir.isEmpty() ? m_pendingRemoteDir : m_serverDir;
    bool ok = false;
    {
        TCall call(*this);
        ok = transport->Command(QStringLiteral("PWD"));
    }
    transport = InternetHandle();
    // Only a 257 reply with a quoted path is taken. Anything else leaves the folder unknown and
    // returns the pending one.
    if (ok && transport && transport->LastReplyCode() == 257) {
        const QString path = PathInReply(transport->LastReply());
        if (!path.isEmpty()) {
            m_serverDir = path;
            return path;
        }
    }
    // A positive reply that could not be used is not treated as a failure; only a failed command
    // checks the connection.
    if (!ok)
        AfterFailure();
    return m_pendingRemoteDir;
}

bool TSimpleFTP::ChangeDirectory(const QString& path)
{
    // When not connected, the path is only remembered for Connect to change to, and nothing is
    // checked.
    if (State() != TWinInetState::wsConnected) {
        m_pendingRemoteDir = path;
        return true;
    }
    if (!CheckName(path) || !CheckIdle())
        return false;
    // Example with /www known: img/ is sent as CWD /www/img, and ../x as CWD /x. An absolute path
    // is sent as given, minus its trailing separator.
    const QString target = RemoveTrailingSeparator(path);
    QString sent = target;
    if (!target.startsWith(u'/')) {
        const QString full = FullPath(target);
        if (!full.isEmpty())
            sent = Normalised(full);
    }
    bool ok = false;
    if (TFtpTransport* transport = InternetHandle()) {
        TCall call(*this);
        ok = transport->Command(QStringLiteral("CWD ") + sent);
    }
    if (ok) {
        // The caller's own text is kept, so a later reconnection changes to the same folder.
        m_pendingRemoteDir = path;
        // The folder is known when it was named in full; otherwise the next
        // question asks the server.
        m_serverDir = m_fileSystemType == TFTPFileSystemType::ftUnix && sent.startsWith(u'/') ? Normalised(sent) : QString();
        if (OnDirectoryChange)
            OnDirectoryChange();
        return true;
    }
    AfterFailure();
    // On an unknown file system a refused change is reported only by the false result.
    if (SilentExceptions() || m_fileSystemType == TFTPFileSystemType::ftUnknown)
        return false;
    throw ESimpleFTPError(QStringLiteral("Couldn't change to directory %1").arg(path));
}

bool TSimpleFTP::MakeDirectory(const QString& path)
{
    if (State() != TWinInetState::wsConnected) {
        if (SilentExceptions())
            return false;
        throw ESimpleFTPError(QStringLiteral("Not connected!"));
    }
    QString name = RemoveTrailingSeparator(path);
    // Only the last part is created: "a/b/c/" becomes "c", made in the remembered folder. "/"
    // leaves an empty name.
    name = name.mid(name.lastIndexOf(u'/') + 1);
    if (!CheckName(name) || !CheckIdle())
        return false;
    QString sent = FullPath(name);
    if (sent.isEmpty())
        sent = name;
    bool ok = false;
    // An empty name sends nothing and ends as a failure, which is reported like a refusal.
    if (!name.isEmpty()) {
        if (TFtpTransport* transport = InternetHandle()) {
            TCall call(*this);
            ok = transport->Command(QStringLiteral("MKD ") + sent);
        }
    }
    if (ok)
        return true;
    AfterFailure();
    if (SilentExceptions())
        return false;
    throw ESimpleFTPError(QStringLiteral("Error creating directory %1").arg(path));
}

bool TSimpleFTP::PutFile(const QString& fileName)
{
    QString local;
    QString remoteName;
    // A name containing a slash is a local path, and only its file name is used on the server; a
    // bare name is taken from LocalDir. Either way the file goes into the current remote folder,
    // which RemoteDir may ask the server for.
    if (fileName.contains(u'/')) {
        local = fileName;
        remoteName = QFileInfo(fileName).fileName();
    } else {
        local = AddLocalSlash(m_localDir) + fileName;
        remoteName = fileName;
    }
    return PutFile(local, AddSlash(RemoteDir()) + remoteName);
}

bool TSimpleFTP::PutFile(const QString& localFile, const QString& remoteFile)
{
    if (State() != TWinInetState::wsConnected) {
        if (SilentExceptions())
            return false;
        throw ESimpleFTPError(QStringLiteral("Not connected!"));
    }
    const QFileInfo local(localFile);
    // Checked before anything is sent, so a missing local file never reaches the server.
    if (!local.isFile()) {
        if (SilentExceptions())
            return false;
        throw ESimpleFTPError(QStringLiteral("Error putting %1 to %2: local file not found").arg(localFile, remoteFile));
    }
    if (!CheckName(remoteFile) || !CheckIdle())
        return false;
    // Progress restarts for each file. FileSize lets HandleStatus fill the bar when a status adds
    // no bytes.
    m_progress.BytesDone = 0;
    m_progress.FileSize = local.size();
    m_progress.FileName = local.fileName();
    bool ok = false;
    if (TFtpTransport* transport = InternetHandle()) {
        TCall call(*this);
        ok = Store(*transport, localFile, remoteFile);
    }
    if (ok) {
        // Counted once from the local size after success, even when Store sent the file twice.
        m_bytesSent += m_progress.FileSize;
        return true;
    }
    AfterFailure();
    if (SilentExceptions())
        return false;
    throw ESimpleFTPError(QStringLiteral("Error putting %1 to %2").arg(localFile, remoteFile));
}

QString TSimpleFTP::SentPath(const QString& remoteFile) const
{
    if (remoteFile.startsWith(u'/'))
        return remoteFile;
    const QString full = FullPath(remoteFile);
    return full.isEmpty() ? remoteFile : full;
}

// A file is sent under a name of its own beside its place and renamed into
// place once the server has every byte: a transfer cut short (a dropped
// line, the program stopped) leaves the live page as it was, never half a
// page that shoppers would be served. A server that will not rename over a
// file has that file deleted first; one that renames nothing at all gets the
// file under its own name, as plain uploads do.
bool TSimpleFTP::Store(TFtpTransport& transport, const QString& localFile, const QString& remoteFile)
{
    // Example for /www/index.html: the file is put as /www/index.html plus PartSuffix, then RNFR
    // names that part and RNTO names /www/index.html.
    const bool ascii = m_transferType == TFTPTransferType::ttAscii;
    const QString part = remoteFile + QLatin1String(PartSuffix);
    if (!transport.Put(localFile, part, ascii))
        return false;
    const QString from = QStringLiteral("RNFR ") + SentPath(part);
    const QString to = QStringLiteral("RNTO ") + SentPath(remoteFile);
    // If RNFR is refused, the server renames nothing, so the part is deleted (its result ignored)
    // and the file is sent again under its real name. Any other failure, such as a lost
    // connection, ends the store here.
    if (!transport.Command(from)) {
        if (transport.LastFailure() != TFtpTransport::Failure::Refused)
            return false;
        transport.Command(QStringLiteral("DELE ") + SentPath(part));
        return transport.IsOpen() && transport.Put(localFile, remoteFile, ascii);
    }
    // If RNTO is refused, the old file is taken to be in the way.
    if (transport.Command(to))
        return true;
    if (transport.LastFailure() != TFtpTransport::Failure::Refused)
        return false;
    // The old file is in the way: the page is missing only between these two commands.
    transport.Command(QStringLiteral("DELE ") + SentPath(remoteFile));
    // A refusal here leaves the sent copy under its own name, so that the
    // server's answer is the one reported; the next upload replaces it.
    return transport.IsOpen() && transport.Command(from) && transport.Command(to);
}

bool TSimpleFTP::FileExists(const QString& remoteFile)
{
    // Never throws: a disconnected component, a name with a line break, or a call made inside
    // another all answer false, just like a missing file.
    if (State() != TWinInetState::wsConnected || remoteFile.contains(u'\r') || remoteFile.contains(u'\n') || InCall())
        return false;
    QString asked = remoteFile;
    if (!remoteFile.startsWith(u'/')) {
        const QString full = FullPath(remoteFile);
        if (!full.isEmpty())
            asked = full;
    }
    TFtpTransport* transport = InternetHandle();
    if (!transport)
        return false;
    TCall call(*this);
    // MDTM serves as the existence test and only a 213 reply counts, so a server that refuses MDTM
    // makes every file look absent.
    return transport->Command(QStringLiteral("MDTM ") + asked) && LastReplyCode() == 213;
}

bool TSimpleFTP::DeleteFile(const QString& remoteFile)
{
    if (State() != TWinInetState::wsConnected) {
        if (SilentExceptions())
            return false;
        throw ESimpleFTPError(QStringLiteral("Not connected!"));
    }
    if (!CheckName(remoteFile) || !CheckIdle())
        return false;
    QString sent = remoteFile;
    if (!remoteFile.startsWith(u'/')) {
        const QString full = FullPath(remoteFile);
        if (!full.isEmpty())
            sent = full;
    }
    bool ok = false;
    if (TFtpTransport* transport = InternetHandle()) {
        TCall call(*this);
        ok = transport->Command(QStringLiteral("DELE ") + sent);
    }
    if (ok)
        return true;
    AfterFailure();
    if (SilentExceptions())
        return false;
    throw ESimpleFTPError(LangStr(5203).arg(remoteFile));
}

void TSimpleFTP::HandleStatus(int status, qint64 info)
{
    // Both the sending and the receiving status add their info to the byte count.
    if (status == StatusRequestSent || status == StatusResponseReceived) {
        const qint64 before = m_progress.BytesDone;
        m_progress.BytesDone += info;
        // A status that adds no bytes marks the file complete, so BytesDone jumps to FileSize.
        if (m_progress.BytesDone == before)
            m_progress.BytesDone = m_progress.FileSize;
        // Reported only once PutFile has named a file; all other statuses go to the base class.
        if (OnTransferProgress && !m_progress.FileName.isEmpty())
            OnTransferProgress(m_progress);
        if (QuickProgress)
            UpdateQuickProgress();
    } else {
        TWinInetControl::HandleStatus(status, info);
    }
    ProcessMessages();
}

void TSimpleFTP::UpdateQuickProgress()
{
    if (QuickProgressMajor)
        QuickProgressMajor(m_progress.FilesTotal, m_progress.FilesDone);
    if (QuickProgressMinor) {
        // Percent of the file, rounded: 512 of 2048 bytes gives 25. A file of size 0 shows 0.
        const int position = m_progress.FileSize > 0
            ? int(std::lround(double(m_progress.BytesDone) / double(m_progress.FileSize) * 100.0))
            : 0;
        QuickProgressMinor(100, position);
    }
    // The major label appears only when the owner has set FilesTotal.
    if (QuickLabelMajor && m_progress.FilesTotal > 0)
        QuickLabelMajor(QStringLiteral("%1 of %2").arg(m_progress.FilesDone).arg(m_progress.FilesTotal));
    if (QuickLabelMinor && !m_progress.FileName.isEmpty())
        QuickLabelMinor(m_progress.FileName);
}
