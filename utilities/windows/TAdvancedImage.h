#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

// A picture control: the picture tiled, fitted (proportions kept or not,
// centred or at the top left) or at its natural size, with a caption in its
// place while there is none. With zoom on, a triangle in the bottom-right
// corner opens the whole picture in a window of its own ("FullView").
class TAdvancedImage : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { Fitted, Tiled, Natural };
    // Within this many pixels of the bottom-right corner a click zooms.
    static constexpr int ZoomArea = 10;

    explicit TAdvancedImage(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    void Clear();
    const QImage& Picture() const { return m_picture; }
    bool HasPicture() const { return !m_picture.isNull(); }

    void SetMode(Mode mode);
    void SetProportional(bool on);
    // Fitted pictures through the smooth resampler rather than a plain
    // stretch that drops or repeats rows and columns.
    void SetAccurateResize(bool on);
    void SetCentred(bool on);
    void SetZoom(bool on);
    bool Zoom() const { return m_zoom; }
    void SetCaption(const QString& caption);
    // The caption as drawn: cut to fit the width when it is too long.
    QString ShownCaption() const;
    void SetCaptionFont(const QFont& font, const QColor& colour);

    // Where the fitted picture is drawn inside the control.
    QRect PictureRect() const;
    // The picture as last drawn fitted (made once per size change).
    const QImage& FittedPicture() const { return m_fitted; }
    bool InZoomCorner(QPoint position) const;
    // The modal "FullView" window with the whole picture.
    void ShowFullView();

    QSize sizeHint() const override { return {200, 150}; }

signals:
    void PictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Refit();
    void SetHot(bool hot);

    QImage m_picture;
    QImage m_fitted;
    Mode m_mode = Mode::Fitted;
    bool m_proportional = true;
    bool m_accurate = false;
    bool m_centred = false;
    bool m_zoom = false;
    bool m_hot = false;
    QString m_caption;
    QFont m_captionFont;
    QColor m_captionColour = Qt::white;
};
