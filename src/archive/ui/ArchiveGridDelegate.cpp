#include "archive/ui/ArchiveGridDelegate.h"

#include "archive/ui/ArchiveGridModel.h"
#include "archive/ui/ArchiveTextValidator.h"

#include <QApplication>
#include <QCache>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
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

// Whether the style's item panel (PE_PanelItemViewItem) can draw anything in this cell. Fusion
// leaves it to QCommonStyle, which fills only a selected cell or one with a background brush;
// the grid model serves no background. Asking the style anyway costs it a round of palette
// colour arithmetic per cell.
bool PanelMayDraw(const QStyle* style, const QStyleOptionViewItem& option)
{
    return (option.state & QStyle::State_Selected) || option.backgroundBrush.style() != Qt::NoBrush
           || std::strcmp(style->metaObject()->className(), "QFusionStyle") != 0;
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

// Lays `text` out on one line of `width` pixels; the glyphs are kept for drawing, which would
// shape them again otherwise. Returns the line.
QTextLine LayOutLine(QTextLayout& layout, const QTextOption& option, int width)
{
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return line;
}

struct TextKey
{
    QString text;
    int width = 0;
    Qt::Alignment alignment;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    Qt::TextElideMode elideMode = Qt::ElideRight;

    bool operator==(const TextKey&) const = default;
};

size_t qHash(const TextKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.width, key.alignment.toInt(), int(key.direction), int(key.elideMode));
}

// A cell text as drawn: its layout (of the elided text when the text is too wide) and the size
// of the full text's layout, which places it in the cell.
struct ShownText
{
    QTextLayout layout;
    QSize size;
};

} // namespace

// The texts laid out for one model in one font, the most recently drawn first. A reset of the
// model (a newly loaded archive) empties it.
class ArchiveGridDelegate::TextLayouts
{
public:
    static constexpr int kKept = 600;

    TextLayouts() : m_shown(kKept) {}
    ~TextLayouts() { QObject::disconnect(m_reset); }

    // The cell text laid out as QCommonStyle lays out an item view item's text.
    const ShownText& shown(const QStyleOptionViewItem& option, const QRect& textRect)
    {
        watch(option.index.model(), option.font);
        TextKey key{option.text, textRect.width(), option.displayAlignment, option.direction, option.textElideMode};
        if (const ShownText* known = m_shown.object(key))
            return *known;

        auto* shown = new ShownText;
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(option.direction);
        textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
        shown->layout.setFont(option.font);
        shown->layout.setText(option.text);
        const QTextLine line = LayOutLine(shown->layout, textOption, textRect.width());
        shown->size = shown->layout.boundingRect().size().toSize();
        if (line.naturalTextWidth() > textRect.width()) {
            // Too wide: the text cut at the same place as the default cuts it, with "…".
            shown->layout.setText(QFontMetrics(option.font).elidedText(option.text, option.textElideMode,
                                                                       textRect.width()));
            LayOutLine(shown->layout, textOption, textRect.width());
        }
        m_shown.insert(key, shown);
        return *shown;
    }

private:
    void watch(const QAbstractItemModel* model, const QFont& font)
    {
        if (model != m_model.get() || !m_model) {
            QObject::disconnect(m_reset);
            m_shown.clear();
            m_model = model;
            m_reset = QObject::connect(model, &QAbstractItemModel::modelReset, model, [this] { m_shown.clear(); });
        }
        if (font != m_font) {
            m_shown.clear();
            m_font = font;
        }
    }

    QCache<TextKey, ShownText> m_shown;
    QPointer<const QAbstractItemModel> m_model;
    QMetaObject::Connection m_reset;
    QFont m_font;
};

ArchiveGridDelegate::ArchiveGridDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_layouts(std::make_unique<TextLayouts>())
{}

ArchiveGridDelegate::~ArchiveGridDelegate() = default;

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
    if (PanelMayDraw(style, opt))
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
        const ShownText& shown = m_layouts->shown(opt, textRect);
        const QRect box = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment, shown.size, textRect);
        shown.layout.draw(painter, QPointF(textRect.x(), box.top()));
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
