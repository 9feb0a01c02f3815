#include "TSiteUpload.h"

#include "TFTPSite.h"
#include "TFTPSites.h"
#include "TFtpTransfers.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TSiteOutput.h"
#include "TUploadFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

// A folder of the walk as the server knows it.
struct TSiteUpload::TFolder
{
    TFolder* parent = nullptr;
    QString name;
    QString path;       // in full when the server said where the root is, else from the root; ends with "/"
    bool ensured = false;
    bool failed = false;
};

namespace {

// Records are written in batches: a batch lost to a crash only makes the next
// upload send those files again, and a durable write per file would cost more
// than many small transfers.
constexpr qint64 BatchMilliseconds = 1000;

QString Quoted(const QString& text)
{
    return u'"' + text + u'"';
}

} // namespace

QString TUploadSummary::Line() const
{
    return QStringLiteral("sent %1, skipped %2, failed %3").arg(sent).arg(skipped).arg(failed);
}

TUploadSettings TUploadSettings::ForSite(const TFTPSite& site, const QString& localRoot)
{
    TUploadSettings settings;
    settings.host = site.Host().trimmed();
    settings.port = site.Port();
    settings.remoteRoot = site.InitialDirectory();
    settings.siteID = site.ID();
    settings.useTLS = site.UseTLS();
    settings.passive = !site.ActiveMode();
    settings.certificateAuthorities = site.AuthorityFile();
    settings.connections = site.Connections();
    settings.localRoot = localRoot;
    return settings;
}

TSiteUpload::TSiteUpload(TFTPSites& sites, TUploadFiles& files)
    : m_sites(sites)
    , m_files(files)
{
    m_client.SetConnectRetries(3);
    m_client.SetPort(21);
    m_client.QuickProgress = true;
    // Long enough for a real server on a slow line to answer.
    m_client.SetConnectTimeout(30000);
    m_client.SetResolveNames(TResolveNames::rnPreConfig);
    m_client.SetSilentExceptions(false);
    m_client.SetTransferType(TFTPTransferType::ttUnknown);
    m_client.SetFileSystemType(TFTPFileSystemType::ftUnix);
    m_client.SetPassive(false);
    m_client.OnConnected = [this] { ClientConnected(); };
    m_client.OnDisconnected = [this] { ClientDisconnected(); };
    m_client.OnTransferProgress = [this](const TFTPProgressInfo& progress) { ClientProgress(progress); };
}

TSiteUpload::~TSiteUpload()
{
    m_connectionOpen = false;
}

QString TSiteUpload::Refusal(const TUploadSettings& settings)
{
    if (settings.host.trimmed().isEmpty())
        return LangStr(915);
    if (settings.userName.isEmpty())
        return LangStr(916);
    if (settings.localRoot.isEmpty() || !QFileInfo(settings.localRoot).isDir())
        return LangStr(917);
    if (settings.port < 1 || settings.port > 65535)
        return LangStr(5205).arg(settings.port);
    // A line break would end the login command early and start another.
    for (const QString& credential : {settings.userName, settings.password})
        if (credential.contains(u'\r') || credential.contains(u'\n') || credential.contains(QChar(0)))
            return LangStr(5217);
    // An emptied or half-made folder published would take the live shop
    // down with it: only a complete build goes out.
    if (!TSiteOutput::ReadBuildList(settings.localRoot).complete)
        return LangStr(5218).arg(QDir::toNativeSeparators(settings.localRoot));
    return QString();
}

void TSiteUpload::Log(const QString& line)
{
    if (onLog)
        onLog(line);
}

void TSiteUpload::Cancel()
{
    m_cancelled = true;
    m_client.Disconnect();
}

void TSiteUpload::ClientConnected()
{
    Log(m_client.ServerResponse());
    Log(LangStr(927).arg(m_settings.host));
}

void TSiteUpload::ClientDisconnected()
{
    Log(LangStr(928).arg(m_settings.host));
    if (onFileLabel)
        onFileLabel(QString());
    if (m_connectionOpen) {
        // The connection went while the upload needed it: the walk stops.
        Log(LangStr(919));
        if (!m_cancelled)
            m_connectionLost = true;
    }
}

