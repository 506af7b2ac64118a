#include "archive/ui/ArchiveGridDelegate.h"

#include "archive/ui/ArchiveGridModel.h"
#include "archive/ui/ArchiveTextValidator.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionHeader>

namespace korvane {

void ArchiveGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.data(ArchiveGridModel::HeadingRole).toBool()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    QStyleOptionHeader header;
    header.initFrom(widget);
    header.rect = option.rect;
    header.state = QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_Horizontal;
    header.orientation = Qt::Horizontal;
    header.section = index.column();
    header.text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                option.rect.width() - 8);
    header.textAlignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    header.position = QStyleOptionHeader::Middle;
    // The style may leave its clip and pens on the painter; the cells after this one must not
    // inherit them.
    painter->save();
    style->drawControl(QStyle::CE_Header, &header, painter, widget);
    painter->restore();
}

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
