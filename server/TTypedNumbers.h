#pragma once

#include "TMoney.h"

#include <QChar>
#include <QString>

#include <optional>

// Numbers as the merchant types and reads them in the settings window and the
// freight and promotion frames: with the regional decimal separator (a point
// is taken too, so that a number pasted from elsewhere still reads), no
// thousands separators, blanks around the number ignored.
class TTypedNumbers
{
public:
    // The decimal separator of the default locale unless one is given.
    explicit TTypedNumbers(QChar decimalSeparator = QChar());

    QChar DecimalSeparator() const { return m_separator; }

    // Nothing for text that is not a finite decimal number.
    std::optional<double> Decimal(const QString& text) const;
    // Rounded half away from zero to four decimals.
    std::optional<TMoney> Money(const QString& text) const;

    // The conversions that stop an entry: EQuorvisError "<text> is not a
    // valid number for <field>" (language string 5004) for text that is not a
    // number, and language string 5528 for a number below zero.
    double RequireDecimal(const QString& text, const QString& field) const;
    TMoney RequireMoney(const QString& text, const QString& field) const;
    double RequireNonNegative(const QString& text, const QString& field) const;
    TMoney RequireNonNegativeMoney(const QString& text, const QString& field) const;

    // The shortest decimal form (12.5, 10, 0.125).
    QString Shortest(double value) const;
    // Money with two decimals at least and four at most (12.50, 0.0125).
    QString Money(TMoney value) const;

private:
    QChar m_separator;
};
