// The database: schema versions, transactions that nest, and byte-exact storage.
#include "DatabaseFixture.h"
#include "TestText.h"
#include "admin/DemoSeed.h"
#include "store/Database.h"
#include "store/DeviceStore.h"
#include "store/OrgStore.h"
#include "store/PasswordHash.h"
#include "store/PlanStore.h"
#include "store/Schema.h"
#include "store/UserStore.h"
#include "text/DigestText.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

class Store : public DatabaseFixture
{};

TEST_F(Store, NewDatabaseHasTheCurrentSchemaAndANewerOneIsRefused)
{
    EXPECT_EQ(db->schemaVersion(), CurrentSchemaVersion());
    QSqlQuery q(db->handle());
    ASSERT_TRUE(q.exec((onPostgres() ? QStringLiteral("UPDATE schema_version SET version = %1")
                                     : QStringLiteral("PRAGMA user_version=%1"))
                           .arg(CurrentSchemaVersion() + 1)));
    db.reset();
    QString error;
    EXPECT_FALSE(Database::open(path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("newer"))) << error.toStdString();
}

TEST_F(Store, InnerTransactionFailureRollsBackTheWholeBatch)
{
    OrgStore org(*db);
    {
        Transaction batch(*db);
        ASSERT_TRUE(org.add(OrgNode{10000, g(u"部门"), 0, 0}));
        EXPECT_FALSE(org.add(OrgNode{10000, g(u"重复"), 0, 0})); // taken: its own transaction rolls back
        EXPECT_FALSE(batch.commit());
    }
    EXPECT_EQ(org.count(), 0);

    ASSERT_TRUE(org.add(OrgNode{10000, g(u"部门"), 0, 0}));
    EXPECT_EQ(org.count(), 1);
}

TEST_F(Store, ArchivesAndTextsComeBackByteForByte)
{
    OrgStore org(*db);
    DeviceStore devices(*db);
    ASSERT_TRUE(org.add(OrgNode{10000, g(u"部门"), 0, 0}));
    ASSERT_TRUE(org.add(OrgNode{10001, g(u"班组"), 10000, 0}));
    QByteArray archive;
    for (int i = 0; i < 256; ++i)
        archive.append(char(i)); // zero bytes and invalid GBK included
    DeviceRecord device{0, 10001, "\x81\x30\xff", "N-1", {}, {}, {}, "n-1"};
    const auto id = devices.add(device, archive);
    ASSERT_TRUE(id.has_value());
    reopen();
    DeviceStore again(*db);
    const auto stored = again.archive(*id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->content, archive);
    EXPECT_EQ(stored->digest, korvane::DigestText(archive));
    const auto found = again.find(*id);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->name, QByteArray("\x81\x30\xff"));
    EXPECT_EQ(found->viewPassword, QByteArray());

    ASSERT_TRUE(again.saveArchive(*id, {}, ShownFields{"1", "2", ""}, "admin01"));
    EXPECT_EQ(again.archive(*id)->content, QByteArray());
    EXPECT_EQ(again.archiveDigest(*id), korvane::DigestText({}));
    EXPECT_EQ(again.find(*id)->componentsShown, QByteArray("1"));
}

TEST_F(Store, DemoSeedMakesTheDemoOrganizationOnce)
{
    QString error;
    ASSERT_TRUE(DemoSeed::seed(*db, &error)) << error.toStdString();
    OrgStore org(*db);
    DeviceStore devices(*db);
    UserStore users(*db);
    const QList<OrgDepartment> tree = org.tree();
    ASSERT_GE(tree.size(), 4);
    for (qsizetype d = 0; d < tree.size(); ++d) {
        EXPECT_EQ(tree[d].node.value, (d + 1) * 10000);
        for (qsizetype u = 0; u < tree[d].units.size(); ++u)
            EXPECT_EQ(tree[d].units[u].value, tree[d].node.value + u + 1);
    }
    EXPECT_GE(devices.count(), 300);
    const auto admin = users.find("admin01");
    ASSERT_TRUE(admin.has_value());
    EXPECT_EQ(admin->level, 999999);
    EXPECT_EQ(admin->nickname, g(u"系统管理员"));
    EXPECT_TRUE(PasswordHash::verify(admin->passwordHash, DemoSeed::kDemoPassword));
    EXPECT_FALSE(PasswordHash::verify(admin->passwordHash, "korvane2"));

    EXPECT_FALSE(DemoSeed::seed(*db, &error));
    EXPECT_EQ(users.count(), 4);
}

} // namespace
