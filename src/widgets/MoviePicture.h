#pragma once

#include <QLabel>

namespace korvane {

// A label that plays a movie (an animated GIF) in the middle of its room. Frames of an "@2x"
// picture are drawn at the size of the plain ones, with their double pixels.
class MoviePicture : public QLabel
{
public:
    using QLabel::QLabel;

    // The device pixel ratio of the movie's frames: 2 for an "@2x" picture, else 1.
    void setFrameRatio(qreal ratio);
    qreal frameRatio() const { return m_ratio; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_ratio = 1.0;
};

} // namespace korvane