void TSiteUpload::ClientProgress(const TFTPProgressInfo& progress)
{
    if (Stopped()) {
        m_client.Disconnect();
        return;
    }
    if (onFileLabel)
        onFileLabel(LangStr(918) + progress.FileName);
}

TUploadSummary TSiteUpload::Run(const TUploadSettings& settings)
{
    m_settings = settings;
    m_summary = TUploadSummary();
    m_cancelled = false;
    m_connectionLost = false;
    m_rootPath.clear();
    m_pending.clear();
    m_transferCommands = 0;
    const int commandsBefore = m_client.CommandsSent();
    const qint64 bytesBefore = m_client.BytesSent();
    const QString localRoot = TSimpleFTP::AddLocalSlash(QDir::cleanPath(settings.localRoot));
    Log(LangStr(918));
    // Whoever starts an upload has asked Refusal; a refusal found here all
    // the same sends nothing and removes nothing.
    if (const QString refusal = Refusal(settings); !refusal.isEmpty()) {
        Log(refusal);
        ++m_summary.errors;
        m_summary.connectFailed = true;
        TMessenger::Current().Show(TMessenger::Kind::Warning, refusal);
        return m_summary;
    }
    m_takenAway = TSiteOutput::ReadBuildList(localRoot).removed;

    try {
        m_client.SetLocalDir(localRoot);
        m_client.SetHostName(settings.host.trimmed());
        m_client.SetUserName(settings.userName);
        m_client.SetPassword(settings.password);
        m_client.SetPort(settings.port);
        m_client.SetUseTLS(settings.useTLS);
        m_client.SetPassive(settings.passive);
        m_client.SetCertificateAuthorities(settings.certificateAuthorities);
        m_connectionOpen = false;
        m_client.Disconnect();
        m_connectionOpen = true;
        m_client.Connect();
        m_client.SetLocalDir(localRoot);
    } catch (const EQuorvisError& e) {
        Log(e.Message());
        ++m_summary.errors;
        if (!m_cancelled)
            TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(921));
        Log(LangStr(922));
        m_summary.connectFailed = true;
    }

    // The login worked: a site folder that is not there yet is made, and one
    // the server will not make is said to be so, not taken for a failed login.
    bool inRoot = true;
    if (!m_summary.connectFailed && !Stopped() && !settings.remoteRoot.trimmed().isEmpty()) {
        try {
            EnterRoot(settings.remoteRoot.trimmed());
        } catch (const EQuorvisError& e) {
            Log(e.Message());
            ++m_summary.errors;
            inRoot = false;
        }
    }

    if (!m_summary.connectFailed && !Stopped() && inRoot) {
        try {
            // An unknown site raises language string 1278.
            m_sites.ItemByID(settings.siteID);
            m_files.AddDateField(settings.siteID);
            const QString root = m_client.RemoteDir();
            TFolder top;
            top.ensured = true;
            if (root.startsWith(u'/')) {
                m_rootPath = m_client.AddSlash(root);
                top.path = m_rootPath;
            }
            Walk(localRoot, top, QString());
            SendPending();
            RemoveGone(Gone());
        } catch (const EQuorvisError& e) {
            // Whatever ended the walk is told, and counts: the upload did not finish.
            Log(e.Message());
            ++m_summary.errors;
        }
        try {
            CommitIfDue(true);
        } catch (const EQuorvisError& e) {
            Log(e.Message());
            ++m_summary.errors;
        }
    }

    // The closing disconnect is the upload's own: it is not a lost connection.
    m_connectionOpen = false;
    m_client.Disconnect();
    if (onFileLabel)
        onFileLabel(QString());
    m_summary.cancelled = m_cancelled;
    m_summary.connectionLost = m_connectionLost;
    if (m_connectionLost && m_summary.errors == 0)
        ++m_summary.errors;
    m_summary.commands = m_client.CommandsSent() - commandsBefore + m_transferCommands;
    m_summary.bytesSent += m_client.BytesSent() - bytesBefore;
    if (!m_cancelled && !m_summary.connectFailed) {
        if (m_summary.errors == 0)
            TMessenger::Current().Show(TMessenger::Kind::Information, LangStr(920));
        else
            TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(925));
    }
    return m_summary;
}

