/*
 * Keeps a list of parts, each with a width, a text, a picture and a picture index; the constructor
 * appends the caller's widths and then one last part of width −1. partRect places the parts left
 * to right by summing the widths before a part, and paintEvent draws each part's separator,
 * picture and text inside that rectangle. Setters ignore a part out of range; the getters then
 * return an empty text or −1.
 */
#include "widgets/PartStatusBar.h"

#include <QMouseEvent>
#include <QPainter>

namespace korvane {

PartStatusBar::PartStatusBar(QList<int> widths, QWidget* parent) : QWidget(parent)
{
    for (int width : widths)
        m_parts.append({width, {}, {}, -1});
    // The last part is added for any list of widths, so even an empty list gives part 0.
    m_parts.append({-1, {}, {}, -1});
}

void PartStatusBar::setPartText(int part, const QString& text)
{
    if (part < 0 || part >= m_parts.size())
        return;
    m_parts[part].text = text;
    update();
}

QString PartStatusBar::partText(int part) const
{
    return (part < 0 || part >= m_parts.size()) ? QString() : m_parts[part].text;
}

void PartStatusBar::setPartPicture(int part, const QPixmap& picture, int pictureIndex)
{
    if (part < 0 || part >= m_parts.size())
        return;
    m_parts[part].picture = picture;
    m_parts[part].pictureIndex = pictureIndex;
    update();
}

int PartStatusBar::partPictureIndex(int part) const
{
    return (part < 0 || part >= m_parts.size()) ? -1 : m_parts[part].pictureIndex;
}

QRect PartStatusBar::partRect(int part) const
{
    int left = 0;
    for (int i = 0; i < part; ++i)
        left += m_parts[i].width;
    // With widths {100, 50} on a bar 400 wide, part 2 starts at 150 and takes 250; if the fixed
    // parts are wider than the bar, it takes 0.
    const int width = m_parts[part].width < 0 ? qMax(0, this->width() - left) : m_parts[part].width;
    return {left, 0, width, height()};
}

void PartStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().mid().color());
    painter.drawLine(0, 0, width(), 0);
    for (int i = 0; i < m_parts.size(); ++i) {
        // The rectangle is inset by 2 on three sides and by 1 at the bottom.
        const QRect r = partRect(i).adjusted(2, 2, -2, -1);
        painter.setPen(palette().mid().color());
        // The last part gets no separator on its right.
        if (i + 1 < m_parts.size())
            painter.drawLine(r.right() + 2, 3, r.right() + 2, height() - 3);
        int textLeft = r.left() + 2;
        const Part& part = m_parts[i];
        if (!part.picture.isNull()) {
            // In the picture's own pixels divided by its ratio: a "@2x" picture takes the room
            // of the plain one.
            const QSize size = part.picture.deviceIndependentSize().toSize();
            const int top = r.top() + (r.height() - size.height()) / 2;
            painter.drawPixmap(QRect(QPoint(textLeft, top), size), part.picture);
            // The text begins 4 pixels after the picture.
            textLeft += size.width() + 4;
        }
        painter.setPen(palette().windowText().color());
        painter.drawText(QRect(textLeft, r.top(), r.right() - textLeft, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         part.text);
    }
}

void PartStatusBar::mousePressEvent(QMouseEvent* event)
{
    // x is in the bar's own coordinates; the receiver works out which part it falls in.
    emit pressed(event->button(), event->position().toPoint().x());
    QWidget::mousePressEvent(event);
}

} // namespace korvane
