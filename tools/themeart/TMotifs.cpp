/*
 * Draws the flat motifs of the theme pictures onto a caller's QPainter, each built from a few
 * filled or stroked paths in the painter's current coordinates. Most motifs start from two local
 * shapes, a petal and a leaf, that lie along +x from the origin; Rotated moves them into place.
 * Larger scenes such as Bouquet combine the smaller motifs in a fixed back-to-front order. Several
 * functions leave the pen at Qt::NoPen. The stroking ones (Leaf, Stem, Cart, Basket, Arrow) also
 * leave the brush at Qt::NoBrush, so a caller must set its brush again before using drawEllipse or
 * drawRect.
 */
#include "TMotifs.h"

#include "TThemeArtStyle.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <cmath>

namespace {

using S = TThemeArtStyle;

// Places a local shape. Each point is first turned by angle degrees about the origin and then
// moved by at, so the shape's origin lands on at. Because y grows downward, positive angles turn
// clockwise on screen: at 90 a petal points straight down.
QPainterPath Rotated(const QPainterPath& path, const QPointF& at, qreal angle)
{
    QTransform t;
    t.translate(at.x(), at.y());
    t.rotate(angle);
    return t.map(path);
}

// A petal along +x from the origin: round at the tip, narrow at the base.
QPainterPath PetalShape(qreal length, qreal width)
{
    // Two mirrored cubic curves meet at the tip (length, 0). Their control points lie at a quarter
    // of the length and close to the tip, which rounds the tip and narrows the outline back to the
    // origin.
    QPainterPath path;
    path.moveTo(0, 0);
    path.cubicTo(length * 0.25, -width * 0.62, length * 0.95, -width * 0.55, length, 0);
    path.cubicTo(length * 0.95, width * 0.55, length * 0.25, width * 0.62, 0, 0);
    return path;
}

// Like PetalShape but lopsided. The upper (−y) side bulges further than the lower one, and the two
// sides meet at an angle at (length, 0), so the leaf ends in a point.
QPainterPath LeafShape(qreal length, qreal width)
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.cubicTo(length * 0.3, -width * 0.75, length * 0.7, -width * 0.55, length, 0);
    path.cubicTo(length * 0.65, width * 0.45, length * 0.3, width * 0.6, 0, 0);
    return path;
}

} // namespace

// Every outer petal is drawn before any inner stroke, so each lighter stroke stays visible where
// neighbouring petals overlap. The heart and an off-centre highlight go on top; the highlight is
// the heart mixed 45% toward white and shifted up and left. Petals are spaced 360/petals degrees
// apart starting at angle: five petals at angle 12 point at 12, 84, 156, 228 and 300 degrees.
void TMotifs::Flower(QPainter& p, const QPointF& centre, qreal radius, int petals, qreal angle,
                     const TFlowerColours& colours)
{
    p.setPen(Qt::NoPen);
    const qreal step = 360.0 / petals;
    const QPainterPath petal = PetalShape(radius, radius * 0.78);
    const QPainterPath inner = PetalShape(radius * 0.72, radius * 0.3);
    for (int i = 0; i < petals; ++i)
        p.fillPath(Rotated(petal, centre, angle + i * step), colours.petal);
    for (int i = 0; i < petals; ++i)
        p.fillPath(Rotated(inner, centre, angle + i * step), colours.inner);
    p.setBrush(colours.heart);
    p.drawEllipse(centre, radius * 0.24, radius * 0.24);
    p.setBrush(S::Mix(colours.heart, Qt::white, 0.45));
    p.drawEllipse(centre + QPointF(-radius * 0.06, -radius * 0.07), radius * 0.09, radius * 0.09);
}

// The body is a petal 0.7 × length wide pointing along angle. The two sepals are small leaves
// turned 25 degrees to either side; they are painted afterwards, so they cover the body's base.
void TMotifs::Bud(QPainter& p, const QPointF& base, qreal length, qreal angle, const QColor& colour,
                  const QColor& sepal)
{
    p.fillPath(Rotated(PetalShape(length, length * 0.7), base, angle), colour);
    p.fillPath(Rotated(LeafShape(length * 0.45, length * 0.35), base, angle - 25), sepal);
    p.fillPath(Rotated(LeafShape(length * 0.45, length * 0.35), base, angle + 25), sepal);
}

