#pragma once

#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>

#include <functional>

enum class TPictureFormat { Jpeg = 0, Gif = 1 };

// How one output of the resizer (the thumbnail or the large image) is made.
struct TOutputSettings
{
    bool required = true;
    TPictureFormat format = TPictureFormat::Jpeg;
    bool keepProportions = true;
    int borderThickness = 0;
    QRgb borderColour = 0xFF000000;
    int quality = 65;
};

// The resizer's scaling routine and the small rules around it.
class TPictureScaling
{
public:
    // The size a picture takes in a box. Keeping proportions, a picture larger
    // than the box on either side is scaled by the smaller of the two ratios
    // and each side rounded to the nearest whole pixel, halves to the even
    // one; a picture that fits is never enlarged. Without proportions the
    // output is the box. Never less than 1 by 1.
    static QSize FitSize(QSize picture, QSize box, bool keepProportions);

    // Frames drawn inside the picture, one pixel wide each, from the edge
    // inwards; stops early once nothing is left inside.
    static void DrawBorder(QImage& image, int thickness, QRgb colour);

    // The output file name: the extension is appended to the base, so that a
    // name with a dot of its own ("my.photo") keeps all of it.
    static QString OutputFileName(const QString& base, TPictureFormat format);

    // Scales, frames and encodes the picture; the encoded bytes. The output
    // size is fitted from `original` when given (the picture may be a reduced
    // decoding of it), else from the picture's own size.
    // Raises EQuorvisError when the picture cannot be scaled or encoded.
    static QByteArray Encode(const QImage& picture, QSize box, const TOutputSettings& settings, QSize original = QSize());

    // Cuts a caption that is too wide for the width: four characters at a
    // time from its end, "..." appended, until it fits within the width less
    // 8 pixels or nothing is left to cut.
    static QString FitCaption(const QString& caption, int width, const std::function<int(const QString&)>& textWidth);
};
