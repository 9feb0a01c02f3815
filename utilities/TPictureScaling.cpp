/*
 * Sizes, frames and encodes one output of the resizer. FitSize turns the source size and the box
 * into the output size. Encode resamples to that size with TSmoothResampler, draws any frame with
 * DrawBorder and passes the result to the GIF or JPEG encoder named by the same format setting
 * that OutputFileName uses for the extension. FitCaption shortens a caption, measuring it with a
 * width function the caller supplies. No state is kept between calls.
 */
#include "TPictureScaling.h"

#include "EQuorvisError.h"
#include "TGifWriter.h"
#include "TJpegImage.h"
#include "TSmoothResampler.h"

#include <algorithm>

namespace {

// p / q rounded to the nearest whole number, halves to the even one (p, q > 0).
qint64 RoundHalfEven(qint64 p, qint64 q)
{
    // The quotient is truncated, then twice the remainder is compared with q to round. Example
    // 7/2: r is 3 and twice equals q with r odd, so r becomes 4. For 5/2, r is 2 and even, so it
    // stays 2.
    qint64 r = p / q;
    const qint64 twice = 2 * (p % q);
    if (twice > q || (twice == q && (r % 2) != 0))
        ++r;
    return r;
}

} // namespace

QSize TPictureScaling::FitSize(QSize picture, QSize box, bool keepProportions)
{
    // Zero or negative sides are raised to 1, both for the box and for the picture. This keeps the
    // divisions below from dividing by zero and the result from being empty.
    const qint64 W = std::max(1, box.width()), H = std::max(1, box.height());
    if (!keepProportions)
        return QSize(int(W), int(H));
    const qint64 w = std::max(1, picture.width()), h = std::max(1, picture.height());
    if (w <= W && h <= H)
        return QSize(int(w), int(h));
    // The smaller ratio decides; compared and applied as exact fractions so
    // that a side which exactly fills the box is never off by one.
    qint64 width, height;
    // W/w and H/h are compared by cross-multiplying in 64 bits. Example: a 1000x500 picture in a
    // 200x150 box gives 200*500 = 100000 <= 150*1000 = 150000. Width becomes 200 and height
    // RoundHalfEven(500*200, 1000) = 100.
    if (W * h <= H * w) {
        width = W;
        height = RoundHalfEven(h * W, w);
    } else {
        height = H;
        width = RoundHalfEven(w * H, h);
    }
    return QSize(int(std::max<qint64>(1, width)), int(std::max<qint64>(1, height)));
}

void TPictureScaling::DrawBorder(QImage& image, int thickness, QRgb colour)
{
    QRect frame = image.rect();
    // Each pass paints the outline of the current frame, then shrinks it by one pixel on every
    // side. The loop ends once the frame is empty, so a thickness greater than half the picture
    // stops early.
    for (int i = 0; i < thickness && frame.width() > 0 && frame.height() > 0; ++i) {
        for (int x = frame.left(); x <= frame.right(); ++x) {
            image.setPixel(x, frame.top(), colour);
            image.setPixel(x, frame.bottom(), colour);
        }
        for (int y = frame.top(); y <= frame.bottom(); ++y) {
            image.setPixel(frame.left(), y, colour);
            image.setPixel(frame.right(), y, colour);
        }
        frame.adjust(1, 1, -1, -1);
    }
}

QString TPictureScaling::OutputFileName(const QString& base, TPictureFormat format)
{
    return base + (format == TPictureFormat::Gif ? QStringLiteral(".gif") : QStringLiteral(".jpg"));
}

QByteArray TPictureScaling::Encode(const QImage& picture, QSize box, const TOutputSettings& settings, QSize original)
{
    // An invalid original, the default QSize, means the picture was decoded at its full size.
    const QSize from = original.isValid() ? original : picture.size();
    QImage scaled = TSmoothResampler::Resize(picture, FitSize(from, box, settings.keepProportions));
    // The resampler returns a null image when a work image cannot be allocated.
    if (scaled.isNull())
        throw EQuorvisError(QStringLiteral("The picture is too large to be scaled in the memory available."));
    if (settings.borderThickness > 0) {
        if (scaled.hasAlphaChannel())
            scaled = scaled.convertToFormat(QImage::Format_ARGB32);
        // Alpha is forced to 255 so the frame is opaque even when the stored colour carries no
        // alpha byte.
        DrawBorder(scaled, settings.borderThickness, settings.borderColour | 0xFF000000u);
    }
    const QByteArray bytes = settings.format == TPictureFormat::Gif ? TGifWriter::Encode(scaled)
                                                                    : TJpegImage::Encode(scaled, settings.quality);
    if (bytes.isEmpty())
        throw EQuorvisError(QStringLiteral("The picture could not be encoded."));
    return bytes;
}

QString TPictureScaling::FitCaption(const QString& caption, int width, const std::function<int(const QString&)>& textWidth)
{
    const int room = width - 8;
    if (textWidth(caption) <= room)
        return caption;
    QString kept = caption;
    QString shown = caption;
    // Example: a 10-character caption is tried as 6 characters plus "...", then 2 plus "...", then
    // "..." alone. Once nothing is left to cut, "..." is returned even if it is still too wide.
    while (!kept.isEmpty()) {
        kept.chop(4);
        shown = kept + QStringLiteral("...");
        if (textWidth(shown) <= room)
            break;
    }
    return shown;
}
