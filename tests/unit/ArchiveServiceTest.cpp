#include "archive/ArchiveService.h"

#include "FakeSeams.h"
#include "ScriptedPrompter.h"
#include "TestText.h"
#include "archive/ArchiveSave.h"
#include "archive/CachePath.h"
#include "archive/UnsentEdits.h"
#include "base/RunDirectory.h"
#include "base/Session.h"
#include "net/Dispatcher.h"
#include "text/DigestText.h"
#include "wire/MessageCodes.h"
#include "wire/PackedBlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvane::ArchiveService;
using korvane::DeviceEntry;
using korvane::FetchedArchive;
using SaveResult = korvane::ArchiveService::SaveResult;

namespace {

const QByteArray kEmptyDigest = "d41d8cd98f00b204e9800998ecf8427e";

// The archive feature with the server's messages dispatched as they would arrive.
class ArchiveServiceTest : public testing::Test
{
protected:
    ArchiveServiceTest()
    {
        run.prepareFolders();
        session.setCredentials("unit01", "pw");
        session.logIn("nick", 10001);
        session.replaceDeviceIndex(
            korvane::DeviceIndex::FromReply("101\tpump\tAB-100\t3\t5\tpw\tp1\r\n102\tfan\tAB-200\t3\t5\tpw\tp2\r\n"));
        archives.installRoutes(dispatcher);
        QObject::connect(&archives, &ArchiveService::archiveOpened,
                         [this](const FetchedArchive& archive) { opened.append(archive); });
        QObject::connect(&archives, &ArchiveService::uploadFailed,
                         [this](const DeviceEntry& device) { failedUploads.append(device.deviceId()); });
        QObject::connect(&archives, &ArchiveService::archiveTaken,
                         [this](const DeviceEntry& device) { taken.append(device.deviceId()); });
    }

    DeviceEntry device(qsizetype entry) const { return session.deviceIndex().entry(entry); }

