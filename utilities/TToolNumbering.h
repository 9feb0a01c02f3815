#pragma once

#include <QString>

class TDatabase;

// The merchant's tools in the common database: rows of "InstalledTools",
// numbered from the one-row table "InstalledToolDir", which holds the last
// number given out.
class TToolNumbering
{
public:
    // The next tool number, taken under a write lock on the common database.
    // Another program holding the database is waited for; after `attempts`
    // tries the database's error is raised. A number is never given twice,
    // even after rows are deleted, and an empty or missing "InstalledToolDir"
    // (a common database from before the tools existed) starts after the
    // highest number in use.
    static qint64 NextToolID(TDatabase& common, int attempts = 100);

    // A new row with the next number; returns it.
    static qint64 Add(TDatabase& common, const QString& name, const QString& fileName);
    static void Update(TDatabase& common, qint64 id, const QString& name, const QString& fileName);
    static void Remove(TDatabase& common, qint64 id);
};
