#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

namespace korvane {

class Sender;

inline constexpr qint64 kUploadChunkSize = 1000;

// The next piece of a pull-driven upload: up to 1000 bytes, or nothing when the file is at its
// end. The end test comes before the read, so a file whose size is a multiple of 1000 sends no
// empty piece and an empty file ends at the first pull.
std::optional<QByteArray> NextUploadChunk(QIODevice& file);

// One file that the server pulls piece by piece (a saved archive, a shared file). Each pull is
// answered with the next piece, and the pull after the last piece with the end message, which
// carries the digest of the whole file read again from its path. The file is held open for
// reading from open() until the end message has been sent.
class PulledUpload
{
public:
    using EndPayload = std::function<QByteArray(const QByteArray& digest)>;

    PulledUpload(QString path, QByteArrayView pieceCode, QByteArrayView doneCode, EndPayload endPayload);

    // Opens the file for reading; false when it cannot be read.
    bool open();
    // Open for reading, and the end not sent yet.
    bool isOpen() const { return m_file.isOpen(); }
    const QString& path() const { return m_path; }
    qint64 size() const { return m_size; }
    qint64 sent() const { return m_sent; }
    bool ended() const { return m_ended; }

    enum class Answer {
        Ignored, // not open (never opened, or the end was sent): nothing sent
        Piece,   // the next piece sent
        End      // the file closed and the end message sent with the digest
    };
    // Answers one pull of the server.
    Answer answerPull(Sender& sender);

private:
    QString m_path;
    QByteArray m_pieceCode;
    QByteArray m_doneCode;
    EndPayload m_endPayload;
    QFile m_file;
    qint64 m_size = 0;
    qint64 m_sent = 0;
    bool m_ended = false;
};

} // namespace korvane
