/*
 * Checks that ShowNotice turns each payload into exactly one prompt: the first two bytes give the
 * flags, and the rest, cut at its first zero byte, is the text.
 */
#include "net/ShowNotice.h"

#include "ScriptedPrompter.h"
#include "TestText.h"

#include <gtest/gtest.h>

using korvane::ScriptedPrompter;

// Flags are the leading decimal digits of those two bytes, stopping at a non-digit or zero byte,
// so "6\0" gives 6 and a leading zero byte gives none; 65536 is added every time.
TEST(ShowNotice, MapsTheTwoDigitsToFlagsAndShowsTheRest)
{
    const struct
    {
        const char* name;
        QByteArray payload;
        QString text;
        int flags;
    } cases[] = {
        {"warning", "48" + g(u"请检查"), QStringLiteral(u"请检查"), 48 + 65536},
        {"information", "64" + g(u"保存成功"), QStringLiteral(u"保存成功"), 64 + 65536},
        {"stop", "16x", QStringLiteral("x"), 16 + 65536},
        {"not_digits", g(u"请检查"), QStringLiteral(u"检查"), 65536},
        {"one_byte", "6", QString(), 6 + 65536},
        {"empty", "", QString(), 65536},
        {"text_stops_at_zero", QByteArray("64ab\0cd", 7), QStringLiteral("ab"), 64 + 65536},
        // The two flag bytes are taken before the text is cut at its first zero byte.
        {"zero_among_the_flags", QByteArray("6\0", 2) + g(u"请检查"), QStringLiteral(u"请检查"), 6 + 65536},
        {"zero_first", QByteArray("\0", 1) + "4ab", QStringLiteral("ab"), 65536},
    };
    for (const auto& c : cases) {
        ScriptedPrompter prompter;
        korvane::ShowNotice(prompter, c.payload);
        ASSERT_EQ(prompter.shown().size(), 1) << c.name;
        EXPECT_EQ(prompter.shown()[0].text, c.text) << c.name;
        EXPECT_EQ(prompter.shown()[0].flags, c.flags) << c.name;
    }
}
