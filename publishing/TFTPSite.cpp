/*
 * Range-checked accessors of an FTP site row. The setters refuse a bad value with a
 * language-string error before anything is written. The getters turn a bad stored value into 0 or
 * the default.
 */
#include "TFTPSite.h"

#include "TGlobalResourceManager.h"

int TFTPSite::Port() const
{
    bool ok = false;
    // " 21 " reads as 21; "abc" reads as 0.
    const int port = GetString(QStringLiteral("Port")).trimmed().toInt(&ok);
    return ok ? port : 0;
}

void TFTPSite::SetPort(int value)
{
    if (value < MinPort || value > MaxPort)
        throw EQuorvisError(LangStr(5205).arg(value));
    SetValue(QStringLiteral("Port"), QString::number(value));
}

int TFTPSite::Connections() const
{
    const qint64 connections = GetInteger(QStringLiteral("Connections"));
    return connections >= 1 && connections <= MaxConnections ? int(connections) : DefaultConnections;
}

void TFTPSite::SetConnections(int value)
{
    if (value < 1 || value > MaxConnections)
        throw EQuorvisError(LangStr(5230).arg(value));
    SetValue(QStringLiteral("Connections"), value);
}

const TFTPSite::Columns& TFTPSite::Cols()
{
    // Built once, on the first call, and shared by every TFTPSite.
    static const Columns columns;
    return columns;
}
