/*
 * Runs the shopper's side of checkout as four pages. Cart matches the posted cart rows against the
 * merchant's published catalogue, stores the resulting lines as compact JSON under a new random
 * key, and redirects to the checkout page. CheckoutPage rebuilds the cart from that key and shows
 * the lines, a sub-total for each delivery area and the order form. PlaceOrder checks the form
 * against the merchant's stored settings, works out the totals, and has the store place the order,
 * its document and its workflow mails in one call. CompletionPage then shows the number. The
 * checkout key is the only state carried from one request to the next, and the merchant's settings
 * are read from m_store on each request.
 */
#include "TCheckoutPages.h"

#include "TDownloadedOrder.h"
#include "TEmailAddress.h"
#include "TOrderDocument.h"
#include "TServerStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace TCheckout;

namespace {

// Every redirect these pages send starts with this path.
const QByteArray Base = "/Vadurizavozud/";

// The title is escaped once and fills both %1 places, the title element and the heading. The body
// goes in as it is, so callers must escape whatever they put in it.
QString Page(const QString& title, const QString& body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
                          "<title>%1</title></head><body><h1>%1</h1>%2</body></html>")
        .arg(title.toHtmlEscaped(), body);
}

TServerReply HtmlReply(const QString& title, const QString& body)
{
    TServerReply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = Page(title, body).toUtf8();
    return reply;
}

// Only "&quot;" is turned back into a quote; any other entity stays as posted. The code and the
// name go through this before they are matched against the catalogue.
QString Decoded(QString text)
{
    return text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
}

// Four 32-bit words from the system generator, each written as eight zero-padded hex digits,
// always make a 32-character lowercase key; a word of 0x1a is written as "0000001a".
QString NewKey()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString key;
    for (quint32 w : words)
        key += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    return key;
}

// International, and any number outside the enum, falls through to "International".
QString GeographyName(TGeography geography)
{
    switch (geography) {
    case TGeography::Local:
        return QStringLiteral("Local");
    case TGeography::Domestic:
        return QStringLiteral("Domestic");
    case TGeography::International:
        break;
    }
    return QStringLiteral("International");
}

// Any code not listed here, including 0 from text that is not a number, is named "Credit Card
// (online)".
QString PaymentMethodName(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("Credit Card");
    case 3:
        return QStringLiteral("Account");
    case 4:
        return QStringLiteral("Cheque");
    case 9:
        return QStringLiteral("Money Order");
    case 10:
        return QStringLiteral("Cash on Delivery");
    default:
        return QStringLiteral("Credit Card (online)");
    }
}

// Money and rates are stored as decimal strings because JSON numbers are doubles, which cannot
// hold every qint64 exactly. Weight is already a double.
QJsonObject LineJson(const TLine& line)
{
    return QJsonObject{{"id", line.product.id},
                       {"code", line.product.code},
                       {"name", line.product.name},
                       {"price", QString::number(line.product.price)},
                       {"domesticRate", QString::number(line.product.domesticRate)},
                       {"internationalRate", QString::number(line.product.internationalRate)},
                       {"weight", line.product.weight},
                       {"quantity", line.quantity},
                       {"posted", QString::number(line.postedPrice)},
                       {"customFields", line.customFields}};
}

// The keys must match LineJson. A missing or non-numeric string reads as 0.
TLine LineFromJson(const QJsonObject& o)
{
    TLine line;
    line.product.id = o.value("id").toString();
    line.product.code = o.value("code").toString();
    line.product.name = o.value("name").toString();
    line.product.price = o.value("price").toString().toLongLong();
    line.product.domesticRate = o.value("domesticRate").toString().toLongLong();
    line.product.internationalRate = o.value("internationalRate").toString().toLongLong();
    line.product.weight = o.value("weight").toDouble();
    line.quantity = o.value("quantity").toInt();
    line.postedPrice = o.value("posted").toString().toLongLong();
    line.customFields = o.value("customFields").toString();
    return line;
}

// The workflow rules in blocks of ten fields, each starting at "WorkflowID".
QList<TFormFields> WorkflowRules(const TFormFields& workflow)
{
    // Fields before the first "WorkflowID" are dropped because no block exists yet for them. A
    // block takes every field up to the next "WorkflowID", whatever their number, since nothing
    // here counts them.
    QList<TFormFields> rules;
    for (const auto& [name, value] : workflow.All()) {
        if (name == QLatin1StringView("WorkflowID"))
            rules.append(TFormFields());
        if (!rules.isEmpty())
            rules.last().Append(name, value);
    }
    return rules;
}

