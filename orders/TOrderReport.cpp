/*
 * Fills the bundled HTML template with one order. Each tag goes into a case-insensitive
 * TTagRegistry as a closure that reads the order only when Fill reaches that tag. Shopper and
 * merchant text passes through Escaped, and the PayMethod and Products tags expand into table
 * rows.
 */
#include "TOrderReport.h"

#include "TGlobalResourceManager.h"
#include "TOrder.h"
#include "TTagRegistry.h"

#include <QFile>

namespace {

// Text as the page shows it: markup characters escaped, line breaks kept.
QString Escaped(const QString& text)
{
    // toHtmlEscaped leaves the single quote alone, so it is encoded here as well, and the text
    // cannot close an attribute quoted with either mark.
    QString html = text.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
    // CRLF is collapsed first, so a Windows break gives a single <br>; for example, "a\r\nb"
    // becomes "a<br>b".
    html.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    html.replace(u'\n', QStringLiteral("<br>"));
    return html;
}

} // namespace

QString TOrderReport::Template()
{
    // The template comes from the Qt resources. If it cannot be opened, an empty string is
    // returned.
    QFile file(QStringLiteral(":/orders/OrderReport.htm"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString TOrderReport::LogoUrl()
{
    return TGlobalResourceManager::Instance().PageUrl(QStringLiteral("g_JPG_PrintLogo")).toString();
}

QString TOrderReport::Html(TOrder& order, const QString& merchantName, const TOrderFigures& figures, const QString& logoUrl)
{
    TTagRegistry tags;
    const auto add = [&tags](const char* name, std::function<QString()> value) {
        // Each closure ignores the TTag it is given. The closures capture by reference, which
        // holds because Fill runs before Html returns.
        tags.Add(QLatin1StringView(name), TTagCase::Insensitive, [value](const TTag&) { return value(); });
    };
    add("Logo", [&] { return Escaped(logoUrl); });
    add("MerchantName", [&] { return Escaped(merchantName); });
    // The order number is only digits, so it is not escaped.
    add("OrderNumber", [&] { return QString::number(order.ID()); });
    add("OrderDate", [&] { return Escaped(figures.Date(order.Date())); });
    add("CustomerName", [&] { return Escaped(order.CustomerName()); });
    add("Address1", [&] { return Escaped(order.Address1()); });
    add("Address2", [&] { return Escaped(order.Address2()); });
    add("Phone", [&] { return Escaped(order.Phone()); });
    add("Fax", [&] { return Escaped(order.Fax()); });
    add("City", [&] { return Escaped(order.City()); });
    add("State", [&] { return Escaped(order.State()); });
    add("PostCode", [&] { return Escaped(order.PostCode()); });
    add("Country", [&] { return Escaped(order.Country()); });
    add("Email", [&] { return Escaped(order.EmailAddress()); });
    add("SubTotal", [&] { return Escaped(figures.Currency(order.SubTotal())); });
    add("Freight", [&] { return Escaped(figures.Currency(order.Freight())); });
    add("Tax", [&] { return Escaped(figures.Currency(order.Tax())); });
    add("Promotion", [&] { return Escaped(figures.Currency(order.Promotion())); });
    add("Total", [&] { return Escaped(figures.Currency(order.Total())); });
    add("AdditionalInstruction", [&] { return Escaped(order.Instructions()); });
    add("PayMethod", [&] {
        QString rows;
        TRef<TOrderProperties> properties = order.Properties();
        for (int i = 0; i < properties->Count(); ++i) {
            TRef<TOrderProperty> p = properties->Items(i);
            // Each payment detail becomes one row, with its key in bold.
            rows += QStringLiteral("<tr><td><b>") + Escaped(p->Key()) + QStringLiteral("</b></td><td>") + Escaped(p->Value())
                    + QStringLiteral("</td></tr>");
        }
        return rows;
    });
    add("Products", [&] {
        QString rows;
        TRef<TOrderProducts> lines = order.Products();
        for (int i = 0; i < lines->Count(); ++i) {
            TRef<TOrderProduct> line = lines->Items(i);
            // The rate is read once, so the tax cell and the sub-total agree.
            const std::optional<double> rate = line->ReadableTaxRate();
            rows += QStringLiteral("<tr>");
            rows += QStringLiteral("<td>") + Escaped(line->ProductCode()) + QStringLiteral("</td>");
            rows += QStringLiteral("<td>") + Escaped(line->Product()) + QStringLiteral("</td>");
            rows += QStringLiteral("<td align=\"right\">") + Escaped(figures.Currency(line->UnitPrice())) + QStringLiteral("</td>");
            rows += QStringLiteral("<td align=\"right\">") + Escaped(figures.TaxRate(rate)) + QStringLiteral("</td>");
            rows += QStringLiteral("<td align=\"right\">") + QString::number(line->Quantity()) + QStringLiteral("</td>");
            rows += QStringLiteral("<td align=\"right\">")
                    + Escaped(figures.Currency(TOrderFigures::LineSubTotal(line->UnitPrice(), line->Quantity(), rate)))
                    + QStringLiteral("</td>");
            rows += QStringLiteral("</tr>");
            // Custom fields get their own six-column row only when present. Every line ends with a
            // rule row.
            if (!line->CustomFields().isEmpty())
                rows += QStringLiteral("<tr><td colspan=6>") + Escaped(line->CustomFields()) + QStringLiteral("</td></tr>");
            rows += QStringLiteral("<tr><td colspan=6><hr></td></tr>");
        }
        return rows;
    });
    return tags.Fill(Template());
}
