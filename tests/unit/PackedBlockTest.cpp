/*
 * Checks the block format that Pack writes and that Unpack and SplitArrival read: an 8-byte header
 * holding a little-endian magic and a little-endian stated length, followed by a zlib stream.
 * Fixture files compare against blocks made with zlib itself. The local helpers build headers and
 * streams by hand, so Unpack's length handling, magic check and damage handling can be tested one
 * case at a time. SplitArrival is checked to split an unpacked message into a code and its
 * payload.
 */
#include "wire/PackedBlock.h"

#include "TestText.h"

#include <QtEndian>

#include <zlib.h>

#include <gtest/gtest.h>

using korvane::Pack;
using korvane::SplitArrival;
using korvane::Unpack;

namespace {

// Eight bytes: the magic and then the length, both written little-endian like the block header.
QByteArray header(std::uint32_t magic, std::uint32_t length)
{
    QByteArray h(8, Qt::Uninitialized);
    qToLittleEndian(magic, h.data());
    qToLittleEndian(length, h.data() + 4);
    return h;
}

// Compresses at level 6 into a buffer of compressBound's size, then cuts it to the length
// compress2 wrote back.
QByteArray zlibStream(const QByteArray& bytes)
{
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
              uLong(bytes.size()), 6);
    out.truncate(qsizetype(size));
    return out;
}

// zlib's own inflate of a whole stream, as any peer would read it.
QByteArray zlibInflate(QByteArrayView stream, qsizetype size)
{
    // size is the expected output length, and uncompress2 writes the real length back into
    // outSize; on failure a marker text is returned, so the comparison fails visibly.
    QByteArray out(size, Qt::Uninitialized);
    uLongf outSize = uLongf(size);
    uLong inSize = uLong(stream.size());
    if (uncompress2(reinterpret_cast<Bytef*>(out.data()), &outSize, reinterpret_cast<const Bytef*>(stream.data()),
                    &inSize)
        != Z_OK)
        return "<not a zlib stream>";
    out.truncate(qsizetype(outSize));
    return out;
}

class PackedBlockFixtures : public testing::TestWithParam<const char*>
{};

// The fixtures were made by tests/data/make_blocks.py with Python's zlib: Unpack reads them, and
// what Pack makes (other compressed bytes than zlib's) is a block zlib itself reads back.
TEST_P(PackedBlockFixtures, UnpackReadsZlibBlocksAndZlibReadsWhatPackMakes)
{
    const QString name = QString::fromLatin1(GetParam());
    const QByteArray message = readFixture(QStringLiteral("blocks/") + name + QStringLiteral(".msg"));
    const QByteArray block = readFixture(QStringLiteral("blocks/") + name + QStringLiteral(".block"));
    ASSERT_FALSE(block.isEmpty());
    EXPECT_EQ(Unpack(block), message);

    const QByteArray packed = Pack(message);
    // Bytes 8 and 9 are the zlib stream header 78 9c, so Pack writes a zlib-wrapped stream and not
    // raw deflate.
    EXPECT_EQ(packed.first(8), block.first(8)); // magic and stated length
    EXPECT_EQ(packed.sliced(8, 2).toHex(), "789c");
    EXPECT_EQ(zlibInflate(packed.sliced(8), message.size()), message);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PackedBlockFixtures,
                         testing::Values("version", "login", "index", "bytes1000", "text64k"));

TEST(Pack, VersionMessageHasTheDocumentedBytes)
{
    const QByteArray block = Pack(g(u"版本"));
    // 0d 0f 3e 03 is the magic read little-endian, and 04 00 00 00 is a stated length of 4: the
    // two-character message is four bytes, as the Unpack result shows.
    EXPECT_EQ(block.first(8).toHex(' '), "0d 0f 3e 03 04 00 00 00");
    EXPECT_EQ(block.sliced(8, 2).toHex(), "789c");
    EXPECT_EQ(Unpack(block), QByteArray("\xB0\xE6\xB1\xBE", 4));
}

TEST(Pack, EmptyMessageIsTheHeaderAlone)
{
    // An empty message gets no zlib stream after the header.
    EXPECT_EQ(Pack(""), header(korvane::kBlockMagic, 0));
    EXPECT_EQ(Unpack(Pack("")), ""); // length 0 does not unpack
}

