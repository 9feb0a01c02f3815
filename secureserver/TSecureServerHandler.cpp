/*
 * Routes the secure server's HTTPS requests. Handle checks the body size and decodes the form,
 * Answer chooses a handler by path, method and page, and the handlers work against the shared
 * TServerStore. Desktop requests post under one path prefix with a Version field and the
 * merchant's credentials. Checkout pages under another prefix go to TCheckoutPages, and the
 * password reset page is served to browsers. Settings are saved without the credential and card
 * fields, passwords are stored only through TPasswordHash, and reset tokens are kept in the store
 * only as SHA-256 hashes. Any std::exception raised while answering becomes a refusal in Handle.
 */
#include "TSecureServerHandler.h"

#include "TCheckoutPages.h"
#include "TEmailAddress.h"
#include "TMailOutbox.h"
#include "TMailQueue.h"
#include "TServerStore.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSet>

#include <cstdio>
#include <optional>

namespace {

// Answer compares the posted Version field with this text exactly.
const QString Version = QStringLiteral("aotAdz278");
// The same message is used for a wrong ID, user name or password, so a reply does not tell which
// one was wrong.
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
    // An empty kind tells Update that the page has no settings to save.
    return QString();
}

QByteArray Kept(const TFormFields& fields)
{
    TFormFields kept;
    // For example, MerchantID=7, EmailAddress=a@b and CardNumber=… are kept as just
    // "EmailAddress=a@b", encoded.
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
    // A count already in the document is left as it is.
    if (document.contains("<ordersleft"))
        return document;
    qsizetype at = 0;
    // The declaration, comments and doctype are skipped. For example, with "<?xml
    // version=\"1.0\"?><Order>…" and 3 waiting orders, "<ordersleft>3</ordersleft>" goes right
    // after "<Order>".
    while ((at = document.indexOf('<', at)) >= 0) {
        const char next = at + 1 < document.size() ? document.at(at + 1) : '\0';
        if (next != '?' && next != '!')
            break;
        ++at;
    }
    // A document with no root start tag comes back unchanged.
    const qsizetype end = at < 0 ? -1 : document.indexOf('>', at);
    if (end >= 0)
        document.insert(end + 1, "<ordersleft>" + QByteArray::number(waiting) + "</ordersleft>");
    return document;
}

const QString ResetPage = QStringLiteral("ResetPassword.asp");
// The value is in microseconds, to match TServerStore::NowMicroseconds.
constexpr qint64 HourMicroseconds = 3600LL * 1000 * 1000;
// Reset mails a merchant may ask for within an hour: enough for a lost mail
// or two, too few to flood their mailbox for whoever knows their number.
constexpr int ResetsPerHour = 3;

QString RandomToken()
{
    // Eight 32-bit words from the system generator give 32 random bytes, which become 64 hex
    // characters.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

// The store keeps a reset token's hash only: whoever reads the store cannot
// use a token that is still valid.
QByteArray TokenHash(const QString& token)
{
    // The token is hex, so toLatin1 loses nothing. The stored hash is 64 hex characters.
    return QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex();
}

TServerReply HtmlPage(const QString& title, const QString& body)
{
    TServerReply reply;
    reply.contentType = "text/html; charset=utf-8";
    // Only the title is escaped here. The body goes in as it is, so callers escape what they put
    // in it, as ResetForm does for the problem text and the token.
    reply.body = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
                                "<meta name=\"referrer\" content=\"no-referrer\"><title>%1</title></head><body><h1>%1</h1>%2</body></html>")
                     .arg(title.toHtmlEscaped(), body)
                     .toUtf8();
    return reply;
}

QString ResetForm(const QString& token, const QString& problem)
{
    QString body;
    if (!problem.isEmpty())
        body += QStringLiteral("<p class=\"problem\">%1</p>").arg(problem.toHtmlEscaped());
    // The token travels in the form itself: a page elsewhere that posts here
    // cannot know it, so cannot change the password.
    body += QStringLiteral("<form method=\"post\" action=\"%1\" accept-charset=\"utf-8\">"
                           "<input type=\"hidden\" name=\"token\" value=\"%2\">"
                           "<p><label>New password <input type=\"password\" name=\"NewPassword\" autocomplete=\"new-password\"></label></p>"
                           "<p><label>The new password again <input type=\"password\" name=\"ConfirmPassword\" autocomplete=\"new-password\"></label></p>"
                           "<p><button type=\"submit\">Set the password</button></p></form>")
                .arg(ResetPage, token.toHtmlEscaped());
    return body;
}

} // namespace

