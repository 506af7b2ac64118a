#include "text/Trim.h"

#include "text/Gbk.h"

namespace korvane {

QByteArrayView Trim(QByteArrayView text)
{
    // A forward scan finds the end of the last non-blank character; a backward scan could not
    // tell a full-width blank from the tail of another double-byte character.
    qsizetype begin = -1;
    qsizetype end = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const int length = gbk::charLength(text.data() + pos, text.size() - pos);
        const bool blank = length == 1 ? text[pos] == ' '
                                       : (static_cast<unsigned char>(text[pos]) == 0xA1
                                          && static_cast<unsigned char>(text[pos + 1]) == 0xA1);
        if (!blank) {
            if (begin < 0)
                begin = pos;
            end = pos + length;
        }
        pos += length;
    }
    if (begin < 0)
        return text.first(0);
    return text.sliced(begin, end - begin);
}

} // namespace korvane
