/*
 * Tests a runner that, on each check, delivers every plan item whose schedule fires in a minute
 * passed since the previous check, looking at each minute once. The fixture drives it through two
 * lambdas: one returns the test's now, the other records each delivery as content@hh:mm. Each case
 * moves now and calls check. The cases show that the minute the runner starts in is skipped and
 * that catching up reaches back at most an hour. A clock set back is followed, and items that are
 * deleted, or whose device is deleted, stop firing.
 */
#include "handlers/ScheduleRunner.h"

#include "DatabaseFixture.h"
#include "TestText.h"
#include "store/Database.h"
#include "store/DeviceStore.h"
#include "store/OrgStore.h"
#include "store/PlanStore.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

// Every case starts from a two-level organization with one device in unit 10001, numbered
// SB10001-01 and named 锅炉.
class ScheduleRunnerTest : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DatabaseFixture::SetUp());
        plans = std::make_unique<PlanStore>(*db);
        devices = std::make_unique<DeviceStore>(*db);
        OrgStore org(*db);
        ASSERT_TRUE(org.add(OrgNode{10000, g(u"动力部"), 0, 0}));
        ASSERT_TRUE(org.add(OrgNode{10001, g(u"锅炉车间"), 10000, 0}));
        ASSERT_TRUE(devices->add(DeviceRecord{0, 10001, g(u"锅炉"), "SB10001-01", {}, {}, {}, "p1"}, "a"));
    }

    // Saves one item as admin01; the device is given by number unless another one is passed.
    void addItem(const char16_t* type, const char* time, const char* content, const QByteArray& device = "SB10001-01")
    {
        PlanChange change;
        change.item = PlanItem{0, device, "unit01", g(type), time, content};
        ASSERT_TRUE(plans->apply({change}, "admin01").has_value());
    }

    // A runner on a clock the test moves; returns the contents delivered, with their minute.
    std::unique_ptr<ScheduleRunner> runner()
    {
        return std::make_unique<ScheduleRunner>(
            *plans, *devices, [this] { return now; },
            [this](const PlanItem& item, const QDateTime& minute) {
                delivered.append(item.content + "@" + minute.toString(QStringLiteral("hh:mm")).toLatin1());
            });
    }

    std::unique_ptr<PlanStore> plans;
    std::unique_ptr<DeviceStore> devices;
    // The clock starts on Thursday 5 March 2026 at 08:29:40, twenty seconds before the 08:30
    // minute.
    QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(8, 29, 40));
    QList<QByteArray> delivered;
};

TEST_F(ScheduleRunnerTest, DeliversEachItemOnceInTheMinuteItFires)
{
    addItem(u"时", "8/30", "daily");
    addItem(u"分", "31", "hourly");
    // Weekday 5 never fires on this Thursday.
    addItem(u"周", "5/8/30", "friday");
    auto r = runner();

    r->check(); // still 08:29, the minute the runner started in
    EXPECT_TRUE(delivered.isEmpty());
    now = now.addSecs(25); // 08:30:05
    r->check();
    now = now.addSecs(30); // 08:30:35, same minute: nothing again
    r->check();
    EXPECT_EQ(delivered, (QList<QByteArray>{"daily@08:30"}));

    // The hourly item at minute 31 is delivered with its own minute, 08:31, even though it is
    // found at 08:32.
    now = now.addSecs(120); // 08:32:35: 08:31 and 08:32 were both passed
    r->check();
    EXPECT_EQ(delivered, (QList<QByteArray>{"daily@08:30", "hourly@08:31"}));
}

TEST_F(ScheduleRunnerTest, AnItemSavedInTheMinuteItIsDueFiresOnce)
{
    auto r = runner();
    now = now.addSecs(25); // 08:30:05: the minute is looked at with nothing due
    r->check();
    addItem(u"时", "8/30", "saved at 08:30");
    now = now.addSecs(30); // 08:30:35
    // Minute 08:30 had already been looked at, yet the item saved within it is delivered here, and
    // the later checks in the same minute and at 08:31 do not repeat it.
    r->check();
    now = now.addSecs(15); // 08:30:50
    r->check();
    now = now.addSecs(15); // 08:31:05
    r->check();
    EXPECT_EQ(delivered, (QList<QByteArray>{"saved at 08:30@08:30"}));
}

