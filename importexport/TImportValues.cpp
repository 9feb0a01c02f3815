/*
 * Turns import cell text into a canonical number string, then into a double, money, a whole number
 * or a flag. Number strips blanks and currency signs, reads one sign, splits off a fraction at a
 * dot or a lone decimal comma, and checks thousands groups through WholePart; the other readers
 * build on its result.
 */
#include "TImportValues.h"

#include <QStringList>

namespace {

bool AllDigits(QStringView text)
{
    // Empty text has no digits, so an empty fraction after a decimal comma ("12,") is refused.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The whole part of a number with commas: either every comma stands before a
// group of exactly three digits (thousands), or there is none.
std::optional<QString> WholePart(const QString& whole)
{
    if (!whole.contains(u','))
        return AllDigits(whole) ? std::optional<QString>(whole) : std::nullopt;
    const QStringList groups = whole.split(u',');
    // "1,234,567" gives the groups "1", "234" and "567", and so "1234567"; "12,34" and ",123" are
    // refused.
    if (groups.first().isEmpty() || groups.first().size() > 3 || !AllDigits(groups.first()))
        return std::nullopt;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups.at(i).size() != 3 || !AllDigits(groups.at(i)))
            return std::nullopt;
    return groups.join(QString());
}

} // namespace

std::optional<QString> TImportValues::Number(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        // Blanks of every kind and currency signs ("$", "€", "NT$" keeps its letters
        // and is refused) carry no value.
        if (c.isSpace() || c.category() == QChar::Symbol_Currency)
            continue;
        s.append(c);
    }
    // A cell holding only blanks or currency signs counts as 0, as an empty one does.
    if (s.isEmpty())
        return QStringLiteral("0");

    bool negative = false;
    if (s.startsWith(u'(') && s.endsWith(u')')) {
        negative = true;
        s = s.mid(1, s.size() - 2);
    }
    // "()" holds no number.
    if (s.isEmpty())
        return std::nullopt;
    // One sign at most: "(12.50)", "-12.50" and "12.50-" are all negative.
    const QChar first = s.at(0);
    // Also takes the Unicode minus sign; "(-5)" is refused because it would carry two signs.
    if (first == u'-' || first == QChar(0x2212) || first == u'+') {
        if (negative)
            return std::nullopt;
        negative = first != u'+';
        s.remove(0, 1);
    } else if (s.endsWith(u'-')) {
        if (negative)
            return std::nullopt;
        negative = true;
        s.chop(1);
    }
    if (s.isEmpty())
        return std::nullopt;

    QString whole;
    QString fraction;
    const qsizetype dot = s.indexOf(u'.');
    if (dot >= 0) {
        // A second dot, as in "1.234.5", is refused.
        if (s.indexOf(u'.', dot + 1) >= 0)
            return std::nullopt;
        whole = s.left(dot);
        fraction = s.mid(dot + 1);
        if (!fraction.isEmpty() && !AllDigits(fraction))
            return std::nullopt;
    } else {
        const qsizetype comma = s.lastIndexOf(u',');
        // "12,5" splits into 12 and 5; "1,234" has three digits after its comma and stays whole
        // for WholePart; "1,2,3" holds two commas and WholePart refuses it.
        if (comma >= 0 && s.indexOf(u',') == comma && s.size() - comma - 1 != 3) {
            // One comma not followed by three digits: a decimal comma ("12,5").
            whole = s.left(comma);
            fraction = s.mid(comma + 1);
            if (!AllDigits(fraction))
                return std::nullopt;
        } else {
            whole = s;
        }
    }
    // "." alone is refused; ".5" gets the whole part "0" and becomes "0.5".
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    const std::optional<QString> digits = WholePart(whole);
    if (!digits)
        return std::nullopt;
    // "3.50" becomes "3.5" and "3.0" becomes "3", which lets Integer take "3.0".
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    QString result = *digits;
    while (result.size() > 1 && result.startsWith(u'0'))
        result.remove(0, 1);
    if (!fraction.isEmpty())
        result += u'.' + fraction;
    // "-0" and "(0.00)" both come out as "0".
    if (negative && result != QStringLiteral("0"))
        result.prepend(u'-');
    return result;
}

std::optional<double> TImportValues::Float(const QString& text)
{
    const std::optional<QString> n = Number(text);
    if (!n)
        return std::nullopt;
    bool ok = false;
    const double value = n->toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<TMoney> TImportValues::Money(const QString& text)
{
    const std::optional<QString> n = Number(text);
    if (!n)
        return std::nullopt;
    return TMoney::Parse(*n);
}

std::optional<qint64> TImportValues::Integer(const QString& text)
{
    const std::optional<QString> n = Number(text);
    // "3.7" keeps its dot and is refused; a value past qint64's range fails toLongLong and is
    // refused too.
    if (!n || n->contains(u'.'))
        return std::nullopt;
    bool ok = false;
    const qint64 value = n->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<bool> TImportValues::Boolean(const QString& text)
{
    // Case and surrounding blanks are ignored, so " YES " reads as true.
    const QString s = text.trimmed().toLower();
    if (s.isEmpty() || s == u"false" || s == u"no" || s == u"0")
        return false;
    if (s == u"true" || s == u"yes" || s == u"1" || s == u"-1")
        return true;
    return std::nullopt;
}
