// quorvis-cli orders download: the orders waiting on the secure server
// fetched into a website's store headless, through the same download as the
// orders window.

#include "TCliCommands.h"
#include "TCliSupport.h"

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

namespace {

using TCli::Err;
using TCli::Out;
using TCli::Refuse;

// "Order 2 of 5" as each document arrives.
class TConsoleProgress : public TProgress
{
public:
    // Each text the download reports goes to standard error, indented by two spaces, which leaves
    // standard output for the order lines.
    void SetText(const QString& text) override { Err(QStringLiteral("  ") + text); }
};

} // namespace

int TCliCommands::Orders(const QStringList& arguments)
{
    // The first argument must be download. No argument at all and an unknown word get different
    // messages.
    if (arguments.value(0) != QLatin1StringView("download"))
        return Refuse(arguments.isEmpty() ? QStringLiteral("orders needs a command: download")
                                          : QStringLiteral("unknown orders command %1").arg(arguments.first()));
    TCli::TServerCommandLine line;
    // The rest of the arguments are parsed. A non-empty return is the refusal message.
    const QString wrong = line.Parse(arguments.mid(1), QStringLiteral("orders download"));
    if (!wrong.isEmpty())
        return Refuse(wrong);
    const QString& folder = line.folder;

    try {
        // Made inside the try, so errors raised while building the application or opening the
        // website are caught as well.
        TApp application;
        if (!TCli::OpenWebsite(folder))
            return 1;
        const TServerConnection connection = line.Connection(application.Settings());
        // There is no host after combining the settings with the command line.
        if (connection.host.isEmpty()) {
            Err(QStringLiteral("quorvis-cli: no secure server is set; give --server HOST[:PORT]"));
            return 1;
        }
        THttpsTransport transport(connection.caFile);
        // Owned here and lent to the download as a raw pointer. It is declared before the
        // download, so it is destroyed after it.
        std::unique_ptr<TOrderCustomerBook> customers = TOrderCustomerBook::OfStore(application);
        TConsoleProgress progress;
        TOrderDownload download(application, transport, connection.host, customers.get(), progress);
        // Tab-separated, with the date and the total as a script reads them.
        download.orderDownloaded = [](const TDownloadedOrder& order) {
            Out(QStringLiteral("order %1\t%2\t%3\t%4")
                             .arg(order.number)
                             .arg(order.date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), TCli::Cell(order.customer.name),
                                  order.total.Format(2)));
        };
        const TOrderDownloadResult result = download.DownloadOrders(line.credentials);
        if (!result.message.isEmpty())
            Err(result.Succeeded() ? result.message : QStringLiteral("quorvis-cli: ") + result.message);
        // The count is printed whether or not the download succeeded.
        Out(QStringLiteral("fetched %1").arg(result.downloaded.size()));
        return result.Succeeded() ? 0 : 1;
    } catch (const EQuorvisError& e) {
        Err(QStringLiteral("quorvis-cli: ") + e.Message());
        return 1;
    }
}
