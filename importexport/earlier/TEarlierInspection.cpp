#include "TEarlierInspection.h"

#include "EEarlierFileError.h"
#include "TCatalogueFileReader.h"
#include "TCodePage.h"
#include "TComponentFileReader.h"
#include "TEarlierObject.h"
#include "TEarlierValueReader.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"
#include "TProductsFileReader.h"
#include "TSavedTableLoader.h"
#include "TVyoTolvaneTables.h"

#include <QFileInfo>
#include <QSet>

namespace {

// Keeps what the readers would show the merchant among the warnings while an
// inspection runs, and puts the messenger before it back afterwards.
class TCollectingMessenger : public TMessenger
{
public:
    explicit TCollectingMessenger(QStringList& into)
        : m_into(into), m_before(&TMessenger::Current())
    {
        TMessenger::Install(this);
    }
    ~TCollectingMessenger() override { TMessenger::Install(m_before); }
    void Show(Kind, const QString& text) override { Add(m_into, text); }
    bool Confirm(const QString& text) override
    {
        Add(m_into, text);
        return false;
    }
    static void Add(QStringList& list, const QString& text)
    {
        if (!list.contains(text))
            list.append(text);
    }

private:
    QStringList& m_into;
    TMessenger* m_before;
};

int ProgramCodePage()
{
    return TCodePage::ForLanguage(TGlobalResourceManager::Instance().LanguageID());
}

// A reader's warning often says more than the message it showed, which then
// goes: the merchant reads each fault once.
void AddWarnings(TEarlierInspection& result, const QStringList& warnings)
{
    for (const QString& warning : warnings) {
        result.warnings.removeIf([&](const QString& shown) { return shown != warning && warning.startsWith(shown); });
        TCollectingMessenger::Add(result.warnings, warning);
    }
}

// Categories of the product table as the import makes them: one per name,
// letter case and blanks around ignored.
qint64 CategoriesByName(const TEarlierTable& products)
{
    QSet<QString> names;
    for (int row = 0; row < products.rows.size(); ++row)
        names.insert(products.Cell(row, QStringLiteral("Category")).trimmed().toCaseFolded());
    return names.size();
}

void ReadProducts(TEarlierInspection& result, qint64 mark)
{
    TProductsFileReader::TResult read = TProductsFileReader::Read(result.source, mark);
    result.products = read.products.rows.size();
    result.categories = CategoriesByName(read.products);
    AddWarnings(result, read.warnings);
}

// The component file at `path` into the root; a file the import would go on
// without (it starts from the defaults) is a warning here.
void ReadComponent(TEarlierInspection& result, const QString& path, TEarlierObject& root)
{
    QStringList warnings;
    try {
        TComponentFileReader::ReadFile(path, root, &warnings);
    } catch (const EEarlierFileError& error) {
        root.Reset();
        warnings.append(error.Message());
    }
    AddWarnings(result, warnings);
}

void InspectCatalogue(TEarlierInspection& result)
{
    const bool release203 = result.release == TEarlierRelease::Release203;
    TEarlierObject root(TEarlierRelease::RootClass(result.release));
    TCatalogueFileReader::Read(result.source, root);
    result.title = root.String(QStringLiteral("WWWTitle"));
    result.ftpHost = root.String(QStringLiteral("Host")).trimmed();
    result.ftpPort = root.Integer(QStringLiteral("Port"));
    ReadProducts(result, release203 ? TProductsFileReader::Mark203 : TProductsFileReader::Mark201);
}

void Inspect204(TEarlierInspection& result)
{
    TEarlierObject root(TEarlierRelease::RootClass(result.release));
    ReadComponent(result, result.source, root);
    result.title = root.String(QStringLiteral("WWWTitle"));
    result.ftpHost = root.String(QStringLiteral("Host")).trimmed();
    result.ftpPort = root.Integer(QStringLiteral("Port"));
    ReadProducts(result, TProductsFileReader::Mark203);
}

// The rows of a 3.02 table saved in a memory stream. One that cannot be
// loaded stays empty for the import too, which the merchant is told here
// rather than finding the pages or taxes quietly gone; a stream the file did
// not hold is no fault.
qint64 SavedTableRows(TEarlierInspection& result, const QByteArray& saved, int warning)
{
    if (saved.isEmpty())
        return 0;
    try {
        return TSavedTableLoader::Load(saved, ProgramCodePage()).rows.size();
    } catch (const EEarlierFileError& error) {
        AddWarnings(result, {LangStr(warning).arg(error.Message())});
        return 0;
    }
}

void Inspect302(TEarlierInspection& result)
{
    TEarlierObject root(TEarlierRelease::RootClass(result.release));
    ReadComponent(result, TEarlierValueReader::CompanionFile(result.source, QStringLiteral(".vyo")), root);
    result.title = root.String(QStringLiteral("WWWTitle"));
    const TEarlierObject* isp = root.Object(QStringLiteral("ISP"));
    result.ftpHost = isp->String(QStringLiteral("HostName")).trimmed();
    result.ftpPort = isp->Integer(QStringLiteral("Port"));
    ReadProducts(result, TProductsFileReader::Mark302);
    result.taxes = SavedTableRows(result, root.Stream(QStringLiteral("TaxationRates")), 6035);
    result.pages = SavedTableRows(result, root.Stream(QStringLiteral("Links")), 6034);
}

void InspectVyoTolvane(TEarlierInspection& result)
{
    TEarlierObject root(TEarlierRelease::RootClass(result.release));
    ReadComponent(result, result.source, root);
    result.title = root.String(QStringLiteral("WWWTitle"));
    result.websiteName = root.Object(QStringLiteral("CompanyInfo"))->String(QStringLiteral("WebsiteName"));
    const TEarlierObject* isp = root.Object(QStringLiteral("ISP"));
    result.ftpHost = isp->String(QStringLiteral("HostName")).trimmed();
    result.ftpPort = isp->Integer(QStringLiteral("Port"));

    const TVyoTolvaneTables tables(result.source);
    tables.Open();
    for (const TVyoTolvaneTables::TTable& listed : TVyoTolvaneTables::Tables()) {
        const TEarlierTable table = tables.Read(listed.name);
        result.tables.append({listed.name, table.rows.size()});
        if (listed.name == QLatin1String("Category")) {
            result.categories = table.rows.size();
        } else if (listed.name == QLatin1String("Products")) {
            result.products = table.rows.size();
        } else if (listed.name == QLatin1String("Taxes")) {
            result.taxes = table.rows.size();
        } else if (listed.name == QLatin1String("additionalpages")) {
            // The cart's own page is made by the program, not imported.
            for (int row = 0; row < table.rows.size(); ++row) {
                if (table.Cell(row, QStringLiteral("URL")) != QLatin1String("viewcart.htm"))
                    ++result.pages;
            }
        }
    }
}

} // namespace

TEarlierInspection TEarlierInspection::Inspect(const QString& sourcePath)
{
    TEarlierInspection result;
    result.source = QFileInfo(sourcePath).absoluteFilePath();
    // A file that is not there is named as such, not as an unknown release.
    if (!QFileInfo::exists(result.source))
        TEarlierValueReader::ReadWholeFile(result.source);
    result.release = TEarlierRelease::Detect(result.source);
    if (result.release == TEarlierRelease::Unknown)
        throw EEarlierFileError(LangStr(1543));
    TCollectingMessenger messenger(result.warnings);
    switch (result.release) {
    case TEarlierRelease::Release201:
    case TEarlierRelease::Release203:
        InspectCatalogue(result);
        break;
    case TEarlierRelease::Release204:
        Inspect204(result);
        break;
    case TEarlierRelease::Release302:
        Inspect302(result);
        break;
    case TEarlierRelease::VyoTolvane:
        InspectVyoTolvane(result);
        break;
    case TEarlierRelease::Unknown:
        break;
    }
    return result;
}
