#pragma once

#include <QByteArray>
#include <QString>
#include <QList>
#include <QStringList>

// Writes the files of the earlier releases for tests and fuzz seeds: tagged
// values and component files with their sections, byte for byte as the
// readers expect them, plus whatever damage a test asks for. Strings are
// written in Windows-1252 (Latin-1 for the characters tests use).
class TEarlierFileWriter
{
public:
    const QByteArray& Bytes() const { return m_bytes; }
    bool Save(const QString& path) const;

    TEarlierFileWriter& Signature();
    TEarlierFileWriter& Raw(const QByteArray& bytes);
    TEarlierFileWriter& Tag(int tag);

    // The smallest of tags 2, 3 and 4 that holds the value.
    TEarlierFileWriter& Integer(qint64 value);
    // Exactly the tag given (2, 3, 4 or 19), with its width.
    TEarlierFileWriter& Integer(qint64 value, int tag);
    // Tag 6 up to 255 characters, else 12.
    TEarlierFileWriter& String(const QString& text);
    TEarlierFileWriter& LongString(const QString& text);
    TEarlierFileWriter& WideString(const QString& text);
    TEarlierFileWriter& Utf8String(const QString& text);
    TEarlierFileWriter& Boolean(bool value);
    // In ten-thousandths.
    TEarlierFileWriter& Currency(qint64 tenThousandths);
    TEarlierFileWriter& Block(const QByteArray& bytes);
    TEarlierFileWriter& Ident(const QString& name);
    // An 80-bit float, converted by hand.
    TEarlierFileWriter& Extended(double value);
    TEarlierFileWriter& ExtendedBits(quint64 mantissa, quint16 signAndExponent);
    TEarlierFileWriter& Single(float value);
    TEarlierFileWriter& Date(double days);
    TEarlierFileWriter& Binary(const QByteArray& bytes);
    TEarlierFileWriter& Lines(const QStringList& lines);
    TEarlierFileWriter& Set(const QStringList& members);

    // The component layout: an object's head, a property's name (its value
    // follows), the end of its properties or of its contained objects.
    TEarlierFileWriter& BeginObject(const QString& className, const QString& objectName = QString());
    TEarlierFileWriter& Property(const QString& name);
    TEarlierFileWriter& End();
    // A section's head; for an object section the object, its own sections
    // and ComponentEnd follow.
    TEarlierFileWriter& Section(const QString& property, const QString& className);
    TEarlierFileWriter& MemorySection(const QString& property, const QByteArray& bytes);
    TEarlierFileWriter& ComponentEnd();

    // A small shop as release 2.01 (descriptions as strings) or 2.03 (as
    // blocks) wrote its catalogue file, with the mark given.
    static TEarlierFileWriter Catalogue(qint64 mark, bool descriptionsAsBlocks);
    // Its ISP file with the mark and port text given.
    static TEarlierFileWriter Isp(qint64 mark, const QString& port);

    // A saved in-memory table in the program's documented layout, generation
    // 1 or 2 (whose memo cells, those holding a line break, go to [BLOB]).
    static QByteArray SavedTable(int version, const QStringList& columns, const QList<QStringList>& rows);
    // A products file of mark 29523 or 29524: two category entries (one
    // without details), then the block given.
    static TEarlierFileWriter Products(qint64 mark, const QByteArray& block);
    // A products file of mark 29522 with the records given, F strings each,
    // and the product count the file declares.
    static TEarlierFileWriter Products201(const QList<QStringList>& records, qint64 declared);

private:
    TEarlierFileWriter& Little(quint64 value, int bytes);
    TEarlierFileWriter& ShortString(const QString& text);

    QByteArray m_bytes;
};