// Fills the blade, then strokes a slightly curved midrib from the base to 86% of the length, under
// the same rotation so it stays inside the blade. The vein pen is 6% of width but never under 0.8,
// so thin leaves still show a vein.
void TMotifs::Leaf(QPainter& p, const QPointF& base, qreal length, qreal width, qreal angle, const QColor& colour,
                   const QColor& vein)
{
    p.fillPath(Rotated(LeafShape(length, width), base, angle), colour);
    QPainterPath line;
    line.moveTo(0, 0);
    line.quadTo(length * 0.5, -width * 0.08, length * 0.86, 0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(vein, std::max(0.8, width * 0.06), Qt::SolidLine, Qt::RoundCap));
    p.drawPath(Rotated(line, base, angle));
    p.setPen(Qt::NoPen);
}

// The petal is shifted back by half its length before turning. As a result, centre is the petal's
// middle, and the petal spins about that point as angle changes, which suits a petal that drifts
// and turns from frame to frame.
void TMotifs::Petal(QPainter& p, const QPointF& centre, qreal length, qreal angle, const QColor& colour)
{
    QPainterPath petal = PetalShape(length, length * 0.62);
    p.fillPath(Rotated(petal.translated(-length / 2, 0), centre, angle), colour);
}

// A single quadratic curve from from to to, bent toward control and stroked with round caps.
void TMotifs::Stem(QPainter& p, const QPointF& from, const QPointF& control, const QPointF& to, qreal width,
                   const QColor& colour)
{
    QPainterPath path;
    path.moveTo(from);
    path.quadTo(control, to);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
}

// Builds one closed shape: from the bottom-left corner, along the wave in 4-unit steps, down to
// the bottom right and back. The loop runs one step past area.right(), so the fill reaches the
// right edge for any width. phase is in radians and wavelength in painter units: with wavelength
// 180 and phase 0, the main sine term peaks at x = left + 45, where t = π/2.
void TMotifs::Wave(QPainter& p, const QRectF& area, qreal baseY, qreal amplitude, qreal wavelength, qreal phase,
                   const QColor& colour)
{
    QPainterPath path;
    path.moveTo(area.left(), area.bottom());
    constexpr qreal Step = 4;
    for (qreal x = area.left(); x <= area.right() + Step; x += Step) {
        const qreal t = (x - area.left()) / wavelength * 2 * M_PI + phase;
        // A sharper crest than a pure sine, as the sea draws it.
        const qreal y = baseY - amplitude * (std::sin(t) * 0.8 + std::sin(2 * t + 0.6) * 0.2);
        path.lineTo(x, y);
    }
    path.lineTo(area.right() + Step, area.bottom());
    path.closeSubpath();
    p.fillPath(path, colour);
}

