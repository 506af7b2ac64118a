#pragma once

#include <QStyledItemDelegate>

namespace korvane {

// Edits a cell in a one-line box that keeps the archive text's separators out.
class ArchiveGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace korvane
