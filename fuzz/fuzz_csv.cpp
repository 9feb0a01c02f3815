#include "EQuorvisError.h"
#include "TCodePage.h"
#include "TCsvReader.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Import files come from spreadsheets and shop systems of every country: any
// bytes are read as headings and records, or refused with a message, whichever
// encoding the file's first bytes or the shop's code page make it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int codePage : {1252, 950, 932, TCodePage::Utf8}) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        try {
            TCsvReader reader(buffer, codePage);
            reader.ReadHeadings();
            TCsvRecord record;
            qint64 line = 0;
            while (reader.Next(record)) {
                // Every record has a cell per heading and begins below the one before.
                if (record.cells.size() != reader.Headings().size() || record.line <= line)
                    __builtin_trap();
                line = record.line;
            }
            reader.TakeWarnings();
        } catch (const EQuorvisError&) {
        }
    }
    return 0;
}
