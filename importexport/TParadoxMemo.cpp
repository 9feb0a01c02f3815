/*
 * Reads the text of a memo field, given the field's bytes in its record. Read takes a pointer and
 * a length from the last ten bytes of the field and returns short texts straight from the record.
 * Longer texts are looked up in the memo file by the type byte of the block the pointer names:
 * type 2 is a block holding one memo, type 3 a block shared through five-byte entries. Every file
 * read goes through ReadAt, which refuses ranges past the device's end and, for an encrypted file,
 * decrypts whole 256-byte chunks before cutting out the bytes asked for.
 */
#include "TParadoxMemo.h"

#include "TParadoxCrypt.h"

#include <QIODevice>

namespace {

constexpr qint64 BlockSize = 4096;

// Little-endian 32-bit value from the four bytes starting at `at`.
quint32 Long(const QByteArray& bytes, qsizetype at)
{
    return quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8) | (quint8(bytes[at + 2]) << 16) |
           (quint32(quint8(bytes[at + 3])) << 24);
}

} // namespace

std::optional<QByteArray> TParadoxMemo::ReadAt(qint64 position, qint64 length)
{
    // A range reaching past the device's end is refused before any seek, so a damaged offset or
    // length never turns into a read.
    if (position < 0 || length < 0 || position + length > m_device->size())
        return std::nullopt;
    if (m_encryption == 0) {
        if (!m_device->seek(position))
            return std::nullopt;
        QByteArray bytes = m_device->read(length);
        return bytes.size() == length ? std::optional<QByteArray>(bytes) : std::nullopt;
    }
    // An encrypted memo file is scrambled in chunks of 256 bytes: read whole chunks.
    const qint64 start = position / 256 * 256;
    const qint64 end = (position + length + 255) / 256 * 256;
    if (!m_device->seek(start))
        return std::nullopt;
    QByteArray bytes = m_device->read(end - start);
    // Pads with zeros when the file ends inside the last chunk, so decryption always sees whole
    // chunks; the bytes returned lie before the file's end, because of the check above.
    bytes.resize(end - start, '\0');
    TParadoxCrypt::DecryptMemoBytes(bytes, m_encryption);
    return bytes.mid(position - start, length);
}

std::optional<QByteArray> TParadoxMemo::Read(const QByteArray& field, QString& error)
{
    // The pointer is read at `leader` and the length at `leader + 4`; `leader` counts the field's
    // bytes before its last ten. Example: a 50-byte field has its pointer in bytes 40 to 43 and
    // its length in bytes 44 to 47.
    const qsizetype leader = field.size() - 10;
    const quint32 pointer = Long(field, leader);
    const qint64 size = Long(field, leader + 4);
    if (size == 0)
        return QByteArray();
    // Short texts live in the record alone.
    if (size <= leader)
        return field.left(size);
    if (!m_device) {
        error = QStringLiteral("no memo file");
        return std::nullopt;
    }
    // The low byte is the entry's index in a shared block, and the rest is the block's offset in
    // the file. Example: pointer 0x00012305 gives index 5 and offset 0x12300.
    const int index = int(pointer & 0xff);
    const qint64 offset = pointer & 0xffffff00u;
    auto damaged = [&error](const QString& why) {
        error = why;
        return std::nullopt;
    };
    // The first block of the file is its header, never a memo's.
    if (offset < BlockSize || size > m_device->size())
        return damaged(QStringLiteral("memo at %1 of %2 bytes").arg(offset).arg(size));
    const std::optional<QByteArray> head = ReadAt(offset, 12);
    if (!head)
        return damaged(QStringLiteral("memo at %1 past the end").arg(offset));
    if (quint8(head->at(0)) == 2) {
        // A block of its own: type, blocks of 4 KiB, length, modification number, then the text.
        const qint64 blocks = quint8(head->at(1)) | (quint8(head->at(2)) << 8);
        // Index 0xff marks a block that holds one memo. The length stored in the block must equal
        // the record's, and 9 bytes of head plus the text must fit in the block's count of 4 KiB
        // blocks. Example: 2 blocks allow at most 8183 bytes.
        if (index != 0xff || Long(*head, 3) != size || 9 + size > blocks * BlockSize)
            return damaged(QStringLiteral("memo block at %1").arg(offset));
        const std::optional<QByteArray> text = ReadAt(offset + 9, size);
        if (!text)
            return damaged(QStringLiteral("memo at %1 past the end").arg(offset));
        return text;
    }
    if (quint8(head->at(0)) == 3) {
        // A block shared by up to 64 short memos, each found through its entry of five bytes.
        if (index >= 64)
            return damaged(QStringLiteral("memo entry %1").arg(index));
        const std::optional<QByteArray> entry = ReadAt(offset + 12 + index * 5, 5);
        if (!entry)
            return damaged(QStringLiteral("memo entry %1").arg(index));
        // Entry byte 0 is the start in 16-byte units, byte 1 is the count of 16-byte units, and
        // byte 4 is the bytes used in the last unit. Example: entry 3, 2, x, x, 5 gives start 48
        // and length 16 + 5 = 21.
        const qint64 start = qint64(quint8(entry->at(0))) * 16;
        const qint64 length = (qint64(quint8(entry->at(1))) - 1) * 16 + quint8(entry->at(4));
        // A start below 12 would lie within the block's leading bytes, and the text must end
        // inside the block's 4096 bytes.
        if (length != size || start < 12 || start + length > BlockSize)
            return damaged(QStringLiteral("memo entry %1").arg(index));
        const std::optional<QByteArray> text = ReadAt(offset + start, length);
        if (!text)
            return damaged(QStringLiteral("memo at %1 past the end").arg(offset));
        return text;
    }
    // Any other block type is refused as damaged.
    return damaged(QStringLiteral("memo block type %1").arg(quint8(head->at(0))));
}
