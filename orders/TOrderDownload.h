#pragma once

#include "TServerRequests.h"

#include <QChar>
#include <QList>
#include <QString>

#include <functional>

class TApp;
class TOrderCustomerBook;
class TOrderDocument;
class TProgress;
class TServerTransport;
struct TDownloadedOrder;

// How a download ended, and what it did.
struct TOrderDownloadResult
{
    enum class Outcome { NoneWaiting, AllDownloaded, Stopped, Cancelled };

    Outcome outcome = Outcome::Stopped;
    // What to tell the merchant: language string 1281 or 1282, the server's
    // reply, or why the run stopped.
    QString message;
    // The number the server said were waiting, and the documents fetched.
    int expected = 0;
    int fetched = 0;
    // The orders stored and confirmed, in order.
    QList<quint32> downloaded;

    bool Succeeded() const { return outcome == Outcome::NoneWaiting || outcome == Outcome::AllDownloaded; }
};

// Fetches the orders waiting on the secure server one at a time, stores each
// with its lines, payment details and customer in one transaction, and only
// then confirms it to the server, so that an order that could not be stored
// is offered again next time and one that was stored is never lost. The run
// is bounded by the count the server gave with its first document; the
// first refusal, failure or Cancel ends it, and what was stored stays.
class TOrderDownload
{
public:
    static constexpr const char* GetPage = "Rav2Uvidaz/GetSingleOrder.asp";
    static constexpr const char* ConfirmPage = "Rav2Uvidaz/ConfirmSingleOrder.asp";

    // customers may be nullptr: the orders are then stored without touching
    // the address book. Numbers in the documents are read with the decimal
    // separator given (the user's locale's by default).
    TOrderDownload(TApp& app, TServerTransport& transport, const QString& host, TOrderCustomerBook* customers,
                   TProgress& progress, QChar decimalSeparator = QChar());

    TOrderDownloadResult DownloadOrders(const TServerCredentials& credentials);

    // Stores one order document (from memory) with its lines, payment
    // details and customer, in one transaction, and returns its number. An
    // order already stored keeps its status and has everything else
    // replaced. Raises EQuorvisError and stores nothing for a document that
    // holds no storable order.
    quint32 ImportOrderDocument(const QByteArray& document);
    quint32 StoreOrder(const TDownloadedOrder& order);

    // Told of every order stored and confirmed (quorvis-cli prints them).
    std::function<void(const TDownloadedOrder& order)> orderDownloaded;

private:
    TFormPost NewPost(const char* page, const TServerCredentials& credentials) const;
    // The reply body; raises EQuorvisError when nothing came back.
    QByteArray Post(const TFormPost& post, TOrderDownloadResult& result);
    void Report(const TOrderDownloadResult& result);

    TApp& m_app;
    TServerTransport& m_transport;
    QString m_host;
    TOrderCustomerBook* m_customers;
    TProgress& m_progress;
    QChar m_separator;
};
