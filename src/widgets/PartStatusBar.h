#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

namespace korvane {

// A status bar of fixed-width parts, each with an optional picture and a text; the last part
// takes the rest of the width. Presses report the horizontal position.
class PartStatusBar : public QWidget
{
    Q_OBJECT

public:
    // `widths` of every part but the last.
    explicit PartStatusBar(QList<int> widths, QWidget* parent = nullptr);

    void setPartText(int part, const QString& text);
    QString partText(int part) const;
    // The picture shown at the left of a part, or none for a null pixmap.
    void setPartPicture(int part, const QPixmap& picture, int pictureIndex);
    int partPictureIndex(int part) const;
    int partCount() const { return int(m_parts.size()); }

signals:
    void pressed(Qt::MouseButton button, int x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QSize sizeHint() const override { return {400, 20}; }

private:
    struct Part
    {
        int width; // -1: the rest
        QString text;
        QPixmap picture;
        int pictureIndex = -1;
    };
    QRect partRect(int part) const;

    QList<Part> m_parts;
};

} // namespace korvane
