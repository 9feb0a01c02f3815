#pragma once

#include "TGifFrame.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

// Writes GIF pictures (Qt reads GIF but cannot write it). Colours are reduced to
// a 256-colour palette deterministically, so the same picture always gives the
// same bytes and an unchanged picture is never uploaded again.
//
// GIF knows only opaque and transparent pixels: a pixel less than half opaque
// becomes the transparent index, any other pixel is written opaque in its own
// colour. Pictures that must look smooth on a known background should be
// blended onto it before they are encoded.
class TGifWriter
{
public:
    // Empty on failure (a null picture, or one larger than GIF's 65535 x 65535).
    static QByteArray Encode(const QImage& image);
    // Writes through a temporary file and a rename; false on failure.
    static bool Write(const QImage& image, const QString& fileName);

    // An animation of frames of one size, each with its delay, disposal,
    // user-input flag and transparency. The frames share one colour table when
    // their colours fit in it, otherwise a frame whose colours differ from the
    // first one's has its own. loopForever adds the looping extension that makes
    // browsers repeat the animation endlessly; without it, it plays once. Empty on
    // failure (no frames, a null frame, frames of different sizes, a delay
    // outside 0..65535).
    static QByteArray EncodeAnimation(const std::vector<TGifFrame>& frames, bool loopForever);
    static bool WriteAnimation(const std::vector<TGifFrame>& frames, bool loopForever, const QString& fileName);
};
