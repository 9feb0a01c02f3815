#pragma once

#include <QList>
#include <QPair>
#include <QString>

class TSqlServerStore;

// Copies one server store into another whole, between SQLite and
// PostgreSQL either way: every table of the store, with its row identities,
// in one transaction on the target. The source is read in one consistent
// state, so a server may go on running against it meanwhile.
class TStoreMigration
{
public:
    // The tables and the rows copied into each. Raises EServerStoreError when
    // the target holds anything a new store does not, when the stores differ
    // in their columns, or when the counts after the copy do not agree; the
    // target is then left as it was.
    static QList<QPair<QString, qint64>> Copy(TSqlServerStore& from, TSqlServerStore& to);
};
