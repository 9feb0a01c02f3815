#pragma once

#include "TSqlServerStore.h"

// The store in one SQLite file, the server's default.
class TSqliteServerStore : public TSqlServerStore
{
public:
    // Creates the file and its tables when missing. Raises EServerStoreError.
    explicit TSqliteServerStore(const QString& fileName);

    const QString& FileName() const { return m_fileName; }

private:
    QString m_fileName;
};
