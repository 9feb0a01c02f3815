/*
 * Turns typed prices into TMoney and back with one decimal separator fixed at construction. Parse
 * screens the text before TMoney::ParseLenient reads it.
 */
#include "TPriceText.h"

#include "EQuorvisError.h"
#include "TGlobalResourceManager.h"

#include <QLocale>

TPriceText::TPriceText(QChar decimalSeparator)
{
    const QString point = QLocale().decimalPoint();
    // An explicit separator wins; otherwise the locale's first decimal-point character is used, or
    // a point if the locale gives none.
    m_separator = !decimalSeparator.isNull() ? decimalSeparator : point.isEmpty() ? QChar(u'.') : point.at(0);
}

std::optional<TMoney> TPriceText::Parse(const QString& text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.contains(u'-') || t.contains(u'\u2212'))
        return std::nullopt;
    // One kind of separator in one amount: "1.234,50" is not a price.
    if (m_separator != u'.' && t.contains(m_separator) && t.contains(u'.'))
        return std::nullopt;
    return TMoney::ParseLenient(t, m_separator);
}

TMoney TPriceText::Require(const QString& text, const QString& field) const
{
    const std::optional<TMoney> price = Parse(text);
    if (!price)
        throw EQuorvisError(LangStr(5004).arg(text.trimmed(), field));
    return *price;
}

QString TPriceText::Format(TMoney value) const
{
    QString text = value.Format(4, m_separator);
    const qsizetype at = text.indexOf(m_separator);
    // Example: "12.5000" loses zeros until two decimals remain, giving "12.50", while "12.3450"
    // becomes "12.345".
    while (at >= 0 && text.size() - at - 1 > 2 && text.endsWith(u'0'))
        text.chop(1);
    return text;
}
