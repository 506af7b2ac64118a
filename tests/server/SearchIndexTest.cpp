// The search over every device: tree order, the permission rule's nodes only, the cap and the
// pages, and never a stale device after a change through another connection (another server or
// an admin command).
#include "handlers/SearchIndex.h"

#include "DatabaseFixture.h"
#include "TestText.h"
#include "store/Database.h"
#include "store/DeviceStore.h"
#include "store/OrgStore.h"
#include "wire/Permissions.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::server;

namespace {

// Each test starts from the same tree of two departments, three units and five devices. It also
// gets a second connection to the same database, so that changes can reach the store without going
// through db.
class SearchIndexTest : public DatabaseFixture
{
protected:
    // The tree is built through OrgStore and the devices through DeviceStore before any
    // SearchIndex exists, so every index in a test is made after all the rows are in place.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DatabaseFixture::SetUp());
        OrgStore org(*db);
        // Positions (the last field) run against the numbers: department 20000 is placed before
        // 10000 and unit 10002 before 10001, so any expected order below can only come from
        // positions, never from sorting by number.
        ASSERT_TRUE(org.add(OrgNode{20000, g(u"生产部"), 0, 0}));
        ASSERT_TRUE(org.add(OrgNode{10000, g(u"动力部"), 0, 1}));
        ASSERT_TRUE(org.add(OrgNode{10002, g(u"空压站"), 10000, 0}));
        ASSERT_TRUE(org.add(OrgNode{10001, g(u"锅炉车间"), 10000, 1}));
        ASSERT_TRUE(org.add(OrgNode{20001, g(u"一车间"), 20000, 0}));
        DeviceStore devices(*db);
        // Each device is added with id 0 and an empty archive, and its number, lowercased, goes
        // into the last field of the record.
        const auto add = [&devices](int node, const QByteArray& number, const QByteArray& name) {
            return devices.add({0, node, name, number, "", "", "", number.toLower()}, "").has_value();
        };
        ASSERT_TRUE(add(10001, "SB10001-01", g(u"锅炉给水泵")));
        ASSERT_TRUE(add(10001, "SB10001-02", g(u"引风机")));
        ASSERT_TRUE(add(10002, "SB10002-01", g(u"空压机")));
        // This device hangs directly on department 10000, not on a unit, which is why its hit
        // below has unit 10000 and an empty unit name.
        ASSERT_TRUE(add(10000, "SB10000-01", g(u"主变压器")));
        ASSERT_TRUE(add(20001, "SC20001-01", g(u"冲压机泵")));
        QString error;
        // Opened from the same file path, so its writes are commits the index can only learn of
        // from the database.
        other = Database::open(path(), &error);
        ASSERT_TRUE(other) << error.toStdString();
    }

    // Gives the hit numbers in result order, so one comparison checks both which devices matched
    // and their order.
    static QList<QByteArray> numbers(const SearchIndex::Result& result)
    {
        QList<QByteArray> list;
        for (const search::Hit& hit : result.hits)
            list.append(hit.number);
        return list;
    }

    // Turns a user's level into the per-node test that find takes, deciding each node through
    // MayBrowse.
    static std::function<bool(int)> level(int value)
    {
        return [value](int node) { return MayBrowse(value, node); };
    }

    std::unique_ptr<Database> other; // another server on the same database, or an admin command
};

TEST_F(SearchIndexTest, FindsByNumberOrNameInTreeOrderWithUnitAndDepartment)
{
    SearchIndex index(*db);
    // Offset 0 with the default page size and cap; the lowercase "sb" finds the upper-case
    // numbers.
    const SearchIndex::Result all = index.find("sb", level(kAdministratorLevel), 0);
    // Departments in their order, each with its own devices first and then its units' in theirs.
    EXPECT_EQ(numbers(all), (QList<QByteArray>{"SB10000-01", "SB10002-01", "SB10001-01", "SB10001-02"}));
    EXPECT_EQ(all.found, 4);
    EXPECT_FALSE(all.capped);
    // deviceId is copied from the hit itself because the store assigns it; every other field is
    // checked, including the empty unit name.
    EXPECT_EQ(all.hits[0], (search::Hit{all.hits[0].deviceId, "SB10000-01", g(u"主变压器"), 10000, g(u"动力部"), ""}));
    EXPECT_EQ(all.hits[1].unit, 10002);
    EXPECT_EQ(all.hits[1].unitName, g(u"空压站"));
    EXPECT_EQ(all.hits[1].departmentName, g(u"动力部"));

    // A name holds the text; a GBK character's second byte never starts a match.
    EXPECT_EQ(numbers(index.find(g(u"泵"), level(kAdministratorLevel), 0)),
              (QList<QByteArray>{"SC20001-01", "SB10001-01"}));
    // Bytes 1 and 2 of the encoded name are the trailing byte of its first character and the
    // leading byte of the second, so a match would have to start on a trailing byte and nothing is
    // found.
    EXPECT_EQ(index.find(g(u"锅炉给水泵").mid(1, 2), level(kAdministratorLevel), 0).found, 0);
    EXPECT_EQ(index.find("nothing", level(kAdministratorLevel), 0).found, 0);
}

