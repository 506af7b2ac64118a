#pragma once

#include <QByteArray>

#include <optional>

class QIODevice;

namespace korvane {

inline constexpr qint64 kUploadChunkSize = 1000;

// The next piece of a pull-driven upload: up to 1000 bytes, or nothing when the file is at its
// end. The end test comes before the read, so a file whose size is a multiple of 1000 sends no
// empty piece and an empty file ends at the first pull.
std::optional<QByteArray> NextUploadChunk(QIODevice& file);

} // namespace korvane
