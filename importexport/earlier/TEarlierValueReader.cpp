/*
 * Reads the tagged values of the component stream format from bytes held in memory, moving one
 * position forward and failing with an EEarlierFileError that names that position. Lengths are
 * checked against the bytes left and the size limits before any are taken, and nesting depth and
 * item counts are capped. Non-finite floats become 0 with a warning collected, not a failure.
 * Static helpers read a whole file under a size limit and find a companion file beside a source.
 */
#include "TEarlierValueReader.h"

#include "EEarlierFileError.h"
#include "TCodePage.h"
#include "TGlobalResourceManager.h"
#include "TPaths.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>

TEarlierValueReader::TEarlierValueReader(const QByteArray& data, int codePage)
    : m_data(data), m_codePage(codePage)
{
}

// The size is checked before reading, so an oversized file is refused without being loaded.
// Message 6021 gives the limit in mebibytes (MaxFileSize >> 20): a limit of 16777216 bytes shows
// as 16. A read error after open is caught through error().
QByteArray TEarlierValueReader::ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EEarlierFileError(LangStr(6022).arg(path, file.errorString()));
    if (file.size() > MaxFileSize)
        throw EEarlierFileError(LangStr(6021).arg(path).arg(MaxFileSize >> 20));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EEarlierFileError(LangStr(6022).arg(path, file.errorString()));
    return data;
}

// completeBaseName drops only the last suffix, so "site.v2.txt" with ".vyo" becomes "site.v2.vyo".
// When TPaths::Resolve returns empty, the plainly joined path is used, so the result is never
// empty but may name a file that does not exist.
QString TEarlierValueReader::CompanionFile(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    const QString name = info.completeBaseName() + extension;
    const QString resolved = TPaths::Resolve(info.absolutePath(), name);
    return resolved.isEmpty() ? info.absolutePath() + QLatin1Char('/') + name : resolved;
}

// Every failure carries m_pos. Callers that have already consumed a tag step back first, so the
// position points at that tag.
void TEarlierValueReader::Fail(const QString& reason) const
{
    throw EEarlierFileError(LangStr(6011).arg(QString::number(m_pos), reason));
}

void TEarlierValueReader::CheckDepth(int depth) const
{
    if (depth > MaxDepth)
        Fail(LangStr(6015).arg(MaxDepth));
}

void TEarlierValueReader::Warn(const QString& text)
{
    m_warnings.append(text);
}

// A negative count, or one beyond what is left, fails before mid is called, so a short stream
// never yields a truncated value.
QByteArray TEarlierValueReader::Take(qint64 count)
{
    if (count < 0 || count > Left())
        Fail(LangStr(6012));
    QByteArray bytes = m_data.mid(m_pos, count);
    m_pos += count;
    return bytes;
}

// Bytes are assembled from the last one down. For width 2, bytes FE FF give 0xFFFE; its top bit is
// set, so it is sign-extended to -2.
qint64 TEarlierValueReader::ReadLittleEndian(int bytes)
{
    if (bytes > Left())
        Fail(LangStr(6012));
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(m_data[m_pos + i]);
    m_pos += bytes;
    // Sign-extend from the width read.
    if (bytes < 8 && (value & (quint64(1) << (bytes * 8 - 1))))
        value |= ~quint64(0) << (bytes * 8);
    return qint64(value);
}

// A negative length gets its own message, 6014. Any other length must fit both in the bytes left
// and under MaxValueSize.
qint64 TEarlierValueReader::CheckedLength(qint64 length)
{
    if (length < 0)
        Fail(LangStr(6014).arg(length));
    if (length > Left() || length > MaxValueSize)
        Fail(LangStr(6013).arg(length));
    return length;
}

QString TEarlierValueReader::Decode(const QByteArray& bytes) const
{
    return TCodePage::Decode(bytes, m_codePage);
}

void TEarlierValueReader::ReadSignature()
{
    if (Left() < 4 || m_data.mid(m_pos, 4) != QByteArrayLiteral("TPF0"))
        Fail(LangStr(6019));
    m_pos += 4;
}

quint8 TEarlierValueReader::ReadTag()
{
    if (Left() < 1)
        Fail(LangStr(6012));
    return quint8(m_data[m_pos++]);
}

// Fails at the end of the data like ReadTag, so loops waiting for a Null tag stop on a truncated
// stream instead of running on.
quint8 TEarlierValueReader::PeekTag() const
{
    if (Left() < 1)
        Fail(LangStr(6012));
    return quint8(m_data[m_pos]);
}

// An Int64 is accepted only when it fits in 32 bits. On a wrong tag or an out-of-range value the
// position goes back to the tag before failing.
qint64 TEarlierValueReader::ReadInteger()
{
    const qint64 at = m_pos;
    switch (ReadTag()) {
    case Int8: return ReadLittleEndian(1);
    case Int16: return ReadLittleEndian(2);
    case Int32: return ReadLittleEndian(4);
    case Int64: {
        const qint64 value = ReadLittleEndian(8);
        if (value >= INT_MIN && value <= INT_MAX)
            return value;
        break;
    }
    default: break;
    }
    m_pos = at;
    Fail(LangStr(6018).arg(QStringLiteral("Integer")));
}

QString TEarlierValueReader::ReadLongString(quint8 tag)
{
    switch (tag) {
    // The one-byte length is read signed and masked back, so 0x80 means 128 bytes, not -128.
    case String: return Decode(Take(ReadLittleEndian(1) & 0xFF));
    case LString: return Decode(Take(CheckedLength(ReadLittleEndian(4))));
    case Utf8String: return QString::fromUtf8(Take(CheckedLength(ReadLittleEndian(4))));
    case WString: {
        const qint64 characters = ReadLittleEndian(4);
        if (characters < 0)
            Fail(LangStr(6014).arg(characters));
        // A count above MaxValueSize is replaced by MaxValueSize + 1, so CheckedLength fails
        // before the doubling can overflow. Otherwise two bytes are taken per UTF-16 unit.
        const QByteArray bytes = Take(CheckedLength(characters > MaxValueSize ? MaxValueSize + 1 : characters * 2));
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), characters);
    }
    default: break;
    }
    --m_pos;
    Fail(LangStr(6018).arg(QStringLiteral("String")));
}

