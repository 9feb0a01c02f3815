#include "TDownloadedOrder.h"

#include "TGlobalResourceManager.h"
#include "TOrderDocument.h"
#include "TTypedNumbers.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Decimal digits only: a part that holds anything else is no number.
std::optional<int> Digits(const QString& text, qsizetype from, qsizetype length)
{
    const QString part = text.mid(from, length);
    if (part.size() != length)
        return std::nullopt;
    for (QChar c : part)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return part.toInt();
}

// A whole number that fits an unsigned code; 0 for anything else.
quint32 Code(const std::optional<QString>& text)
{
    bool ok = false;
    const qint64 value = text ? text->toLongLong(&ok) : 0;
    if (!ok || value < 0 || value > qint64(std::numeric_limits<quint32>::max()))
        return 0;
    return quint32(value);
}

QString Text(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

// What an order can hold: far beyond any shop's order, and small enough that
// every line and total is calculated without overflow (a quantity times a
// unit price, with tax, stays well inside 64 bits of ten-thousandths).
constexpr qint64 MaxQuantity = 100000;
constexpr qint64 MaxWholeAmount = 1000000000;
constexpr double MaxTaxRate = 10.0; // 1,000 per cent

} // namespace

QDateTime TDownloadedOrder::ReadDateTime(const QString& text, const QDateTime& now)
{
    const QDate today = now.date();
    const int year = Digits(text, 0, 4).value_or(today.year());
    const int month = Digits(text, 5, 2).value_or(today.month());
    const int day = Digits(text, 8, 2).value_or(today.day());
    const QDate date(year, month, day);
    if (!date.isValid())
        return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const QTime time(Digits(text, 11, 2).value_or(0), Digits(text, 14, 2).value_or(0), Digits(text, 17, 2).value_or(0));
    return QDateTime(date, time.isValid() ? time : QTime(0, 0));
}

TDownloadedOrder TDownloadedOrder::FromDocument(const TOrderDocument& document, QChar decimalSeparator, const QDateTime& now)
{
    const TTypedNumbers numbers(decimalSeparator);
    TDownloadedOrder order;
    // A value no order can hold refuses the order, naming it: the grid and
    // the report would otherwise show garbage.
    const auto refuse = [&order](const char* element, const QString& value) {
        throw EQuorvisError(LangStr(5809).arg(order.number).arg(QLatin1StringView(element), value.left(40)));
    };
    const auto money = [&](const auto& part, const char* element) {
        const std::optional<QString> text = part.Value(QLatin1StringView(element));
        if (!text)
            return TMoney();
        const std::optional<TMoney> value = numbers.Money(*text);
        // Text that is no amount at all reads as nothing, as it always has;
        // a number too large to be read is refused with the rest.
        static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d+([.,]\\d*)?\\s*$"));
        const TMoney limit = TMoney::FromWhole(MaxWholeAmount);
        if ((!value && number.match(*text).hasMatch()) || (value && (*value > limit || *value < -limit)))
            refuse(element, *text);
        return value.value_or(TMoney());
    };

    const std::optional<QString> number = document.Value(QStringLiteral("OrderNumber"));
    order.number = Code(number);
    if (order.number == 0)
        throw EQuorvisError(LangStr(5800).arg(Text(number).left(40)));
    const std::optional<QString> name = document.Value(QStringLiteral("CustomerName"));
    if (!name)
        throw EQuorvisError(LangStr(5801).arg(order.number));

    // The text elements every order document holds: an order without one
    // of them is not stored in part.
    const auto text = [&order](const auto& part, const char* element) {
        const std::optional<QString> value = part.Value(QLatin1StringView(element));
        if (!value)
            throw EQuorvisError(LangStr(5808).arg(order.number).arg(QLatin1StringView(element)));
        return *value;
    };
    order.date = ReadDateTime(Text(document.Value(QStringLiteral("DateTime"))), now);
    order.locality = Code(document.Value(QStringLiteral("Geography")));
    TOrderContact& c = order.customer;
    c.name = *name;
    c.emailAddress = text(document, "CustomerEmail");
    c.phone = text(document, "Phone");
    c.fax = text(document, "Fax");
    c.address1 = text(document, "Address1");
    c.address2 = text(document, "Address2");
    c.city = text(document, "City");
    c.state = text(document, "StateProvince");
    c.postCode = text(document, "PostCode");
    c.country = text(document, "Country");
    order.instructions = text(document, "AdditionalInstructions");
    order.subTotal = money(document, "SubTotal");
    order.freight = money(document, "FreightTotal");
    order.promotion = money(document, "PromotionTotal");
    order.tax = money(document, "TaxTotal");
    order.total = money(document, "Total");

    for (const TOrderDocument::TPart& product : document.Products()) {
        TDownloadedLine line;
        const std::optional<QString> quantity = product.Value(QStringLiteral("Quantity"));
        line.quantity = Code(quantity);
        if (line.quantity > MaxQuantity)
            refuse("Quantity", *quantity);
        line.product = text(product, "ProductName");
        line.productCode = text(product, "ProductCode");
        line.unitPrice = money(product, "UnitPrice");
        const QString rate = Text(product.Value(QStringLiteral("TaxRate")));
        const std::optional<double> taxRate = numbers.Decimal(rate);
        if (!taxRate)
            throw EQuorvisError(LangStr(5802).arg(order.number).arg(rate.left(40), line.product));
        if (!std::isfinite(*taxRate) || *taxRate < 0 || *taxRate > MaxTaxRate)
            refuse("TaxRate", rate);
        line.taxRate = *taxRate;
        line.customFields = text(product, "CustomFields");
        order.lines.append(line);
    }
    order.paymentDetails = document.PaymentDetails();
    return order;
}