    void arrive(const char16_t* code, const QByteArray& payload = {})
    {
        dispatcher.dispatch(korvane::Pack(g(code) + payload));
        // Finished requests are deleted later: let them go, as the event loop would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QList<QByteArray> codes() const
    {
        QList<QByteArray> out;
        for (const auto& s : sender.sent)
            out.append(korvane::gbk::decode(s.first).toUtf8());
        return out;
    }

    QString cachePath(const char* id = "101") const
    {
        return run.bufferDir() + u'/' + QString::fromLatin1(id) + QStringLiteral(".h");
    }

    QByteArray cacheContent(const char* id = "101") const
    {
        QFile f(cachePath(id));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    void writeCache(const QByteArray& content, const char* id = "101")
    {
        QFile f(cachePath(id));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // Serves `content` in pieces of `piece` bytes as answers to the client's pulls.
    void serve(const QByteArray& content, qsizetype piece, const QByteArray& digest)
    {
        arrive(u"文备", QByteArray::number(content.size()));
        for (qsizetype at = 0; at < content.size(); at += piece)
            arrive(u"文传", content.mid(at, piece));
        arrive(u"文完", digest);
    }

    // Opens device `entry` from a cache that matches the server's copy.
    FetchedArchive openCached(qsizetype entry, const QByteArray& content)
    {
        const DeviceEntry d = device(entry);
        writeCache(content, d.deviceId().constData());
        archives.browse(d);
        arrive(u"读取", korvane::DigestText(content));
        return opened.isEmpty() ? FetchedArchive{} : opened.last();
    }

    // Answers the pulls of the running upload until its end is sent.
    void pullToTheEnd()
    {
        for (int pull = 0; pull < 100 && codes().last() != "上完"; ++pull)
            arrive(u"上传");
    }

    QTemporaryDir dir;
    korvane::RunDirectory run{dir.path()};
    korvane::Session session{"v1.2"};
    RecordingSender sender;
    korvane::ScriptedPrompter prompter;
    korvane::Dispatcher dispatcher;
    ArchiveService archives{session, sender, run, prompter};
    QList<FetchedArchive> opened;
    QList<QByteArray> failedUploads;
    QList<QByteArray> taken;
};

TEST_F(ArchiveServiceTest, CacheMissFetchesThePiecesAndOpensTheEditor)
{
    const QByteArray archive = g(u"名称\t编号\r\n离心泵\tAB-100\t[&0&]序号\r\n[&0&]序号\r\n[&0&]");
    archives.browse(device(0));
    ASSERT_EQ(sender.sent.size(), 1);
    EXPECT_EQ(sender.sent[0].second, "101[&0&]AB-100[&0&]unit01");
    arrive(u"读取", korvane::DigestText(archive));
    EXPECT_EQ(codes().last(), "文取");
    serve(archive, 7, korvane::DigestText(archive));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(cacheContent(), archive);
    // One empty pull for the start and one for every piece, nothing after the end.
    const qsizetype pieces = (archive.size() + 6) / 7;
    EXPECT_EQ(codes().count("文传"), pieces + 1);
    EXPECT_EQ(codes().last(), "文传");
    // What the editor is bound to: the device as listed, its cache file, the file's digest.
    EXPECT_EQ(opened[0].cachePath, cachePath());
    EXPECT_EQ(opened[0].device.deviceNumber(), "AB-100");
    EXPECT_EQ(opened[0].digest, korvane::DigestText(archive));
    EXPECT_EQ(archives.currentFetch(), nullptr);
}

// A piece is whatever length the server chooses: from one byte to far more than the default.
struct PieceCase
{
    qsizetype piece;
    qsizetype archiveSize;
};

class PieceSizes : public ArchiveServiceTest, public testing::WithParamInterface<PieceCase>
{};

TEST_P(PieceSizes, EveryPieceLengthMakesTheSameFile)
{
    const auto [piece, archiveSize] = GetParam();
    QByteArray archive = g(u"名称\t编号\r\n离心泵\tAB-100\t[&0&]序号\r\n[&0&]序号\r\n");
    for (int row = 0; archive.size() < archiveSize; ++row)
        archive += QByteArray::number(row) + g(u"\t2026-1-1\t更换轴承\t磨损\t王五\t\r\n");
    archive += "[&0&]";
    archives.browse(device(0));
    arrive(u"读取", korvane::DigestText(archive));
    serve(archive, piece, korvane::DigestText(archive));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(cacheContent(), archive);
    EXPECT_EQ(codes().count("文传"), (archive.size() + piece - 1) / piece + 1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PieceSizes,
                         testing::Values(PieceCase{1, 3000}, PieceCase{1000, 1500 * 1024},
                                         PieceCase{65536, 1500 * 1024}, PieceCase{1024 * 1024, 1500 * 1024}));

TEST_F(ArchiveServiceTest, MissingCacheMatchesTheDigestOfNothing)
{
    archives.browse(device(0));
    arrive(u"读取", kEmptyDigest);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(codes(), QList<QByteArray>{"读取"});
}

TEST_F(ArchiveServiceTest, CacheHitNeedsOneExchange)
{
    openCached(0, "cached archive");
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(codes(), QList<QByteArray>{"读取"});
}

TEST_F(ArchiveServiceTest, EmptyFileAnnouncedWithZeroBytes)
{
    writeCache("old");
    archives.browse(device(0));
    arrive(u"读取", kEmptyDigest);
    serve("", 10, kEmptyDigest);
    EXPECT_EQ(cacheContent(), "");
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ArchiveServiceTest, DigestThatNeverMatchesStopsAfterThreeTransfersAndTellsTheUser)
{
    const QByteArray archive = "archive text";
    const QByteArray upper = korvane::DigestText(archive).toUpper();
    archives.browse(device(0));
    arrive(u"读取", upper);
    for (int transfer = 1; transfer <= 3; ++transfer) {
        ASSERT_EQ(codes().last(), "文取") << transfer;
        serve(archive, 5, upper);
    }
    EXPECT_EQ(codes().count("文取"), 3);
    EXPECT_NE(codes().last(), "文取");
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].flags, 48);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(cacheContent(), archive); // what came is kept; only the loop stops
}

TEST_F(ArchiveServiceTest, InterruptedDownloadLeavesTheOldCacheFileWhole)
{
    writeCache("the old archive");
    archives.browse(device(0));
    arrive(u"读取", korvane::DigestText("a newer archive"));
    arrive(u"文备", "15");
    arrive(u"文传", "a newer");
    archives.onConnectionLost();
    archives.browse(device(0)); // later the user opens the device again
    EXPECT_EQ(cacheContent(), "the old archive");
    EXPECT_EQ(QDir(run.bufferDir()).entryList(QDir::Files), QStringList{QStringLiteral("101.h")});
}

// A device opened while another's file is still coming: the pieces and the end of the earlier
// transfer that are already on their way are dropped, not answered, and the earlier device's
// cache file is left as it was.
TEST_F(ArchiveServiceTest, ANewerFetchDropsThePiecesOfAnEarlierTransfer)
{
    writeCache("old 101");
    archives.browse(device(0));
    arrive(u"读取", korvane::DigestText("new 101"));
    arrive(u"文备", "7");
    archives.browse(device(1)); // 102
    sender.sent.clear();
    arrive(u"文传", "new 101"); // answered the pull sent before "读取" 102
    arrive(u"文完", korvane::DigestText("new 101"));
    EXPECT_TRUE(sender.sent.isEmpty());
    EXPECT_EQ(cacheContent("101"), "old 101");
    arrive(u"读取", kEmptyDigest); // 102's own answer: nothing cached, nothing on the server
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].device.deviceId(), "102");
    EXPECT_EQ(opened[0].cachePath, cachePath("102"));
}

// Replies carry no request identifier: when a device is opened before the digest of the one
// opened before it came, the first digest that arrives may be the earlier device's. A match is
// then not trusted: the file is pulled, and its own digest decides.
TEST_F(ArchiveServiceTest, AMatchThatMayBeAnEarlierDevicesDigestIsCheckedByATransfer)
{
    writeCache("same text", "101");
    writeCache("same text", "102");
    archives.browse(device(0));
    archives.browse(device(1));                        // before 101's digest came
    arrive(u"读取", korvane::DigestText("same text")); // 101's digest, taken as 102's
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(codes().last(), "文取");
    arrive(u"读取", korvane::DigestText("102 on the server")); // 102's own: the transfer decides
    serve("102 on the server", 4, korvane::DigestText("102 on the server"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].device.deviceId(), "102");
    EXPECT_EQ(cacheContent("102"), "102 on the server");
    EXPECT_EQ(cacheContent("101"), "same text");
}

// Edits saved while the connection is down must survive the next download of the device.
TEST_F(ArchiveServiceTest, UnsentSaveIsKeptAsideBeforeADownloadReplacesIt)
{
    const FetchedArchive shown = openCached(0, "server copy 1");
    sender.connected = false;
    EXPECT_EQ(archives.save(shown, "edited offline"), SaveResult::NotAnnounced);
    EXPECT_EQ(cacheContent(), "edited offline");
    EXPECT_TRUE(archives.pendingUploads().isEmpty()) << "no upload waits for a connection that is not there";

    sender.connected = true;
    archives.browse(device(0));
    arrive(u"读取", korvane::DigestText("server copy 2"));
    serve("server copy 2", 5, korvane::DigestText("server copy 2"));
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(cacheContent(), "server copy 2");
    const QStringList kept = QDir(run.bufferDir()).entryList({QStringLiteral("101.unsent-*.h")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile keptFile(run.bufferDir() + u'/' + kept[0]);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), "edited offline");
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown()[0].text.contains(QDir::toNativeSeparators(keptFile.fileName())));
    EXPECT_FALSE(korvane::IsUnsent(cachePath()));
}

