#include "TPictureSize.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Pictures come from anywhere the merchant found them: any bytes give a size
// or none, never a crash, a read past the end or a hang.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QSize picture = TPictureSize::OfBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (picture.isValid() && (picture.width() <= 0 || picture.height() <= 0))
        __builtin_trap();
    return 0;
}
