#pragma once

#include "TMoney.h"
#include "TOrderCustomerBook.h"

#include <QChar>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

class TOrderDocument;

struct TDownloadedLine
{
    QString product;
    QString productCode;
    quint32 quantity = 0;
    TMoney unitPrice;
    double taxRate = 0.0;
    QString customFields;
};

// One order as the download stores it: the values of an order document,
// read and checked before anything is written.
struct TDownloadedOrder
{
    quint32 number = 0;
    QDateTime date;
    quint32 locality = 0;
    TOrderContact customer;
    QString instructions;
    TMoney subTotal;
    TMoney freight;
    TMoney promotion;
    TMoney tax;
    TMoney total;
    QList<TDownloadedLine> lines;
    QList<QPair<QString, QString>> paymentDetails;

    // Numbers are read with the decimal separator given (a point is taken
    // too). Raises EQuorvisError for an order that cannot be stored: no
    // order number, no customer name, a tax rate that is no number.
    static TDownloadedOrder FromDocument(const TOrderDocument& document, QChar decimalSeparator,
                                         const QDateTime& now = QDateTime::currentDateTime());

    // "yyyy-mm-dd hh:nn:ss" read by character position: a date part that
    // is no number is today's, a time part that is no number is 0; a date
    // that does not exist gives now, a time that does not exist midnight.
    static QDateTime ReadDateTime(const QString& text, const QDateTime& now);
};
