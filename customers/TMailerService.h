#pragma once

#include "TMailService.h"
#include "TSmtpTransport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

struct TDeliveryOutcome;

// quorvis-mailer at work: it holds the mail root's lock, delivers the queue
// whenever a message arrives in it, tries messages that are waiting again
// every RetrySeconds, and ends once the queue has been empty for
// IdleSeconds. The settings are read again before every pass, so that a
// change in the mail server setup counts from the next message on.
//
// When the smart host cannot be used at all (the login refused, the host
// unreachable, TLS refused), the pass ends after that first message, and
// passes back off: the next comes after RetrySeconds, then twice, four
// times as long ... up to an hour, whatever arrives in the queue meanwhile,
// until the settings change. The wait and its reason are kept beside the
// queue (TMailService::WaitText).
class TMailerService : public QObject
{
    Q_OBJECT

public:
    TMailerService(QString settingsFile, TSmtpTransport& transport);
    ~TMailerService() override;

    // Takes the lock and starts; false when another service delivers this
    // mail root's queue already.
    bool Start();
    // One pass over the queue now.
    void Pass();

    int retrySeconds = 60;
    int idleSeconds = 600;
    // Told of every message it delivered or failed to deliver.
    std::function<void(const TDeliveryOutcome&)> report;

    // How long passes are held back now, in seconds; 0 when they are not.
    int BackOffSeconds() const { return m_backOff; }

signals:
    void Idle();

private:
    void ScheduleSoon();
    void SettingsChanged();
    QDateTime SettingsStamp() const;

    QString m_settingsFile;
    QString m_mailRoot;
    TSmtpTransport& m_transport;
    std::unique_ptr<TMailerLock> m_lock;
    QFileSystemWatcher m_watcher;
    QTimer m_soon;
    QTimer m_retry;
    QElapsedTimer m_emptySince;
    bool m_inPass = false;
    int m_backOff = 0;
    QDateTime m_backOffUntil;
    QDateTime m_settingsStamp;
};