// The merchant's message as HTML: their text is plain text, kept line by line.
QString MessageHtml(const QString& text)
{
    // The text is escaped before line breaks become "<br>", since escaping afterwards would turn
    // the tag into text. CRLF is replaced first, so that it gives one break and not two.
    QString html = text.toHtmlEscaped();
    html.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    html.replace(u'\r', u'\n');
    html.replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<p>%1</p>").arg(html);
}

// What the order holds, for the receipt and the notification: every value
// escaped, since most of it was typed by the shopper.
QString OrderSummaryHtml(quint32 number, const TCustomer& customer, const QList<TLine>& lines, const TTotals& totals, bool forMerchant)
{
    // Each row shows the unit price without tax. The sums come from the TTotals already worked
    // out, not from the rows.
    QString html = QStringLiteral("<p>Order number: %1</p><table><tr><th>Quantity</th><th>Product</th><th>Code</th><th>Unit price</th></tr>")
                       .arg(number);
    for (const TLine& line : lines) {
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(line.quantity)
                    .arg(line.product.name.toHtmlEscaped(), line.product.code.toHtmlEscaped(), FormatMoney(line.product.price));
        if (!line.customFields.isEmpty())
            html += QStringLiteral("<tr><td></td><td colspan=\"3\">%1</td></tr>").arg(MaskCardNumbers(line.customFields).toHtmlEscaped());
    }
    html += QStringLiteral("</table><p>Subtotal: %1<br>Freight: %2<br>Promotion: %3<br>Total: %4</p>")
                .arg(FormatMoney(totals.subTotal), FormatMoney(totals.freight), FormatMoney(totals.promotion), FormatMoney(totals.total));
    if (forMerchant) {
        QStringList contact{customer.name, customer.email, customer.phone, customer.address1, customer.address2, customer.city,
                            customer.state, customer.postCode, customer.country};
        // Empty parts are removed so that no blank lines appear between the "<br>" tags. Escaping
        // is done on what remains.
        contact.removeAll(QString());
        for (QString& part : contact)
            part = part.toHtmlEscaped();
        html += QStringLiteral("<p>%1</p>").arg(contact.join(QStringLiteral("<br>")));
    }
    return html;
}

// A header never carries a line break; the mail writer blanks control
// characters too, but the stored row should already be what goes out.
QString OneLine(const QString& text)
{
    // "Order\r\nshipped" becomes "Order  shipped", and simplified() then leaves "Order shipped".
    QString line = text;
    for (QChar& c : line)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            c = u' ';
    return line.simplified();
}

// A link the completion page may show: a web or mail address, or a page of
// the shop; never one that runs script in the shopper's browser
// ("javascript:", "data:").
bool SafeLink(const QString& address)
{
    // Trimming comes first, so " javascript:x" still shows its scheme to the pattern. Text with no
    // scheme, such as "thanks.html", is taken as long as it is not empty. Lowercasing means
    // "JavaScript:" is treated as "javascript:" and refused.
    const QString link = address.trimmed();
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch m = scheme.match(link);
    if (!m.hasMatch())
        return !link.isEmpty();
    const QString name = m.captured(1).toLower();
    return name == QLatin1StringView("http") || name == QLatin1StringView("https") || name == QLatin1StringView("mailto");
}

// Raised inside the order's transaction when the desktop could not read the
// order document back, so that nothing of the order is stored.
class EUnreadableOrder : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace

// A kind the merchant never sent gives empty fields, so every Value lookup on it yields empty
// text.
TFormFields TCheckoutPages::Settings(quint32 merchantId, const QString& kind)
{
    const std::optional<QByteArray> fields = m_store.Settings(merchantId, kind);
    return fields ? TFormFields::Parse(*fields, 65001) : TFormFields();
}

