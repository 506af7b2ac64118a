#pragma once

#include <QStyledItemDelegate>

#include <memory>

namespace korvane {

// Draws the cells of an archive grid and edits a cell in a one-line box that keeps the archive
// text's separators out.
//
// A cell of an ArchiveGridModel has only a text and an alignment, so it is drawn here as the
// style's item view item would draw it, with one text layout where the default lays the text
// out two or three times. Laid out texts are kept (a few hundred, until the model is reset), so
// that a name repeated down a column, or a cell painted again, is not shaped again. Anything
// else (another model, a style that draws items its own way, several lines, a cell being
// edited) is left to QStyledItemDelegate.
class ArchiveGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ArchiveGridDelegate(QObject* parent = nullptr);
    ~ArchiveGridDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    class TextLayouts;
    std::unique_ptr<TextLayouts> m_layouts;
};

} // namespace korvane
