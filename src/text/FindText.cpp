/*
 * Searches GBK text on character boundaries: FindText steps through whole characters from the
 * start, tests each boundary from `from` on with matchesAt, and reports 1-based positions.
 */
#include "text/FindText.h"

#include "text/Gbk.h"

namespace korvane {
namespace {

char foldAscii(char c)
{
    // Only the ASCII capitals A to Z change; every other byte is returned as it is.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `needle` matches `haystack` at byte `pos`, which is a character boundary.
bool matchesAt(QByteArrayView haystack, qsizetype pos, QByteArrayView needle, bool fold)
{
    qsizetype n = 0;
    while (n < needle.size()) {
        if (pos >= haystack.size())
            return false;
        const int hayLength = gbk::charLength(haystack.data() + pos, haystack.size() - pos);
        const int needleLength = gbk::charLength(needle.data() + n, needle.size() - n);
        // A single-byte character never matches half of a double-byte one, so the two lengths must
        // agree.
        if (hayLength != needleLength)
            return false;
        if (hayLength == 1) {
            const char a = haystack[pos];
            const char b = needle[n];
            if (a != b && (!fold || foldAscii(a) != foldAscii(b)))
                return false;
        } else if (haystack[pos] != needle[n] || haystack[pos + 1] != needle[n + 1]) {
            return false;
        }
        pos += hayLength;
        n += needleLength;
    }
    return true;
}

} // namespace

qsizetype FindText(QByteArrayView haystack, QByteArrayView needle, CaseSensitivity sensitivity, qsizetype from)
{
    if (haystack.isEmpty() || from < 1 || from > haystack.size())
        return -1;
    if (needle.isEmpty())
        return from;
    const bool fold = sensitivity == CaseSensitivity::FoldAscii;
    const char first = needle.front();
    const char firstFolded = foldAscii(first);
    // Only a letter needs the folded first-byte test; any other first byte compares exactly.
    const bool firstIsLetter = fold && ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'));

    // Walk the boundaries from the start of the text so that `from` cannot land mid-character.
    qsizetype pos = 0;
    const qsizetype start = from - 1;
    // Beyond `last` the needle no longer fits, so the scan stops there.
    const qsizetype last = haystack.size() - needle.size();
    while (pos <= last) {
        const char c = haystack[pos];
        const bool candidate = firstIsLetter ? foldAscii(c) == firstFolded : c == first;
        if (pos >= start && candidate && matchesAt(haystack, pos, needle, fold))
            return pos + 1;
        pos += gbk::charLength(haystack.data() + pos, haystack.size() - pos);
    }
    return -1;
}

} // namespace korvane
