// The share upload of each handed file, the hand-off receiver, and the replies the share window
// takes.
#include "sharing/ShareSession.h"

#include "FakeSeams.h"
#include "TestText.h"
#include "base/ConfigFile.h"
#include "base/Session.h"
#include "net/Dispatcher.h"
#include "sharing/ShareHandOff.h"
#include "text/DigestText.h"
#include "wire/MessageCodes.h"
#include "wire/PackedBlock.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvane::ShareSession;

namespace {

// Fills `size` bytes with i*31+7 cut to a char, so the bytes vary along the file and pieces sent
// twice or out of order would not compare equal to the content.
QByteArray bytes(qsizetype size)
{
    QByteArray content(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        content[i] = char(i * 31 + 7);
    return content;
}

// Logs unit01 in with a department name and number before the routes are installed, so every test
// starts logged in; that department name is what ends each share message.
class ShareSessionTest : public testing::Test
{
protected:
    ShareSessionTest()
    {
        state.setCredentials("unit01", "pw");
        state.logIn(g(u"锅炉车间"), 10001);
        session.installRoutes(dispatcher);
    }

    // A file of `content` handed over as a second start would: its path in "exfile".
    QString hand(const QString& name, const QByteArray& content)
    {
        // The path is made native before it is GBK-encoded into "exfile", and the tests expect
        // that same native path at the end of the end message.
        const QString path = QDir::toNativeSeparators(dir.filePath(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        config.write("EFWindow", "exfile", korvane::gbk::encode(path));
        // The session reads the handed path from the config, as a second start leaves it, so the
        // write has to come first.
        session.takeHandedFile();
        return path;
    }
    void arrive(QByteArrayView code, const QByteArray& payload = {})
    {
        // Packs code and payload into one frame and dispatches it as if it came from the server;
        // an empty payload gives a bare code.
        dispatcher.dispatch(korvane::Pack(code.toByteArray() + payload));
    }
    QList<QByteArray> sentCodes() const
    {
        QList<QByteArray> codes;
        for (const auto& [code, payload] : sender.sent)
            codes.append(code);
        return codes;
    }

    // Hands `content` over and answers the server's pulls until "一完" has been sent.
    void handAndUpload(const QString& name, const QByteArray& content)
    {
        hand(name, content);
        // Each pull answers with one message, so the loop stops once the last thing sent is the
        // end. The cap of 100 pulls turns a session that never ends into a failed check instead of
        // a hang.
        for (int pull = 0; pull < 100 && sentCodes().last() != korvane::code::kShareDone.toByteArray(); ++pull)
            arrive(korvane::code::kSharePiece);
    }

    // Members are built in declaration order: config needs dir for its path, and session is
    // constructed from state, config and sender, so those three come first.
    QTemporaryDir dir;
    korvane::Session state{"v1.2"};
    korvane::ConfigFile config{dir.filePath(QStringLiteral("config.ini"))};
    korvane::Dispatcher dispatcher;
    RecordingSender sender;
    ShareSession session{state, config, sender};
};

struct PumpCase
{
    qsizetype size;
    QList<qsizetype> pieces; // sent before "一完"
};

class SharePumpTest : public ShareSessionTest, public testing::WithParamInterface<PumpCase>
{};

TEST_P(SharePumpTest, PiecesOfAThousandBytesThenTheEnd)
{
    const QByteArray content = bytes(GetParam().size);
    const QString path = hand(QStringLiteral(u"巡检 报告.xlsx"), content);
    ASSERT_EQ(sender.sent.size(), 1);
    EXPECT_EQ(sender.sent[0].first, korvane::code::kShareBegin.toByteArray());
    // The begin carries the logged-in user and the bare file name, without its folder.
    EXPECT_EQ(sender.sent[0].second, "unit01[&0&]" + g(u"巡检 报告.xlsx"));
    sender.sent.clear();

    // One pull per piece, plus one more that brings the end message; a 0-byte file needs a single
    // pull.
    const qsizetype pulls = GetParam().pieces.size() + 1;
    for (qsizetype i = 0; i < pulls; ++i)
        arrive(korvane::code::kSharePiece);
    ASSERT_EQ(sender.sent.size(), pulls);
    QByteArray sentBytes;
    for (qsizetype i = 0; i < GetParam().pieces.size(); ++i) {
        EXPECT_EQ(sender.sent[i].first, korvane::code::kSharePiece.toByteArray());
        // Pieces are 1000 bytes with the remainder last: 2500 gives 1000, 1000 and 500, and 2000
        // gives no empty third piece.
        EXPECT_EQ(sender.sent[i].second.size(), GetParam().pieces[i]);
        sentBytes += sender.sent[i].second;
    }
    EXPECT_EQ(sentBytes, content);
    EXPECT_EQ(sender.sent.last().first, korvane::code::kShareDone.toByteArray());
    // The end carries the user, the digest of the whole content and the encoded full path.
    EXPECT_EQ(sender.sent.last().second,
              "unit01[&0&]" + korvane::DigestText(content) + "[&0&]" + korvane::gbk::encode(path));
    EXPECT_EQ(session.currentHandOff()->state(), korvane::ShareHandOff::State::EndSent);

    // A pull after the end, with no file open, is ignored.
    arrive(korvane::code::kSharePiece);
    EXPECT_EQ(sender.sent.size(), pulls);
}

// The sizes cover a remainder, an exact multiple of 1000, an empty file and a file short of one
// full piece.
INSTANTIATE_TEST_SUITE_P(Sizes, SharePumpTest,
                         testing::Values(PumpCase{2500, {1000, 1000, 500}}, PumpCase{2000, {1000, 1000}},
                                         PumpCase{0, {}}, PumpCase{999, {999}}));

TEST_F(ShareSessionTest, PullBeforeAnyHandOffIsIgnored)
{
    arrive(korvane::code::kSharePiece);
    EXPECT_TRUE(sender.sent.isEmpty());
}

// Progress reports bytes sent against the total after each piece. With 2500 bytes there are three
// reports, the first at 1000 of 2500 and the last at 2500 of 2500; the fourth pull sends the end
// and reports nothing.
TEST_F(ShareSessionTest, ProgressCountsTheBytesSent)
{
    QSignalSpy progress(&session, &ShareSession::progress);
    hand(QStringLiteral("a.bin"), bytes(2500));
    for (int i = 0; i < 4; ++i)
        arrive(korvane::code::kSharePiece);
    ASSERT_EQ(progress.size(), 3);
    EXPECT_EQ(progress[0], (QVariantList{qint64(1000), qint64(2500)}));
    EXPECT_EQ(progress[2], (QVariantList{qint64(2500), qint64(2500)}));
}

TEST_F(ShareSessionTest, NewHandOffReplacesARunningUpload)
{
    hand(QStringLiteral("first.bin"), bytes(3000));
    arrive(korvane::code::kSharePiece);
    QPointer<const korvane::ShareHandOff> first = session.currentHandOff();
    ASSERT_TRUE(first);

    const QByteArray second = bytes(1500);
    const QString path = hand(QStringLiteral("second.bin"), second);
    EXPECT_NE(session.currentHandOff(), first.data());
    sender.sent.clear();
    // The second file is read from its first byte: 1500 bytes go as 1000 and 500, then the end
    // naming the second path.
    for (int i = 0; i < 3; ++i)
        arrive(korvane::code::kSharePiece);
    ASSERT_EQ(sentCodes(),
              (QList<QByteArray>{korvane::code::kSharePiece.toByteArray(), korvane::code::kSharePiece.toByteArray(),
                                 korvane::code::kShareDone.toByteArray()}));
    EXPECT_EQ(sender.sent[0].second + sender.sent[1].second, second);
    EXPECT_TRUE(sender.sent[2].second.endsWith(korvane::gbk::encode(path)));
}

TEST_F(ShareSessionTest, ExfileIsClearedWhateverFollows)
{
    QSignalSpy handed(&session, &ShareSession::fileHanded);
    // An empty value, a path that does not exist and a folder are each taken and cleared, with
    // nothing announced and no begin sent.
    for (const QByteArray& value : {QByteArray(), QByteArray("/no/such/file.txt"), dir.path().toUtf8()}) {
        config.write("EFWindow", "exfile", value);
        session.takeHandedFile();
        EXPECT_EQ(config.read("EFWindow", "exfile"), "");
    }
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_TRUE(sender.sent.isEmpty());
}

TEST_F(ShareSessionTest, FileThatCannotBeOpenedIsShownButNotAnnounced)
{
    QSignalSpy handed(&session, &ShareSession::fileHanded);
    const QString path = dir.filePath(QStringLiteral("locked.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Leaving only the owner's write right makes the file unreadable, unless the process reads any
    // file anyway, in which case the test is skipped.
    ASSERT_TRUE(file.setPermissions(QFileDevice::WriteOwner));
    if (QFile(path).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    config.write("EFWindow", "exfile", korvane::gbk::encode(path));
    session.takeHandedFile();
    ASSERT_EQ(handed.size(), 1);
    // fileHanded still fires, with false beside the path, but no begin goes out, so a later pull
    // finds nothing to send either.
    EXPECT_EQ(handed[0], (QVariantList{path, false}));
    EXPECT_TRUE(sender.sent.isEmpty());
    arrive(korvane::code::kSharePiece);
    EXPECT_TRUE(sender.sent.isEmpty());
}

TEST_F(ShareSessionTest, RepliesAreDroppedWhileTheWindowIsClosed)
{
    QSignalSpy succeeded(&session, &ShareSession::uploadSucceeded);
    QSignalSpy users(&session, &ShareSession::usersArrived);
    QSignalSpy answered(&session, &ShareSession::messageAnswered);
    // Uploads a file, then feeds the three replies the window takes: the end's answer with an id,
    // the user list and the message answer.
    const auto arriveAll = [&](const char* id) {
        handAndUpload(QStringLiteral("a.txt"), "a");
        sender.sent.clear();
        arrive(korvane::code::kShareDone, g(u"成功[&0&]") + id);
        arrive(korvane::code::kShareUsers, "@all[&0&]a[&0&]b");
        arrive(korvane::code::kShareMessage, g(u"消息已发送"));
    };
    arriveAll("SF000001");
    // While the window is closed, a success answer neither emits anything nor asks for the user
    // list.
    EXPECT_TRUE(sender.sent.isEmpty());
    EXPECT_EQ(succeeded.size() + users.size() + answered.size(), 0);

    const int opening = session.open();
    arriveAll("SF000002");
    EXPECT_EQ(succeeded.size(), 1);
    EXPECT_EQ(users.size(), 1);
    EXPECT_EQ(answered.size(), 1);
    // While it is open, a success answer also asks the server for its users, with an empty
    // payload.
    ASSERT_EQ(sentCodes(), QList<QByteArray>{korvane::code::kShareUsers.toByteArray()});
    EXPECT_EQ(sender.sent[0].second, "");

    // close takes the value open returned; after it, the three counts stay where they were.
    session.close(opening);
    arriveAll("SF000003");
    EXPECT_EQ(succeeded.size() + users.size() + answered.size(), 3);
}

TEST_F(ShareSessionTest, OnlySuccessWithAnIdentifierCounts)
{
    session.open();
    QSignalSpy succeeded(&session, &ShareSession::uploadSucceeded);
    QSignalSpy failed(&session, &ShareSession::uploadFailed);
    // Each failure breaks one rule: no payload, no separator, an empty id, another first word, a
    // first word with more after it, or an empty first word. Each one emits uploadFailed, and none
    // asks for users.
    const QList<QByteArray> failures{QByteArray(),         g(u"成功"),
                                     g(u"成功[&0&]"),      g(u"失败[&0&]校验失败"),
                                     g(u"成功了[&0&]SF1"), QByteArray("[&0&]SF000001")};
    for (const QByteArray& payload : failures) {
        handAndUpload(QStringLiteral("a.txt"), "a");
        arrive(korvane::code::kShareDone, payload);
    }
    EXPECT_TRUE(succeeded.isEmpty());
    EXPECT_EQ(failed.size(), failures.size());
    EXPECT_EQ(sentCodes().count(korvane::code::kShareUsers.toByteArray()), 0);
    handAndUpload(QStringLiteral("a.txt"), "a");
    // The second field alone is the id; any fields after it are ignored.
    arrive(korvane::code::kShareDone, g(u"成功[&0&]SF000009[&0&]more"));
    ASSERT_EQ(succeeded.size(), 1);
    EXPECT_EQ(succeeded[0][0].toByteArray(), "SF000009");
}

// A second file is handed over while the first one's answer is still on its way: that answer
// names the first file and must not be taken for the second's, or the share message would
// announce the wrong file. Each hand-off takes only the answer to its own end.
TEST_F(ShareSessionTest, AnAnswerForAnEarlierFileIsNotTheNewHandOffs)
{
    session.open();
    QSignalSpy succeeded(&session, &ShareSession::uploadSucceeded);
    handAndUpload(QStringLiteral("first.txt"), "first");
    hand(QStringLiteral("second.txt"), "second");
    // This answer arrives after the second file's begin but before its end, so it answers the
    // first end and is dropped.
    arrive(korvane::code::kShareDone, g(u"成功[&0&]SF000001")); // the first file's answer
    EXPECT_TRUE(succeeded.isEmpty());
    while (sentCodes().last() != korvane::code::kShareDone.toByteArray())
        arrive(korvane::code::kSharePiece);
    arrive(korvane::code::kShareDone, g(u"成功[&0&]SF000002"));
    ASSERT_EQ(succeeded.size(), 1);
    EXPECT_EQ(succeeded[0][0].toByteArray(), "SF000002");
}

// The server forgets an upload with its connection. The upload starts over from its first byte
// after the same user's next login, once: a second loss fails it.
TEST_F(ShareSessionTest, ALostConnectionStartsTheUploadOverOnceAfterTheSameUsersLogin)
{
    session.open();
    QSignalSpy interrupted(&session, &ShareSession::uploadInterrupted);
    QSignalSpy restarted(&session, &ShareSession::uploadRestarted);
    QSignalSpy failed(&session, &ShareSession::uploadFailed);
    QSignalSpy succeeded(&session, &ShareSession::uploadSucceeded);
    const QByteArray content = bytes(3000);
    hand(QStringLiteral("a.bin"), content);
    arrive(korvane::code::kSharePiece);
    session.onConnectionLost();
    EXPECT_EQ(interrupted.size(), 1);
    EXPECT_TRUE(failed.isEmpty());
    sender.sent.clear();
    arrive(korvane::code::kSharePiece); // a pull of the old connection's upload
    EXPECT_TRUE(sender.sent.isEmpty());

    state.logOut();
    // Logging the same user in again restarts the upload, and the only thing sent is a new begin.
    state.logIn(g(u"锅炉车间"), 10001);
    EXPECT_EQ(restarted.size(), 1);
    ASSERT_EQ(sentCodes(), QList<QByteArray>{korvane::code::kShareBegin.toByteArray()});
    for (int pull = 0; pull < 10 && sentCodes().last() != korvane::code::kShareDone.toByteArray(); ++pull)
        arrive(korvane::code::kSharePiece);
    // The end carries the digest of the whole file: nothing of the first try is counted.
    EXPECT_TRUE(sender.sent.last().second.contains(korvane::DigestText(content)));
    arrive(korvane::code::kShareDone, g(u"成功[&0&]SF000003"));
    EXPECT_EQ(succeeded.size(), 1);

    // A file handed over anew may start over again; its second loss fails it.
    hand(QStringLiteral("b.bin"), content);
    session.onConnectionLost();
    state.logOut();
    state.logIn(g(u"锅炉车间"), 10001);
    EXPECT_EQ(restarted.size(), 2);
    session.onConnectionLost();
    EXPECT_EQ(failed.size(), 1);
    sender.sent.clear();
    state.logOut();
    state.logIn(g(u"锅炉车间"), 10001);
    EXPECT_TRUE(sender.sent.isEmpty());
    EXPECT_EQ(restarted.size(), 2);
}

// The server ends what a session was receiving at a new login on the same connection too.
TEST_F(ShareSessionTest, ALoginDuringTheUploadStartsItOver)
{
    session.open();
    QSignalSpy restarted(&session, &ShareSession::uploadRestarted);
    hand(QStringLiteral("a.bin"), bytes(3000));
    arrive(korvane::code::kSharePiece);
    sender.sent.clear();
    // A login with no logout before it, on the same connection, restarts the upload the same way.
    state.logIn(g(u"锅炉车间"), 10001);
    EXPECT_EQ(restarted.size(), 1);
    EXPECT_EQ(sentCodes(), QList<QByteArray>{korvane::code::kShareBegin.toByteArray()});
}

// Another user's login: the hand-off was the earlier user's, and goes with what the window
// showed of it, whether its upload was cut off or done.
TEST_F(ShareSessionTest, AnotherUsersLoginDropsTheHandOff)
{
    for (const bool cutOff : {true, false}) {
        state.setCredentials("unit01", "pw");
        state.logIn(g(u"锅炉车间"), 10001);
        session.open();
        QSignalSpy dropped(&session, &ShareSession::handOffDropped);
        handAndUpload(QStringLiteral("a.bin"), bytes(100));
        if (cutOff)
            session.onConnectionLost();
        else
            arrive(korvane::code::kShareDone, g(u"成功[&0&]SF000004"));
        sender.sent.clear();
        state.logOut();
        state.setCredentials("unit02", "pw");
        state.logIn(g(u"化验室"), 10002);
        EXPECT_EQ(dropped.size(), 1) << cutOff;
        EXPECT_TRUE(sender.sent.isEmpty()) << cutOff;
        EXPECT_EQ(session.currentHandOff(), nullptr) << cutOff;
    }
}

TEST_F(ShareSessionTest, UserListWithoutAll)
{
    session.open();
    QSignalSpy users(&session, &ShareSession::usersArrived);
    // "@all" is removed wherever it stands, and the empty element after the last separator is not
    // taken as a user; the order of the rest is kept.
    arrive(korvane::code::kShareUsers, "@all[&0&]admin01[&0&]" + g(u"张三") + "[&0&]@all[&0&]dept01[&0&]");
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0][0].value<QList<QByteArray>>(), (QList<QByteArray>{"admin01", g(u"张三"), "dept01"}));
}

TEST_F(ShareSessionTest, MessageCarriesItsFiveFields)
{
    // There is no open() here, because sendMessage sends whether or not the window is open. The
    // payload is user, recipients, text, file id and the logged-in department name, joined by
    // "[&0&]".
    session.sendMessage("dept01|unit02", g(u"请查收"), "SF000003");
    ASSERT_EQ(sender.sent.size(), 1);
    EXPECT_EQ(sender.sent[0].first, korvane::code::kShareMessage.toByteArray());
    EXPECT_EQ(sender.sent[0].second,
              "unit01[&0&]dept01|unit02[&0&]" + g(u"请查收") + "[&0&]SF000003[&0&]" + g(u"锅炉车间"));
}

} // namespace