// Once the server has stored an upload ("设取"), the next download replaces the file silently,
// and an announced save stays marked until then.
TEST_F(ArchiveServiceTest, ConfirmedUploadIsReplacedWithoutKeepingAnything)
{
    const FetchedArchive shown = openCached(0, "server copy 1");
    EXPECT_EQ(archives.save(shown, "edited"), SaveResult::Announced);
    EXPECT_EQ(codes().last(), "上备");
    EXPECT_EQ(sender.sent.last().second, "10001[&0&]101[&0&]AB-100[&0&]unit01");
    EXPECT_TRUE(korvane::IsUnsent(cachePath())) << "marked until the server confirms";
    pullToTheEnd();
    arrive(u"设取");
    EXPECT_FALSE(korvane::IsUnsent(cachePath()));
    EXPECT_EQ(taken, QList<QByteArray>{"101"});

    archives.browse(device(0));
    arrive(u"读取", korvane::DigestText("server copy 2"));
    serve("server copy 2", 5, korvane::DigestText("server copy 2"));
    EXPECT_EQ(cacheContent(), "server copy 2");
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(QDir(run.bufferDir()).entryList({QStringLiteral("101.unsent-*")}).size(), 0);
}

// The marker is written before the cache file is replaced, so that a crash between the two never
// leaves an edit unmarked; a save that then fails takes back only the marker it added.
TEST_F(ArchiveServiceTest, FailedSaveLeavesTheMarkerAsItWas)
{
    const FetchedArchive shown = openCached(0, "server copy 1");
    ASSERT_TRUE(QFile::remove(shown.cachePath));
    ASSERT_TRUE(QDir().mkdir(shown.cachePath)); // a folder in its place: the file cannot be written
    EXPECT_EQ(archives.save(shown, "edited"), SaveResult::NotWritten);
    EXPECT_FALSE(korvane::IsUnsent(shown.cachePath));

    korvane::MarkUnsent(shown.cachePath); // an earlier edit not yet uploaded
    EXPECT_EQ(archives.save(shown, "edited"), SaveResult::NotWritten);
    EXPECT_TRUE(korvane::IsUnsent(shown.cachePath));
    EXPECT_EQ(codes().count("上备"), 0);
}

