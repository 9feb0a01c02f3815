#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// One worksheet written as an .xlsx workbook, which every spreadsheet program
// opens: a bold heading row, then the rows. Texts are written as texts (a
// product code "0042" keeps its zeros), numbers and money as numbers, Booleans
// as TRUE and FALSE. Written under a temporary name and renamed, so that a
// failure leaves any earlier file as it was.
class TSpreadsheetFile
{
public:
    // Raises EQuorvisError (language string 5017) when the file cannot be written.
    static void Write(const QString& fileName, const QString& sheetName, const QStringList& headings,
                      const QList<QVariantList>& rows);
};
