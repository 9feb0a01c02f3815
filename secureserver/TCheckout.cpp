/*
 * Prices a checkout and writes its order document on the secure server. Money is held as qint64
 * ten-thousandths and rates as millionths, both parsed from form text by one scaled parser and
 * rounded half away from zero. Totals builds tax-inclusive line prices, adds freight from the
 * first matching range plus its tax and subtracts any promotion; OrderDocument turns the result
 * into XML, masking card numbers in free text and dropping characters XML cannot carry. Nothing is
 * kept between calls apart from the static regular expressions.
 */
#include "TCheckout.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <algorithm>

namespace TCheckout {

namespace {

// a / b rounded half away from zero.
qint64 DivideRounded(__int128 a, __int128 b)
{
    // The sign comes from the operands, the rounding is done on magnitudes: 7/2 gives (7 + 1) / 2
    // = 4 and -7/2 gives -4. The 128-bit operands let callers pass products of two qint64 values
    // without overflow.
    const bool negative = (a < 0) != (b < 0);
    const __int128 ua = a < 0 ? -a : a, ub = b < 0 ? -b : b;
    const __int128 q = (ua + ub / 2) / ub;
    return qint64(negative ? -q : q);
}

// A decimal in units of 10^-scale.
std::optional<qint64> ParseScaled(QString text, int scale)
{
    // A comma is accepted as the decimal mark: "12,345" at scale 4 becomes 12 × 10^4 + 3450 =
    // 123450.
    text = text.trimmed();
    text.replace(u',', u'.');
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = number.match(text);
    // A lone sign or point has no digits and is refused; more than 12 whole digits are refused
    // too, so even at scale 6 the value stays under 10^18 and fits in qint64.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()) || m.captured(2).size() > 12)
        return std::nullopt;
    QString fraction = m.captured(3);
    // Digits beyond the scale round the last one kept.
    const bool roundUp = fraction.size() > scale && fraction.at(scale) >= u'5';
    // Short fractions are padded: ".5" at scale 4 reads as 5000.
    fraction = fraction.left(scale).leftJustified(scale, u'0');
    qint64 value = m.captured(2).toLongLong();
    for (int i = 0; i < scale; ++i)
        value *= 10;
    value += fraction.isEmpty() ? 0 : fraction.toLongLong();
    if (roundUp)
        ++value;
    // The sign is applied last, so rounding up a negative number moves it away from zero too.
    return m.captured(1) == QLatin1StringView("-") ? -value : value;
}

QString FormatScaled(qint64 value, int scale, int decimals)
{
    // unit = 10^(scale - decimals): value 123456 at scale 4 with 2 decimals has unit 100, rounds
    // to 1235, and splits into whole 12 and part 35 for "12.35".
    qint64 unit = 1;
    for (int i = decimals; i < scale; ++i)
        unit *= 10;
    const qint64 rounded = DivideRounded(value, unit);
    qint64 denominator = 1;
    for (int i = 0; i < decimals; ++i)
        denominator *= 10;
    const qint64 whole = (rounded < 0 ? -rounded : rounded) / denominator;
    const qint64 part = (rounded < 0 ? -rounded : rounded) % denominator;
    // The minus sign is taken from the rounded value, so -5 at scale 4 with 2 decimals prints
    // "0.00".
    QString text = (rounded < 0 ? QStringLiteral("-") : QString()) + QString::number(whole);
    // The part is padded with zeros: 5 hundredths prints ".05".
    if (decimals > 0)
        text += u'.' + QString::number(part).rightJustified(decimals, u'0');
    return text;
}

qint64 Money(const TFormFields& fields, const QString& name)
{
    // Missing or unreadable money counts as zero, as does an unreadable rate below.
    return ParseMoney(fields.Value(name)).value_or(0);
}

qint64 Rate(const QString& text)
{
    return ParseRate(text).value_or(0);
}

QString Zone(TGeography geography, const char* local, const char* domestic, const char* international)
{
    // International is also what any value outside the two named zones gets.
    switch (geography) {
    case TGeography::Local:
        return QLatin1String(local);
    case TGeography::Domestic:
        return QLatin1String(domestic);
    case TGeography::International:
        break;
    }
    return QLatin1String(international);
}

// The freight ranges as blocks of fourteen fields, each a name-value list.
QList<TFormFields> Ranges(const TFormFields& freight)
{
    QList<TFormFields> ranges;
    // A range starts at each ModeType field and collects fields until the next one; fields before
    // the first ModeType belong to no range.
    for (const auto& [name, value] : freight.All()) {
        if (name == QLatin1StringView("ModeType"))
            ranges.append(TFormFields());
        if (!ranges.isEmpty())
            ranges.last().Append(name, value);
    }
    return ranges;
}

bool Within(double value, double a, double b)
{
    // Bounds may be given in either order and both ends count.
    return value >= std::min(a, b) && value <= std::max(a, b);
}

qint64 Freight(const QList<TLine>& lines, qint64 subTotal, TGeography geography, const TFormFields& freight)
{
    // The zone's initial charge is added whatever the mode and whether or not a range matches.
    const int mode = freight.Value(QStringLiteral("FreightMode")).toInt();
    qint64 charge = Money(freight, Zone(geography, "InitialLocalFreight", "InitialInterstateFreight", "InitialInternationalFreight"));
    double weight = 0;
    // Weight sums quantity times product weight; amount is the tax-inclusive subtotal in whole
    // currency units.
    for (const TLine& line : lines)
        weight += line.quantity * line.product.weight;
    const double amount = double(subTotal) / 10000.0;
    // Only ranges of the active mode are looked at and the first one that matches wins; modes
    // other than 1, 3 and 5 add nothing.
    for (const TFormFields& range : Ranges(freight)) {
        if (range.Value(QStringLiteral("ModeType")).toInt() != mode)
            continue;
        // Range bounds accept a comma as decimal mark.
        const auto real = [&](const char* name) { return range.Value(QLatin1String(name)).replace(u',', u'.').toDouble(); };
        if (mode == 1 && Within(amount, real("Minimum"), real("Maximum"))) {
            charge += Money(range, Zone(geography, "AmountLocal", "AmountInterstate", "AmountInternational"));
            break;
        }
        if (mode == 3 && Within(weight, real("MinWeight"), real("MaxWeight"))) {
            charge += Money(range, Zone(geography, "WeightLocal", "WeightInterstate", "WeightInternational"));
            break;
        }
        if (mode == 5 && Within(amount, real("Minimum"), real("Maximum"))) {
            const qint64 percent = Rate(range.Value(Zone(geography, "PercentageLocal", "PercentageInterstate", "PercentageInternational")));
            // The percentage is a rate in millionths, hence the divisor 10^8: subtotal 500000
            // (50.00) at "10" (10000000) gives 50000, that is 5.00.
            charge += RoundToCent(DivideRounded(__int128(subTotal) * percent, 100'000'000));
            break;
        }
    }
    return charge;
}

qint64 Promotion(qint64 subTotal, int items, const TFormFields& promotion, const QDate& today)
{
    // Anything but the exact text "true" turns the promotion off.
    if (promotion.Value(QStringLiteral("Active")) != QLatin1StringView("true"))
        return 0;
    const QDate expiry = QDate::fromString(promotion.Value(QStringLiteral("ExpiryDate")), QStringLiteral("yyyyMMdd"));
    // The desktop sends the zero date, 30 December 1899, for a promotion
    // whose expiry was never set: it runs until the merchant ends it.
    const QDate neverSet(1899, 12, 30);
    // An unreadable date never expires the promotion, and one still runs on its expiry day.
    if (expiry.isValid() && expiry > neverSet && expiry < today)
        return 0;
    const qint64 percent = Rate(promotion.Value(QStringLiteral("Percentage")));
    const qint64 spend = Money(promotion, QStringLiteral("SpendMoreThanAmount"));
    const qint64 amount = Money(promotion, QStringLiteral("Amount"));
    const int threshold = promotion.Value(QStringLiteral("PurchaseMoreThanItems")).toInt();
    const qint64 percentOff = RoundToCent(DivideRounded(__int128(subTotal) * percent, 100'000'000));
    qint64 off = 0;
    // Types 2 and 3 need the subtotal to exceed the spend amount, 4 and 5 the item count to exceed
    // the threshold, both strictly; any other type gives nothing.
    switch (promotion.Value(QStringLiteral("PromotionType")).toInt()) {
    case 1:
        off = percentOff;
        break;
    case 2:
        off = subTotal > spend ? percentOff : 0;
        break;
    case 3:
        off = subTotal > spend ? amount : 0;
        break;
    case 4:
        off = items > threshold ? percentOff : 0;
        break;
    case 5:
        off = items > threshold ? amount : 0;
        break;
    default:
        break;
    }
    // Clamped between zero and the subtotal and returned negative, so a promotion never raises the
    // total or takes it below the freight.
    return -std::clamp<qint64>(off, 0, subTotal);
}

// Shopper text as XML can carry it: the characters XML 1.0 forbids (control
// characters, lone surrogates, U+FFFE and U+FFFF) are left out. Qt's writer
// lets some of them through as they are, and a stricter reader than
// today's would then refuse the whole order.
QString XmlText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A valid surrogate pair is copied whole and its second half skipped by ++i; any other
        // surrogate is dropped by the next check.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            clean += c;
            clean += text.at(++i);
            continue;
        }
        // Tab, line feed and carriage return are the only control characters kept.
        if (c.isSurrogate() || u == 0xfffe || u == 0xffff || (u < 0x20 && u != 0x09 && u != 0x0a && u != 0x0d))
            continue;
        clean += c;
    }
    return clean;
}

