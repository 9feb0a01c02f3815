/*
 * Builds and sends each request of the secure server. Every request starts from NewPost, which
 * fills the account, login and language fields, then adds its own fields in a fixed order and
 * hands the post to Send. Send goes through PostAlone, which refuses to start while the file-wide
 * running mark is set and sets that mark while the transport's Post runs, so AbortRequest and
 * RequestInProgress see any request, including another subsystem's post. Replies come back as
 * text; when the program is busy or the connection fails, a language string replaces the server's
 * page. Registration and the settings update also adopt and save the merchant ID that the server
 * confirms.
 */
#include "TServerRequests.h"

#include "TAcceptedAccounts.h"
#include "TAcceptedCards.h"
#include "TCatalogueEntry.h"
#include "TApp.h"
#include "TCodePage.h"
#include "TDatabase.h"
#include "TFreightRanges.h"
#include "TGlobalResourceManager.h"
#include "TMerchant.h"
#include "TPaymentMethods.h"
#include "TPromotion.h"
#include "TServerTransport.h"
#include "TWorkFlow.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// The transport of the request that is running; none when idle. Its presence
// is the program's one request-in-progress mark.
TServerTransport* s_running = nullptr;

class TRunningMark
{
public:
    // Sets the mark on construction and clears it on destruction, so the mark is cleared even when
    // the transport's Post throws. Copying is deleted so that only one object ever does the reset.
    explicit TRunningMark(TServerTransport& transport) { s_running = &transport; }
    ~TRunningMark() { s_running = nullptr; }
    TRunningMark(const TRunningMark&) = delete;
    TRunningMark& operator=(const TRunningMark&) = delete;
};

// Switches the payment methods to the active ones for as long as it lives.
class TActiveMethodsOnly
{
public:
    // Turns the filter on in the constructor and off in the destructor, so the filter is off again
    // even if building the post throws.
    explicit TActiveMethodsOnly(TPaymentMethods& methods) : m_methods(methods) { m_methods.SetActiveOnly(true); }
    ~TActiveMethodsOnly() { m_methods.SetActiveOnly(false); }
    TActiveMethodsOnly(const TActiveMethodsOnly&) = delete;
    TActiveMethodsOnly& operator=(const TActiveMethodsOnly&) = delete;

private:
    TPaymentMethods& m_methods;
};

QStringList ReplyLines(const QString& reply)
{
    // The alternation tries "\r\n" before the lone characters, so a CRLF ending counts as one
    // break. With "\r" tried first, "a\r\nb" would split into "a", "" and "b".
    return reply.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

// The business details, as registration (without the fax) and the update
// of the settings send them.
void AddBusiness(TFormPost& post, TMerchant& m, bool withFax)
{
    // Booleans are sent as "true" or "false" and IDs as decimals through TServerValues; texts are
    // sent unchanged. The order of these calls is the order of the fields in the body.
    post.Add(QStringLiteral("IsActive"), TServerValues::Boolean(m.Active()));
    post.Add(QStringLiteral("MerchantName"), m.Name());
    post.Add(QStringLiteral("ContactName"), m.ContactName());
    post.Add(QStringLiteral("Address"), m.Address());
    post.Add(QStringLiteral("MerchantCity"), m.City());
    post.Add(QStringLiteral("MerchantZipCode"), m.Postcode());
    post.Add(QStringLiteral("StateID"), TServerValues::Integer(m.StateID()));
    post.Add(QStringLiteral("CountryID"), TServerValues::Integer(m.CountryID()));
    post.Add(QStringLiteral("Phone"), m.Phone());
    // Registration passes false, so its post has no Fax field at all rather than an empty one.
    if (withFax)
        post.Add(QStringLiteral("Fax"), m.Fax());
    post.Add(QStringLiteral("EmailAddress"), m.EmailAddress());
    post.Add(QStringLiteral("MainURL"), m.WebPage());
    post.Add(QStringLiteral("BusinessLogoText"), m.Description());
    post.Add(QStringLiteral("Disclaimer"), m.Disclaimer());
    post.Add(QStringLiteral("InstructTitle"), m.AdditionalInstruction());
    post.Add(QStringLiteral("DefaultCurrency"), TServerValues::Integer(m.CurrencyID()));
    post.Add(QStringLiteral("BGColor"), m.BGColor());
    post.Add(QStringLiteral("AcceptLocal"), TServerValues::Boolean(m.AcceptLocalOrders()));
    post.Add(QStringLiteral("AcceptInterstate"), TServerValues::Boolean(m.AcceptDomesticOrders()));
    post.Add(QStringLiteral("AcceptInternational"), TServerValues::Boolean(m.AcceptInternationalOrders()));
}

} // namespace