// Only the exact text "true" accepts an area. The list is always in the order Local, Domestic,
// International, and the checkout page's table and select follow that order. Domestic is switched
// on by "AcceptInterstate".
QList<TGeography> TCheckoutPages::AcceptedGeographies(quint32 merchantId)
{
    const TFormFields settings = Settings(merchantId, QStringLiteral("Settings"));
    QList<TGeography> accepted;
    if (settings.Value(QStringLiteral("AcceptLocal")) == QLatin1StringView("true"))
        accepted.append(TGeography::Local);
    if (settings.Value(QStringLiteral("AcceptInterstate")) == QLatin1StringView("true"))
        accepted.append(TGeography::Domestic);
    if (settings.Value(QStringLiteral("AcceptInternational")) == QLatin1StringView("true"))
        accepted.append(TGeography::International);
    return accepted;
}

TServerReply TCheckoutPages::Cart(const TFormFields& fields)
{
    bool ok = false;
    QString merchant = fields.Value(QStringLiteral("MerchantID"));
    if (merchant.isEmpty())
        merchant = fields.Value(QStringLiteral("MerchantID0")); // the ASP cart names it per row
    // toUInt fails on empty, negative or non-numeric text, and such a merchant is refused.
    const quint32 merchantId = merchant.toUInt(&ok);
    if (!ok || !m_store.FindAccount(merchantId))
        return TServerReply::Refused(QStringLiteral("This shop does not take orders here."));
    const std::optional<QByteArray> published = m_store.Settings(merchantId, QStringLiteral("Catalogue"));
    if (!published)
        return TServerReply::Refused(QStringLiteral("This shop has not published its catalogue to the secure server yet."));
    const QList<TProduct> catalogue = ParseCatalogue(TFormFields::Parse(*published, 65001));

    TCart cart;
    cart.merchantId = merchantId;
    // "ProductCount" sets how many rows are read, capped at 10000 however large it is.
    const int rows = fields.Value(QStringLiteral("ProductCount")).toInt();
    for (int r = 0; r < rows && r < 10000; ++r) {
        const QString n = QString::number(r);
        // A blank, non-numeric or negative quantity reads as 0 or less, and the row is skipped
        // rather than refused.
        const int quantity = fields.Value(QStringLiteral("quantity") + n).trimmed().toInt();
        if (quantity <= 0)
            continue;
        if (quantity > 99999)
            return TServerReply::Refused(QStringLiteral("A quantity of %1 is more than the shop takes in one order.").arg(quantity));
        const QString id = fields.Value(QStringLiteral("productid") + n);
        const QString code = Decoded(fields.Value(QStringLiteral("prodcode") + n));
        const QString name = Decoded(fields.Value(QStringLiteral("prodname") + n));
        // The product by its identifier when the cart posts one; else by code,
        // and by name among products that share a code.
        const TProduct* found = nullptr;
        // When an identifier is posted, the first product with that identifier is kept. Otherwise
        // the first product with the code is kept, unless a later one has the posted name and the
        // kept one does not. For example, with code "A" on "Red" and then "Blue" and the name
        // "Blue" posted, "Red" is found first and then replaced.
        for (const TProduct& p : catalogue) {
            if (!id.isEmpty() ? p.id == id : p.code == code) {
                if (!found || (id.isEmpty() && p.name == name && found->name != name))
                    found = &p;
            }
        }
        if (!found)
            return TServerReply::Refused(QStringLiteral("\"%1\" is no longer offered by this shop. Please go back to the shop and remove it "
                                                        "from the cart.")
                                             .arg(name.isEmpty() ? code : name));
        TLine line;
        line.product = *found;
        line.quantity = quantity;
        // If the posted unit price cannot be parsed, the catalogue price is used, so the checkout
        // page shows no price change for that line.
        line.postedPrice = ParseMoney(fields.Value(QStringLiteral("unitprice") + n)).value_or(found->price);
        QString custom = fields.Value(QStringLiteral("customfields") + n);
        // The ASP cart posts each custom field by name and value.
        for (int k = 0;; ++k) {
            // The custom-field names number rows from 1 (r + 1) while the other fields number them
            // from 0, so row 0 reads "Products_1_CF0_Field". Reading stops at the first field
            // number that is missing.
            const QString prefix = QStringLiteral("Products_%1_CF%2_").arg(r + 1).arg(k);
            if (!fields.Has(prefix + QStringLiteral("Field")))
                break;
            custom += (custom.isEmpty() ? QString() : QStringLiteral("; ")) + fields.Value(prefix + QStringLiteral("Field")) + QStringLiteral(": ")
                      + fields.Value(prefix + QStringLiteral("Value"));
        }
        line.customFields = custom;
        cart.lines.append(line);
    }
    // If every row was skipped, nothing is stored and no key is made.
    if (cart.lines.isEmpty())
        return TServerReply::Refused(QStringLiteral("The shopping cart is empty."));
    QJsonArray lines;
    for (const TLine& line : cart.lines)
        lines.append(LineJson(line));
    // Each stored line holds a copy of the product, with its price and rates at this moment. The
    // later pages and the order use that copy, not a catalogue published afterwards.
    const QString key = NewKey();
    m_store.SaveCheckout(key, merchantId, QJsonDocument(lines).toJson(QJsonDocument::Compact));
    return TServerReply::SeeOther(Base + "Checkout.asp?key=" + key.toUtf8());
}

