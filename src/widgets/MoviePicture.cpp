/*
 * Paints the current frame of the label's movie in its middle, sized by the frame ratio set.
 */
#include "widgets/MoviePicture.h"

#include <QMovie>
#include <QPainter>

namespace korvane {

void MoviePicture::setFrameRatio(qreal ratio)
{
    m_ratio = ratio;
    update();
}

void MoviePicture::paintEvent(QPaintEvent*)
{
    if (!movie())
        return;
    QPixmap frame = movie()->currentPixmap();
    if (frame.isNull())
        return;
    frame.setDevicePixelRatio(m_ratio);
    // A 64×64 frame at ratio 2 is 32×32 here and is placed at ((width − 32) / 2, (height − 32) /
    // 2).
    const QSize size = frame.deviceIndependentSize().toSize();
    QPainter painter(this);
    painter.drawPixmap(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), frame);
}

} // namespace korvane
