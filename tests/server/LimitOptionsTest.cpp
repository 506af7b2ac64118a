// The limits on the command line: each is parsed and range-checked, and the usage text names
// it with its default.
#include "admin/CommandLine.h"

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

TEST(LimitOptions, EachIsParsedCheckedAndShownWithItsDefault)
{
    // Each row pairs an option with a pointer to the ServerOptions member it sets and that
    // member's default, so one loop checks every limit.
    const struct
    {
        const char* option;
        int ServerOptions::*field;
        int defaultValue;
    } limits[] = {
        {"--login-idle-seconds", &ServerOptions::loginIdleSeconds, 120},
        {"--block-seconds", &ServerOptions::blockSeconds, 60},
        {"--max-per-address", &ServerOptions::maxPerAddress, 100},
        {"--max-before-login", &ServerOptions::maxBeforeLogin, 200},
        {"--max-plan-items", &ServerOptions::maxPlanItems, 500},
        {"--max-recipients", &ServerOptions::maxRecipients, 500},
        {"--max-queued-checks", &ServerOptions::maxQueuedChecks, 256},
        {"--max-queued-checks-per-address", &ServerOptions::maxQueuedChecksPerAddress, 64},
        {"--login-failures", &ServerOptions::loginFailures, 5},
        {"--login-backoff-max-seconds", &ServerOptions::loginBackoffMaxSeconds, 900},
        {"--max-inflate-before-login-mib", &ServerOptions::maxInflateBeforeLoginMib, 4},
        {"--max-unsent-mib", &ServerOptions::maxUnsentMib, 256},
        {"--max-sessions", &ServerOptions::maxSessions, 1000},
        {"--logged-in-idle-seconds", &ServerOptions::loggedInIdleSeconds, 28800},
        {"--max-sessions-per-account", &ServerOptions::maxSessionsPerAccount, 20},
        {"--max-level0-sessions", &ServerOptions::maxLevel0Sessions, 100},
        {"--max-queued-known-checks", &ServerOptions::maxQueuedKnownChecks, 64},
        {"--max-updates-before-login", &ServerOptions::maxUpdatesBeforeLogin, 4},
        {"--update-kib-per-second-before-login", &ServerOptions::updateKibPerSecondBeforeLogin, 4096},
        {"--max-plan-items-per-device", &ServerOptions::maxPlanItemsPerDevice, 100},
        {"--max-reminders-per-minute", &ServerOptions::maxRemindersPerMinute, 10},
        {"--web-max-connections", &ServerOptions::webMaxConnections, 256},
        {"--web-max-per-address", &ServerOptions::webMaxPerAddress, 16},
        {"--web-head-seconds", &ServerOptions::webHeadSeconds, 10},
        {"--web-password-tries", &ServerOptions::webPasswordTries, 5},
        {"--password-passes", &ServerOptions::passwordPasses, 2},
    };
    // Each parse starts from a program name and a database path, with only the option under test
    // appended.
    const QStringList base{QStringLiteral("korvane-server"), QStringLiteral("--db"), QStringLiteral("x.db")};
    const QString usage = UsageText();
    for (const auto& limit : limits) {
        const QString option = QString::fromLatin1(limit.option);
        SCOPED_TRACE(limit.option);
        // The default is read from a freshly constructed ServerOptions through the member pointer.
        EXPECT_EQ(ServerOptions().*limit.field, limit.defaultValue);

        // The value 7 equals none of the defaults, so a parse that ignored the option would fail
        // the check at 119.
        const CommandLine set = ParseCommandLine(base + QStringList{option, QStringLiteral("7")});
        ASSERT_TRUE(set.ok) << set.error.toStdString();
        EXPECT_EQ(set.options.*limit.field, 7);
        // Zero, a negative, a non-number and 1000001 must each fail for every option alike.
        for (const char* bad : {"0", "-3", "many", "1000001"})
            EXPECT_FALSE(ParseCommandLine(base + QStringList{option, QString::fromLatin1(bad)}).ok) << bad;

        // The option's entry in --help, up to the next option, states the default.
        const qsizetype at = usage.indexOf(QStringLiteral("  %1 N").arg(option));
        // The entry must begin with two spaces, the option and N; a missing entry stops the test
        // here instead of slicing from -1.
        ASSERT_GE(at, 0);
        // The entry ends where the next line starting with "  --" begins. For the last option in
        // the text indexOf gives -1, so the length is negative and mid takes the rest of the text.
        const QString entry = usage.mid(at, usage.indexOf(QStringLiteral("\n  --"), at + 1) - at);
        // For --login-idle-seconds this looks for "(default 120)". Searching only within the entry
        // keeps another option's default from satisfying the check.
        EXPECT_TRUE(entry.contains(QStringLiteral("(default %1)").arg(limit.defaultValue))) << entry.toStdString();
    }
}

} // namespace
