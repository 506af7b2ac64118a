/*
 * Builds the narrow time box from a frameless line edit and two tool-button arrows inside a sunken
 * frame; resizeEvent places the edit on the left and stacks the arrows in a 7-pixel column on its
 * right. The edit's textChanged is forwarded as the box's own signal, so typing and setText both
 * reach the window's range check. Limits are only stored here, and stepBy is the one place that
 * applies them.
 */
#include "ui/plans/TimeSpinBox.h"

#include "text/Gbk.h"
#include "text/TextToInteger.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <algorithm>

namespace korvane {
namespace {

constexpr int kArrowWidth = 7;
constexpr int kDigitPixelSize = 11;

} // namespace

TimeSpinBox::TimeSpinBox(QWidget* parent)
    : QFrame(parent), m_edit(new QLineEdit(this)), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    // Digits and minus signs in any order and count pass, as does the empty text, so a text such
    // as "1-2" can stay.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), m_edit));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    m_edit->setFrame(false);
    // The line edit keeps a margin of its own on each side; the box has no room for it.
    m_edit->setTextMargins(-1, 0, -1, 0);
    QFont digits = m_edit->font();
    digits.setPixelSize(kDigitPixelSize);
    m_edit->setFont(digits);
    for (QToolButton* arrow : {m_up, m_down}) {
        arrow->setFocusPolicy(Qt::NoFocus);
        // Holding an arrow repeats clicked, so each repetition steps once.
        arrow->setAutoRepeat(true);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
    connect(m_edit, &QLineEdit::textChanged, this, &TimeSpinBox::textChanged);
    setFocusProxy(m_edit);
}

QString TimeSpinBox::text() const
{
    return m_edit->text();
}

void TimeSpinBox::setText(const QString& text)
{
    m_edit->setText(text);
}

void TimeSpinBox::setLimits(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
}

void TimeSpinBox::stepBy(int steps)
{
    // The sum is taken in 64 bits so the step cannot overflow an int. With limits 0 to 59, "59"
    // plus one gives 60 and is clamped to 59, and "99" minus one gives 98, which is also clamped
    // to 59.
    const qint64 value = qint64(TextToInteger(gbk::encode(text()))) + steps;
    setText(QString::number(std::clamp<qint64>(value, m_lower, m_upper)));
}

void TimeSpinBox::resizeEvent(QResizeEvent*)
{
    const QRect inside = contentsRect();
    // Never negative, even when the box is narrower than the arrows.
    const int editWidth = std::max(0, inside.width() - kArrowWidth);
    // On an odd height the down arrow gets the extra pixel: with 21, the up arrow gets 10 and the
    // down arrow 11.
    const int half = inside.height() / 2;
    m_edit->setGeometry(inside.x(), inside.y(), editWidth, inside.height());
    m_up->setGeometry(inside.x() + editWidth, inside.y(), kArrowWidth, half);
    m_down->setGeometry(inside.x() + editWidth, inside.y() + half, kArrowWidth, inside.height() - half);
}

} // namespace korvane
