#include "archive/ui/ArchiveGridDelegate.h"

#include "archive/ui/ArchiveGridModel.h"
#include "archive/ui/ArchiveTextValidator.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cstring>

namespace korvane {

namespace {

// Styles whose item view items are drawn by QCommonStyle: background and focus frame through
// the style's primitives, the text with the layout that paint() repeats. Other styles (and
// style sheets) draw items their own way and keep the default drawing.
bool DrawsItemsLikeCommonStyle(const QStyle* style)
{
    const char* name = style->metaObject()->className();
    return std::strcmp(name, "QFusionStyle") == 0 || std::strcmp(name, "QWindowsStyle") == 0
           || std::strcmp(name, "QWindowsVistaStyle") == 0;
}

// Characters that the default drawing turns into line breaks or handles in its elision.
bool NeedsDefaultDrawing(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x9c || u == QChar::LineSeparator || u == QChar::ParagraphSeparator)
            return true;
    }
    return false;
}

} // namespace

void ArchiveGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The grid model serves a text and an alignment and nothing else (no font, colour, icon,
    // check state or background), so these two roles are all the option needs.
    const bool gridCell = qobject_cast<const ArchiveGridModel*>(index.model()) != nullptr;
    if (!gridCell || !DrawsItemsLikeCommonStyle(style) || (option.features & QStyleOptionViewItem::WrapText)
        || (option.state & QStyle::State_Editing)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QVariant display = index.data(Qt::DisplayRole);
    const QString text = display.toString();
    if (NeedsDefaultDrawing(text)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    // The option as QStyledItemDelegate::initStyleOption would fill it for such a cell.
    QStyleOptionViewItem opt = option;
    opt.index = index;
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    if (alignment.isValid() && !alignment.isNull())
        opt.displayAlignment = Qt::Alignment(alignment.toInt());
    if (display.isValid() && !display.isNull()) {
        opt.features |= QStyleOptionViewItem::HasDisplay;
        opt.text = text;
    }
    opt.backgroundBrush = QBrush();
    opt.styleObject = nullptr;

    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    if (!opt.text.isEmpty()) {
        QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                     : QPalette::Text));

        // The text stands in the whole cell less the focus frame's margin on either side, on
        // one line, placed by the alignment within that width and centred as its line's box.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));

        QTextLayout layout(opt.text, opt.font);
        layout.setTextOption(textOption);
        // Keeps the glyphs that the layout shaped for drawing, which would shape them again.
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(textRect.width());
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        const QRect box = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                              layout.boundingRect().size().toSize(), textRect);
        const QPointF position(textRect.x(), box.top());

        if (line.naturalTextWidth() <= textRect.width()) {
            layout.draw(painter, position);
        } else {
            // Too wide: the text cut at the same place, with "…", laid out once more.
            const QString elided = QFontMetrics(opt.font).elidedText(opt.text, opt.textElideMode, textRect.width());
            QTextLayout elidedLayout(elided, opt.font);
            elidedLayout.setTextOption(textOption);
            elidedLayout.beginLayout();
            QTextLine elidedLine = elidedLayout.createLine();
            elidedLine.setLineWidth(textRect.width());
            elidedLine.setPosition(QPointF(0, 0));
            elidedLayout.endLayout();
            elidedLayout.draw(painter, position);
        }
    }

    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor =
            opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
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
