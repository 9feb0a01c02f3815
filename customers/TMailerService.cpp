/*
 * Runs the mailer's loop. Start takes the mail root's lock, watches the queue folder and the
 * settings file, and arms the repeating retry timer; folder changes, settings changes and both
 * timers all lead to Pass. Pass delivers the whole queue through TMailDelivery with settings read
 * again, reports each outcome, and on a session failure lengthens the back-off, re-arms the retry
 * timer and writes the wait state, which a later pass without one clears. Idle is emitted once
 * nothing has been queued or waiting for idleSeconds.
 */
#include "TMailerService.h"

#include "TMailDelivery.h"
#include "TMailHostResolver.h"
#include "TMailQueue.h"
#include "TMailSettings.h"
#include "TProgress.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

TMailerService::TMailerService(QString settingsFile, TSmtpTransport& transport)
    : m_settingsFile(std::move(settingsFile)), m_transport(transport)
{
    m_soon.setSingleShot(true);
    // Bursts of changes collapse into one pass, since ScheduleSoon leaves a running timer alone:
    // the pass comes 300 ms after the first change.
    m_soon.setInterval(300);
    connect(&m_soon, &QTimer::timeout, this, &TMailerService::Pass);
    connect(&m_retry, &QTimer::timeout, this, &TMailerService::Pass);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &TMailerService::ScheduleSoon);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &TMailerService::SettingsChanged);
}

TMailerService::~TMailerService() = default;

bool TMailerService::Start()
{
    // The mail root is fixed here; each Pass forces the settings it reads back to this root.
    m_mailRoot = TMailSettings::Read(m_settingsFile).MailRoot();
    m_lock = std::make_unique<TMailerLock>(m_mailRoot);
    // On failure no watch or timer is set up, so the object stays inert.
    if (!m_lock->TryLock())
        return false;
    const QString queue = MailFolders::Queue(m_mailRoot);
    QDir().mkpath(queue);
    m_watcher.addPath(queue);
    if (QFileInfo::exists(m_settingsFile))
        m_watcher.addPath(m_settingsFile);
    // A wait state left by an earlier run no longer applies to this one.
    TMailService::ClearWaitState(m_mailRoot);
    m_retry.start(retrySeconds * 1000);
    m_emptySince.start();
    ScheduleSoon();
    return true;
}

void TMailerService::ScheduleSoon()
{
    if (!m_soon.isActive())
        m_soon.start();
}

QDateTime TMailerService::SettingsStamp() const
{
    return QFileInfo(m_settingsFile).lastModified();
}

void TMailerService::SettingsChanged()
{
    // A file replaced by an atomic write leaves the watch: it is watched again.
    if (QFileInfo::exists(m_settingsFile) && !m_watcher.files().contains(m_settingsFile))
        m_watcher.addPath(m_settingsFile);
    ScheduleSoon();
}

void TMailerService::Pass()
{
    // A timer that fires while a pass still runs does nothing; the next trigger covers it.
    if (m_inPass)
        return;
    // Held back: new messages wait with the others, unless the setup changed.
    if (m_backOff > 0 && QDateTime::currentDateTimeUtc().addMSecs(500) < m_backOffUntil && SettingsStamp() == m_settingsStamp)
        return;
    m_inPass = true;
    TMailSettings settings = TMailSettings::Read(m_settingsFile);
    // The lock belongs to the mail root it was taken for.
    settings.mailPath = m_mailRoot;
    TDnsMailHostResolver resolver(settings.nameServer);
    TMailDelivery delivery(settings, m_transport, resolver);
    bool waiting = false;
    QString sessionFailure;
    for (const TDeliveryOutcome& outcome : delivery.DeliverQueue(QString(), TProgress::None())) {
        if (outcome.kind == TDeliveryOutcome::Kind::Waiting)
            waiting = true;
        if (outcome.kind == TDeliveryOutcome::Kind::Waiting && outcome.sessionFailed)
            sessionFailure = outcome.reason;
        if (report && outcome.kind != TDeliveryOutcome::Kind::Gone)
            report(outcome);
    }
    m_inPass = false;
    if (!sessionFailure.isEmpty()) {
        // 1, 2, 4 ... times the retry, never more than an hour (nor less than one retry).
        m_backOff = m_backOff == 0 ? retrySeconds : std::min(m_backOff * 2, std::max(3600, retrySeconds));
        m_backOffUntil = QDateTime::currentDateTimeUtc().addSecs(m_backOff);
        m_settingsStamp = SettingsStamp();
        // The retry timer takes the back-off as its interval until a pass without a session
        // failure restores retrySeconds.
        m_retry.start(m_backOff * 1000);
        TMailService::WriteWaitState(m_mailRoot, {m_backOffUntil, sessionFailure});
    } else if (m_backOff > 0) {
        m_backOff = 0;
        m_backOffUntil = QDateTime();
        m_retry.start(retrySeconds * 1000);
        TMailService::ClearWaitState(m_mailRoot);
    }
    // Anything still queued or waiting restarts the idle clock; once empty long enough, every
    // later empty pass emits Idle again.
    if (waiting || !delivery.QueuedFiles().isEmpty())
        m_emptySince.restart();
    else if (m_emptySince.elapsed() >= qint64(idleSeconds) * 1000)
        emit Idle();
}
