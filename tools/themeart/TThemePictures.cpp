/*
 * Draws every picture of the three shop themes and the neutral stock buttons, and lists them as
 * output paths paired with functions that produce the encoded bytes. Each theme's masthead, buy
 * button and navigation buttons are drawn with the shared motifs and style helpers. Preview reuses
 * those same pictures, scaled down, to compose a miniature home page. GIF output is first
 * flattened onto the page colour it will be shown on, and JPEG output is converted to opaque RGB.
 * All scattering comes from fixed-seed sequences, so every run places the shapes identically.
 */
#include "TThemePictures.h"

#include "TMotifs.h"
#include "TThemeArtStyle.h"
#include "TGifWriter.h"
#include "TJpegImage.h"

#include <QLinearGradient>
#include <QLocale>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

using S = TThemeArtStyle;
using F = TThemeArtStyle::TFamily;
using TTheme = TThemePictures::TTheme;

constexpr int JpegQuality = 85;
// Sizes of each theme's navigation and buy button images; Preview scales them down.
constexpr int NavWidth = 160, NavHeight = 40;
constexpr int BuyWidth = 132, BuyHeight = 36;

// The stock buttons are shown on any light page.
const QColor StockPage(0xFFFFFF);

namespace Flower {
const QColor Page(0xFFFAF6), Rose(0xC2416B), Leaf(0x3F7D4E), Text(0x3A2E2A);
const QColor Blush(0xFBEEF0), Pink(0xE7839F), Pale(0xF4B6C6), Gold(0xE9B949), Sage(0x7FAE86), Peach(0xF3B37B);
} // namespace Flower

namespace Harbour {
const QColor Page(0xF4F7FB), Navy(0x13315C), Sea(0x1F7A8C), Sand(0xE9D8A6), Text(0x0B1D33);
const QColor Foam(0xDCEBF1), Sky(0xDCE8F3), Mist(0xC5D3E2);
} // namespace Harbour

namespace Ledger {
const QColor Page(0xFBFAF7), Ink(0x1B1B1B), Vermilion(0xC8412D), Rule(0xD8D4CC);
const QColor Faint(0xECE8E1), Grey(0x8A857C);
} // namespace Ledger

// A linear congruential sequence: the same scattering on every run and machine.
class TSequence
{
public:
    explicit TSequence(quint32 seed) : m_state(seed) {}
    // Advances a 32-bit state with wraparound, then scales its top 24 bits into [from, to). The
    // result can equal from but never reaches to, so int(Next(0, 99)) gives 0 to 98. Every call
    // consumes one step, so adding or removing a call shifts every later value drawn from the same
    // sequence.
    qreal Next(qreal from, qreal to)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return from + (to - from) * qreal(m_state >> 8) / qreal(1u << 24);
    }

private:
    quint32 m_state;
};

// Flattens before encoding, so partly transparent edge pixels are blended onto page.
QByteArray Gif(const QImage& image, const QColor& page)
{
    return TGifWriter::Encode(S::FlattenForGif(image, page));
}

QByteArray Jpeg(const QImage& image)
{
    // JPEG keeps no alpha; the canvases encoded here are filled with an opaque colour.
    return TJpegImage::Encode(image.convertToFormat(QImage::Format_RGB32), JpegQuality);
}

