#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// A minimal Jet 4 database of our own for tests: each table gets its
// definition page and as many data pages as its rows fill; no indexes, no
// properties. The catalogue holds one row per table (a system table when
// asked), which is what libmdb and Debian's mdb-export read.
class TJetWriter
{
public:
    enum class Type { Text, Memo, Long, Double, Money, Date, Bool };
    struct Column
    {
        QString name;
        Type type;
    };

    // A row gives one value per column; a null QVariant is a null cell. Money
    // is given as text ("12.5"), a date as a QDateTime.
    void AddTable(const QString& name, const QList<Column>& columns, const QList<QVariantList>& rows,
                  bool system = false);
    QByteArray Bytes() const;
    bool Write(const QString& fileName) const;

private:
    struct Table
    {
        QString name;
        QList<Column> columns;
        QList<QVariantList> rows;
        bool system;
    };
    QList<Table> m_tables;
};
