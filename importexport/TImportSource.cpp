#include "TImportSource.h"

#include "EQuorvisError.h"
#include "TCsvSource.h"
#include "TGlobalResourceManager.h"
#include "TImportTemplate.h"
#include "TParadoxSource.h"

std::unique_ptr<TImportSource> TImportSource::Open(int driverId, const QString& folder, const QString& table,
                                                   int codePage)
{
    if (driverId == int(TImportDriver::Paradox)) {
        const QString fileName = TParadoxSource::FileOfTable(folder, table);
        if (fileName.isEmpty())
            throw EQuorvisError(LangStr(5876).arg(table, LangStr(1278)));
        return std::make_unique<TParadoxSource>(fileName, codePage);
    }
    if (driverId != int(TImportDriver::Csv))
        throw EQuorvisError(LangStr(5877));
    const QString fileName = TCsvSource::FileOfTable(folder, table);
    if (fileName.isEmpty())
        throw EQuorvisError(LangStr(5876).arg(table, LangStr(1278)));
    return std::make_unique<TCsvSource>(fileName, codePage);
}
