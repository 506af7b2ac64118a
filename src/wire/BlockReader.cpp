#include "wire/BlockReader.h"

#include "wire/PackedBlock.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <libdeflate.h>
#include <utility>
#include <zlib.h>

namespace korvane {

struct BlockReader::Inflater
{
    z_stream stream{};
    bool ready = false;
    std::array<Bytef, 64 * 1024> scratch{};
    libdeflate_decompressor* whole = libdeflate_alloc_decompressor(); // may be null: then zlib alone

    Inflater() { ready = inflateInit2(&stream, 15) == Z_OK; }
    ~Inflater()
    {
        if (ready)
            inflateEnd(&stream);
        libdeflate_free_decompressor(whole);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

namespace {
constexpr char kMagicBytes[4] = {0x0D, 0x0F, 0x3E, 0x03};
// Room given to a message before its stream has shown that it is really that large, so that a
// header alone does not cost an allocation of its stated size.
constexpr qsizetype kFirstRoom = 256 * 1024;
} // namespace

BlockReader::BlockReader(qsizetype keepLimit) : m_inflater(std::make_unique<Inflater>()), m_keepLimit(keepLimit) {}

BlockReader::~BlockReader() = default;

void BlockReader::clear()
{
    m_buffer.clear();
    m_start = 0;
    m_inBlock = false;
    m_message.clear();
}

QList<ArrivedBlock> BlockReader::feed(QByteArrayView bytes)
{
    QList<ArrivedBlock> blocks;
    m_buffer.append(bytes);
    for (;;) {
        if (!m_inBlock) {
            if (!findMagic() || !beginBlock())
                break;
            if (!m_inBlock) { // an empty message: the header alone
                blocks.append(ArrivedBlock{});
                m_start += kBlockHeaderSize;
                continue;
            }
        }
        const Scan result = scan();
        if (result == Scan::NeedMore)
            break;
        m_inBlock = false;
        if (result == Scan::Malformed) {
            m_message.clear();
            ++m_start; // look for the next magic after this one
            continue;
        }
        ArrivedBlock block{m_stated, {}, kBlockHeaderSize + m_scanned};
        if (m_keep) {
            m_message.truncate(m_produced);
            block.message = std::exchange(m_message, {});
        }
        blocks.append(std::move(block));
        m_start += kBlockHeaderSize + m_scanned;
    }
    compact();
    return blocks;
}

// Moves m_start to the next magic. Keeps up to 3 trailing bytes that may begin one.
bool BlockReader::findMagic()
{
    const QByteArrayView rest = QByteArrayView(m_buffer).sliced(m_start);
    const qsizetype at = rest.indexOf(QByteArrayView(kMagicBytes, 4));
    if (at >= 0) {
        m_start += at;
        return true;
    }
    m_start = qMax(m_start, m_buffer.size() - 3);
    return false;
}

// Reads the header at m_start. Returns false when it is not all there yet. Leaves m_inBlock
// false for an empty message, whose block is the header alone.
bool BlockReader::beginBlock()
{
    if (m_buffer.size() - m_start < kBlockHeaderSize)
        return false;
    const auto stated = qFromLittleEndian<std::uint32_t>(m_buffer.constData() + m_start + 4);
    if (stated == 0)
        return true;
    // Unpack accepts at most 2*stated bytes of output (32-bit, as a signed number) and refuses
    // anything beyond twice the cap, so no longer output can belong to a usable block.
    const auto capacity = static_cast<std::int32_t>(stated * 2u);
    const qsizetype limit = capacity <= 0 ? 0 : qMin<qsizetype>(capacity, 2 * qsizetype(kMaxStatedLength));
    m_stated = stated;
    // Kept only where Unpack would give the output, and within the owner's limit.
    m_keep = limit > 0 && static_cast<std::uint32_t>(capacity) <= 2u * kMaxStatedLength && stated <= m_keepLimit;
    m_message.clear();
    if (m_keep)
        m_message.resize(qMin<qsizetype>(stated, kFirstRoom));
    m_outputLimit = limit;
    m_inputLimit = limit + limit / 1000 + 1024;
    m_scanned = 0;
    m_produced = 0;
    inflateReset(&m_inflater->stream);
    m_inBlock = true;
    return true;
}

BlockReader::Scan BlockReader::scan()
{
    if (!m_inflater->ready || m_outputLimit == 0)
        return Scan::Malformed;
    if (m_scanned == 0 && m_keep && inflateWhole())
        return Scan::Complete;
    z_stream& z = m_inflater->stream;
    const qsizetype streamStart = m_start + kBlockHeaderSize;
    const qsizetype available = m_buffer.size() - streamStart - m_scanned;
    z.next_in = reinterpret_cast<Bytef*>(m_buffer.data() + streamStart + m_scanned);
    z.avail_in = static_cast<uInt>(available);
    while (true) {
        qsizetype room = 0;
        if (m_keep) {
            if (m_produced == m_message.size())
                growMessage();
            room = qMin<qsizetype>(m_message.size() - m_produced, 1 << 30);
            z.next_out = reinterpret_cast<Bytef*>(m_message.data() + m_produced);
        } else {
            room = qsizetype(m_inflater->scratch.size());
            z.next_out = m_inflater->scratch.data();
        }
        z.avail_out = static_cast<uInt>(room);
        const int status = inflate(&z, Z_NO_FLUSH);
        m_produced += room - z.avail_out;
        m_scanned = m_buffer.size() - streamStart - z.avail_in;
        if (m_produced > m_outputLimit || m_scanned > m_inputLimit)
            return Scan::Malformed;
        if (status == Z_STREAM_END)
            return Scan::Complete;
        if (status != Z_OK && status != Z_BUF_ERROR)
            return Scan::Malformed;
        if (z.avail_in == 0 && z.avail_out != 0)
            return Scan::NeedMore;
    }
}

// A kept block whose whole stream is here already (the usual case: a message that arrives in
// one read) is inflated in one call by libdeflate, about twice as fast as zlib's streaming
// inflate. Anything else (a stream still arriving, a damaged one, one that inflates to more
// than its stated length) fails here and goes the streaming way from the start, which decides;
// what is lost is one try over the bytes of the block's first arrival.
bool BlockReader::inflateWhole()
{
    const qsizetype streamStart = m_start + kBlockHeaderSize;
    const qsizetype available = m_buffer.size() - streamStart;
    if (!m_inflater->whole || available <= 0)
        return false;
    // No whole stream of `available` bytes inflates to more than this, so a short block that
    // states a large length costs no large allocation.
    constexpr qsizetype kMaxRatio = 1032;
    const qsizetype room = std::min({qsizetype(m_stated), m_outputLimit, available * kMaxRatio + 1024});
    if (m_message.size() < room)
        m_message.resize(room);
    std::size_t consumed = 0;
    std::size_t produced = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress_ex(m_inflater->whole, m_buffer.constData() + streamStart, std::size_t(available),
                                      m_message.data(), std::size_t(room), &consumed, &produced);
    if (result != LIBDEFLATE_SUCCESS || qsizetype(consumed) > m_inputLimit)
        return false;
    m_scanned = qsizetype(consumed);
    m_produced = qsizetype(produced);
    return true;
}

// Makes room for more output of a kept message: its stated size once the stream has filled the
// first room, then double, up to one byte beyond the output limit (which scan() then refuses).
void BlockReader::growMessage()
{
    const qsizetype size = m_message.size();
    qsizetype next = size < qsizetype(m_stated) ? qsizetype(m_stated) : 2 * size;
    next = qMin(qMax<qsizetype>(next, 1024), m_outputLimit + 1);
    m_message.resize(qMax(next, size + 1));
}

// Drops consumed bytes once they make up most of the buffer, so memory stays bounded by the
// block in progress while appends stay cheap.
void BlockReader::compact()
{
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else if (m_start > 0 && m_start >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
}

} // namespace korvane