// An empty key never reaches the store. JSON that does not parse yields an empty array, so the
// cart comes back with no lines.
std::optional<TCheckoutPages::TCart> TCheckoutPages::LoadCart(const QString& key)
{
    if (key.isEmpty())
        return std::nullopt;
    const auto stored = m_store.Checkout(key);
    if (!stored)
        return std::nullopt;
    TCart cart;
    cart.merchantId = stored->first;
    for (const QJsonValue& v : QJsonDocument::fromJson(stored->second).array())
        cart.lines.append(LineFromJson(v.toObject()));
    return cart;
}

TServerReply TCheckoutPages::CheckoutPage(const QString& key)
{
    const std::optional<TCart> cart = LoadCart(key);
    if (!cart)
        return TServerReply::Refused(QStringLiteral("This checkout has expired. Please go back to the shop's cart."));
    QString body = QStringLiteral("<table class=\"lines\"><tr><th>Quantity</th><th>Product</th><th>Code</th><th>Price (ex. tax)</th></tr>");
    QString changes;
    for (const TLine& line : cart->lines) {
        body += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(line.quantity)
                    .arg(line.product.name.toHtmlEscaped(), line.product.code.toHtmlEscaped(), FormatMoney(line.product.price));
        // Told only when the shopper would see a difference.
        if (RoundToCent(line.postedPrice) != RoundToCent(line.product.price))
            changes += QStringLiteral("<li>The price of %1 is now %2, not %3.</li>")
                           .arg(line.product.name.toHtmlEscaped(), FormatMoney(line.product.price), FormatMoney(line.postedPrice));
    }
    body += QStringLiteral("</table>");
    // What the lines come to with their tax, where the shop delivers: the
    // figure the cart page showed, before freight and any promotion.
    body += QStringLiteral("<table class=\"subtotals\">");
    // Each unit price is rounded with its tax before it is multiplied, as on the cart page. For
    // example, 3 lines of 11.00 with tax give 33.00.
    for (TGeography g : AcceptedGeographies(cart->merchantId)) {
        qint64 subTotal = 0;
        for (const TLine& line : cart->lines)
            subTotal += line.quantity * UnitPriceWithTax(line, g);
        // data-geography carries the enum's number, 1 to 3, which is the same value the Geography
        // select posts.
        body += QStringLiteral("<tr class=\"subtotal\" data-geography=\"%1\"><td>Sub-total with tax, %2</td><td>%3</td></tr>")
                    .arg(int(g))
                    .arg(GeographyName(g), FormatMoney(subTotal));
    }
    body += QStringLiteral("</table>");
    if (!changes.isEmpty())
        body += QStringLiteral("<ul class=\"pricechanges\">%1</ul>").arg(changes);
    body += QStringLiteral("<form method=\"post\" action=\"PlaceOrder.asp\"><input type=\"hidden\" name=\"key\" value=\"%1\">").arg(key);
    // These input names are the fields PlaceOrder reads.
    const QList<QPair<QString, QString>> customer{{"CustomerName", "Name"},   {"CustomerEmail", "E-mail"},   {"Phone", "Phone"},
                                                  {"Fax", "Fax"},             {"Address1", "Address"},       {"Address2", "Address (line 2)"},
                                                  {"City", "City"},           {"StateProvince", "State or province"},
                                                  {"PostCode", "Post code"},  {"Country", "Country"}};
    for (const auto& [name, label] : customer)
        body += QStringLiteral("<p><label>%1 <input name=\"%2\"></label></p>").arg(label, name);
    body += QStringLiteral("<p><label>Delivery <select name=\"Geography\">");
    // These are the same areas as the sub-total table, and PlaceOrder refuses any other area.
    for (TGeography g : AcceptedGeographies(cart->merchantId))
        body += QStringLiteral("<option value=\"%1\">%2</option>").arg(int(g)).arg(GeographyName(g));
    body += QStringLiteral("</select></label></p><p><label>Payment <select name=\"PaymentMethod\">");
    const TFormFields payment = Settings(cart->merchantId, QStringLiteral("ShoppingCart"));
    // The option value is the stored code passed through toInt. PlaceOrder compares the posted
    // text with the stored strings as they are.
    for (const QString& code : payment.Values(QStringLiteral("PaymentMethod")))
        body += QStringLiteral("<option value=\"%1\">%2</option>").arg(code.toInt()).arg(PaymentMethodName(code.toInt()));
    body += QStringLiteral("</select></label></p>");
    const QStringList cards = payment.Values(QStringLiteral("AcceptedCard"));
    if (!cards.isEmpty()) {
        // Card type and holder only: the card number is not asked, so never stored.
        body += QStringLiteral("<p><label>Card type <select name=\"CardType\">");
        for (const QString& card : cards)
            body += QStringLiteral("<option>%1</option>").arg(card.toHtmlEscaped());
        body += QStringLiteral("</select></label></p><p><label>Name on card <input name=\"NameOnCard\"></label></p>");
    }
    // The accounts are offered for payment method 3, and PlaceOrder checks the choice against this
    // same list.
    const QStringList accounts = payment.Values(QStringLiteral("AcceptedAccount"));
    if (!accounts.isEmpty()) {
        body += QStringLiteral("<p><label>Account <select name=\"Account\">");
        for (const QString& account : accounts)
            body += QStringLiteral("<option>%1</option>").arg(account.toHtmlEscaped());
        body += QStringLiteral("</select></label></p>");
    }
    body += QStringLiteral("<p><label>Instructions <textarea name=\"AdditionalInstructions\"></textarea></label></p>"
                           "<p><button type=\"submit\">Place order</button></p></form>");
    return HtmlReply(QStringLiteral("Checkout"), body);
}

