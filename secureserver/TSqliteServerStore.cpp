/*
 * Runs the shared SQL store on one SQLite file, pooled to a single connection.
 */
#include "TSqliteServerStore.h"

#include "TSqliteStoreConnection.h"

TSqliteServerStore::TSqliteServerStore(const QString& fileName)
    : TSqlServerStore([fileName] { return std::make_unique<TSqliteStoreConnection>(fileName); }, 1)
    , m_fileName(fileName)
{
}
