#pragma once

#include <QString>

namespace korvane {

// Texts that come from the server or from another user (names, messages, notices) are shown as
// they are, never read as markup: a "<a href=...>" in a nickname is shown, not followed.

// A tooltip that shows `text` exactly: Qt reads a tooltip as rich text when it looks like markup.
QString PlainToolTip(const QString& text);

// A menu or button caption that shows `text` exactly: "&" marks a shortcut in captions, so every
// "&" is doubled.
QString PlainCaption(const QString& text);

} // namespace korvane
