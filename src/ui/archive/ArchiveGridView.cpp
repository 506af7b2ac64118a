/*
 * Shows an ArchiveGridModel in a table view with the grid delegate and fixed-height rows, and
 * turns mouse and keyboard input into the editor's signals. showFixedRow keeps the header and row
 * 0 in step with the model's fixed count. It runs at construction, on a model reset and on
 * fixedRowsChanged. A filter on the header viewport takes over presses there. closeEditor and
 * keyPressEvent together make Enter emit returnPressed once, whether or not a cell was being
 * edited.
 */
#include "ui/archive/ArchiveGridView.h"

#include "ui/archive/ArchiveGridDelegate.h"
#include "ui/archive/ArchiveGridModel.h"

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
    QHeaderView* header = horizontalHeader();
    header->setMinimumSectionSize(0);
    header->setDefaultSectionSize(kDefaultColumnWidth);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setDefaultAlignment(model->alignment());
    header->setHighlightSections(false);
    header->setFixedHeight(kRowHeight);
    // Lets eventFilter see presses on the header before the header itself handles them.
    header->viewport()->installEventFilter(this);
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
    connect(model, &QAbstractItemModel::modelReset, this, &ArchiveGridView::showFixedRow);
    connect(model, &ArchiveGridModel::fixedRowsChanged, this, &ArchiveGridView::showFixedRow);
    showFixedRow();
}

void ArchiveGridView::showFixedRow()
{
    const bool fixed = m_model->fixedRows() > 0;
    horizontalHeader()->setVisible(fixed);
    // An empty model has no row 0 to hide or show.
    if (m_model->rowCount() > 0)
        setRowHidden(0, fixed);
}

GridSelection ArchiveGridView::selection() const
{
    GridSelection bounds;
    const QItemSelection ranges = selectionModel()->selection();
    for (const QItemSelectionRange& range : ranges) {
        if (!range.isValid())
            continue;
        // A startRow of -1 means no range has been taken yet. The first valid range sets all four
        // bounds, and later ones only widen them; ranges over rows 2–3 and 5–6 give rows 2–6.
        if (bounds.startRow < 0) {
            bounds = {range.top(), range.bottom(), range.left(), range.right()};
            continue;
        }
        bounds.startRow = qMin(bounds.startRow, range.top());
        bounds.endRow = qMax(bounds.endRow, range.bottom());
        bounds.startColumn = qMin(bounds.startColumn, range.left());
        bounds.endColumn = qMax(bounds.endColumn, range.right());
    }
    if (bounds.startRow < 0 && currentIndex().isValid()) {
        const QModelIndex cursor = currentIndex();
        bounds = {cursor.row(), cursor.row(), cursor.column(), cursor.column()};
    }
    return bounds;
}

int ArchiveGridView::cellAreaWidth() const
{
    // The fixed row stands in the header, above the cells.
    const int fixed = m_model->fixedRows();
    int width = this->width() - 2 * frameWidth();
    // This is the height left for the scrolling rows. For example, a 200-pixel view with a 1-pixel
    // frame and a fixed row leaves 200 − 2 − 22 = 176. Nine other rows need 198, so the scroll
    // bar's width is taken off.
    const int cellHeight = height() - 2 * frameWidth() - fixed * kRowHeight;
    if (qint64(m_model->rowCount() - fixed) * kRowHeight > cellHeight)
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
    // While editing, the editor sits at the current index. commitData writes its text to the model
    // before the editor is closed.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void ArchiveGridView::closeOpenEditor()
{
    if (state() != EditingState)
        return;
    // RevertModelCache closes without commitData, so the model keeps its old text.
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool ArchiveGridView::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the header is a press on the fixed row's cell. A right press opens the row menu
    // as on any other row. A left press near a column edge is left to the header, which resizes
    // the column; elsewhere it selects nothing.
    QHeaderView* header = horizontalHeader();
    if (watched == header->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int x = int(mouse->position().x());
        const int column = header->logicalIndexAt(x);
        if (mouse->button() == Qt::RightButton) {
            emit rowMenuRequested(mouse->globalPosition().toPoint());
            return true;
        }
        if (mouse->button() != Qt::LeftButton || column < 0)
            return true;
        constexpr int kEdgeGrip = 4;
        const int left = header->sectionViewportPosition(column);
        const int right = left + header->sectionSize(column);
        // A press within 4 pixels of a column's left edge, except the first column's, or of its
        // right edge, goes on to the header for resizing. A column spanning 64 to 128 resizes on x
        // 64–68 or 124–128.
        if (x - left <= kEdgeGrip && column > 0)
            return false;
        if (right - x <= kEdgeGrip)
            return false;
        // Row 0 is passed because the header only ever stands for the fixed row 0.
        emit fixedCellClicked(0, column);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void ArchiveGridView::mousePressEvent(QMouseEvent* event)
{
    // The base handles the press first, so the current cell has moved under the pointer before the
    // menu is requested.
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::RightButton)
        emit rowMenuRequested(event->globalPosition().toPoint());
}

void ArchiveGridView::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // While a cell is being edited the signal comes from closeEditor instead, so one Enter press
    // emits it only once.
    if (enter && state() != EditingState)
        emit returnPressed();
    QTableView::keyPressEvent(event);
}

void ArchiveGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // Enter in an open editor commits the cell (the delegate submits it) and is then the same
    // Enter as on the grid: one press both keeps what was typed and, at the last cell, appends
    // a row.
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        emit returnPressed();
}

void ArchiveGridView::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse's menu opens on the press already; this is the keyboard's menu key.
    if (event->reason() == QContextMenuEvent::Mouse)
        return;
    const QRect cell = visualRect(currentIndex());
    // With no current cell, the menu opens at the viewport's top left corner.
    const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
    emit rowMenuRequested(viewport()->mapToGlobal(at));
}

} // namespace korvane