QPainterPath Rounded(const QRectF& r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// ---- FlowerTolvane ----

void FlowerCluster(QPainter& p, const QPointF& origin, qreal scale, quint32 seed)
{
    using namespace Flower;
    // Works in coordinates centred on origin and scaled, with the blossoms above it (negative y)
    // and the stems' feet 60 below. Stems go first, then twenty leaves, then blossoms on the stem
    // heads, so each flower covers its stem's tip. The random calls run in a fixed order, so
    // changing the leaf count also changes every flower's turn.
    TSequence random(seed);
    p.save();
    p.translate(origin);
    p.scale(scale, scale);
    const QColor leafLight = S::Mix(Leaf, Qt::white, 0.3), vein = S::Mix(Leaf, Qt::white, 0.55);
    // Stems rise from below the picture.
    const QPointF heads[] = {{-150, -120}, {-60, -190}, {40, -140}, {130, -200}, {210, -110}, {-20, -60}, {110, -50}};
    for (const QPointF& head : heads)
        TMotifs::Stem(p, {head.x() * 0.4, 60}, {head.x() * 0.8, head.y() * 0.3}, head, 4, S::Mix(Leaf, Page, 0.15));
    for (int i = 0; i < 20; ++i) {
        const QPointF base(random.Next(-170, 220), random.Next(-150, 40));
        const bool light = i % 3 == 0;
        TMotifs::Leaf(p, base, random.Next(42, 70), random.Next(20, 30), random.Next(0, 360), light ? leafLight : Leaf,
                      vein);
    }
    const TMotifs::TFlowerColours rose{Rose, S::Mix(Rose, Pale, 0.45), Gold};
    const TMotifs::TFlowerColours pink{Pink, Pale, S::Mix(Gold, Rose, 0.2)};
    const TMotifs::TFlowerColours peach{Peach, S::Mix(Peach, Qt::white, 0.45), Rose};
    const TMotifs::TFlowerColours blossoms[] = {rose, pink, peach, rose, pink, peach, pink};
    const qreal sizes[] = {52, 64, 46, 58, 44, 38, 34};
    // heads, sizes and blossoms have seven entries each and are matched by index. Even-indexed
    // blossoms get five petals and odd ones six, each with a random turn of up to 72 degrees, one
    // five-petal step.
    for (int i = 0; i < 7; ++i)
        TMotifs::Flower(p, heads[i], sizes[i], i % 2 == 0 ? 5 : 6, random.Next(0, 72), blossoms[i]);
    TMotifs::Bud(p, {-100, -220}, 30, -110, Pink, Leaf);
    TMotifs::Bud(p, {190, -230}, 26, -70, Rose, Leaf);
    p.restore();
}

QImage FlowerMasthead()
{
    using namespace Flower;
    // A 1600 × 320 banner, painted back to front: the page-to-blush gradient, soft washes of
    // colour, a vine along the bottom, two flower clusters at the right, falling petals, and
    // finally a thin rose rule across the foot.
    QImage image = S::Canvas(1600, 320, Page);
    QPainter p(&image);
    S::Smooth(p);
    QLinearGradient ground(0, 0, 1600, 0);
    ground.setColorAt(0.0, Page);
    ground.setColorAt(0.55, Page);
    ground.setColorAt(1.0, QColor(0xFBE7E6));
    p.fillRect(image.rect(), ground);
    // Soft rounds of colour behind the flowers, like wet paint.
    const struct { QPointF at; qreal r; QColor c; } washes[] = {
        {{1330, 150}, 230, S::Alpha(Pale, 0.28)}, {{1520, 60}, 150, S::Alpha(Peach, 0.18)},
        {{1120, 300}, 160, S::Alpha(Sage, 0.14)}, {{40, 0}, 120, S::Alpha(Pale, 0.2)}};
    for (const auto& wash : washes) {
        // Each wash fills the whole image with a radial gradient that is transparent beyond its
        // radius, so only a round patch shows.
        QRadialGradient g(wash.at, wash.r);
        g.setColorAt(0.0, wash.c);
        g.setColorAt(1.0, S::Alpha(wash.c, 0.0));
        p.fillRect(image.rect(), g);
    }
    // A low vine trails from the cluster along the bottom, under where a
    // shop's name would end.
    {
        const QColor vine = S::Mix(Leaf, Page, 0.1), leafLight = S::Mix(Leaf, Qt::white, 0.3);
        const QColor vein = S::Mix(Leaf, Qt::white, 0.55);
        QPainterPath stem;
        // Starts two pixels below the image's bottom edge, so the vine enters from outside.
        stem.moveTo(740, 322);
        stem.cubicTo(860, 270, 980, 318, 1100, 282);
        stem.cubicTo(1160, 264, 1200, 280, 1240, 272);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(vine, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(stem);
        p.setPen(Qt::NoPen);
        for (int i = 1; i < 10; ++i) {
            const qreal t = i / 10.0;
            const QPointF at = stem.pointAtPercent(t);
            // angleAtPercent counts degrees counter-clockwise while the painter turns clockwise,
            // hence the minus sign. The ±50 alternates the leaves between the two sides of the
            // vine.
            const qreal angle = -stem.angleAtPercent(t) + (i % 2 ? -50 : 50);
            // Leaves grow along the vine: at t 0.1 a leaf is 31.8 long and 14.7 wide, at t 0.9 it
            // is 46.2 by 20.3. Every third leaf (i = 3, 6, 9) is the lighter green.
            TMotifs::Leaf(p, at, 30 + 18 * t, 14 + 7 * t, angle, i % 3 ? Leaf : leafLight, vein);
        }
        TMotifs::Flower(p, stem.pointAtPercent(0.36) + QPointF(0, -14), 22, 5, 12, {Pink, Pale, Gold});
        TMotifs::Flower(p, stem.pointAtPercent(0.68) + QPointF(0, -16), 27, 5, 40, {Rose, S::Mix(Rose, Pale, 0.45), Gold});
        TMotifs::Bud(p, stem.pointAtPercent(0.16), 22, -75, Pale, Leaf);
    }
    // The main cluster's origin lies 10 below the image, so its stems rise from beyond the edge.
    // The second cluster, at 0.55 scale with its own seed, fills the far right without repeating
    // the first.
    FlowerCluster(p, {1350, 330}, 1.0, 11);
    FlowerCluster(p, {1560, 250}, 0.55, 29);
    // Falling petals across the right half only.
    TSequence random(7);
    for (int i = 0; i < 9; ++i)
        TMotifs::Petal(p, {random.Next(900, 1560), random.Next(30, 290)}, random.Next(12, 20), random.Next(0, 360),
                       S::Alpha(i % 2 ? Pink : Pale, 0.8));
    p.fillRect(QRectF(0, 316, 1600, 4), S::Alpha(Rose, 0.55));
    return image;
}

// One frame of the flower theme's nav button. A negative petalT or shimmer leaves that element
// out. on switches to the deeper fill and the rose outline. The petal and shimmer are both clipped
// to the pill.
QImage FlowerNavFrame(qreal petalT, bool on, qreal shimmer)
{
    using namespace Flower;
    QImage image = S::Canvas(NavWidth, NavHeight);
    QPainter p(&image);
    S::Smooth(p);
    const QPainterPath pill = Rounded(QRectF(1, 1, NavWidth - 2, NavHeight - 2), (NavHeight - 2) / 2.0);
    p.fillPath(pill, on ? QColor(0xF7D7E0) : Blush);
    p.save();
    p.setClipPath(pill);
    if (shimmer >= 0) {
        // The band's centre travels from 40 left of the button to 40 past its right edge, and the
        // band is 60 wide, so at shimmer 0 and at 1 it lies wholly outside the pill.
        const qreal x = -40 + shimmer * (NavWidth + 80);
        QLinearGradient band(x - 30, 0, x + 30, 0);
        band.setColorAt(0.0, S::Alpha(Qt::white, 0.0));
        band.setColorAt(0.5, S::Alpha(Qt::white, 0.65));
        band.setColorAt(1.0, S::Alpha(Qt::white, 0.0));
        p.fillRect(image.rect(), band);
    }
    if (petalT >= 0) {
        // The petal crosses from x 18 to 142, bobbing up to 4 either side of y 31 once per loop
        // and turning from 30 to 330 degrees. Because sin is zero at both ends, the first and last
        // frames put the petal at the same height.
        const qreal x = 18 + petalT * (NavWidth - 36);
        const qreal y = 31 - 4 * std::sin(petalT * M_PI * 2);
        TMotifs::Petal(p, {x, y}, 9, 30 + petalT * 300, S::Alpha(Pink, 0.75));
    }
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(on ? Rose : QColor(0xE8B9C6), on ? 1.6 : 1.0));
    // The outline rect is inset by 1.5, so the stroke's centre lies on half-pixel positions and a
    // 1-pixel line covers whole pixels.
    p.drawPath(Rounded(QRectF(1.5, 1.5, NavWidth - 3, NavHeight - 3), (NavHeight - 3) / 2.0));
    p.setPen(Qt::NoPen);
    // A leaf at the left end and a tiny blossom at the right, clear of the caption.
    TMotifs::Leaf(p, {10, 25}, 14, 7, -35, on ? Leaf : Sage, S::Mix(Leaf, Qt::white, 0.6));
    TMotifs::Flower(p, {NavWidth - 16, 20}, 6.5, 5, 10, {on ? Rose : Pink, Pale, Gold});
    return image;
}

std::vector<TGifFrame> FlowerNavOff()
{
    // With eight frames, t runs from 0 to 1 in sevenths. The shimmer is at 0, 0.25, 0.5, 0.75 and
    // 1 in frames 0–4 and off in frames 5–7. Each frame is flattened here because the animation is
    // encoded from these images without a further flattening step.
    constexpr int Frames = 8;
    std::vector<TGifFrame> frames;
    for (int i = 0; i < Frames; ++i) {
        const qreal t = qreal(i) / (Frames - 1);
        // The first frame rests a little longer; the shimmer passes in the first
        // half while the petal drifts across the whole loop.
        const qreal shimmer = i < Frames / 2 + 1 ? qreal(i) / (Frames / 2) : -1;
        TGifFrame frame;
        frame.image = S::FlattenForGif(FlowerNavFrame(t, false, shimmer), Flower::Page);
        frame.delayHundredths = i == 0 ? 15 : 11;
        frame.disposal = TGifDisposal::RestoreBackground;
        frame.transparent = true;
        frames.push_back(frame);
    }
    return frames;
}

QImage FlowerBuy(const QString& caption)
{
    using namespace Flower;
    QImage image = S::Canvas(BuyWidth, BuyHeight);
    QPainter p(&image);
    S::Smooth(p);
    // The pill is 5 shorter than the canvas and starts at y 1, leaving room for the soft shadow
    // below it.
    const QPainterPath pill = Rounded(QRectF(2, 1, BuyWidth - 4, BuyHeight - 5), (BuyHeight - 5) / 2.0);
    S::SoftShadow(p, pill, 1.5, 2.0, S::Alpha(Rose, 0.35));
    QLinearGradient fill(0, 1, 0, BuyHeight - 4);
    fill.setColorAt(0.0, S::Mix(Rose, Qt::white, 0.08));
    fill.setColorAt(1.0, S::Mix(Rose, Qt::black, 0.06));
    p.fillPath(pill, fill);
    const QFont font = S::FittingFont(F::Sans, caption, 13, true, BuyWidth - 48);
    const qreal text = S::Advance(caption, font);
    // The 18-wide flower, a 6 gap and the caption are centred as one group. With text 70 wide,
    // left = round((132 − 24 − 70) / 2) = 19, the flower's centre is at 27 and the caption starts
    // at 43.
    const qreal left = std::round((BuyWidth - 18 - 6 - text) / 2.0);
    TMotifs::Flower(p, {left + 8, 16}, 7.5, 5, 15, {QColor(0xFFFFFF), S::Mix(Rose, Qt::white, 0.6), Gold});
    // A box exactly as wide as the text makes CentredText start the caption at the box's left
    // edge.
    S::CentredText(p, QRectF(left + 24, 1, text, BuyHeight - 5), caption, font, Qt::white);
    return image;
}

// ---- Harbour ----

QImage HarbourMasthead()
{
    using namespace Harbour;
    // Painted back to front: sky, sun glow and disc, gulls, the rock and lighthouse, the two
    // boats, then four waves from far to near, and foam strokes last.
    QImage image = S::Canvas(1600, 320, Page);
    QPainter p(&image);
    S::Smooth(p);
    QLinearGradient sky(0, 0, 0, 320);
    sky.setColorAt(0.0, QColor(0xEAF1F8));
    sky.setColorAt(0.7, Page);
    p.fillRect(image.rect(), sky);
    QRadialGradient sun(QPointF(1180, 120), 220);
    sun.setColorAt(0.0, S::Alpha(Sand, 0.75));
    sun.setColorAt(0.25, S::Alpha(Sand, 0.45));
    sun.setColorAt(1.0, S::Alpha(Sand, 0.0));
    p.fillRect(image.rect(), sun);
    p.setBrush(S::Alpha(Sand, 0.9));
    p.drawEllipse(QPointF(1180, 150), 46, 46);

    // Gulls.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(S::Alpha(Navy, 0.7), 2.4, Qt::SolidLine, Qt::RoundCap));
    const QPointF gulls[] = {{1010, 70}, {1050, 96}, {1260, 56}};
    for (const QPointF& g : gulls) {
        QPainterPath wing;
        wing.moveTo(g + QPointF(-12, 0));
        wing.quadTo(g + QPointF(-6, -7), g);
        wing.quadTo(g + QPointF(6, -7), g + QPointF(12, 0));
        p.drawPath(wing);
    }
    p.setPen(Qt::NoPen);

    // The rock and the lighthouse on it, then the sea in front.
    QPainterPath rock;
    rock.moveTo(1290, 258);
    rock.quadTo(1320, 206, 1400, 208);
    rock.quadTo(1480, 206, 1530, 258);
    rock.closeSubpath();
    p.fillPath(rock, S::Mix(Sand, Navy, 0.42));
    // The sand copy, 14 lower and drawn over the dark rock, leaves only a dark band along the
    // rock's top.
    p.fillPath(rock.translated(0, 14), Sand);
    // The tower's ground at y 214 lies below the rock's crest at 208, so its base sits inside the
    // rock rather than floating.
    TMotifs::Lighthouse(p, 1410, 214, 190, Qt::white, Navy, Navy, QColor(0xFFF3C4));
    TMotifs::Sailboat(p, {1070, 246}, 92, Navy, Qt::white, Foam);
    TMotifs::Sailboat(p, {1230, 244}, 48, Sea, Qt::white, Sand);

    const QRectF sea(0, 180, 1600, 140);
    // Waves at baseY 246, 262, 282 and 302 all fill down to the sea's bottom at 320, so each
    // covers the lower part of the ones before it, including the hulls and the rock's foot.
    TMotifs::Wave(p, sea, 246, 6, 180, 0.0, S::Mix(Sea, Page, 0.55));
    TMotifs::Wave(p, sea, 262, 8, 220, 1.4, S::Mix(Sea, Page, 0.25));
    TMotifs::Wave(p, sea, 282, 9, 260, 2.6, Sea);
    TMotifs::Wave(p, sea, 302, 8, 300, 0.9, Navy);
    // Foam lines riding the waves.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(S::Alpha(Qt::white, 0.6), 2.0, Qt::SolidLine, Qt::RoundCap));
    TSequence random(3);
    for (int i = 0; i < 14; ++i) {
        const qreal x = random.Next(700, 1580), y = random.Next(266, 296);
        p.drawLine(QPointF(x, y), QPointF(x + random.Next(18, 40), y));
    }
    p.setPen(Qt::NoPen);
    return image;
}

QImage HarbourNav(bool on)
{
    using namespace Harbour;
    QImage image = S::Canvas(NavWidth, NavHeight);
    QPainter p(&image);
    S::Smooth(p);
    const QPainterPath box = Rounded(QRectF(0.5, 0.5, NavWidth - 1, NavHeight - 1), 3);
    p.fillPath(box, on ? Sand : Qt::white);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(on ? Navy : Mist, 1.0));
    p.drawPath(box);
    p.setPen(Qt::NoPen);
    // The on state thickens the bottom bar from 2 to 4 and turns it navy.
    p.fillRect(QRectF(1, NavHeight - (on ? 5 : 3), NavWidth - 2, on ? 4 : 2), on ? Navy : Sea);
    return image;
}

