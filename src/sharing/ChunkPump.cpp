#include "sharing/ChunkPump.h"

#include <QIODevice>

namespace korvane {

std::optional<QByteArray> NextUploadChunk(QIODevice& file)
{
    if (file.atEnd())
        return std::nullopt;
    return file.read(kUploadChunkSize);
}

} // namespace korvane
