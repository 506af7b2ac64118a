#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>

class QAction;
class QMenu;

namespace korvane {

class ArchiveGridModel;
class ArchiveGridView;
class Prompter;

// The rows of one table of the archive editor (main components or change records): its row
// menu with "插入行(&E)" and "删除行(&D)", appending a row (also by Enter at the last cell) and
// deleting the last row. Appended rows are numbered on from the row above; a dated table
// also writes today's date into column 1.
class TableRowEditor : public QObject
{
    Q_OBJECT

public:
    TableRowEditor(ArchiveGridView* view, const QString& menuName, bool datedRows, Prompter& prompter,
                   QObject* parent = nullptr);

    // The current time, for the date of an appended row.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    QMenu* menu() const { return m_menu; }
    // A read-only table: no row is appended or deleted, and the row menu does not open.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Appends a row when the last cell is filled; otherwise shows why not. Returns whether a
    // row was appended.
    bool appendRow();
    // Deletes the last row, whatever row the cursor is in; the title row stays.
    void deleteLastRow();
    // Shows "删除行(&D)" only when the selection lies in one row and the cursor is in the
    // last row.
    void prepareMenu();

signals:
    // A row was appended or deleted: the table differs from what was loaded.
    void rowsChanged();

private:
    void popUpMenu(const QPoint& globalPos);
    void onReturnPressed();

    ArchiveGridView* m_view;
    ArchiveGridModel* m_model;
    bool m_datedRows;
    bool m_readOnly = false;
    Prompter& m_prompter;
    QMenu* m_menu;
    QAction* m_insertAction;
    QAction* m_deleteAction;
};

} // namespace korvane
