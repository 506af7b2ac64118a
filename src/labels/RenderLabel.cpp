#include "labels/RenderLabel.h"

#include "labels/LabelFont.h"
#include "labels/QrPicture.h"
#include "text/Gbk.h"

#include <QFont>
#include <QPainter>

namespace korvane {
namespace {

// Font sizes in points on a 96-dpi canvas, as pixels.
constexpr int pixelsOfPoints(int points)
{
    return (points * 96 + 36) / 72;
}

QFont labelFont(int points, bool bold)
{
    QFont font;
    const QString family = LabelFontFamily();
    if (!family.isEmpty())
        font.setFamilies({family});
    font.setPixelSize(pixelsOfPoints(points));
    font.setBold(bold);
    return font;
}

// Text with its top left corner at `topLeft`, without a background box and never cut.
void drawText(QPainter& painter, QPoint topLeft, const QString& text)
{
    painter.drawText(QRect(topLeft, QSize(kLabelWidth * 4, kLabelHeight)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

} // namespace

QImage RenderLabel(QByteArrayView labelText, QByteArrayView address)
{
    QImage label(kLabelWidth, kLabelHeight, QImage::Format_RGB32);
    label.fill(kLabelBackground);
    QPainter painter(&label);
    painter.setRenderHint(QPainter::TextAntialiasing);

    painter.setPen(Qt::white);
    painter.setBrush(Qt::white);
    // A rectangle from (10, 100) to (W - 10, H - 10), the right and bottom edges outside it,
    // with corners rounded by an ellipse of 5 × 5.
    painter.drawRoundedRect(QRect(QPoint(10, 100), QPoint(kLabelWidth - 11, kLabelHeight - 11)), 2.5, 2.5);

    painter.setFont(labelFont(28, true));
    drawText(painter, QPoint(35, 28), QStringLiteral("Tessmark"));

    painter.setFont(labelFont(16, false));
    painter.setPen(Qt::black);
    const QList<QByteArray> lines = labelText.toByteArray().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        drawText(painter, QPoint(35, 110 + 50 * int(i + 1)), gbk::decode(line));
    }

    const QImage code = QrPicture(address);
    if (!code.isNull()) {
        // Nearest-neighbour scaling: every module stays pure black or white.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(kLabelCodeRect, code);
    }
    // The address under the code, so that whoever sticks the label on can check where it leads.
    painter.setFont(labelFont(9, false));
    const QRect addressRect(20, kLabelCodeRect.bottom() + 10, kLabelWidth - 40, 24);
    const QString shown = painter.fontMetrics().elidedText(QString::fromLatin1(address), Qt::ElideMiddle,
                                                           addressRect.width());
    painter.drawText(addressRect, Qt::AlignRight | Qt::AlignVCenter, shown);
    painter.end();
    return label;
}

} // namespace korvane
