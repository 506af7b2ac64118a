// Device index replies kept ready: served again while nothing they list has changed, and made
// anew after any change to their devices, whichever connection (another server, an admin
// command) wrote it. Each reply is compared with the index read the long way, device by device.
#include "handlers/IndexReplies.h"

#include "DatabaseFixture.h"
#include "TestText.h"
#include "store/Database.h"
#include "store/DeviceStore.h"
#include "store/OrgStore.h"
#include "wire/PackedBlock.h"

#include <QSqlQuery>

#include <functional>
#include <string>

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

const QByteArray kCode = g(u"设名");

// The message the server answered with before replies were kept: every device of the node and
// of its listed units, read one record at a time.
QByteArray IndexReadTheLongWay(const Database& db, int node, const std::function<bool(int)>& listed)
{
    QByteArray text = kCode;
    bool first = true;
    for (const DeviceRecord& d : DeviceStore(db).devicesUnder(node)) {
        if (d.node != node && !listed(d.node))
            continue;
        if (!first)
            text.append("\r\n");
        first = false;
        text.append(QByteArray::number(d.id)).append('\t').append(d.name).append('\t').append(d.number);
        text.append('\t').append(d.componentsShown).append('\t').append(d.changesShown);
        text.append('\t').append(d.viewPassword).append('\t').append(d.qrPage);
    }
    return text;
}

bool Everything(int)
{
    return true;
}

class IndexRepliesTest : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DatabaseFixture::SetUp());
        OrgStore org(*db);
        ASSERT_TRUE(org.add(OrgNode{10000, g(u"动力部"), 0, 0}));
        ASSERT_TRUE(org.add(OrgNode{10001, g(u"锅炉车间"), 10000, 0}));
        ASSERT_TRUE(org.add(OrgNode{10002, g(u"空压站"), 10000, 1}));
        DeviceStore devices(*db);
        for (int n = 1; n <= 3; ++n) {
            for (int unit : {10001, 10002}) {
                const QByteArray number = "SB" + QByteArray::number(unit) + "-" + QByteArray::number(n);
                ASSERT_TRUE(devices.add({0, unit, g(u"水泵") + QByteArray::number(n), number, "3", "2", "pw",
                                         number.toLower()},
                                        "archive"));
            }
        }
        // A device of the department itself, listed before its units' devices.
        ASSERT_TRUE(devices.add({0, 10000, g(u"变压器"), "SB10000-1", "1", "1", "", "sb10000-1"}, "archive"));
        QString error;
        other = Database::open(path(), &error);
        ASSERT_TRUE(other) << error.toStdString();
    }

    // The reply for `node`, unpacked, checked against the index read the long way.
    QByteArray ask(IndexReplies& replies, int node, const std::function<bool(int)>& listed = Everything)
    {
        const std::optional<IndexReplies::Reply> reply = replies.reply(kCode, node, listed);
        if (!reply) {
            ADD_FAILURE() << "no reply for " << node;
            return {};
        }
        const QByteArray message = korvane::Unpack(reply->block);
        EXPECT_EQ(reply->payloadSize, message.size() - kCode.size());
        EXPECT_EQ(message, IndexReadTheLongWay(*db, node, listed)) << "node " << node;
        return message;
    }

    // A second connection to the same database: another server, or an admin command.
    std::unique_ptr<Database> other;
};

TEST_F(IndexRepliesTest, UnchangedDevicesAreServedFromTheKeptReply)
{
    IndexReplies replies(*db);
    const QByteArray department = ask(replies, 10000);
    ask(replies, 10001);
    EXPECT_EQ(replies.made(), 2);
    EXPECT_EQ(ask(replies, 10000), department);
    ask(replies, 10001);
    EXPECT_EQ(replies.made(), 2);

    // Saving a device with the values it has already, or changing its archive alone, changes
    // nothing the index lists.
    DeviceStore devices(*other);
    ASSERT_TRUE(devices.update(*devices.findByNumber("SB10001-2")));
    ASSERT_TRUE(devices.saveArchive(devices.findByNumber("SB10001-2")->id, "another archive", std::nullopt, "admin01"));
    ask(replies, 10000);
    EXPECT_EQ(replies.made(), 2);
}

struct Change
{
    const char* name; // of the test case
    std::function<bool(const Database&)> apply;
};

