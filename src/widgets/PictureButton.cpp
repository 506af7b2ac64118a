/*
 * Draws a button from pictures: the hot picture while the mouse is over it, else the normal one.
 * Without a picture, the button falls back to its frame colours and its icon. The enter and leave
 * events set the hover flag and repaint.
 */
#include "widgets/PictureButton.h"

#include <QPainter>

namespace korvane {

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
}

void PictureButton::setPictures(const QPixmap& normal, const QPixmap& hot)
{
    m_normal = normal;
    m_hot = hot;
    update();
}

void PictureButton::setFrameColors(const QColor& border, const QColor& fill)
{
    m_border = border;
    m_fill = fill;
    update();
}

QSize PictureButton::sizeHint() const
{
    // Without a normal picture the hint is 75×38; with one, it is that picture's pixel size.
    return m_normal.isNull() ? QSize(75, 38) : m_normal.size();
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // When there is no hot picture, the normal one still shows on hover.
    const QPixmap& picture = (m_hovered && !m_hot.isNull()) ? m_hot : m_normal;
    if (!picture.isNull()) {
        // The picture is stretched over the whole button, and nothing else is drawn.
        painter.drawPixmap(rect(), picture);
        return;
    }
    if (m_fill.isValid())
        painter.fillRect(rect(), m_fill);
    if (m_border.isValid()) {
        painter.setPen(m_border);
        // Shrunk by 1 so that the pen's right and bottom lines fall inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (!icon().isNull()) {
        const QSize size = iconSize();
        const QRect target(QPoint((height() - size.height()) / 2 + 2, (height() - size.height()) / 2), size);
        icon().paint(&painter, target);
    }
}

void PictureButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace korvane
