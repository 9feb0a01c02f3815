#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// Paradox tables made at test time: the table by pxlib, the memo file (".mb")
// by the small writer here, from the format's public layout, since pxlib's
// own memo writer cannot be used (its memo reader aborts).
namespace TParadoxFixture {

struct TColumn
{
    QByteArray name;
    int type; // TParadoxHeader's field types
    int size;
};

// Writes `fileName` (a ".db") and, when a column is a memo, the ".mb" beside
// it. Values: QString for text and memos, int or qint64, double, bool,
// QDate, QTime, QDateTime; a null QVariant leaves the field empty. Texts are
// written in `codePage`, which the header names; a password encrypts both files.
void Write(const QString& fileName, const QList<TColumn>& columns, const QList<QVariantList>& rows,
           const QByteArray& password = QByteArray(), int codePage = 1252);

} // namespace TParadoxFixture
