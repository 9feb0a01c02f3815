/*
 * Reads the listed Paradox tables of the "wwwDB" folder into TEarlierTable values. Tables() fixes
 * each table's name and the columns taken from it, and Columns() looks a name up in that list.
 * FileOf() turns a table name into a file on disk or raises EEarlierFileError. Read() maps each
 * listed column to its place in the source and copies every record in that column order. Open()
 * only tries the products table. Errors from the Paradox reader other than EEarlierFileError are
 * rewrapped as EEarlierFileError, naming the table or file.
 */
#include "TVyoTolvaneTables.h"

#include "EEarlierFileError.h"
#include "EQuorvisError.h"
#include "TCodePage.h"
#include "TGlobalResourceManager.h"
#include "TParadoxSource.h"
#include "TPaths.h"

#include <QFileInfo>

const QList<TVyoTolvaneTables::TTable>& TVyoTolvaneTables::Tables()
{
    // A function-local static, so the list is built once on first use and shared by every caller.
    static const QList<TTable> tables{
        {QStringLiteral("additionalpages"), {"URL", "PageName", "PageEnable", "DefaultPage"}},
        {QStringLiteral("Category"), {"CategoryID", "ParentID", "CatName", "Desc", "Seq"}},
        {QStringLiteral("FreightRanges"),
         {"ModeType", "Minimum", "Maximum", "AmountLocal", "AmountDomestic", "AmountInternational", "MinWeight",
          "MaxWeight", "WeightLocal", "WeightDomestic", "WeightInternational", "PercentageLocal", "PercentageDomestic",
          "PercentageInternational"}},
        {QStringLiteral("Products"),
         {"ProductID", "CategoryID", "ProductName", "ProductCode", "CostExTax", "ShortDescription", "LongDescription",
          "FreightMode", "PerUnitWeight", "PerUnitShippingCharge1", "PerUnitShippingCharge2", "PerUnitShippingCharge3",
          "ShowProduct"}},
        {QStringLiteral("Images"), {"ProductID", "ImageType", "FileName"}},
        {QStringLiteral("Attachments"), {"ProductID", "FileName", "FileTitle", "FilenameImage", "FileType"}},
        {QStringLiteral("CustomFields"),
         {"CustomFieldID", "CustomFieldName", "CustomFieldDescription", "CustomFieldType", "ValueList", "DefaultValue",
          "MinValue", "MaxValue"}},
        {QStringLiteral("CustomFieldsLinker"), {"ProductID", "CustomFieldID"}},
        {QStringLiteral("Taxes"), {"TaxName", "Dom", "Int"}},
        {QStringLiteral("WorkFlow"),
         {"WorkflowName", "Desc", "Action", "EmailSubject", "EmailMessage", "Who", "WhoEmail", "WebPage", "Mode"}},
    };
    return tables;
}

QStringList TVyoTolvaneTables::Columns(const QString& table)
{
    QString name = table;
    // Takes the ".db" suffix off in any letter case, so "Products.DB" and "products" both find the
    // "Products" entry.
    if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        name.chop(3);
    // A linear search that returns the first name matching without regard to case.
    for (const TTable& listed : Tables()) {
        if (listed.name.compare(name, Qt::CaseInsensitive) == 0)
            return listed.columns;
    }
    return {};
}

TVyoTolvaneTables::TVyoTolvaneTables(const QString& sourcePath)
    : m_codePage(TCodePage::ForLanguage(TGlobalResourceManager::Instance().LanguageID()))
{
    // The code page is fixed once, from the language active at construction, and is used for every
    // table this object reads.
    m_folder = TPaths::Resolve(QFileInfo(sourcePath).absolutePath(), QStringLiteral("wwwDB"));
}

QString TVyoTolvaneTables::FileOf(const QString& table) const
{
    // Checked on every call, so a folder that goes missing between two reads is still reported.
    if (!QFileInfo(m_folder).isDir())
        throw EEarlierFileError(LangStr(6030).arg(QStringLiteral("wwwDB"), QFileInfo(m_folder).absolutePath()));
    const QString file = TParadoxSource::FileOfTable(m_folder, table);
    // An empty name from FileOfTable means no file matched the table.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        throw EEarlierFileError(LangStr(6031).arg(table, m_folder));
    return file;
}

void TVyoTolvaneTables::Open() const
{
    const QString table = QStringLiteral("Products.DB");
    try {
        // The source is built only to show that the table opens, and is closed again when the try
        // block ends.
        TParadoxSource source(FileOf(table), m_codePage);
    } catch (const EEarlierFileError&) {
        // Rethrown as it is, so its message is not wrapped a second time.
        throw;
    } catch (const EQuorvisError& error) {
        throw EEarlierFileError(LangStr(6032).arg(table, error.Message()));
    }
}

TEarlierTable TVyoTolvaneTables::Read(const QString& table) const
{
    const QStringList columns = Columns(table);
    // A table not in the list is refused before the disk is touched, with the same message as a
    // missing table.
    if (columns.isEmpty())
        throw EEarlierFileError(LangStr(6031).arg(table, m_folder));
    const QString file = FileOf(table);
    try {
        TParadoxSource source(file, m_codePage);
        // at[i] holds the source's index of columns[i].
        QList<int> at;
        for (const QString& column : columns) {
            const int index = source.Columns().indexOf(column);
            if (index >= 0) {
                at.append(index);
                continue;
            }
            // The edition wrote its column names as listed, but the names of a
            // Paradox table are matched without regard to case.
            int found = -1;
            for (int i = 0; i < source.Columns().size() && found < 0; ++i) {
                if (source.Columns()[i].compare(column, Qt::CaseInsensitive) == 0)
                    found = i;
            }
            if (found < 0)
                throw EEarlierFileError(LangStr(6033).arg(QFileInfo(file).fileName(), column));
            at.append(found);
        }
        TEarlierTable result;
        result.columns = columns;
        QStringList cells;
        qint64 row = 0;
        // The row number that Next() fills in is not used here.
        while (source.Next(cells, row)) {
            QStringList record;
            record.reserve(at.size());
            // value() gives an empty string when a record has fewer cells than the index.
            for (int index : at)
                record.append(cells.value(index));
            // The result stays local until the loop ends, so a failure partway through gives the
            // caller no rows at all.
            result.rows.append(record);
        }
        return result;
    } catch (const EEarlierFileError&) {
        throw;
    } catch (const EQuorvisError& error) {
        // Only the file name goes into the message, not the full path.
        throw EEarlierFileError(LangStr(6032).arg(QFileInfo(file).fileName(), error.Message()));
    }
}