// Only references to the application and the transport are kept, so both must outlive this object.
// The values object holds the decimal separator that Money and Real use.
TServerRequests::TServerRequests(TApp& app, TServerTransport& transport, const QString& host, TServerValues values)
    : m_app(app)
    , m_transport(transport)
    , m_host(host)
    , m_values(values)
{
}

bool TServerRequests::ReplyAccepted(const QString& reply)
{
    // The whole line must equal "Result=OK", and it may appear anywhere in the reply. "Result=OK "
    // with a trailing blank, or "Result=OKAY", does not count.
    return ReplyLines(reply).contains(QStringLiteral("Result=OK"));
}

void TServerRequests::AbortRequest()
{
    // This is static: it reaches whichever transport the running mark points at, which may belong
    // to another TServerRequests object or to a PostAlone caller.
    if (s_running)
        s_running->Abort();
}

bool TServerRequests::RequestInProgress()
{
    return s_running != nullptr;
}

TFormPost TServerRequests::NewPost(const QString& page, qint64 merchantId, const TServerCredentials& credentials) const
{
    // The merchant's language sets both the LanguageID field and the code page in which the whole
    // body is encoded.
    const quint32 language = m_app.Merchant()->LanguageID();
    TFormPost post;
    post.url = TFormPost::PageUrl(m_host, QStringLiteral("Rav2Uvidaz/") + page);
    post.codePage = TCodePage::ForLanguage(language);
    // These five fields open every post, in this order. Requests without a login pass empty
    // credentials, so UserName and Password are still present but empty.
    post.Add(QStringLiteral("MerchantID"), TServerValues::Integer(merchantId));
    post.Add(QStringLiteral("UserName"), credentials.userName);
    post.Add(QStringLiteral("Password"), credentials.password);
    post.Add(QStringLiteral("Version"), QLatin1StringView(Version));
    post.Add(QStringLiteral("LanguageID"), TServerValues::Integer(language));
    return post;
}

std::optional<QByteArray> TServerRequests::PostAlone(TServerTransport& transport, const TFormPost& post)
{
    // A second request while one is running is refused without touching the transport; Send turns
    // this refusal into language string 1273.
    if (s_running)
        return std::nullopt;
    // The body is made first: text the code page cannot hold stops the
    // request before anything leaves the program.
    post.Body();
    // The mark is set only after the body has encoded, so an encoding error leaves no mark behind.
    // The mark's destructor clears it when Post returns or throws.
    TRunningMark running(transport);
    return transport.Post(post);
}

QString TServerRequests::ReplyText(const QByteArray& body, const QByteArray& charset, int codePage)
{
    // The comparison is exact and case-sensitive. Any other declared charset, or none at all,
    // falls back to the post's code page.
    if (charset == "utf-8" || charset == "utf8")
        return QString::fromUtf8(body);
    return TCodePage::Decode(body, codePage);
}

QString TServerRequests::Send(const TFormPost& post)
{
    // Cleared first, so that a failed or refused send never leaves the previous reply in
    // LastReply.
    m_reply.clear();
    if (m_encodeOnly) {
        // Encoding still runs here, so an unencodable field raises EQuorvisError in this mode too.
        // The fixed reply passes ReplyAccepted.
        post.Body();
        return QStringLiteral("Result=OK\r\n");
    }
    // Only transport failures are caught. An EQuorvisError from encoding the body goes on to the
    // caller, and nothing has been sent by then.
    try {
        const std::optional<QByteArray> body = PostAlone(m_transport, post);
        // No body means another request was running, which gives language string 1273. An aborted
        // post returns an empty body, and so an empty reply.
        m_reply = body ? ReplyText(*body, m_transport.ReplyCharset(), post.codePage) : LangStr(1273);
    } catch (const EServerTransportError& e) {
        m_reply = LangStr(1274) + u' ' + e.Message();
    }
    return m_reply;
}

