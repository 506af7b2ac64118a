#include "base/DeviceIndex.h"

#include "text/FindText.h"
#include "text/PayloadText.h"
#include "text/SplitText.h"
#include "wire/Separators.h"

namespace korvane {

DeviceIndex DeviceIndex::FromReply(QByteArrayView payload)
{
    DeviceIndex index;
    const QByteArrayView text = PayloadText(payload);
    index.m_text = text.toByteArray();
    const char* base = index.m_text.constData();
    const QList<QByteArrayView> lines = SplitText(index.m_text, separator::kLine);
    index.m_entries.reserve(lines.size());
    for (QByteArrayView line : lines) {
        const QList<QByteArrayView> fields = SplitText(line, separator::kColumn);
        if (fields.size() != kDeviceFieldCount)
            continue;
        Entry entry;
        for (int f = 0; f < kDeviceFieldCount; ++f)
            entry[f] = {std::uint32_t(fields[f].data() - base), std::uint32_t(fields[f].size())};
        index.m_entries.append(entry);
    }
    return index;
}

QByteArrayView DeviceIndex::field(qsizetype entry, DeviceField f) const
{
    const Span span = m_entries[entry][static_cast<int>(f)];
    return QByteArrayView(m_text.constData() + span.offset, span.length);
}

DeviceEntry DeviceIndex::entry(qsizetype entry) const
{
    DeviceEntry out;
    for (int f = 0; f < kDeviceFieldCount; ++f)
        out.fields[f] = field(entry, DeviceField(f)).toByteArray();
    return out;
}

void DeviceIndex::setField(qsizetype entry, DeviceField f, QByteArrayView value)
{
    // The new value goes to the end of the text; the old bytes stay unused.
    const auto offset = std::uint32_t(m_text.size());
    m_text.append(value);
    m_entries[entry][static_cast<int>(f)] = {offset, std::uint32_t(value.size())};
}

qsizetype DeviceIndex::findById(QByteArrayView id) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (field(i, DeviceField::Id) == id)
            return i;
    }
    return -1;
}

QList<qsizetype> DeviceIndex::match(QByteArrayView text) const
{
    QList<qsizetype> rows;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (FindText(field(i, DeviceField::Number), text, CaseSensitivity::FoldAscii) > 0
            || FindText(field(i, DeviceField::Name), text, CaseSensitivity::FoldAscii) > 0)
            rows.append(i);
    }
    return rows;
}

} // namespace korvane
