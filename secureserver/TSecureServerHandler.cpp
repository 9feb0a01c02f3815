#include "TSecureServerHandler.h"

#include "TCheckoutPages.h"
#include "TServerStore.h"

#include <QSet>

#include <optional>

namespace {

const QString Version = QStringLiteral("aotAdz278");
const QString NotLoggedIn = QStringLiteral("The merchant ID, user name or password is not correct.");

// Fields never kept: the credentials, which the account holds as a hash, and
// the card details of registration and payment, which no one may store.
const QSet<QString> Unkept{QStringLiteral("MerchantID"), QStringLiteral("UserName"),   QStringLiteral("Password"),
                           QStringLiteral("Version"),    QStringLiteral("NewUserName"), QStringLiteral("NewPassword"),
                           QStringLiteral("NameOnCard"), QStringLiteral("CardNumber"),  QStringLiteral("CardType"),
                           QStringLiteral("ExpiryMonth"), QStringLiteral("ExpiryYear")};

// The kind of settings each update page carries.
QString SettingsKind(const QString& page)
{
    if (page == QLatin1StringView("UpdateFreight.asp"))
        return QStringLiteral("Freight");
    if (page == QLatin1StringView("UpdatePromotions.asp"))
        return QStringLiteral("Promotions");
    if (page == QLatin1StringView("UpdateWorkflow.asp"))
        return QStringLiteral("Workflow");
    if (page == QLatin1StringView("UpdateShoppingCart.asp"))
        return QStringLiteral("ShoppingCart");
    if (page == QLatin1StringView("UpdateTax.asp"))
        return QStringLiteral("Tax");
    // The catalogue last published, from which the checkout takes its prices.
    if (page == QLatin1StringView("UpdateCatalogue.asp"))
        return QStringLiteral("Catalogue");
    return QString();
}

QByteArray Kept(const TFormFields& fields)
{
    TFormFields kept;
    for (const auto& [name, value] : fields.All())
        if (!Unkept.contains(name))
            kept.Append(name, value);
    return kept.Encoded();
}

TServerReply NoSuchPage()
{
    return TServerReply::Refused(QStringLiteral("There is no such page."), 404);
}

// The document with the count of waiting orders right after its root
// element's start tag, unless it has a count already.
QByteArray WithOrdersLeft(QByteArray document, int waiting)
{
    if (document.contains("<ordersleft"))
        return document;
    qsizetype at = 0;
    while ((at = document.indexOf('<', at)) >= 0) {
        const char next = at + 1 < document.size() ? document.at(at + 1) : '\0';
        if (next != '?' && next != '!')
            break;
        ++at;
    }
    const qsizetype end = at < 0 ? -1 : document.indexOf('>', at);
    if (end >= 0)
        document.insert(end + 1, "<ordersleft>" + QByteArray::number(waiting) + "</ordersleft>");
    return document;
}

} // namespace

TSecureServerHandler::TSecureServerHandler(TServerStore& store, Options options)
    : m_store(store)
    , m_options(options)
{
}

qint64 TSecureServerHandler::BodyLimit(const QByteArray& path)
{
    const QByteArray page = path.mid(path.lastIndexOf('/') + 1).toLower();
    if (page == "getsingleorder.asp" || page == "confirmsingleorder.asp" || page == "rememberpassword.asp")
        return 16 * 1024;
    // Fifty workflow rules with long messages; a catalogue of many products.
    if (page == "updateworkflow.asp" || page == "updateregistration.asp" || page == "updateshoppingcart.asp")
        return 1024 * 1024;
    if (page == "updatecatalogue.asp")
        return 32 * 1024 * 1024;
    // A cart of a few hundred lines with their custom fields.
    if (page == "getorderinfofwd.asp" || page == "placeorder.asp")
        return 512 * 1024;
    return 64 * 1024;
}

TServerReply TSecureServerHandler::Handle(const TServerRequest& request)
{
    try {
        if (request.body.size() > BodyLimit(request.path))
            return TServerReply::Refused(QStringLiteral("The request is too large."), 413);
        // The desktop names its code page; a shopper's browser posts the
        // shop's pages and the checkout page in UTF-8.
        const bool shopper = request.path.startsWith("/Vadurizavozud/") && request.Header("CodePage").isEmpty();
        return Answer(request, TFormFields::Parse(request.body, shopper ? 65001 : request.CodePage()));
    } catch (const std::exception& e) {
        return TServerReply::Refused(QStringLiteral("The secure server cannot answer now: %1").arg(QString::fromUtf8(e.what())));
    }
}

TServerReply TSecureServerHandler::Answer(const TServerRequest& request, const TFormFields& fields)
{
    const QString page = request.Page();
    if (request.path.startsWith("/Vadurizavozud/")) {
        TCheckoutPages checkout(m_store);
        const bool post = request.method == "POST";
        if (post && page == QLatin1StringView("GetOrderInfoFwd.asp"))
            return checkout.Cart(fields);
        if (!post && page == QLatin1StringView("Checkout.asp"))
            return checkout.CheckoutPage(request.QueryValue(QStringLiteral("key")));
        if (post && page == QLatin1StringView("PlaceOrder.asp"))
            return checkout.PlaceOrder(fields);
        if (!post && page == QLatin1StringView("Complete.asp"))
            return checkout.CompletionPage(request.QueryValue(QStringLiteral("key")));
        return NoSuchPage();
    }
    if (request.method != "POST" || !request.path.startsWith("/Rav2Uvidaz/"))
        return NoSuchPage();
    if (fields.Value(QStringLiteral("Version")) != Version)
        return TServerReply::Refused(QStringLiteral("This version of the program is not supported."));
    if (page == QLatin1StringView("GetSingleOrder.asp") || page == QLatin1StringView("ConfirmSingleOrder.asp"))
        return OrderPage(page, fields);
    if (page == QLatin1StringView("UpdateRegistration.asp") && fields.Value(QStringLiteral("Action")) == QLatin1StringView("RegisterClient"))
        return Registration(fields);
    if (page == QLatin1StringView("RememberPassword.asp")) {
        bool ok = false;
        const quint32 id = fields.Value(QStringLiteral("MerchantID")).toUInt(&ok);
        if (!ok || !m_store.FindAccount(id))
            return TServerReply::Refused(QStringLiteral("There is no account with this merchant ID."));
        return TServerReply::Ok();
    }
    return Update(page, fields);
}

