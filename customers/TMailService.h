#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

// The mail service as the program sees it: quorvis-mailer, which delivers
// the queue of a mail root. At most one runs per mail root; it holds the
// root's lock file for as long as it runs.
class TMailerLock
{
public:
    explicit TMailerLock(const QString& mailRoot);
    ~TMailerLock();
    // True when this process now delivers the queue; false when another does.
    bool TryLock();
    // The process that holds the lock, 0 when none does.
    qint64 HolderPid() const;
    static QString FileOf(const QString& mailRoot);

private:
    std::unique_ptr<QLockFile> m_lock;
};

namespace TMailService {

// Whether a mail service delivers this mail root's queue now.
bool IsRunning(const QString& mailRoot);
// Connects to the mail service, starting quorvis-mailer with these settings
// when none runs; raises EQuorvisError (language string 5708) when it cannot
// be started. True when it was started now, false when one ran already.
bool Connect(const QString& mailRoot, const QString& settingsFile);

// Why the mail service holds the queue back after the mail server setup
// failed (the smart host refused the login, could not be reached, refused
// TLS), and until when; kept beside the queue so that the mail log and
// quorvis-cli can say why mail waits.
struct TWaitState
{
    QDateTime until; // UTC
    QString reason;
    bool IsSet() const { return until.isValid(); }
};
void WriteWaitState(const QString& mailRoot, const TWaitState& state);
void ClearWaitState(const QString& mailRoot);
TWaitState ReadWaitState(const QString& mailRoot);
// Language string 5792 with the time (local) and the reason; empty when mail does not wait.
QString WaitText(const QString& mailRoot);

// Starts the mail service when mail waits in the queue of these settings'
// mail root and none delivers it (the program's start: mail queued before
// the service last ended is delivered without waiting for the next send).
// True when mail is queued; raises as Connect does.
bool ResumeIfQueued(const QString& settingsFile);
// Whether the mail root's queue holds a message.
bool HasQueuedMail(const QString& mailRoot);

// The program beside this one, or the one named by QUORVIS_MAILER.
QString MailerProgram();
// How the service is started: by default quorvis-mailer as a process of its
// own that outlives the program. Tests put their own in place; nullptr
// restores the default. The function returns false with the reason in `error`.
using Launcher = std::function<bool(const QString& settingsFile, QString* error)>;
void SetLauncher(Launcher launcher);

} // namespace TMailService
