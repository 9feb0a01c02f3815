#pragma once

#include "TGifFrame.h"

#include <QByteArray>
#include <QString>

// Reads GIF pictures, still or animated, through giflib, so that a picture can
// be changed frame by frame and written again with every frame's timing kept.
class TGifReader
{
public:
    // Every frame composed onto the canvas as a viewer shows it: a frame is
    // drawn over what the disposal of the frame before left, its transparent
    // pixels let that show through, and pixels nothing has painted are
    // transparent. An empty result when the bytes are not a whole GIF file (a
    // truncated or damaged one, a picture in another format), or when the
    // pictures are too large to hold in memory.
    static TGifAnimation Decode(const QByteArray& bytes);
    // An empty result also when the file cannot be read.
    static TGifAnimation Read(const QString& fileName);
};