QImage HarbourBuy(const QString& caption)
{
    using namespace Harbour;
    QImage image = S::Canvas(BuyWidth, BuyHeight);
    QPainter p(&image);
    S::Smooth(p);
    const QPainterPath box = Rounded(QRectF(0, 0, BuyWidth, BuyHeight), 4);
    p.fillPath(box, Navy);
    p.save();
    // The sea stripe is clipped to the rounded box so it follows the bottom corners.
    p.setClipPath(box);
    p.fillRect(QRectF(0, BuyHeight - 4, BuyWidth, 4), Sea);
    p.restore();
    const QString upper = caption.toUpper();
    // The caption is set in capitals with 0.8 extra letter spacing and must fit within 88.
    const QFont font = S::FittingFont(F::Sans, upper, 12, true, BuyWidth - 44, 0.8);
    const qreal text = S::Advance(upper, font);
    // The 16-wide cart, a 7 gap and the caption are centred together as one group.
    const qreal left = std::round((BuyWidth - 16 - 7 - text) / 2.0);
    TMotifs::Cart(p, QRectF(left, 9, 16, 16), Sand);
    S::CentredText(p, QRectF(left + 23, 0, text, BuyHeight - 3), upper, font, Qt::white);
    return image;
}

// ---- Ledger ----

