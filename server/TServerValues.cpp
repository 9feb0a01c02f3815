/*
 * Formats values for the server's form fields: booleans as "true" or "false", money and reals with
 * trailing zeros trimmed and the configured decimal separator, and dates as yyyyMMdd.
 */
#include "TServerValues.h"

#include <QLocale>

#include <cmath>

TServerValues::TServerValues(QChar decimalSeparator)
    : m_separator(decimalSeparator.isNull() ? QLocale().decimalPoint().at(0) : decimalSeparator)
{
}

QString TServerValues::Boolean(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString TServerValues::Money(TMoney value) const
{
    QString text = value.Format(4, u'.');
    // Example: 12.5 formats as "12.5000" and becomes "12.5". The point check keeps a text without
    // a point, such as "100", from losing its zeros.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    text.replace(u'.', m_separator);
    return text;
}

QString TServerValues::Real(double value) const
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Uses fifteen significant digits. Exponent form appears only for very large or very small
    // values; for example, 1e15 prints "1e+15" and becomes "1E15".
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0) {
        // "1.5e-07" as "1.5E-7".
        QString exponent = text.mid(e + 1);
        QString sign;
        if (exponent.startsWith(u'-') || exponent.startsWith(u'+')) {
            if (exponent.startsWith(u'-'))
                sign = QStringLiteral("-");
            exponent.remove(0, 1);
        }
        // Leading zeros are dropped, but one digit always stays, so an exponent of "00" gives "0".
        while (exponent.size() > 1 && exponent.startsWith(u'0'))
            exponent.remove(0, 1);
        text = text.left(e) + u'E' + sign + exponent;
    }
    text.replace(u'.', m_separator);
    return text;
}

QString TServerValues::Date(const QDateTime& value)
{
    // An invalid date is sent as "18991230".
    const QDate date = value.isValid() ? value.date() : QDate(1899, 12, 30);
    return date.toString(QStringLiteral("yyyyMMdd"));
}
