// A session is one user's: an account without rights reaches no node, a password change ends
// the account's other sessions, and a new login on a connection ends what the previous user
// was transferring.
#include "E2eSupport.h"
#include "Flows.h"
#include "StoredData.h"
#include "text/DigestText.h"

#include <QThread>

using namespace korvane::e2e;

namespace {

const QByteArray kEndedByPassword = QByteArray("48") + g(u"该账号的密码已修改,请用新密码重新登录");

class SessionOwner : public DemoServerTest
{
protected:
    // Waits (up to ten seconds) for the notice that ends a session's login, then checks that
    // the session is no longer logged in.
    static void endedWith(TestClient& c, const QByteArray& notice)
    {
        EXPECT_EQ(c.payloadOf(u"提示"), notice);
        c.send(u"设名", "10001");
        EXPECT_EQ(c.payloadOf(u"提示"), QByteArray("16") + g(u"请先登录"));
    }
};

// A database made by an older server, or edited by hand, may hold nodes 1 to 999; level 0 (a
// multiple of 10000) reached them. Now it browses and changes nothing there either.
TEST_F(SessionOwner, AnAccountWithoutRightsReachesNoNodeBelow1000)
{
    {
        StoredData stored(server.databasePath());
        ASSERT_TRUE(stored.isOpen()) << stored.error().toStdString();
        ASSERT_TRUE(stored.execute(QStringLiteral("INSERT INTO org_nodes (value, name, parent, position) VALUES"
                                                  " (500, ?, NULL, 9), (501, ?, 500, 0)"),
                                   {g(u"小部门"), g(u"小单位")}))
            << stored.error().toStdString();
        ASSERT_TRUE(stored.execute(QStringLiteral("INSERT INTO devices (id, node, name, number, qr_page) VALUES"
                                                  " (9501, 501, ?, ?, ?)"),
                                   {g(u"小设备"), QByteArray("XS-501"), QByteArray("xs-501")}))
            << stored.error().toStdString();
    }
    ASSERT_EQ(server
                  .admin({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("newcomer1"),
                          QStringLiteral("korvane1"), QStringLiteral("新人")})
                  .exitCode,
              0);
    auto c = loggedIn("newcomer1");
    for (const char* node : {"500", "501"}) {
        c->send(u"设名", node);
        EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"浏览权限等级不够,请联系管理员")) << node;
    }
    c->send(u"读取", "9501[&0&]XS-501[&0&]newcomer1");
    EXPECT_TRUE(c->payloadOf(u"提示").startsWith("16")) << "no digest of a device it may not see";
    EXPECT_FALSE(UploadArchive(*c, "0", 9501, "XS-501", "newcomer1", g(u"设备名称\t设备编号\r\n小设备\tXS-501")));
    EXPECT_FALSE(c->has(u"上完"));
    // The administrator still sees the node: the rule, not the node, changed.
    auto admin = loggedIn("admin01");
    admin->send(u"设名", "501");
    EXPECT_TRUE(admin->payloadOf(u"设名").contains("XS-501"));
}

// From the window ("改密") or from the command line: the account's other sessions end with a
// notice that says why; a login with the new password works.
TEST_F(SessionOwner, PasswordChangeEndsTheAccountsOtherSessions)
{
    auto changer = loggedIn("unit01");
    auto other = loggedIn("unit01");
    auto bystander = loggedIn("dept01");
    changer->send(u"改密", g(u"unit01\r\nkorvane1\r\nnewpass99\r\n锅炉车间设备员"));
    EXPECT_EQ(changer->payloadOf(u"改密"), g(u"修改成功"));
    endedWith(*other, kEndedByPassword);

    auto again = loggedIn("unit01", "newpass99");
    const auto result = server.admin({QStringLiteral("user"), QStringLiteral("set-password"), QStringLiteral("unit01"),
                                      QStringLiteral("thirdpass7")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    endedWith(*again, kEndedByPassword);
    auto third = loggedIn("unit01", "thirdpass7");
    third->send(u"设名", "10001");
    EXPECT_FALSE(third->payloadOf(u"设名").isEmpty());
    // Other accounts keep their sessions.
    bystander->send(u"设名", "10001");
    EXPECT_FALSE(bystander->payloadOf(u"设名").isEmpty());
}

// Whatever the connection was transferring for one user ends with a new login, successful or
// not: an admin's download is not continued for unit01, a share begun by admin01 is not
// stored at all.
TEST_F(SessionOwner, ANewLoginEndsTheConnectionsTransfers)
{
    for (const bool nextLoginSucceeds : {true, false}) {
        SCOPED_TRACE(nextLoginSucceeds ? "successful login" : "failed login");
        auto c = loggedIn("admin01");
        // A device of unit 20001, which unit01 may not see.
        c->send(u"读取", "73[&0&]SB20001-01[&0&]admin01");
        ASSERT_FALSE(c->payloadOf(u"读取").isEmpty());
        c->send(u"文取");
        ASSERT_TRUE(c->waitFor(u"文备"));
        c->send(u"一备", "admin01[&0&]notes.txt");
        ASSERT_TRUE(c->waitFor(u"一传"));
        c->send(u"一传", "written by admin01");
        ASSERT_TRUE(c->waitFor(u"一传"));

        const QList<QByteArray> reply = c->login("unit01", nextLoginSucceeds ? kDemoPassword : "not-its-password");
        ASSERT_EQ(reply.size(), nextLoginSucceeds ? 3 : 1);
        c->clearInbox();
        c->send(u"文传");
        c->send(u"一完", "unit01[&0&]" + korvane::DigestText("written by admin01") + "[&0&]C:\\notes.txt");
        ASSERT_TRUE(c->sync());
        EXPECT_FALSE(c->has(u"文传")) << "no piece of the admin's download";
        EXPECT_FALSE(c->has(u"文完"));
        EXPECT_FALSE(c->has(u"一完")) << "no share stored";
    }
    StoredData stored(server.databasePath());
    EXPECT_EQ(stored.rowCount(QStringLiteral("shared_files")), 0);
}

// The device of the download above belongs to unit 20001.
TEST_F(SessionOwner, TheDownloadedDeviceIsOutsideUnit01)
{
    auto unit = loggedIn("unit01");
    unit->send(u"读取", "73[&0&]SB20001-01[&0&]unit01");
    EXPECT_TRUE(unit->payloadOf(u"提示").startsWith("16"));
}

} // namespace
