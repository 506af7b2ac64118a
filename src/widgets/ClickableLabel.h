#pragma once

#include <QLabel>

namespace korvane {

// A transparent label that reacts to mouse presses, as the windows' text links do.
class ClickableLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ClickableLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void pressed(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace korvane
