/*
 * Tells whether a mailer process holds a mail root's lock, starts the mailer as a detached process
 * when none does, and keeps the small file that says why the queue waits. Connect asks IsRunning
 * first, then calls a launcher set by SetLauncher or else LaunchMailer. ResumeIfQueued reads the
 * settings for the mail root and connects only when a .eml file lies in its Queue folder. The wait
 * state is two UTF-8 lines, the UTC time and then the reason, which WriteWaitState replaces
 * atomically and ReadWaitState parses.
 */
#include "TMailService.h"

#include "EQuorvisError.h"
#include "TGlobalResourceManager.h"
#include "TFileWriter.h"
#include "TMailSettings.h"
#include "TPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

TMailerLock::TMailerLock(const QString& mailRoot)
{
    // The folder is made first so that the lock file can be created even for a mail root that does
    // not exist yet.
    QDir().mkpath(mailRoot);
    m_lock = std::make_unique<QLockFile>(FileOf(mailRoot));
    // A service runs for as long as it likes; only a lock whose process is
    // gone is stale.
    m_lock->setStaleLockTime(0);
}

TMailerLock::~TMailerLock() = default;

QString TMailerLock::FileOf(const QString& mailRoot)
{
    return TPaths::WithTrailingSlash(mailRoot) + QStringLiteral("quorvis-mailer.lock");
}

bool TMailerLock::TryLock()
{
    // A lock this object already holds counts as taken, so repeated calls stay true; tryLock(0)
    // returns at once instead of waiting for the holder.
    return m_lock->isLocked() || m_lock->tryLock(0);
}

qint64 TMailerLock::HolderPid() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    // When the lock file is missing or unreadable, no holder is known and 0 is returned.
    if (!m_lock->getLockInfo(&pid, &host, &application))
        return 0;
    return pid;
}

namespace {

TMailService::Launcher g_launcher;

bool LaunchMailer(const QString& settingsFile, QString* error)
{
    const QString program = TMailService::MailerProgram();
    // A missing or non-executable program gives the same error text as a failed start, the
    // program's native path, which Connect puts into language string 5708.
    if (!QFileInfo(program).isExecutable()) {
        *error = QDir::toNativeSeparators(program);
        return false;
    }
    qint64 pid = 0;
    // Detached, the mailer keeps running after this program ends; it finds its settings through
    // the --settings argument.
    if (!QProcess::startDetached(program, {QStringLiteral("--settings"), settingsFile}, QString(), &pid)) {
        *error = QDir::toNativeSeparators(program);
        return false;
    }
    return true;
}

} // namespace

bool TMailService::IsRunning(const QString& mailRoot)
{
    TMailerLock lock(mailRoot);
    // Taking the lock for a moment is the one sure test; it is let go at once.
    return !lock.TryLock();
}

bool TMailService::Connect(const QString& mailRoot, const QString& settingsFile)
{
    if (IsRunning(mailRoot))
        return false;
    QString error;
    const bool started = g_launcher ? g_launcher(settingsFile, &error) : LaunchMailer(settingsFile, &error);
    if (!started)
        throw EQuorvisError(LangStr(5708).arg(error));
    return true;
}

bool TMailService::HasQueuedMail(const QString& mailRoot)
{
    return !QDir(TPaths::WithTrailingSlash(mailRoot) + QStringLiteral("Queue"))
                .entryList({QStringLiteral("*.eml")}, QDir::Files | QDir::Hidden | QDir::System)
                .isEmpty();
}

bool TMailService::ResumeIfQueued(const QString& settingsFile)
{
    const QString mailRoot = TMailSettings::Read(settingsFile).MailRoot();
    if (!HasQueuedMail(mailRoot))
        return false;
    // Connect's result is dropped: true means mail is queued, whether the service started now or
    // already ran, and a failed start raises instead.
    Connect(mailRoot, settingsFile);
    return true;
}

QString TMailService::MailerProgram()
{
    const QString chosen = qEnvironmentVariable("QUORVIS_MAILER");
    if (!chosen.isEmpty())
        return chosen;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/quorvis-mailer");
}

void TMailService::SetLauncher(Launcher launcher)
{
    g_launcher = std::move(launcher);
}

namespace {

QString WaitStateFile(const QString& mailRoot)
{
    return TPaths::WithTrailingSlash(mailRoot) + QStringLiteral("quorvis-mailer.wait");
}

} // namespace

void TMailService::WriteWaitState(const QString& mailRoot, const TWaitState& state)
{
    QString reason = state.reason;
    // Line breaks would push part of the reason onto a third line, which ReadWaitState never
    // reads, so they become spaces.
    reason.replace(u'\r', u' ').replace(u'\n', u' ');
    TFileWriter::WriteAtomically(WaitStateFile(mailRoot),
                                 (state.until.toUTC().toString(Qt::ISODate) + u'\n' + reason + u'\n').toUtf8());
}

void TMailService::ClearWaitState(const QString& mailRoot)
{
    QFile::remove(WaitStateFile(mailRoot));
}

TMailService::TWaitState TMailService::ReadWaitState(const QString& mailRoot)
{
    QFile file(WaitStateFile(mailRoot));
    TWaitState state;
    if (!file.open(QIODevice::ReadOnly))
        return state;
    // A missing file, missing lines or an unparsable time leave until invalid, so IsSet is false
    // and WaitText returns an empty string.
    const QStringList lines = QString::fromUtf8(file.read(8192)).split(u'\n');
    state.until = QDateTime::fromString(lines.value(0), Qt::ISODate);
    state.reason = lines.value(1);
    return state;
}

QString TMailService::WaitText(const QString& mailRoot)
{
    const TWaitState state = ReadWaitState(mailRoot);
    if (!state.IsSet())
        return QString();
    return LangStr(5792).arg(QLocale().toString(state.until.toLocalTime(), QLocale::ShortFormat), state.reason);
}
