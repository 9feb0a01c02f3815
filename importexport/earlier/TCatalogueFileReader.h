#pragma once

#include <QByteArray>
#include <QString>

class TEarlierObject;
class TEarlierValueReader;

// Reads the catalogue file of releases 2.01 and 2.03 (marks 17253 and 17254)
// into a TQuorvis_201 or TQuorvis_203 object, then the ISP file beside it
// (".IPD", mark 17252) into the same object. The values follow each other in
// a fixed order without names. Damage is shown to the merchant and the error
// passed on (EEarlierFileError); a missing file passes its error on unshown.
class TCatalogueFileReader
{
public:
    static constexpr qint64 Mark201 = 17253;
    static constexpr qint64 Mark203 = 17254;
    static constexpr qint64 IspMark = 17252;

    // The root's class decides the mark and the layout expected.
    static void Read(const QString& path, TEarlierObject& root);

    // The same from bytes, for tests and fuzzing; no message is shown.
    static void ReadCatalogue(const QByteArray& data, TEarlierObject& root, int codePage = 1252);
    static void ReadIsp(const QByteArray& data, TEarlierObject& root, int codePage = 1252);
};