TServerReply TSecureServerHandler::Registration(const TFormFields& fields)
{
    if (!m_options.openRegistration)
        return TServerReply::Refused(QStringLiteral("This server does not open accounts on request. "
                                                    "Ask the server's keeper for an account and enter its merchant ID."));
    const QString userName = fields.Value(QStringLiteral("NewUserName"));
    const QString password = fields.Value(QStringLiteral("NewPassword"));
    if (userName.isEmpty() || password.isEmpty())
        return TServerReply::Refused(QStringLiteral("A new account needs a user name and a password."));
    const quint32 id = m_store.AddAccount(std::nullopt, userName, TPasswordHash::Make(password, m_options.passwordCost));
    m_store.SaveSettings(id, QStringLiteral("Settings"), Kept(fields));
    return TServerReply::Ok(QStringLiteral("MerchantID=%1\r\n").arg(id));
}

std::optional<quint32> TSecureServerHandler::LoggedIn(const TFormFields& fields, const QString& idField, const QString& userField,
                                                      const QString& passwordField)
{
    bool ok = false;
    const quint32 id = fields.Value(idField).toUInt(&ok);
    if (!ok)
        return std::nullopt;
    const std::optional<TServerAccount> account = m_store.FindAccount(id);
    if (!account || account->userName != fields.Value(userField) || !TPasswordHash::Verify(account->passwordHash, fields.Value(passwordField)))
        return std::nullopt;
    return id;
}

TServerReply TSecureServerHandler::Update(const QString& page, const TFormFields& fields)
{
    const QString kind = SettingsKind(page);
    const QString action = fields.Value(QStringLiteral("Action"));
    const bool registrationPage = page == QLatin1StringView("UpdateRegistration.asp");
    if (kind.isEmpty() && !registrationPage && page != QLatin1StringView("SubmitToSearchSites.asp"))
        return NoSuchPage();
    const std::optional<quint32> id = LoggedIn(fields, QStringLiteral("MerchantID"), QStringLiteral("UserName"), QStringLiteral("Password"));
    if (!id)
        return TServerReply::Refused(NotLoggedIn);
    if (registrationPage && action == QLatin1StringView("UpdateSettings")) {
        const QString newUser = fields.Value(QStringLiteral("NewUserName"));
        const QString newPassword = fields.Value(QStringLiteral("NewPassword"));
        if (!newUser.isEmpty() || !newPassword.isEmpty()) {
            const TServerAccount account = *m_store.FindAccount(*id);
            const QString user = newUser.isEmpty() ? account.userName : newUser;
            const bool samePassword = newPassword.isEmpty() || TPasswordHash::Verify(account.passwordHash, newPassword);
            const QByteArray hash = samePassword ? account.passwordHash : TPasswordHash::Make(newPassword, m_options.passwordCost);
            if (user != account.userName || hash != account.passwordHash)
                m_store.UpdateAccount(*id, user, hash);
        }
        m_store.SaveSettings(*id, QStringLiteral("Settings"), Kept(fields));
        return TServerReply::Ok(QStringLiteral("MerchantID=%1\r\n").arg(*id));
    }
    // UpdatePaymentDetails carries nothing but card details, which are dropped.
    if (!kind.isEmpty())
        m_store.SaveSettings(*id, kind, Kept(fields));
    return TServerReply::Ok();
}

TServerReply TSecureServerHandler::OrderPage(const QString& page, const TFormFields& fields)
{
    const std::optional<quint32> id = LoggedIn(fields, QStringLiteral("Merchantid"), QStringLiteral("username"), QStringLiteral("password"));
    if (!id)
        return TServerReply::Refused(NotLoggedIn);
    if (page == QLatin1StringView("ConfirmSingleOrder.asp")) {
        bool ok = false;
        const quint32 number = fields.Value(QStringLiteral("orderid")).toUInt(&ok);
        // A confirmation repeated after a lost reply is answered as the first was.
        if (ok && m_store.ConfirmOrder(*id, number) != TConfirmOutcome::Unknown)
            return TServerReply::Ok();
        return TServerReply::Refused(QStringLiteral("There is no such order waiting."));
    }
    TServerReply reply;
    reply.contentType = "text/xml";
    const std::optional<TWaitingOrder> order = m_store.FirstWaitingOrder(*id);
    if (!order) {
        reply.body = "<?xml version=\"1.0\"?>\r\n<Order><ordersleft>0</ordersleft></Order>\r\n";
        return reply;
    }
    reply.body = WithOrdersLeft(order->document, m_store.WaitingOrders(*id));
    return reply;
}
