#include "text/SplitText.h"

#include "text/Gbk.h"

#include <cstring>

namespace korvane {
namespace {

// A separator whose first byte is below 0x40 can never be the trail byte of a double-byte
// character, and such a byte always starts a character. memchr may then find candidates
// directly, which is several times faster than stepping character by character.
void splitAsciiAnchored(const char* data, qsizetype size, QByteArrayView separator, QList<QByteArrayView>& out)
{
    const char first = separator.front();
    const auto sepSize = separator.size();
    qsizetype start = 0;
    qsizetype pos = 0;
    while (pos + sepSize <= size) {
        const void* hit = std::memchr(data + pos, first, size_t(size - sepSize + 1 - pos));
        if (!hit)
            break;
        pos = static_cast<const char*>(hit) - data;
        if (std::memcmp(data + pos, separator.data(), size_t(sepSize)) == 0) {
            out.append(QByteArrayView(data + start, pos - start));
            pos += sepSize;
            start = pos;
        } else {
            ++pos;
        }
    }
    if (start < size)
        out.append(QByteArrayView(data + start, size - start));
}

// A separator that starts with a possible trail byte must be found on a character boundary.
// memchr finds the candidates; whether one starts a character is decided by stepping from the
// nearest position known to be a boundary: the scan position itself, or the byte after the
// last byte below 0x40 (such a byte always stands alone). Each byte is stepped over at most
// twice, so the cost stays linear, and texts with tabs, digits or line ends every few
// characters cost little more than the memchr.
void splitStepping(const char* data, qsizetype size, QByteArrayView separator, QList<QByteArrayView>& out)
{
    const char first = separator.front();
    const auto sepSize = separator.size();
    qsizetype start = 0;
    qsizetype pos = 0; // always on a character boundary
    while (pos + sepSize <= size) {
        const void* hit = std::memchr(data + pos, first, size_t(size - sepSize + 1 - pos));
        if (!hit)
            break;
        const qsizetype candidate = static_cast<const char*>(hit) - data;
        qsizetype boundary = candidate;
        while (boundary > pos && static_cast<unsigned char>(data[boundary - 1]) >= 0x40)
            --boundary;
        while (boundary < candidate)
            boundary += gbk::charLength(data + boundary, size - boundary);
        if (boundary > candidate) {
            pos = boundary; // the candidate was the second byte of a character
            continue;
        }
        if (std::memcmp(data + candidate, separator.data(), size_t(sepSize)) == 0) {
            out.append(QByteArrayView(data + start, candidate - start));
            pos = start = candidate + sepSize;
        } else {
            pos = candidate + gbk::charLength(data + candidate, size - candidate);
        }
    }
    if (start < size)
        out.append(QByteArrayView(data + start, size - start));
}

} // namespace

QList<QByteArrayView> SplitText(QByteArrayView text, QByteArrayView separator)
{
    QList<QByteArrayView> out;
    if (text.isEmpty())
        return out;
    if (separator.isEmpty()) {
        out.append(text);
        return out;
    }
    if (static_cast<unsigned char>(separator.front()) < 0x40)
        splitAsciiAnchored(text.data(), text.size(), separator, out);
    else
        splitStepping(text.data(), text.size(), separator, out);
    return out;
}

} // namespace korvane
