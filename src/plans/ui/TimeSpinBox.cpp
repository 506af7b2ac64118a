/*
 * A spin box for one time field: a line edit that takes only digits and "-", with two
 * auto-repeating arrow buttons at its right that step the number. setLimits sets the bounds that
 * stepping clamps to; typing is not range-checked, so a value outside them snaps to the nearest
 * bound on the next arrow press. resizeEvent places the three children by hand on every resize.
 */
#include "plans/ui/TimeSpinBox.h"

#include "text/Gbk.h"
#include "text/TextToInteger.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <algorithm>

namespace korvane {
namespace {

// Width in pixels of the arrow column; the edit gets the rest of the widget.
constexpr int kArrowWidth = 10;

} // namespace

TimeSpinBox::TimeSpinBox(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), m_edit));
    m_edit->setTextMargins(0, 0, 0, 0);
    for (QToolButton* arrow : {m_up, m_down}) {
        // The arrows take no focus, so the caret stays in the edit while they are clicked.
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setAutoRepeat(true);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
    connect(m_edit, &QLineEdit::textChanged, this, &TimeSpinBox::textChanged);
    // Focus given to this widget goes straight to the edit.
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
    // Widened to 64 bits before the step is added, so an extreme value in the text cannot
    // overflow; e.g. text "59" with upper 59 and step +1 gives 60, clamped back to 59.
    const qint64 value = qint64(TextToInteger(gbk::encode(text()))) + steps;
    setText(QString::number(std::clamp<qint64>(value, m_lower, m_upper)));
}

void TimeSpinBox::resizeEvent(QResizeEvent*)
{
    // Kept at 0 or more, so a widget narrower than the arrow column gives the edit no negative
    // width.
    const int editWidth = std::max(0, width() - kArrowWidth);
    m_edit->setGeometry(0, 0, editWidth, height());
    m_up->setGeometry(editWidth, 0, kArrowWidth, height() / 2);
    // The down arrow takes what is left of the height: a height of 21 gives 10 to the up arrow and
    // 11 to the down arrow.
    m_down->setGeometry(editWidth, height() / 2, kArrowWidth, height() - height() / 2);
}

} // namespace korvane
