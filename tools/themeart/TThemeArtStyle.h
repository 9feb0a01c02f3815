#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

// Type, canvases and the small drawing helpers every theme picture shares.
class TThemeArtStyle
{
public:
    enum class TFamily { Sans, Serif };

    // Loads DejaVu Sans and DejaVu Serif, regular and bold, from the files of
    // Debian's fonts-dejavu-core; false (and why in error) when one is missing.
    static bool LoadFonts(QString* error);
    // Unhinted, so that the glyphs' shapes do not depend on the hinting settings
    // of the machine that builds.
    static QFont Font(TFamily family, qreal pixelSize, bool bold, qreal letterSpacing = 0);
    // The largest size not above maxPixelSize at which text fits width.
    static QFont FittingFont(TFamily family, const QString& text, qreal maxPixelSize, bool bold, qreal width,
                             qreal letterSpacing = 0);

    static QImage Canvas(int width, int height, const QColor& fill = Qt::transparent);
    // A painter with anti-aliasing on, for the drawing functions.
    static void Smooth(QPainter& painter);

    // GIF keeps only whole transparency: partly covered edge pixels are blended
    // onto the page the picture is shown on, the faintest become transparent.
    static QImage FlattenForGif(const QImage& image, const QColor& page);

    // Text centred in box, the capital height centred on the box's middle.
    static void CentredText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                            const QColor& colour);
    // Text with its baseline at y, starting at x; returns the advance.
    static qreal Text(QPainter& painter, qreal x, qreal y, const QString& text, const QFont& font,
                      const QColor& colour);
    static qreal Advance(const QString& text, const QFont& font);

    // A soft drop shadow under shape, built from a few widening translucent
    // copies; only for pictures laid onto a known background.
    static void SoftShadow(QPainter& painter, const QPainterPath& shape, qreal offsetY, qreal spread,
                           const QColor& colour);

    // The same colour with alpha (0..1).
    static QColor Alpha(const QColor& colour, qreal alpha);
    // t = 0 gives a, t = 1 gives b.
    static QColor Mix(const QColor& a, const QColor& b, qreal t);
};
