/*
 * Reads numbers the merchant types with the regional decimal separator, and writes them back with
 * that separator. The Require variants turn a failed read, or a value below zero, into an
 * EQuorvisError naming the field by its caption without the colon. Formatting goes through
 * TServerValues and TMoney with the same separator.
 */
#include "TTypedNumbers.h"

#include "EQuorvisError.h"
#include "TGlobalResourceManager.h"
#include "TServerValues.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// A label's caption without the colon that follows it on the window.
QString FieldName(const QString& caption)
{
    QString name = caption.trimmed();
    // Both the ASCII colon and the full-width colon are stripped, and blanks are trimmed again
    // afterwards, so "Weight :" becomes "Weight".
    while (name.endsWith(u':') || name.endsWith(u'\uff1a'))
        name.chop(1);
    return name.trimmed();
}

} // namespace

TTypedNumbers::TTypedNumbers(QChar decimalSeparator)
    : m_separator(decimalSeparator.isNull() ? QLocale().decimalPoint().at(0) : decimalSeparator)
{
}

std::optional<double> TTypedNumbers::Decimal(const QString& text) const
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    QString t = text.trimmed();
    // Only one kind of separator in one number: "1.234,5" is no number.
    if (m_separator != u'.') {
        // With ',' as the separator, "12,5" becomes "12.5" and reads as 12.5. "1,234" reads as
        // 1.234, because there are no thousands separators.
        if (t.contains(m_separator) && t.contains(u'.'))
            return std::nullopt;
        t.replace(m_separator, u'.');
    }
    // The pattern allows only digits, one point and an optional exponent, so words such as "inf"
    // or "nan", hex and grouped digits are all refused.
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    // Text that matches but overflows, such as "1e400", is refused as not finite.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<TMoney> TTypedNumbers::Money(const QString& text) const
{
    return TMoney::ParseLenient(text.trimmed(), m_separator);
}

double TTypedNumbers::RequireDecimal(const QString& text, const QString& field) const
{
    const std::optional<double> value = Decimal(text);
    if (!value)
        throw EQuorvisError(LangStr(5004).arg(text, FieldName(field)));
    return *value;
}

TMoney TTypedNumbers::RequireMoney(const QString& text, const QString& field) const
{
    const std::optional<TMoney> value = Money(text);
    if (!value)
        throw EQuorvisError(LangStr(5004).arg(text, FieldName(field)));
    return *value;
}

double TTypedNumbers::RequireNonNegative(const QString& text, const QString& field) const
{
    const double value = RequireDecimal(text, field);
    if (value < 0.0)
        throw EQuorvisError(LangStr(5528).arg(FieldName(field)));
    // A typed "-0" passes the check above and is returned as plain 0.
    return value == 0.0 ? 0.0 : value; // no "-0"
}

TMoney TTypedNumbers::RequireNonNegativeMoney(const QString& text, const QString& field) const
{
    const TMoney value = RequireMoney(text, field);
    if (value < TMoney())
        throw EQuorvisError(LangStr(5528).arg(FieldName(field)));
    return value;
}

QString TTypedNumbers::Shortest(double value) const
{
    // -0.0 is turned into 0.0 so that it is never printed with a sign.
    return TServerValues(m_separator).Real(value == 0.0 ? 0.0 : value);
}

QString TTypedNumbers::Money(TMoney value) const
{
    QString text = value.Format(4, m_separator);
    // Down to two decimals, never fewer.
    const qsizetype point = text.indexOf(m_separator);
    // "12.5000" has four decimals and loses two trailing zeros to give "12.50"; "0.0125" keeps all
    // four. Text without a separator gives -1 here, so the loop never runs.
    while (point >= 0 && text.size() - point - 1 > 2 && text.endsWith(u'0'))
        text.chop(1);
    return text;
}