void PaperGrain(QImage& image, quint32 seed)
{
    // Shifts each pixel's red, green and blue by the same small amount, row by row, from a seeded
    // sequence. Truncating Next(−3, 3) gives −2 to 2, with 0 twice as likely; −3 occurs only when
    // a step lands exactly on the lower end. qRgb makes each pixel opaque.
    TSequence random(seed);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int d = int(random.Next(-3, 3));
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d, 0, 255));
        }
    }
}

QImage LedgerMasthead()
{
    using namespace Ledger;
    QImage image = S::Canvas(1600, 320, Page);
    // The grain is applied before the painter opens, so the rules and figures are drawn over it.
    PaperGrain(image, 5);
    QPainter p(&image);
    S::Smooth(p);
    // Fine ruled lines, pale enough to write a name over.
    for (int y = 60; y < 290; y += 26)
        p.fillRect(QRectF(0, y, 1600, 1), Faint);
    // The margin rule in vermilion.
    p.fillRect(QRectF(118, 0, 2, 320), S::Alpha(Vermilion, 0.85));
    // Heavy and thin rules at the top and bottom, as a printed masthead has.
    p.fillRect(QRectF(0, 18, 1600, 4), Ink);
    p.fillRect(QRectF(0, 26, 1600, 1), Ink);
    p.fillRect(QRectF(0, 293, 1600, 1), Ink);
    p.fillRect(QRectF(0, 297, 1600, 4), Ink);

    // An account page on the right: columns of figures in faint ink.
    const qreal columns[] = {1140, 1290, 1440};
    for (qreal x : columns)
        p.fillRect(QRectF(x, 36, 1, 250), Rule);
    const QFont figures = S::Font(F::Serif, 15, false);
    const QFont heads = S::Font(F::Serif, 13, true, 1.5);
    const char* const titles[] = {"FOLIO", "DEBIT", "CREDIT"};
    for (int c = 0; c < 3; ++c)
        S::Text(p, columns[c] + 14, 52, QLatin1String(titles[c]), heads, Grey);
    TSequence random(17);
    int creditPence = 0;
    // Eight rows with baselines 20 below each ruled line (80, 106, …, 262). A debit or credit cell
    // is left empty when row + c is a multiple of 3, and no random numbers are drawn for an empty
    // cell.
    for (int row = 0; row < 8; ++row) {
        const qreal y = 60 + row * 26 + 20;
        S::Text(p, columns[0] + 14, y, QString::number(101 + row * 7), figures, S::Mix(Grey, Page, 0.2));
        for (int c = 1; c < 3; ++c) {
            if ((row + c) % 3 == 0)
                continue;
            // After truncation, pounds run from 12 to 979 and pence from 0 to 98. The total is
            // kept in whole pence so it adds up exactly.
            const int pounds = int(random.Next(12, 980));
            const int pence = int(random.Next(0, 99));
            if (c == 2)
                creditPence += pounds * 100 + pence;
            // Pence are padded to two digits, so 7 prints as 07.
            const QString amount = QString("%1.%2").arg(pounds).arg(pence, 2, 10, QLatin1Char('0'));
            const qreal right = columns[c] + 136;
            S::Text(p, right - S::Advance(amount, figures), y, amount, figures, S::Mix(Grey, Page, 0.2));
        }
    }
    // The credit column's total, underlined twice in the accent.
    const QFont total = S::Font(F::Serif, 17, true);
    // Formatted with US English separators and two decimals: 123456 pence prints as 1,234.56.
    const QString sum = QLocale(QLocale::English, QLocale::UnitedStates).toString(creditPence / 100.0, 'f', 2);
    const qreal right = columns[2] + 136;
    S::Text(p, right - S::Advance(sum, total), 276, sum, total, Vermilion);
    // The two rules under the total are 96 wide and end at its right edge.
    p.fillRect(QRectF(right - 96, 281, 96, 1.2), Vermilion);
    p.fillRect(QRectF(right - 96, 284, 96, 1.2), Vermilion);
    // A fleuron of ink between the rules at the far right.
    p.setBrush(Ink);
    QPainterPath diamond;
    diamond.moveTo(1580, 10);
    diamond.lineTo(1586, 4);
    diamond.lineTo(1592, 10);
    diamond.lineTo(1586, 16);
    diamond.closeSubpath();
    p.fillPath(diamond, Vermilion);
    return image;
}