const Change kChanges[] = {
    {"NameChanged",
     [](const Database& d) {
         DeviceStore devices(d);
         DeviceRecord device = *devices.findByNumber("SB10001-2");
         device.name = g(u"新名称");
         return devices.update(device);
     }},
    {"ShownFieldsSavedWithAnArchive",
     [](const Database& d) {
         DeviceStore devices(d);
         return devices.saveArchive(devices.findByNumber("SB10002-3")->id, "edited archive",
                                    ShownFields{"9", "8", "newpw"}, "unit01");
     }},
    {"DeviceAdded",
     [](const Database& d) {
         return DeviceStore(d).add({0, 10001, g(u"风机"), "SB10001-9", "", "", "", "sb10001-9"}, "").has_value();
     }},
    {"DeviceRemoved",
     [](const Database& d) {
         QSqlQuery q = d.prepare(QStringLiteral("DELETE FROM devices WHERE number = ?"));
         q.addBindValue(QByteArray("SB10001-1"));
         return Database::run(q) && q.numRowsAffected() == 1;
     }},
    {"DeviceMovedToTheOtherUnit",
     [](const Database& d) {
         DeviceStore devices(d);
         DeviceRecord device = *devices.findByNumber("SB10001-3");
         device.node = 10002;
         return devices.update(device);
     }},
    {"UnitWithADeviceAdded",
     [](const Database& d) {
         return OrgStore(d).add(OrgNode{10003, g(u"配电室"), 10000, 2})
                && DeviceStore(d).add({0, 10003, g(u"开关柜"), "SB10003-1", "", "", "", "sb10003-1"}, "").has_value();
     }},
    {"UnitsReordered",
     [](const Database& d) {
         QSqlQuery q = d.prepare(QStringLiteral("UPDATE org_nodes SET position = 5 WHERE value = 10001"));
         return Database::run(q);
     }},
};

class IndexChangeTest : public IndexRepliesTest, public ::testing::WithParamInterface<Change>
{};

// Each reply is checked against the database after the change, which another connection made.
TEST_P(IndexChangeTest, IsInTheNextReply)
{
    IndexReplies replies(*db);
    QList<QByteArray> before;
    for (int node : {10000, 10001, 10002})
        before.append(ask(replies, node));
    ASSERT_TRUE(GetParam().apply(*other));
    QList<QByteArray> after;
    for (int node : {10000, 10001, 10002})
        after.append(ask(replies, node));
    EXPECT_NE(after[0], before[0]) << "the department lists every change";
    // The new replies are then served as they are.
    const qint64 made = replies.made();
    for (int node : {10000, 10001, 10002})
        ask(replies, node);
    EXPECT_EQ(replies.made(), made);
}

INSTANTIATE_TEST_SUITE_P(Changes, IndexChangeTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST_F(IndexRepliesTest, ADepartmentListsOnlyTheUnitsAdmittedEachWithItsOwnReply)
{
    IndexReplies replies(*db);
    const auto firstUnitOnly = [](int unit) { return unit == 10001; };
    const QByteArray all = ask(replies, 10000);
    const QByteArray some = ask(replies, 10000, firstUnitOnly);
    EXPECT_FALSE(some.contains("SB10002-"));
    EXPECT_TRUE(all.contains("SB10002-"));
    EXPECT_EQ(ask(replies, 10000), all);
    EXPECT_EQ(ask(replies, 10000, firstUnitOnly), some);
    EXPECT_EQ(replies.made(), 2);
}

TEST_F(IndexRepliesTest, UnknownNodeHasNoReplyAndRepliesStayWithinTheirBudget)
{
    IndexReplies unbounded(*db);
    EXPECT_FALSE(unbounded.reply(kCode, 99999, Everything));
    ask(unbounded, 10001);
    const qint64 oneReply = unbounded.heldBytes();
    ASSERT_GT(oneReply, 0);

    // Room for one unit's reply: asking the units in turn makes each anew.
    IndexReplies bounded(*db, oneReply + oneReply / 2);
    for (int node : {10001, 10002, 10001, 10002})
        ask(bounded, node);
    EXPECT_EQ(bounded.made(), 4);
    EXPECT_LE(bounded.heldBytes(), oneReply + oneReply / 2);
    ask(bounded, 10002);
    EXPECT_EQ(bounded.made(), 4);
}

} // namespace
