#include "base/DeviceIndex.h"

#include "text/FindText.h"
#include "text/PayloadText.h"

#include <cstring>

namespace korvane {
namespace {

// The end of the line that starts at or before `from`: its "\r\n", or the end of the text.
const char* LineEnd(const char* from, const char* end)
{
    while (const void* hit = std::memchr(from, '\r', size_t(end - from))) {
        const char* cr = static_cast<const char*>(hit);
        if (cr + 1 < end && cr[1] == '\n')
            return cr;
        from = cr + 1;
    }
    return end;
}

// Whether a line splits into exactly seven fields at its tabs. A tab ends the field before it,
// and what follows the last tab is a field only when it is not empty, so a line of six tabs
// must not end with one, and a line of seven must.
bool HasSevenFields(const char* line, const char* end)
{
    if (line == end)
        return false;
    int tabs = 0;
    for (const char* p = line; p < end && tabs <= kDeviceFieldCount; ++p)
        tabs += *p == '\t';
    const bool endsWithTab = end[-1] == '\t';
    return endsWithTab ? tabs == kDeviceFieldCount : tabs == kDeviceFieldCount - 1;
}

// The end of the field that starts at `p`: its tab, its line's "\r\n", or the end of the text.
const char* FieldEnd(const char* p, const char* end)
{
    while (p < end && *p != '\t' && !(*p == '\r' && p + 1 < end && p[1] == '\n'))
        ++p;
    return p;
}

} // namespace

DeviceIndex DeviceIndex::FromReply(QByteArrayView payload)
{
    DeviceIndex index;
    index.m_text = PayloadText(payload).toByteArray();
    const char* const begin = index.m_text.constData();
    const char* const end = begin + index.m_text.size();
    // Offsets with the edit mark's bit set cannot be kept; a reply is far smaller (the block
    // reader refuses messages above 64 MB).
    const char* const last = begin + qMin<qsizetype>(index.m_text.size(), kEdited);
    for (const char* line = begin; line < last;) {
        const char* const lineEnd = LineEnd(line, end);
        if (HasSevenFields(line, lineEnd))
            index.m_lines.append(std::uint32_t(line - begin));
        if (lineEnd == end)
            break;
        line = lineEnd + 2;
    }
    index.m_lines.squeeze();
    return index;
}

void DeviceIndex::leadingFields(qsizetype entry, QByteArrayView* fields, int count) const
{
    const std::uint32_t at = m_lines[entry];
    if (at & kEdited) {
        const DeviceEntry& edited = m_edited[at & ~kEdited];
        for (int f = 0; f < count; ++f)
            fields[f] = edited.fields[f];
        return;
    }
    const char* const end = m_text.constData() + m_text.size();
    const char* p = m_text.constData() + at;
    for (int f = 0;;) {
        const char* const fieldEnd = FieldEnd(p, end);
        fields[f] = QByteArrayView(p, fieldEnd - p);
        if (++f == count)
            return;
        p = fieldEnd + 1; // past a tab: every field but a line's last ends at one
    }
}

QByteArrayView DeviceIndex::field(qsizetype entry, DeviceField f) const
{
    std::array<QByteArrayView, kDeviceFieldCount> fields;
    leadingFields(entry, fields.data(), static_cast<int>(f) + 1);
    return fields[static_cast<int>(f)];
}

DeviceEntry DeviceIndex::entry(qsizetype entry) const
{
    std::array<QByteArrayView, kDeviceFieldCount> fields;
    leadingFields(entry, fields.data(), kDeviceFieldCount);
    DeviceEntry out;
    for (int f = 0; f < kDeviceFieldCount; ++f)
        out.fields[f] = fields[f].toByteArray();
    return out;
}

void DeviceIndex::setField(qsizetype entry, DeviceField f, QByteArrayView value)
{
    std::uint32_t& at = m_lines[entry];
    if (!(at & kEdited)) {
        m_edited.append(this->entry(entry));
        at = kEdited | std::uint32_t(m_edited.size() - 1);
    }
    m_edited[at & ~kEdited].field(f) = value.toByteArray();
}

qsizetype DeviceIndex::findById(QByteArrayView id) const
{
    QByteArrayView entryId;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        leadingFields(i, &entryId, 1);
        if (entryId == id)
            return i;
    }
    return -1;
}

QList<qsizetype> DeviceIndex::match(QByteArrayView text) const
{
    constexpr int kName = static_cast<int>(DeviceField::Name);
    constexpr int kNumber = static_cast<int>(DeviceField::Number);
    QList<qsizetype> rows;
    std::array<QByteArrayView, kNumber + 1> fields;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        leadingFields(i, fields.data(), kNumber + 1);
        if (FindText(fields[kNumber], text, CaseSensitivity::FoldAscii) > 0
            || FindText(fields[kName], text, CaseSensitivity::FoldAscii) > 0)
            rows.append(i);
    }
    return rows;
}

} // namespace korvane
