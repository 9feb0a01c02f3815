/*
 * Builds a sunken two-pixel framed panel that creates and parents one picture control, inset two
 * pixels by a layout.
 */
#include "TAdvancedPanelImage.h"

#include "TAdvancedImage.h"

#include <QVBoxLayout>

TAdvancedPanelImage::TAdvancedPanelImage(QWidget* parent) : QFrame(parent), m_image(new TAdvancedImage(this))
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    m_image->setObjectName(QStringLiteral("imgPicture"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_image);
}
