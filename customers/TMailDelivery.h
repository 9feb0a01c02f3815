#pragma once

#include "TMailHostResolver.h"
#include "TMailSettings.h"
#include "TSmtpTransport.h"

#include <QDateTime>
#include <QList>
#include <QString>

class TProgress;

// What became of one queued message.
struct TDeliveryOutcome
{
    enum class Kind {
        Sent,    // delivered; the file is in the store's "Sent"
        Waiting, // a failure that may pass; the file stays queued and is tried again
        Failed,  // refused for good, or waited too long; the file is in the store's "BadMail" with the reason
        Gone     // the file was no longer in the queue
    };
    Kind kind = Kind::Gone;
    QString queueFile;
    // Where the file is now.
    QString file;
    QString to;
    QString subject;
    QString reason;
    // The smart host could not be used at all (not set, unreachable, TLS or
    // the login refused): every other message would fail the same way.
    bool sessionFailed = false;
};

// The mail service's delivery: each message of the queue is handed to the
// smart host or to its recipient's mail server, then moved into "Sent" or
// "BadMail" of the store it belongs to (TMailMessage). A message refused for
// good gets the server's reply as its reason ("X-Quorvis-Failure"); one that
// fails for a while stays queued until it has waited RetryHours.
class TMailDelivery
{
public:
    TMailDelivery(TMailSettings settings, TSmtpTransport& transport, TMailHostResolver& resolver);

    const TMailSettings& Settings() const { return m_settings; }
    QString QueueFolder() const;

    // The queued message files, oldest first; with a store folder, only that store's.
    QStringList QueuedFiles(const QString& storeFolder = QString()) const;
    TDeliveryOutcome DeliverFile(const QString& queueFile);
    // Every queued message (of the store, when one is given), oldest first.
    // A message whose session failed ends the pass: the rest wait untried,
    // rather than each making its own failed login.
    QList<TDeliveryOutcome> DeliverQueue(const QString& storeFolder, TProgress& progress);

    // The clock that decides how long a message has waited (tests move it).
    QDateTime now;

private:
    TDeliveryOutcome Fail(TDeliveryOutcome outcome, const QByteArray& bytes, const QString& store);
    QString StoreOf(const QString& headerStore) const;

    TMailSettings m_settings;
    TSmtpTransport& m_transport;
    TMailHostResolver& m_resolver;
};

// Whether two folder paths name the same folder.
bool SameFolder(const QString& a, const QString& b);
