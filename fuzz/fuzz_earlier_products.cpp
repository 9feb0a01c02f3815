#include "EEarlierFileError.h"
#include "EarlierFuzzSupport.h"
#include "TProductsFileReader.h"
#include "TSavedTableLoader.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>

// The products files of every mark, and the saved tables inside them: any
// bytes end in a table whose every row has a cell per column, or an
// EEarlierFileError.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceEarlierReaders();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (qint64 mark : {TProductsFileReader::Mark201, TProductsFileReader::Mark203, TProductsFileReader::Mark302}) {
        try {
            const TProductsFileReader::TResult result = TProductsFileReader::ReadBytes(bytes, mark);
            for (const QStringList& row : result.products.rows) {
                if (row.size() != result.products.columns.size())
                    __builtin_trap();
            }
        } catch (const EEarlierFileError&) {
        }
    }
    const TEarlierTable table = TSavedTableLoader::LoadOrEmpty(bytes);
    for (const QStringList& row : table.rows) {
        if (row.size() != table.columns.size())
            __builtin_trap();
    }
    return 0;
}
