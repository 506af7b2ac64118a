/*
 * Emits the pressed button, then lets QLabel handle the press as usual; the label shows a
 * pointing-hand cursor.
 */
#include "widgets/ClickableLabel.h"

#include <QMouseEvent>

namespace korvane {

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    emit pressed(event->button());
    QLabel::mousePressEvent(event);
}

} // namespace korvane
