// A PostgreSQL connection that the database ends (a restart, an administrator) is opened again
// for the next statement, and never in the middle of a transaction.
#include "DatabaseFixture.h"
#include "TestText.h"
#include "store/ChangeFeed.h"
#include "store/Database.h"
#include "store/DeviceStore.h"
#include "store/OrgStore.h"
#include "text/DigestText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

// Serves events until `done` holds or `ms` have passed; whether it holds.
template <typename Done>
bool ServeUntil(Done done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

class LostConnection : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        if (!onPostgres())
            GTEST_SKIP() << "a SQLite file has no connection to lose";
        DatabaseFixture::SetUp();
    }

    // Ends the server's connection from another one, as the database's administrator would.
    void endTheConnection()
    {
        QSqlQuery own(db->handle());
        ASSERT_TRUE(own.exec(QStringLiteral("SELECT pg_backend_pid()")) && own.next());
        terminate(QStringLiteral("pid = %1").arg(own.value(0).toLongLong()));
    }

    // Ends every connection of this database that `condition` (on pg_stat_activity) selects.
    void terminate(const QString& condition)
    {
        QString error;
        QSqlDatabase admin = db->openSibling(QStringLiteral("lost-connection-admin"), &error);
        ASSERT_TRUE(admin.isOpen()) << error.toStdString();
        {
            QSqlQuery end(admin);
            ASSERT_TRUE(end.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                                "WHERE datname = current_database() AND %1")
                                     .arg(condition)));
            ASSERT_TRUE(end.next());
        }
        admin.close();
        admin = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("lost-connection-admin"));
    }
};

TEST_F(LostConnection, TheNextStatementRunsOnANewConnection)
{
    OrgStore org(*db);
    ASSERT_TRUE(org.add(OrgNode{10000, g(u"部门"), 0, 0}));
    endTheConnection();
    EXPECT_EQ(org.count(), 1) << "a read after the loss";
    QThread::msleep(1100); // the next attempt to open again is allowed after a second
    endTheConnection();
    EXPECT_TRUE(org.add(OrgNode{10001, g(u"部门二"), 0, 0})) << "a write in a transaction of its own";
    EXPECT_EQ(org.count(), 2);
}

// A lookup that keeps its prepared statement was prepared on the connection that is gone: it is
// prepared again on the new one and answers in the same call.
TEST_F(LostConnection, AKeptStatementRunsOnTheNewConnection)
{
    OrgStore org(*db);
    DeviceStore devices(*db);
    ASSERT_TRUE(org.add(OrgNode{10000, g(u"部门"), 0, 0}));
    const auto id = devices.add({0, 10000, g(u"水泵"), "SB-1", {}, {}, {}, "sb-1"}, "one");
    ASSERT_TRUE(id);
    ASSERT_TRUE(devices.find(*id)) << "the statement is kept from here on";
    endTheConnection();
    const auto found = devices.find(*id);
    ASSERT_TRUE(found) << "a lookup after the loss";
    EXPECT_EQ(found->number, QByteArray("SB-1"));
    EXPECT_EQ(devices.archiveDigest(*id), korvane::DigestText("one"));
}

TEST_F(LostConnection, ATransactionCutShortWritesNothing)
{
    OrgStore org(*db);
    {
        Transaction batch(*db);
        ASSERT_TRUE(org.add(OrgNode{10000, g(u"部门"), 0, 0}));
        endTheConnection();
        EXPECT_FALSE(org.add(OrgNode{10001, g(u"部门二"), 0, 0})) << "not on a new connection, alone";
        EXPECT_FALSE(batch.commit());
    }
    EXPECT_EQ(org.count(), 0);
}

// The listening connection of the feed that carries other servers' announcements is watched by
// a heartbeat: once the database ends it, the feed listens on a new one and hears again.
TEST_F(LostConnection, TheFeedListensAgain)
{
    ChangeFeed feed(*db, 100);
    QString error;
    ASSERT_TRUE(feed.listen({QStringLiteral("korvane_test")}, &error)) << error.toStdString();
    int resumed = 0;
    QList<std::pair<QString, QByteArray>> announced;
    QObject::connect(&feed, &ChangeFeed::resumed, [&resumed] { ++resumed; });
    QObject::connect(&feed, &ChangeFeed::announced,
                     [&announced](const QString& channel, const QByteArray& body) { announced.append({channel, body}); });
    EXPECT_FALSE(ServeUntil([&] { return resumed > 0; }, 300)) << "beats heard: no false alarm";

    terminate(QStringLiteral("query LIKE 'LISTEN%'"));
    ASSERT_TRUE(ServeUntil([&] { return resumed > 0; }, 5000));
    ASSERT_TRUE(db->notify(QStringLiteral("korvane_test"), "another-server:hello"));
    ASSERT_TRUE(ServeUntil([&] { return !announced.isEmpty(); }, 5000));
    EXPECT_EQ(announced.first(), std::pair(QStringLiteral("korvane_test"), QByteArray("hello")));
}

} // namespace