TEST(Unpack, OutputIsNotComparedWithTheStatedLength)
{
    const QByteArray twelve = "twelve bytes";
    // These cases show the output room is twice the stated length: a stated 10 or 6 lets twelve
    // bytes through, while a stated 5 gives room for ten, so ten bytes pass and twelve do not.
    EXPECT_EQ(Unpack(header(korvane::kBlockMagic, 10) + zlibStream(twelve)), twelve);
    // Exactly twice the stated length still fits; one byte more does not.
    EXPECT_EQ(Unpack(header(korvane::kBlockMagic, 6) + zlibStream(twelve)), twelve);
    EXPECT_EQ(Unpack(header(korvane::kBlockMagic, 5) + zlibStream("ten bytes!")), "ten bytes!");
    EXPECT_EQ(Unpack(header(korvane::kBlockMagic, 5) + zlibStream(twelve)), "");
}

TEST(Unpack, RefusesBadBlocks)
{
    const QByteArray stream = zlibStream("hello");
    const QByteArray good = header(korvane::kBlockMagic, 5) + stream;
    EXPECT_EQ(Unpack(good), "hello");
    EXPECT_EQ(Unpack("abc"), "");                                             // too short
    EXPECT_EQ(Unpack(header(0x033E0F0E, 5) + stream), "");                    // wrong magic
    EXPECT_EQ(Unpack(header(korvane::kBlockMagic, 0) + stream), "");          // 2N == 0
    EXPECT_EQ(Unpack(header(korvane::kBlockMagic, 0x40000000) + stream), ""); // 2N negative
    // The largest positive stated length is refused as well.
    EXPECT_EQ(Unpack(header(korvane::kBlockMagic, 0x7FFFFFFF) + stream), "");
    EXPECT_EQ(Unpack(good.first(good.size() - 3)), ""); // cut short
    QByteArray damaged = good;
    // Byte 10 is the first byte after the zlib header, inside the compressed data; flipping its
    // bits must make Unpack return empty.
    damaged[10] = char(damaged[10] ^ 0x55);
    EXPECT_EQ(Unpack(damaged), "");
}

TEST(Unpack, StatedLengthAboveTheCapIsRefusedWithoutAllocating)
{
    const QByteArray stream = zlibStream("hello");
    // A stated length exactly at the cap is accepted; one above it is refused.
    EXPECT_EQ(Unpack(header(korvane::kBlockMagic, korvane::kMaxStatedLength) + stream), "hello");
    EXPECT_EQ(Unpack(header(korvane::kBlockMagic, korvane::kMaxStatedLength + 1) + stream), "");
    // 2N wraps to a small positive number in 32 bits: honoured as that small capacity.
    EXPECT_EQ(Unpack(header(korvane::kBlockMagic, 0x80000003) + stream), "hello");
    // Worked: 0x80000003 doubled is 0x100000006, which wraps to 6 and holds "hello"; 0x80000002
    // doubled wraps to 4, too small for five bytes.
    EXPECT_EQ(Unpack(header(korvane::kBlockMagic, 0x80000002) + stream), "");
}

TEST(Unpack, IgnoresBytesAfterTheStream)
{
    // Unpack stops at the end of the first zlib stream, so a following block or junk is not part
    // of the result.
    const QByteArray first = Pack(g(u"登录") + "a");
    const QByteArray second = Pack(g(u"提示") + "b");
    EXPECT_EQ(Unpack(first + second), g(u"登录") + "a");
    EXPECT_EQ(Unpack(first + "garbage"), g(u"登录") + "a");
}

TEST(SplitArrival, SplitsCodeAndPayload)
{
    // The code is the first four bytes of the unpacked message, here two GBK characters, and the
    // rest, digits included, is payload; "ab" is shorter and is the whole code.
    korvane::Message m = SplitArrival(Pack(g(u"提示") + "64" + g(u"请检查")));
    EXPECT_EQ(m.code, g(u"提示"));
    EXPECT_EQ(m.payload, "64" + g(u"请检查"));

    m = SplitArrival(Pack(g(u"版本")));
    EXPECT_EQ(m.code, g(u"版本"));
    EXPECT_EQ(m.payload, "");

    m = SplitArrival(Pack("ab"));
    EXPECT_EQ(m.code, "ab");
    EXPECT_EQ(m.payload, "");

    // Three bytes are shorter than a header, so nothing unpacks and both parts are empty.
    m = SplitArrival("\x0d\x0f\x3e");
    EXPECT_TRUE(m.code.isEmpty());
    EXPECT_TRUE(m.payload.isEmpty());
}

} // namespace
