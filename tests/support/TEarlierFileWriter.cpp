/*
 * Builds, byte by byte, files in a tagged binary stream layout for tests that read such files.
 * Each writer method appends to m_bytes and returns *this, so calls chain in the order the bytes
 * must appear, and Save writes the buffer out at the end. Value methods write a one-byte tag and
 * then a little-endian payload. ShortString, BeginObject and Property write bare length-prefixed
 * names with no tag. The static Catalogue, Isp, Products and Products201 compose fixed sample
 * records, while SavedTable returns a tab-separated text table instead.
 */
#include "TEarlierFileWriter.h"

#include <QFile>

#include <cmath>
#include <cstring>

bool TEarlierFileWriter::Save(const QString& path) const
{
    QFile file(path);
    // Truncate drops any older content; the result is true only if the file opened and every byte
    // was written, so an empty buffer still succeeds.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(m_bytes) == m_bytes.size();
}

TEarlierFileWriter& TEarlierFileWriter::Signature()
{
    return Raw(QByteArrayLiteral("TPF0"));
}

TEarlierFileWriter& TEarlierFileWriter::Raw(const QByteArray& bytes)
{
    m_bytes.append(bytes);
    return *this;
}

TEarlierFileWriter& TEarlierFileWriter::Tag(int tag)
{
    m_bytes.append(char(tag));
    return *this;
}

TEarlierFileWriter& TEarlierFileWriter::Little(quint64 value, int bytes)
{
    // Least significant byte first, so Little(0x1234, 2) appends 0x34 then 0x12; negative values
    // arrive two's-complement, so quint64(-1) with width 1 gives 0xFF.
    for (int i = 0; i < bytes; ++i)
        m_bytes.append(char((value >> (8 * i)) & 0xFF));
    return *this;
}

TEarlierFileWriter& TEarlierFileWriter::Integer(qint64 value)
{
    // Picks the narrowest form: -128..127 uses tag 2 with 1 byte, up to ±32767 uses tag 3 with 2
    // bytes, and anything else uses tag 4 with 4 bytes, so 200 becomes 03 C8 00; this overload
    // never picks 8 bytes.
    if (value >= -128 && value <= 127)
        return Integer(value, 2);
    if (value >= -32768 && value <= 32767)
        return Integer(value, 3);
    return Integer(value, 4);
}

TEarlierFileWriter& TEarlierFileWriter::Integer(qint64 value, int tag)
{
    // Any tag other than 2, 3 or 4 gets an 8-byte payload.
    const int width = tag == 2 ? 1 : tag == 3 ? 2 : tag == 4 ? 4 : 8;
    return Tag(tag).Little(quint64(value), width);
}

TEarlierFileWriter& TEarlierFileWriter::String(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    // Over 255 bytes will not fit the one-byte length, so LongString is used with tag 12 and a
    // 4-byte length; "Roses" becomes 06 05 followed by the five letters.
    if (bytes.size() > 255)
        return LongString(text);
    return Tag(6).Little(quint64(bytes.size()), 1).Raw(bytes);
}

TEarlierFileWriter& TEarlierFileWriter::LongString(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return Tag(12).Little(quint64(bytes.size()), 4).Raw(bytes);
}

TEarlierFileWriter& TEarlierFileWriter::WideString(const QString& text)
{
    // The length counts UTF-16 code units, and each unit is written as 2 bytes.
    Tag(18).Little(quint64(text.size()), 4);
    for (QChar c : text)
        Little(c.unicode(), 2);
    return *this;
}

TEarlierFileWriter& TEarlierFileWriter::Utf8String(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return Tag(20).Little(quint64(bytes.size()), 4).Raw(bytes);
}

TEarlierFileWriter& TEarlierFileWriter::Boolean(bool value)
{
    // Booleans carry no payload: tag 9 is true and tag 8 is false.
    return Tag(value ? 9 : 8);
}

TEarlierFileWriter& TEarlierFileWriter::Currency(qint64 tenThousandths)
{
    return Tag(16).Little(quint64(tenThousandths), 8);
}

