/*
 * Draws a picture widget: the picture tiled, fitted or at natural size, or a centred caption while
 * there is no picture. The fitted copy is rebuilt by Refit whenever the picture, mode,
 * proportions, accuracy or widget size changes, so painting only draws a finished image. With zoom
 * on, mouse moves keep the hot state and cursor in step with the bottom-right corner. A left
 * release there opens a modal dialog holding a second instance of this control with the same
 * picture.
 */
#include "TAdvancedImage.h"

#include "TPictureScaling.h"
#include "TSmoothResampler.h"

#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

TAdvancedImage::TAdvancedImage(QWidget* parent) : QWidget(parent), m_captionFont(QStringLiteral("Arial"))
{
    // Mouse tracking makes mouseMoveEvent arrive without a button held, which the hot corner
    // needs.
    m_captionFont.setPointSize(8);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TAdvancedImage::SetPicture(const QImage& picture)
{
    m_picture = picture;
    Refit();
    // A new picture, including the null one from Clear, drops the hot state and its hand cursor.
    SetHot(false);
    update();
    emit PictureChanged();
}

void TAdvancedImage::Clear()
{
    SetPicture(QImage());
}

void TAdvancedImage::SetMode(Mode mode)
{
    m_mode = mode;
    Refit();
    update();
}

void TAdvancedImage::SetProportional(bool on)
{
    m_proportional = on;
    Refit();
    update();
}

void TAdvancedImage::SetAccurateResize(bool on)
{
    m_accurate = on;
    Refit();
    update();
}

void TAdvancedImage::SetCentred(bool on)
{
    m_centred = on;
    // Centring only moves where the fitted copy is drawn, so no Refit is needed.
    update();
}

void TAdvancedImage::SetZoom(bool on)
{
    m_zoom = on;
    // Turning zoom off also restores the cursor if the corner was hot.
    if (!on)
        SetHot(false);
    update();
}

void TAdvancedImage::SetCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void TAdvancedImage::SetCaptionFont(const QFont& font, const QColor& colour)
{
    m_captionFont = font;
    m_captionColour = colour;
    update();
}

QString TAdvancedImage::ShownCaption() const
{
    const QFontMetrics metrics(m_captionFont);
    // FitCaption is given the control's pixel width and a measure that uses the caption font.
    return TPictureScaling::FitCaption(m_caption, width(), [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
}

QRect TAdvancedImage::PictureRect() const
{
    if (m_picture.isNull())
        return QRect();
    const QSize size = m_mode == Mode::Fitted ? m_fitted.size() : m_picture.size();
    // Tiled pictures always start at the origin. Example of centring: a 200x150 fitted copy in a
    // 300x200 control is placed at (50, 25).
    if (!m_centred || m_mode == Mode::Tiled)
        return QRect(QPoint(0, 0), size);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

bool TAdvancedImage::InZoomCorner(QPoint position) const
{
    if (!m_zoom || m_picture.isNull())
        return false;
    // The hit area is a square reaching to the last pixel. In a 300x200 control, x from 289 to 299
    // and y from 189 to 199 count, 11 pixels each way.
    const QPoint corner(width() - 1, height() - 1);
    const QPoint distance = corner - position;
    return distance.x() >= 0 && distance.y() >= 0 && distance.x() <= ZoomArea && distance.y() <= ZoomArea;
}

void TAdvancedImage::Refit()
{
    // The copy is cleared first, so a null picture, another mode or a zero size leaves no stale
    // copy; paint then draws the null image.
    m_fitted = QImage();
    if (m_picture.isNull() || m_mode != Mode::Fitted || width() <= 0 || height() <= 0)
        return;
    const QSize fitted = TPictureScaling::FitSize(m_picture.size(), this->size(), m_proportional);
    // At the same size the picture itself is shared, with no resampling.
    if (fitted == m_picture.size()) {
        m_fitted = m_picture;
        return;
    }
    // Made once per size change, not on every paint: the smooth resampler
    // is far too slow to run for each repaint of a photo.
    if (m_accurate)
        m_fitted = TSmoothResampler::Resize(m_picture, fitted);
    // This catches both the accurate flag being off and the resampler returning null, for example
    // when allocation fails. Both fall back to Qt's fast scaling.
    if (m_fitted.isNull())
        m_fitted = m_picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void TAdvancedImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_picture.isNull()) {
        if (m_caption.isEmpty())
            return;
        painter.setFont(m_captionFont);
        painter.setPen(m_captionColour);
        painter.drawText(rect(), Qt::AlignCenter, ShownCaption());
        return;
    }
    switch (m_mode) {
    case Mode::Tiled:
        // The picture is converted to a pixmap on each paint.
        painter.drawTiledPixmap(rect(), QPixmap::fromImage(m_picture));
        break;
    case Mode::Fitted:
        painter.drawImage(PictureRect().topLeft(), m_fitted);
        break;
    case Mode::Natural:
        painter.drawImage(PictureRect().topLeft(), m_picture);
        break;
    }
    if (m_zoom) {
        // The mark of the zoom: a small triangle in the corner, red while the mouse is on it.
        const QPointF corner(width(), height());
        QPainterPath triangle;
        triangle.moveTo(corner);
        triangle.lineTo(corner - QPointF(ZoomArea, 0));
        triangle.lineTo(corner - QPointF(0, ZoomArea));
        triangle.closeSubpath();
        painter.fillPath(triangle, m_hot ? QColor(Qt::red) : QColor(Qt::gray));
    }
}

void TAdvancedImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Refit();
}

void TAdvancedImage::SetHot(bool hot)
{
    // Returning early on no change avoids resetting the cursor and repainting on every mouse move.
    if (hot == m_hot)
        return;
    m_hot = hot;
    if (hot)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

void TAdvancedImage::mouseMoveEvent(QMouseEvent* event)
{
    SetHot(InZoomCorner(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void TAdvancedImage::leaveEvent(QEvent* event)
{
    SetHot(false);
    QWidget::leaveEvent(event);
}

void TAdvancedImage::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release inside the corner zooms; every other release goes to QWidget as usual.
    if (event->button() == Qt::LeftButton && InZoomCorner(event->position().toPoint())) {
        // Hot is cleared before the modal window opens, because exec blocks until it closes.
        SetHot(false);
        ShowFullView();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TAdvancedImage::ShowFullView()
{
    if (m_picture.isNull())
        return;
    // The dialog lives on the stack; the frame, inner control and layouts are its children and go
    // when it is destroyed after exec returns.
    QDialog window(this, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window.setObjectName(QStringLiteral("FullView"));
    window.setWindowTitle(QStringLiteral("FullView"));
    auto* panel = new QFrame(&window);
    panel->setObjectName(QStringLiteral("pnlFullView"));
    auto* image = new TAdvancedImage(panel);
    image->setObjectName(QStringLiteral("imgFullView"));
    // The inner control keeps zoom off by default, so the full view shows no triangle of its own.
    image->SetAccurateResize(true);
    image->SetCentred(true);
    image->SetPicture(m_picture);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(5, 5, 5, 5);
    inner->addWidget(image);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    // The picture at its natural size inside the border, unless the screen
    // is smaller: then it is fitted into what the screen has room for.
    QSize size = m_picture.size();
    // The widget's own screen is used, else the primary screen; with neither, the picture's
    // natural size is kept.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        size = TPictureScaling::FitSize(size, screen->availableGeometry().size() - QSize(50, 90), true);
    // The extra 10x10 pixels match the 5-pixel inner margins on each side of the picture.
    window.resize(size + QSize(10, 10));
    window.exec();
}
