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
// text once and the offset of each device's line in it; a field is found by stepping over the
// tabs of its line, which are few and close together. A large index thus costs the reply's
// bytes and four more per device. Fields are stored exactly as received.
class DeviceIndex
{
public:
    // Lines separated by "\r\n", fields by "\t"; a line is a device only with exactly seven
    // fields. The text is read up to its first zero byte.
    static DeviceIndex FromReply(QByteArrayView payload);

    qsizetype size() const { return m_lines.size(); }
    bool isEmpty() const { return m_lines.isEmpty(); }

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
    // The first `count` fields of an entry.
    void leadingFields(qsizetype entry, QByteArrayView* fields, int count) const;

    // Marks a line offset as the place of an edited entry in m_edited instead.
    static constexpr std::uint32_t kEdited = 0x8000'0000u;

    QByteArray m_text;
    // Per entry, the offset of its line in m_text, or kEdited | its place in m_edited.
    QList<std::uint32_t> m_lines;
    // The entries that setField changed, whole: a new value may hold any byte, so it is never
    // written into the text, whose tabs and line ends must stay as received.
    QList<DeviceEntry> m_edited;
};

} // namespace korvane
