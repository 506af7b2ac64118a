#pragma once

#include <QLabel>
#include <QList>
#include <QRect>

namespace korvane {

// A one-line caption whose words stand each before the box that follows it, as in
// "主要部件      扫码可视数量：" with a box right after the second word. The text is kept as
// written, but the blanks between the words are not trusted to space them: a font with narrow
// blanks would pull a word away from its box, one with wide blanks would push it under the box.
// The first word is drawn at the left edge; every later word is drawn to end where its box
// begins (`wordEnds`, in the caption's own x, one for each word after the first).
class SpacedCaption : public QLabel
{
public:
    SpacedCaption(const QString& text, QList<int> wordEnds, QWidget* parent = nullptr);

    // Where each word is drawn with the current font, in the caption's coordinates.
    QList<QRect> wordRects() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<int> m_wordEnds;
};

} // namespace korvane
