/*
 * Builds a small Jet database file in memory from tables given as columns and rows, and can write
 * it to disk. AddTable only records tables, and Bytes does all the work. Bytes first hands out
 * page numbers (each table's definition page, then the data pages its rows fill) and adds a
 * catalogue table whose rows point at each definition page. It then fills a zeroed file page by
 * page: the header with its scrambled block, every definition and data page, and page 1, which
 * holds two usage maps per table. Row, DataPage, DefinitionPage and UsageMap each build one block
 * of little-endian fields.
 */
#include "TJetWriter.h"

#include <QDateTime>
#include <QFile>
#include <QtEndian>

namespace {

constexpr int PageSize = 4096;
constexpr int MapPage = 1;

// Values are cut to 16 or 32 bits and written low byte first at byte offset `at`, which must leave
// room inside the array.
void Put16(QByteArray& page, int at, int value) { qToLittleEndian<quint16>(quint16(value), page.data() + at); }
void Put32(QByteArray& page, int at, qint64 value) { qToLittleEndian<quint32>(quint32(value), page.data() + at); }

// Two bytes per QChar, low byte first, with no terminator or length prefix.
QByteArray Utf16(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// The header of the first page is scrambled with RC4 under a fixed key.
QByteArray Rc4(QByteArray data, const QByteArray& key)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uchar(i);
    // The key, repeated cyclically, is mixed into the permutation; an empty key would divide by
    // zero in i % key.size().
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + uchar(key.at(i % key.size()))) & 0xff;
        std::swap(s[i], s[j]);
    }
    // Each byte is XORed with the next keystream byte, so a second call with the same key restores
    // the input.
    for (int n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        data[n] = char(uchar(data.at(n)) ^ s[(s[i] + s[j]) & 0xff]);
    }
    return data;
}

