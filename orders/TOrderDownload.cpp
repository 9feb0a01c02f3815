/*
 * Drives the order queue on the secure server. Each pass posts the get page, reads the reply as an
 * order document, and stores the order through StoreOrder. Only then does it post the confirm page
 * for that order's number. The first document's ordersleft count sets how many passes run.
 * Progress is reported after each fetch, and Cancel is checked before each get and after every
 * post. Errors and Cancel become the result's outcome and message instead of being raised.
 * ImportOrderDocument stores a single document without the server.
 */
#include "TOrderDownload.h"

#include "TApp.h"
#include "TCodePage.h"
#include "TDownloadedOrder.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TOrderCustomerBook.h"
#include "TOrderDocument.h"
#include "TOrders.h"
#include "TProgress.h"
#include "TServerTransport.h"

#include <QLocale>
#include <QSet>

#include <limits>

namespace {

// What DownloadOrders ends with when the merchant pressed Cancel.
class ECancelled
{
};

QString Shown(const QString& message)
{
    // A message that is empty or only whitespace is replaced by language string 5806.
    return message.trimmed().isEmpty() ? LangStr(5806) : message;
}

} // namespace

TOrderDownload::TOrderDownload(TApp& app, TServerTransport& transport, const QString& host, TOrderCustomerBook* customers,
                               TProgress& progress, QChar decimalSeparator)
    : m_app(app)
    , m_transport(transport)
    , m_host(host)
    , m_customers(customers)
    , m_progress(progress)
    , m_separator(decimalSeparator.isNull() ? QLocale().decimalPoint().at(0) : decimalSeparator)
{
}

TFormPost TOrderDownload::NewPost(const char* page, const TServerCredentials& credentials) const
{
    TRef<TMerchant> merchant = m_app.Merchant();
    TFormPost post;
    post.url = TFormPost::PageUrl(m_host, QLatin1StringView(page));
    // The merchant's code page also goes to ReplyText with each reply.
    post.codePage = TCodePage::ForLanguage(merchant->LanguageID());
    post.Add(QStringLiteral("Merchantid"), TServerValues::Integer(merchant->ID()));
    post.Add(QStringLiteral("username"), credentials.userName);
    post.Add(QStringLiteral("password"), credentials.password);
    return post;
}

QByteArray TOrderDownload::Post(const TFormPost& post, TOrderDownloadResult& result)
{
    std::optional<QByteArray> body;
    try {
        // A transport error is reported after language string 1429, and an empty optional raises
        // 1273.
        body = TServerRequests::PostAlone(m_transport, post);
    } catch (const EServerTransportError& e) {
        throw EQuorvisError(LangStr(1429) + u' ' + e.Message());
    }
    if (!body)
        throw EQuorvisError(LangStr(1273));
    // Cancel is checked once the reply has come back; ECancelled is caught in DownloadOrders.
    if (m_progress.Cancelled())
        throw ECancelled();
    return *body;
}

void TOrderDownload::Report(const TOrderDownloadResult& result)
{
    m_progress.SetMaximum(result.expected);
    m_progress.SetPosition(result.fetched);
    // For example, "<1430> 3 <1431> 10" after the third of ten documents.
    m_progress.SetText(QStringLiteral("%1 %2 %3 %4").arg(LangStr(1430)).arg(result.fetched).arg(LangStr(1431)).arg(result.expected));
}

