#include "TFTPSite.h"

#include "TGlobalResourceManager.h"

int TFTPSite::Port() const
{
    bool ok = false;
    const int port = GetString(QStringLiteral("Port")).trimmed().toInt(&ok);
    return ok ? port : 0;
}

void TFTPSite::SetPort(int value)
{
    if (value < MinPort || value > MaxPort)
        throw EQuorvisError(LangStr(5205).arg(value));
    SetValue(QStringLiteral("Port"), QString::number(value));
}

const TFTPSite::Columns& TFTPSite::Cols()
{
    static const Columns columns;
    return columns;
}
