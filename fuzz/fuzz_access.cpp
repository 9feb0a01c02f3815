#include "EQuorvisError.h"
#include "TAccessSource.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Access databases are whatever file the merchant picks: any bytes are read
// as the import reads them (the tables listed, each table's columns and
// records) or refused with a message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        for (const QString& table : TAccessSource::Tables(bytes)) {
            try {
                TAccessSource source(bytes, table);
                source.Count();
                QStringList cells;
                qint64 row = 0;
                while (source.Next(cells, row)) {
                }
            } catch (const EQuorvisError&) {
            }
        }
    } catch (const EQuorvisError&) {
    }
    return 0;
}