bool TSiteUpload::Included(const QString& relativeName) const
{
    // Stored names part their folders with backslashes; a name that carries
    // slashes is read both ways, so that no "/../" passes as a file name.
    const QStringList parts = QString(relativeName).replace(u'/', u'\\').split(u'\\');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (part.isEmpty() || part == u'.' || part == QLatin1String(".."))
            return false;
        const bool folder = i + 1 < parts.size();
        if (folder && part.startsWith(u'.'))
            return false;
        if (folder && !m_settings.includeImages && part.contains(QLatin1String("images")))
            return false;
    }
    // Only the extension itself, and in its own letter case, as the merchant's option has always done.
    if (!m_settings.includeHtml && QFileInfo(parts.last()).suffix().contains(QLatin1String("htm")))
        return false;
    return true;
}

void TSiteUpload::Walk(const QString& localFolder, TFolder& remote, const QString& prefix)
{
    if (Stopped())
        return;
    Log(LangStr(918) + Quoted(QDir::toNativeSeparators(localFolder)) + QStringLiteral(" to ")
        + Quoted(remote.path.isEmpty() ? QStringLiteral("/") : remote.path));
    const QString local = TSimpleFTP::AddLocalSlash(localFolder);
    const QDir dir(local);

    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& file : files) {
        if (Stopped())
            return;
        const QString name = file.fileName();
        // The build's own list of what it wrote is not part of the site.
        if (prefix.isEmpty() && name == QLatin1String(TSiteOutput::ManifestName))
            continue;
        m_client.SetLocalDir(local);
        const QString relative = prefix + name;
        try {
            if (!Included(relative)) {
                ++m_summary.skipped;
                continue;
            }
            const QDateTime time = file.fileTime(QFileDevice::FileModificationTime).toUTC();
            if (m_settings.onlyChanged && !m_files.NeedsUpload(relative, m_settings.siteID, time)) {
                ++m_summary.skipped;
                continue;
            }
            if (!Ensure(remote)) {
                ++m_summary.failed;
                continue;
            }
            // Named in full, so the file lands in its folder whichever
            // connection sends it; from the site's folder when the server
            // did not say where that is.
            QString remoteName = remote.path + name;
            if (m_rootPath.isEmpty() && !m_settings.remoteRoot.trimmed().isEmpty())
                remoteName = m_client.AddSlash(m_settings.remoteRoot.trimmed()) + remoteName;
            m_pending.append({relative, file.absoluteFilePath(), remoteName, time});
        } catch (const EQuorvisError& e) {
            Log(e.Message());
            Log(m_client.LastResponseText());
            ++m_summary.errors;
            ++m_summary.failed;
        }
    }

    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& folder : folders) {
        if (Stopped())
            return;
        const QString name = folder.fileName();
        if (name.startsWith(u'.') || (!m_settings.includeImages && name.contains(QLatin1String("images"))))
            continue;
        // A link to a folder could lead back into the walk; the build makes none.
        if (folder.isSymLink())
            continue;
        TFolder child;
        child.parent = &remote;
        child.name = name;
        child.path = remote.path + name + u'/';
        Walk(local + name, child, prefix + name + u'\\');
    }
}

bool TSiteUpload::Ensure(TFolder& folder)
{
    if (folder.ensured)
        return true;
    if (folder.failed || !folder.parent || !Ensure(*folder.parent)) {
        folder.failed = true;
        return false;
    }
    try {
        if (!m_rootPath.isEmpty()) {
            // Named in full: the folder is there already (the common case), or
            // it is made in its parent.
            bool there = false;
            try {
                there = m_client.ChangeDirectory(folder.path);
            } catch (const ESimpleFTPError&) {
                if (Stopped())
                    throw;
            }
            if (!there) {
                if (m_client.AddSlash(m_client.RemoteDir()) != folder.parent->path)
                    m_client.ChangeDirectory(folder.parent->path);
                const QString refused = MakeFolder(folder.name);
                try {
                    m_client.ChangeDirectory(folder.path);
                } catch (const ESimpleFTPError&) {
                    // The server's own reason why the folder is not there.
                    if (refused.isEmpty() || Stopped())
                        throw;
                    Log(LangStr(5220).arg(folder.path, refused));
                    Log(LangStr(923));
                    ++m_summary.errors;
                    folder.failed = true;
                    return false;
                }
            }
        } else {
            // The server did not say where the root is: it stays in the root,
            // and files are named from there. A folder is made from its parent.
            const int depth = int(folder.parent->path.count(u'/'));
            if (depth > 0)
                m_client.ChangeDirectory(folder.parent->path);
            if (const QString refused = MakeFolder(folder.name); !refused.isEmpty())
                Log(refused); // perhaps there already: the files that go into it will tell
            if (depth > 0)
                m_client.ChangeDirectory(QStringLiteral("../").repeated(depth));
        }
        folder.ensured = true;
        return true;
    } catch (const EQuorvisError& e) {
        Log(e.Message());
        Log(m_client.LastResponseText());
    }
    Log(LangStr(923));
    ++m_summary.errors;
    folder.failed = true;
    return false;
}

