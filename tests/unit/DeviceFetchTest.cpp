/*
 * Exercises DeviceFetch, the client side of downloading a device's archive into a cache file,
 * together with saving edits, unsent markers and set-aside copies. The fixture routes each server
 * message code through a Dispatcher to the fetch's handlers, and a RecordingSender keeps what the
 * client sends. A fetch sends the device's id, number and user, then compares the server's digest
 * with the cache file. It either shows the device at once or pulls the file piece by piece, and
 * the cache is replaced only when the transfer completes. Other tests cover the label queue,
 * offline and failed saves, upload confirmations and cache paths built from server ids.
 */
#include "archive/DeviceFetch.h"

#include "FakeSeams.h"
#include "TestText.h"
#include "archive/ArchiveSave.h"
#include "archive/UnsentEdits.h"
#include "base/Records.h"
#include "base/RunDirectory.h"
#include "base/ScriptedPrompter.h"
#include "net/Dispatcher.h"
#include "sharing/DeviceUpload.h"
#include "text/DigestText.h"
#include "wire/MessageCodes.h"
#include "wire/PackedBlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvane::DeviceFetch;

namespace {

// The client side of a fetch, with the server's messages dispatched as they would arrive.
class DeviceFetchTest : public testing::Test
{
protected:
    // Members are built in declaration order: run needs dir, and fetch needs the records, sender,
    // run and prompter declared before it.
    DeviceFetchTest() : run(dir.path()), dispatcher(records.lastMessage), fetch(records, sender, run, prompter)
    {
        // Creates the folders the cache files go into, the buffer folder among them.
        run.prepareFolders();
        records.user.userName = "unit01";
        // Two devices: 101 with number AB-100 and 102 with AB-200. The request payloads checked
        // below come from these rows.
        records.deviceIndex =
            korvane::DeviceIndex::FromReply("101\tpump\tAB-100\t3\t5\tpw\tp1\r\n102\tfan\tAB-200\t3\t5\tpw\tp2\r\n");
        QObject::connect(&fetch, &korvane::DeviceFetch::deviceReady, [this] { ++shown; });
        QObject::connect(&fetch, &korvane::DeviceFetch::listEnabled,
                         [this](bool enabled) { listEnabled.append(enabled); });
        // Server replies reach the fetch only through these routes, the way they would arrive from
        // the connection.
        dispatcher.on(korvane::code::kRead, [this](const korvane::Message& m) { fetch.onDigestReply(m.payload); });
        dispatcher.on(korvane::code::kFileBegin, [this](const korvane::Message& m) { fetch.onFileBegin(m.payload); });
        dispatcher.on(korvane::code::kFilePiece, [this](const korvane::Message& m) { fetch.onFileChunk(m.payload); });
        dispatcher.beforeFileDone([this] { fetch.finishDownload(); });
    }

    void arrive(const char16_t* code, const QByteArray& payload)
    {
        // The code text goes in front of the payload, is packed into one framed message, and is
        // dispatched like a received one.
        dispatcher.dispatch(korvane::Pack(g(code) + payload));
    }

    QList<QByteArray> codes() const
    {
        QList<QByteArray> out;
        for (const auto& s : sender.sent)
            out.append(korvane::gbk::decode(s.first).toUtf8());
        return out;
    }

