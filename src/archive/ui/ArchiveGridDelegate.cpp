#include "archive/ui/ArchiveGridDelegate.h"

#include "archive/ui/ArchiveTextValidator.h"

#include <QLineEdit>

namespace korvane {

QWidget* ArchiveGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    Q_UNUSED(option);
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
    editor->setValidator(new ArchiveTextValidator(editor));
    return editor;
}

} // namespace korvane
