#include "update/VersionCheck.h"

#include "FakeSeams.h"
#include "ScriptedPrompter.h"
#include "base/RunDirectory.h"
#include "base/Session.h"
#include "update/UpdateDownload.h"
#include "wire/MessageCodes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvane::box::kAnswerCancel;
using korvane::box::kAnswerOk;

namespace {

struct VersionFixture
{
    VersionFixture()
    {
        QObject::connect(&check, &korvane::VersionCheck::updateRequested, [this] { ++updateWindows; });
        QObject::connect(&check, &korvane::VersionCheck::endRequested, [this] { ++ends; });
    }
    korvane::Session session{"v1.2"};
    RecordingSender sender;
    ManualLink link;
    ManualTimer timer;
    korvane::ConnectionKeeper keeper{session, sender, link, timer};
    korvane::ScriptedPrompter prompter;
    QTemporaryDir dir;
    korvane::RunDirectory run{dir.path()};
    korvane::UpdateDownload download{run, sender, prompter};
    korvane::VersionCheck check{session, sender, prompter, keeper, download};
    int updateWindows = 0;
    int ends = 0;
};

TEST(VersionCheck, EqualVersionIsConfirmedSilentlyThenReported)
{
    VersionFixture f;
    f.check.onReply("v1.2");
    EXPECT_TRUE(f.session.versionChecked());
    EXPECT_TRUE(f.prompter.shown().isEmpty());
    f.check.onReply("v1.2");
    ASSERT_EQ(f.prompter.shown().size(), 1);
    EXPECT_EQ(f.prompter.shown()[0].text, QStringLiteral(u"提示：当前版本为最新版本"));
    EXPECT_EQ(f.prompter.shown()[0].flags, 64);
    EXPECT_EQ(f.ends, 0);
}

TEST(VersionCheck, DifferentVersionSuspendsAsksAndUpdatesOrEnds)
{
    for (int answer : {kAnswerOk, kAnswerCancel}) {
        VersionFixture f;
        f.keeper.start();
        f.prompter.script({answer});
        f.check.onReply("V1.2"); // case counts
        EXPECT_EQ(f.keeper.state(), korvane::ConnectionKeeper::State::Suspended);
        ASSERT_EQ(f.prompter.shown().size(), 1);
        EXPECT_EQ(f.prompter.shown()[0].text, QStringLiteral(u"提示：发现新版本，请确定是否立即更新？"));
        EXPECT_EQ(f.prompter.shown()[0].flags, 65);
        EXPECT_EQ(f.updateWindows, answer == kAnswerOk ? 1 : 0);
        EXPECT_EQ(f.ends, answer == kAnswerOk ? 0 : 1); // after OK, the update window's closing ends it
        EXPECT_FALSE(f.session.versionChecked());
    }
}

// The connection is lost during an update download and comes back: the keeper asks for the
// version again, and the answer starts the same download over instead of asking the user a
// second time (and leaving the first download hanging).
TEST(VersionCheck, AReconnectDuringADownloadStartsItOverWithoutAskingAgain)
{
    VersionFixture f;
    f.prompter.script({kAnswerOk});
    f.check.onReply("v1.3");
    ASSERT_EQ(f.updateWindows, 1);
    f.download.request(); // the update window asks for the download
    f.download.onStart("1000");
    f.download.onPiece(QByteArray(400, 'x'));
    ASSERT_EQ(f.download.percentage(), 40);
    f.sender.sent.clear();

    f.check.onReply("v1.3");                 // after the reconnect
    EXPECT_EQ(f.prompter.shown().size(), 1); // asked once only
    EXPECT_EQ(f.updateWindows, 1);
    EXPECT_EQ(f.ends, 0);
    ASSERT_EQ(f.sender.sent.size(), 1);
    EXPECT_EQ(f.sender.sent[0].first, korvane::code::kUpdate.toByteArray());
    EXPECT_EQ(f.download.received(), 0);
    f.download.onStart("1000"); // the download starts over in the same staging file
    f.download.onPiece(QByteArray(1000, 'y'));
    EXPECT_EQ(f.download.percentage(), 100);
}

} // namespace