QImage LedgerNav(bool on)
{
    using namespace Ledger;
    // Uses the opaque page colour rather than transparency, framed by hairline rules. The side
    // rules stop 8 short of the top and bottom. The on state adds a 2-pixel ink top rule and a
    // vermilion bar, inset 40 at each end, near the bottom.
    QImage image = S::Canvas(NavWidth, NavHeight, Page);
    QPainter p(&image);
    S::Smooth(p);
    p.fillRect(QRectF(0, 0, NavWidth, 1), on ? Ink : Rule);
    p.fillRect(QRectF(0, NavHeight - 1, NavWidth, 1), Rule);
    p.fillRect(QRectF(0, 8, 1, NavHeight - 16), Rule);
    p.fillRect(QRectF(NavWidth - 1, 8, 1, NavHeight - 16), Rule);
    if (on) {
        p.fillRect(QRectF(0, 0, NavWidth, 2), Ink);
        p.fillRect(QRectF(40, NavHeight - 6, NavWidth - 80, 3), Vermilion);
    }
    return image;
}

QImage LedgerBuy(const QString& caption)
{
    using namespace Ledger;
    QImage image = S::Canvas(BuyWidth, BuyHeight, Ink);
    QPainter p(&image);
    S::Smooth(p);
    p.fillRect(QRectF(0, 0, 5, BuyHeight), Vermilion);
    const QFont font = S::FittingFont(F::Serif, caption, 14, true, BuyWidth - 40);
    const qreal text = S::Advance(caption, font);
    // The 5-wide vermilion strip is left out when centring. The caption, a 6 gap and the 16-wide
    // arrow are centred in the remaining 127, with the arrow after the text.
    const qreal left = std::round(5 + (BuyWidth - 5 - text - 22) / 2.0);
    S::CentredText(p, QRectF(left, 0, text, BuyHeight), caption, font, Page);
    TMotifs::Arrow(p, QRectF(left + text + 6, 10, 16, 16), S::Mix(Vermilion, Qt::white, 0.15));
    return image;
}

