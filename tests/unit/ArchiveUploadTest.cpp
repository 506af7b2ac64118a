#include "archive/ArchiveUpload.h"

#include "FakeSeams.h"
#include "TestText.h"
#include "archive/UnsentEdits.h"
#include "text/DigestText.h"
#include "wire/MessageCodes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct UploadCase
{
    qsizetype size;
    QList<qsizetype> chunks; // the pieces before the end message
};

class ArchiveUploadPieces : public testing::TestWithParam<UploadCase>
{};

korvane::DeviceEntry device101()
{
    korvane::DeviceEntry device;
    device.field(korvane::DeviceField::Id) = "101";
    device.field(korvane::DeviceField::Number) = "AB-100";
    return device;
}

// "上备" announces it; every pull is answered with a piece of at most 1000 bytes, and the pull
// after the last piece with "上完": the digest of the whole file and the device number.
TEST_P(ArchiveUploadPieces, SendsThousandBytePiecesThenTheEnd)
{
    QTemporaryDir dir;
    RecordingSender sender;
    quint64 sequence = 0;
    QByteArray content(GetParam().size, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char('a' + i % 26);
    const QString path = dir.filePath(QStringLiteral("101.h"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
    out.close();

    korvane::ArchiveUpload upload(device101(), path, "mark", sequence);
    ASSERT_TRUE(upload.announce(sender, 10001, "unit01"));
    ASSERT_EQ(sender.sent.size(), 1);
    EXPECT_EQ(sender.sent[0].first, korvane::code::kUploadBegin.toByteArray());
    EXPECT_EQ(sender.sent[0].second, "10001[&0&]101[&0&]AB-100[&0&]unit01");
    sender.sent.clear();

    const qsizetype pulls = GetParam().chunks.size() + 1;
    for (qsizetype i = 0; i < pulls; ++i)
        upload.onPull(sender);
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
    EXPECT_EQ(upload.state(), korvane::ArchiveUpload::State::EndSent);

    // A further pull, after the end, is ignored.
    upload.onPull(sender);
    EXPECT_EQ(sender.sent.size(), pulls);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ArchiveUploadPieces,
                         testing::Values(UploadCase{2500, {1000, 1000, 500}}, UploadCase{2000, {1000, 1000}},
                                         UploadCase{0, {}}, UploadCase{999, {999}}));

// A pull before the announcement, or "设取" before the end was sent, changes nothing: the marker
// of the save stays until the server has confirmed this very upload.
TEST(ArchiveUpload, TakesOnlyTheAnswersItWaitsFor)
{
    QTemporaryDir dir;
    RecordingSender sender;
    quint64 sequence = 0;
    const QString path = dir.filePath(QStringLiteral("101.h"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("edited");
    out.close();
    const QByteArray mark = korvane::MarkUnsent(path);

    korvane::ArchiveUpload upload(device101(), path, mark, sequence);
    upload.onPull(sender);
    upload.onTaken();
    EXPECT_TRUE(sender.sent.isEmpty());
    EXPECT_EQ(upload.state(), korvane::ArchiveUpload::State::Waiting);
    ASSERT_TRUE(upload.announce(sender, 999999, "admin01"));
    upload.onTaken();
    EXPECT_TRUE(korvane::IsUnsent(path));
    upload.onPull(sender);
    upload.onPull(sender);
    ASSERT_EQ(upload.state(), korvane::ArchiveUpload::State::EndSent);
    upload.onTaken();
    EXPECT_FALSE(korvane::IsUnsent(path));
    EXPECT_EQ(upload.state(), korvane::ArchiveUpload::State::Finished);
}

} // namespace
