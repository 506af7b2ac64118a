/*
 * Answers each pull of a pull-driven upload with one piece read from the open file. Once the file
 * is used up, it is released and the end message carries the digest of the whole file, read again
 * from its path.
 */
#include "sharing/ChunkPump.h"

#include "net/Sender.h"
#include "text/DigestText.h"

#include <QFile>
#include <QIODevice>

namespace korvane {

std::optional<QByteArray> NextUploadChunk(QIODevice& file)
{
    if (file.atEnd())
        return std::nullopt;
    return file.read(kUploadChunkSize);
}

PullAnswer AnswerUploadPull(const UploadPull& upload, Sender& sender)
{
    QFileDevice* file = upload.file.get();
    // A missing, closed or write-open file means this upload is not being read, so the pull sends
    // nothing.
    if (!file || !file->isOpen() || !file->isReadable() || file->isWritable())
        return PullAnswer::Ignored;
    if (const auto chunk = NextUploadChunk(*file)) {
        sender.send(upload.pieceCode, *chunk);
        return PullAnswer::Piece;
    }
    // Resetting the caller's pointer closes the file, so any later pull of this upload is Ignored.
    upload.file.reset();
    QByteArray content;
    QFile whole(upload.path);
    if (whole.open(QIODevice::ReadOnly))
        content = whole.readAll();
    sender.send(upload.doneCode, upload.endPayload(DigestText(content)));
    return PullAnswer::End;
}

} // namespace korvane
