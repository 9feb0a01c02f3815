#include "TParadoxHeader.h"

#include "TParadoxCrypt.h"

#include <QIODevice>
#include <QSet>

namespace {

int ReadWord(const QByteArray& bytes, qsizetype at)
{
    return quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8);
}

qint64 ReadLong(const QByteArray& bytes, qsizetype at)
{
    return qint64(quint32(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8) | (quint8(bytes[at + 2]) << 16) |
                          (quint32(quint8(bytes[at + 3])) << 24)));
}

// Whether a field of the type may take that many bytes of a record.
bool FieldSizeOk(int type, int size)
{
    switch (type) {
    case TParadoxHeader::Alpha:
    case TParadoxHeader::Bytes:
        return size >= 1 && size <= 255;
    case TParadoxHeader::Short:
        return size == 2;
    case TParadoxHeader::Date:
    case TParadoxHeader::Long:
    case TParadoxHeader::Time:
    case TParadoxHeader::AutoInc:
        return size == 4;
    case TParadoxHeader::Currency:
    case TParadoxHeader::Number:
    case TParadoxHeader::Timestamp:
        return size == 8;
    case TParadoxHeader::Logical:
        return size == 1;
    case TParadoxHeader::Memo:
    case TParadoxHeader::Blob:
    case TParadoxHeader::FmtMemo:
    case TParadoxHeader::Ole:
    case TParadoxHeader::Graphic:
        // The leader kept in the record, then ten bytes that point into the memo file.
        return size >= 10 && size <= 250;
    case TParadoxHeader::Bcd:
        return size <= 32; // the number of decimals; the field itself is 17 bytes
    default:
        return false;
    }
}

} // namespace

bool TParadoxHeader::HasMemo() const
{
    for (const TParadoxField& f : fields)
        if (f.type == Memo || f.type == FmtMemo)
            return true;
    return false;
}

