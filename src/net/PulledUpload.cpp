/*
 * Reads a file in 1000-byte pieces on demand. open resets the counters and reopens the file, and
 * each answerPull sends the next piece. The pull after the last piece closes the file, rereads it
 * whole by path for the digest and sends the end message.
 */
#include "net/PulledUpload.h"

#include "net/Sender.h"
#include "text/DigestText.h"

#include <QIODevice>

namespace korvane {

std::optional<QByteArray> NextUploadChunk(QIODevice& file)
{
    if (file.atEnd())
        return std::nullopt;
    return file.read(kUploadChunkSize);
}

PulledUpload::PulledUpload(QString path, QByteArrayView pieceCode, QByteArrayView doneCode, EndPayload endPayload)
    : m_path(std::move(path)),
      m_pieceCode(pieceCode.toByteArray()),
      m_doneCode(doneCode.toByteArray()),
      m_endPayload(std::move(endPayload)),
      m_file(m_path)
{}

bool PulledUpload::open()
{
    m_ended = false;
    m_sent = 0;
    if (m_file.isOpen())
        m_file.close();
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    return true;
}

PulledUpload::Answer PulledUpload::answerPull(Sender& sender)
{
    if (!m_file.isOpen())
        return Answer::Ignored;
    if (const auto chunk = NextUploadChunk(m_file)) {
        sender.send(m_pieceCode, *chunk);
        // Example: a 2500-byte file answers three pulls with 1000, 1000 and 500 bytes, leaving
        // m_sent at 2500, and answers the fourth pull with the end.
        m_sent += chunk->size();
        return Answer::Piece;
    }
    m_file.close();
    m_ended = true;
    QByteArray content;
    QFile whole(m_path);
    // If the file cannot be reopened, the digest is taken of empty content.
    if (whole.open(QIODevice::ReadOnly))
        content = whole.readAll();
    sender.send(m_doneCode, m_endPayload(DigestText(content)));
    return Answer::End;
}

} // namespace korvane
