/*
 * Delivers the ".eml" files in the mail root's queue folder, optionally only those whose store
 * header names a given folder. DeliverFile reads a file and checks both addresses. It then tries
 * either the configured smart host or the recipient domain's mail hosts through the transport. A
 * delivered file moves to a Sent folder. A permanent refusal, or a message older than the retry
 * period, goes to a BadMail folder with a failure header. Anything else stays queued as Waiting.
 * "now" is taken once at construction, so every file in a pass is aged against the same moment.
 */
#include "TMailDelivery.h"

#include "TEmailAddress.h"
#include "TFileWriter.h"
#include "TGlobalResourceManager.h"
#include "TMailMessage.h"
#include "TMailQueue.h"
#include "TPaths.h"
#include "TProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace {

// Moves the file into the folder under its own name (or a free one beside
// it). Across file systems it is copied under a temporary name, renamed and
// then removed, so that no half file is ever in either folder.
bool MoveInto(const QString& file, const QString& folder, QString* moved)
{
    // Example of the free name: when "a.eml" already exists in the folder the target becomes
    // "a-1.eml", then "a-2.eml", and so on.
    if (!QDir().mkpath(folder))
        return false;
    const QFileInfo info(file);
    QString target = folder + info.fileName();
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = folder + info.completeBaseName() + QStringLiteral("-%1.").arg(n) + info.suffix();
    if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) == 0) {
        *moved = target;
        return true;
    }
    // Only EXDEV, a move between file systems, falls back to copying. Any other rename error gives
    // up with the file still in place.
    if (errno != EXDEV)
        return false;
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    if (!TFileWriter::WriteAtomically(target, source.readAll()))
        return false;
    source.close();
    // The source is removed only after the full copy has been written under the target name.
    QFile::remove(file);
    *moved = target;
    return true;
}

} // namespace

