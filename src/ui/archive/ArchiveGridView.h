#pragma once

#include <QTableView>

namespace korvane {

class ArchiveGridModel;

// The rectangle that the selection of a grid spans, or the cursor cell when nothing is
// selected; -1 everywhere when the grid has no cursor.
struct GridSelection
{
    int startRow = -1;
    int endRow = -1;
    int startColumn = -1;
    int endColumn = -1;
};

// A grid of the archive editor: text cells, one rectangular selection, editing by typing into
// a cell or by a double click. While the model's row 0 is fixed it is shown as the column
// header, which stays in sight while the rows scroll; otherwise it is an ordinary row.
class ArchiveGridView : public QTableView
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 22;
    static constexpr int kDefaultColumnWidth = 64;

    explicit ArchiveGridView(ArchiveGridModel* model, QWidget* parent = nullptr);

    ArchiveGridModel* gridModel() const { return m_model; }
    GridSelection selection() const;

    // The width that the columns have in the grid: the control's width less its frame and,
    // when the rows do not fit, the vertical scroll bar.
    int cellAreaWidth() const;
    void setColumnWidths(const QList<int>& widths);
    QList<int> columnWidths() const;

    // Whether a cell is being edited.
    bool isEditing() const { return state() == EditingState; }
    // Ends an edit in progress, keeping what was typed.
    void commitOpenEditor();
    // Ends an edit in progress, dropping what was typed.
    void closeOpenEditor();

    // Typing never jumps to a cell by its text: a key that cannot edit a cell does nothing.
    void keyboardSearch(const QString&) override {}

signals:
    // A press on a cell of the fixed row (the header), outside the column edges.
    void fixedCellClicked(int row, int column);
    // Enter or Return on the grid (the key is handled normally afterwards), or in a cell being
    // edited once the cell has been committed.
    void returnPressed();
    // The right mouse button (or the menu key) asks for the row menu at `globalPos`.
    void rowMenuRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showFixedRow();

    ArchiveGridModel* m_model;
};

} // namespace korvane
