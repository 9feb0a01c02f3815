#include "TMailerService.h"

#include "TMailDelivery.h"
#include "TMailHostResolver.h"
#include "TMailQueue.h"
#include "TMailSettings.h"
#include "TProgress.h"

#include <QDir>

TMailerService::TMailerService(QString settingsFile, TSmtpTransport& transport)
    : m_settingsFile(std::move(settingsFile)), m_transport(transport)
{
    m_soon.setSingleShot(true);
    m_soon.setInterval(300);
    connect(&m_soon, &QTimer::timeout, this, &TMailerService::Pass);
    connect(&m_retry, &QTimer::timeout, this, &TMailerService::Pass);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &TMailerService::ScheduleSoon);
}

TMailerService::~TMailerService() = default;

bool TMailerService::Start()
{
    m_mailRoot = TMailSettings::Read(m_settingsFile).MailRoot();
    m_lock = std::make_unique<TMailerLock>(m_mailRoot);
    if (!m_lock->TryLock())
        return false;
    const QString queue = MailFolders::Queue(m_mailRoot);
    QDir().mkpath(queue);
    m_watcher.addPath(queue);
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

void TMailerService::Pass()
{
    if (m_inPass)
        return;
    m_inPass = true;
    TMailSettings settings = TMailSettings::Read(m_settingsFile);
    // The lock belongs to the mail root it was taken for.
    settings.mailPath = m_mailRoot;
    TDnsMailHostResolver resolver(settings.nameServer);
    TMailDelivery delivery(settings, m_transport, resolver);
    bool waiting = false;
    for (const TDeliveryOutcome& outcome : delivery.DeliverQueue(QString(), TProgress::None())) {
        if (outcome.kind == TDeliveryOutcome::Kind::Waiting)
            waiting = true;
        if (report && outcome.kind != TDeliveryOutcome::Kind::Gone)
            report(outcome);
    }
    m_inPass = false;
    if (waiting || !delivery.QueuedFiles().isEmpty())
        m_emptySince.restart();
    else if (m_emptySince.elapsed() >= qint64(idleSeconds) * 1000)
        emit Idle();
}
