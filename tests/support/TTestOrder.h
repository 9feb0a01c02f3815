#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// An order as a shopper placed it on the secure server, and the document the
// server hands out for it: the elements the program reads, under an "Order"
// root, in the encoding the document declares. Values are text, so that a
// test can send whatever a server might (a comma decimal, a word for a rate).
struct TTestOrder
{
    struct Line
    {
        QString quantity = QStringLiteral("1");
        QString productName;
        QString productCode;
        QString unitPrice = QStringLiteral("0.00");
        QString taxRate = QStringLiteral("0");
        QString customFields;
    };

    quint32 number = 0;
    QString dateTime = QStringLiteral("2003-07-04 09:05:00");
    QString geography = QStringLiteral("2");
    QString customerName;
    QString customerEmail;
    QString phone;
    QString fax;
    QString address1;
    QString address2;
    QString city;
    QString stateProvince;
    QString postCode;
    QString country;
    QString instructions;
    QString subTotal = QStringLiteral("0.00");
    QString freightTotal = QStringLiteral("0.00");
    QString promotionTotal = QStringLiteral("0.00");
    QString taxTotal = QStringLiteral("0.00");
    QString total = QStringLiteral("0.00");
    QList<Line> products;
    // Each detail's "title" attribute and text.
    QList<QPair<QString, QString>> payment;

    // Elements left out of the document, by name ("CustomerName", "TaxRate" ...).
    QStringList omitted;
    // The declared encoding, in which the document is written: "UTF-8",
    // "Windows-1252", "Big5".
    QByteArray encoding = "UTF-8";

    // A complete order of a florist's shop: two lines, card payment.
    static TTestOrder Sample(quint32 number);
    QByteArray Document() const;
};
