#pragma once

#include "TMoney.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The figures of an order as the merchant reads them in the orders window,
// the order window and the printed report: amounts in the locale's currency
// format with two decimals, tax rates as per cent, dates in the short format.
class TOrderFigures
{
public:
    explicit TOrderFigures(const QLocale& locale = QLocale());

    // The amount plus the rate (a fraction) of it, rounded half away from
    // zero to four decimals.
    static TMoney WithTax(TMoney amount, double rate);
    // The unit price times the quantity with its tax; without tax when the
    // rate cannot be read.
    static TMoney LineSubTotal(TMoney unitPrice, quint32 quantity, std::optional<double> rate);

    QString Currency(TMoney amount) const;
    // The rate times 100 in the shortest form with a "%": "10%", "12.5%";
    // "0%" when the rate cannot be read.
    QString TaxRate(std::optional<double> rate) const;
    QString Date(const QDateTime& value) const;
    QString DateAndTime(const QDateTime& value) const;
    // Language strings 1309 to 1312.
    static QString Locality(quint32 locality);
    // Language strings 1330 and 1331; any other status as its number.
    static QString Status(quint32 status);

private:
    QLocale m_locale;
};
