#pragma once

#include "TMoney.h"

#include <QString>

#include <optional>

// How the text of an import file becomes a number, a whole number or a flag.
// Merchants' files come from spreadsheets and shop systems of every country,
// so the rules accept the common ways of writing a value and refuse what they
// cannot read without guessing: a refused value skips its record with the
// reason listed, it is never stored as 0.
namespace TImportValues {

// A decimal number as plain text with "." and an optional leading "-"
// ("-1234.5"); nothing when the text is no number. An empty cell is "0".
// Blanks and currency signs are dropped; "(12.50)" and a trailing "-" are
// negative; "12,5" is 12.5 while a comma before groups of three separates
// thousands ("1,234" and "1,234.5"); exponents are not taken.
std::optional<QString> Number(const QString& text);
std::optional<double> Float(const QString& text);
std::optional<TMoney> Money(const QString& text);
// A whole number: "3" or "3.0"; "3.7" is refused.
std::optional<qint64> Integer(const QString& text);
// "True"/"False" in any letter case, yes/no, 1/0 and -1 (true); an empty cell
// is false; anything else is refused.
std::optional<bool> Boolean(const QString& text);

} // namespace TImportValues
