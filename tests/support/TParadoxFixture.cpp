/*
 * Writes a Paradox table for tests through pxlib, then patches what pxlib does not write: the code
 * page in the header and the memo file. Write builds pxlib's field list from the columns and fills
 * one flat record per row, column by column, with PutValue, which also collects long memo texts in
 * a TMemoWriter. After pxlib has closed the table, its header is reopened to set the code page and
 * read the four bytes at 0x5C. The memo bytes, encrypted with that value when a password is given,
 * then go to a .mb file beside the table.
 */
#include "TParadoxFixture.h"

#include "TCodePage.h"
#include "TParadoxCrypt.h"
#include "TParadoxHeader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>

// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <cstring>

namespace {

// Little-endian 16 bits; anything above bit 15 is dropped.
void PutWord(QByteArray& bytes, qsizetype at, quint32 value)
{
    bytes[at] = char(value & 0xff);
    bytes[at + 1] = char((value >> 8) & 0xff);
}

// Low word first, so the 32 bits are little-endian.
void PutLong(QByteArray& bytes, qsizetype at, quint32 value)
{
    PutWord(bytes, at, value & 0xffff);
    PutWord(bytes, at + 2, value >> 16);
}

// Counts 1 January of year 1 as day 1: 2 January of year 1 gives 2.
qint64 DayOf(const QDate& date)
{
    return date.toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1;
}

// The memo file: a header block, then one block of 4 KiB (or more) per memo.
class TMemoWriter
{
public:
    // Starts as one zeroed 4096-byte header block with the word at offset 1 set to 1; memo blocks
    // are appended after it.
    TMemoWriter() : m_bytes(4096, '\0') { PutWord(m_bytes, 1, 1); }
    // The ten bytes that point from the record to the memo.
    void Add(char* field, int fieldSize, const QByteArray& text)
    {
        // The last 10 bytes of the field are the pointer; the leader before them holds as much of
        // the text as fits, so a 30-byte field holds the first 20 bytes.
        const int leader = fieldSize - 10;
        std::memcpy(field, text.constData(), size_t(qMin<qsizetype>(leader, text.size())));
        QByteArray pointer(10, '\0');
        PutLong(pointer, 4, quint32(text.size()));
        // Only a text longer than the leader gets blocks in the memo file; a shorter one gets a
        // pointer holding just its length.
        if (text.size() > leader) {
            const qint64 offset = m_bytes.size();
            // 9 header bytes plus the text, rounded up to whole 4096-byte blocks: a 5000-byte text
            // needs (9 + 5000 + 4095) / 4096 = 2 blocks.
            const qint64 blocks = (9 + text.size() + 4095) / 4096;
            QByteArray block(blocks * 4096, '\0');
            // Block layout: byte 0 is 2, the word at 1 the block count, the long at 3 the text
            // length, the word at 7 is 1, and the text starts at byte 9.
            block[0] = 2;
            PutWord(block, 1, quint32(blocks));
            PutLong(block, 3, quint32(text.size()));
            PutWord(block, 7, 1);
            block.replace(9, text.size(), text);
            m_bytes.append(block);
            // m_bytes grows only in whole 4096-byte blocks, so the offset's low byte is 0 and the
            // OR fills it: the first memo at 4096 gives 0x10FF.
            PutLong(pointer, 0, quint32(offset) | 0xff);
            PutWord(pointer, 8, 1);
        }
        std::memcpy(field + leader, pointer.constData(), 10);
    }
    QByteArray Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

void PutValue(pxdoc_t* doc, char* data, const TParadoxFixture::TColumn& column, const QVariant& value,
              int codePage, TMemoWriter& memo)
{
    // A null value leaves the field's bytes zero, as the record was made.
    if (value.isNull())
        return;
    switch (column.type) {
    case TParadoxHeader::Alpha: {
        // Text longer than the column is cut to its size; shorter text leaves the zero bytes after
        // it.
        const QByteArray bytes = TCodePage::Encode(value.toString(), codePage).bytes.left(column.size);
        std::memcpy(data, bytes.constData(), size_t(bytes.size()));
        break;
    }
    case TParadoxHeader::Short:
        PX_put_data_short(doc, data, 2, short(value.toInt()));
        break;
    case TParadoxHeader::Long:
    case TParadoxHeader::AutoInc:
        PX_put_data_long(doc, data, 4, value.toInt());
        break;
    case TParadoxHeader::Date:
        PX_put_data_long(doc, data, 4, int(DayOf(value.toDate())));
        break;
    case TParadoxHeader::Time:
        // Milliseconds since midnight: 12:00 gives 43200000.
        PX_put_data_long(doc, data, 4, value.toTime().msecsSinceStartOfDay());
        break;
    case TParadoxHeader::Currency:
    case TParadoxHeader::Number:
        PX_put_data_double(doc, data, 8, value.toDouble());
        break;
    case TParadoxHeader::Timestamp: {
        const QDateTime stamp = value.toDateTime();
        // Days times 86400000 plus milliseconds: noon on 2 January of year 1 gives 2 × 86400000 +
        // 43200000 = 216000000.
        PX_put_data_double(doc, data, 8,
                           double(DayOf(stamp.date())) * 86400000.0 + stamp.time().msecsSinceStartOfDay());
        break;
    }
    case TParadoxHeader::Logical:
        // 0x81 for true and 0x80 for false, so a null value, left at 0, stays apart from both.
        data[0] = char(value.toBool() ? 0x81 : 0x80);
        break;
    case TParadoxHeader::Memo:
    case TParadoxHeader::FmtMemo:
        memo.Add(data, column.size, TCodePage::Encode(value.toString(), codePage).bytes);
        break;
    // Other column types keep their zero bytes.
    default:
        break;
    }
}

} // namespace

void TParadoxFixture::Write(const QString& fileName, const QList<TColumn>& columns, const QList<QVariantList>& rows,
                            const QByteArray& password, int codePage)
{
    pxdoc_t* doc = PX_new();
    // The record size is the sum of the column sizes, and each column's bytes follow the previous
    // one's in column order.
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * size_t(columns.size()), "fields"));
    int recordSize = 0;
    for (int i = 0; i < columns.size(); ++i) {
        fields[i].px_fname = PX_strdup(doc, columns[i].name.constData());
        fields[i].px_ftype = char(columns[i].type);
        fields[i].px_flen = columns[i].size;
        fields[i].px_fdc = 0;
        recordSize += columns[i].size;
    }
    const QByteArray name = QFile::encodeName(fileName);
    // qFatal ends the test program, so callers never see a half-made table.
    if (PX_create_file(doc, fields, int(columns.size()), name.constData(), pxfFileTypNonIndexDB) < 0)
        qFatal("pxlib cannot create the table");
    if (!password.isEmpty())
        PX_set_parameter(doc, "password", password.constData());
    TMemoWriter memo;
    bool hasMemo = false;
    for (const QVariantList& row : rows) {
        // A fresh zeroed record for each row; a row shorter than the columns gives invalid, and so
        // null, values for the rest.
        QByteArray record(recordSize, '\0');
        int at = 0;
        for (int i = 0; i < columns.size(); ++i) {
            PutValue(doc, record.data() + at, columns[i], row.value(i), codePage, memo);
            at += columns[i].size;
        }
        if (PX_put_record(doc, record.data()) < 0)
            qFatal("pxlib cannot write a record");
    }
    // Decided by the column types alone, so a table with a memo column always gets a .mb file,
    // even when every text fit into its field.
    for (const TColumn& column : columns)
        hasMemo = hasMemo || column.type == TParadoxHeader::Memo || column.type == TParadoxHeader::FmtMemo;
    // The table is reopened below only after pxlib has closed it.
    PX_close(doc);
    PX_delete(doc);

    // The code page the table's texts are in, which pxlib always writes as 1252.
    QFile table(fileName);
    if (!table.open(QIODevice::ReadWrite))
        qFatal("cannot reopen the table");
    // The first 0x78 bytes of the header are read, the code page word at 0x6A is set, and they are
    // written back in place.
    QByteArray head = table.read(0x78);
    PutWord(head, 0x6A, quint32(codePage));
    table.seek(0);
    table.write(head);
    // The four bytes at 0x5C as a little-endian number, read after pxlib has written the header,
    // are what EncryptMemoBytes is given.
    const quint32 encryption = quint32(quint8(head[0x5C]) | (quint8(head[0x5D]) << 8) | (quint8(head[0x5E]) << 16) |
                                       (quint32(quint8(head[0x5F])) << 24));
    table.close();

    if (hasMemo) {
        QByteArray bytes = memo.Bytes();
        if (!password.isEmpty())
            TParadoxCrypt::EncryptMemoBytes(bytes, encryption);
        const QFileInfo info(fileName);
        // The memo file sits beside the table with the same base name: "shop.db" gives "shop.mb".
        QFile file(info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".mb"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the memo file");
    }
}
