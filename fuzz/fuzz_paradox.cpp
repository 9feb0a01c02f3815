#include "EQuorvisError.h"
#include "TParadoxSource.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Paradox tables come from merchants' old programs, some of them damaged. The
// input is a table and its memo file: four bytes (little-endian) give the
// table's length, the table follows, and whatever is left is the memo file.
// The header check must stop every table pxlib cannot read safely; the memo
// reader must stay inside the memo file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    quint32 length = 0;
    std::memcpy(&length, data, 4);
    const size_t tableSize = std::min<size_t>(length, size - 4);
    const QByteArray table(reinterpret_cast<const char*>(data) + 4, qsizetype(tableSize));
    const QByteArray memo(reinterpret_cast<const char*>(data) + 4 + tableSize, qsizetype(size - 4 - tableSize));
    try {
        TParadoxSource source(table, memo.isEmpty() ? nullptr : &memo, 1252);
        source.Columns();
        source.Count();
        QStringList cells;
        qint64 row = 0;
        while (source.Next(cells, row)) {
        }
    } catch (const EQuorvisError&) {
    }
    return 0;
}
