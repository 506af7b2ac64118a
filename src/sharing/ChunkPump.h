#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFileDevice;
class QIODevice;

namespace korvane {

class Sender;

inline constexpr qint64 kUploadChunkSize = 1000;

// The next piece of a pull-driven upload: up to 1000 bytes, or nothing when the file is at its
// end. The end test comes before the read, so a file whose size is a multiple of 1000 sends no
// empty piece and an empty file ends at the first pull.
std::optional<QByteArray> NextUploadChunk(QIODevice& file);

// One pull-driven upload as the pump sees it: the file open for reading, the path it is read
// again from for the digest, the codes of a piece and of the end, and the end payload built
// from the whole file's digest.
struct UploadPull
{
    std::unique_ptr<QFileDevice>& file;
    const QString& path;
    QByteArrayView pieceCode;
    QByteArrayView doneCode;
    std::function<QByteArray(const QByteArray& digest)> endPayload;
};

enum class PullAnswer {
    Ignored, // no file of that upload open for reading: nothing sent
    Piece,   // the next piece sent
    End      // the file closed and the end message sent with the digest
};

// Answers one pull of the server: the next piece of the file, or at its end the end message
// with the digest of the whole file read again from its path. Both uploads (the archive file and
// the shared file) answer their pulls through this.
PullAnswer AnswerUploadPull(const UploadPull& upload, Sender& sender);

} // namespace korvane
