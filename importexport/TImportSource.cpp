/*
 * Opens the reader that fits an import template's driver. Paradox and CSV find their file from the
 * folder and table and raise 5876 when there is none. A custom driver gets an ODBC source over the
 * template's connection. Access gets its database file path converted from Windows form. Any other
 * driver raises 5877.
 */
#include "TImportSource.h"

#include "EQuorvisError.h"
#include "TAccessSource.h"
#include "TCsvSource.h"
#include "TGlobalResourceManager.h"
#include "TImportTemplate.h"
#include "TParadoxSource.h"
#include "TOdbcSource.h"
#include "TPaths.h"

std::unique_ptr<TImportSource> TImportSource::Open(int driverId, const QString& folder, const QString& table,
                                                   int codePage, const TImportConnection& connection)
{
    if (driverId == int(TImportDriver::Paradox)) {
        const QString fileName = TParadoxSource::FileOfTable(folder, table);
        if (fileName.isEmpty())
            throw EQuorvisError(LangStr(5876).arg(table, LangStr(1278)));
        return std::make_unique<TParadoxSource>(fileName, codePage);
    }
    if (driverId == int(TImportDriver::Custom)) {
        // Works on a copy, so the caller's connection string keeps its "#path" for the next run.
        // The placeholder is matched in any letter case, so "#PATH" is replaced too.
        TImportConnection custom = connection;
        custom.connectionString.replace(QStringLiteral("#path"), folder, Qt::CaseInsensitive);
        return std::make_unique<TOdbcSource>(custom, table);
    }
    // The source path of an Access template is the database file itself.
    if (driverId == int(TImportDriver::Access))
        return std::make_unique<TAccessSource>(TPaths::FromWindows(folder), table);
    // Only CSV is left past this point, so any other driver identifier ends here.
    if (driverId != int(TImportDriver::Csv))
        throw EQuorvisError(LangStr(5877));
    const QString fileName = TCsvSource::FileOfTable(folder, table);
    if (fileName.isEmpty())
        throw EQuorvisError(LangStr(5876).arg(table, LangStr(1278)));
    return std::make_unique<TCsvSource>(fileName, codePage);
}
