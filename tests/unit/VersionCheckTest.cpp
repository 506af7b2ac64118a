#include "update/VersionCheck.h"

#include "FakeSeams.h"
#include "base/Records.h"
#include "base/ScriptedPrompter.h"

#include <gtest/gtest.h>

using korvane::box::kAnswerCancel;
using korvane::box::kAnswerOk;

namespace {

struct VersionFixture
{
    VersionFixture() : keeper(records, sender, link, timer), check(records, prompter, keeper)
    {
        records.state.localVersion = "v1.2";
        QObject::connect(&check, &korvane::VersionCheck::updateRequested, [this] { ++updateWindows; });
        QObject::connect(&check, &korvane::VersionCheck::endRequested, [this] { ++ends; });
    }
    korvane::Records records;
    RecordingSender sender;
    ManualLink link;
    ManualTimer timer;
    korvane::ConnectionKeeper keeper;
    korvane::ScriptedPrompter prompter;
    korvane::VersionCheck check;
    int updateWindows = 0;
    int ends = 0;
};

TEST(VersionCheck, EqualVersionIsConfirmedSilentlyThenReported)
{
    VersionFixture f;
    f.check.onReply("v1.2");
    EXPECT_TRUE(f.records.state.versionChecked);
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
        EXPECT_FALSE(f.records.state.versionChecked);
    }
}

} // namespace
