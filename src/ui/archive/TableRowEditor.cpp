/*
 * Edits the row set of one archive grid through its view and model: the row menu and the Enter key
 * both lead to appendRow, the menu's delete item leads to deleteLastRow, and each change that
 * happens emits rowsChanged. The read-only flag stops every path before the model is touched.
 * appendRow refuses until the grid's last cell is filled, then numbers the new row from the row
 * above and, for dated tables with more than one column, writes the date from clock into column 1.
 */
#include "ui/archive/TableRowEditor.h"

#include "archive/ArchiveRows.h"
#include "base/Prompter.h"
#include "ui/archive/ArchiveGridModel.h"
#include "ui/archive/ArchiveGridView.h"

#include <QMenu>

namespace korvane {
namespace {

// The caption doubles as the object name of the action.
QAction* addItem(QMenu* menu, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(caption);
    return action;
}

} // namespace

TableRowEditor::TableRowEditor(ArchiveGridView* view, const QString& menuName, bool datedRows, Prompter& prompter,
                               QObject* parent)
    : QObject(parent),
      m_view(view),
      m_model(view->gridModel()),
      m_datedRows(datedRows),
      m_prompter(prompter),
      m_menu(new QMenu(menuName, view))
{
    m_menu->setObjectName(menuName);
    m_insertAction = addItem(m_menu, QStringLiteral(u"插入行(&E)"));
    m_deleteAction = addItem(m_menu, QStringLiteral(u"删除行(&D)"));
    // A menu append scrolls the view down to the new row; a refused append leaves the view where
    // it was.
    connect(m_insertAction, &QAction::triggered, this, [this] {
        if (appendRow())
            m_view->scrollToBottom();
    });
    connect(m_deleteAction, &QAction::triggered, this, &TableRowEditor::deleteLastRow);
    connect(m_view, &ArchiveGridView::rowMenuRequested, this, &TableRowEditor::popUpMenu);
    connect(m_view, &ArchiveGridView::returnPressed, this, &TableRowEditor::onReturnPressed);
}

bool TableRowEditor::appendRow()
{
    if (m_readOnly)
        return false;
    if (!LastCellFilled(m_model->grid())) {
        m_prompter.show(QStringLiteral(u"请将最后一条记录填写完整后在试"), box::kStop);
        return false;
    }
    m_model->appendRow();
    const int row = m_model->rowCount() - 1;
    // After appendRow the new row is rowCount - 1, so row - 1 is the row that was last before, and
    // its column 0 is where the serial number continues from.
    m_model->setCellText(row, 0, NextSerialNumber(m_model->grid().cell(row - 1, 0)));
    if (m_datedRows && m_model->columnCount() > 1)
        m_model->setCellText(row, 1, RecordDate(clock()));
    emit rowsChanged();
    return true;
}

void TableRowEditor::deleteLastRow()
{
    if (m_readOnly)
        return;
    const int rows = m_model->rowCount();
    m_model->removeLastRow();
    // Comparing the counts emits rowsChanged only when removeLastRow really dropped a row.
    if (m_model->rowCount() != rows)
        emit rowsChanged();
}

void TableRowEditor::prepareMenu()
{
    const GridSelection selection = m_view->selection();
    const int cursorRow = m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
    // With no valid current index cursorRow is -1 and the item hides; a selection over rows 2 to 4
    // hides it too.
    m_deleteAction->setVisible(selection.startRow == selection.endRow && cursorRow >= 0
                               && cursorRow == m_model->rowCount() - 1);
}

void TableRowEditor::popUpMenu(const QPoint& globalPos)
{
    if (m_readOnly)
        return;
    prepareMenu();
    m_menu->popup(globalPos);
}

void TableRowEditor::onReturnPressed()
{
    const GridSelection selection = m_view->selection();
    // Enter appends only when the selection ends in the grid's bottom-right cell; an empty
    // selection (endRow -1) does nothing.
    if (selection.endRow < 0 || selection.endRow != m_model->rowCount() - 1
        || selection.endColumn != m_model->columnCount() - 1)
        return;
    if (!appendRow())
        return;
    // The cursor moves on to the new row's first empty cell, ready for typing.
    const int row = m_model->rowCount() - 1;
    // Column 0 holds the serial number, so the search starts at 1: with 4 columns and columns 1
    // and 2 filled it stops at 3, and in a one-column grid qMin turns 1 into 0.
    int column = 1;
    while (column < m_model->columnCount() - 1 && !m_model->grid().cell(row, column).isEmpty())
        ++column;
    m_view->setCurrentIndex(m_model->index(row, qMin(column, m_model->columnCount() - 1)));
}

} // namespace korvane
