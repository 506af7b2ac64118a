#include "net/PackAhead.h"

#include "wire/PackedBlock.h"

#include <gtest/gtest.h>

namespace korvane::server {
namespace {

std::shared_ptr<const QByteArray> Content(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return std::make_shared<const QByteArray>(std::move(bytes));
}

TEST(PackAhead, PacksTheCodeAndThePieceAsOneMessage)
{
    PackAhead ahead(1 << 20, 2);
    const auto content = Content(5000);
    PackedAhead packed = ahead.start("CODE", content, 1000, 3000);
    ASSERT_TRUE(packed.block.valid());
    EXPECT_EQ(packed.offset, 1000);
    EXPECT_EQ(packed.length, 3000);
    EXPECT_EQ(Unpack(packed.block.get()), "CODE" + content->mid(1000, 3000));
}

// Pieces that wait for their request count against the budget until they are dropped, taken
// or not; a piece that does not fit is left to be packed when it is asked for.
TEST(PackAhead, PiecesHeldStayWithinTheBudget)
{
    PackAhead ahead(1000, 4);
    const auto content = Content(5000);
    PackedAhead first = ahead.start("CODE", content, 0, 600);
    ASSERT_TRUE(first.block.valid());
    EXPECT_EQ(ahead.heldBytes(), 600);
    EXPECT_FALSE(ahead.start("CODE", content, 600, 600).block.valid());
    EXPECT_EQ(ahead.heldBytes(), 600);
    PackedAhead second = ahead.start("CODE", content, 600, 400);
    ASSERT_TRUE(second.block.valid());
    EXPECT_EQ(ahead.heldBytes(), 1000);

    first.block.get(); // taken
    first = {};
    second = {}; // dropped unread, as when the session closes
    // Kept for the sessions that come after, until a new piece needs their room.
    EXPECT_EQ(ahead.heldBytes(), 1000);
    PackedAhead again = ahead.start("CODE", content, 0, 1000);
    ASSERT_TRUE(again.block.valid());
    EXPECT_EQ(Unpack(again.block.get()), "CODE" + content->first(1000));
    EXPECT_EQ(ahead.heldBytes(), 1000);
}

// Sessions that download the same snapshot share its packed pieces, whether packed ahead or
// when asked for; another snapshot, even of the same bytes, never gets them.
TEST(PackAhead, PiecesAreSharedWithinASnapshotOnly)
{
    PackAhead ahead(1 << 20, 2);
    const auto snapshot = Content(5000);
    PackedAhead one = ahead.start("CODE", snapshot, 0, 1000);
    PackedAhead other = ahead.start("CODE", snapshot, 0, 1000);
    ASSERT_TRUE(one.block.valid());
    ASSERT_TRUE(other.block.valid());
    EXPECT_EQ(ahead.packedCount(), 1);
    EXPECT_EQ(ahead.heldBytes(), 1000);
    EXPECT_EQ(ahead.pack("CODE", snapshot, 0, 1000), one.block.get());
    EXPECT_EQ(ahead.packedCount(), 1);

    const QByteArray packedHere = ahead.pack("CODE", snapshot, 1000, 1000);
    EXPECT_EQ(Unpack(packedHere), "CODE" + snapshot->mid(1000, 1000));
    EXPECT_EQ(ahead.start("CODE", snapshot, 1000, 1000).block.get(), packedHere);
    EXPECT_EQ(ahead.packedCount(), 2);

    // The same bytes as another snapshot (a saved and reloaded archive), and another code.
    const auto reloaded = std::make_shared<const QByteArray>(*snapshot);
    EXPECT_EQ(Unpack(ahead.pack("CODE", reloaded, 0, 1000)), "CODE" + snapshot->first(1000));
    EXPECT_EQ(Unpack(ahead.pack("DONE", snapshot, 0, 1000)), "DONE" + snapshot->first(1000));
    EXPECT_EQ(ahead.packedCount(), 4);
}

// The pieces of a snapshot that every session has let go of give way first.
TEST(PackAhead, PiecesOfAnEndedSnapshotGiveWayFirst)
{
    PackAhead ahead(2000, 2);
    auto ended = Content(5000);
    ahead.pack("CODE", ended, 0, 1000);
    const auto current = Content(5000);
    ahead.pack("CODE", current, 0, 1000);
    EXPECT_EQ(ahead.heldBytes(), 2000);
    ended.reset();
    PackedAhead next = ahead.start("CODE", current, 1000, 1000);
    ASSERT_TRUE(next.block.valid());
    EXPECT_EQ(ahead.heldBytes(), 2000); // the ended snapshot's piece made room
    ahead.pack("CODE", current, 0, 1000);
    EXPECT_EQ(ahead.packedCount(), 3); // the current snapshot's first piece was still kept
}

} // namespace
} // namespace korvane::server
