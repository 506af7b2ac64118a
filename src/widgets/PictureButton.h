#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace korvane {

// A button drawn from two pictures: the normal one, and the hot one while the mouse is over it.
// Without pictures it draws nothing but reacts to clicks (the windows use such buttons as
// frames and separators too).
class PictureButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PictureButton(QWidget* parent = nullptr);

    void setPictures(const QPixmap& normal, const QPixmap& hot);
    // Draws a plain frame (or filled bar) when the button has no pictures.
    void setFrameColors(const QColor& border, const QColor& fill);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap m_normal;
    QPixmap m_hot;
    QColor m_border;
    QColor m_fill;
    bool m_hovered = false;
};

} // namespace korvane