bool LuhnValid(const QString& digits)
{
    int sum = 0;
    bool twice = false;
    // From the rightmost digit every second one is doubled, less 9 when over 9: 4111111111111111
    // sums to 30 and passes.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int d = digits.at(i).digitValue();
        if (twice && (d *= 2) > 9)
            d -= 9;
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

} // namespace

std::optional<qint64> ParseMoney(const QString& text)
{
    // Money has four decimal places, rates six.
    return ParseScaled(text, 4);
}

QString FormatMoney(qint64 tenThousandths, int decimals)
{
    return FormatScaled(tenThousandths, 4, decimals);
}

std::optional<qint64> ParseRate(const QString& text)
{
    return ParseScaled(text, 6);
}

QString FormatRate(qint64 millionths)
{
    QString text = FormatScaled(millionths, 6, 6);
    // Trailing zeros and a bare point are cut: 100000 gives "0.100000", shown as "0.1", and
    // 10000000 gives "10".
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    return text;
}

qint64 RoundToCent(qint64 tenThousandths)
{
    // Ten-thousandths to whole cents: 12345 becomes 12300 and 12350 becomes 12400.
    return DivideRounded(tenThousandths, 100) * 100;
}

QList<TProduct> ParseCatalogue(const TFormFields& fields)
{
    QList<TProduct> products;
    for (const auto& [name, value] : fields.All()) {
        // Each ProductID opens a new product that the following fields fill until the next ID;
        // fields before the first ID are ignored, and an unreadable price or rate reads as zero.
        if (name == QLatin1StringView("ProductID")) {
            TProduct product;
            product.id = value;
            products.append(product);
        }
        if (products.isEmpty())
            continue;
        TProduct& p = products.last();
        if (name == QLatin1StringView("ProductCode"))
            p.code = value;
        else if (name == QLatin1StringView("ProductName"))
            p.name = value;
        else if (name == QLatin1StringView("UnitPrice"))
            p.price = ParseMoney(value).value_or(0);
        else if (name == QLatin1StringView("DomesticTax"))
            p.domesticRate = Rate(value);
        else if (name == QLatin1StringView("InternationalTax"))
            p.internationalRate = Rate(value);
        else if (name == QLatin1StringView("Weight"))
            p.weight = QString(value).replace(u',', u'.').toDouble();
    }
    return products;
}

