#pragma once

#include <QIcon>
#include <QWidget>

namespace korvane {

// The login window's background: a soft gradient with the product name.
class LoginBackground : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The small grey glyphs (18 × 18) at the left of the login boxes: a person, or a padlock; drawn
// for plain and for doubled screens.
QIcon BoxGlyph(bool padlock);

} // namespace korvane
