#include "TGifReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Theme buttons and merchants' pictures are GIF files from anywhere.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TGifAnimation animation = TGifReader::Decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const auto& frame : animation.frames)
        if (frame.image.isNull())
            __builtin_trap();
    return 0;
}