int TypeCode(TJetWriter::Type type)
{
    switch (type) {
    case TJetWriter::Type::Bool: return 0x01;
    case TJetWriter::Type::Long: return 0x04;
    case TJetWriter::Type::Money: return 0x05;
    case TJetWriter::Type::Double: return 0x07;
    case TJetWriter::Type::Date: return 0x08;
    case TJetWriter::Type::Text: return 0x0a;
    case TJetWriter::Type::Memo: return 0x0c;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

int FixedSize(TJetWriter::Type type)
{
    switch (type) {
    case TJetWriter::Type::Long: return 4;
    case TJetWriter::Type::Money:
    case TJetWriter::Type::Double:
    case TJetWriter::Type::Date: return 8;
    // Text and Memo live in the variable part of a row, and Bool lives only in the null mask, so
    // they take no fixed bytes.
    default: return 0;
    }
}

bool IsVariable(TJetWriter::Type type) { return type == TJetWriter::Type::Text || type == TJetWriter::Type::Memo; }

QByteArray Fixed(TJetWriter::Type type, const QVariant& value)
{
    QByteArray bytes(FixedSize(type), 0);
    // A null value leaves zeros here, and its cleared mask bit tells it apart from a real zero.
    if (value.isNull())
        return bytes;
    switch (type) {
    case TJetWriter::Type::Long:
        qToLittleEndian<qint32>(qint32(value.toLongLong()), bytes.data());
        break;
    case TJetWriter::Type::Money:
    {
        // Ten-thousandths, exactly: "-0.5" is -5000.
        QString text = value.toString().trimmed();
        const bool negative = text.startsWith(u'-');
        if (negative)
            text.remove(0, 1);
        const QString whole = text.section(u'.', 0, 0);
        // The fraction is padded and cut to four digits: "12.5" gives whole 12 and fraction
        // "5000", so amount is 125000; digits past the fourth are dropped.
        const QString fraction = (text.section(u'.', 1, 1) + QStringLiteral("0000")).left(4);
        const qint64 amount = whole.toLongLong() * 10000 + fraction.toLongLong();
        qToLittleEndian<qint64>(negative ? -amount : amount, bytes.data());
    }
        break;
    case TJetWriter::Type::Double:
        qToLittleEndian<double>(value.toDouble(), bytes.data());
        break;
    case TJetWriter::Type::Date: {
        // Days from 30 December 1899, the time of day as a fraction counted
        // away from zero: 1 January 1850, 6:00 is -18262.25.
        const QDateTime at = value.toDateTime();
        const double day = double(QDate(1899, 12, 30).daysTo(at.date()));
        const double time = at.time().msecsSinceStartOfDay() / 86400000.0;
        const double days = day < 0 ? day - time : day + time;
        qToLittleEndian<double>(days, bytes.data());
        break;
    }
    default:
        break;
    }
    return bytes;
}

// One row: the column count, the fixed values, the variable ones, their
// offsets from the last backwards, their count and the null mask (a set bit
// is a value; a flag is its bit).
QByteArray Row(const QList<TJetWriter::Column>& columns, const QVariantList& values)
{
    // The first two bytes hold the column count.
    QByteArray row(2, 0);
    Put16(row, 0, int(columns.size()));
    QByteArray mask((columns.size() + 7) / 8, 0);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QVariant value = values.value(i);
        // A Bool's value is its mask bit, so false and null both clear it; for other types a set
        // bit means non-null.
        const bool present = columns.at(i).type == TJetWriter::Type::Bool ? value.toBool() : !value.isNull();
        if (present)
            mask[i / 8] = char(uchar(mask.at(i / 8)) | (1 << (i % 8)));
        if (!IsVariable(columns.at(i).type))
            row += Fixed(columns.at(i).type, value);
    }
    // A start offset is recorded for every variable column, even a null one, which then spans zero
    // bytes.
    QList<int> offsets;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (!IsVariable(columns.at(i).type))
            continue;
        offsets.append(int(row.size()));
        const QVariant value = values.value(i);
        if (value.isNull())
            continue;
        const QByteArray text = Utf16(value.toString());
        // A memo is stored inline after a 12-byte head whose first word is the text's byte length
        // with the top bit set; the other eight bytes stay zero.
        if (columns.at(i).type == TJetWriter::Type::Memo) {
            QByteArray head(12, 0);
            Put32(head, 0, qint64(text.size()) | 0x80000000LL);
            row += head;
        }
        row += text;
    }
    // The closing offset marks where the last variable value ends.
    offsets.append(int(row.size()));
    // For a Long then a Text "ab", the row is 10 bytes and offsets are [6, 10]; the six-byte tail
    // reads 10, 6, then the count 1.
    QByteArray tail(2 * offsets.size() + 2, 0);
    for (qsizetype i = 0; i < offsets.size(); ++i)
        Put16(tail, int(tail.size() - 4 - 2 * i), offsets.at(i));
    Put16(tail, int(tail.size() - 2), int(offsets.size() - 1));
    return row + tail + mask;
}

QByteArray DataPage(int owner, const QList<QByteArray>& rows)
{
    QByteArray page(PageSize, 0);
    page[0] = 0x01;
    page[1] = 0x01;
    // The owner is the table's definition page; the usage map page passes 0.
    Put32(page, 4, owner);
    // The row count sits at 12, and the slot table at 14 gets one two-byte start offset per row,
    // while rows are packed downward from the page end.
    Put16(page, 12, int(rows.size()));
    int end = PageSize;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        end -= int(rows.at(i).size());
        page.replace(end, rows.at(i).size(), rows.at(i));
        Put16(page, int(14 + 2 * i), end);
    }
    // The free space is the gap between the end of the slot table and the lowest row.
    Put16(page, 2, end - int(14 + 2 * rows.size()));
    return page;
}

