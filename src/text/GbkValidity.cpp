/*
 * Checks by walking characters with charLength and refusing any single-byte character at 0x80 or
 * above.
 */
#include "text/GbkValidity.h"

#include "text/Gbk.h"

namespace korvane::gbk {

bool IsWholeText(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = charLength(bytes.data() + i, bytes.size() - i);
        if (length == 1 && static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
        i += length;
    }
    return true;
}

} // namespace korvane::gbk
