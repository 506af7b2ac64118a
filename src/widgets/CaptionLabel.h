#pragma once

#include <QLabel>
#include <QPainter>
#include <QStringList>

namespace korvane {

// The captions of a column of edit boxes, one per line, in one transparent label. Its lines
// are laid a fixed step apart (12 pixels unless a form's boxes ask for another), so each
// caption stays beside its box whatever the line spacing of the font in use. A "\r\n" in the
// design text is a line break.
class CaptionLabel : public QLabel
{
public:
    explicit CaptionLabel(const QString& designText, QWidget* parent = nullptr, qreal lineStep = 12)
        : QLabel(parent), m_lineStep(lineStep)
    {
        QString text = designText;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        setText(text);
        QFont captionFont = font();
        captionFont.setPixelSize(12);
        setFont(captionFont);
        setAttribute(Qt::WA_TranslucentBackground);
        // A caption only shows: a click on it goes to what lies under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QStringList lines = text().split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRectF line(0, qreal(i) * m_lineStep, width(), m_lineStep);
            painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, lines[i]);
        }
    }

private:
    qreal m_lineStep;
};

} // namespace korvane
