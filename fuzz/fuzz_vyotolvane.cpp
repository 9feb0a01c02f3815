#include "EEarlierFileError.h"
#include "EarlierFuzzSupport.h"
#include "TVyoTolvaneTables.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool Save(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// The vyoTolvane edition's tables in "wwwDB", as the import reads them. The
// input picks the table by its first byte; four bytes (little-endian) give
// the table's length, the table follows, and whatever is left is its memo
// file. Every table ends whole, with a cell per listed column in every row,
// or in an EEarlierFileError naming it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceEarlierReaders();
    static QTemporaryDir folder;
    static const bool made = QDir(folder.path()).mkpath(QStringLiteral("wwwDB"));
    if (!made || size < 5)
        return 0;
    const QList<TVyoTolvaneTables::TTable>& tables = TVyoTolvaneTables::Tables();
    const TVyoTolvaneTables::TTable& table = tables[data[0] % tables.size()];
    quint32 length = 0;
    std::memcpy(&length, data + 1, 4);
    const size_t tableSize = std::min<size_t>(length, size - 5);
    const QByteArray db(reinterpret_cast<const char*>(data) + 5, qsizetype(tableSize));
    const QByteArray mb(reinterpret_cast<const char*>(data) + 5 + tableSize, qsizetype(size - 5 - tableSize));

    const QString base = folder.path() + QStringLiteral("/wwwDB/") + table.name;
    QFile::remove(base + QStringLiteral(".MB"));
    if (!Save(base + QStringLiteral(".DB"), db) || (!mb.isEmpty() && !Save(base + QStringLiteral(".MB"), mb)))
        return 0;
    const TVyoTolvaneTables tables2(folder.path() + QStringLiteral("/shop.vto"));
    try {
        const TEarlierTable read = tables2.Read(table.name);
        if (read.columns.size() != table.columns.size())
            __builtin_trap();
        for (const QStringList& row : read.rows) {
            if (row.size() != read.columns.size())
                __builtin_trap();
        }
    } catch (const EEarlierFileError&) {
    }
    QFile::remove(base + QStringLiteral(".DB"));
    return 0;
}
