/*
 * Tests TurnQueue, which holds jobs by address and hands them out one at a time through takeNext.
 * Addresses take turns, while each address keeps its own order. A caller runs the job and then
 * calls finished with its address; until then the job still counts toward count and countFrom.
 * Jobs pushed with the third argument true go before all others, and they also take turns by
 * address.
 */
#include "net/TurnQueue.h"

#include <QString>

#include <gtest/gtest.h>

namespace korvane::server {
namespace {

// Queues `count` jobs from `address`, each appending its name to `order` when run.
void Queue(TurnQueue& queue, const QString& address, int count, QStringList& order)
{
    // Each job captures its own name, the address plus its index, and appends it to order when
    // run.
    for (int i = 0; i < count; ++i)
        queue.push(address, [&order, name = address + QString::number(i)] { order << name; });
}

// Runs every job in the order the queue hands them out.
void Drain(TurnQueue& queue)
{
    // takeNext yields an address and its job until nothing is waiting; finished must follow each
    // run.
    while (auto next = queue.takeNext()) {
        next->second();
        queue.finished(next->first);
    }
}

TEST(TurnQueue, AddressesTakeTurnsAndKeepTheirOwnOrder)
{
    TurnQueue queue;
    QStringList order;
    Queue(queue, QStringLiteral("a"), 4, order);
    Queue(queue, QStringLiteral("b"), 1, order);
    Queue(queue, QStringLiteral("c"), 2, order);
    EXPECT_EQ(queue.count(), 7);
    EXPECT_EQ(queue.countFrom(QStringLiteral("a")), 4);
    Drain(queue);
    // Turns go a, b, c and round again; b drops out after one job and c after two, which leaves
    // a's last two jobs back to back.
    EXPECT_EQ(order.join(u' '), QStringLiteral("a0 b0 c0 a1 c1 a2 a3"));
    EXPECT_EQ(queue.count(), 0);
    EXPECT_EQ(queue.countFrom(QStringLiteral("a")), 0);
    EXPECT_FALSE(queue.takeNext());
}

TEST(TurnQueue, ALateAddressIsServedBeforeTheRestOfAFlood)
{
    TurnQueue queue;
    QStringList order;
    Queue(queue, QStringLiteral("flood"), 100, order);
    // The flood's first job is taken before the late address arrives.
    auto first = queue.takeNext();
    ASSERT_TRUE(first);
    Queue(queue, QStringLiteral("honest"), 1, order);
    first->second();
    queue.finished(first->first);
    Drain(queue);
    ASSERT_EQ(order.size(), 101);
    // Index 2 means only one more flood job ran before it, not the other 99.
    EXPECT_EQ(order.indexOf(QStringLiteral("honest0")), 2);
}

TEST(TurnQueue, JobsQueuedAheadGoBeforeEveryOtherInTurnsByAddress)
{
    TurnQueue queue;
    QStringList order;
    // Fifty failing addresses with work waiting, then two owners' logins queued ahead.
    for (int i = 0; i < 50; ++i)
        Queue(queue, QStringLiteral("guess%1-").arg(i), 2, order);
    const auto ahead = [&](const QString& address) {
        queue.push(
            address, [&order, address] { order << address; }, true);
    };
    ahead(QStringLiteral("owner"));
    ahead(QStringLiteral("owner"));
    ahead(QStringLiteral("other-owner"));
    EXPECT_EQ(queue.count(), 103);
    EXPECT_EQ(queue.countFrom(QStringLiteral("owner")), 2);
    Drain(queue);
    ASSERT_EQ(order.size(), 103);
    // owner and other-owner take turns among the jobs queued ahead, and the waiting addresses
    // start only after all three of those jobs.
    EXPECT_EQ(order.mid(0, 4).join(u' '), QStringLiteral("owner other-owner owner guess0-0"));
    EXPECT_EQ(queue.count(), 0);
}

TEST(TurnQueue, AJobCountsUntilItHasFinished)
{
    TurnQueue queue;
    QStringList order;
    Queue(queue, QStringLiteral("a"), 1, order);
    auto job = queue.takeNext();
    ASSERT_TRUE(job);
    EXPECT_EQ(queue.countFrom(QStringLiteral("a")), 1);
    // The only job from a is running, so nothing is waiting.
    EXPECT_FALSE(queue.takeNext());
    // More work from the same address while the first runs is counted with it.
    Queue(queue, QStringLiteral("a"), 1, order);
    EXPECT_EQ(queue.countFrom(QStringLiteral("a")), 2);
    // Finishing the taken job leaves just the second one counted.
    queue.finished(job->first);
    EXPECT_EQ(queue.countFrom(QStringLiteral("a")), 1);
    EXPECT_EQ(queue.count(), 1);
}

} // namespace
} // namespace korvane::server