TEST_F(SearchIndexTest, SearchesOnlyTheNodesTheUserMayBrowse)
{
    SearchIndex index(*db);
    // Level 10001 reaches only unit 10001, so only two of the four SB devices come back. Level
    // 20000 reaches unit 20001 under it, so "S" finds only SC20001-01.
    EXPECT_EQ(numbers(index.find("SB", level(10001), 0)), (QList<QByteArray>{"SB10001-01", "SB10001-02"}));
    EXPECT_EQ(numbers(index.find("S", level(20000), 0)), (QList<QByteArray>{"SC20001-01"}));
    // Level 0 browses no node and finds nothing, while the auditor level finds all five.
    EXPECT_EQ(index.find("S", level(0), 0).found, 0);
    EXPECT_EQ(index.find("S", level(kAuditorLevel), 0).found, 5);
}

TEST_F(SearchIndexTest, CapsTheHitsAndServesThemAPageAtATime)
{
    SearchIndex index(*db);
    const auto admin = level(kAdministratorLevel);
    // The arguments after the offset are the page size and the cap. Counting stops at 4 of the 5
    // matches, so found is 4 and capped is set. The page holds the first two in tree order, with
    // department 20000 first.
    const SearchIndex::Result firstPage = index.find("S", admin, 0, 2, 4);
    EXPECT_EQ(numbers(firstPage), (QList<QByteArray>{"SC20001-01", "SB10000-01"}));
    EXPECT_EQ(firstPage.found, 4);
    EXPECT_TRUE(firstPage.capped);
    const SearchIndex::Result secondPage = index.find("S", admin, 2, 2, 4);
    EXPECT_EQ(secondPage.hits.size(), 2);
    EXPECT_EQ(secondPage.found, 4);
    // With a cap above the five matches, found is the true total and capped stays false.
    const SearchIndex::Result whole = index.find("S", admin, 0, 10, 10);
    EXPECT_EQ(whole.found, 5);
    EXPECT_FALSE(whole.capped);
    // The two capped pages together equal the first four uncapped hits, so capping keeps tree
    // order.
    EXPECT_EQ(numbers(firstPage) + numbers(secondPage), numbers(whole).mid(0, 4));
    // Offset 4 is at the cap, so the page is empty even though a fifth match exists.
    EXPECT_TRUE(index.find("S", admin, 4, 2, 4).hits.isEmpty());
}

TEST_F(SearchIndexTest, AChangeThroughAnotherConnectionIsInTheNextSearchAndTheRestIsKept)
{
    SearchIndex index(*db);
    const auto admin = level(kAdministratorLevel);
    ASSERT_EQ(index.find("SB", admin, 0).found, 4);
    // reads() counts what the index loads from the database; this baseline is taken after the
    // first find has filled the index.
    const qint64 reads = index.reads();
    ASSERT_EQ(index.find("SB", admin, 0).found, 4);
    EXPECT_EQ(index.reads(), reads) << "nothing changed: nothing is read again";

    DeviceStore devices(*other);
    DeviceRecord renamed = *devices.findByNumber("SB10001-02");
    renamed.name = g(u"新风机");
    // The rename goes through the other connection, so the index's own connection made no change
    // it could see.
    ASSERT_TRUE(devices.update(renamed));
    EXPECT_EQ(numbers(index.find(g(u"新风机"), admin, 0)), (QList<QByteArray>{"SB10001-02"}));
    // Exactly one more read: the renamed device's unit is loaded again and every other unit is
    // kept.
    EXPECT_EQ(index.reads(), reads + 1) << "only the changed unit is read again";

    DeviceRecord moved = *devices.findByNumber("SB10001-01");
    moved.node = 20001;
    // Moving a device to unit 20001 must drop it from its old unit and show it under the new
    // unit's name.
    ASSERT_TRUE(devices.update(moved));
    const SearchIndex::Result after = index.find("SB10001-01", admin, 0);
    ASSERT_EQ(after.hits.size(), 1);
    EXPECT_EQ(after.hits[0].unitName, g(u"一车间"));

    // Plain SQL that goes past DeviceStore, so the index must notice the deletion from the
    // database itself.
    QSqlQuery remove = other->prepare(QStringLiteral("DELETE FROM devices WHERE number = ?"));
    remove.addBindValue(QByteArray("SB10002-01"));
    ASSERT_TRUE(Database::run(remove));
    EXPECT_EQ(index.find("SB10002", admin, 0).found, 0);

    // A renamed unit shows its new name at once.
    ASSERT_TRUE(OrgStore(*other).rename(10001, g(u"锅炉房")));
    // value(0) gives an empty hit when nothing is found, so a miss fails on the name instead of
    // crashing.
    EXPECT_EQ(index.find("SB10001-02", admin, 0).hits.value(0).unitName, g(u"锅炉房"));
}

} // namespace
