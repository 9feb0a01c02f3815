// quorvis-cli mail: a website's messages in the mail queue, their delivery
// through the same engine as the mail service, and the mail log.

#include "TCliCommands.h"
#include "TCliSupport.h"

#include "TMailDelivery.h"
#include "TMailLog.h"
#include "TMailQueue.h"
#include "TMailService.h"
#include "TMailSettings.h"
#include "TPaths.h"
#include "TProgress.h"
#include "TApp.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

using TCli::Cell;
using TCli::Err;
using TCli::Out;
using TCli::Refuse;

// Prints the model's rows. An empty files list means every row; otherwise only rows whose file
// path is in it. Failed lists add the reason as a last cell.
void List(const TMailLogModel& list, const QStringList& files)
{
    for (int row = 0; row < list.rowCount(); ++row) {
        if (!files.isEmpty() && !files.contains(list.FilePath(row)))
            continue;
        const TMailHeaders& h = list.Headers(row);
        QStringList cells{list.FileName(row), Cell(h.to), Cell(h.from), Cell(h.subject)};
        if (list.IsFailedList())
            cells.append(Cell(list.data(list.index(row, TMailLogModel::Reason)).toString()));
        Out(cells.join(u'\t'));
    }
}

// Gone falls through to the final return, so every kind has a word. The send loop skips Gone
// before calling this.
const char* KindWord(TDeliveryOutcome::Kind kind)
{
    switch (kind) {
    case TDeliveryOutcome::Kind::Sent:
        return "sent";
    case TDeliveryOutcome::Kind::Waiting:
        return "waiting";
    case TDeliveryOutcome::Kind::Failed:
        return "failed";
    case TDeliveryOutcome::Kind::Gone:
        break;
    }
    return "gone";
}

} // namespace

int TCliCommands::Mail(const QStringList& arguments)
{
    // Only --settings takes a value; there are no flags.
    const TCli::TCommandLine line = TCli::ParseCommandLine(arguments, {QStringLiteral("settings")});
    if (!line.error.isEmpty())
        return Refuse(line.error);
    const QStringList& positional = line.positional;
    const QString settingsFile = line.Has("settings") ? line.Value("settings") : TMailSettings::DefaultFile();
    const QStringList actions{QStringLiteral("queue"), QStringLiteral("send"), QStringLiteral("log")};
    // Exactly an action and a folder are required. For example, "mail send" alone is refused.
    if (positional.size() != 2 || !actions.contains(positional.first()))
        return Refuse(QStringLiteral("mail takes queue, send or log and one website folder"));
    const QString action = positional.at(0);
    // The trailing slash lets StoreFileName be appended directly to form the store file's path.
    const QString store = TPaths::WithTrailingSlash(QFileInfo(positional.at(1)).absoluteFilePath());
    if (!QFileInfo::exists(store + QLatin1StringView(StoreFileName))) {
        Err(QStringLiteral("quorvis-cli: %1 is not a website folder").arg(QDir::toNativeSeparators(store)));
        return 1;
    }

    // The environment is read after the file, so its user name and password win over the file's.
    TMailSettings settings = TMailSettings::Read(settingsFile);
    // A script may log in without the password being kept in the settings.
    if (qEnvironmentVariableIsSet("QUORVIS_SMTP_USER"))
        settings.userName = qEnvironmentVariable("QUORVIS_SMTP_USER");
    if (qEnvironmentVariableIsSet("QUORVIS_SMTP_PASSWORD"))
        settings.password = qEnvironmentVariable("QUORVIS_SMTP_PASSWORD");
    // The transport, resolver and delivery are built before the action is chosen, even for queue
    // and log, which only use their folders and queued files.
    TCurlSmtpTransport transport;
    TDnsMailHostResolver resolver(settings.nameServer);
    TMailDelivery delivery(settings, transport, resolver);

    if (action == QStringLiteral("queue")) {
        // The queue folder belongs to the delivery. QueuedFiles picks out this website's files,
        // and the count goes to standard error even when it is 0.
        TMailLogModel queue(delivery.QueueFolder(), false);
        queue.Refill();
        const QStringList files = delivery.QueuedFiles(store);
        if (!files.isEmpty())
            List(queue, files);
        Err(QStringLiteral("%1 queued").arg(files.size()));
        return 0;
    }
    if (action == QStringLiteral("log")) {
        // Three sections, in this order. Only the queue is filtered to this website, because only
        // its folder comes from the delivery and not from the store.
        const struct {
            const char* title;
            QString folder;
            bool failed;
            bool onlyThisStore;
        } parts[] = {{"Sent", MailFolders::Sent(store), false, false},
                     {"Queue", delivery.QueueFolder(), false, true},
                     {"BadMail", MailFolders::BadMail(store), true, false}};
        for (const auto& part : parts) {
            Out(QStringLiteral("[%1]").arg(QLatin1StringView(part.title)));
            TMailLogModel list(part.folder, part.failed);
            list.Refill();
            if (part.onlyThisStore) {
                const QStringList files = delivery.QueuedFiles(store);
                if (!files.isEmpty()) {
                    // Why it waits, when the mail service holds the queue back.
                    const QString wait = TMailService::WaitText(settings.MailRoot());
                    if (!wait.isEmpty())
                        Out(Cell(wait));
                    List(list, files);
                }
            } else {
                List(list, {});
            }
        }
        return 0;
    }

    // Two deliveries of one queue at once could send a message twice.
    TMailerLock lock(settings.MailRoot());
    // TryLock does not wait. If another process holds the lock, the run ends with 1 and names that
    // process.
    if (!lock.TryLock()) {
        Err(QStringLiteral("quorvis-cli: the mail service is delivering this queue now (process %1)").arg(lock.HolderPid()));
        return 1;
    }
    int sent = 0;
    int waiting = 0;
    int failed = 0;
    for (const TDeliveryOutcome& outcome : delivery.DeliverQueue(store, TProgress::None())) {
        // Gone outcomes are neither printed nor counted.
        if (outcome.kind == TDeliveryOutcome::Kind::Gone)
            continue;
        QString line = QStringLiteral("%1 %2 %3").arg(QLatin1StringView(KindWord(outcome.kind)), QFileInfo(outcome.queueFile).fileName(),
                                                      outcome.to);
        if (!outcome.reason.isEmpty())
            line += QStringLiteral(": ") + Cell(outcome.reason);
        Out(line);
        // Each comparison adds 1 to the counter of the matching kind and 0 to the others.
        sent += outcome.kind == TDeliveryOutcome::Kind::Sent;
        waiting += outcome.kind == TDeliveryOutcome::Kind::Waiting;
        failed += outcome.kind == TDeliveryOutcome::Kind::Failed;
    }
    // A pass that ended at a refused login or an unreachable smart host
    // leaves the rest of the queue untried, and waiting too.
    waiting = std::max(waiting, int(delivery.QueuedFiles(store).size()));
    Out(QStringLiteral("sent %1, waiting %2, failed %3").arg(sent).arg(waiting).arg(failed));
    // Exits 0 only when nothing waits and nothing failed.
    return waiting == 0 && failed == 0 ? 0 : 1;
}