void TSecureServerHandler::Log(const Options& options, const QString& line)
{
    if (options.log) {
        // When a log callback is set, it replaces standard error.
        options.log(line);
        return;
    }
    std::fprintf(stderr, "quorvis-server: %s\n", line.toUtf8().constData());
}

int TSecureServerHandler::WriteOutbox(TServerStore& store, const Options& options)
{
    // The callback captures options by reference; it is used only during WritePending, within this
    // call.
    TMailOutbox outbox(store, options.mailRoot, options.sender, [&options](const QString& line) { Log(options, line); });
    return outbox.WritePending();
}

int TSecureServerHandler::WriteOutbox()
{
    return WriteOutbox(m_store, m_options);
}

TSecureServerHandler::TSecureServerHandler(TServerStore& store, Options options)
    : m_store(store)
    , m_options(options)
{
}

qint64 TSecureServerHandler::BodyLimit(const QByteArray& path)
{
    // The last path segment, in lower case, picks the limit. For example,
    // ".../UpdateCatalogue.asp" gives 32 MiB, and an unknown page gives 64 KiB.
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
        // The size is checked before parsing, so an oversized body is never decoded.
        if (request.body.size() > BodyLimit(request.path))
            return TServerReply::Refused(QStringLiteral("The request is too large."), 413);
        // The desktop names its code page; a shopper's browser posts the
        // shop's pages and the checkout page in UTF-8.
        const bool browser = request.path.startsWith("/Vadurizavozud/") || request.Page() == ResetPage;
        const bool shopper = browser && request.Header("CodePage").isEmpty();
        // 65001 is the UTF-8 code page number. A browser request that names a CodePage header uses
        // that one.
        return Answer(request, TFormFields::Parse(request.body, shopper ? 65001 : request.CodePage()));
    } catch (const std::exception& e) {
        return TServerReply::Refused(QStringLiteral("The secure server cannot answer now: %1").arg(QString::fromUtf8(e.what())));
    }
}

TServerReply TSecureServerHandler::Answer(const TServerRequest& request, const TFormFields& fields)
{
    const QString page = request.Page();
    // Each checkout page answers only one method; any other combination under this prefix is 404.
    if (request.path.startsWith("/Vadurizavozud/")) {
        TCheckoutPages checkout(m_store, m_options);
        const bool post = request.method == "POST";
        if (post && page == QLatin1StringView("GetOrderInfoFwd.asp"))
            return checkout.Cart(fields);
        if (!post && page == QLatin1StringView("Checkout.asp"))
            return checkout.CheckoutPage(request.QueryValue(QStringLiteral("key")));
        if (post && page == QLatin1StringView("PlaceOrder.asp"))
            return checkout.PlaceOrder(fields, request.peer);
        if (!post && page == QLatin1StringView("Complete.asp"))
            return checkout.CompletionPage(request.QueryValue(QStringLiteral("key")));
        return NoSuchPage();
    }
    // The reset page is matched before the POST and Version checks, because a browser opens it
    // with GET from the mailed link.
    if (request.path.startsWith("/Rav2Uvidaz/") && page == ResetPage)
        return ResetPasswordPage(request, fields);
    if (request.method != "POST" || !request.path.startsWith("/Rav2Uvidaz/"))
        return NoSuchPage();
    if (fields.Value(QStringLiteral("Version")) != Version)
        return TServerReply::Refused(QStringLiteral("This version of the program is not supported."));
    if (page == QLatin1StringView("GetSingleOrder.asp") || page == QLatin1StringView("ConfirmSingleOrder.asp"))
        return OrderPage(page, fields);
    // Only the RegisterClient action opens an account. Other registration actions go through
    // Update and need a login.
    if (page == QLatin1StringView("UpdateRegistration.asp") && fields.Value(QStringLiteral("Action")) == QLatin1StringView("RegisterClient"))
        return Registration(fields);
    if (page == QLatin1StringView("RememberPassword.asp"))
        return RememberPassword(fields);
    return Update(page, fields);
}