TOrderDownloadResult TOrderDownload::DownloadOrders(const TServerCredentials& credentials)
{
    using Outcome = TOrderDownloadResult::Outcome;
    TOrderDownloadResult result;
    // Starting at 1 makes the loop run at least once, to fetch the document that carries the real
    // count.
    result.expected = 1;
    m_progress.Start(LangStr(435), 1, true);
    // The order numbers handled in this run.
    QSet<quint32> seen;
    try {
        while (result.fetched < result.expected) {
            if (m_progress.Cancelled())
                throw ECancelled();
            TFormPost get = NewPost(GetPage, credentials);
            get.Add(QStringLiteral("Version"), QLatin1StringView(TServerRequests::Version));
            const QByteArray body = Post(get, result);
            const QString reply = TServerRequests::ReplyText(body, m_transport.ReplyCharset(), get.codePage);
            // A reply that is empty after decoding stops the run with language string 5806.
            if (reply.trimmed().isEmpty())
                throw EQuorvisError(LangStr(5806));
            // The decoded reply is passed along, so a refused document is reported in the server's
            // words.
            const TOrderDocument document = TOrderDocument::Read(body, reply);

            const std::optional<QString> left = document.Value(QStringLiteral("ordersleft"));
            if (result.fetched == 0) {
                // A reply without a count is no order document (a login
                // refused, a page of the server's own): it says what went wrong.
                if (!left)
                    throw EQuorvisError(reply);
                // The count of the first document bounds the run: a count that
                // is no number, or below zero, could only make it endless.
                bool ok = false;
                const qint64 count = left->toLongLong(&ok);
                // For example, "abc", "-1" or "3000000000" stops the run with language string 5803
                // and at most the first 40 characters.
                if (!ok || count < 0 || count > std::numeric_limits<int>::max())
                    throw EQuorvisError(LangStr(5803).arg(left->left(40)));
                result.expected = int(count);
            } else if (!document.Value(QStringLiteral("OrderNumber")) && left && left->toLongLong() == 0) {
                // The queue ran out before the count said: nothing is left.
                break;
            }
            // A count of 3 gives passes that end with fetched at 1, 2 and 3.
            ++result.fetched;
            Report(result);
            // An ordersleft of 0 leaves expected at 0 and fetched at 1, and ends as NoneWaiting
            // without storing anything.
            if (result.expected == 0) {
                result.outcome = Outcome::NoneWaiting;
                result.message = LangStr(1281);
                break;
            }

            // An unstorable order raises here, before anything is confirmed, so the server still
            // holds it.
            const TDownloadedOrder order = TDownloadedOrder::FromDocument(document, m_separator);
            // An order the server offers again after taking its confirmation
            // would be fetched over and over.
            if (seen.contains(order.number))
                throw EQuorvisError(LangStr(5805).arg(order.number));
            seen.insert(order.number);
            // A store that fails raises before the confirm post, so the order is not confirmed.
            StoreOrder(order);

            // The order that was read is confirmed, and only once it is stored.
            TFormPost confirm = NewPost(ConfirmPage, credentials);
            confirm.Add(QStringLiteral("orderid"), TServerValues::Integer(order.number));
            confirm.Add(QStringLiteral("Version"), QLatin1StringView(TServerRequests::Version));
            const QByteArray confirmed = Post(confirm, result);
            const QString answer = TServerRequests::ReplyText(confirmed, m_transport.ReplyCharset(), confirm.codePage);
            // Only this exact reply, line break included, counts as confirmed; any other reply is
            // shown as the reason the run stopped.
            if (answer != QLatin1StringView("Result=OK\r\n"))
                throw EQuorvisError(Shown(answer));
            result.downloaded.append(order.number);
            // Called only after the confirmation has been accepted.
            if (orderDownloaded)
                orderDownloaded(order);
        }
        // Keeps NoneWaiting. A run that ended early because the queue was empty is also reported
        // as AllDownloaded.
        if (result.outcome != Outcome::NoneWaiting) {
            result.outcome = Outcome::AllDownloaded;
            result.message = LangStr(1282);
        }
    } catch (const ECancelled&) {
        result.outcome = Outcome::Cancelled;
        // Language string 5804 with the number of orders confirmed before Cancel.
        result.message = LangStr(5804).arg(result.downloaded.size());
    } catch (const EQuorvisError& e) {
        result.outcome = Outcome::Stopped;
        result.message = Shown(e.Message());
    }
    m_progress.Finish();
    return result;
}

quint32 TOrderDownload::ImportOrderDocument(const QByteArray& document)
{
    // With no reply text given, a refused document is reported as its bytes read as UTF-8.
    return StoreOrder(TDownloadedOrder::FromDocument(TOrderDocument::Read(document), m_separator));
}

quint32 TOrderDownload::StoreOrder(const TDownloadedOrder& data)
{
    const std::shared_ptr<TDatabase>& db = m_app.DatabasePtr();
    if (!db)
        throw EQuorvisError(LangStr(5000));
    try {
        // Commit is the last step, so the order, its customer, its lines and its properties are
        // committed together.
        TTransaction transaction(*db);
        // The download's own collection: the window's may be filtered, and
        // an order it does not show must still be found and replaced.
        TRef<TOrders> orders(new TOrders(std::make_shared<TTable>(db, QStringLiteral("CustomerOrders"))));
        // An order already stored is updated in place; its status is never written here, so it
        // keeps it.
        TRef<TOrder> order = orders->FindByNumber(data.number);
        if (!order) {
            order = orders->Add();
            // Only a new row gets its number set; SetID raises for 0.
            order->SetID(data.number);
        }
        order->SetDate(data.date);
        order->SetLocality(data.locality);
        const TOrderContact& c = data.customer;
        order->SetCustomerName(c.name);
        order->SetEmailAddress(c.emailAddress);
        order->SetPhone(c.phone);
        order->SetFax(c.fax);
        order->SetAddress1(c.address1);
        order->SetAddress2(c.address2);
        order->SetCity(c.city);
        order->SetState(c.state);
        order->SetPostCode(c.postCode);
        order->SetCountry(c.country);
        if (m_customers)
            m_customers->AddOrUpdate(c);
        order->SetInstructions(data.instructions);
        order->SetSubTotal(data.subTotal);
        order->SetFreight(data.freight);
        order->SetPromotion(data.promotion);
        order->SetTax(data.tax);
        order->SetTotal(data.total);
        order->Save();

        // Made after the order row holds its number, since Products() binds its collection to
        // ID().
        TRef<TOrderProducts> lines = order->Products();
        // The earlier lines are cleared, so storing an order again replaces its lines instead of
        // adding to them.
        lines->Clear();
        for (const TDownloadedLine& l : data.lines) {
            TRef<TOrderProduct> line = lines->Add();
            line->SetQuantity(l.quantity);
            line->SetProduct(l.product);
            line->SetProductCode(l.productCode);
            line->SetUnitPrice(l.unitPrice);
            line->SetTaxRate(l.taxRate);
            line->SetCustomFields(l.customFields);
            line->Save();
        }
        TRef<TOrderProperties> properties = order->Properties();
        properties->Clear();
        for (const auto& [key, value] : data.paymentDetails) {
            TRef<TOrderProperty> property = properties->Add();
            property->SetKey(key);
            property->SetValue(value);
            property->Save();
        }
        transaction.Commit();
    } catch (const EQuorvisError& e) {
        // Every failure names the order's number, under language string 5807.
        throw EQuorvisError(LangStr(5807).arg(data.number).arg(e.Message()));
    }
    return data.number;
}
