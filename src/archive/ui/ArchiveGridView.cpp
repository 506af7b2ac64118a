/*
 * Shows one archive grid as a headerless table with fixed-height rows, the archive delegate for
 * editing, and contiguous cell selection. It reports clicks on the model's fixed rows, Enter
 * outside editing, and row-menu requests from mouse or keyboard as signals. It also gives its
 * owner the selection bounds, the usable cell width and the column widths.
 */
#include "archive/ui/ArchiveGridView.h"

#include "archive/ui/ArchiveGridDelegate.h"
#include "archive/ui/ArchiveGridModel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace korvane {

ArchiveGridView::ArchiveGridView(ArchiveGridModel* model, QWidget* parent) : QTableView(parent), m_model(model)
{
    setModel(model);
    setItemDelegate(new ArchiveGridDelegate(this));
    horizontalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed
                    | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(true);
}

GridSelection ArchiveGridView::selection() const
{
    GridSelection bounds;
    const QItemSelection ranges = selectionModel()->selection();
    // The first valid range sets the bounds and later ranges widen them, so separate ranges yield
    // one enclosing rectangle.
    for (const QItemSelectionRange& range : ranges) {
        if (!range.isValid())
            continue;
        if (bounds.startRow < 0) {
            bounds = {range.top(), range.bottom(), range.left(), range.right()};
            continue;
        }
        bounds.startRow = qMin(bounds.startRow, range.top());
        bounds.endRow = qMax(bounds.endRow, range.bottom());
        bounds.startColumn = qMin(bounds.startColumn, range.left());
        bounds.endColumn = qMax(bounds.endColumn, range.right());
    }
    // With nothing selected, the current cell alone is the selection.
    if (bounds.startRow < 0 && currentIndex().isValid()) {
        const QModelIndex cursor = currentIndex();
        bounds = {cursor.row(), cursor.row(), cursor.column(), cursor.column()};
    }
    return bounds;
}

int ArchiveGridView::cellAreaWidth() const
{
    int width = this->width() - 2 * frameWidth();
    const int cellHeight = height() - 2 * frameWidth();
    // The scroll bar's extent is subtracted only when all rows overflow the inner height; with
    // 20-pixel rows, 40 rows need 800 pixels, more than a 600-pixel inner height.
    if (qint64(m_model->rowCount()) * kRowHeight > cellHeight)
        width -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return qMax(width, 0);
}

void ArchiveGridView::setColumnWidths(const QList<int>& widths)
{
    for (int c = 0; c < widths.size(); ++c)
        setColumnWidth(c, widths[c]);
}

QList<int> ArchiveGridView::columnWidths() const
{
    QList<int> widths;
    for (int c = 0; c < m_model->columnCount(); ++c)
        widths.append(columnWidth(c));
    return widths;
}

void ArchiveGridView::commitOpenEditor()
{
    if (state() != EditingState)
        return;
    // The editor's text reaches the model before it closes, so a pending edit is kept.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void ArchiveGridView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && index.row() < m_model->fixedRows())
        emit fixedCellClicked(index.row(), index.column());
    QTableView::mousePressEvent(event);
    // The menu is requested after the base handler, so the pressed cell is already current.
    if (event->button() == Qt::RightButton)
        emit rowMenuRequested(event->globalPosition().toPoint());
}

void ArchiveGridView::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter while editing only ends the edit in the base handler.
    if (enter && state() != EditingState)
        emit returnPressed();
    QTableView::keyPressEvent(event);
}

void ArchiveGridView::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse's menu opens on the press already; this is the keyboard's menu key.
    if (event->reason() == QContextMenuEvent::Mouse)
        return;
    const QRect cell = visualRect(currentIndex());
    // Without a current cell the menu opens at the viewport's top-left corner.
    const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
    emit rowMenuRequested(viewport()->mapToGlobal(at));
}

} // namespace korvane
