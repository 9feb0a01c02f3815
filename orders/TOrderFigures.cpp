#include "TOrderFigures.h"

#include "TGlobalResourceManager.h"
#include "TOrder.h"
#include "TTypedNumbers.h"

#include <cmath>

TOrderFigures::TOrderFigures(const QLocale& locale)
    : m_locale(locale)
{
}

TMoney TOrderFigures::WithTax(TMoney amount, double rate)
{
    if (!std::isfinite(rate))
        return amount;
    const long double tax = static_cast<long double>(amount.Units()) * static_cast<long double>(rate);
    // llround of what no 64-bit amount can hold is undefined: refused instead.
    if (std::fabs(tax) >= 9.0e18L)
        throw EQuorvisError(QStringLiteral("An amount is too large to be calculated."));
    return amount + TMoney::FromUnits(std::llround(tax));
}

TMoney TOrderFigures::LineSubTotal(TMoney unitPrice, quint32 quantity, std::optional<double> rate)
{
    const TMoney exTax = unitPrice * qint64(quantity);
    return rate ? WithTax(exTax, *rate) : exTax;
}

QString TOrderFigures::Currency(TMoney amount) const
{
    // Rounded on the digits first, so that the two decimals shown are the
    // money's own and not those of a binary fraction.
    const double rounded = amount.Format(2, u'.').toDouble();
    QString symbol = m_locale.currencySymbol();
    if (symbol.isEmpty() || symbol == u"\u00a4")
        symbol = QStringLiteral("$");
    // A machine without a regional setting (the "C" locale) has no currency
    // format of its own: the amount is written as the shop's pages write it.
    if (m_locale.language() == QLocale::C)
        return (rounded < 0 ? QStringLiteral("-") : QString()) + symbol + QString::number(std::fabs(rounded), 'f', 2);
    return m_locale.toCurrencyString(rounded, symbol, 2);
}

QString TOrderFigures::TaxRate(std::optional<double> rate) const
{
    if (!rate || !std::isfinite(*rate))
        return QStringLiteral("0%");
    return TTypedNumbers(m_locale.decimalPoint().at(0)).Shortest(*rate * 100.0) + u'%';
}

QString TOrderFigures::Date(const QDateTime& value) const
{
    return value.isValid() ? m_locale.toString(value.date(), QLocale::ShortFormat) : QString();
}

QString TOrderFigures::DateAndTime(const QDateTime& value) const
{
    return value.isValid() ? m_locale.toString(value, QLocale::ShortFormat) : QString();
}

QString TOrderFigures::Locality(quint32 locality)
{
    switch (locality) {
    case OrderLocality::Local:
        return LangStr(1309);
    case OrderLocality::Domestic:
        return LangStr(1310);
    case OrderLocality::International:
        return LangStr(1311);
    default:
        return LangStr(1312);
    }
}

QString TOrderFigures::Status(quint32 status)
{
    if (status == OrderStatus::Incomplete)
        return LangStr(1330);
    if (status == OrderStatus::Completed)
        return LangStr(1331);
    return QString::number(status);
}