// ---- the shop home page, in small ----

struct TPreviewLook
{
    // The texts and colours of one theme's miniature home page. LookOf fills it by aggregate
    // initialisation, so its values must stay in field order.
    QString shop, tagline;
    QStringList pages, products;
    F family;
    QColor page, ink, accent, second, card, border, placeholder, hill, sun;
    qreal cardRadius;
};

// Ledger and any value not named in the switch share the final return, which keeps a return on
// every path; FolderName, Masthead, BuyButton and NavOn follow the same pattern.
TPreviewLook LookOf(TTheme theme)
{
    switch (theme) {
    case TTheme::FlowerTolvane:
        return {"Tolvane Flowers", "Fresh from the garden", {"Home", "Posies", "Gifts", "Contact"},
                {"Spring posy", "Garden basket", "Rose bundle"}, F::Serif, Flower::Page, Flower::Text, Flower::Rose,
                Flower::Leaf, Qt::white, QColor(0xF1DDD8), QColor(0xFBE7EA), Flower::Sage, Flower::Pale, 10};
    case TTheme::Harbour:
        return {"HARBOUR SUPPLY", "Ship's chandlers since 1921", {"Home", "Deck", "Charts", "Contact"},
                {"Brass compass", "Signal lantern", "Deck rope"}, F::Sans, Harbour::Page, Harbour::Text, Harbour::Navy,
                Harbour::Sea, Qt::white, Harbour::Mist, Harbour::Foam, Harbour::Sea, Harbour::Sand, 3};
    case TTheme::Ledger:
        break;
    }
    return {"The Ledger", "Goods of record", {"Home", "Journals", "Pens", "Contact"},
            {"Ruled journal", "Fountain pen", "Vermilion ink"}, F::Serif, Ledger::Page, Ledger::Ink, Ledger::Vermilion, Ledger::Ink,
            Ledger::Page, Ledger::Rule, Ledger::Faint, QColor(0xCFCAC0), QColor(0xB8B2A7), 0};
}

