/*
 * Tells which earlier release made a website by reading its source as each release's root
 * component in a fixed order, and falls back to the catalogue mark after the signature. The path
 * overload reads the source and its ".vyo" companion into memory and treats any read failure as a
 * missing file. It then hands both to the byte overload, with strings decoded in the code page of
 * the program's language.
 */
#include "TEarlierRelease.h"

#include "EEarlierFileError.h"
#include "TCatalogueFileReader.h"
#include "TCodePage.h"
#include "TComponentFileReader.h"
#include "TEarlierObject.h"
#include "TEarlierValueReader.h"
#include "TGlobalResourceManager.h"

#include <QFileInfo>

#include <optional>

namespace {

int ProgramCodePage()
{
    return TCodePage::ForLanguage(TGlobalResourceManager::Instance().LanguageID());
}

// Whether the bytes hold a root of the class, read without fault; what comes
// after the root is not looked at by the answer.
bool HoldsRoot(const QByteArray& bytes, const QString& rootClass, int codePage)
{
    try {
        TEarlierObject root(rootClass);
        TComponentFileReader(bytes, codePage).Read(root);
        return true;
    } catch (const EEarlierFileError&) {
        return false;
    }
}

// The file's bytes, or nothing when it is missing, unreadable or too large.
std::optional<QByteArray> Bytes(const QString& path)
{
    try {
        return TEarlierValueReader::ReadWholeFile(path);
    } catch (const EEarlierFileError&) {
        return std::nullopt;
    }
}

} // namespace

TEarlierRelease::Code TEarlierRelease::Detect(const QString& sourcePath)
{
    if (!QFileInfo(sourcePath).isFile())
        return Unknown;
    const std::optional<QByteArray> source = Bytes(sourcePath);
    if (!source)
        return Unknown;
    // Release 3.02 keeps its component file under the ".vyo" name beside the
    // source; that may be the source itself.
    const QString vyoPath = TEarlierValueReader::CompanionFile(sourcePath, QStringLiteral(".vyo"));
    // When the companion resolves to the source itself, the bytes already read are reused. A
    // companion that cannot be read gives nullptr, and the 3.02 test is then skipped.
    const std::optional<QByteArray> vyo = QFileInfo(vyoPath) == QFileInfo(sourcePath) ? source : Bytes(vyoPath);
    return Detect(*source, vyo ? &*vyo : nullptr, ProgramCodePage());
}

TEarlierRelease::Code TEarlierRelease::Detect(const QByteArray& source, const QByteArray* vyo, int codePage)
{
    // Order decides ties: the first root read without fault wins, so a source that reads both as a
    // vyoTolvane and as a 2.04 root is taken as vyoTolvane.
    if (HoldsRoot(source, RootClass(VyoTolvane), codePage))
        return VyoTolvane;
    if (vyo && HoldsRoot(*vyo, RootClass(Release302), codePage))
        return Release302;
    if (HoldsRoot(source, RootClass(Release204), codePage))
        return Release204;
    // Only the integer right after the signature is looked at. A missing signature, a tag that is
    // not an integer, or a mark matching neither constant all end as Unknown.
    try {
        TEarlierValueReader reader(source, codePage);
        reader.ReadSignature();
        const qint64 mark = reader.ReadInteger();
        if (mark == TCatalogueFileReader::Mark201)
            return Release201;
        if (mark == TCatalogueFileReader::Mark203)
            return Release203;
    } catch (const EEarlierFileError&) {
    }
    return Unknown;
}

QString TEarlierRelease::Name(Code code)
{
    switch (code) {
    case Release201: return QStringLiteral("2.01");
    case Release203: return QStringLiteral("2.03");
    case Release204: return QStringLiteral("2.04");
    case Release302: return QStringLiteral("3.02");
    case VyoTolvane: return QStringLiteral("vyoTolvane");
    case Unknown: break;
    }
    return QStringLiteral("unknown");
}

// A name here that is not registered makes HoldsRoot answer false, so that release would never be
// detected.
QString TEarlierRelease::RootClass(Code code)
{
    switch (code) {
    case Release201: return QStringLiteral("TQuorvis_201");
    case Release203: return QStringLiteral("TQuorvis_203");
    case Release204: return QStringLiteral("TQuorvis_204");
    case Release302: return QStringLiteral("TQuorvis_302");
    case VyoTolvane: return QStringLiteral("TQuorvis_Tlv");
    case Unknown: break;
    }
    return QString();
}