QString TSiteUpload::MakeFolder(const QString& name)
{
    Log(LangStr(924) + name);
    QString refused;
    try {
        m_client.MakeDirectory(name);
    } catch (const ESimpleFTPError&) {
        // It may be there already; changing into it tells. If not, this is why.
        refused = m_client.LastResponseText().trimmed();
    }
    if (Stopped())
        throw ESimpleFTPError(QStringLiteral("Not connected!"));
    return refused;
}

void TSiteUpload::EnterRoot(const QString& root)
{
    bool there = false;
    try {
        there = m_client.ChangeDirectory(root);
    } catch (const ESimpleFTPError&) {
        if (Stopped())
            throw;
    }
    if (there)
        return;
    Log(LangStr(5221).arg(root));
    // Folder by folder from where the path starts: the login's folder, or
    // the server's top for a path named in full.
    const QString entry = m_client.RemoteDir();
    QString current = root.startsWith(u'/') ? QStringLiteral("/") : entry;
    for (const QString& part : root.split(u'/', Qt::SkipEmptyParts)) {
        const QString next = current.isEmpty() ? part : m_client.AddSlash(current) + part;
        bool entered = false;
        try {
            entered = m_client.ChangeDirectory(next);
        } catch (const ESimpleFTPError&) {
            if (Stopped())
                throw;
        }
        if (!entered) {
            if (!current.isEmpty())
                m_client.ChangeDirectory(current);
            const QString refused = MakeFolder(part);
            try {
                m_client.ChangeDirectory(next);
            } catch (const ESimpleFTPError&) {
                if (Stopped())
                    throw;
                throw ESimpleFTPError(LangStr(5220).arg(next, refused.isEmpty() ? m_client.LastResponseText().trimmed() : refused));
            }
        }
        current = next;
    }
}

void TSiteUpload::SendPending()
{
    if (m_pending.isEmpty() || Stopped())
        return;
    const int connections = int(qMin<qsizetype>(qBound(1, m_settings.connections, 8), m_pending.size()));
    Log(LangStr(5228).arg(m_pending.size()).arg(connections));
    // The site's connection rests while the files travel; its closing is the
    // upload's own, not a lost connection.
    const TFtpTransport::TEndpoint endpoint = m_client.Endpoint();
    m_connectionOpen = false;
    m_client.Disconnect();
    if (m_cancelled)
        return;

    QList<TFtpTransfers::TFile> files;
    files.reserve(m_pending.size());
    for (const TPendingFile& file : m_pending)
        files.append({file.local, file.remote});
    TFtpTransfers transfers(endpoint, connections);
    transfers.onIdle = [this] { m_client.ProcessMessages(); };
    transfers.abortRequested = [this] { return m_cancelled; };
    transfers.onStarted = [this](int index) {
        const TPendingFile& file = m_pending.at(index);
        Log(LangStr(918) + QDir::toNativeSeparators(file.local));
        if (onFileLabel)
            onFileLabel(LangStr(918) + QFileInfo(file.local).fileName());
    };
    transfers.onFewerConnections = [this](int left, const QString& reply) { Log(LangStr(5229).arg(left).arg(reply)); };
    transfers.onFinished = [this](int index, const TFtpTransfers::TResult& result) {
        const TPendingFile& file = m_pending.at(index);
        if (result.sent) {
            m_files.RecordUpload(file.relative, m_settings.siteID, file.time);
            ++m_summary.sent;
            m_summary.bytesSent += result.bytes;
            if (onFileSent)
                onFileSent(QString(file.relative).replace(u'\\', u'/'), result.bytes);
            CommitIfDue(false);
            return;
        }
        // A file that did not arrive keeps its old record, so that the next
        // upload sends it again; the other connections go on.
        ++m_summary.errors;
        ++m_summary.failed;
        Log(QStringLiteral("Error putting %1 to %2").arg(file.local, file.remote));
        if (m_cancelled)
            return;
        Log(result.reply.isEmpty() || result.failure == TFtpTransport::Failure::Local ? result.error : result.reply);
    };
    transfers.Run(files);
    const bool lost = transfers.ConnectionLost() || transfers.ConnectFailed();
    transfers.Close();
    m_transferCommands += transfers.CommandsSent();
    if (onFileLabel)
        onFileLabel(QString());
    if (lost && !m_cancelled) {
        // The upload stops there: what did not arrive goes next time.
        Log(LangStr(919));
        m_connectionLost = true;
    }
}