bool SameFolder(const QString& a, const QString& b)
{
    // canonicalFilePath is empty for a path that does not exist. Two such paths are then compared
    // as cleaned text.
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

TMailDelivery::TMailDelivery(TMailSettings settings, TSmtpTransport& transport, TMailHostResolver& resolver)
    : now(QDateTime::currentDateTime()), m_settings(std::move(settings)), m_transport(transport), m_resolver(resolver)
{
}

QString TMailDelivery::QueueFolder() const
{
    return MailFolders::Queue(m_settings.MailRoot());
}

QStringList TMailDelivery::QueuedFiles(const QString& storeFolder) const
{
    const QDir queue(QueueFolder());
    QStringList files;
    // Names are sorted, so a pass works through the queue in name order. Hidden and system files
    // are included.
    for (const QString& name : queue.entryList({QStringLiteral("*.eml")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString file = queue.filePath(name);
        if (!storeFolder.isEmpty()) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // Only the first 64 KiB are read to find the store header. A file that cannot be
            // opened or has no store header is left out when filtering.
            const QString store = TMailHeaders::Parse(f.read(64 * 1024)).storeFolder;
            if (store.isEmpty() || !SameFolder(store, storeFolder))
                continue;
        }
        files.append(file);
    }
    return files;
}

QString TMailDelivery::StoreOf(const QString& headerStore) const
{
    // A message of a store that is gone is kept with the mail root's own folders.
    if (!headerStore.isEmpty() && QFileInfo(headerStore).isDir())
        return TPaths::WithTrailingSlash(headerStore);
    return m_settings.MailRoot();
}

TDeliveryOutcome TMailDelivery::Fail(TDeliveryOutcome outcome, const QByteArray& bytes, const QString& store)
{
    // The BadMail folder belongs to the message's store, or to the mail root when that store is
    // gone.
    const QString folder = MailFolders::BadMail(store);
    QString target = folder + QFileInfo(outcome.queueFile).fileName();
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = folder + QFileInfo(outcome.queueFile).completeBaseName() + QStringLiteral("-%1.eml").arg(n);
    const QByteArray failed =
        MailFormat::WithHeaderInFront(MailFormat::WithoutHeader(bytes, MailFormat::FailureHeader), MailFormat::FailureHeader, outcome.reason);
    QDir().mkpath(folder);
    if (!TFileWriter::WriteAtomically(target, failed)) {
        // Kept in the queue rather than lost.
        outcome.kind = TDeliveryOutcome::Kind::Waiting;
        outcome.file = outcome.queueFile;
        return outcome;
    }
    // The queue file is removed only once the BadMail copy is written. If that write fails the
    // message stays queued as Waiting.
    QFile::remove(outcome.queueFile);
    outcome.kind = TDeliveryOutcome::Kind::Failed;
    outcome.file = target;
    return outcome;
}

TDeliveryOutcome TMailDelivery::DeliverFile(const QString& queueFile)
{
    TDeliveryOutcome outcome;
    outcome.queueFile = queueFile;
    QFile f(queueFile);
    if (!f.open(QIODevice::ReadOnly)) {
        const QFileInfo info(queueFile);
        // A file that no longer exists and is not a dangling link is treated as already handled by
        // another pass.
        if (!info.exists() && !info.isSymLink())
            return outcome; // delivered by another pass meanwhile
        // Kept in the queue it would be tried, and keep the service awake, for
        // ever: it goes to the mail root's BadMail as it is, with the reason told.
        const QString folder = MailFolders::BadMail(m_settings.MailRoot());
        QDir().mkpath(folder);
        QString target = folder + info.fileName();
        // exists() follows links, so a dangling link at the target name would look free. The
        // isSymLink test keeps it from being taken.
        for (int n = 1; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
            target = folder + info.completeBaseName() + QStringLiteral("-%1.eml").arg(n);
        outcome.reason = LangStr(5791).arg(info.fileName(), f.errorString());
        outcome.file = queueFile;
        outcome.kind = TDeliveryOutcome::Kind::Waiting;
        // If even the rename fails, the file stays queued and is reported as Waiting with the same
        // reason.
        if (QFile::rename(queueFile, target)) {
            outcome.kind = TDeliveryOutcome::Kind::Failed;
            outcome.file = target;
        }
        return outcome;
    }
    const QByteArray bytes = f.readAll();
    // The queue file's modification time serves as the queued time for the retry limit below.
    const QDateTime queued = QFileInfo(f).lastModified();
    f.close();

    const TMailHeaders headers = TMailHeaders::Parse(bytes);
    const QString store = StoreOf(headers.storeFolder);
    const QString to = MailFormat::AddressOf(headers.to);
    const QString from = MailFormat::AddressOf(headers.from);
    outcome.to = to;
    outcome.subject = headers.subject;
    outcome.file = queueFile;

    // A bad recipient or sender address will never become deliverable, so the message fails at
    // once.
    if (!IsValidEmailAddress(to)) {
        outcome.reason = LangStr(5703).arg(headers.to);
        return Fail(outcome, bytes, store);
    }
    if (!IsValidEmailAddress(from)) {
        outcome.reason = LangStr(5704).arg(headers.from);
        return Fail(outcome, bytes, store);
    }

    QList<TSmtpServer> servers;
    if (m_settings.route == TMailRoute::SmartHost) {
        TSmtpServer s;
        s.host = m_settings.SmartHostName();
        s.port = m_settings.SmartHostPortNumber();
        s.security = m_settings.security;
        // The smart host must use TLS, unlike the mail hosts below, where STARTTLS is attempted
        // but not required.
        s.requireTls = true;
        s.userName = m_settings.userName;
        s.password = m_settings.password;
        s.caFile = m_settings.caFile;
        if (s.host.isEmpty()) {
            outcome.reason = LangStr(5705);
            // With no host name, no server is tried. The message waits, or expires below, and the
            // session failure stops the rest of the pass.
            outcome.sessionFailed = true;
        } else {
            servers.append(s);
        }
    } else {
        QString error;
        bool permanent = false;
        // The domain is the text after the first "@", which the address check above guarantees.
        for (const QString& host : m_resolver.MailHosts(to.mid(to.indexOf(u'@') + 1), &error, &permanent)) {
            TSmtpServer s;
            s.host = host;
            s.port = m_settings.mxPort;
            s.security = TSmtpSecurity::StartTls;
            s.requireTls = false;
            s.caFile = m_settings.caFile;
            servers.append(s);
        }
        outcome.reason = error;
        // A domain that does not exist or takes no mail will not on a later pass.
        if (permanent && servers.isEmpty())
            return Fail(outcome, bytes, store);
    }

    // The folder the message came from is nobody's business at the other end.
    const QByteArray sent = MailFormat::WithoutHeader(MailFormat::WithoutHeader(bytes, MailFormat::StoreHeader), MailFormat::FailureHeader);
    TSmtpResult result;
    bool tried = false;
    // Servers are tried in order, but the loop stops at the first one that connected even if it
    // refused. The result kept is from the last server tried.
    for (const TSmtpServer& server : std::as_const(servers)) {
        result = m_transport.Send(server, from, to, sent);
        tried = true;
        if (result.connected || result.kind == TSmtpResult::Kind::Delivered)
            break;
    }
    if (tried) {
        outcome.reason = result.reply;
        // A session failure counts only on the smart-host route, where every message uses the same
        // server.
        outcome.sessionFailed = m_settings.route == TMailRoute::SmartHost && result.sessionFailed;
    }

    if (tried && result.kind == TSmtpResult::Kind::Delivered) {
        QString moved;
        // The store's Sent folder is tried first, then the mail root's.
        if (!MoveInto(queueFile, MailFolders::Sent(store), &moved)
            && !MoveInto(queueFile, MailFolders::Sent(m_settings.MailRoot()), &moved)) {
            // Delivered, but kept nowhere: it must not go out a second time.
            QFile::remove(queueFile);
            moved.clear();
        }
        outcome.kind = TDeliveryOutcome::Kind::Sent;
        outcome.file = moved;
        outcome.reason.clear();
        return outcome;
    }
    if (tried && result.kind == TSmtpResult::Kind::Permanent)
        return Fail(outcome, bytes, store);

    // Example: with retryHours 48 a message expires once it has been queued more than 172800
    // seconds before "now". The qint64 cast keeps the product from overflowing an int.
    if (queued.isValid() && queued.secsTo(now) > qint64(m_settings.retryHours) * 3600) {
        outcome.reason = LangStr(5706).arg(m_settings.retryHours).arg(outcome.reason);
        return Fail(outcome, bytes, store);
    }
    outcome.kind = TDeliveryOutcome::Kind::Waiting;
    return outcome;
}

QList<TDeliveryOutcome> TMailDelivery::DeliverQueue(const QString& storeFolder, TProgress& progress)
{
    const QStringList files = QueuedFiles(storeFolder);
    QList<TDeliveryOutcome> outcomes;
    progress.Start(LangStr(5707), int(files.size()), true);
    for (const QString& file : files) {
        if (progress.Cancelled())
            break;
        outcomes.append(DeliverFile(file));
        progress.Step();
        // After a session failure that left a message waiting, the remaining files are not tried
        // in this pass.
        if (outcomes.last().sessionFailed && outcomes.last().kind == TDeliveryOutcome::Kind::Waiting)
            break;
    }
    progress.Finish();
    return outcomes;
}
