#pragma once

#include "TEarlierValueReader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TEarlierObject;

// Reads a component file of the earlier releases (2.04, 3.02 and the
// vyoTolvane edition) into a root object: after the signature, the root in
// the platform's binary component layout (an optional flags byte, class and
// object name as short strings, properties as a short name and a tagged value
// up to a 0, contained objects up to a second 0), then sections up to
// "*** Component End ***", each a property name and a class name as tagged
// strings followed by a memory stream's block or an object and its own
// sections.
class TComponentFileReader
{
public:
    explicit TComponentFileReader(const QByteArray& data, int codePage = 1252);

    // Throws EEarlierFileError when the root cannot be read: a damaged file,
    // a stored property the root's class lacks, a value of another type. A
    // fault in the sections only ends them; what was read stays, and the
    // fault is among the warnings.
    void Read(TEarlierObject& root);

    bool SectionsComplete() const { return m_sectionsComplete; }
    const QStringList& Warnings() const { return m_reader.Warnings(); }

    // The whole file at the path, in the code page of the program's language.
    static void ReadFile(const QString& path, TEarlierObject& root, QStringList* warnings = nullptr);

    // The readers the import calls, one per release: true when the root was
    // read. 2.04 fails silently; 3.02 starts from the defaults, reads the path
    // with its extension replaced by ".vyo" and tells the merchant when it
    // fails, as does the vyoTolvane reader.
    static bool Read204(const QString& path, TEarlierObject& root);
    static bool Read302(const QString& path, TEarlierObject& root);
    static bool ReadTlv(const QString& path, TEarlierObject& root);

    static const QString ComponentEnd;

private:
    void ReadStoredObject(TEarlierObject& object, int depth);
    void ReadProperty(TEarlierObject& object, const QString& name, int depth);
    void ReadChildren(int depth);
    void ReadSections(TEarlierObject& object, int depth);

    TEarlierValueReader m_reader;
    bool m_sectionsComplete = true;
};
