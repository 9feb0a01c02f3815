#pragma once

#include "TMoney.h"

#include <QChar>
#include <QDateTime>
#include <QString>

// How values are written into the fields of a secure-server request. Numbers
// carry the regional decimal separator of the user's locale, which is how the
// server has always received them.
class TServerValues
{
public:
    // The decimal separator of the default locale unless one is given.
    explicit TServerValues(QChar decimalSeparator = QChar());

    QChar DecimalSeparator() const { return m_separator; }

    static QString Integer(qint64 value) { return QString::number(value); }
    static QString Boolean(bool value);
    // The shortest form with up to four decimals: 12.5, 10, 0.0125.
    QString Money(TMoney value) const;
    // The shortest form with up to 15 significant digits: 0.125, 0.1;
    // exponents as "1.5E-7".
    QString Real(double value) const;
    // "yyyymmdd". A date never set is the zero date, 30 December 1899, as
    // the server has always been sent for it.
    static QString Date(const QDateTime& value);

private:
    QChar m_separator;
};