TServerReply TCheckoutPages::PlaceOrder(const TFormFields& fields, const QString& client)
{
    const QString key = fields.Value(QStringLiteral("key"));
    const std::optional<TCart> cart = LoadCart(key);
    if (!cart)
        return TServerReply::Refused(QStringLiteral("This checkout has expired. Please go back to the shop's cart."));
    // The completion address is built before the check for a repeat, so a first post and a
    // repeated post redirect to the same page.
    const QByteArray completion = Base + "Complete.asp?key=" + key.toUtf8();
    // Posted again (a second click, a reload, a retry after a lost reply):
    // the order placed the first time.
    if (m_store.OrderOfCheckout(cart->merchantId, key))
        return TServerReply::SeeOther(completion);

    // Only the name and the e-mail address are stored trimmed. The other fields are kept as typed
    // and trimmed only to test whether they are empty.
    TCustomer customer;
    customer.name = fields.Value(QStringLiteral("CustomerName")).trimmed();
    customer.email = fields.Value(QStringLiteral("CustomerEmail")).trimmed();
    customer.phone = fields.Value(QStringLiteral("Phone"));
    customer.fax = fields.Value(QStringLiteral("Fax"));
    customer.address1 = fields.Value(QStringLiteral("Address1"));
    customer.address2 = fields.Value(QStringLiteral("Address2"));
    customer.city = fields.Value(QStringLiteral("City"));
    customer.state = fields.Value(QStringLiteral("StateProvince"));
    customer.postCode = fields.Value(QStringLiteral("PostCode"));
    customer.country = fields.Value(QStringLiteral("Country"));
    customer.instructions = fields.Value(QStringLiteral("AdditionalInstructions"));
    QStringList missing;
    if (customer.name.isEmpty())
        missing << QStringLiteral("name");
    // Only an "@" is required here. An address that cannot take mail does not refuse the order;
    // the receipt to it is held further down.
    if (!customer.email.contains(u'@'))
        missing << QStringLiteral("e-mail address");
    if (customer.address1.trimmed().isEmpty())
        missing << QStringLiteral("address");
    if (customer.city.trimmed().isEmpty())
        missing << QStringLiteral("city");
    if (customer.country.trimmed().isEmpty())
        missing << QStringLiteral("country");
    if (!missing.isEmpty())
        return TServerReply::Refused(QStringLiteral("Please go back and give your %1.").arg(missing.join(QStringLiteral(", "))));
    // A missing or out-of-range number becomes a geography that is not in the accepted list (0,
    // for example), and is refused.
    const TGeography geography = TGeography(fields.Value(QStringLiteral("Geography")).toInt());
    if (!AcceptedGeographies(cart->merchantId).contains(geography))
        return TServerReply::Refused(QStringLiteral("This shop does not deliver there."));
    const TFormFields shoppingCart = Settings(cart->merchantId, QStringLiteral("ShoppingCart"));
    const QString method = fields.Value(QStringLiteral("PaymentMethod"));
    // Empty text is refused even if the stored list holds an empty entry.
    if (method.isEmpty() || !shoppingCart.Values(QStringLiteral("PaymentMethod")).contains(method))
        return TServerReply::Refused(QStringLiteral("Please go back and choose one of the shop's ways to pay."));
    // The pairs go into the order document in this order.
    QList<QPair<QString, QString>> payment{{QStringLiteral("Payment Method"), PaymentMethodName(method.toInt())}};
    // Code 1 needs one of the accepted cards and code 3 one of the accepted accounts. Any other
    // code adds nothing after the method's name.
    if (method.toInt() == 1) {
        const QString card = fields.Value(QStringLiteral("CardType"));
        if (!shoppingCart.Values(QStringLiteral("AcceptedCard")).contains(card))
            return TServerReply::Refused(QStringLiteral("Please go back and choose one of the cards the shop accepts."));
        payment.append({QStringLiteral("Card Type"), card});
        payment.append({QStringLiteral("Name On Card"), fields.Value(QStringLiteral("NameOnCard"))});
    } else if (method.toInt() == 3) {
        const QString account = fields.Value(QStringLiteral("Account"));
        if (!shoppingCart.Values(QStringLiteral("AcceptedAccount")).contains(account))
            return TServerReply::Refused(QStringLiteral("Please go back and choose one of the accounts the shop accepts."));
        payment.append({QStringLiteral("Account"), account});
    }

    // One timestamp serves both the document and, through its UTC date, the check on the
    // promotion's expiry.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const TTotals totals = Totals(cart->lines, geography, Settings(cart->merchantId, QStringLiteral("Freight")),
                                  Settings(cart->merchantId, QStringLiteral("Promotions")), Settings(cart->merchantId, QStringLiteral("Tax")),
                                  now.date());
    const QList<TFormFields> rules = WorkflowRules(Settings(cart->merchantId, QStringLiteral("Workflow")));
    // The store calls this with the order number it assigns. An exception thrown here passes out
    // of m_store.PlaceOrder, where the call below catches it.
    const auto make = [&](quint32 number) {
        TNewOrder order;
        order.document = OrderDocument(number, now, geography, customer, cart->lines, totals, payment);
        // The desktop takes orders one after the other: one it cannot read
        // would stop every order behind it, so it is read back here with the
        // desktop's own reader and refused before anything is stored.
        try {
            // The reader's result is discarded; what matters is only whether it throws. The
            // document is read with "." as the decimal separator.
            TDownloadedOrder::FromDocument(TOrderDocument::Read(order.document), u'.');
        } catch (const std::exception& e) {
            // The wrapping lets the call below tell this failure apart. Any other exception is not
            // caught here.
            throw EUnreadableOrder(e.what());
        }
        // Only actions 1 (a receipt to the shopper) and 2 (a notification to "WhoEmail") make
        // mail. Actions 3 and 4 belong to the completion page.
        for (qsizetype r = 0; r < rules.size(); ++r) {
            const TFormFields& rule = rules.at(r);
            const int action = rule.Value(QStringLiteral("Action")).toInt();
            if (action != 1 && action != 2)
                continue;
            TOutboxMail mail;
            // The name uses this flag. For example, the third rule with WorkflowID " 7" and action
            // 1 is named "rule3-7-receipt"; the ID is trimmed and cut to 20 characters.
            mail.receipt = action == 1;
            // The rule's place in the list as well as its number: two rules
            // of one number still make two mails.
            mail.name = QStringLiteral("rule%1-%2-%3")
                            .arg(r + 1)
                            .arg(rule.Value(QStringLiteral("WorkflowID")).trimmed().left(20),
                                 mail.receipt ? QStringLiteral("receipt") : QStringLiteral("notification"));
            mail.from = m_options.sender;
            mail.to = mail.receipt ? customer.email : rule.Value(QStringLiteral("WhoEmail")).trimmed();
            // A subject that is blank after OneLine becomes "Order" followed by the number.
            mail.subject = OneLine(rule.Value(QStringLiteral("Subject")));
            if (mail.subject.isEmpty())
                mail.subject = QStringLiteral("Order %1").arg(number);
            // Only the notification (forMerchant true) adds the shopper's contact details after
            // the merchant's message.
            mail.htmlBody = MessageHtml(rule.Value(QStringLiteral("Message")))
                            + OrderSummaryHtml(number, customer, cart->lines, totals, !mail.receipt);
            mail.clientAddress = client;
            // An address that fails the check does not stop the order. The mail is still stored,
            // marked held with the reason.
            if (!IsValidEmailAddress(mail.to))
                mail.held = QStringLiteral("not an address mail can be sent to");
            order.mails.append(mail);
        }
        return order;
    };
    TPlacedOrder placed;
    try {
        // The key, the total and the builder go to the store together.
        placed = m_store.PlaceOrder(cart->merchantId, key, totals.total, make, m_options.receiptLimits);
    } catch (const EUnreadableOrder& e) {
        // The exception's text is cut to 300 characters before it is logged.
        Log(QStringLiteral("order of checkout %1 for merchant %2 refused: its document cannot be read back: %3")
                .arg(key).arg(cart->merchantId).arg(QString::fromUtf8(e.what()).left(300)));
        return TServerReply::Refused(QStringLiteral("Your order cannot be placed as it stands: the shop could not read it back. "
                                                    "Nothing has been ordered. Please go back, check the quantities and the details "
                                                    "you typed, and place the order again."));
    }
    // Held mails are only logged; the order still counts as placed.
    for (const TOutboxMail& held : placed.held)
        Log(QStringLiteral("order %1 of merchant %2: mail %3 to %4 held: %5")
                .arg(placed.orderNumber).arg(cart->merchantId).arg(held.name, held.to, held.held));
    // The outbox is written only when placedNow is set.
    if (placed.placedNow)
        TSecureServerHandler::WriteOutbox(m_store, m_options);
    return TServerReply::SeeOther(completion);
}

