/*
 * Checks CarryOut: a Refusal is shown through the prompter and returns false without sending. An
 * OutgoingRequest sends its code and payload, returns true and shows nothing.
 */
#include "accounts/FormOutcome.h"

#include "FakeSeams.h"
#include "ScriptedPrompter.h"

#include <gtest/gtest.h>

TEST(FormOutcome, ARefusalIsShownWithAStopIconAndARequestIsSent)
{
    korvane::ScriptedPrompter prompter;
    RecordingSender sender;
    sender.connected = false; // a failed send still counts as sent: failures of sends are silent

    EXPECT_FALSE(korvane::CarryOut(korvane::Refusal{QStringLiteral("no")}, prompter, sender));
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].text, QStringLiteral("no"));
    EXPECT_EQ(prompter.shown()[0].flags, 16);
    EXPECT_TRUE(sender.sent.isEmpty());

    EXPECT_TRUE(korvane::CarryOut(korvane::OutgoingRequest{"code", "payload"}, prompter, sender));
    ASSERT_EQ(sender.sent.size(), 1);
    EXPECT_EQ(sender.sent[0].first, "code");
    EXPECT_EQ(sender.sent[0].second, "payload");
    // The count is still one, so the request added no prompt.
    EXPECT_EQ(prompter.shown().size(), 1);
}