QString TEarlierValueReader::ReadString()
{
    return ReadLongString(ReadTag());
}

bool TEarlierValueReader::ReadBoolean()
{
    return ReadTag() == True;
}

// A Currency tag holds ten-thousandths directly. Any integer tag is in whole units: Int8 12
// becomes 120000.
qint64 TEarlierValueReader::ReadCurrency()
{
    if (PeekTag() == Currency) {
        ReadTag();
        return ReadLittleEndian(8);
    }
    return ReadInteger() * 10000;
}

QByteArray TEarlierValueReader::ReadBlock()
{
    const qint64 length = ReadInteger();
    return Take(CheckedLength(length));
}

// A length of -1 means absent, which is distinct from an empty block of length 0.
std::optional<QByteArray> TEarlierValueReader::ReadOptionalBlock()
{
    const qint64 length = ReadInteger();
    if (length == -1)
        return std::nullopt;
    return Take(CheckedLength(length));
}

QString TEarlierValueReader::ReadShortString()
{
    return Decode(Take(ReadLittleEndian(1) & 0xFF));
}

// Ten bytes: an eight-byte mantissa whose integer bit is explicit, then fifteen exponent bits
// (bias 16383) and the sign. Mantissa 0x8000000000000000 with exponent 16383 gives 2^63 ×
// 2^(16383−16383−63) = 1.0. An all-ones exponent (infinity or NaN) warns and gives 0.
double TEarlierValueReader::ReadExtendedBytes()
{
    const qint64 at = m_pos;
    const QByteArray bytes = Take(10);
    quint64 mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | quint8(bytes[i]);
    const int signAndExponent = quint8(bytes[8]) | (quint8(bytes[9]) << 8);
    const int exponent = signAndExponent & 0x7FFF;
    const bool negative = signAndExponent & 0x8000;
    if (exponent == 0x7FFF) {
        Warn(LangStr(6023).arg(at));
        return 0;
    }
    if (mantissa == 0)
        return 0;
    // The integer bit is explicit; denormals have exponent 0 and scale as 1.
    const double value = std::ldexp(double(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
    return negative ? -value : value;
}

// Reads one tagged value, recursing one level deeper for List items. Null and Nil leave the value
// invalid. Integer tags keep their full signed width here, without the 32-bit limit ReadInteger
// applies.
TEarlierValueReader::TValue TEarlierValueReader::ReadValue(int depth)
{
    CheckDepth(depth);
    TValue result;
    result.tag = ReadTag();
    switch (result.tag) {
    case Null:
    case Nil:
        break;
    case False: result.value = false; break;
    case True: result.value = true; break;
    case Int8: result.value = ReadLittleEndian(1); break;
    case Int16: result.value = ReadLittleEndian(2); break;
    case Int32: result.value = ReadLittleEndian(4); break;
    case Int64: result.value = ReadLittleEndian(8); break;
    case Currency: result.value = ReadLittleEndian(8); break;
    case Extended: result.value = ReadExtendedBytes(); break;
    case Single: {
        const quint32 bits = quint32(ReadLittleEndian(4));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) {
            Warn(LangStr(6023).arg(m_pos - 4));
            value = 0;
        }
        result.value = double(value);
        break;
    }
    case Date: {
        const quint64 bits = quint64(ReadLittleEndian(8));
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) {
            Warn(LangStr(6023).arg(m_pos - 8));
            value = 0;
        }
        result.value = value;
        break;
    }
    case String:
    case LString:
    case WString:
    case Utf8String:
        result.value = ReadLongString(result.tag);
        break;
    case Ident: result.value = ReadShortString(); break;
    case Binary: result.value = Take(CheckedLength(ReadLittleEndian(4))); break;
    // Members are short strings up to an empty one. Capping at MaxItems stops a stream that lacks
    // the empty terminator from growing the list without bound.
    case Set: {
        QStringList members;
        for (QString member = ReadShortString(); !member.isEmpty(); member = ReadShortString()) {
            if (members.size() >= MaxItems)
                Fail(LangStr(6028).arg(MaxItems));
            members.append(member);
        }
        result.value = members;
        break;
    }
    // Items run until a Null tag, which is then consumed.
    case List: {
        QVariantList items;
        while (PeekTag() != Null) {
            if (items.size() >= MaxItems)
                Fail(LangStr(6028).arg(MaxItems));
            items.append(ReadValue(depth + 1).value);
        }
        ReadTag();
        result.value = items;
        break;
    }
    // Collection items are skipped, not kept: the value stays invalid, and only the tag shows that
    // a collection was there.
    case Collection: {
        // Items, each an optional index, a list of properties and an end.
        while (PeekTag() != Null) {
            const quint8 tag = PeekTag();
            if (tag == Int8 || tag == Int16 || tag == Int32)
                ReadInteger();
            if (ReadTag() != List) {
                --m_pos;
                Fail(LangStr(6020).arg(PeekTag()));
            }
            CheckDepth(depth + 1);
            while (PeekTag() != Null) {
                ReadShortString();
                ReadValue(depth + 1);
            }
            ReadTag();
        }
        ReadTag();
        break;
    }
    // An unknown tag is stepped back over, so the failure names its own position.
    default:
        --m_pos;
        Fail(LangStr(6020).arg(result.tag));
    }
    return result;
}