TEarlierFileWriter& TEarlierFileWriter::Block(const QByteArray& bytes)
{
    // The length is a tagged integer of the narrowest width, so a 15-byte block starts 02 0F.
    return Integer(bytes.size()).Raw(bytes);
}

TEarlierFileWriter& TEarlierFileWriter::Ident(const QString& name)
{
    // Tag 7, then an untagged short string.
    return Tag(7).ShortString(name);
}

TEarlierFileWriter& TEarlierFileWriter::Extended(double value)
{
    // Zero keeps its sign: -0.0 writes a zero mantissa with 0x8000 as its sign and exponent.
    if (value == 0)
        return ExtendedBits(0, std::signbit(value) ? 0x8000 : 0);
    int exponent = 0;
    // For 1.0, frexp gives 0.5 and exponent 1, the mantissa becomes 0x8000000000000000, and the
    // stored exponent is 0 + 16383 = 0x3FFF.
    const double fraction = std::frexp(std::fabs(value), &exponent); // in [0.5, 1)
    const quint64 mantissa = quint64(std::ldexp(fraction, 64));
    const quint16 bits = quint16((exponent - 1 + 16383) | (value < 0 ? 0x8000 : 0));
    return ExtendedBits(mantissa, bits);
}

TEarlierFileWriter& TEarlierFileWriter::ExtendedBits(quint64 mantissa, quint16 signAndExponent)
{
    // Tag 5, then 8 mantissa bytes and 2 sign-and-exponent bytes.
    return Tag(5).Little(mantissa, 8).Little(signAndExponent, 2);
}

TEarlierFileWriter& TEarlierFileWriter::Single(float value)
{
    quint32 bits;
    // memcpy reads the float's bit pattern without type punning.
    std::memcpy(&bits, &value, sizeof bits);
    return Tag(15).Little(bits, 4);
}

TEarlierFileWriter& TEarlierFileWriter::Date(double days)
{
    quint64 bits;
    std::memcpy(&bits, &days, sizeof bits);
    return Tag(17).Little(bits, 8);
}

TEarlierFileWriter& TEarlierFileWriter::Binary(const QByteArray& bytes)
{
    return Tag(10).Little(quint64(bytes.size()), 4).Raw(bytes);
}

TEarlierFileWriter& TEarlierFileWriter::Lines(const QStringList& lines)
{
    // Tag 1 opens the list, each line is a tagged string, and tag 0 ends it, so an empty list is
    // 01 00.
    Tag(1);
    for (const QString& line : lines)
        String(line);
    return Tag(0);
}

TEarlierFileWriter& TEarlierFileWriter::Set(const QStringList& members)
{
    // Members are untagged short names between tag 11 and a 0 terminator.
    Tag(11);
    for (const QString& member : members)
        ShortString(member);
    return Tag(0);
}

TEarlierFileWriter& TEarlierFileWriter::ShortString(const QString& text)
{
    // Cut to 255 bytes so the length fits its single byte.
    const QByteArray bytes = text.toLatin1().left(255);
    return Little(quint64(bytes.size()), 1).Raw(bytes);
}

TEarlierFileWriter& TEarlierFileWriter::BeginObject(const QString& className, const QString& objectName)
{
    return ShortString(className).ShortString(objectName);
}

TEarlierFileWriter& TEarlierFileWriter::Property(const QString& name)
{
    return ShortString(name);
}

TEarlierFileWriter& TEarlierFileWriter::End()
{
    return Tag(0);
}

TEarlierFileWriter& TEarlierFileWriter::Section(const QString& property, const QString& className)
{
    return String(property).String(className);
}

TEarlierFileWriter& TEarlierFileWriter::MemorySection(const QString& property, const QByteArray& bytes)
{
    return Section(property, QStringLiteral("TMemoryStream")).Block(bytes);
}

TEarlierFileWriter& TEarlierFileWriter::ComponentEnd()
{
    // Written as an ordinary tagged string.
    return String(QStringLiteral("*** Component End ***"));
}

