/*
 * Copies pending mails from the store into a TMailQueue under the mail root, one queue file per
 * mail. Each mail is marked written in the store only after its file has been submitted.
 * WritePending takes at most 500 pending mails per call. FileName gives each mail a name that
 * stays the same every time, so a submit repeated after a crash goes to the same file.
 */
#include "TMailOutbox.h"

#include "TMailQueue.h"
#include "TServerStore.h"

#include <exception>
#include <mutex>

TMailOutbox::TMailOutbox(TServerStore& store, QString mailRoot, QString sender, Log log)
    : m_store(store)
    , m_mailRoot(std::move(mailRoot))
    , m_sender(std::move(sender))
    , m_log(std::move(log))
{
}

QString TMailOutbox::FileName(const TOutboxMail& mail)
{
    // Names hold letters, digits and hyphens only, whatever the rule's name.
    QString name = mail.name;
    // For example, the name "Ship é!" becomes "Ship---" (é is a letter but not ASCII). Merchant 12
    // and order 345 then give "m12-o345-Ship---".
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80))
            c = u'-';
    return QStringLiteral("m%1-o%2-%3").arg(mail.merchantId).arg(mail.orderNumber).arg(name);
}

int TMailOutbox::WritePending()
{
    if (m_mailRoot.isEmpty())
        return 0;
    // One writer at a time: two requests finishing together would otherwise
    // write the same mails side by side.
    static std::mutex writing;
    // The mutex is a function-level static, so it is shared by every TMailOutbox in the process,
    // not by one instance.
    std::lock_guard lock(writing);
    int written = 0;
    try {
        TMailQueue queue(m_mailRoot);
        // One turn handles at most 500 mails; the rest wait for the next call.
        for (const TOutboxMail& mail : m_store.PendingMails(500)) {
            TMailMessage message;
            message.from = mail.from.isEmpty() ? m_sender : mail.from;
            message.to = mail.to;
            message.subject = mail.subject;
            message.htmlBody = mail.htmlBody;
            try {
                queue.SubmitOnce(message, FileName(mail));
            } catch (const std::exception& e) {
                m_log(QStringLiteral("mail %1 to %2 cannot be queued now: %3").arg(FileName(mail), mail.to, QString::fromUtf8(e.what())));
                // The mail stays unmarked, so the next turn tries it again.
                continue;
            }
            // Marking comes after the submit. A crash between the two leaves the mail pending, and
            // the retry reuses the same file name.
            m_store.MarkMailWritten(mail.id);
            ++written;
        }
    } catch (const std::exception& e) {
        m_log(QStringLiteral("the outbox cannot be written now: %1").arg(QString::fromUtf8(e.what())));
    }
    return written;
}