QImage Scaled(const QImage& image, int width, int height)
{
    // Stretches to exactly width × height. The masthead keeps its shape, because 1600 × 320 and
    // 480 × 96 share a 5:1 ratio.
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QString TThemePictures::FolderName(TTheme theme)
{
    switch (theme) {
    case TTheme::FlowerTolvane: return QStringLiteral("FlowerTolvane");
    case TTheme::Harbour: return QStringLiteral("Harbour");
    case TTheme::Ledger: break;
    }
    return QStringLiteral("Ledger");
}

QColor TThemePictures::Page(TTheme theme)
{
    // The page colour is also the background that the theme's GIFs are flattened onto.
    return LookOf(theme).page;
}

QImage TThemePictures::Masthead(TTheme theme)
{
    switch (theme) {
    case TTheme::FlowerTolvane: return FlowerMasthead();
    case TTheme::Harbour: return HarbourMasthead();
    case TTheme::Ledger: break;
    }
    return LedgerMasthead();
}

QImage TThemePictures::BuyButton(TTheme theme)
{
    const QString caption = QStringLiteral("Add to cart");
    switch (theme) {
    case TTheme::FlowerTolvane: return FlowerBuy(caption);
    case TTheme::Harbour: return HarbourBuy(caption);
    case TTheme::Ledger: break;
    }
    return LedgerBuy(caption);
}

std::vector<TGifFrame> TThemePictures::NavOff(TTheme theme)
{
    // Only the flower theme animates. The others return one frame that is already flattened, so
    // callers can take front().image in every case.
    if (theme == TTheme::FlowerTolvane)
        return FlowerNavOff();
    const QImage image = theme == TTheme::Harbour ? HarbourNav(false) : LedgerNav(false);
    return {TGifFrame{S::FlattenForGif(image, Page(theme)), 0, TGifDisposal::Unspecified, false, false}};
}

QImage TThemePictures::NavOn(TTheme theme)
{
    switch (theme) {
    // The still frame with neither petal nor shimmer, not yet flattened.
    case TTheme::FlowerTolvane: return FlowerNavFrame(-1, true, -1);
    case TTheme::Harbour: return HarbourNav(true);
    case TTheme::Ledger: break;
    }
    return LedgerNav(true);
}

QImage TThemePictures::Preview(TTheme theme)
{
    // A 480 × 320 miniature of the shop's home page, built from the theme's own pictures: the
    // masthead as header with the shop's name over it, four nav buttons, and three product cards
    // with placeholder pictures and the buy button.
    const TPreviewLook look = LookOf(theme);
    QImage image = S::Canvas(480, 320, look.page);
    QPainter p(&image);
    S::Smooth(p);

    // Header: the masthead with the shop's name over its calm left part.
    p.drawImage(QRectF(0, 0, 480, 96), Scaled(Masthead(theme), 480, 96));
    const bool serif = look.family == F::Serif;
    const QFont name = S::Font(look.family, serif ? 25 : 21, true, serif ? 0 : 1.5);
    // The Ledger masthead's vermilion margin rule, at 118 of 1600, lands near x 35 at this 0.3
    // scale, so the name starts at 48 to clear it.
    const qreal nameX = theme == TTheme::Ledger ? 48 : 24;
    S::Text(p, nameX, 50, look.shop, name, look.ink);
    S::Text(p, nameX + 1, 68, look.tagline, S::Font(look.family, 11, false, serif ? 0 : 0.5), look.accent);

    // Navigation row, the first button highlighted.
    const QImage off = NavOff(theme).front().image;
    const QImage on = NavOn(theme);

    for (int i = 0; i < 4; ++i) {
        const QRectF box(24 + i * 92, 104, 84, 22);
        p.drawImage(box, Scaled(i == 0 ? S::FlattenForGif(on, look.page) : off, 84, 22));
        const QString& caption = look.pages.at(i);
        // Nav captions fit within 46 at up to 10 pixels, bold except in Ledger.
        S::CentredText(p, box, caption, S::FittingFont(look.family, caption, 10, theme != TTheme::Ledger, 46), look.ink);
    }
    p.fillRect(QRectF(24, 134, 432, 1), look.border);

    // Three product cards.
    const char* const prices[] = {"$24.00", "$38.50", "$45.00"};
    // Flattened onto the look's page as in the GIF file, then scaled to half size, 66 × 18.
    const QImage buy = Scaled(S::FlattenForGif(BuyButton(theme), look.page), 66, 18);
    for (int i = 0; i < 3; ++i) {
        // Cards are 136 × 160, placed 148 apart from x 24. The picture area is inset 8 on three
        // sides and 80 from the bottom, giving 120 × 72 and leaving room for the name, the price
        // and the button.
        const QRectF card(24 + i * 148, 146, 136, 160);
        const QPainterPath shape = Rounded(card, look.cardRadius);
        if (theme == TTheme::FlowerTolvane)
            S::SoftShadow(p, shape, 2, 3, S::Alpha(Flower::Rose, 0.12));
        p.fillPath(shape, look.card);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(look.border, 1));
        // Stroked on a rect inset by half a pixel, so the 1-pixel border stays inside the card's
        // fill.
        p.drawPath(Rounded(card.adjusted(0.5, 0.5, -0.5, -0.5), look.cardRadius));
        p.setPen(Qt::NoPen);
        if (theme == TTheme::Harbour)
            p.fillRect(QRectF(card.left(), card.top(), card.width(), 3), look.accent);
        const QRectF picture = card.adjusted(8, 8, -8, -80);
        p.save();
        // The picture's corner radius is 4 less than the card's but never negative, so Ledger's
        // square cards keep square pictures.
        p.setClipPath(Rounded(picture, std::max<qreal>(0, look.cardRadius - 4)));
        TMotifs::PicturePlaceholder(p, picture, look.placeholder, look.hill, look.sun);
        p.restore();
        S::Text(p, card.left() + 10, card.bottom() - 52, look.products.at(i),
                S::Font(look.family, 12, true), look.ink);
        S::Text(p, card.left() + 10, card.bottom() - 34, QLatin1String(prices[i]),
                S::Font(look.family, 11, theme == TTheme::Ledger), look.accent);
        p.drawImage(QPointF(card.left() + 10, card.bottom() - 26), buy);
    }
    return image;
}

// ---- stock buttons and the sample picture, neutral for any light page ----

QImage TThemePictures::StockBuyButton(const QString& name)
{
    // The name "Basket" gives a light outlined button with a basket, a green plus badge and the
    // caption Add. "BuyNow" gives a blue button with an arrow after the caption. Any other name
    // gives the slate Add to cart with a cart before it.
    const QColor slate(0x3D4753), light(0xEEF1F4), line(0xC3CAD2), ink(0x26303A), green(0x2F8F5B);
    QImage image = S::Canvas(BuyWidth, BuyHeight);
    QPainter p(&image);
    S::Smooth(p);
    const QPainterPath box = Rounded(QRectF(1, 1, BuyWidth - 2, BuyHeight - 3), 6);
    const bool basket = name == QLatin1String("Basket");
    S::SoftShadow(p, box, 1, 1.5, S::Alpha(QColor(0x1B2430), 0.22));
    if (basket) {
        p.fillPath(box, light);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(line, 1));
        p.drawPath(Rounded(QRectF(1.5, 1.5, BuyWidth - 3, BuyHeight - 4), 6));
        p.setPen(Qt::NoPen);
        const QFont font = S::Font(F::Sans, 14, true);
        const qreal text = S::Advance("Add", font);
        const qreal left = std::round((BuyWidth - 22 - 8 - text) / 2.0);
        TMotifs::Basket(p, QRectF(left, 6, 22, 22), ink, light);
        p.setBrush(green);
        // A green disc at the basket's top right, with a white plus made of two crossing bars.
        p.drawEllipse(QPointF(left + 20, 9), 5, 5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(left + 17.5, 8.3, 5, 1.4));
        p.drawRect(QRectF(left + 19.3, 6.5, 1.4, 5));
        S::CentredText(p, QRectF(left + 30, 1, text, BuyHeight - 3), "Add", font, ink);
        return image;
    }
    const bool now = name == QLatin1String("BuyNow");
    const QString caption = now ? QStringLiteral("Buy now") : QStringLiteral("Add to cart");
    QLinearGradient fill(0, 0, 0, BuyHeight);
    const QColor base = now ? QColor(0x2F6E9E) : slate;
    fill.setColorAt(0.0, S::Mix(base, Qt::white, 0.08));
    fill.setColorAt(1.0, S::Mix(base, Qt::black, 0.08));
    p.fillPath(box, fill);
    const QFont font = S::FittingFont(F::Sans, caption, 13, true, BuyWidth - 46);
    const qreal text = S::Advance(caption, font);
    const qreal left = std::round((BuyWidth - 18 - 7 - text) / 2.0);
    if (now)
        TMotifs::Arrow(p, QRectF(left + text + 7, 8, 18, 18), Qt::white);
    else
        TMotifs::Cart(p, QRectF(left, 8, 18, 18), Qt::white);
    // The caption box starts at left for Buy now, whose arrow follows the text, and 25 past left
    // when the cart comes first.
    S::CentredText(p, QRectF(now ? left : left + 25, 1, text, BuyHeight - 3), caption, font, Qt::white);
    return image;
}