void TServerRequests::AddCard(TFormPost& post, const TCardDetails& card) const
{
    post.Add(QStringLiteral("NameOnCard"), card.nameOnCard);
    post.Add(QStringLiteral("CardNumber"), card.cardNumber);
    post.Add(QStringLiteral("CardType"), QStringLiteral("obsoleted"));
    // The month is formatted through Integer, while the year is sent as the text it holds.
    post.Add(QStringLiteral("ExpiryMonth"), TServerValues::Integer(card.expiryMonth));
    post.Add(QStringLiteral("ExpiryYear"), card.expiryYear);
}

QString TServerRequests::RequestRegisterClient(const TServerCredentials& newCredentials, const TCardDetails& card)
{
    TRef<TMerchant> m = m_app.Merchant();
    // Registration logs in without an account: it sends empty credentials together with whatever
    // ID is stored now.
    TFormPost post = NewPost(QStringLiteral("UpdateRegistration.asp"), m->ID(), TServerCredentials());
    post.Add(QStringLiteral("Action"), QStringLiteral("RegisterClient"));
    AddBusiness(post, *m, false);
    post.Add(QStringLiteral("NewUserName"), newCredentials.userName);
    post.Add(QStringLiteral("NewPassword"), newCredentials.password);
    AddCard(post, card);
    const QString reply = Send(post);
    // Runs before the reply is returned, so a reply that accepts but carries no usable number
    // raises EQuorvisError instead of being returned.
    AdoptRegisteredID(reply);
    return reply;
}

void TServerRequests::AdoptRegisteredID(const QString& reply)
{
    // A refused registration made no account, whatever number its page shows.
    if (m_encodeOnly || !ReplyAccepted(reply))
        return;
    // Only the first line that starts with this key is read, because the loop returns or throws on
    // that line.
    static const QString key = QStringLiteral("MerchantID=");
    for (const QString& line : ReplyLines(reply)) {
        if (!line.startsWith(key))
            continue;
        const QString digits = line.mid(key.size());
        // Accepts one to ten digits and nothing else. "12a", "+12" and an empty number fail the
        // match and become 0, which the range check then refuses.
        static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,10}$"));
        const qint64 id = decimal.match(digits).hasMatch() ? digits.toLongLong() : 0;
        // Worked cases: "MerchantID=42" stores 42. "MerchantID=0" and "MerchantID=4294967296" (ten
        // digits, but above the quint32 maximum) both raise EQuorvisError, quoting the first 200
        // characters of the reply.
        if (id <= 0 || id > qint64(std::numeric_limits<quint32>::max()))
            throw EQuorvisError(LangStr(5300).arg(reply.left(200)));
        // Stored at once: the account exists on the server now, whatever the
        // following steps of the send do.
        TRef<TMerchant> merchant = m_app.Merchant();
        merchant->SetID(id);
        merchant->Save();
        return;
    }
    // Reached when an accepted reply has no "MerchantID=" line at all.
    throw EQuorvisError(LangStr(5300).arg(reply.left(200)));
}