// The tower is a trapezoid 0.32 × height wide at groundY, narrowing to 0.2 × height at its top,
// which stands 0.78 × height above ground. The gallery, lamp room, cap and finial rise almost to
// the full height above that.
void TMotifs::Lighthouse(QPainter& p, qreal centreX, qreal groundY, qreal height, const QColor& body,
                         const QColor& stripe, const QColor& dark, const QColor& light)
{
    const qreal baseHalf = height * 0.16;
    const qreal topHalf = height * 0.1;
    const qreal top = groundY - height * 0.78;
    QPainterPath tower;
    tower.moveTo(centreX - baseHalf, groundY);
    tower.lineTo(centreX - topHalf, top);
    tower.lineTo(centreX + topHalf, top);
    tower.lineTo(centreX + baseHalf, groundY);
    tower.closeSubpath();

    // Beams first, so that the tower stands in front of them.
    const QPointF lamp(centreX, top - height * 0.09);
    // Both beams share one radial gradient centred on the lamp, fading from 55% of the light's
    // opacity to nothing at 0.9 × height. Each beam is a wedge reaching 1.1 × height to one side,
    // so its outer tip is already fully transparent.
    QRadialGradient glow(lamp, height * 0.9);
    glow.setColorAt(0.0, S::Alpha(light, 0.55));
    glow.setColorAt(1.0, S::Alpha(light, 0.0));
    for (int side : {-1, 1}) {
        QPainterPath beam;
        beam.moveTo(lamp);
        beam.lineTo(lamp.x() + side * height * 1.1, lamp.y() - height * 0.2);
        beam.lineTo(lamp.x() + side * height * 1.1, lamp.y() + height * 0.12);
        beam.closeSubpath();
        p.fillPath(beam, glow);
    }

    p.fillPath(tower, body);
    // Saved before clipping, so the restore below lifts the clip for the gallery and cap, which
    // stick out beyond the tower's outline.
    p.save();
    p.setClipPath(tower);
    const int bands = 4;
    // The tower's height is split into eight equal slots, and stripes fill the odd ones, so the
    // topmost slot shows the body colour and the bottom slot is striped. At height 190 the tower
    // stands 148.2 high and each band is about 18.5. The clip makes these full-width rectangles
    // follow the tower's slope.
    const qreal bandHeight = (groundY - top) / (bands * 2);
    for (int i = 0; i < bands; ++i)
        p.fillRect(QRectF(centreX - baseHalf, top + bandHeight * (2 * i + 1), 2 * baseHalf, bandHeight), stripe);
    // Shade on the right half gives the tower its roundness.
    p.fillRect(QRectF(centreX + baseHalf * 0.25, top, baseHalf, groundY - top), S::Alpha(dark, 0.16));
    p.restore();

    // Gallery, lamp room and cap.
    p.setBrush(dark);
    // The gallery is 1.45 times the tower's top half-width on each side, so it overhangs the
    // tower.
    p.drawRoundedRect(QRectF(centreX - topHalf * 1.45, top - height * 0.025, topHalf * 2.9, height * 0.035), 1.5, 1.5);
    p.setBrush(light);
    p.drawRect(QRectF(centreX - topHalf * 0.75, top - height * 0.12, topHalf * 1.5, height * 0.095));
    p.setBrush(dark);
    p.drawRect(QRectF(centreX - height * 0.006, top - height * 0.12, height * 0.012, height * 0.095));
    QPainterPath cap;
    cap.moveTo(centreX - topHalf * 1.05, top - height * 0.12);
    cap.lineTo(centreX, top - height * 0.19);
    cap.lineTo(centreX + topHalf * 1.05, top - height * 0.12);
    cap.closeSubpath();
    p.fillPath(cap, dark);
    // The finial ball uses the dark brush still set for the mullion above.
    p.drawEllipse(QPointF(centreX, top - height * 0.195), height * 0.012, height * 0.012);
    // Door.
    p.setBrush(dark);
    p.drawRoundedRect(QRectF(centreX - baseHalf * 0.22, groundY - height * 0.1, baseHalf * 0.44, height * 0.1), 2, 2);
}

// waterline is where the mast meets the water, and size is about the mast's height: the mast rises
// to 1.02 × size above waterline. The sails go first and the mast over them. The hull is drawn
// last, so it covers the mast's foot, which ends just below the deck line.
void TMotifs::Sailboat(QPainter& p, const QPointF& waterline, qreal size, const QColor& hull, const QColor& sail,
                       const QColor& sailShade)
{
    const qreal x = waterline.x(), y = waterline.y();
    QPainterPath main;
    main.moveTo(x + size * 0.02, y - size * 0.16);
    main.lineTo(x + size * 0.02, y - size * 1.0);
    main.quadTo(x + size * 0.38, y - size * 0.5, x + size * 0.46, y - size * 0.16);
    main.closeSubpath();
    p.fillPath(main, sail);
    QPainterPath jib;
    jib.moveTo(x - size * 0.04, y - size * 0.2);
    jib.lineTo(x - size * 0.04, y - size * 0.86);
    jib.quadTo(x - size * 0.26, y - size * 0.4, x - size * 0.36, y - size * 0.2);
    jib.closeSubpath();
    p.fillPath(jib, sailShade);
    p.fillRect(QRectF(x - size * 0.01, y - size * 1.02, size * 0.025, size * 0.9), hull);
    QPainterPath body;
    body.moveTo(x - size * 0.5, y - size * 0.13);
    body.lineTo(x + size * 0.58, y - size * 0.13);
    body.quadTo(x + size * 0.42, y + size * 0.02, x + size * 0.3, y + size * 0.03);
    body.lineTo(x - size * 0.34, y + size * 0.03);
    body.quadTo(x - size * 0.44, y, x - size * 0.5, y - size * 0.13);
    p.fillPath(body, hull);
}