// The editor shows A and the user opens B; while B's fetch runs (or after it was refused), A's
// edits are saved. They go into A's cache file and are announced as A's, and B's file is
// untouched: a save is bound to the archive it was made from, whatever was opened since.
TEST_F(ArchiveServiceTest, ASaveGoesToTheArchiveItWasMadeFromWhateverWasOpenedSince)
{
    const FetchedArchive a = openCached(0, "archive of 101");
    writeCache("archive of 102", "102");
    archives.browse(device(1)); // B's fetch: no answer yet
    sender.sent.clear();
    EXPECT_EQ(archives.save(a, "101 edited"), SaveResult::Announced);
    ASSERT_EQ(codes(), QList<QByteArray>{"上备"});
    EXPECT_EQ(sender.sent[0].second, "10001[&0&]101[&0&]AB-100[&0&]unit01");
    EXPECT_EQ(cacheContent("101"), "101 edited");
    EXPECT_EQ(cacheContent("102"), "archive of 102");
    pullToTheEnd();
    EXPECT_EQ(sender.sent.last().second, korvane::DigestText("101 edited") + "[&0&]AB-100");
    // B's fetch goes on as if nothing happened.
    arrive(u"读取", korvane::DigestText("archive of 102"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].device.deviceId(), "102");
}

// A device saved while another's upload is still running waits for it: neither is lost.
TEST_F(ArchiveServiceTest, UploadsOfTwoDevicesGoOneAfterTheOther)
{
    const FetchedArchive a = openCached(0, "a");
    const FetchedArchive b = openCached(1, "b");
    sender.sent.clear();
    QByteArray big(4500, 'x');
    ASSERT_EQ(archives.save(a, big), SaveResult::Announced);
    arrive(u"上传");
    ASSERT_EQ(archives.save(b, "b edited"), SaveResult::Queued);
    EXPECT_EQ(codes().count("上备"), 1);
    pullToTheEnd();
    EXPECT_EQ(codes().count("上备"), 1) << "b waits for a's confirmation";
    arrive(u"设取");
    EXPECT_EQ(taken, QList<QByteArray>{"101"});
    ASSERT_EQ(codes().last(), "上备");
    EXPECT_EQ(sender.sent.last().second, "10001[&0&]102[&0&]AB-200[&0&]unit01");
    pullToTheEnd();
    arrive(u"设取");
    EXPECT_EQ(taken, (QList<QByteArray>{"101", "102"}));
    EXPECT_FALSE(korvane::IsUnsent(a.cachePath));
    EXPECT_FALSE(korvane::IsUnsent(b.cachePath));
}