QString TServerRequests::RequestUpdateSettings(quint32 merchantId, const TServerCredentials& login,
                                               const TServerCredentials& newCredentials)
{
    TRef<TMerchant> m = m_app.Merchant();
    // Logs in under the given number, which may differ from the stored ID.
    TFormPost post = NewPost(QStringLiteral("UpdateRegistration.asp"), merchantId, login);
    post.Add(QStringLiteral("Action"), QStringLiteral("UpdateSettings"));
    AddBusiness(post, *m, true);
    // Each part falls back on its own. A new password with an empty new user name sends the login
    // user name together with the new password.
    post.Add(QStringLiteral("NewUserName"), newCredentials.userName.isEmpty() ? login.userName : newCredentials.userName);
    post.Add(QStringLiteral("NewPassword"), newCredentials.password.isEmpty() ? login.password : newCredentials.password);
    const QString reply = Send(post);
    // The server confirms the number it was sent: a number typed into the
    // settings window becomes the stored one only then.
    if (reply == QStringLiteral("Result=OK\r\nMerchantID=%1\r\n").arg(merchantId)) {
        // The match is exact. For ID 42 the reply must be precisely
        // "Result=OK\r\nMerchantID=42\r\n". An extra line, other line endings, or the fixed
        // encode-only reply all leave the stored ID unchanged.
        m->SetID(merchantId);
        m->Save();
    }
    return reply;
}

QString TServerRequests::RequestUpdatePaymentDetails(const TServerCredentials& login, const TCardDetails& card)
{
    // Uses the stored ID, so after a registration this reaches the new account.
    TFormPost post = NewPost(QStringLiteral("UpdateRegistration.asp"), m_app.Merchant()->ID(), login);
    post.Add(QStringLiteral("Action"), QStringLiteral("UpdatePaymentDetails"));
    AddCard(post, card);
    return Send(post);
}

QString TServerRequests::RequestUpdateFreight(const TServerCredentials& login)
{
    TRef<TMerchant> m = m_app.Merchant();
    TFormPost post = NewPost(QStringLiteral("UpdateFreight.asp"), m->ID(), login);
    post.Add(QStringLiteral("FreightMode"), TServerValues::Integer(m->FreightMode()));
    // Amounts go through Money: four decimals with trailing zeros trimmed and the configured
    // separator. For example, 5.5 is sent as "5.5", or "5,5" with a comma separator.
    post.Add(QStringLiteral("InitialLocalFreight"), m_values.Money(m->InitialLocalFreight()));
    post.Add(QStringLiteral("InitialInterstateFreight"), m_values.Money(m->InitialDomesticFreight()));
    post.Add(QStringLiteral("InitialInternationalFreight"), m_values.Money(m->InitialInternationalFreight()));
    // Every range of every mode, whatever mode the freight editor shows on
    // the shared collection: the server keeps them all, as the store does.
    TRef<TFreightRanges> ranges(new TFreightRanges(m_app.OpenSharedTable(QStringLiteral("FreightModeRanges"))));
    // Each range adds the same fourteen fields in the same order, so the server can pair them by
    // position. With no ranges, only the opening fields are sent.
    for (int i = 0; i < ranges->Count(); ++i) {
        TRef<TFreightRange> r = ranges->Items(i);
        post.Add(QStringLiteral("ModeType"), TServerValues::Integer(r->ModeType()));
        post.Add(QStringLiteral("Minimum"), m_values.Real(r->Minimum()));
        post.Add(QStringLiteral("Maximum"), m_values.Real(r->Maximum()));
        post.Add(QStringLiteral("AmountLocal"), m_values.Money(r->AmountLocal()));
        post.Add(QStringLiteral("AmountInterstate"), m_values.Money(r->AmountDomestic()));
        post.Add(QStringLiteral("AmountInternational"), m_values.Money(r->AmountInternational()));
        post.Add(QStringLiteral("MinWeight"), m_values.Real(r->MinWeight()));
        post.Add(QStringLiteral("MaxWeight"), m_values.Real(r->MaxWeight()));
        // Money values, written in the real-number form.
        post.Add(QStringLiteral("WeightLocal"), m_values.Real(r->WeightLocal().ToDouble()));
        post.Add(QStringLiteral("WeightInterstate"), m_values.Real(r->WeightDomestic().ToDouble()));
        post.Add(QStringLiteral("WeightInternational"), m_values.Real(r->WeightInternational().ToDouble()));
        post.Add(QStringLiteral("PercentageLocal"), m_values.Real(r->PercentageLocal()));
        post.Add(QStringLiteral("PercentageInterstate"), m_values.Real(r->PercentageDomestic()));
        post.Add(QStringLiteral("PercentageInternational"), m_values.Real(r->PercentageInternational()));
    }
    return Send(post);
}

