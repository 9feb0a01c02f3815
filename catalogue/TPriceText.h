#pragma once

#include "TMoney.h"

#include <QChar>
#include <QString>

#include <optional>

// Prices as the merchant types them in the catalogue: a plain amount with the
// regional decimal separator (a point is taken too), blanks around it ignored.
// A minus sign is refused, never dropped, and a separator that is not a
// decimal separator here ("12,50" where the separator is a point) makes the
// text no price at all, rather than 1250.
class TPriceText
{
public:
    // The decimal separator of the default locale unless one is given.
    explicit TPriceText(QChar decimalSeparator = QChar());

    // Nothing for text that is not a price; an empty text is no price either.
    std::optional<TMoney> Parse(const QString& text) const;
    // As Parse, raising EQuorvisError (language string 5004) naming the field.
    TMoney Require(const QString& text, const QString& field) const;
    // With two decimals at least and four at most.
    QString Format(TMoney value) const;

private:
    QChar m_separator;
};