// A newer save of the same device takes the place of its upload: the running one starts again
// from the new file, and the confirmation that follows is the newer save's.
TEST_F(ArchiveServiceTest, ASecondSaveOfTheSameDeviceStartsItsUploadAgain)
{
    const FetchedArchive a = openCached(0, "a");
    sender.sent.clear();
    ASSERT_EQ(archives.save(a, QByteArray(2500, '1')), SaveResult::Announced);
    arrive(u"上传");
    ASSERT_EQ(archives.save(a, "second"), SaveResult::Announced);
    EXPECT_EQ(codes().count("上备"), 2);
    pullToTheEnd();
    EXPECT_EQ(sender.sent.last().second, korvane::DigestText("second") + "[&0&]AB-100");
    arrive(u"设取");
    EXPECT_FALSE(korvane::IsUnsent(a.cachePath));
    EXPECT_TRUE(failedUploads.isEmpty());
}

// The server refuses with a notice instead of pulling; the connection is lost with uploads
// waiting. Either way each save not stored is reported (its edits stay marked), and a refusal
// lets the next upload go.
TEST_F(ArchiveServiceTest, RefusedAndCutOffUploadsAreReported)
{
    const FetchedArchive a = openCached(0, "a");
    const FetchedArchive b = openCached(1, "b");
    ASSERT_EQ(archives.save(a, "a edited"), SaveResult::Announced);
    ASSERT_EQ(archives.save(b, "b edited"), SaveResult::Queued);
    archives.onRefusal(); // "权限等级不够,不能保存该设备的档案" instead of a pull
    EXPECT_EQ(failedUploads, QList<QByteArray>{"101"});
    EXPECT_TRUE(korvane::IsUnsent(a.cachePath));
    EXPECT_EQ(sender.sent.last().second, "10001[&0&]102[&0&]AB-200[&0&]unit01");

    archives.onConnectionLost();
    EXPECT_EQ(failedUploads, (QList<QByteArray>{"101", "102"}));
    EXPECT_TRUE(korvane::IsUnsent(b.cachePath));
    EXPECT_TRUE(archives.pendingUploads().isEmpty());
}

// A refusal ends the request that has waited longest for its answer: here the fetch, sent before
// the upload's last piece.
TEST_F(ArchiveServiceTest, ARefusalEndsTheOldestRequestWaiting)
{
    const FetchedArchive a = openCached(0, "a");
    ASSERT_EQ(archives.save(a, "a edited"), SaveResult::Announced);
    arrive(u"上传");
    archives.browse(device(1)); // "读取" 102, then the upload's next piece
    arrive(u"上传");
    archives.onRefusal(); // "浏览权限等级不够" for 102
    EXPECT_EQ(archives.currentFetch(), nullptr);
    EXPECT_TRUE(failedUploads.isEmpty());
    pullToTheEnd();
    arrive(u"设取");
    EXPECT_EQ(taken, QList<QByteArray>{"101"});
}

TEST(SetUnsentAside, DatedNamesNeverOverwriteAndStaleMarkersAreDropped)
{
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("7.h"));
    const QDateTime now(QDate(2026, 3, 5), QTime(14, 7, 9));
    for (const char* content : {"first", "second"}) {
        QFile f(cache);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        korvane::MarkUnsent(cache);
        EXPECT_EQ(korvane::SetUnsentAside(cache, now).outcome, korvane::SetAside::Outcome::Kept);
    }
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files, QDir::Name),
        (QStringList{QStringLiteral("7.unsent-20260305-140709-2.h"), QStringLiteral("7.unsent-20260305-140709.h")}));

    // A marker whose cache file is gone keeps nothing and is removed.
    korvane::MarkUnsent(cache);
    EXPECT_EQ(korvane::SetUnsentAside(cache, now).outcome, korvane::SetAside::Outcome::NothingUnsent);
    EXPECT_FALSE(korvane::IsUnsent(cache));
}

TEST(CachePath, DeviceIdsFromTheServerStayInTheCacheFolder)
{
    QTemporaryDir dir;
    korvane::RunDirectory run(dir.path());
    for (const QByteArray& id : {QByteArray("101"), QByteArray("../../etc/passwd"), QByteArray(".."),
                                 QByteArray("..\\..\\x"), QByteArray("C:evil"), QByteArray("/abs"), QByteArray("")}) {
        const QString path = korvane::CachePath(run, id);
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(run.bufferDir()).absolutePath()) << id.toStdString();
        EXPECT_TRUE(path.endsWith(QStringLiteral(".h")));
    }
}

} // namespace