QString TServerRequests::RequestUpdatePromotions(const TServerCredentials& login)
{
    TRef<TPromotion> p = m_app.Promotion();
    TFormPost post = NewPost(QStringLiteral("UpdatePromotions.asp"), m_app.Merchant()->ID(), login);
    // Sends the single promotion that the application holds; its expiry goes as yyyyMMdd through
    // Date.
    post.Add(QStringLiteral("PromotionID"), TServerValues::Integer(p->ID()));
    post.Add(QStringLiteral("PromotionName"), p->Name());
    post.Add(QStringLiteral("PromotionDescription"), p->Description());
    post.Add(QStringLiteral("PromotionType"), TServerValues::Integer(p->PromotionType()));
    post.Add(QStringLiteral("Active"), TServerValues::Boolean(p->Active()));
    post.Add(QStringLiteral("Percentage"), m_values.Real(p->Percentage()));
    post.Add(QStringLiteral("SpendMoreThanAmount"), m_values.Money(p->SpendThreshold()));
    post.Add(QStringLiteral("Amount"), m_values.Money(p->Amount()));
    post.Add(QStringLiteral("ExpiryDate"), TServerValues::Date(p->ExpiryDate()));
    post.Add(QStringLiteral("PurchaseMoreThanItems"), TServerValues::Integer(p->PurchaseThreshold()));
    return Send(post);
}

QString TServerRequests::RequestUpdateWorkflow(const TServerCredentials& login)
{
    TFormPost post = NewPost(QStringLiteral("UpdateWorkflow.asp"), m_app.Merchant()->ID(), login);
    // Each action's fields are its declared columns, named and ordered as
    // stored: numbers in decimal (an empty one as 0), texts as they are.
    const QList<TRecordDeclaration::Entry>& fields = TWorkFlow::Cols().Entries();
    // Column names double as field names. Each row repeats the same names in declaration order, so
    // rows are told apart only by position.
    QStringList columns;
    for (const TRecordDeclaration::Entry& field : fields)
        columns.append(field.column);
    // Rows are read in rowid order, so repeated sends list the actions the same way.
    TStatement query(*m_app.Database(), QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                            .arg(columns.join(QStringLiteral(", ")), TWorkFlow::Cols().Table()));
    while (query.Step()) {
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant value = query.Value(i);
            // Only TPropertyType::String columns are sent as text. Every other type is read
            // through toLongLong, so a NULL becomes 0.
            post.Add(fields.at(i).column, fields.at(i).type == TPropertyType::String
                                              ? value.toString()
                                              : TServerValues::Integer(value.toLongLong()));
        }
    }
    return Send(post);
}

QString TServerRequests::RequestUpdateShoppingCart(const TServerCredentials& login)
{
    TFormPost post = NewPost(QStringLiteral("UpdateShoppingCart.asp"), m_app.Merchant()->ID(), login);
    {
        TRef<TPaymentMethods> methods = m_app.PaymentMethods();
        TActiveMethodsOnly activeOnly(*methods);
        // While activeOnly lives, Count and Items see only the active methods.
        for (int i = 0; i < methods->Count(); ++i) {
            TRef<TPaymentMethod> method = methods->Items(i);
            post.Add(QStringLiteral("PaymentMethod"), TServerValues::Integer(method->Method()));
            post.Add(QStringLiteral("PaymentInstruction"), method->Instruction());
            post.Add(QStringLiteral("RealTimeID"), method->RealTimeID());
            post.Add(QStringLiteral("RealTimePassword"), method->RealTimePassword());
            post.Add(QStringLiteral("RealTimeAuthID"), method->RealTimeAuthID());
        }
    }
    TRef<TAcceptedCards> cards = m_app.AcceptedCards();
    // Accepted cards and accounts go as repeated fields, one name per field.
    for (int i = 0; i < cards->Count(); ++i)
        post.Add(QStringLiteral("AcceptedCard"), cards->Items(i)->CardName());
    TRef<TAcceptedAccounts> accounts = m_app.AcceptedAccounts();
    for (int i = 0; i < accounts->Count(); ++i)
        post.Add(QStringLiteral("AcceptedAccount"), accounts->Items(i)->AccountName());
    return Send(post);
}

