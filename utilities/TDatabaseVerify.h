#pragma once

#include <QMap>
#include <QPair>
#include <QString>

class TApp;
class TProgress;

// What Verify Database found and changed.
struct TVerifyReport
{
    QString safetyCopy;                          // the store as it was before the check
    QMap<QString, QPair<qint64, qint64>> changed; // table: rows before, rows after
    QString Summary() const;                     // language text 976 and a line per changed table
};

// Verify Database on the store attached to the application object.
//
// SQLite's integrity check runs first: damage is reported as it is and
// nothing is changed, since removing rows cannot mend a damaged file. On a
// sound store the last state is kept beside it as store.db.pre-verify, then
// the catalogue's consistency check runs, which deletes orphaned rows
// without asking; the report says which tables lost how many rows.
class TDatabaseVerify
{
public:
    static constexpr const char* SafetyCopyName = "store.db.pre-verify";

    // Raises EQuorvisError naming the damage, or the cause of a failure.
    static TVerifyReport Run(TApp& app, TProgress& progress);
};
