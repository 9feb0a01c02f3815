#include "TJpegImage.h"

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>

// Product photos go through libjpeg as the program calls it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QImage image = TJpegImage::Decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!image.isNull() && image.format() != QImage::Format_RGB32)
        __builtin_trap();
    return 0;
}
