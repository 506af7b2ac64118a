#pragma once

#include <QByteArrayView>

namespace korvane {

// Reads a GBK text as an integer: full-width forms of ASCII characters (and the full-width
// blank) are folded to ASCII, leading blanks are skipped, then an optional sign and the decimal
// digits up to the first other character are read. A text without leading digits gives 0.
// Values beyond the range of int are clamped to it.
int TextToInteger(QByteArrayView text);

} // namespace korvane
