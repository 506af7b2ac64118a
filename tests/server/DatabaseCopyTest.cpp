// Copying a database into another (korvane-server migrate): everything arrives, the digests of
// original and copy agree, the copy is usable afterwards, and a target that holds data is left
// alone. The target is the fixture's database: SQLite in one run, PostgreSQL in the other.
#include "admin/DatabaseCopy.h"

#include "DatabaseFixture.h"
#include "TestText.h"
#include "admin/DemoSeed.h"
#include "store/Database.h"
#include "store/DeviceStore.h"
#include "store/PlanStore.h"
#include "store/ShareStore.h"
#include "store/UserStore.h"

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

class DatabaseCopy : public DatabaseFixture
{
protected:
    // A demo organization with a saved archive version, a plan, a shared file and a message.
    std::unique_ptr<Database> filledSource()
    {
        QString error;
        auto source = Database::open(dir.filePath(QStringLiteral("source.db")), &error);
        EXPECT_TRUE(source) << error.toStdString();
        if (!source)
            return source;
        EXPECT_TRUE(DemoSeed::seed(*source, &error)) << error.toStdString();
        DeviceStore devices(*source);
        const auto device = devices.findByNumber("SB10001-01");
        EXPECT_TRUE(device);
        if (device) {
            EXPECT_TRUE(devices.saveArchive(device->id, g(u"新档案[&0&]\r\n[&0&]"), std::nullopt, "unit01"));
        }
        PlanChange item{PlanChange::Kind::Add,
                        PlanItem{0, "SB10001-01", "dept01|unit01", g(u"时"), "8/30", g(u"点检")}};
        EXPECT_TRUE(PlanStore(*source).apply({item}, "unit01"));
        ShareStore shares(*source);
        const auto reference = shares.addFile("unit01", g(u"计划.doc"), QByteArray("\0\1\2 bytes", 9));
        EXPECT_TRUE(reference);
        EXPECT_TRUE(shares.addMessage(MessageRecord{"unit01", g(u"设备员"), "dept01", g(u"请查收"), *reference}));
        return source;
    }
};

TEST_F(DatabaseCopy, CopyHoldsEveryRowAndDigestsAgree)
{
    const auto source = filledSource();
    ASSERT_TRUE(source);
    QString error;
    ASSERT_TRUE(CopyDatabase(*source, *db, &error)) << error.toStdString();

    const QList<TableDigest> original = DigestTables(*source, &error);
    const QList<TableDigest> copy = DigestTables(*db, &error);
    ASSERT_EQ(original.size(), CopiedTables().size()) << error.toStdString();
    ASSERT_EQ(copy.size(), original.size()) << error.toStdString();
    for (qsizetype i = 0; i < original.size(); ++i) {
        EXPECT_GT(original[i].rows, 0) << original[i].table.toStdString();
        EXPECT_EQ(copy[i].rows, original[i].rows) << original[i].table.toStdString();
        EXPECT_EQ(copy[i].digest, original[i].digest) << original[i].table.toStdString();
    }

    // The copy works as the original did, byte for byte.
    DeviceStore devices(*db);
    const auto device = devices.findByNumber("SB10001-01");
    ASSERT_TRUE(device);
    EXPECT_EQ(devices.archive(device->id)->content, g(u"新档案[&0&]\r\n[&0&]"));
    EXPECT_EQ(ShareStore(*db).message(1)->content, g(u"请查收"));
    // New rows get ids after the copied ones.
    const auto user = UserStore(*db).add(UserRecord{0, "newcomer", "hash", g(u"新人"), "", 1});
    ASSERT_TRUE(user);
    EXPECT_GT(*user, 4);
    const auto added = devices.add(DeviceRecord{0, device->node, g(u"新设备"), "NEW-1", "", "", "", "new-1"}, "");
    ASSERT_TRUE(added);
    EXPECT_GT(*added, device->id);
}

TEST_F(DatabaseCopy, TargetWithDataIsLeftAlone)
{
    const auto source = filledSource();
    ASSERT_TRUE(source);
    ASSERT_TRUE(UserStore(*db).add(UserRecord{0, "already", "hash", "x", "", 1}));
    QString error;
    EXPECT_FALSE(CopyDatabase(*source, *db, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not empty"))) << error.toStdString();
    EXPECT_EQ(UserStore(*db).names().size(), 1);
}

} // namespace