std::optional<TParadoxHeader> TParadoxHeader::Read(QIODevice& device, QString& error)
{
    constexpr int fixedSize = 0x58;
    constexpr int dataHeaderSize = 0x20;
    const qint64 fileSize = device.size();
    auto refuse = [&error](const QString& why) {
        error = why;
        return std::nullopt;
    };
    if (fileSize < fixedSize || !device.seek(0))
        return refuse(QStringLiteral("file too short"));
    QByteArray head = device.read(fixedSize + dataHeaderSize);
    if (head.size() < fixedSize)
        return refuse(QStringLiteral("file too short"));

    TParadoxHeader h;
    h.recordSize = ReadWord(head, 0x00);
    h.headerSize = ReadWord(head, 0x02);
    h.fileType = quint8(head[0x04]);
    const int maxTableSize = quint8(head[0x05]);
    h.numRecords = ReadLong(head, 0x06);
    h.fileBlocks = ReadWord(head, 0x0C);
    const int firstBlock = ReadWord(head, 0x0E);
    const int numFields = qint16(ReadWord(head, 0x21));
    const quint32 encryption1 = quint32(ReadLong(head, 0x25));
    h.versionId = quint8(head[0x39]);

    // Only tables: the index files (".px", ".xnn") hold no records of their own.
    if (h.fileType != 0 && h.fileType != 2)
        return refuse(QStringLiteral("file type %1").arg(h.fileType));
    if (h.versionId < 3 || h.versionId > 12)
        return refuse(QStringLiteral("version %1").arg(h.versionId));
    if (maxTableSize != 1 && maxTableSize != 2 && maxTableSize != 3 && maxTableSize != 4 && maxTableSize != 8 &&
        maxTableSize != 16 && maxTableSize != 32)
        return refuse(QStringLiteral("block size %1").arg(maxTableSize));
    h.blockSize = maxTableSize * 0x400;
    if (h.recordSize < 1 || h.recordSize > h.blockSize - 6)
        return refuse(QStringLiteral("record size %1").arg(h.recordSize));
    if (numFields < 1 || numFields > 255)
        return refuse(QStringLiteral("field count %1").arg(numFields));
    if (h.headerSize < fixedSize || h.headerSize > fileSize)
        return refuse(QStringLiteral("header size %1").arg(h.headerSize));

    // Tables of version 4 and later carry a second header with the code page
    // and the key of an encrypted table.
    const bool dataHeader = h.versionId >= 5;
    if (dataHeader && head.size() < fixedSize + dataHeaderSize)
        return refuse(QStringLiteral("file too short"));
    h.encryption = encryption1;
    if (encryption1 == 0xFF00FF00u) {
        if (!dataHeader)
            return refuse(QStringLiteral("encryption"));
        h.encryption = quint32(ReadLong(head, 0x5C));
    }
    if (dataHeader)
        h.codePage = ReadWord(head, 0x6A);

    // The rest of the header: field types and sizes, pointers, the table's
    // name and the field names, all inside the header.
    if (!device.seek(0))
        return refuse(QStringLiteral("file too short"));
    head = device.read(h.headerSize);
    if (head.size() != h.headerSize)
        return refuse(QStringLiteral("file too short"));
    qsizetype at = dataHeader ? fixedSize + dataHeaderSize : fixedSize;
    const int tableNameLength = h.versionId == 12 ? 261 : 79;
    const qint64 namesStart = at + qint64(numFields) * 2 + 4 + qint64(numFields) * 4 + tableNameLength;
    if (namesStart > h.headerSize)
        return refuse(QStringLiteral("field count %1 past the header").arg(numFields));
    int offset = 0;
    for (int i = 0; i < numFields; ++i) {
        TParadoxField f;
        f.type = quint8(head[at + 2 * i]);
        f.size = quint8(head[at + 2 * i + 1]);
        if (!FieldSizeOk(f.type, f.size))
            return refuse(QStringLiteral("field %1 of type %2 and size %3").arg(i + 1).arg(f.type).arg(f.size));
        if (f.type == Bcd) {
            f.decimals = f.size;
            f.size = 17;
        }
        f.offset = offset;
        offset += f.size;
        h.fields.append(f);
    }
    if (offset != h.recordSize)
        return refuse(QStringLiteral("record size %1 against fields of %2").arg(h.recordSize).arg(offset));
    // pxlib copies the table's name as a C string: it must end inside its room.
    const qsizetype tableNameEnd = head.indexOf('\0', namesStart - tableNameLength);
    if (tableNameEnd < 0 || tableNameEnd >= namesStart)
        return refuse(QStringLiteral("table name"));
    at = namesStart;
    for (TParadoxField& f : h.fields) {
        const qsizetype end = head.indexOf('\0', at);
        // The reader cuts names longer than 299 bytes and would read the rest as the next name.
        if (end < 0 || end - at > 250)
            return refuse(QStringLiteral("field names"));
        f.name = head.mid(at, end - at);
        at = end + 1;
    }

    // The chain of data blocks: each inside the file, none twice, each
    // holding whole records that fit in it, and as many as the header counts.
    if (h.numRecords > qint64(h.fileBlocks) * ((h.blockSize - 6) / h.recordSize))
        return refuse(QStringLiteral("record count %1").arg(h.numRecords));
    QSet<int> seen;
    qint64 records = 0;
    for (int block = h.numRecords > 0 || firstBlock != 0 ? firstBlock : 0; block != 0;) {
        if (block < 1 || block > h.fileBlocks || seen.contains(block))
            return refuse(QStringLiteral("block %1").arg(block));
        seen.insert(block);
        if (h.BlockOffset(block) + 6 > fileSize || !device.seek(h.BlockOffset(block)))
            return refuse(QStringLiteral("block %1 past the end").arg(block));
        QByteArray data = device.read(h.blockSize);
        data.resize(h.blockSize, '\0');
        if (h.encryption != 0)
            TParadoxCrypt::DecryptTableBlock(data, h.encryption, block);
        const int addDataSize = qint16(ReadWord(data, 4));
        if (addDataSize < -h.recordSize || addDataSize % h.recordSize != 0 ||
            addDataSize + h.recordSize + 6 > h.blockSize)
            return refuse(QStringLiteral("block %1 holds %2 bytes").arg(block).arg(addDataSize));
        const int inBlock = addDataSize / h.recordSize + 1;
        if (h.BlockOffset(block) + 6 + qint64(inBlock) * h.recordSize > fileSize)
            return refuse(QStringLiteral("block %1 past the end").arg(block));
        records += inBlock;
        h.blocks.append(block);
        block = ReadWord(data, 0);
    }
    if (records != h.numRecords)
        return refuse(QStringLiteral("record count %1 against %2 in the blocks").arg(h.numRecords).arg(records));
    error.clear();
    return h;
}
