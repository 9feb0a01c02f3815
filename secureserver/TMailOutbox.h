#pragma once

#include <QString>

#include <functional>

class TServerStore;
struct TOutboxMail;

// Moves the mails the store committed with their orders into the mail
// queue that quorvis-mailer delivers. A mail is marked written only once its
// queue file is on disk; one that cannot be written stays in the outbox for
// the next turn (the next order, or the server's next start), and since its
// queue file is named after its order and rule, a write retried after a
// crash queues it once.
class TMailOutbox
{
public:
    using Log = std::function<void(const QString& line)>;

    // `sender` for a mail stored without one.
    TMailOutbox(TServerStore& store, QString mailRoot, QString sender, Log log);

    // Writes what is waiting; returns the number written. Never raises: a
    // failure is logged and left for the next turn.
    int WritePending();

    // The queue file's name (without ".eml") for a mail.
    static QString FileName(const TOutboxMail& mail);

private:
    TServerStore& m_store;
    QString m_mailRoot;
    QString m_sender;
    Log m_log;
};
