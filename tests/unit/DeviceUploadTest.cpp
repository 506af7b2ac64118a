/*
 * Checks PumpDeviceUpload, which sends the next piece of at most 1000 bytes from
 * records.transfer.cacheFile on each call. Once the file is used up, it sends kUploadDone with the
 * content's DigestText, "[&0&]" and the device Number, then clears cacheFile. A call with no open
 * cache file sends nothing.
 */
#include "sharing/DeviceUpload.h"

#include "FakeSeams.h"
#include "TestText.h"
#include "base/Records.h"
#include "text/DigestText.h"
#include "wire/MessageCodes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One file size together with the piece sizes it must be cut into.
struct UploadCase
{
    qsizetype size;
    QList<qsizetype> chunks; // the pieces before the end message
};

class DeviceUploadTest : public testing::TestWithParam<UploadCase>
{};

TEST_P(DeviceUploadTest, SendsThousandBytePiecesThenTheEnd)
{
    QTemporaryDir dir;
    korvane::Records records;
    RecordingSender sender;
    // The letters cycle a to z, so a misplaced or dropped piece changes the rejoined bytes.
    QByteArray content(GetParam().size, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char('a' + i % 26);
    records.transfer.cachePath = dir.filePath(QStringLiteral("101.h"));
    records.transfer.device.field(korvane::DeviceField::Number) = "AB-100";
    QFile out(records.transfer.cachePath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
    out.close();
    // The file is reopened read-only and handed over in records, where the upload reads it from
    // its current position.
    auto file = std::make_unique<QFile>(records.transfer.cachePath);
    ASSERT_TRUE(file->open(QIODevice::ReadOnly));
    records.transfer.cacheFile = std::move(file);

    // One pull per piece plus one for the end message; 2500 bytes gives pieces 1000, 1000 and 500,
    // then the end, so four pulls.
    const qsizetype pulls = GetParam().chunks.size() + 1;
    for (qsizetype i = 0; i < pulls; ++i)
        korvane::PumpDeviceUpload(records, sender);
    ASSERT_EQ(sender.sent.size(), pulls);
    QByteArray sentBytes;
    for (qsizetype i = 0; i < GetParam().chunks.size(); ++i) {
        EXPECT_EQ(sender.sent[i].first, korvane::code::kUploadPiece.toByteArray());
        EXPECT_EQ(sender.sent[i].second.size(), GetParam().chunks[i]);
        sentBytes += sender.sent[i].second;
    }
    EXPECT_EQ(sentBytes, content);
    EXPECT_EQ(sender.sent.last().first, korvane::code::kUploadDone.toByteArray());
    EXPECT_EQ(sender.sent.last().second, korvane::DigestText(content) + "[&0&]AB-100");
    // Once the end is sent, the file is released, which is what makes a further pull do nothing.
    EXPECT_FALSE(records.transfer.cacheFile);

    // A further pull, with no file open, is ignored.
    korvane::PumpDeviceUpload(records, sender);
    EXPECT_EQ(sender.sent.size(), pulls);
}

// A 2000-byte file gets no empty third piece, and an empty file sends only the end message on its
// first pull.
INSTANTIATE_TEST_SUITE_P(Sizes, DeviceUploadTest,
                         testing::Values(UploadCase{2500, {1000, 1000, 500}}, UploadCase{2000, {1000, 1000}},
                                         UploadCase{0, {}}, UploadCase{999, {999}}));

// A fresh Records holds no cache file, so a pull finds nothing to send.
TEST(DeviceUpload, PullBeforeAnySaveIsIgnored)
{
    korvane::Records records;
    RecordingSender sender;
    korvane::PumpDeviceUpload(records, sender);
    EXPECT_TRUE(sender.sent.isEmpty());
}

} // namespace
