#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <cstdint>

namespace korvane {

// The seven fields of one device, in the order of the index reply's columns.
enum class DeviceField : int {
    Id = 0,
    Name,
    Number,
    ComponentsShown,
    ChangesShown,
    ViewPassword,
    QrPage,
};
inline constexpr int kDeviceFieldCount = 7;

// One device as an owning copy of its fields.
struct DeviceEntry
{
    std::array<QByteArray, kDeviceFieldCount> fields;

    const QByteArray& field(DeviceField f) const { return fields[static_cast<int>(f)]; }
    QByteArray& field(DeviceField f) { return fields[static_cast<int>(f)]; }
    const QByteArray& deviceId() const { return field(DeviceField::Id); }
    const QByteArray& deviceName() const { return field(DeviceField::Name); }
    const QByteArray& deviceNumber() const { return field(DeviceField::Number); }
};

// The device index of the last "设名" reply, in reply order, duplicates kept. It keeps the reply
// text and the place of every field in it, so that a large index costs one buffer rather than
// seven small allocations per device. Fields are stored exactly as received.
class DeviceIndex
{
public:
    // Lines separated by "\r\n", fields by "\t"; a line is a device only with exactly seven
    // fields. The text is read up to its first zero byte.
    static DeviceIndex FromReply(QByteArrayView payload);

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // A view of one field. Valid until the index is changed or replaced.
    QByteArrayView field(qsizetype entry, DeviceField f) const;
    DeviceEntry entry(qsizetype entry) const;
    // Replaces one field of an entry (the archive editor writes back what it saved).
    void setField(qsizetype entry, DeviceField f, QByteArrayView value);

    // The first entry whose deviceId equals `id`, or -1.
    qsizetype findById(QByteArrayView id) const;

    // The entries whose number, or else whose name, contains `text` (ASCII letters without
    // regard to case, other characters exactly, never across a character boundary). An empty
    // text matches every entry whose number or name is not empty.
    QList<qsizetype> match(QByteArrayView text) const;

private:
    struct Span
    {
        std::uint32_t offset;
        std::uint32_t length;
    };
    using Entry = std::array<Span, kDeviceFieldCount>;

    QByteArray m_text;
    QList<Entry> m_entries;
};

} // namespace korvane
