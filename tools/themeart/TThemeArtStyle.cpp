/*
 * Provides the shared type and pixel helpers of the theme pictures: font loading and sizing,
 * canvases, text placement, soft shadows and colour arithmetic. LoadFonts registers the font files
 * and may replace the two family names kept in this file, and every later call to Font reads those
 * names. Fonts should therefore be loaded before any text is measured or drawn. If a file fails to
 * load, the names keep their default values.
 */
#include "TThemeArtStyle.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPath>

#include <cmath>

namespace {

struct TFontFile
{
    const char* path;
    TThemeArtStyle::TFamily family;
};

const TFontFile FontFiles[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", TThemeArtStyle::TFamily::Sans},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", TThemeArtStyle::TFamily::Sans},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", TThemeArtStyle::TFamily::Serif},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", TThemeArtStyle::TFamily::Serif},
};

// The family names Font uses. LoadFonts replaces them with the names the font database reports for
// the loaded files.
QString g_sans = QStringLiteral("DejaVu Sans");
QString g_serif = QStringLiteral("DejaVu Serif");

} // namespace

// Stops at the first file that cannot be added, leaving the files before it registered. Both files
// of a family write the same name slot, so the last one loaded decides that family's name.
bool TThemeArtStyle::LoadFonts(QString* error)
{
    for (const TFontFile& file : FontFiles) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file.path));
        if (id < 0) {
            *error = QStringLiteral("cannot load the font %1 (package fonts-dejavu-core)").arg(QLatin1String(file.path));
            return false;
        }
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            (file.family == TFamily::Sans ? g_sans : g_serif) = families.first();
    }
    return true;
}

QFont TThemeArtStyle::Font(TFamily family, qreal pixelSize, bool bold, qreal letterSpacing)
{
    QFont font(family == TFamily::Sans ? g_sans : g_serif);
    // Rounded to whole pixels, half away from zero: 12.5 becomes 13.
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    // No font merging, so a glyph missing from the chosen family is not borrowed from another
    // installed font.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoFontMerging));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QFont TThemeArtStyle::FittingFont(TFamily family, const QString& text, qreal maxPixelSize, bool bold, qreal width,
                                  qreal letterSpacing)
{
    // Tries whole sizes downward from the truncated maxPixelSize (13.7 starts at 13) down to 7. If
    // none fits, size 6 is returned even though the text may still be wider than width.
    for (int size = int(maxPixelSize); size > 6; --size) {
        const QFont font = Font(family, size, bold, letterSpacing);
        if (Advance(text, font) <= width)
            return font;
    }
    return Font(family, 6, bold, letterSpacing);
}

QImage TThemeArtStyle::Canvas(int width, int height, const QColor& fill)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

void TThemeArtStyle::Smooth(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
}

// Works on premultiplied pixels, where each channel already includes alpha, so adding the page
// colour times the uncovered fraction composites the pixel over the page. Pixels with alpha under
// 40 become fully transparent, and opaque pixels are left alone. Example: alpha 128 with
// premultiplied red 100 on a page red of 255 gives 100 + 255 × 127 / 255 = 227, now opaque.
QImage TThemeArtStyle::FlattenForGif(const QImage& image, const QColor& page)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            const int a = qAlpha(c);
            if (a < 40) {
                line[x] = 0;
            } else if (a < 255) {
                const int rest = 255 - a;
                line[x] = qRgb(qRed(c) + page.red() * rest / 255, qGreen(c) + page.green() * rest / 255,
                               qBlue(c) + page.blue() * rest / 255);
            }
        }
    }
    // Converted back to straight alpha; every pixel now has alpha 0 or 255.
    return out.convertToFormat(QImage::Format_ARGB32);
}

qreal TThemeArtStyle::Advance(const QString& text, const QFont& font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

qreal TThemeArtStyle::Text(QPainter& painter, qreal x, qreal y, const QString& text, const QFont& font,
                           const QColor& colour)
{
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QPointF(x, y), text);
    painter.setPen(Qt::NoPen);
    return Advance(text, font);
}

void TThemeArtStyle::CentredText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                                 const QColor& colour)
{
    const QFontMetricsF metrics(font);
    const qreal x = box.center().x() - metrics.horizontalAdvance(text) / 2.0;
    // The baseline sits half the cap height below the box's middle and is rounded to a whole
    // pixel: a box centred at y 17.5 with a cap height of 9 gives a baseline at 22.
    const qreal y = std::round(box.center().y() + metrics.capHeight() / 2.0);
    Text(painter, x, y, text, font, colour);
}

void TThemeArtStyle::SoftShadow(QPainter& painter, const QPainterPath& shape, qreal offsetY, qreal spread,
                                const QColor& colour)
{
    // Paints six copies, widest first, each widened by a stroke twice its share of spread and each
    // at one sixth of colour's alpha. The alpha builds up where the copies overlap, so the middle
    // is darkest: with alpha 0.35, the area under all six comes to about 1 − (1 − 0.058)^6 ≈ 0.30.
    constexpr int Steps = 6;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = Steps; i >= 1; --i) {
        const qreal grow = spread * i / Steps;
        QPainterPathStroker stroker;
        stroker.setWidth(2 * grow);
        stroker.setJoinStyle(Qt::RoundJoin);
        // The union of the outline stroke and the shape covers the shape itself plus a band grow
        // wide around it.
        const QPainterPath wide = (stroker.createStroke(shape) + shape).simplified();
        painter.setBrush(Alpha(colour, colour.alphaF() / Steps));
        painter.drawPath(wide.translated(0, offsetY));
    }
    painter.restore();
}

QColor TThemeArtStyle::Alpha(const QColor& colour, qreal alpha)
{
    QColor c = colour;
    c.setAlphaF(float(alpha));
    return c;
}

QColor TThemeArtStyle::Mix(const QColor& a, const QColor& b, qreal t)
{
    // Each channel, alpha included, is interpolated and rounded: mixing 200 with 100 at t = 0.45
    // gives 200 − 100 × 0.45 = 155.
    auto channel = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()),
                  channel(a.alpha(), b.alpha()));
}
