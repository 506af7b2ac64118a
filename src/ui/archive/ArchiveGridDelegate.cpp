#include "ui/archive/ArchiveGridDelegate.h"

#include "ui/archive/ArchiveGridModel.h"
#include "ui/archive/ArchiveTextValidator.h"

#include <QApplication>
#include <QCache>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTextLayout>

#include <cstring>
#include <optional>

namespace korvane {

namespace {

// Styles whose item view items are drawn by QCommonStyle (background and focus frame through
// the style's primitives, the text with the layout that paint() repeats) and whose drawing the
// tests compare with the default. Other styles, and style sheets, keep the default drawing.
bool DrawsItemsLikeCommonStyle(const QStyle* style)
{
    const char* name = style->metaObject()->className();
    return std::strcmp(name, "QFusionStyle") == 0 || std::strcmp(name, "QWindowsStyle") == 0;
}

// Whether the style's item panel (PE_PanelItemViewItem) can draw anything in a cell of the grid
// model, which serves no background brush. Fusion leaves the panel to QCommonStyle, which then
// fills only a selected cell; asking it anyway costs a round of palette colour arithmetic.
bool PanelMayDraw(const QStyle* style, const QStyleOptionViewItem& option)
{
    return (option.state & QStyle::State_Selected)
           || std::strcmp(style->metaObject()->className(), "QFusionStyle") != 0;
}

// A text of spaces alone draws no pixels unless the font draws lines along it.
bool DrawsNothing(const QString& text, const QFont& font)
{
    if (font.underline() || font.overline() || font.strikeOut())
        return false;
    for (const QChar c : text) {
        if (c != u' ')
            return false;
    }
    return true;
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
    const ShownText& shown(const QAbstractItemModel* model, const QFont& font, const TextKey& key)
    {
        watch(model, font);
        if (const ShownText* known = m_shown.object(key))
            return *known;

        auto* shown = new ShownText;
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(key.direction);
        textOption.setAlignment(QStyle::visualAlignment(key.direction, key.alignment));
        shown->layout.setFont(font);
        shown->layout.setText(key.text);
        const QTextLine line = LayOutLine(shown->layout, textOption, key.width);
        shown->size = shown->layout.boundingRect().size().toSize();
        if (line.naturalTextWidth() > key.width) {
            // Too wide: the text cut at the same place as the default cuts it, with "…".
            shown->layout.setText(QFontMetrics(font).elidedText(key.text, key.elideMode, key.width));
            LayOutLine(shown->layout, textOption, key.width);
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
    Qt::Alignment alignment = option.displayAlignment;
    if (const QVariant value = index.data(Qt::TextAlignmentRole); value.isValid() && !value.isNull())
        alignment = Qt::Alignment(value.toInt());

    // The option as QStyledItemDelegate::initStyleOption fills it, for the style's own drawing
    // of the panel and the focus frame; most cells need neither.
    const bool panel = PanelMayDraw(style, option);
    const bool focus = option.state & QStyle::State_HasFocus;
    std::optional<QStyleOptionViewItem> styled;
    if (panel || focus) {
        styled.emplace(option);
        styled->index = index;
        styled->displayAlignment = alignment;
        if (display.isValid() && !display.isNull()) {
            styled->features |= QStyleOptionViewItem::HasDisplay;
            styled->text = text;
        }
        styled->backgroundBrush = QBrush();
        styled->styleObject = nullptr;
    }

    const bool showText = !text.isEmpty() && !DrawsNothing(text, option.font);
    if (!panel && !focus && !showText)
        return;

    painter->save();
    painter->setClipRect(option.rect);
    if (panel)
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &*styled, painter, widget);

    if (showText) {
        QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(option.palette.color(group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                            : QPalette::Text));

        // The text stands in the whole cell less the focus frame's margin on either side, on
        // one line, placed by the alignment within that width and centred as its line's box.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
        const TextKey key{text, textRect.width(), alignment, option.direction, option.textElideMode};
        const ShownText& shown = m_layouts->shown(index.model(), option.font, key);
        const QRect box = QStyle::alignedRect(Qt::LayoutDirectionAuto, alignment, shown.size, textRect);
        shown.layout.draw(painter, QPointF(textRect.x(), box.top()));
    }

    if (focus) {
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(*styled);
        frame.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &*styled, widget);
        frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup group =
            (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        frame.backgroundColor = option.palette.color(
            group, (option.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, widget);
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
