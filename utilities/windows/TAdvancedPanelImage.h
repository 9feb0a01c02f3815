#pragma once

#include <QFrame>

class TAdvancedImage;

// The picture control inside a sunken framed panel.
class TAdvancedPanelImage : public QFrame
{
    Q_OBJECT

public:
    explicit TAdvancedPanelImage(QWidget* parent = nullptr);

    TAdvancedImage* Image() const { return m_image; }

private:
    TAdvancedImage* m_image;
};
