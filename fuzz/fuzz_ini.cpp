#include "TIniFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

// Theme descriptors are INI files merchants download: any bytes read as some
// sections and keys, and a file written back reads the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString file = QDir::tempPath() + QStringLiteral("/quorvis-fuzz-ini-%1.ini").arg(getpid());
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TIniFile ini(file);
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section)) {
            ini.ReadString(section, key);
            ini.ReadInteger(section, key, 0);
            ini.ReadBool(section, key, false);
        }
    ini.WriteString(QStringLiteral("layout1"), QStringLiteral("BackGround"), QStringLiteral("#ffffff"));
    if (ini.ReadString(QStringLiteral("layout1"), QStringLiteral("BackGround")) != QStringLiteral("#ffffff"))
        __builtin_trap();
    ini.Text();
    return 0;
}
