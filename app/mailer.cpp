// quorvis-mailer [--settings FILE] [--once]: the mail service. It delivers
// the messages the program queues, through the smart host or each
// recipient's mail server, and files them under the store's "Sent" or
// "BadMail". One runs per mail root at a time.

#include "TMailDelivery.h"
#include "TMailSettings.h"
#include "TMailService.h"
#include "TMailerService.h"
#include "TProgress.h"

#include <QCommandLineParser>
#include <QProcess>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

void Report(const TDeliveryOutcome& outcome)
{
    const char* kind = outcome.kind == TDeliveryOutcome::Kind::Sent      ? "sent"
                     : outcome.kind == TDeliveryOutcome::Kind::Waiting   ? "waiting"
                                                                        : "failed";
    QString line = QStringLiteral("%1 %2 to %3").arg(QLatin1StringView(kind), QDir::toNativeSeparators(outcome.queueFile), outcome.to);
    if (!outcome.reason.isEmpty())
        line += QStringLiteral(": ") + outcome.reason;
    std::fprintf(stderr, "quorvis-mailer: %s\n", qPrintable(line));
    std::fflush(stderr);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvis-mailer"));
    QCoreApplication::setOrganizationName(QStringLiteral("Halden"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Delivers the e-mail Quorvis queues."));
    parser.addHelpOption();
    const QCommandLineOption settingsOption(QStringLiteral("settings"), QStringLiteral("The mail settings file (VyoMailer.ini)."),
                                            QStringLiteral("FILE"), TMailSettings::DefaultFile());
    const QCommandLineOption onceOption(QStringLiteral("once"), QStringLiteral("Deliver the queue once and end."));
    const QCommandLineOption idleOption(QStringLiteral("idle"), QStringLiteral("End after the queue has been empty this long."),
                                        QStringLiteral("SECONDS"), QStringLiteral("600"));
    const QCommandLineOption retryOption(QStringLiteral("retry"), QStringLiteral("Try waiting messages again this often."),
                                         QStringLiteral("SECONDS"), QStringLiteral("60"));
    parser.addOptions({settingsOption, onceOption, idleOption, retryOption});
    parser.process(application);

    TCurlSmtpTransport transport;
    QString mailRoot;
    {
        TMailerService service(parser.value(settingsOption), transport);
        service.idleSeconds = std::max(1, parser.value(idleOption).toInt());
        service.retrySeconds = std::max(1, parser.value(retryOption).toInt());
        service.report = &Report;
        if (!service.Start()) {
            std::fprintf(stderr, "quorvis-mailer: another mail service delivers this queue already\n");
            return 0;
        }
        if (parser.isSet(onceOption)) {
            service.Pass();
            return 0;
        }
        mailRoot = TMailSettings::Read(parser.value(settingsOption)).MailRoot();
        QObject::connect(&service, &TMailerService::Idle, &application, &QCoreApplication::quit);
        application.exec();
    }
    // The lock is let go now. A message queued while this service was
    // ending, by a program that saw it still running, would wait for the
    // next send: a service is started for it.
    if (TMailService::HasQueuedMail(mailRoot) && !TMailService::IsRunning(mailRoot))
        QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    return 0;
}
