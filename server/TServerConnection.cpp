/*
 * Reads the server host and the extra certificate authority file from the user's "Settings"
 * section, with surrounding blanks trimmed.
 */
#include "TServerConnection.h"

#include "TUserSettings.h"

TServerConnection TServerConnection::FromSettings(const TUserSettings& settings)
{
    TServerConnection connection;
    connection.host = settings.Read(QStringLiteral("Settings"), QStringLiteral("servername")).trimmed();
    connection.caFile = settings.Read(QStringLiteral("Settings"), QStringLiteral("ServerCAFile")).trimmed();
    return connection;
}
