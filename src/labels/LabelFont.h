#pragma once

#include <QString>

namespace korvane {

// The font family of the label: "微软雅黑" where it is installed, otherwise a sans-serif font
// that has Chinese characters (asked of fontconfig where the system has it, then of Qt's font
// database), so that the label's Chinese text never shows as boxes. Empty when the system has
// no Chinese font at all.
QString LabelFontFamily();

// A sans-serif family for Simplified Chinese as the system's font configuration chooses it;
// empty where there is no such service or no such font.
QString SystemChineseSansFamily();

} // namespace korvane
