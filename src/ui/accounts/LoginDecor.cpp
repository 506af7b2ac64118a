/*
 * Paints the login window's decorations with QPainter: a background widget with a tinted gradient
 * and the centred product name, and a grey glyph (person or padlock) drawn at ratio 1 and ratio 2
 * into one icon, so Qt can pick the sharper pixmap for the screen.
 */
#include "ui/accounts/LoginDecor.h"

#include <QPainter>

namespace korvane {

void LoginBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0.0, QColor(0xd9, 0xf0, 0xf0));
    // The stops at 0.38 and 0.39 are almost equal, so the tint ends in a near-hard edge and the
    // lower part is plain white.
    sky.setColorAt(0.38, QColor(0xf4, 0xfa, 0xfa));
    sky.setColorAt(0.39, Qt::white);
    painter.fillRect(rect(), sky);
    QFont title = font();
    title.setPixelSize(26);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(0x0b, 0x72, 0x72));
    painter.drawText(QRect(0, 72, width(), 40), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Korvane"));
}

namespace {

QPixmap DrawBoxGlyph(bool padlock, qreal ratio)
{
    // With its ratio set, the pixmap holds 18 × ratio device pixels but is drawn in 18 × 18
    // logical units, so one set of coordinates serves both sizes.
    QPixmap pixmap(QSize(18, 18) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x9a, 0xa8, 0xa8));
    if (padlock) {
        painter.drawRoundedRect(QRectF(3, 8, 12, 9), 2, 2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x9a, 0xa8, 0xa8), 2));
        painter.drawArc(QRectF(5, 2, 8, 10), 0, 180 * 16);
    } else {
        painter.drawEllipse(QRectF(5, 1, 8, 8));
        painter.drawRoundedRect(QRectF(2, 10, 14, 8), 4, 4);
    }
    return pixmap;
}

} // namespace

QIcon BoxGlyph(bool padlock)
{
    QIcon icon;
    icon.addPixmap(DrawBoxGlyph(padlock, 1.0));
    icon.addPixmap(DrawBoxGlyph(padlock, 2.0));
    return icon;
}

} // namespace korvane
