// quorvis-cli orders download: the orders waiting on the secure server
// fetched into a website's store headless, through the same download as the
// orders window.

#include "TCliCommands.h"

#include "EQuorvisError.h"
#include "TApp.h"
#include "TDownloadedOrder.h"
#include "THttpsTransport.h"
#include "TOrderCustomerBook.h"
#include "TOrderDownload.h"
#include "TProgramFolders.h"
#include "TProgress.h"
#include "TServerConnection.h"
#include "TStoreRecordClasses.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

void Line(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", qPrintable(text));
    std::fflush(stream);
}

int Refuse(const QString& problem)
{
    Line(stderr, QStringLiteral("quorvis-cli: ") + problem);
    Line(stderr, QStringLiteral("Try quorvis-cli --help."));
    return 2;
}

// "Order 2 of 5" as each document arrives.
class TConsoleProgress : public TProgress
{
public:
    void SetText(const QString& text) override { Line(stderr, QStringLiteral("  ") + text); }
};

} // namespace

int TCliCommands::Orders(const QStringList& arguments)
{
    if (arguments.value(0) != QLatin1StringView("download"))
        return Refuse(arguments.isEmpty() ? QStringLiteral("orders needs a command: download")
                                          : QStringLiteral("unknown orders command %1").arg(arguments.first()));
    QStringList positional;
    QString server;
    QString caFile;
    bool serverGiven = false;
    bool caGiven = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString a = arguments.at(i);
        const bool isServer = a == QLatin1StringView("--server") || a.startsWith(QLatin1StringView("--server="));
        const bool isCa = a == QLatin1StringView("--ca") || a.startsWith(QLatin1StringView("--ca="));
        if (!isServer && !isCa) {
            if (a.startsWith(QLatin1StringView("--")))
                return Refuse(QStringLiteral("unknown option %1").arg(a));
            positional.append(a);
            continue;
        }
        QString value;
        if (a.contains(u'='))
            value = a.section(u'=', 1);
        else if (i + 1 < arguments.size())
            value = arguments.at(++i);
        else
            return Refuse(QStringLiteral("%1 needs a value").arg(a));
        (isServer ? server : caFile) = value;
        (isServer ? serverGiven : caGiven) = true;
    }
    if (positional.size() != 1)
        return Refuse(QStringLiteral("orders download takes one website folder"));
    const TServerCredentials credentials{qEnvironmentVariable("QUORVIS_SERVER_USER"), qEnvironmentVariable("QUORVIS_SERVER_PASSWORD")};
    if (credentials.userName.isEmpty() || credentials.password.isEmpty())
        return Refuse(QStringLiteral("orders download takes the account's user name and password from "
                                     "QUORVIS_SERVER_USER and QUORVIS_SERVER_PASSWORD"));
    const QString folder = QFileInfo(positional.first()).absoluteFilePath();

    try {
        TApp application;
        RegisterStoreRecordClasses();
        TProgramFolders::Seed();
        if (!QFileInfo(folder).isDir()) {
            Line(stderr, QStringLiteral("quorvis-cli: %1 is not a folder").arg(QDir::toNativeSeparators(folder)));
            return 1;
        }
        if (!OpenStoreDatabase(folder))
            return 1; // the reason is on standard error already
        TServerConnection connection = TServerConnection::FromSettings(application.Settings());
        if (serverGiven)
            connection.host = server.trimmed();
        if (caGiven)
            connection.caFile = QFileInfo(caFile).absoluteFilePath();
        if (connection.host.isEmpty()) {
            Line(stderr, QStringLiteral("quorvis-cli: no secure server is set; give --server HOST[:PORT]"));
            return 1;
        }
        THttpsTransport transport(connection.caFile);
        std::unique_ptr<TOrderCustomerBook> customers = TOrderCustomerBook::OfStore(application);
        TConsoleProgress progress;
        TOrderDownload download(application, transport, connection.host, customers.get(), progress);
        // Tab-separated, with the date and the total as a script reads them.
        download.orderDownloaded = [](const TDownloadedOrder& order) {
            Line(stdout, QStringLiteral("order %1\t%2\t%3\t%4")
                             .arg(order.number)
                             .arg(order.date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), order.customer.name,
                                  order.total.Format(2)));
        };
        const TOrderDownloadResult result = download.DownloadOrders(credentials);
        if (!result.message.isEmpty())
            Line(stderr, result.Succeeded() ? result.message : QStringLiteral("quorvis-cli: ") + result.message);
        Line(stdout, QStringLiteral("fetched %1").arg(result.downloaded.size()));
        return result.Succeeded() ? 0 : 1;
    } catch (const EQuorvisError& e) {
        Line(stderr, QStringLiteral("quorvis-cli: ") + e.Message());
        return 1;
    }
}