TServerReply TSecureServerHandler::Registration(const TFormFields& fields)
{
    const QString userName = fields.Value(QStringLiteral("NewUserName"));
    const QString password = fields.Value(QStringLiteral("NewPassword"));
    if (!m_options.openRegistration) {
        // A closed server opens the account its keeper invited, for the
        // desktop that brings the invitation's user name and password.
        if (!userName.isEmpty() && !password.isEmpty()) {
            // Each open invitation under the user name is tried in turn. The first whose password
            // hash matches and whose claim returns an ID wins; otherwise the request falls through
            // to the refusal.
            for (const TInvitation& invitation : m_store.OpenInvitations(userName)) {
                if (!TPasswordHash::Verify(invitation.passwordHash, password))
                    continue;
                if (const std::optional<quint32> id = m_store.ClaimInvitation(invitation.id, QStringLiteral("Settings"), Kept(fields)))
                    return TServerReply::Ok(QStringLiteral("MerchantID=%1\r\n").arg(*id));
            }
        }
        return TServerReply::Refused(QStringLiteral("This server does not open accounts on request. "
                                                    "Ask the server's keeper for an account and enter its merchant ID, "
                                                    "or register with the user name and password of your invitation."));
    }
    if (userName.isEmpty() || password.isEmpty())
        return TServerReply::Refused(QStringLiteral("A new account needs a user name and a password."));
    // With open registration, any non-empty user name and password gets a new account. The
    // settings are saved in a separate call afterwards.
    const quint32 id = m_store.AddAccount(std::nullopt, userName, TPasswordHash::Make(password, m_options.passwordCost));
    m_store.SaveSettings(id, QStringLiteral("Settings"), Kept(fields));
    return TServerReply::Ok(QStringLiteral("MerchantID=%1\r\n").arg(id));
}

std::optional<quint32> TSecureServerHandler::LoggedIn(const TFormFields& fields, const QString& idField, const QString& userField,
                                                      const QString& passwordField)
{
    bool ok = false;
    // An empty or non-numeric ID fails toUInt, and that counts as not logged in.
    const quint32 id = fields.Value(idField).toUInt(&ok);
    if (!ok)
        return std::nullopt;
    const std::optional<TServerAccount> account = m_store.FindAccount(id);
    // An unknown account, a different user name and a wrong password all give the same empty
    // result.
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
            // LoggedIn has just found this account.
            const TServerAccount account = *m_store.FindAccount(*id);
            const QString user = newUser.isEmpty() ? account.userName : newUser;
            // A new password that matches the current one keeps the stored hash. UpdateAccount
            // runs only when the user name or the hash actually changes.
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
    // The order pages use lower-case field names, unlike the update pages.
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
    // Each request returns one waiting order, with the count of waiting orders added to its
    // document.
    const std::optional<TWaitingOrder> order = m_store.FirstWaitingOrder(*id);
    if (!order) {
        // When nothing is waiting, the reply is a bare Order element with a count of 0.
        reply.body = "<?xml version=\"1.0\"?>\r\n<Order><ordersleft>0</ordersleft></Order>\r\n";
        return reply;
    }
    reply.body = WithOrdersLeft(order->document, m_store.WaitingOrders(*id));
    return reply;
}

