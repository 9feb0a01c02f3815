/*
 * Reads the products file of an earlier release into a table, with the warnings to log. ReadBytes
 * checks the signature and the stored mark against the mark asked for, then hands the reader on.
 * Read201 reads past the category entries and takes string records until the bytes end. ReadSaved
 * reads past the category entries and loads the saved product table from one block, turning faults
 * in either part into warnings. Read finds the ".DAT" companion and picks the code page from the
 * program's language.
 */
#include "TProductsFileReader.h"

#include "EEarlierFileError.h"
#include "TCodePage.h"
#include "TEarlierValueReader.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TSavedTableLoader.h"

// A 2.01 record's strings are named by position with these names, in this order.
const QStringList TProductsFileReader::ProductColumns{
    QStringLiteral("Category"),         QStringLiteral("Product ID"),          QStringLiteral("Product Name"),
    QStringLiteral("Price"),            QStringLiteral("Tax"),                 QStringLiteral("Product Image"),
    QStringLiteral("BriefDescription"), QStringLiteral("DetailedDescription"), QStringLiteral("State"),
    QStringLiteral("National"),         QStringLiteral("InterNational"),       QStringLiteral("PriceInc")};

namespace {

void Show(TMessenger::Kind kind, int text)
{
    // Shown through whichever messenger is current, so an import run that installed itself logs
    // the text as well.
    TMessenger::Current().Show(kind, LangStr(text));
}

// A count read from the file, refused when negative or when the bytes left
// could not hold that many entries of the smallest size.
qint64 Count(TEarlierValueReader& reader, qint64 smallestEntry)
{
    const qint64 count = reader.ReadInteger();
    // A negative count fails here, because any negative number would pass the bound check below.
    if (count < 0)
        reader.Fail(LangStr(6014).arg(count));
    // Dividing the bytes left, instead of multiplying the count, keeps a huge count from
    // overflowing: with 100 bytes left and entries of 8 bytes, any count above 12 fails.
    if (count > reader.Left() / smallestEntry)
        reader.Fail(LangStr(6013).arg(count));
    return count;
}

TProductsFileReader::TResult Read201(TEarlierValueReader& reader)
{
    TProductsFileReader::TResult result;
    // An entry: a string, two integers and a string, two bytes each at least.
    const qint64 categories = Count(reader, 8);
    // The product count the file states; the records are read without it, and it is only compared
    // with them at the end.
    const qint64 declared = reader.ReadInteger();
    for (qint64 i = 0; i < categories; ++i) {
        // Each category entry is read and thrown away; a fault in one passes out as an
        // EEarlierFileError, since nothing here catches it.
        reader.ReadString();
        reader.ReadInteger();
        reader.ReadInteger();
        reader.ReadString();
    }
    const qint64 fields = Count(reader, 2);
    QStringList& columns = result.products.columns;
    for (qint64 i = 0; i < fields; ++i)
        columns.append(i < TProductsFileReader::ProductColumns.size() ? TProductsFileReader::ProductColumns[i]
                                                                      : QStringLiteral("Field%1").arg(i + 1));
    // The release took the category count for the number of products, which
    // loses products; every record to the end of the file is read instead.
    qint64 cells = 0;
    // Without the check of fields, a count of zero would loop for ever, as no string is read and
    // the bytes left never shrink. A record cut off part-way fails in ReadString.
    while (fields > 0 && reader.Left() > 0) {
        cells += fields;
        // Checked before the record is read: with 12 fields the 833,334th record takes the cells
        // past ten million and fails.
        if (cells > TSavedTableLoader::MaxCells)
            reader.Fail(LangStr(6028).arg(TSavedTableLoader::MaxCells));
        QStringList record;
        for (qint64 i = 0; i < fields; ++i)
            record.append(reader.ReadString());
        result.products.rows.append(record);
    }
    // A different count is only a warning; every row read is kept.
    if (result.products.rows.size() != declared)
        result.warnings.append(LangStr(6026).arg(result.products.rows.size()).arg(declared));
    return result;
}

TProductsFileReader::TResult ReadSaved(TEarlierValueReader& reader, int codePage)
{
    TProductsFileReader::TResult result;
    // Each entry here is a string, two integers and an optional block. After a fault the reader
    // stays where the fault left it, and the product block is read from there.
    try {
        // An entry: a string, three integers, two bytes each at least.
        const qint64 categories = Count(reader, 8);
        for (qint64 i = 0; i < categories; ++i) {
            reader.ReadString();
            reader.ReadInteger();
            reader.ReadInteger();
            reader.ReadOptionalBlock();
        }
    } catch (const EEarlierFileError& error) {
        Show(TMessenger::Kind::Warning, 6007);
        result.warnings.append(LangStr(6007) + QLatin1String(": ") + error.Message());
    }
    try {
        // A bad block length and a block that is no saved table both land in the catch below.
        result.products = TSavedTableLoader::Load(reader.ReadBlock(), codePage);
    } catch (const EEarlierFileError& error) {
        Show(TMessenger::Kind::Warning, 6008);
        result.warnings.append(LangStr(6008) + QLatin1String(": ") + error.Message());
        result.products = {};
    }
    return result;
}

} // namespace

TProductsFileReader::TResult TProductsFileReader::ReadBytes(const QByteArray& data, qint64 mark, int codePage)
{
    TEarlierValueReader reader(data, codePage);
    qint64 stored = 0;
    try {
        reader.ReadSignature();
        stored = reader.ReadInteger();
    } catch (const EEarlierFileError&) {
        // For mark 201 an unreadable header becomes a single error with no box; for the other
        // marks a box is shown and the reader's own error passes on.
        if (mark == Mark201)
            throw EEarlierFileError(LangStr(6006));
        Show(TMessenger::Kind::Error, 6001);
        throw;
    }
    // A file of another mark shows a box first. Mark 201 then throws its own error; the other
    // marks show a second box and throw with that box's text.
    if (stored != mark) {
        Show(TMessenger::Kind::Error, 6000);
        if (mark == Mark201)
            throw EEarlierFileError(LangStr(6006));
        Show(TMessenger::Kind::Error, 6001);
        throw EEarlierFileError(LangStr(6001));
    }
    if (mark == Mark201)
        return Read201(reader);
    return ReadSaved(reader, codePage);
}

TProductsFileReader::TResult TProductsFileReader::Read(const QString& path, qint64 mark)
{
    const QByteArray data = TEarlierValueReader::ReadWholeFile(TEarlierValueReader::CompanionFile(path, QStringLiteral(".DAT")));
    return ReadBytes(data, mark, TCodePage::ForLanguage(TGlobalResourceManager::Instance().LanguageID()));
}
