#pragma once

#include <QStyledItemDelegate>

namespace korvane {

// Draws the cells of fixed rows as headings and edits the other cells in a one-line box that
// keeps the archive text's separators out.
class ArchiveGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace korvane
