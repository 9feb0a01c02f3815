#pragma once

#include "TMailMessage.h"

#include <QString>

#include <optional>

// The folders of the mail service. Messages wait in the mail root's
// "Queue"; after delivery they move to "Sent" of the store folder they
// belong to, after failure to its "BadMail" (a message without a store goes
// to those of the mail root).
namespace MailFolders {
QString Queue(const QString& mailRoot);
QString Sent(const QString& storeFolder);
QString BadMail(const QString& storeFolder);
} // namespace MailFolders

// Hands messages to the mail service: each becomes one MIME file in the
// queue, written whole under a temporary name and then renamed, so the
// service never sees half a message.
class TMailQueue
{
public:
    explicit TMailQueue(QString mailRoot);

    const QString& MailRoot() const { return m_mailRoot; }
    QString Folder() const { return MailFolders::Queue(m_mailRoot); }

    // Queues the message and returns its file. Refuses, and queues nothing,
    // a message whose recipient or sender fails the address check
    // (IsValidEmailAddress), and raises EQuorvisError when the file cannot be written.
    QString Submit(const TMailMessage& message);

    // Queues every message or none: each is written whole into a staging
    // folder beside the queue first, then all are moved into the queue. A
    // message that cannot be checked or written stops it with nothing
    // queued; returns the queued files.
    QStringList SubmitAll(const QList<TMailMessage>& messages);

    // Queues the message under a name of the caller's (file name characters
    // only, without ".eml") that stands for this one message, so that a
    // retried submission queues it once: a name already in the queue, or
    // already moved to the mail root's "Sent" or "BadMail", is not queued
    // again. Returns the file, or nothing when it was there already. The
    // message and its folder entry are on disk when this returns. Raises as
    // Submit does.
    std::optional<QString> SubmitOnce(const TMailMessage& message, const QString& name);

    // A new file name: the time it was queued and a random part, so that
    // names sort in the order messages were queued.
    static QString NewFileName();

private:
    QString m_mailRoot;
};