qint64 UnitPriceWithTax(const TLine& line, TGeography geography)
{
    const qint64 rate = geography == TGeography::International ? line.product.internationalRate : line.product.domesticRate;
    // Tax is added to the price before rounding to the cent: 199900 (19.99) at 82500 (8.25 %) adds
    // 16492, and 216392 rounds to 216400, that is 21.64.
    return RoundToCent(line.product.price + DivideRounded(__int128(line.product.price) * rate, 1'000'000));
}

TTotals Totals(const QList<TLine>& lines, TGeography geography, const TFormFields& freight, const TFormFields& promotion,
               const TFormFields& tax, const QDate& today)
{
    TTotals totals;
    int items = 0;
    for (const TLine& line : lines) {
        const qint64 unit = UnitPriceWithTax(line, geography);
        // The subtotal holds tax-inclusive prices, and the tax is each line's rounded increase
        // over its pre-tax price, so the two agree to the cent.
        totals.subTotal += line.quantity * unit;
        totals.tax += line.quantity * (unit - line.product.price);
        items += line.quantity;
    }
    // Freight is figured from the tax-inclusive subtotal; its tax, at the zone's freight rate, is
    // rounded the same way and added to the tax total.
    const qint64 freightExTax = Freight(lines, totals.subTotal, geography, freight);
    const qint64 freightRate = Rate(tax.Value(geography == TGeography::International ? QStringLiteral("TaxFreightInternational")
                                                                                      : QStringLiteral("TaxFreightDomestic")));
    totals.freight = RoundToCent(freightExTax + DivideRounded(__int128(freightExTax) * freightRate, 1'000'000));
    totals.tax += totals.freight - freightExTax;
    // The promotion is zero or negative and also works on the subtotal with tax.
    totals.promotion = Promotion(totals.subTotal, items, promotion, today);
    // Tax is already inside the subtotal and freight, so it is not added again.
    totals.total = totals.subTotal + totals.freight + totals.promotion;
    return totals;
}

