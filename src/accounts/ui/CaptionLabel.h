#pragma once

#include <QLabel>
#include <QPainter>
#include <QStringList>

namespace korvane {

// The captions of a column of edit boxes, one per line, in one transparent label. Its lines
// are laid a fixed 12 pixels apart, the step the forms were designed with, so each caption
// stays beside its box whatever the line spacing of the font in use. A "\r\n" in the design
// text is a line break.
class CaptionLabel : public QLabel
{
public:
    static constexpr int kLineStep = 12;

    explicit CaptionLabel(const QString& designText, QWidget* parent = nullptr) : QLabel(parent)
    {
        QString text = designText;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        setText(text);
        QFont captionFont = font();
        captionFont.setPixelSize(12);
        setFont(captionFont);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QStringList lines = text().split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRect line(0, int(i) * kLineStep, width(), kLineStep);
            painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, lines[i]);
        }
    }
};

} // namespace korvane