QByteArray DefinitionPage(const QList<TJetWriter::Column>& columns, qint64 rows, int mapRow, bool system)
{
    QByteArray page(PageSize, 0);
    page[0] = 0x02;
    page[1] = 0x01;
    Put32(page, 16, rows);
    page[40] = system ? 0x53 : 0x4e;
    int variable = 0;
    for (const TJetWriter::Column& column : columns)
        variable += IsVariable(column.type);
    Put16(page, 41, int(columns.size()));
    Put16(page, 43, variable);
    Put16(page, 45, int(columns.size()));
    // Each reference is the map page shifted left by eight, with the row on that page in the low
    // byte; table index i uses rows 2i and 2i+1, matching the order Bytes appends maps in.
    Put32(page, 55, (MapPage << 8) | mapRow);
    Put32(page, 59, (MapPage << 8) | (mapRow + 1));
    int at = 63;
    int fixedOffset = 0;
    int varNumber = 0;
    // Descriptors are 25 bytes each from offset 63; fixed columns get running offsets into the
    // fixed area (a Long then a Double get 0 and 4), and variable columns are numbered 0, 1 and so
    // on.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const TJetWriter::Type type = columns.at(i).type;
        page[at] = char(TypeCode(type));
        Put16(page, at + 5, int(i));
        Put16(page, at + 7, IsVariable(type) ? varNumber++ : 0);
        Put16(page, at + 9, int(i));
        if (type == TJetWriter::Type::Text || type == TJetWriter::Type::Memo)
            Put16(page, at + 11, 0x0409);
        page[at + 15] = char(IsVariable(type) ? 0x02 : 0x03);
        Put16(page, at + 21, IsVariable(type) ? 0 : fixedOffset);
        // Text declares 510 bytes; the other types declare their fixed size, so Memo and Bool
        // declare 0.
        Put16(page, at + 23, type == TJetWriter::Type::Text ? 510 : FixedSize(type));
        fixedOffset += FixedSize(type);
        at += 25;
    }
    // The names follow the descriptors, each as a 16-bit byte length and then its UTF-16 text.
    for (const TJetWriter::Column& column : columns) {
        const QByteArray name = Utf16(column.name);
        Put16(page, at, int(name.size()));
        page.replace(at + 2, name.size(), name);
        at += 2 + int(name.size());
    }
    // Offset 8 holds the definition's length counted from byte 8, and offset 2 holds the free
    // space left after it.
    Put32(page, 8, at - 8);
    Put16(page, 2, PageSize - at);
    return page;
}

// A usage map of the first kind: its first page, then one bit per page.
QByteArray UsageMap(const QList<int>& pages, int pageCount)
{
    // The five-byte head is left zero, so bit n stands for page n; six pages need one byte of
    // bits.
    QByteArray map(5 + (pageCount + 7) / 8, 0);
    for (int page : pages)
        map[5 + page / 8] = char(uchar(map.at(5 + page / 8)) | (1 << (page % 8)));
    return map;
}

} // namespace

void TJetWriter::AddTable(const QString& name, const QList<Column>& columns, const QList<QVariantList>& rows,
                          bool system)
{
    // Rows are stored as given, and nothing is checked until Bytes.
    m_tables.append({name, columns, rows, system});
}

