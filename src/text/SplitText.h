#pragma once

#include <QByteArrayView>
#include <QList>

namespace korvane {

// Splits GBK `text` at every occurrence of `separator` that starts on a character boundary.
// Each separator ends one element, even an empty one; what follows the last separator becomes
// an element only when it is not empty; an empty text gives no element. Many parsers demand
// exact element counts, so this rule decides which records are accepted.
//
// The elements are views into `text`: keep the text alive while they are used.
QList<QByteArrayView> SplitText(QByteArrayView text, QByteArrayView separator);

} // namespace korvane