TEST_F(ScheduleRunnerTest, CatchesUpAtMostAnHourAndFollowsAClockSetBack)
{
    addItem(u"分", "0", "on the hour");
    auto r = runner();
    now = now.addSecs(5 * 3600); // 13:29:40: 09:00 .. 13:00 passed, only the last hour is looked at
    r->check();
    // The hour before 13:29:40 holds only 13:00, so 09:00 to 12:00 are never delivered.
    EXPECT_EQ(delivered, (QList<QByteArray>{"on the hour@13:00"}));

    now = QDateTime(QDate(2026, 3, 5), QTime(11, 59, 30)); // the clock was set back
    r->check();
    now = now.addSecs(60); // 12:00:30
    r->check();
    // 12:00 lay outside the earlier hour of catching up, so after the clock went back it is
    // delivered now, once.
    EXPECT_EQ(delivered, (QList<QByteArray>{"on the hour@13:00", "on the hour@12:00"}));
}

TEST_F(ScheduleRunnerTest, DeletedItemsNoLongerFire)
{
    addItem(u"时", "8/30", "daily");
    auto r = runner();
    PlanChange removal;
    removal.kind = PlanChange::Kind::Delete;
    // The id of the single item, read back from the store.
    removal.item.id = plans->all().first().id;
    ASSERT_TRUE(plans->apply({removal}, "admin01").has_value());
    now = now.addSecs(60);
    r->check();
    EXPECT_TRUE(delivered.isEmpty());
}

TEST_F(ScheduleRunnerTest, ItemsOfADeletedDeviceDoNotFire)
{
    addItem(u"分", "30", "by number");
    addItem(u"分", "30", "by name", g(u"锅炉"));
    // This number names no device, so its item is never delivered.
    addItem(u"分", "30", "never a device", "SB99999-99");
    auto r = runner();
    now = now.addSecs(25); // 08:30:05
    r->check();
    EXPECT_EQ(delivered, (QList<QByteArray>{"by number@08:30", "by name@08:30"}));

    // The row is deleted in SQL, not through the device store; the affected-row count confirms the
    // number matched.
    QSqlQuery removal = db->prepare(QStringLiteral("DELETE FROM devices WHERE number = ?"));
    removal.addBindValue(QByteArray("SB10001-01")); // texts are stored as their GBK bytes
    ASSERT_TRUE(Database::run(removal));
    ASSERT_EQ(removal.numRowsAffected(), 1);
    delivered.clear();
    now = now.addSecs(3600); // 09:30:05
    r->check();
    // With the device gone, neither the item by number nor the item by name fires at 09:30.
    EXPECT_TRUE(delivered.isEmpty());
}

TEST_F(ScheduleRunnerTest, TicksAroundAMinuteBoundaryDeliverOnce)
{
    // The task time texts as the editor writes them, leading zeros included.
    addItem(u"时", "08/30", "typed with zeros");
    // Fires on 5 March at 08:31, with a zero-padded day.
    addItem(u"月", "3/05/8/31", "yearly");
    auto r = runner();
    const QDateTime boundary(QDate(2026, 3, 5), QTime(8, 30));
    // Ticks at 1 ms before 08:30, on it, 1 ms after, and at 59.999, 60 and 60.001 seconds. Three
    // fall within 08:30 and two within 08:31, and each item is still delivered once.
    for (const int ms : {-1, 0, 1, 59999, 60000, 60001}) {
        now = boundary.addMSecs(ms);
        r->check();
    }
    EXPECT_EQ(delivered, (QList<QByteArray>{"typed with zeros@08:30", "yearly@08:31"}));
    // A server too busy to tick for three minutes still delivers each passed minute once.
    addItem(u"分", "33", "late");
    // 08:32, 08:33 and 08:34 passed without a tick; the item at minute 33 is delivered once, and
    // the second check repeats nothing.
    now = boundary.addSecs(4 * 60 + 10); // 08:34:10
    r->check();
    r->check();
    EXPECT_EQ(delivered, (QList<QByteArray>{"typed with zeros@08:30", "yearly@08:31", "late@08:33"}));
}

} // namespace
