#include "text/TextToInteger.h"

#include "text/Gbk.h"

#include <climits>

namespace korvane {
namespace {

// The next character of `text` from `pos`, folded to ASCII where it is a full-width form
// (GBK A3 A1..A3 FE are U+FF01..U+FF5E, A1 A1 is the full-width blank). Returns 0 for any other
// double-byte character, and advances `pos` past the character.
char nextFolded(QByteArrayView text, qsizetype& pos)
{
    const char* p = text.data() + pos;
    const int length = gbk::charLength(p, text.size() - pos);
    pos += length;
    if (length == 1)
        return *p;
    const auto lead = static_cast<unsigned char>(p[0]);
    const auto trail = static_cast<unsigned char>(p[1]);
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE)
        return static_cast<char>(trail - 0xA1 + 0x21);
    if (lead == 0xA1 && trail == 0xA1)
        return ' ';
    return 0;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

int TextToInteger(QByteArrayView text)
{
    qsizetype pos = 0;
    char c = 0;
    do {
        if (pos >= text.size())
            return 0;
        c = nextFolded(text, pos);
    } while (isBlank(c));

    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        if (pos >= text.size())
            return 0;
        c = nextFolded(text, pos);
    }

    long long value = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    while (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        if (value > limit)
            value = limit;
        if (pos >= text.size())
            break;
        c = nextFolded(text, pos);
    }
    return static_cast<int>(negative ? -value : value);
}

} // namespace korvane
