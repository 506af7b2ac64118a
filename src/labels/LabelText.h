#pragma once

#include <QByteArray>

#include <optional>

namespace korvane {

class CellGrid;

// The four lines of a device's label, joined by "\r\n", from the values (column 1) of its
// archive record: "设备名称：" + field 0, "设备编号：" + field 1, "负责人：" + field 13 and
// "投入时间：" + field 7. None when the record has fewer than 14 fields or no value column:
// such a device gets no label.
std::optional<QByteArray> LabelText(const CellGrid& record);

// The same from a device's archive file as it is cached: its record as the archive editor
// would load it.
std::optional<QByteArray> LabelTextOfArchive(const QByteArray& archiveFile);

} // namespace korvane
