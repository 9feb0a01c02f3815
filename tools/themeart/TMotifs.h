#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>

// The drawn motifs of the theme pictures, flat shapes in a few tones each.
class TMotifs
{
public:
    struct TFlowerColours
    {
        QColor petal;
        QColor inner; // a lighter stroke down each petal
        QColor heart;
    };
    // angle in degrees; petals point outward from centre.
    static void Flower(QPainter& p, const QPointF& centre, qreal radius, int petals, qreal angle,
                       const TFlowerColours& colours);
    // A bud: a closed teardrop pointing along angle.
    static void Bud(QPainter& p, const QPointF& base, qreal length, qreal angle, const QColor& colour,
                    const QColor& sepal);
    static void Leaf(QPainter& p, const QPointF& base, qreal length, qreal width, qreal angle, const QColor& colour,
                     const QColor& vein);
    // A single petal, for the one that drifts across the navigation button.
    static void Petal(QPainter& p, const QPointF& centre, qreal length, qreal angle, const QColor& colour);
    static void Stem(QPainter& p, const QPointF& from, const QPointF& control, const QPointF& to, qreal width,
                     const QColor& colour);

    // Fills everything below a wave line across area.
    static void Wave(QPainter& p, const QRectF& area, qreal baseY, qreal amplitude, qreal wavelength, qreal phase,
                     const QColor& colour);
    // A striped lighthouse standing on groundY, its light at the top.
    static void Lighthouse(QPainter& p, qreal centreX, qreal groundY, qreal height, const QColor& body,
                           const QColor& stripe, const QColor& dark, const QColor& light);
    static void Sailboat(QPainter& p, const QPointF& waterline, qreal size, const QColor& hull, const QColor& sail,
                         const QColor& sailShade);

    // A vase of flowers and a parcel, the placeholders of a product photograph.
    static void Bouquet(QPainter& p, const QRectF& box);

    // Line pictograms in a square box.
    static void Cart(QPainter& p, const QRectF& box, const QColor& colour);
    static void Basket(QPainter& p, const QRectF& box, const QColor& colour, const QColor& accent);
    static void InfoMark(QPainter& p, const QRectF& box, const QColor& ring, const QColor& letter);
    static void Arrow(QPainter& p, const QRectF& box, const QColor& colour);
    // A picture placeholder: a framed landscape with a sun.
    static void PicturePlaceholder(QPainter& p, const QRectF& box, const QColor& ground, const QColor& hill,
                                   const QColor& sun);
};