// Log lines go through the handler with this page's options.
void TCheckoutPages::Log(const QString& line) const
{
    TSecureServerHandler::Log(m_options, line);
}

// Without a stored cart, or without an order for its key, nothing but the refusal is shown.
TServerReply TCheckoutPages::CompletionPage(const QString& key)
{
    const std::optional<TCart> cart = LoadCart(key);
    const std::optional<quint32> number = cart ? m_store.OrderOfCheckout(cart->merchantId, key) : std::nullopt;
    if (!number)
        return TServerReply::Refused(QStringLiteral("There is no order for this checkout."));
    QString body = QStringLiteral("<p class=\"ordernumber\">Your order number is %1.</p>").arg(*number);
    // Action 3 of the workflow shows a message, action 4 a link.
    const QList<TFormFields> rules = WorkflowRules(Settings(cart->merchantId, QStringLiteral("Workflow")));
    // Messages and links appear in the workflow's rule order. An action-4 rule whose address fails
    // SafeLink still shows its subject, but as text without a link.
    for (const TFormFields& rule : rules) {
        const int action = rule.Value(QStringLiteral("Action")).toInt();
        if (action == 3)
            body += QStringLiteral("<p class=\"workflowmessage\">%1</p>").arg(rule.Value(QStringLiteral("Message")).toHtmlEscaped());
        else if (action == 4 && SafeLink(rule.Value(QStringLiteral("WebPage"))))
            body += QStringLiteral("<p class=\"workflowlink\"><a href=\"%1\">%2</a></p>")
                        .arg(rule.Value(QStringLiteral("WebPage")).trimmed().toHtmlEscaped(), rule.Value(QStringLiteral("Subject")).toHtmlEscaped());
        else if (action == 4)
            body += QStringLiteral("<p class=\"workflowlink\">%1</p>").arg(rule.Value(QStringLiteral("Subject")).toHtmlEscaped());
    }
    return HtmlReply(QStringLiteral("Thank you for your order"), body);
}
