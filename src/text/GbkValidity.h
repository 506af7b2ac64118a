#pragma once

#include <QByteArrayView>

namespace korvane::gbk {

// True when `bytes` is whole GBK text: every byte below 0x80 stands alone, every other byte
// is the lead (0x81..0xFE) of a double-byte character whose trail (0x40..0xFE, not 0x7F)
// follows. A text that ends in half a character, or holds a lone 0x80 or 0xFF, is not: joined
// to the next text it would swallow that text's first byte.
bool IsWholeText(QByteArrayView bytes);

} // namespace korvane::gbk