QByteArray TJetWriter::Bytes() const
{
    // Pages: 0 header, 1 usage maps, 2 the catalogue's definition, then each
    // table's definition and data pages, the catalogue's data page last.
    struct Laid
    {
        QList<Column> columns;
        QList<QVariantList> rows;
        bool system = false;
        int definition = 0;
        QList<QList<QByteArray>> pages;
        QList<int> pageNumbers;
    };
    QList<Laid> laid;
    // Numbering starts at 3, because page 0 is the header, page 1 the usage maps and page 2 the
    // catalogue's definition.
    int next = 3;
    const auto layOut = [&](Laid& table) {
        table.pages.append(QList<QByteArray>());
        // Each page starts with 14 bytes of header, and each row costs its bytes plus a two-byte
        // slot. With 2000-byte rows, two fit (4018 bytes) and a third opens a new page. A table
        // with no rows still gets one empty data page.
        int used = 14;
        for (const QVariantList& values : std::as_const(table.rows)) {
            const QByteArray row = Row(table.columns, values);
            if (used + row.size() + 2 > PageSize) {
                table.pages.append(QList<QByteArray>());
                used = 14;
            }
            table.pages.last().append(row);
            used += int(row.size()) + 2;
        }
    };
    for (const Table& table : m_tables) {
        Laid t;
        t.columns = table.columns;
        t.rows = table.rows;
        t.system = table.system;
        t.definition = next++;
        layOut(t);
        for (qsizetype i = 0; i < t.pages.size(); ++i)
            t.pageNumbers.append(next++);
        laid.append(t);
    }
    const QList<Column> catalogColumns{{QStringLiteral("Id"), Type::Long},
                                       {QStringLiteral("ParentId"), Type::Long},
                                       {QStringLiteral("Flags"), Type::Long},
                                       {QStringLiteral("Type"), Type::Long},
                                       {QStringLiteral("Name"), Type::Text},
                                       {QStringLiteral("LvProp"), Type::Memo}};
    Laid catalog;
    catalog.columns = catalogColumns;
    catalog.system = true;
    catalog.definition = 2;
    // Each catalogue row's first value is the table's definition page; only five values are given,
    // so LvProp reads as null through values.value.
    for (qsizetype i = 0; i < m_tables.size(); ++i)
        catalog.rows.append({laid.at(i).definition, 0x0F000001, m_tables.at(i).system ? qint64(0x80000002) : 0, 1,
                             m_tables.at(i).name});
    layOut(catalog);
    for (qsizetype i = 0; i < catalog.pages.size(); ++i)
        catalog.pageNumbers.append(next++);
    // Prepending makes the catalogue index 0, so it owns map rows 0 and 1, even though its data
    // pages are numbered last.
    laid.prepend(catalog);

    // Every page number handed out is below next, so the file covers all of them.
    const int pageCount = next;
    QByteArray file(PageSize * pageCount, 0);
    QByteArray header(PageSize, 0);
    header[1] = 0x01;
    // The explicit length of 16 keeps the trailing zero byte.
    header.replace(4, 16, QByteArray("Standard Jet DB\0", 16));
    header[0x14] = 0x01;
    // The 128-byte block is filled in clear with offsets relative to 0x18, then scrambled with the
    // fixed key before it is placed.
    QByteArray clear(128, 0);
    Put16(clear, 0x3c - 0x18, 1252);
    Put16(clear, 0x6e - 0x18, 0x0409);
    header.replace(0x18, 128, Rc4(clear, QByteArray("\xc7\xda\x39\x6b", 4)));
    file.replace(0, PageSize, header);

    QList<QByteArray> maps;
    for (qsizetype i = 0; i < laid.size(); ++i) {
        const Laid& t = laid.at(i);
        file.replace(t.definition * PageSize, PageSize,
                     DefinitionPage(t.columns, t.rows.size(), int(2 * i), t.system));
        for (qsizetype p = 0; p < t.pages.size(); ++p)
            file.replace(t.pageNumbers.at(p) * PageSize, PageSize, DataPage(t.definition, t.pages.at(p)));
        maps.append(UsageMap(t.pageNumbers, pageCount));
        // Each table gets its used-pages map followed by an empty one.
        maps.append(UsageMap({}, pageCount));
    }
    // The maps become the rows of page 1 with owner 0, so row k is the k-th map, as the definition
    // pages' references expect.
    file.replace(MapPage * PageSize, PageSize, DataPage(0, maps));
    return file;
}

bool TJetWriter::Write(const QString& fileName) const
{
    const QByteArray bytes = Bytes();
    QFile file(fileName);
    // Returns false if the open fails, the write is short or the flush fails; later steps are
    // skipped once one fails.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}
