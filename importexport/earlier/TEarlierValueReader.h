#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The value encoding shared by the files of the earlier releases: the "TPF0"
// signature, then values, each a one-byte type tag and its data (integers
// little-endian). The files come from outside, so every length is checked
// against the bytes left and against a cap, and every fault ends in an
// EEarlierFileError, never a read past the end.
class TEarlierValueReader
{
public:
    enum Tag : quint8 {
        Null = 0, List = 1, Int8 = 2, Int16 = 3, Int32 = 4, Extended = 5, String = 6, Ident = 7,
        False = 8, True = 9, Binary = 10, Set = 11, LString = 12, Nil = 13, Collection = 14,
        Single = 15, Currency = 16, Date = 17, WString = 18, Int64 = 19, Utf8String = 20
    };

    // Whole files larger than this are refused before they are read.
    static constexpr qint64 MaxFileSize = qint64(256) << 20;
    // No one string, block or binary value may be larger than this.
    static constexpr qint64 MaxValueSize = qint64(64) << 20;
    // Objects, lists and sections nest no deeper than this.
    static constexpr int MaxDepth = 32;
    // A list or set holds no more items than this: each costs the reader far
    // more memory than its byte in the file.
    static constexpr qint64 MaxItems = 1000000;

    // A value of any type, as ReadValue gives it.
    struct TValue
    {
        quint8 tag = Null;
        // Integers and currency (in ten-thousandths) as qint64, floats and
        // dates as double, strings and identifiers as QString, lists as
        // QVariantList, sets as QStringList, binary data as QByteArray; null,
        // nil and collections (read past) invalid.
        QVariant value;
    };

    // Strings without a byte-order mark are in the code page given.
    explicit TEarlierValueReader(const QByteArray& data, int codePage = 1252);

    // The file's bytes, refused when larger than MaxFileSize or unreadable.
    static QByteArray ReadWholeFile(const QString& path);
    // The file beside `path` with its extension replaced, found without
    // regard to letter case.
    static QString CompanionFile(const QString& path, const QString& extension);

    qint64 Position() const { return m_pos; }
    qint64 Size() const { return m_data.size(); }
    qint64 Left() const { return m_data.size() - m_pos; }

    void ReadSignature();
    quint8 ReadTag();
    quint8 PeekTag() const;
    // Tags 2, 3 and 4 (and 19 within 32 bits).
    qint64 ReadInteger();
    // Tags 6 and 12 (and the wide and UTF-8 strings).
    QString ReadString();
    // One tag byte: 9 is true, any other false.
    bool ReadBoolean();
    // Tag 16 in ten-thousandths; an integer counts as that whole amount.
    qint64 ReadCurrency();
    // An integer N, then N bytes.
    QByteArray ReadBlock();
    // As ReadBlock, but a length of -1 stands for no block at all.
    std::optional<QByteArray> ReadOptionalBlock();
    // A length byte and that many characters, without a tag.
    QString ReadShortString();
    // Any tagged value, lists, sets and collections included; depth counts
    // the objects and lists already open around it.
    TValue ReadValue(int depth);

    // Ten bytes of an 80-bit float, converted by hand; not-a-number and the
    // infinities read as 0 and are noted among the warnings.
    double ReadExtendedBytes();

    // What was read but could not be kept as it stood.
    const QStringList& Warnings() const { return m_warnings; }
    void Warn(const QString& text);

    // Ends reading with the reason, naming the current byte.
    [[noreturn]] void Fail(const QString& reason) const;
    // Fails when the depth is past the cap.
    void CheckDepth(int depth) const;

private:
    QByteArray Take(qint64 count);
    qint64 ReadLittleEndian(int bytes);
    qint64 CheckedLength(qint64 length);
    QString Decode(const QByteArray& bytes) const;
    QString ReadLongString(quint8 tag);

    QByteArray m_data;
    qint64 m_pos = 0;
    int m_codePage;
    QStringList m_warnings;
};