QByteArray OrderDocument(quint32 orderNumber, const QDateTime& placedUtc, TGeography geography, const TCustomer& customer,
                         const QList<TLine>& lines, const TTotals& totals, const QList<QPair<QString, QString>>& payment)
{
    QByteArray document;
    QXmlStreamWriter xml(&document);
    // Indented output; every text value passes through XmlText, and free-text fields are masked
    // first.
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Order"));
    const auto text = [&](const QString& name, const QString& value) { xml.writeTextElement(name, XmlText(value)); };
    text(QStringLiteral("OrderNumber"), QString::number(orderNumber));
    // Written without a zone marker, in the time the caller passes.
    text(QStringLiteral("DateTime"), placedUtc.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // Geography is written as the enum's integer value.
    text(QStringLiteral("Geography"), QString::number(int(geography)));
    text(QStringLiteral("CustomerName"), customer.name);
    text(QStringLiteral("CustomerEmail"), customer.email);
    text(QStringLiteral("Phone"), customer.phone);
    text(QStringLiteral("Fax"), customer.fax);
    text(QStringLiteral("Address1"), customer.address1);
    text(QStringLiteral("Address2"), customer.address2);
    text(QStringLiteral("City"), customer.city);
    text(QStringLiteral("StateProvince"), customer.state);
    text(QStringLiteral("PostCode"), customer.postCode);
    text(QStringLiteral("Country"), customer.country);
    text(QStringLiteral("AdditionalInstructions"), MaskCardNumbers(customer.instructions));
    text(QStringLiteral("SubTotal"), FormatMoney(totals.subTotal));
    text(QStringLiteral("FreightTotal"), FormatMoney(totals.freight));
    text(QStringLiteral("PromotionTotal"), FormatMoney(totals.promotion));
    text(QStringLiteral("TaxTotal"), FormatMoney(totals.tax));
    text(QStringLiteral("Total"), FormatMoney(totals.total));
    xml.writeStartElement(QStringLiteral("Products"));
    for (const TLine& line : lines) {
        xml.writeStartElement(QStringLiteral("product"));
        text(QStringLiteral("Quantity"), QString::number(line.quantity));
        text(QStringLiteral("ProductName"), line.product.name);
        text(QStringLiteral("ProductCode"), line.product.code);
        text(QStringLiteral("UnitPrice"), FormatMoney(line.product.price));
        text(QStringLiteral("TaxRate"), FormatRate(geography == TGeography::International ? line.product.internationalRate
                                                                                           : line.product.domesticRate));
        text(QStringLiteral("CustomFields"), MaskCardNumbers(line.customFields));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("PaymentMethod"));
    // Each payment detail becomes one element whose title is an attribute and whose masked value
    // is its text.
    for (const auto& [title, value] : payment) {
        xml.writeStartElement(QStringLiteral("Detail"));
        xml.writeAttribute(QStringLiteral("title"), XmlText(title));
        xml.writeCharacters(XmlText(MaskCardNumbers(value)));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return document;
}

QString MaskCardNumbers(const QString& text)
{
    // Digits, optionally grouped by single spaces or hyphens.
    static const QRegularExpression run(QStringLiteral("\\d(?:[ -]?\\d){12,18}"));
    QString masked = text;
    QRegularExpressionMatchIterator it = run.globalMatch(text);
    QList<QRegularExpressionMatch> matches;
    // Prepending lists the matches from last to first; replacing from the end keeps earlier
    // offsets valid even when a match with separators shrinks to fewer characters.
    while (it.hasNext())
        matches.prepend(it.next());
    for (const QRegularExpressionMatch& m : matches) {
        QString digits = m.captured();
        digits.remove(u' ').remove(u'-');
        // Runs that fail the Luhn check, such as other long numbers, stay as they are.
        if (digits.size() < 13 || digits.size() > 19 || !LuhnValid(digits))
            continue;
        // All but the last four digits become stars and separators are dropped: "4111 1111 1111
        // 1111" becomes twelve stars and 1111.
        masked.replace(m.capturedStart(), m.capturedLength(), QString(digits.size() - 4, u'*') + digits.right(4));
    }
    return masked;
}

} // namespace TCheckout
