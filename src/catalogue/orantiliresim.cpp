/*
 * A widget that keeps one image, repaints on each change and draws it scaled to fit and centred,
 * using the rectangle from imageRect for painting and for callers alike.
 */
#include "catalogue/orantiliresim.h"

#include <QPainter>

namespace kervo {

OrantiliResim::OrantiliResim(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void OrantiliResim::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void OrantiliResim::clear()
{
    setImage(QImage());
}

QRect OrantiliResim::imageRect() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return {};
    const QSize size = m_image.size().scaled(this->size(), Qt::KeepAspectRatio);
    // For a 200 x 100 image in a 300 x 300 widget the scaled size is 300 x 150, placed at 0, 75.
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void OrantiliResim::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(imageRect(), m_image);
}

} // namespace kervo