TEarlierFileWriter TEarlierFileWriter::Catalogue(qint64 mark, bool descriptionsAsBlocks)
{
    TEarlierFileWriter w;
    // Fields follow at fixed positions; descriptionsAsBlocks switches only the three descriptions
    // between Block and String.
    w.Signature().Integer(mark).Boolean(true);
    w.String("C:\\Shop\\Built").String("Rose Garden").String("Example ISP").String("logo.gif");
    for (const char* text : {"Brief\r\nline two", "Detailed", "Since 1920"}) {
        if (descriptionsAsBlocks)
            w.Block(text);
        else
            w.String(QString::fromLatin1(text));
    }
    w.String("unused 1").String("unused 2").String("unused 3");
    w.Boolean(true).Currency(25000).Integer(3).Currency(0).Currency(1000000);
    w.String("Fitzroy").String("3065").String("VIC").String("Australia").String("Garden");
    w.Integer(2).Boolean(true).Boolean(false).Boolean(true);
    w.String("#FFFFFF").String("#EEEEEE").String("#DDDDDD").String("#000000").String("#0000FF").String("#800080")
        .String("#FF0000");
    // The last text mixes CRLF, CR and LF line ends.
    w.Boolean(false).String("Roses and more").String("roses\r\ngarden\rplants\nseeds");
    w.String("unused 4").String("unused 5").Integer(0);
    return w;
}

TEarlierFileWriter TEarlierFileWriter::Isp(qint64 mark, const QString& port)
{
    TEarlierFileWriter w;
    w.Signature().Integer(mark).String("rose").String("secret").String("ftp.example.net").String(port)
        .String("/public_html").String("http://www.example.net/");
    return w;
}

namespace {

QString Escaped(QString text)
{
    // Backslashes are doubled first so the escapes added after them are not doubled too; a tab
    // becomes a backslash followed by t.
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n");
}

} // namespace

QByteArray TEarlierFileWriter::SavedTable(int version, const QStringList& columns, const QList<QStringList>& rows)
{
    // Each column is declared String,100; data rows are tab-joined cells ending in CRLF.
    QString text = QStringLiteral("[INFO]\r\nVersion=%1\r\nRecords=%2\r\n[FIELD]\r\n").arg(version).arg(rows.size());
    for (const QString& column : columns)
        text += column + QStringLiteral("=String,100\r\n");
    text += QStringLiteral("[INDEX]\r\nPrimary=0\r\n[DATA]\r\n");
    QStringList blobs;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& cell : row) {
            // Only version 2 moves cells that contain LF into the BLOB section: the first becomes
            // "0=<escaped>" there and "@0" in its cell; other versions keep every cell inline and
            // write no BLOB section.
            if (version == 2 && cell.contains(QLatin1Char('\n'))) {
                blobs.append(QStringLiteral("%1=%2").arg(blobs.size()).arg(Escaped(cell)));
                cells.append(QStringLiteral("@%1").arg(blobs.size() - 1));
            } else {
                cells.append(Escaped(cell));
            }
        }
        text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    if (version == 2)
        text += QStringLiteral("[BLOB]\r\n") + blobs.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return text.toLatin1();
}

TEarlierFileWriter TEarlierFileWriter::Products(qint64 mark, const QByteArray& block)
{
    TEarlierFileWriter w;
    // The count is 2; Roses ends with an RTF block and Tulips with Integer(-1), and the caller's
    // block follows last.
    w.Signature().Integer(mark).Integer(2);
    w.String("Roses").Integer(1).Integer(0).Block("{\\rtf1 Roses}");
    w.String("Tulips").Integer(2).Integer(0).Integer(-1);
    return w.Block(block);
}

TEarlierFileWriter TEarlierFileWriter::Products201(const QList<QStringList>& records, qint64 declared)
{
    TEarlierFileWriter w;
    // declared is written as given, so it may differ from records.size().
    w.Signature().Integer(29522).Integer(1).Integer(declared);
    w.String("Roses").Integer(1).Integer(0).String("");
    // The field count comes from the first record, or 0 when there are none; cells then follow in
    // order, with no mark between records.
    w.Integer(records.isEmpty() ? 0 : records.first().size());
    for (const QStringList& record : records) {
        for (const QString& cell : record)
            w.String(cell);
    }
    return w;
}
