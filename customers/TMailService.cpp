#include "TMailService.h"

#include "EQuorvisError.h"
#include "TGlobalResourceManager.h"
#include "TPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

TMailerLock::TMailerLock(const QString& mailRoot)
{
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
    return m_lock->isLocked() || m_lock->tryLock(0);
}

qint64 TMailerLock::HolderPid() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_lock->getLockInfo(&pid, &host, &application))
        return 0;
    return pid;
}

namespace {

TMailService::Launcher g_launcher;

bool LaunchMailer(const QString& settingsFile, QString* error)
{
    const QString program = TMailService::MailerProgram();
    if (!QFileInfo(program).isExecutable()) {
        *error = QDir::toNativeSeparators(program);
        return false;
    }
    qint64 pid = 0;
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

void TMailService::Connect(const QString& mailRoot, const QString& settingsFile)
{
    if (IsRunning(mailRoot))
        return;
    QString error;
    const bool started = g_launcher ? g_launcher(settingsFile, &error) : LaunchMailer(settingsFile, &error);
    if (!started)
        throw EQuorvisError(LangStr(5708).arg(error));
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
