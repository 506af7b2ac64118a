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

// Sets the stored version one past the current through the database's own marker: a table on
// PostgreSQL, user_version on SQLite. Opening must then refuse the database with a message that
// says newer.
TEST_F(Store, NewDatabaseHasTheCurrentSchemaAndANewerOneIsRefused)
{
    EXPECT_EQ(db->schemaVersion(), CurrentSchemaVersion());
    QSqlQuery q(db->handle());
    ASSERT_TRUE(q.exec((onPostgres() ? QStringLiteral("UPDATE schema_version SET version = %1")
                                     : QStringLiteral("PRAGMA user_version=%1"))
                           .arg(CurrentSchemaVersion() + 1)));
    // Closes the only connection so the next open reads the raised version.
    db.reset();
    QString error;
    EXPECT_FALSE(Database::open(path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("newer"))) << error.toStdString();
}

// The duplicate add fails inside the batch and leaves the batch unable to commit, so the first add
// is undone too, even though it succeeded.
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

    // The failed batch left no transaction open: a plain add afterwards commits.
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
    // All 256 byte values, so no byte can be lost or translated on its way through the store.
    for (int i = 0; i < 256; ++i)
        archive.append(char(i)); // zero bytes and invalid GBK included
    // A name whose bytes are not valid GBK, and an empty view password; both must come back
    // unchanged.
    DeviceRecord device{0, 10001, "\x81\x30\xff", "N-1", {}, {}, {}, "n-1"};
    const auto id = devices.add(device, archive);
    ASSERT_TRUE(id.has_value());
    // Reopens the database so what is read comes from storage, not from anything this connection
    // kept.
    reopen();
    DeviceStore again(*db);
    const auto stored = again.archive(*id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->content, archive);
    // The stored digest matches DigestText of the same bytes.
    EXPECT_EQ(stored->digest, korvane::DigestText(archive));
    const auto found = again.find(*id);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->name, QByteArray("\x81\x30\xff"));
    EXPECT_EQ(found->viewPassword, QByteArray());

    // Saving an empty archive replaces both content and digest, and records the shown fields, here
    // componentsShown "1".
    ASSERT_TRUE(again.saveArchive(*id, {}, ShownFields{"1", "2", ""}, "admin01"));
    EXPECT_EQ(again.archive(*id)->content, QByteArray());
    EXPECT_EQ(again.archiveDigest(*id), korvane::DigestText({}));
    EXPECT_EQ(again.find(*id)->componentsShown, QByteArray("1"));
}

// The lookups asked for with nearly every request keep their prepared statements. A kept
// statement must never hold its connection to an old snapshot: what another connection (another
// server, an admin command) commits shows in the next lookup, also after a lookup inside a
// transaction that was rolled back, and the kept statements run again with new values.
TEST_F(Store, ReusedLookupsSeeWhatAnotherConnectionCommitted)
{
    OrgStore org(*db);
    DeviceStore devices(*db);
    ASSERT_TRUE(org.add(OrgNode{10000, g(u"部门"), 0, 0}));
    ASSERT_TRUE(org.add(OrgNode{10001, g(u"班组"), 10000, 0}));
    const auto first = devices.add({0, 10001, g(u"水泵"), "SB-1", {}, {}, {}, "sb-1"}, "one");
    const auto second = devices.add({0, 10001, g(u"风机"), "SB-2", {}, {}, {}, "sb-2"}, "two");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(devices.find(*first)->number, QByteArray("SB-1"));
    EXPECT_EQ(devices.find(*second)->number, QByteArray("SB-2"));
    EXPECT_EQ(devices.archiveDigest(*first), korvane::DigestText("one"));

    QString error;
    const std::unique_ptr<Database> other = Database::open(path(), &error);
    ASSERT_TRUE(other) << error.toStdString();
    DeviceStore elsewhere(*other);
    ASSERT_TRUE(elsewhere.saveArchive(*first, "changed", ShownFields{"3", "4", ""}, "admin01"));
    // The digest and the shown fields saved through the other connection appear in this
    // connection's next lookups.
    EXPECT_EQ(devices.archiveDigest(*first), korvane::DigestText("changed"));
    EXPECT_EQ(devices.find(*first)->componentsShown, QByteArray("3"));

    {
        // A transaction that is opened and dropped without a commit; a lookup made inside it must
        // not tie this connection to that snapshot.
        Transaction undone(*db);
        ASSERT_TRUE(undone.active());
        EXPECT_EQ(devices.find(*second)->componentsShown, QByteArray());
    }
    ASSERT_TRUE(elsewhere.saveArchive(*second, "again", ShownFields{"5", "6", ""}, "admin01"));
    // After the rollback, the other connection's new save is still seen.
    EXPECT_EQ(devices.find(*second)->componentsShown, QByteArray("5"));
    EXPECT_EQ(devices.archiveDigest(*second), korvane::DigestText("again"));
    // A kept statement run with an id that was never added returns nothing.
    EXPECT_FALSE(devices.find(*second + 100).has_value());
}

// Departments are numbered 10000, 20000 and so on in tree order. Each unit is its department's
// number plus its position counted from 1, so the second unit of department 20000 is 20002.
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
    // The seeded administrator has level 999999 and opens with the demo password only.
    EXPECT_EQ(admin->level, 999999);
    EXPECT_EQ(admin->nickname, g(u"系统管理员"));
    EXPECT_TRUE(PasswordHash::verify(admin->passwordHash, DemoSeed::kDemoPassword));
    EXPECT_FALSE(PasswordHash::verify(admin->passwordHash, "korvane2"));

    // A second seed fails and adds nothing: the user count stays at the four that the first seed
    // made.
    EXPECT_FALSE(DemoSeed::seed(*db, &error));
    EXPECT_EQ(users.count(), 4);
}

} // namespace
