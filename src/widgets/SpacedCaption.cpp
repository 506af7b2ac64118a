#include "widgets/SpacedCaption.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace korvane {
namespace {

// The gap left between a word and its box.
constexpr int kGapBeforeBox = 2;

QStringList wordsOf(const QString& text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

} // namespace

SpacedCaption::SpacedCaption(const QString& text, QList<int> wordEnds, QWidget* parent)
    : QLabel(text, parent), m_wordEnds(std::move(wordEnds))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // A caption only shows: a click on it goes to what lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QList<QRect> SpacedCaption::wordRects() const
{
    const QFontMetrics metrics(font());
    const QStringList words = wordsOf(text());
    QList<QRect> rects;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const int width = metrics.horizontalAdvance(words[i]);
        int left = 0;
        if (i > 0) {
            // Never over the word before it (a font too large for the room); a word without a
            // box of its own follows the one before it.
            const int after = rects.last().right() + 1 + metrics.horizontalAdvance(u' ');
            left = i - 1 < m_wordEnds.size() ? std::max(after, m_wordEnds[i - 1] - kGapBeforeBox - width) : after;
        }
        rects.append(QRect(left, 0, width, height()));
    }
    return rects;
}

void SpacedCaption::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QStringList words = wordsOf(text());
    const QList<QRect> rects = wordRects();
    for (qsizetype i = 0; i < words.size(); ++i)
        painter.drawText(rects[i], Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, words[i]);
}

} // namespace korvane