// The 100 × 100 space is mapped onto box by translate and scale, which stretches unevenly if box
// is not square. The outer save and restore undo both. Order matters: table and shadows, then the
// parcel, then stems, leaves and flowers. The vase comes last, so its neck, starting at y 54,
// hides the stems' lower ends at y 56.
void TMotifs::Bouquet(QPainter& p, const QRectF& box)
{
    // Drawn in a 100 x 100 square.
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 100.0, box.height() / 100.0);
    p.setPen(Qt::NoPen);

    const QColor table(0xE7DDD3);
    p.fillRect(QRectF(0, 74, 100, 26), table);
    p.fillRect(QRectF(0, 74, 100, 1.2), QColor(0xD8CCBF));

    // Shadows of the vase and parcel on the table.
    p.setBrush(QColor(0xD9CDBF));
    p.drawEllipse(QRectF(22, 80, 40, 8));
    p.drawEllipse(QRectF(58, 82, 34, 6));

    // Parcel, tied with string.
    const QRectF parcel(60, 62, 28, 22);
    p.fillRect(parcel, QColor(0xC99A6B));
    p.fillRect(QRectF(60, 62, 28, 5), QColor(0xD6AB7E));
    p.fillRect(QRectF(72.5, 62, 3, 22), QColor(0xF3EDE4));
    p.fillRect(QRectF(60, 71, 28, 2.6), QColor(0xF3EDE4));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xA8774A), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QRectF(68.5, 57.5, 5.5, 4.5));
    p.drawEllipse(QRectF(74, 57.5, 5.5, 4.5));
    p.setPen(Qt::NoPen);

    // Stems and leaves above the vase.
    const QColor stem(0x4F8A5B), leaf(0x5E9A69), leafDark(0x3F7D4E), vein(0x8CBF95);
    TMotifs::Stem(p, {42, 56}, {40, 40}, {30, 24}, 1.6, stem);
    TMotifs::Stem(p, {43, 56}, {44, 36}, {46, 16}, 1.6, stem);
    TMotifs::Stem(p, {44, 56}, {50, 40}, {60, 26}, 1.6, stem);
    TMotifs::Leaf(p, {40, 44}, 16, 8, 200, leaf, vein);
    TMotifs::Leaf(p, {46, 42}, 15, 7, -25, leafDark, vein);
    TMotifs::Leaf(p, {43, 32}, 12, 6, 230, leafDark, vein);

    TMotifs::Flower(p, {30, 24}, 10, 5, -10, {QColor(0xE07A98), QColor(0xF0A9BD), QColor(0xE9B949)});
    TMotifs::Flower(p, {47, 15}, 11, 6, 12, {QColor(0xC2416B), QColor(0xDD7396), QColor(0xF2C85B)});
    TMotifs::Flower(p, {61, 27}, 9, 5, 30, {QColor(0xF3B37B), QColor(0xF8CFA4), QColor(0xC2416B)});
    TMotifs::Bud(p, {36, 14}, 7, -120, QColor(0xE07A98), leafDark);

    // The vase: a rounded body with a narrow neck, in a soft blue-grey.
    QPainterPath vase;
    vase.moveTo(37, 54);
    vase.lineTo(49, 54);
    vase.cubicTo(49, 60, 58, 64, 57, 74);
    vase.cubicTo(56, 82, 50, 84, 43, 84);
    vase.cubicTo(36, 84, 30, 82, 29, 74);
    vase.cubicTo(28, 64, 37, 60, 37, 54);
    vase.closeSubpath();
    p.fillPath(vase, QColor(0x7D9CB5));
    // A second save, so that the clip to the vase (used for its shaded right side and the
    // highlight on its left) ends before the rim is drawn. The rim overhangs the neck on both
    // sides.
    p.save();
    p.setClipPath(vase);
    p.fillRect(QRectF(45, 50, 20, 40), QColor(0x6A8AA3));
    p.setBrush(QColor(0xA9C1D4));
    p.drawRoundedRect(QRectF(33, 64, 3, 12), 1.5, 1.5);
    p.restore();
    p.setBrush(QColor(0x6A8AA3));
    p.drawRoundedRect(QRectF(35.5, 52.5, 15, 3), 1.5, 1.5);
    p.restore();
}

