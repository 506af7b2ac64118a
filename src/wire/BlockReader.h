#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <memory>

namespace korvane {

// Cuts a received byte stream into whole packed blocks, each ending where its zlib stream
// ends, so that a block split over two arrivals, or two blocks in one arrival, lose no message.
// Bytes that cannot be a block (no magic, a damaged stream, more output than the stated length
// allows) are dropped up to the next magic, without losing the blocks that follow.
//
// The stream is inflated incrementally as bytes arrive, so a large block that arrives in many
// pieces costs work proportional to its size, not to the number of pieces.
class BlockReader
{
public:
    BlockReader();
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // Takes the bytes of one arrival; returns the blocks completed by them, in order.
    QList<QByteArray> feed(QByteArrayView bytes);

    // Bytes held that do not yet form a whole block.
    qsizetype pending() const { return m_buffer.size() - m_start; }

    // Forgets everything held (for a new connection).
    void clear();

private:
    enum class Scan {
        NeedMore,
        Complete,
        Malformed
    };

    bool findMagic();
    bool beginBlock();
    Scan scan();
    void compact();

    struct Inflater;
    std::unique_ptr<Inflater> m_inflater;
    QByteArray m_buffer;
    qsizetype m_start = 0;    // first byte of the block being read
    bool m_inBlock = false;   // the header at m_start has been read and the stream is being scanned
    qsizetype m_scanned = 0;  // stream bytes after the header fed to the inflater so far
    qsizetype m_produced = 0; // bytes the stream has inflated to so far
    qsizetype m_outputLimit = 0;
    qsizetype m_inputLimit = 0;
};

} // namespace korvane