bool TSiteUpload::Reconnect()
{
    if (m_client.State() == TWinInetState::wsConnected)
        return true;
    try {
        // Straight back into the site's folder, named as it was entered.
        m_client.SetRemoteDir(m_rootPath.isEmpty() ? m_settings.remoteRoot.trimmed() : m_rootPath);
        m_connectionOpen = true;
        m_client.Connect();
        return true;
    } catch (const EQuorvisError& e) {
        Log(e.Message());
        Log(m_client.LastResponseText());
        ++m_summary.errors;
        m_connectionOpen = false;
        m_connectionLost = true;
    }
    return false;
}

QStringList TSiteUpload::Gone() const
{
    QStringList gone;
    if (Stopped())
        return gone;
    const QString localRoot = TSimpleFTP::AddLocalSlash(QDir::cleanPath(m_settings.localRoot));
    const QSet<QString> takenAway(m_takenAway.cbegin(), m_takenAway.cend());
    for (const QString& name : m_files.UploadedNames(m_settings.siteID)) {
        // Only what this website put on this site, inside the site's folder,
        // and of the kinds this upload deals with.
        if (!Included(name))
            continue;
        const QString path = QString(name).replace(u'\\', u'/');
        // And only what a build took away: a file that is merely missing
        // here (a folder deleted by hand) stays on the server.
        if (QFileInfo::exists(localRoot + path) || !takenAway.contains(path))
            continue;
        gone.append(name);
    }
    return gone;
}

void TSiteUpload::RemoveGone(const QStringList& names)
{
    if (names.isEmpty() || Stopped() || !Reconnect())
        return;
    for (const QString& name : names) {
        if (Stopped())
            return;
        const QString path = QString(name).replace(u'\\', u'/');
        const QString remote = m_rootPath.isEmpty() ? path : m_rootPath + path;
        Log(LangStr(5206).arg(remote));
        try {
            m_client.DeleteFile(remote);
            m_files.ForgetUpload(name, m_settings.siteID);
            ++m_summary.removed;
            if (onFileRemoved)
                onFileRemoved(path);
        } catch (const EQuorvisError& e) {
            const QString reply = m_client.LastResponseText().trimmed();
            // A file already gone is removed as far as anyone can tell; one the
            // server refuses to remove is still online and stays recorded, so
            // that the next upload tries again.
            if (!Stopped() && m_client.LastReplyCode() == 550 && !m_client.FileExists(remote)) {
                Log(reply);
                m_files.ForgetUpload(name, m_settings.siteID);
                continue;
            }
            Log(Stopped() ? e.Message() : LangStr(5219).arg(remote, reply));
            ++m_summary.errors;
            ++m_summary.failed;
        }
        CommitIfDue(false);
    }
}

void TSiteUpload::CommitIfDue(bool force)
{
    TDataSet* data = m_files.DataSet();
    if (!data)
        return;
    TDatabase& db = data->Database();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_batchDepth > 0 && (force || now - m_batchStarted >= BatchMilliseconds)) {
        m_batchDepth = 0;
        db.Commit(); // the end of the upload reports a failure here
    }
    if (!force && m_batchDepth == 0) {
        try {
            db.Begin();
            m_batchDepth = 1;
            m_batchStarted = now;
        } catch (const EQuorvisError&) {
            // The store is busy elsewhere: each record is then written on its own.
        }
    }
}
