/*
 * Shows a view item's full display text as a tooltip only when the item is drawn cut off. Tooltip
 * events on the view's viewport are intercepted. A cut-off item's text is escaped through
 * PlainToolTip, so markup in it is shown as text. Events for any other item are passed on
 * unhandled.
 */
#include "widgets/TruncatedTextTips.h"

#include "widgets/PlainText.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolTip>

namespace korvane {

TruncatedTextTips::TruncatedTextTips(QAbstractItemView* view)
    : QObject(view), m_view(view), m_viewport(view->viewport())
{
    // Tooltip events for items arrive at the viewport, not at the view itself, so the filter is
    // installed there.
    m_viewport->installEventFilter(this);
}

bool TruncatedTextTips::isTruncated(const QAbstractItemView* view, const QModelIndex& index)
{
    if (!index.isValid() || !view->itemDelegateForIndex(index))
        return false;
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    // An invalid iconSize (the view's default) falls back to the style's small icon size, so the
    // delegate measures a decoration of the size it will draw.
    option.decorationSize = view->iconSize().isValid()
                                ? view->iconSize()
                                : QSize(view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view),
                                        view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view));
    const int needed = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
    // Clipping to the viewport counts a partly scrolled-out item as cut off. For example, a hint
    // of 120 pixels against 80 visible pixels gives true.
    const QRect shown = view->visualRect(index).intersected(view->viewport()->rect());
    return needed > shown.width();
}

bool TruncatedTextTips::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_viewport || event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = m_view->indexAt(help->pos());
    if (!isTruncated(m_view, index))
        return false; // the view's own tooltips, if any
    // Passing the item's rect keeps the tip up only while the mouse stays inside that item.
    QToolTip::showText(help->globalPos(), PlainToolTip(index.data(Qt::DisplayRole).toString()), m_view->viewport(),
                       m_view->visualRect(index));
    return true;
}

} // namespace korvane
