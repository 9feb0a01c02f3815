/*
 * Reads the two files an earlier catalogue release left into one root object: first the catalogue
 * file, whose values follow each other in a fixed order without names, then its ".IPD" companion
 * holding the host settings. ReadCatalogue and ReadIsp work on bytes alone and only throw. Read
 * loads each file, calls them in that order and, by the error's type, shows the merchant messages
 * before passing the error on. Values set on the root before a failure stay there.
 */
#include "TCatalogueFileReader.h"

#include "EEarlierFileError.h"
#include "TCodePage.h"
#include "TEarlierObject.h"
#include "TEarlierValueReader.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"

#include <QRegularExpression>

using Tag = TEarlierValueReader::Tag;

namespace {

// A mark other than the one expected: the merchant has picked a file of
// another release, which is told apart from damage.
class EWrongMark : public EEarlierFileError
{
public:
    using EEarlierFileError::EEarlierFileError;
};

// A port that is not a number: passed on as it stands, without a box.
class EPortNotANumber : public EEarlierFileError
{
public:
    using EEarlierFileError::EEarlierFileError;
};

// Reads one string per name, in the order given, since the file stores these values in that order
// without their names.
void Strings(TEarlierValueReader& reader, TEarlierObject& root, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        root.SetValue(QLatin1String(name), reader.ReadString());
}

void Booleans(TEarlierValueReader& reader, TEarlierObject& root, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        root.SetValue(QLatin1String(name), reader.ReadBoolean());
}

// A currency value that cannot be read leaves 0 and reading goes on after it;
// only a value that cannot even be passed over ends the file.
qint64 CurrencyOrZero(TEarlierValueReader& reader)
{
    // Only a currency tag or an integer of at most 32 bits is read as money; any other value is
    // passed over at depth 0, so the next value still starts where it should.
    const quint8 tag = reader.PeekTag();
    if (tag == Tag::Currency || tag == Tag::Int8 || tag == Tag::Int16 || tag == Tag::Int32)
        return reader.ReadCurrency();
    reader.ReadValue(0);
    return 0;
}

// The code page follows the language the program runs in.
int CodePage()
{
    return TCodePage::ForLanguage(TGlobalResourceManager::Instance().LanguageID());
}

void Show(int text)
{
    TMessenger::Current().Show(TMessenger::Kind::Error, LangStr(text));
}

} // namespace

void TCatalogueFileReader::ReadCatalogue(const QByteArray& data, TEarlierObject& root, int codePage)
{
    // The comparison is exact, so any root class other than TQuorvis_203 is read with the 2.01
    // mark and string descriptions.
    const bool release203 = root.Class().name == QLatin1String("TQuorvis_203");
    TEarlierValueReader reader(data, codePage);
    reader.ReadSignature();
    if (reader.ReadInteger() != (release203 ? Mark203 : Mark201))
        throw EWrongMark(LangStr(6002));

    // True stores "NoCategories" and false "Categories", the spellings of the CategoryMode
    // identifiers.
    root.SetValue("CategoryMode", reader.ReadBoolean() ? "NoCategories" : "Categories");
    Strings(reader, root, {"BuiltCataloguePath", "WWWTitle", "ISP", "MerchantLogo"});
    for (const char* name : {"MerchantBriefDescription", "MerchantDetailedDescription", "MerchantSlogan"}) {
        if (release203)
            root.SetValue(QLatin1String(name), reader.ReadBlock());
        else
            root.SetValue(QLatin1String(name), reader.ReadString());
    }
    // Three strings the import does not use are read only to pass over them.
    for (int unused = 0; unused < 3; ++unused)
        reader.ReadString();
    // True means freight per product, false freight per order.
    root.SetValue("FreightMode", reader.ReadBoolean() ? "FreightPerProduct" : "FreightPerOrder");
    for (const char* name : {"FPC1", "FPC2", "FPC3", "Max"})
        root.SetValue(QLatin1String(name), CurrencyOrZero(reader));
    Strings(reader, root, {"Suburb", "Postcode", "State", "Country", "CurrentTheme"});
    root.SetValue("ThemeVersion", reader.ReadInteger());
    Booleans(reader, root, {"LargeImageBorder", "SmallImageBorder", "LogoBorder"});
    Strings(reader, root, {"BackGround", "OptionalColor1", "OptionalColor2", "ProductPageText", "LinkColor",
                           "vLinkColor", "aLinkColor"});
    root.SetValue("DetailedProductPage", reader.ReadBoolean());
    root.SetValue("MetaDescription", reader.ReadString());
    // Keywords were typed one to a line; a line break of any kind separates them.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // For example, "red\r\nblue\ngreen" is stored as "red;blue;green".
    root.SetValue("MetaKeyWords", reader.ReadString().replace(lineBreak, QStringLiteral(";")));
    // The last two strings and the integer are read to pass over them and are not kept.
    reader.ReadString();
    reader.ReadString();
    reader.ReadInteger();
}

void TCatalogueFileReader::ReadIsp(const QByteArray& data, TEarlierObject& root, int codePage)
{
    TEarlierValueReader reader(data, codePage);
    reader.ReadSignature();
    if (reader.ReadInteger() != IspMark)
        throw EWrongMark(LangStr(6005));
    Strings(reader, root, {"HostLogin", "HostPassword", "Host"});
    const QString port = reader.ReadString();
    bool number = false;
    // Surrounding spaces are allowed, so " 21 " gives 21, while "ftp" throws with the port text as
    // it was stored.
    const int value = port.trimmed().toInt(&number);
    if (!number)
        throw EPortNotANumber(LangStr(6025).arg(port));
    root.SetValue("Port", qint64(value));
    Strings(reader, root, {"InitialDir", "Homepage"});
}

void TCatalogueFileReader::Read(const QString& path, TEarlierObject& root)
{
    const QByteArray catalogue = TEarlierValueReader::ReadWholeFile(path);
    try {
        // The catalogue comes first; if it throws, the ISP file is never opened.
        ReadCatalogue(catalogue, root, CodePage());
    } catch (const EWrongMark&) {
        Show(6000);
        Show(6001);
        throw;
    } catch (const EEarlierFileError&) {
        Show(6001);
        throw;
    }

    const QByteArray isp = TEarlierValueReader::ReadWholeFile(TEarlierValueReader::CompanionFile(path, QStringLiteral(".IPD")));
    try {
        ReadIsp(isp, root, CodePage());
    } catch (const EWrongMark&) {
        Show(6003);
        Show(6004);
        throw;
    } catch (const EPortNotANumber&) {
        throw;
    } catch (const EEarlierFileError&) {
        Show(6004);
        throw;
    }
}
