#pragma once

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
// when none runs; raises EQuorvisError (language string 5708) when it cannot be started.
void Connect(const QString& mailRoot, const QString& settingsFile);

// The program beside this one, or the one named by QUORVIS_MAILER.
QString MailerProgram();
// How the service is started: by default quorvis-mailer as a process of its
// own that outlives the program. Tests put their own in place; nullptr
// restores the default. The function returns false with the reason in `error`.
using Launcher = std::function<bool(const QString& settingsFile, QString* error)>;
void SetLauncher(Launcher launcher);

} // namespace TMailService