QImage TThemePictures::StockInfoButton(const QString& name)
{
    const QColor fill(0xF3F5F7), line(0xC3CAD2), ink(0x26303A), blue(0x2F6E9E);
    // Any name other than Details or MoreInfo gets the caption Info.
    QString caption = QStringLiteral("Info");
    if (name == QLatin1String("Details"))
        caption = QStringLiteral("Details");
    else if (name == QLatin1String("MoreInfo"))
        caption = QStringLiteral("More info");
    constexpr int Width = 96, Height = 30;
    QImage image = S::Canvas(Width, Height);
    QPainter p(&image);
    S::Smooth(p);
    // A radius of 15, half the 30 height, makes both ends full semicircles.
    p.fillPath(Rounded(QRectF(0.5, 0.5, Width - 1, Height - 1), 15), fill);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(line, 1));
    p.drawPath(Rounded(QRectF(0.5, 0.5, Width - 1, Height - 1), 14.5));
    p.setPen(Qt::NoPen);
    const QFont font = S::FittingFont(F::Sans, caption, 12, true, Width - 40);
    const qreal text = S::Advance(caption, font);
    const qreal left = std::round((Width - 16 - 6 - text) / 2.0);
    TMotifs::InfoMark(p, QRectF(left, 7, 16, 16), blue, Qt::white);
    S::CentredText(p, QRectF(left + 22, 0, text, Height), caption, font, ink);
    return image;
}

QImage TThemePictures::Sample(int size)
{
    // A square product picture on an opaque warm ground. The bouquet's box is shifted down by 2%
    // of size, so it runs that far past the bottom edge, where the canvas cuts it off.
    QImage image = S::Canvas(size, size, QColor(0xF4EFEA));
    QPainter p(&image);
    S::Smooth(p);
    QRadialGradient light(QPointF(size * 0.35, size * 0.3), size * 0.8);
    light.setColorAt(0.0, QColor(0xFBF8F4));
    light.setColorAt(1.0, QColor(0xEFE8E1));
    p.fillRect(image.rect(), light);
    TMotifs::Bouquet(p, QRectF(0, size * 0.02, size, size));
    return image;
}

std::vector<TThemePictures::TPicture> TThemePictures::Pictures()
{
    // Pairs each relative output path with a function that draws and encodes that picture only
    // when called. The lambdas capture the theme, page colour or button name by value, so they
    // stay usable after this call returns. Each theme gives five files, followed by three stock
    // buy buttons, three info buttons and two sample sizes: 23 entries in all.
    std::vector<TPicture> pictures;
    for (TTheme theme : {TTheme::FlowerTolvane, TTheme::Harbour, TTheme::Ledger}) {
        const QString folder = "Themes/" + FolderName(theme) + '/';
        const QString images = folder + "singlepage/images/";
        const QColor page = Page(theme);
        pictures.push_back({folder + "preview.jpg", [theme] { return Jpeg(Preview(theme)); }});
        pictures.push_back({images + "masthead.jpg", [theme] { return Jpeg(Masthead(theme)); }});
        pictures.push_back({images + "buy.gif", [theme, page] { return Gif(BuyButton(theme), page); }});
        pictures.push_back({images + "navoff.gif", [theme] {
                                const std::vector<TGifFrame> frames = NavOff(theme);
                                // Several frames are encoded as an animation and a single frame as
                                // a still. NavOff has already flattened both kinds, so Gif is not
                                // used here.
                                return frames.size() > 1 ? TGifWriter::EncodeAnimation(frames, true)
                                                         : TGifWriter::Encode(frames.front().image);
                            }});
        pictures.push_back({images + "navon.gif", [theme, page] { return Gif(NavOn(theme), page); }});
    }
    for (const char* name : {"AddToCart", "BuyNow", "Basket"}) {
        const QString button = QLatin1String(name);
        pictures.push_back({"Buttons/buy/" + button + ".gif", [button] { return Gif(StockBuyButton(button), StockPage); }});
    }
    for (const char* name : {"Info", "Details", "MoreInfo"}) {
        const QString button = QLatin1String(name);
        pictures.push_back({"Buttons/info/" + button + ".gif", [button] { return Gif(StockInfoButton(button), StockPage); }});
    }
    // Sample's canvas is opaque, so it is encoded without flattening.
    pictures.push_back({"Sample.gif", [] { return TGifWriter::Encode(Sample(200)); }});
    pictures.push_back({"SampleLarge.gif", [] { return TGifWriter::Encode(Sample(320)); }});
    return pictures;
}
