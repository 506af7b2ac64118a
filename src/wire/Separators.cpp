/*
 * Joins byte pieces with a separator, reserving the exact total size first so the result is
 * allocated once.
 */
#include "wire/Separators.h"

namespace korvane {

QByteArray Joined(std::initializer_list<QByteArrayView> parts, QByteArrayView separator)
{
    // n parts need n-1 separators; an empty list needs none.
    qsizetype size = parts.size() > 0 ? (qsizetype(parts.size()) - 1) * separator.size() : 0;
    for (QByteArrayView part : parts)
        size += part.size();
    QByteArray out;
    out.reserve(size);
    bool first = true;
    for (QByteArrayView part : parts) {
        if (!first)
            out.append(separator);
        out.append(part);
        first = false;
    }
    return out;
}

} // namespace korvane
