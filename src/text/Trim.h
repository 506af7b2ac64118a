#pragma once

#include <QByteArrayView>

namespace korvane {

// Removes leading and trailing blanks from a GBK text: the ASCII blank and the full-width
// blank (GBK A1 A1). Returns a view into `text`.
QByteArrayView Trim(QByteArrayView text);

} // namespace korvane