QString TServerRequests::RequestUpdateTax(const TServerCredentials& login)
{
    TRef<TMerchant> m = m_app.Merchant();
    TFormPost post = NewPost(QStringLiteral("UpdateTax.asp"), m->ID(), login);
    // Stored as per cent (10 is 10 %); the server takes the fraction.
    post.Add(QStringLiteral("TaxFreightDomestic"), m_values.Real(m->TaxOnFreightDomestic() / 100.0));
    post.Add(QStringLiteral("TaxFreightInternational"), m_values.Real(m->TaxOnFreightInternational() / 100.0));
    post.Add(QStringLiteral("ShowExTax"), TServerValues::Boolean(m->ShowPriceExTax()));
    post.Add(QStringLiteral("ShowIncTax"), TServerValues::Boolean(m->ShowPriceIncTax()));
    post.Add(QStringLiteral("ShowTaxAmount"), TServerValues::Boolean(m->ShowTaxAmount()));
    post.Add(QStringLiteral("ShowTaxPercent"), TServerValues::Boolean(m->ShowTaxPercent()));
    return Send(post);
}

QString TServerRequests::RequestUpdateCatalogue(const TServerCredentials& login)
{
    TFormPost post = NewPost(QStringLiteral("UpdateCatalogue.asp"), m_app.Merchant()->ID(), login);
    // Replaces the language's code page after NewPost, so every field, including the common ones,
    // is encoded as UTF-8.
    post.codePage = TCodePage::Utf8;
    // Figures with a point, whatever the merchant's region (this page is read
    // only by the program's own server), and to the cent as the shop's pages
    // carry them: the checkout must price a line as the cart page did.
    // Plain decimals, never an exponent, which the server would not read.
    const auto decimal = [](double value) {
        // Fixed notation with ten decimals, then trailing zeros and a bare point are dropped. For
        // example, 0.1 gives "0.1000000000" and then "0.1", and 0 gives "0." and then "0". NaN and
        // infinity are sent as 0.
        QString text = QString::number(std::isfinite(value) ? value : 0.0, 'f', 10);
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        // -0.0, or a negative value that rounds to zero at ten decimals, prints as "-0" and is
        // sent as "0".
        return text == QLatin1StringView("-0") ? QStringLiteral("0") : text;
    };
    // The fields repeat per product in this order, so the server groups them by position.
    for (const TCatalogueEntry& entry : TCatalogueEntry::OnSale(m_app.DatabasePtr())) {
        post.Add(QStringLiteral("ProductID"), entry.id);
        post.Add(QStringLiteral("ProductCode"), entry.code);
        post.Add(QStringLiteral("ProductName"), entry.name);
        post.Add(QStringLiteral("UnitPrice"), entry.price.Format(2));
        // Rates are stored as per cent, so 10 is sent as "0.1".
        post.Add(QStringLiteral("DomesticTax"), decimal(entry.domesticPercent / 100.0));
        post.Add(QStringLiteral("InternationalTax"), decimal(entry.internationalPercent / 100.0));
        // Rounded to two decimals and always written with a point, so 1.5 becomes "1.50".
        post.Add(QStringLiteral("Weight"), QString::number(std::isfinite(entry.weight) ? entry.weight : 0.0, 'f', 2));
    }
    return Send(post);
}

QString TServerRequests::RequestRememberPassword()
{
    // Uses the stored ID; the overload below takes the number shown in the window.
    return RequestRememberPassword(m_app.Merchant()->ID());
}

QString TServerRequests::RequestRememberPassword(quint32 merchantId)
{
    // Only the account number identifies the merchant here; the credential fields are sent empty.
    return Send(NewPost(QStringLiteral("RememberPassword.asp"), merchantId, TServerCredentials()));
}

QString TServerRequests::RequestSubmitToSearchSites(const TServerCredentials& login)
{
    // Sends no fields beyond the common ones.
    return Send(NewPost(QStringLiteral("SubmitToSearchSites.asp"), m_app.Merchant()->ID(), login));
}
