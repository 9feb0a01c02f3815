/*
 * Applies the address check step by step and returns false at the first rule the address breaks.
 */
#include "TEmailAddress.h"

bool IsValidEmailAddress(const QString& address)
{
    if (address.size() < 5)
        return false;
    const qsizetype at = address.indexOf(u'@');
    // Positions counted from 1: the "@" stands at position 2 or later.
    if (at < 1)
        return false;
    if (address.size() - (at + 1) < 4)
        return false;
    if (address.contains(QStringLiteral(".@")) || address.contains(QStringLiteral("@.")))
        return false;
    for (const QChar c : address) {
        // Anything at or below 0x20 covers the space and the ASCII control characters. The
        // category tests also catch Unicode controls and separators.
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control
            || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph
            || c.category() == QChar::Separator_Space)
            return false;
        switch (c.unicode()) {
        case '/': case '\\': case '<': case '>': case ',': case ';': case '"': case '(': case ')':
            return false;
        default:
            break;
        }
    }
    return true;
}
