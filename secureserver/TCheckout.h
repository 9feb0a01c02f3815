#pragma once

#include "TServerRequest.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The shop's checkout arithmetic and documents, widget-free and without
// storage: money in ten-thousandths and tax rates in millionths, integers
// throughout, so that a total is the same on every machine.
namespace TCheckout {

// "12.5", "12,50", "-3": ten-thousandths; nothing when it is no amount.
std::optional<qint64> ParseMoney(const QString& text);
// With "." and the given number of decimals (2 or 4), rounded half away from zero.
QString FormatMoney(qint64 tenThousandths, int decimals = 2);
// A fraction ("0.1", "0,125") in millionths; nothing when it is no number.
std::optional<qint64> ParseRate(const QString& text);
QString FormatRate(qint64 millionths);
// Rounded to the cent, half away from zero.
qint64 RoundToCent(qint64 tenThousandths);

// One product of the catalogue the desktop last published.
struct TProduct
{
    QString id;
    QString code;
    QString name;
    qint64 price = 0;          // ex tax
    qint64 domesticRate = 0;   // millionths
    qint64 internationalRate = 0;
    double weight = 0;
};

// The catalogue from the fields of "Rav2Uvidaz/UpdateCatalogue.asp": per
// product "ProductID", "ProductCode", "ProductName", "UnitPrice",
// "DomesticTax", "InternationalTax", "Weight", in that order.
QList<TProduct> ParseCatalogue(const TFormFields& fields);

struct TLine
{
    TProduct product;
    int quantity = 0;
    qint64 postedPrice = 0; // what the cart page showed, ex tax
    QString customFields;
};

enum class TGeography { Local = 1, Domestic = 2, International = 3 };

struct TTotals
{
    qint64 subTotal = 0; // the lines with their tax
    qint64 freight = 0;  // with freight tax
    qint64 promotion = 0; // zero or negative
    qint64 tax = 0;      // the tax inside the subtotal and the freight
    qint64 total = 0;    // subTotal + freight + promotion
};

// A line's unit price with tax, to the cent, as the cart page shows it.
qint64 UnitPriceWithTax(const TLine& line, TGeography geography);

// The merchant's freight, promotion and tax settings as the desktop sent them
// ("Freight", "Promotions", "Tax" pages); `today` for the promotion's expiry.
TTotals Totals(const QList<TLine>& lines, TGeography geography, const TFormFields& freight, const TFormFields& promotion,
               const TFormFields& tax, const QDate& today);

struct TCustomer
{
    QString name, email, phone, fax, address1, address2, city, state, postCode, country, instructions;
};

// The order document the desktop downloads, UTF-8; "ordersleft" is added when it is handed out.
QByteArray OrderDocument(quint32 orderNumber, const QDateTime& placedUtc, TGeography geography, const TCustomer& customer,
                         const QList<TLine>& lines, const TTotals& totals, const QList<QPair<QString, QString>>& payment);

// Shopper text with every run of 13 to 19 digits that passes the Luhn check
// masked but for its last four, so that no card number is stored.
QString MaskCardNumbers(const QString& text);

} // namespace TCheckout
