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

void splitStepping(const char* data, qsizetype size, QByteArrayView separator, QList<QByteArrayView>& out)
{
    const char first = separator.front();
    const auto sepSize = separator.size();
    qsizetype start = 0;
    qsizetype pos = 0;
    while (pos + sepSize <= size) {
        if (data[pos] == first && std::memcmp(data + pos, separator.data(), size_t(sepSize)) == 0) {
            out.append(QByteArrayView(data + start, pos - start));
            pos += sepSize;
            start = pos;
            continue;
        }
        pos += gbk::charLength(data + pos, size - pos);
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
