/*
 * Tests a login throttle that lets a set number of failures pass free and then holds both the
 * failing account and the failing address, with a wait that doubles for each further failure. The
 * throttle is fed through failed and succeeded and asked through waitSeconds. An address that has
 * logged in to an account is spared the hold that others' failures put on that account, but not
 * the hold earned by its own failures.
 */
#include "handlers/LoginThrottle.h"

#include <gtest/gtest.h>

namespace korvane::server {
namespace {

// The number of failures that cost no wait; every expected wait below is counted from it.
constexpr int kFree = 3;

void FailTimes(LoginThrottle& throttle, const char* name, const QString& address, int times)
{
    for (int i = 0; i < times; ++i)
        throttle.failed(name, address);
}

TEST(LoginThrottle, FailuresBeyondTheFreeOnesHoldTheAccountAndTheAddress)
{
    LoginThrottle throttle(kFree, 900);
    const QString guesser = QStringLiteral("10.0.0.9");
    FailTimes(throttle, "unit01", guesser, kFree);
    EXPECT_EQ(throttle.waitSeconds("unit01", guesser), 0) << "the free failures cost nothing";
    throttle.failed("unit01", guesser);
    EXPECT_EQ(throttle.waitSeconds("unit01", guesser), 1);
    EXPECT_EQ(throttle.waitSeconds("unit01", QStringLiteral("10.0.0.10")), 1) << "the account, from anywhere";
    EXPECT_EQ(throttle.waitSeconds("dept01", guesser), 1) << "the address, for any account";
    EXPECT_EQ(throttle.waitSeconds("dept01", QStringLiteral("10.0.0.10")), 0);
    FailTimes(throttle, "unit01", guesser, 3);
    // Failures four to seven give waits of 1, 2, 4 and 8 seconds, so the seventh failure reads 8.
    EXPECT_EQ(throttle.waitSeconds("unit01", guesser), 8) << "doubling with each further failure";
}

TEST(LoginThrottle, TheOwnersAddressIsNotLockedOutByOthersFailures)
{
    LoginThrottle throttle(kFree, 900);
    const QString owner = QStringLiteral("10.0.0.5");
    const QString guesser = QStringLiteral("10.0.0.9");
    throttle.succeeded("unit01", owner);
    FailTimes(throttle, "unit01", guesser, kFree + 10);
    EXPECT_GT(throttle.waitSeconds("unit01", guesser), 0);
    EXPECT_GT(throttle.waitSeconds("unit01", QStringLiteral("10.0.0.10")), 0);
    EXPECT_EQ(throttle.waitSeconds("unit01", owner), 0);
    // Its own failures still hold it back, by its address.
    FailTimes(throttle, "unit01", owner, kFree + 1);
    // The owner's address earns its own wait from its own failures, starting at one second after
    // kFree + 1.
    EXPECT_EQ(throttle.waitSeconds("unit01", owner), 1);
    // A login of another account from that address earns nothing for this one.
    LoginThrottle other(kFree, 900);
    other.succeeded("dept01", owner);
    FailTimes(other, "unit01", guesser, kFree + 1);
    // The success was for dept01, so the owner's address has no exemption for unit01 and is held
    // by unit01's account hold.
    EXPECT_EQ(other.waitSeconds("unit01", owner), 1);
}

} // namespace
} // namespace korvane::server