TServerReply TSecureServerHandler::RememberPassword(const TFormFields& fields)
{
    bool ok = false;
    const quint32 id = fields.Value(QStringLiteral("MerchantID")).toUInt(&ok);
    if (!ok || !m_store.FindAccount(id))
        return TServerReply::Refused(QStringLiteral("There is no account with this merchant ID."));
    // Reminders need a mail root, a public address and a valid sender; without all three the
    // merchant is told to ask the keeper.
    if (m_options.mailRoot.isEmpty() || m_options.publicAddress.isEmpty() || !IsValidEmailAddress(m_options.sender))
        return TServerReply::Refused(QStringLiteral("This server cannot send password reminders. Ask the server's keeper to set your password."));
    const std::optional<QByteArray> settings = m_store.Settings(id, QStringLiteral("Settings"));
    // The address is read from the saved "Settings", which are parsed as UTF-8 form fields.
    const QString address = settings ? TFormFields::Parse(*settings, 65001).Value(QStringLiteral("EmailAddress")).trimmed() : QString();
    if (!IsValidEmailAddress(address))
        return TServerReply::Refused(QStringLiteral("The secure server has no e-mail address for this account to send a reminder to. "
                                                    "Ask the server's keeper to set your password."));
    const QString token = RandomToken();
    QString base = m_options.publicAddress;
    while (base.endsWith(u'/'))
        base.chop(1);
    const QString link = base + QStringLiteral("/Rav2Uvidaz/") + ResetPage + QStringLiteral("?token=") + token;
    // The reset is stored with an expiry one hour from now and at most three per hour. A false
    // result is answered as a reminder sent recently.
    if (!m_store.AddPasswordReset(id, TokenHash(token), TServerStore::NowMicroseconds() + HourMicroseconds, ResetsPerHour, HourMicroseconds))
        return TServerReply::Refused(QStringLiteral("A reminder was sent to the account's e-mail address a short while ago. "
                                                    "Please look for it there, or ask again in an hour."));
    // Straight into the mail queue, not through the outbox: the outbox keeps
    // its mails, and a live token must be kept nowhere but in this mail.
    TMailMessage mail;
    mail.from = m_options.sender;
    mail.to = address;
    mail.subject = QStringLiteral("Setting a new password for merchant ID %1").arg(id);
    mail.htmlBody = QStringLiteral("<p>Someone asked the secure server to set a new password for merchant ID %1. "
                                   "If it was you, follow this link within the next hour to choose it; the link works once.</p>"
                                   "<p><a href=\"%2\">%2</a></p><p>If it was not you, ignore this mail: your password stays as it is.</p>")
                        .arg(id)
                        .arg(link.toHtmlEscaped());
    try {
        // The queue file name is built from the merchant ID and the first 16 hex characters of the
        // token's hash, so it identifies the mail without holding the token.
        TMailQueue(m_options.mailRoot).SubmitOnce(mail, QStringLiteral("m%1-reset-%2").arg(id).arg(QString::fromLatin1(TokenHash(token).left(16))));
    } catch (const std::exception& e) {
        Log(m_options, QStringLiteral("the password reset mail of merchant %1 cannot be queued: %2").arg(id).arg(QString::fromUtf8(e.what())));
        return TServerReply::Refused(QStringLiteral("The secure server cannot send the reminder now. Please try again later."));
    }
    return TServerReply::Ok();
}

TServerReply TSecureServerHandler::ResetPasswordPage(const TServerRequest& request, const TFormFields& fields)
{
    const bool post = request.method == "POST";
    // A GET brings the token in the query, from the mailed link; a POST brings it in the form's
    // hidden field.
    const QString token = post ? fields.Value(QStringLiteral("token")) : request.QueryValue(QStringLiteral("token"));
    const QString title = QStringLiteral("Set a new password");
    const auto expired = [&]() {
        return HtmlPage(title, QStringLiteral("<p class=\"problem\">This link has expired or has been used already. "
                                              "Ask for a new one from the merchant settings of Quorvis.</p>"));
    };
    // The token is looked up by its hash on every request, before the form is shown or a password
    // is taken.
    if (token.isEmpty() || !m_store.PasswordResetMerchant(TokenHash(token)))
        return expired();
    if (!post)
        return HtmlPage(title, ResetForm(token, QString()));
    const QString password = fields.Value(QStringLiteral("NewPassword"));
    // The form is shown again with the same token, so the user can try again.
    if (password.isEmpty())
        return HtmlPage(title, ResetForm(token, QStringLiteral("Please type the new password.")));
    if (password != fields.Value(QStringLiteral("ConfirmPassword")))
        return HtmlPage(title, ResetForm(token, QStringLiteral("The two passwords differ. Please type them again.")));
    // UsePasswordReset can still fail if the token expired or was used since the check above, and
    // that case gets the expired page.
    const std::optional<quint32> id = m_store.UsePasswordReset(TokenHash(token), TPasswordHash::Make(password, m_options.passwordCost));
    if (!id)
        return expired();
    return HtmlPage(title, QStringLiteral("<p class=\"done\">The password of merchant ID %1 is set. Use it in Quorvis with your user name "
                                          "the next time you send your settings or download orders.</p>")
                               .arg(*id));
}
