#include "widgets/PlainText.h"

namespace korvane {

QString PlainToolTip(const QString& text)
{
    if (text.isEmpty())
        return text;
    // As rich text whose content is escaped: nothing in it is markup, and blanks are kept.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString PlainCaption(const QString& text)
{
    QString caption = text;
    caption.replace(u'&', QStringLiteral("&&"));
    return caption;
}

} // namespace korvane
