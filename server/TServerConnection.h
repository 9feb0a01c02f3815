#pragma once

#include <QString>

class TUserSettings;

// Where the secure server is and which extra authority vouches for its
// certificate: "Settings" "servername" (a host name, optionally with
// ":port") and "Settings" "ServerCAFile" (a PEM file; empty for none).
struct TServerConnection
{
    QString host;
    QString caFile;

    static TServerConnection FromSettings(const TUserSettings& settings);
};