    QByteArray cacheContent(const char* id = "101") const
    {
        QFile f(run.bufferDir() + u'/' + QString::fromLatin1(id) + QStringLiteral(".h"));
        // A missing file reads as this marker, so it cannot be mistaken for an empty cache file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    void writeCache(const QByteArray& content)
    {
        QFile f(run.bufferDir() + QStringLiteral("/101.h"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // Serves `content` in pieces of `piece` bytes as answers to the client's pulls.
    void serve(const QByteArray& content, qsizetype piece, const QByteArray& digest)
    {
        // The size is announced first, then the pieces, then the digest; empty content sends no
        // piece at all.
        arrive(u"文备", QByteArray::number(content.size()));
        for (qsizetype at = 0; at < content.size(); at += piece)
            arrive(u"文传", content.mid(at, piece));
        arrive(u"文完", digest);
    }

    QTemporaryDir dir;
    korvane::RunDirectory run;
    korvane::Records records;
    RecordingSender sender;
    korvane::ScriptedPrompter prompter;
    korvane::Dispatcher dispatcher;
    DeviceFetch fetch;
    int shown = 0;
    QList<bool> listEnabled;
};

TEST_F(DeviceFetchTest, CacheMissFetchesThePiecesAndOpensTheEditor)
{
    const QByteArray archive = g(u"名称\t编号\r\n离心泵\tAB-100\t[&0&]序号\r\n[&0&]序号\r\n[&0&]");
    fetch.fetchDevice(101, false);
    ASSERT_EQ(sender.sent.size(), 1);
    // The device id, the device number from the index and the user name, joined by the separator.
    EXPECT_EQ(sender.sent[0].second, "101[&0&]AB-100[&0&]unit01");
    arrive(u"读取", korvane::DigestText(archive));
    // No cache file exists and the digest names the archive, so the client asks for the file.
    EXPECT_EQ(codes().last(), "文取");
    serve(archive, 7, korvane::DigestText(archive));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(cacheContent(), archive);
    // One empty pull for the start and one for every piece, nothing after the end.
    const qsizetype pieces = (archive.size() + 6) / 7;
    EXPECT_EQ(codes().count("文传"), pieces + 1);
    EXPECT_EQ(codes().last(), "文传");
    EXPECT_EQ(records.transfer.cachePath, run.bufferDir() + QStringLiteral("/101.h"));
    // After the download, the transfer points at the device's cache file and carries its index
    // entry.
    EXPECT_EQ(records.transfer.device.deviceNumber(), "AB-100");
}

// A piece is whatever length the server chooses: from one byte to far more than the default.
struct PieceCase
{
    qsizetype piece;
    qsizetype archiveSize;
};

class PieceSizes : public DeviceFetchTest, public testing::WithParamInterface<PieceCase>
{};

TEST_P(PieceSizes, EveryPieceLengthMakesTheSameFile)
{
    const auto [piece, archiveSize] = GetParam();
    QByteArray archive = g(u"名称\t编号\r\n离心泵\tAB-100\t[&0&]序号\r\n[&0&]序号\r\n");
    // Rows are added until the archive reaches archiveSize bytes, so it can pass that size by up
    // to one row.
    for (int row = 0; archive.size() < archiveSize; ++row)
        archive += QByteArray::number(row) + g(u"\t2026-1-1\t更换轴承\t磨损\t王五\t\r\n");
    archive += "[&0&]";
    fetch.fetchDevice(101, false);
    arrive(u"读取", korvane::DigestText(archive));
    serve(archive, piece, korvane::DigestText(archive));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(cacheContent(), archive);
    // One-byte pieces of a roughly 3000-byte archive need about 3001 pulls; 1 MiB pieces of 1.5
    // MiB make 2 pieces and 3 pulls.
    EXPECT_EQ(codes().count("文传"), (archive.size() + piece - 1) / piece + 1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PieceSizes,
                         testing::Values(PieceCase{1, 3000}, PieceCase{1000, 1500 * 1024}, PieceCase{65536, 1500 * 1024},
                                         PieceCase{1024 * 1024, 1500 * 1024}));

TEST_F(DeviceFetchTest, MissingCacheMatchesTheDigestOfNothing)
{
    fetch.fetchDevice(101, false);
    // No cache file exists, and this digest is the one the tests use for empty content, so the
    // device opens without a transfer.
    arrive(u"读取", "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(codes(), QList<QByteArray>{"读取"});
}

TEST_F(DeviceFetchTest, CacheHitNeedsOneExchange)
{
    writeCache("cached archive");
    fetch.fetchDevice(101, false);
    arrive(u"读取", korvane::DigestText("cached archive"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(codes(), QList<QByteArray>{"读取"});
}

TEST_F(DeviceFetchTest, EmptyFileAnnouncedWithZeroBytes)
{
    writeCache("old");
    fetch.fetchDevice(101, false);
    arrive(u"读取", "d41d8cd98f00b204e9800998ecf8427e");
    // The stale cache differs from the announced empty file; an announcement of zero bytes with no
    // pieces still completes and leaves an empty cache.
    serve("", 10, "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(cacheContent(), "");
    EXPECT_EQ(shown, 1);
}

TEST_F(DeviceFetchTest, DigestThatNeverMatchesStopsAfterThreeTransfersAndTellsTheUser)
{
    const QByteArray archive = "archive text";
    // The upper-case digest never equals the one the client computes, so every completed transfer
    // counts as a mismatch.
    const QByteArray upper = korvane::DigestText(archive).toUpper();
    fetch.fetchDevice(101, false);
    arrive(u"读取", upper);
    for (int transfer = 1; transfer <= 3; ++transfer) {
        ASSERT_EQ(codes().last(), "文取") << transfer;
        serve(archive, 5, upper);
    }
    EXPECT_EQ(codes().count("文取"), 3);
    EXPECT_NE(codes().last(), "文取");
    // After the third mismatch the client stops asking and shows one message, and the device is
    // not opened.
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].flags, 48);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(cacheContent(), archive); // what came is kept; only the loop stops
}

TEST_F(DeviceFetchTest, InterruptedDownloadLeavesTheOldCacheFileWhole)
{
    writeCache("the old archive");
    fetch.fetchDevice(101, false);
    arrive(u"读取", korvane::DigestText("a newer archive"));
    // 15 bytes are announced, the length of "a newer archive", but only 7 of them arrive.
    arrive(u"文备", "15");
    arrive(u"文传", "a newer");
    // The connection drops; later the user opens the device again.
    fetch.fetchDevice(101, false);
    EXPECT_EQ(cacheContent(), "the old archive");
    // No partial or temporary file is left beside the cache.
    EXPECT_EQ(QDir(run.bufferDir()).entryList(QDir::Files), QStringList{QStringLiteral("101.h")});
}

TEST_F(DeviceFetchTest, LabelQueueIsTakenFirstInBothModes)
{
    records.labelQueue = {102, 0};
    fetch.fetchDevice(101, false); // browse, but the queue wins: device 102
    ASSERT_EQ(sender.sent.size(), 1);
    EXPECT_TRUE(sender.sent[0].second.startsWith("102[&0&]AB-200"));
    // The front of the queue was taken off.
    EXPECT_EQ(records.labelQueue, QList<int>{0});
    // The browse flag decides the mode, so label mode stays off even though the device came from
    // the queue.
    EXPECT_FALSE(records.transfer.labelMode);
    fetch.fetchDevice(0, true); // 0 names no device: nothing happens
    EXPECT_EQ(sender.sent.size(), 1);
    EXPECT_TRUE(records.labelQueue.isEmpty());
}

TEST_F(DeviceFetchTest, LabelModeDisablesTheListUntilAMatch)
{
    records.labelQueue = {102};
    fetch.fetchDevice(0, true);
    // Label mode disables the device list as soon as the fetch starts.
    EXPECT_EQ(listEnabled, QList<bool>{false});
    EXPECT_TRUE(records.transfer.labelMode);
    arrive(u"读取", "d41d8cd98f00b204e9800998ecf8427e");
    // A matching digest shows the device and enables the list again.
    EXPECT_EQ(listEnabled, (QList<bool>{false, true}));
    EXPECT_EQ(shown, 1);
}

TEST_F(DeviceFetchTest, UnknownItemValueSendsNothing)
{
    // 999 is not in the index; 0 and negative values name no device.
    fetch.fetchDevice(999, false);
    fetch.fetchDevice(0, false);
    fetch.fetchDevice(-4, false);
    EXPECT_TRUE(sender.sent.isEmpty());
}

// Edits saved while the connection is down must survive the next download of the device.
TEST_F(DeviceFetchTest, UnsentSaveIsKeptAsideBeforeADownloadReplacesIt)
{
    writeCache("server copy 1");
    fetch.fetchDevice(101, false);
    arrive(u"读取", korvane::DigestText("server copy 1"));
    sender.connected = false;
    // While offline, the save writes the cache file but cannot announce an upload.
    EXPECT_EQ(korvane::SaveArchive(records, sender, "edited offline"), korvane::SaveResult::NotAnnounced);
    EXPECT_EQ(cacheContent(), "edited offline");
    EXPECT_FALSE(records.transfer.cacheFile) << "nothing is left open for an upload that was not announced";

    sender.connected = true;
    fetch.fetchDevice(101, false);
    arrive(u"读取", korvane::DigestText("server copy 2"));
    // The server's copy differs from the cache, so the download replaces it; before that, the
    // offline edit is moved aside.
    serve("server copy 2", 5, korvane::DigestText("server copy 2"));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(cacheContent(), "server copy 2");
    const QStringList kept = QDir(run.bufferDir()).entryList({QStringLiteral("101.unsent-*.h")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile keptFile(run.bufferDir() + u'/' + kept[0]);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), "edited offline");
    ASSERT_EQ(prompter.shown().size(), 1);
    // The user is told where the kept copy is, with the path in native form.
    EXPECT_TRUE(prompter.shown()[0].text.contains(QDir::toNativeSeparators(keptFile.fileName())));
    // The newly downloaded cache carries no unsent marker.
    EXPECT_FALSE(korvane::IsUnsent(records.transfer.cachePath));
}

// Once the server has stored an upload ("设取"), the next download replaces the file silently,
// and an announced save stays marked until then.
TEST_F(DeviceFetchTest, ConfirmedUploadIsReplacedWithoutKeepingAnything)
{
    writeCache("server copy 1");
    fetch.fetchDevice(101, false);
    arrive(u"读取", korvane::DigestText("server copy 1"));
    EXPECT_EQ(korvane::SaveArchive(records, sender, "edited"), korvane::SaveResult::Announced);
    EXPECT_EQ(codes().last(), "上备");
    // The announce payload: a leading 0, then the device id, number and user, joined by the
    // separator.
    EXPECT_EQ(sender.sent.last().second, "0[&0&]101[&0&]AB-100[&0&]unit01");
    EXPECT_TRUE(korvane::IsUnsent(records.transfer.cachePath)) << "marked until the server confirms";
    // Stands in for the server's confirmation, so the next download finds no marker.
    korvane::ClearUnsent(records.transfer.cachePath);

    fetch.fetchDevice(101, false);
    arrive(u"读取", korvane::DigestText("server copy 2"));
    serve("server copy 2", 5, korvane::DigestText("server copy 2"));
    EXPECT_EQ(cacheContent(), "server copy 2");
    // No message is shown and no set-aside file is made.
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(QDir(run.bufferDir()).entryList({QStringLiteral("101.unsent-*")}).size(), 0);
}

// The marker is written before the cache file is replaced, so that a crash between the two never
// leaves an edit unmarked; a save that then fails takes back only the marker it added.
TEST_F(DeviceFetchTest, FailedSaveLeavesTheMarkerAsItWas)
{
    writeCache("server copy 1");
    fetch.fetchDevice(101, false);
    arrive(u"读取", korvane::DigestText("server copy 1"));
    const QString cache = records.transfer.cachePath;
    ASSERT_TRUE(QFile::remove(cache));
    // A folder at the cache path makes the write fail.
    ASSERT_TRUE(QDir().mkdir(cache)); // a folder in its place: the file cannot be written
    EXPECT_EQ(korvane::SaveArchive(records, sender, "edited"), korvane::SaveResult::NotWritten);
    // The failed save removed the marker it had just set.
    EXPECT_FALSE(korvane::IsUnsent(cache));

    korvane::MarkUnsent(cache); // an earlier edit not yet uploaded
    EXPECT_EQ(korvane::SaveArchive(records, sender, "edited"), korvane::SaveResult::NotWritten);
    // A marker that was there before survives the failed save.
    EXPECT_TRUE(korvane::IsUnsent(cache));
}

// The server confirms ("设取") the upload whose last piece went out before it. That clears the
// marker of that save only: not the marker of a newer save of the same file, and not the marker
// of another device opened meanwhile.
TEST_F(DeviceFetchTest, ConfirmationClearsOnlyTheMarkerOfTheSaveItConfirms)
{
    // Pumps pieces until the upload reports its end, then records that the whole upload went out.
    const auto uploadWhole = [this] {
        korvane::PullAnswer answer = korvane::PullAnswer::Piece;
        while (answer == korvane::PullAnswer::Piece)
            answer = korvane::PumpDeviceUpload(records, sender);
        ASSERT_EQ(answer, korvane::PullAnswer::End);
        korvane::ArchiveUploadSent(records.transfer);
    };
    writeCache("server copy 1");
    fetch.fetchDevice(101, false);
    arrive(u"读取", korvane::DigestText("server copy 1"));
    const QString cache = records.transfer.cachePath;

    ASSERT_EQ(korvane::SaveArchive(records, sender, "edit 1"), korvane::SaveResult::Announced);
    uploadWhole();
    ASSERT_EQ(korvane::SaveArchive(records, sender, "edit 2"), korvane::SaveResult::Announced);
    // Confirms the first save, whose upload went out; the marker set by the second save stays.
    korvane::ArchiveUploadConfirmed(records.transfer); // the first save's confirmation
    EXPECT_TRUE(korvane::IsUnsent(cache)) << "the second save is not stored yet";
    uploadWhole();
    korvane::ArchiveUploadConfirmed(records.transfer);
    EXPECT_FALSE(korvane::IsUnsent(cache));

    // Another device, with an unsent edit of its own, is opened before the confirmation comes.
    ASSERT_EQ(korvane::SaveArchive(records, sender, "edit 3"), korvane::SaveResult::Announced);
    uploadWhole();
    const QString other = run.bufferDir() + QStringLiteral("/102.h");
    QFile otherFile(other);
    ASSERT_TRUE(otherFile.open(QIODevice::WriteOnly));
    otherFile.write("edited offline");
    otherFile.close();
    korvane::MarkUnsent(other);
    // Opening device 102 moves the transfer to its cache file before the confirmation of 101's
    // third save arrives.
    fetch.fetchDevice(102, false);
    ASSERT_EQ(records.transfer.cachePath, other);
    korvane::ArchiveUploadConfirmed(records.transfer);
    EXPECT_FALSE(korvane::IsUnsent(cache));
    // The confirmation clears 101's marker but not the marker of the device now open.
    EXPECT_TRUE(korvane::IsUnsent(other));
}

TEST(SetUnsentAside, DatedNamesNeverOverwriteAndStaleMarkersAreDropped)
{
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("7.h"));
    // A fixed time puts both set-aside names in the same second.
    const QDateTime now(QDate(2026, 3, 5), QTime(14, 7, 9));
    for (const char* content : {"first", "second"}) {
        QFile f(cache);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        korvane::MarkUnsent(cache);
        // Each round rewrites the cache, marks it and sets it aside.
        EXPECT_EQ(korvane::SetUnsentAside(cache, now).outcome, korvane::SetAside::Outcome::Kept);
    }
    // The second copy from the same second gets a -2 suffix and sorts first, since '-' comes
    // before '.'. The listing holds no 7.h, so setting a copy aside took the cache file away.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files, QDir::Name),
        (QStringList{QStringLiteral("7.unsent-20260305-140709-2.h"), QStringLiteral("7.unsent-20260305-140709.h")}));

    // A marker whose cache file is gone keeps nothing and is removed.
    korvane::MarkUnsent(cache);
    // No cache file remains after the rounds, so the new marker points at nothing.
    EXPECT_EQ(korvane::SetUnsentAside(cache, now).outcome, korvane::SetAside::Outcome::NothingUnsent);
    EXPECT_FALSE(korvane::IsUnsent(cache));
}

TEST(CachePath, DeviceIdsFromTheServerStayInTheCacheFolder)
{
    QTemporaryDir dir;
    korvane::RunDirectory run(dir.path());
    // Parent traversal, a bare parent, backslash paths, a drive prefix, an absolute path and an
    // empty id.
    for (const QByteArray& id : {QByteArray("101"), QByteArray("../../etc/passwd"), QByteArray(".."),
                                 QByteArray("..\\..\\x"), QByteArray("C:evil"), QByteArray("/abs"), QByteArray("")}) {
        const QString path = korvane::CachePath(run, id);
        // The folder of each resulting path is the buffer folder itself.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(run.bufferDir()).absolutePath()) << id.toStdString();
        EXPECT_TRUE(path.endsWith(QStringLiteral(".h")));
    }
}

} // namespace
