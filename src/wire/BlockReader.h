#pragma once

#include "wire/PackedBlock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>
#include <memory>

namespace korvane {

// One whole block cut from the stream: the length its header states and the message it
// inflated to (what Unpack would give for the block, so nobody inflates it a second time).
struct ArrivedBlock
{
    std::uint32_t statedLength = 0;
    QByteArray message;
    qsizetype wireSize = kBlockHeaderSize; // the block's bytes on the wire
};

// Cuts a received byte stream into whole packed blocks, each ending where its zlib stream
// ends, so that a block split over two arrivals, or two blocks in one arrival, lose no message.
// Bytes that cannot be a block (no magic, a damaged stream, more output than the stated length
// allows) are dropped up to the next magic, without losing the blocks that follow.
//
// The stream is inflated incrementally as bytes arrive, so a large block that arrives in many
// pieces costs work proportional to its size, not to the number of pieces; a block that is
// whole in its first arrival is inflated in one call instead. Blocks stating
// more than `keepLimit` bytes are still cut out of the stream, but their output is not kept:
// they arrive with an empty message, for the owner to refuse by their stated length.
class BlockReader
{
public:
    explicit BlockReader(qsizetype keepLimit = kDefaultKeepLimit);
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    static constexpr qsizetype kDefaultKeepLimit = kMaxStatedLength;

    // Takes the bytes of one arrival; returns the blocks completed by them, in order.
    QList<ArrivedBlock> feed(QByteArrayView bytes);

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
    bool inflateWhole();
    void growMessage();
    void compact();

    struct Inflater;
    std::unique_ptr<Inflater> m_inflater;
    const qsizetype m_keepLimit;
    std::uint32_t m_stated = 0;
    bool m_keep = false;  // the output of the block being read is its message
    QByteArray m_message; // that output so far (its size is the room allocated)
    QByteArray m_buffer;
    qsizetype m_start = 0;    // first byte of the block being read
    bool m_inBlock = false;   // the header at m_start has been read and the stream is being scanned
    qsizetype m_scanned = 0;  // stream bytes after the header fed to the inflater so far
    qsizetype m_produced = 0; // bytes the stream has inflated to so far
    qsizetype m_outputLimit = 0;
    qsizetype m_inputLimit = 0;
};

} // namespace korvane