// All pictograms use a 24-unit grid scaled by box.width() alone, for both x and y, so box's height
// is ignored and a square box is expected. For a 16-wide box one unit is 2/3, and this stroke is 2
// units wide.
void TMotifs::Cart(QPainter& p, const QRectF& box, const QColor& colour)
{
    const qreal s = box.width() / 24.0;
    auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * s, box.top() + y * s); };
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 2.0 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(at(2, 4));
    path.lineTo(at(5, 4));
    path.lineTo(at(7.5, 15));
    path.lineTo(at(18.5, 15));
    path.lineTo(at(21, 7.5));
    path.lineTo(at(6, 7.5));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(at(9, 19.5), 1.8 * s, 1.8 * s);
    p.drawEllipse(at(17, 19.5), 1.8 * s, 1.8 * s);
}

// The handles are stroked first, so the filled body drawn after them covers their lower ends. The
// three slats are then stroked in accent over the body.
void TMotifs::Basket(QPainter& p, const QRectF& box, const QColor& colour, const QColor& accent)
{
    const qreal s = box.width() / 24.0;
    auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * s, box.top() + y * s); };
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 2.0 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(at(8, 10), at(11, 3.5));
    p.drawLine(at(16, 10), at(13, 3.5));
    p.setPen(Qt::NoPen);
    QPainterPath body;
    body.moveTo(at(2, 9.5));
    body.lineTo(at(22, 9.5));
    body.lineTo(at(19.5, 21));
    body.lineTo(at(4.5, 21));
    body.closeSubpath();
    p.fillPath(body, colour);
    p.setPen(QPen(accent, 1.6 * s, Qt::SolidLine, Qt::RoundCap));
    for (qreal x : {8.5, 12.0, 15.5})
        p.drawLine(at(x, 13), at(x, 18));
    p.setPen(Qt::NoPen);
}

// The ring fills the whole box, so a non-square box gives an oval ring. The letter is a dot 7
// units down and a rounded bar from 10.5 to 19 units, both centred horizontally.
void TMotifs::InfoMark(QPainter& p, const QRectF& box, const QColor& ring, const QColor& letter)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(box);
    const qreal s = box.width() / 24.0;
    p.setBrush(letter);
    p.drawEllipse(QPointF(box.center().x(), box.top() + 7 * s), 1.7 * s, 1.7 * s);
    p.drawRoundedRect(QRectF(box.center().x() - 1.5 * s, box.top() + 10.5 * s, 3 * s, 8.5 * s), 1.2 * s, 1.2 * s);
}

// A shaft from x 5 to 18 and an open chevron whose point meets the shaft's end at (18, 12), with
// round joins so the point is blunt.
void TMotifs::Arrow(QPainter& p, const QRectF& box, const QColor& colour)
{
    const qreal s = box.width() / 24.0;
    auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * s, box.top() + y * s); };
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 2.2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(at(5, 12), at(18, 12));
    QPainterPath head;
    head.moveTo(at(13, 7));
    head.lineTo(at(18, 12));
    head.lineTo(at(13, 17));
    p.drawPath(head);
    p.setPen(Qt::NoPen);
}

// Clipped to box so the sun and hills cannot spill outside it; the restore at the end removes the
// clip. The far hill is the hill colour mixed 45% toward the ground, so it looks further away, and
// the near hill in full colour is drawn over it.
void TMotifs::PicturePlaceholder(QPainter& p, const QRectF& box, const QColor& ground, const QColor& hill,
                                 const QColor& sun)
{
    p.save();
    p.setClipRect(box);
    p.fillRect(box, ground);
    const qreal w = box.width(), h = box.height();
    p.setBrush(sun);
    p.drawEllipse(QPointF(box.left() + w * 0.7, box.top() + h * 0.3), h * 0.11, h * 0.11);
    QPainterPath far;
    far.moveTo(box.left(), box.bottom());
    far.lineTo(box.left(), box.top() + h * 0.7);
    far.quadTo(box.left() + w * 0.3, box.top() + h * 0.42, box.left() + w * 0.6, box.top() + h * 0.68);
    far.quadTo(box.left() + w * 0.8, box.top() + h * 0.55, box.right(), box.top() + h * 0.66);
    far.lineTo(box.right(), box.bottom());
    far.closeSubpath();
    p.fillPath(far, S::Mix(hill, ground, 0.45));
    QPainterPath near;
    near.moveTo(box.left(), box.bottom());
    near.lineTo(box.left(), box.top() + h * 0.86);
    near.quadTo(box.left() + w * 0.5, box.top() + h * 0.62, box.right(), box.top() + h * 0.84);
    near.lineTo(box.right(), box.bottom());
    near.closeSubpath();
    p.fillPath(near, hill);
    p.restore();
}
