/*
 * Serves a Paradox table as import rows. Each constructor opens the table, from a file or from
 * bytes in memory, checks its header with TParadoxHeader::Read and opens the memo device when the
 * table needs one. It then hands a FILE* to Open, which passes it to pxlib and refuses the table
 * unless pxlib's field count, record size and record count match the checked header. Next fetches
 * records in order through pxlib, and Cell turns each field's bytes into text by type, reading
 * memo text through TParadoxMemo. pxlib's messages reach m_pxError through KeepError and go into
 * the errors Fail raises.
 */
#include "TParadoxSource.h"

#include "EQuorvisError.h"
#include "TCodePage.h"
#include "TGlobalResourceManager.h"
#include "TParadoxMemo.h"
#include "TPaths.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QTime>

// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <cmath>
#include <cstring>

namespace {

// pxlib reports its errors here instead of on standard error; the last one
// names what went wrong with a record.
void KeepError(pxdoc_t*, int, const char* message, void* data)
{
    *static_cast<QByteArray*>(data) = QByteArray(message);
}

// Numbers are stored big-endian with the sign bit flipped, so that their
// bytes sort as the numbers do; all zero bytes is an empty field.
std::optional<qint64> Integer(const QByteArray& record, int at, int size)
{
    quint64 value = 0;
    bool empty = true;
    for (int i = 0; i < size; ++i) {
        const quint8 b = quint8(record[at + i]);
        empty = empty && b == 0;
        value = (value << 8) | b;
    }
    if (empty)
        return std::nullopt;
    const quint64 sign = quint64(1) << (size * 8 - 1);
    // Flipping the sign bit recovers two's complement in `size` bytes; a clear sign bit marks a
    // negative value, which is widened by subtracting 2^(8*size). Example: bytes 80 05 give
    // 0x8005, XOR 0x8000 = 5; bytes 7F FB give 0xFFFB = 65531, minus 65536 = -5.
    return qint64(value ^ sign) - ((value & sign) ? 0 : qint64(sign) * 2);
}

std::optional<double> Double(const QByteArray& record, int at)
{
    unsigned char bytes[8];
    std::memcpy(bytes, record.constData() + at, 8);
    // A set top bit marks a positive number, so clearing it leaves the IEEE bytes. A negative
    // number has all its bits inverted, and inverting them back restores the IEEE bytes. Example:
    // 1.0 is stored BF F0 00..., which becomes 3F F0 00...; -1.0 is stored 40 0F FF..., which
    // inverts to BF F0 00.... All-zero bytes take the inverted path and give nothing.
    if (bytes[0] & 0x80) {
        bytes[0] &= 0x7f;
    } else {
        bool empty = true;
        for (unsigned char& b : bytes) {
            empty = empty && b == 0;
            b = ~b;
        }
        if (empty)
            return std::nullopt;
    }
    // Big-endian bytes are assembled into the host's 64-bit value, then copied bit for bit into
    // the double.
    quint64 bits = 0;
    for (unsigned char b : bytes)
        bits = (bits << 8) | b;
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

QString NumberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    // Fixed notation with the shortest digits that round-trip, and "." whatever the user's locale;
    // infinities and NaN give an empty cell.
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

// Day 1 is the first of January of the year 1.
QDate DateOfDay(qint64 day)
{
    // Example: day 1 maps to the Julian day of 1 January of the year 1, which is that date.
    return QDate::fromJulianDay(day + QDate(1, 1, 1).toJulianDay() - 1);
}

// The first byte's top bit gives the sign, and a zero first byte is an empty field. Bytes 1 to 16
// hold 32 digits, high nibble first, and a nibble above 9 is read as 9. Example: with 2 decimals
// and digits ending in ...0012345, the result is 123.45; digits ending in ...0012300 give 123.
QString BcdText(const QByteArray& record, int at, int decimals)
{
    const quint8 first = quint8(record[at]);
    if (first == 0)
        return QString();
    // Positive numbers have the top bit set; the digits of negative ones are inverted.
    const bool negative = !(first & 0x80);
    const quint8 flip = negative ? 0x0f : 0x00;
    QString digits;
    for (int i = 2; i < 34; ++i) {
        const quint8 b = quint8(record[at + i / 2]);
        const int nibble = ((i % 2) ? (b & 0x0f) : (b >> 4)) ^ flip;
        digits.append(QChar(u'0' + (nibble > 9 ? 9 : nibble)));
    }
    QString whole = digits.left(digits.size() - decimals);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString fraction = digits.right(decimals);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    QString text = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    // The sign is kept off zero, so an all-zero negative value reads "0" and not "-0".
    if (negative && text != u"0")
        text.prepend(u'-');
    return text;
}

// Text in the table's code page. Every code page a table can name keeps
// ASCII as it is, so most cells need no converter opened for them.
QString Text(const QByteArray& bytes, int codePage)
{
    // Latin-1 decoding equals ASCII for bytes below 0x80, so the code page converter is used only
    // when a byte at or above 0x80 appears.
    for (char c : bytes)
        if (quint8(c) >= 0x80)
            return TCodePage::Decode(bytes, codePage);
    return QString::fromLatin1(bytes);
}

QByteArray UpToNul(const QByteArray& bytes)
{
    // Text ends at the first NUL, which drops the NUL padding of a fixed-size field.
    const qsizetype end = bytes.indexOf('\0');
    return end < 0 ? bytes : bytes.left(end);
}

} // namespace

TParadoxSource::TParadoxSource(const QString& fileName, int codePage)
    : m_name(QFileInfo(fileName).fileName()), m_codePage(codePage)
{
    auto file = std::make_unique<QFile>(fileName);
    // Refuses a folder or an unreadable path with the file's error text; Fail throws, so nothing
    // below runs.
    if (!QFileInfo(fileName).isFile() || !file->open(QIODevice::ReadOnly))
        Fail(file->errorString());
    m_table = std::move(file);
    QString error;
    // The header is read through QFile and checked before pxlib is given the file.
    std::optional<TParadoxHeader> header = TParadoxHeader::Read(*m_table, error);
    if (!header)
        Fail(LangStr(5952).arg(error));
    m_header = *header;
    if (m_header.HasMemo()) {
        const QFileInfo info(fileName);
        // The memo file is the table's base name with ".mb", looked up in the table's folder
        // through TPaths::Resolve; an empty result or a path that is not a file raises 5953.
        const QString memoName = TPaths::Resolve(info.absolutePath(), info.completeBaseName() + QStringLiteral(".mb"));
        auto memo = std::make_unique<QFile>(memoName);
        if (memoName.isEmpty() || !QFileInfo(memoName).isFile() || !memo->open(QIODevice::ReadOnly))
            Fail(LangStr(5953).arg(info.completeBaseName() + QStringLiteral(".mb")));
        m_memoDevice = std::move(memo);
    }
    // pxlib reads through a FILE* of its own, opened separately from the QFile used for the header
    // check.
    FILE* fp = std::fopen(QFile::encodeName(fileName).constData(), "rb");
    if (!fp)
        Fail(QString::fromLocal8Bit(std::strerror(errno)));
    Open(fp);
}

TParadoxSource::TParadoxSource(const QByteArray& table, const QByteArray* memo, int codePage)
    : m_name(QStringLiteral("table.db")), m_codePage(codePage), m_tableBytes(table)
{
    auto buffer = std::make_unique<QBuffer>(&m_tableBytes);
    buffer->open(QIODevice::ReadOnly);
    m_table = std::move(buffer);
    QString error;
    std::optional<TParadoxHeader> header = TParadoxHeader::Read(*m_table, error);
    if (!header)
        Fail(LangStr(5952).arg(error));
    m_header = *header;
    if (memo) {
        m_memoBytes = *memo;
        auto memoBuffer = std::make_unique<QBuffer>(&m_memoBytes);
        memoBuffer->open(QIODevice::ReadOnly);
        m_memoDevice = std::move(memoBuffer);
    } else if (m_header.HasMemo()) {
        Fail(LangStr(5953).arg(QStringLiteral("table.mb")));
    }
    // fmemopen is POSIX; it reads m_tableBytes in place, without copying it.
    FILE* fp = fmemopen(m_tableBytes.data(), size_t(m_tableBytes.size()), "rb");
    if (!fp)
        Fail(QString::fromLocal8Bit(std::strerror(errno)));
    Open(fp);
}

TParadoxSource::~TParadoxSource() = default;

void TParadoxSource::TCloseFile::operator()(FILE* fp) const
{
    std::fclose(fp);
}

void TParadoxSource::TCloseDoc::operator()(px_doc* doc) const
{
    // The document is closed before it is freed.
    PX_close(doc);
    PX_delete(doc);
}

void TParadoxSource::Fail(const QString& reason) const
{
    // Wraps the reason in message 5876 with the table's file name; it never returns.
    throw EQuorvisError(LangStr(5876).arg(m_name, reason));
}

void TParadoxSource::Open(FILE* fp)
{
    // Ownership of fp is taken first, so a throw below still closes it.
    m_fp.reset(fp);
    // The memo reader is built even with a null device; it then fails only on memos too long for
    // their record.
    m_memo = std::make_unique<TParadoxMemo>(m_memoDevice.get(), m_header.encryption);
    // KeepError receives &m_pxError as its data, so the last pxlib message is at hand for Fail.
    m_doc.reset(PX_new3(KeepError, nullptr, nullptr, nullptr, &m_pxError));
    if (!m_doc || PX_open_fp(m_doc.get(), m_fp.get()) < 0)
        Fail(LangStr(5952).arg(QString::fromUtf8(m_pxError)));
    // pxlib's view of the table must agree with the checked header, because Cell reads fields at
    // the header's offsets inside records that pxlib fills.
    if (PX_get_num_fields(m_doc.get()) != m_header.fields.size() ||
        PX_get_recordsize(m_doc.get()) != m_header.recordSize || PX_get_num_records(m_doc.get()) != m_header.numRecords)
        Fail(LangStr(5952).arg(QStringLiteral("header")));

    // A code page named in the header wins; the caller's applies only when the header names none.
    const int codePage = m_header.codePage > 0 ? m_header.codePage : m_codePage;
    QSet<QString> seen;
    for (int i = 0; i < m_header.fields.size(); ++i) {
        // Blank names become F1, F2 and so on by position. Names are compared in lower case, so
        // "Price" and "PRICE" raise 5868 as duplicates.
        QString name = TCodePage::Decode(m_header.fields[i].name, codePage).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("F%1").arg(i + 1);
        if (seen.contains(name.toLower()))
            throw EQuorvisError(LangStr(5868).arg(name));
        seen.insert(name.toLower());
        m_columns.append(name);
    }
}

bool TParadoxSource::Next(QStringList& cells, qint64& row)
{
    if (m_next >= m_header.numRecords)
        return false;
    QByteArray record(m_header.recordSize, '\0');
    // A zero result fails the import with the 1-based record number and pxlib's last message.
    if (!PX_get_record(m_doc.get(), int(m_next), record.data()))
        Fail(LangStr(5954).arg(m_next + 1).arg(QString::fromUtf8(m_pxError)));
    ++m_next;
    cells.clear();
    for (const TParadoxField& field : m_header.fields)
        cells.append(Cell(field, record));
    // `row` is taken after the increment, so the first record is row 1.
    row = m_next;
    return true;
}

QString TParadoxSource::Cell(const TParadoxField& field, const QByteArray& record)
{
    const int codePage = m_header.codePage > 0 ? m_header.codePage : m_codePage;
    const int at = field.offset;
    switch (field.type) {
    case TParadoxHeader::Alpha:
        return Text(UpToNul(record.mid(at, field.size)), codePage);
    case TParadoxHeader::Short:
    case TParadoxHeader::Long:
    case TParadoxHeader::AutoInc: {
        const std::optional<qint64> value = Integer(record, at, field.size);
        return value ? QString::number(*value) : QString();
    }
    case TParadoxHeader::Currency:
    case TParadoxHeader::Number: {
        const std::optional<double> value = Double(record, at);
        return value ? NumberText(*value) : QString();
    }
    case TParadoxHeader::Logical: {
        const quint8 b = quint8(record[at]);
        // Zero is empty; otherwise a nonzero low seven bits read True and 0x80 alone reads False.
        return b == 0 ? QString() : (b & 0x7f) ? QStringLiteral("True") : QStringLiteral("False");
    }
    case TParadoxHeader::Date: {
        const std::optional<qint64> day = Integer(record, at, 4);
        const QDate date = day ? DateOfDay(*day) : QDate();
        return date.isValid() ? date.toString(Qt::ISODate) : QString();
    }
    case TParadoxHeader::Time: {
        const std::optional<qint64> ms = Integer(record, at, 4);
        // Milliseconds since midnight; 3723000 gives 01:02:03, and values outside one day are
        // empty.
        return ms && *ms >= 0 && *ms < 86400000 ? QTime::fromMSecsSinceStartOfDay(int(*ms)).toString(QStringLiteral("HH:mm:ss"))
                                                : QString();
    }
    case TParadoxHeader::Timestamp: {
        const std::optional<double> ms = Double(record, at);
        // Milliseconds counted from the start of day 0, so whole days go to DateOfDay. The 4e14
        // bound keeps the day count and the cast to qint64 in range. Example: 2 × 86400000 +
        // 3600000 gives 2 January of the year 1, 01:00:00.
        if (!ms || !std::isfinite(*ms) || *ms < 0 || *ms > 4e14)
            return QString();
        const qint64 whole = qint64(*ms);
        const QDate date = DateOfDay(whole / 86400000);
        if (!date.isValid())
            return QString();
        return date.toString(Qt::ISODate) + u' ' +
               QTime::fromMSecsSinceStartOfDay(int(whole % 86400000)).toString(QStringLiteral("HH:mm:ss"));
    }
    case TParadoxHeader::Bcd:
        return BcdText(record, at, field.decimals);
    case TParadoxHeader::Memo:
    case TParadoxHeader::FmtMemo: {
        QString error;
        const std::optional<QByteArray> text = m_memo->Read(record.mid(at, field.size), error);
        if (!text)
            Fail(LangStr(5955).arg(m_next).arg(error));
        return Text(UpToNul(*text), codePage);
    }
    default:
        // Blob, OLE, graphic, bytes and unknown types are left empty.
        return QString();
    }
}

QString TParadoxSource::FileOfTable(const QString& folder, const QString& table)
{
    // Backslashes and brackets are dropped, and ".db" is added when there is no extension.
    // Example: "[Orders]" becomes "Orders.db"; a blank name returns an empty string.
    QString name = TPaths::FromWindows(table.trimmed());
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    if (name.isEmpty())
        return QString();
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".db");
    return TPaths::Resolve(TPaths::FromWindows(folder), name);
}
