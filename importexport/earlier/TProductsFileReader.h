#pragma once

#include "TEarlierTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads the products file of the earlier releases (".DAT" beside the source):
// mark 29522 of release 2.01 holds its records as strings; marks 29523 and
// 29524 hold one block with the saved product table. Category entries before
// the products are read past.
class TProductsFileReader
{
public:
    static constexpr qint64 Mark201 = 29522;
    static constexpr qint64 Mark203 = 29523;
    static constexpr qint64 Mark302 = 29524;

    struct TResult
    {
        TEarlierTable products;
        // What the merchant should find in the import's log.
        QStringList warnings;
    };

    // Reads the path with its extension replaced by ".DAT". A file of another
    // mark shows its boxes and passes an EEarlierFileError on; damaged
    // category entries or a damaged product block are shown as warnings and
    // the reading goes on (an empty table for a damaged block).
    static TResult Read(const QString& path, qint64 mark);

    // The same from the bytes, with the boxes shown the same way.
    static TResult ReadBytes(const QByteArray& data, qint64 mark, int codePage = 1252);

    // The columns of the 3.02 product table, in its order; a 2.01 record's
    // strings fill them in this order.
    static const QStringList ProductColumns;
};
