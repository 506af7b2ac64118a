// The bounds that keep one machine from locking out or stalling everyone else, each tried with
// a small limit set on the command line, while an honest session is served.
#include "E2eSupport.h"
#include "text/SplitText.h"
#include "wire/PackedBlock.h"

using namespace korvane::e2e;
using korvane::Pack;
using korvane::SplitText;

namespace {

class Limits : public LimitedServerTest
{};

TEST_F(Limits, ConnectionIdleBeforeLoginIsClosedLoggedInOneStays)
{
    start({QStringLiteral("--login-idle-seconds"), QStringLiteral("2")});
    auto honest = loggedIn("unit01");
    auto idle = client();
    ASSERT_TRUE(idle->sync());
    EXPECT_TRUE(idle->waitForDisconnected());
    answered(*honest);
}

TEST_F(Limits, BlockNotCompletedInTimeClosesTheConnection)
{
    start({QStringLiteral("--block-seconds"), QStringLiteral("1")});
    auto honest = loggedIn("unit01");
    auto slow = client();
    const QByteArray block = Pack(g(u"版本"));
    slow->sendRaw(QByteArrayView(block).first(block.size() - 2));
    EXPECT_TRUE(slow->waitForDisconnected());
    answered(*honest);
}

TEST_F(Limits, ConnectionsPerAddressAreCapped)
{
    start({QStringLiteral("--max-per-address"), QStringLiteral("3")});
    auto first = client();
    auto second = loggedIn("unit01");
    auto third = client();
    ASSERT_TRUE(first->sync());
    ASSERT_TRUE(third->sync());
    auto fourth = client();
    EXPECT_TRUE(fourth->waitForDisconnected());
    answered(*second);

    // Once one of them is gone, the address may connect again.
    for (int i = 0; i < 5 && first->connected(); ++i)
        first->login("unit01", "wrong-password");
    ASSERT_TRUE(first->waitForDisconnected());
    answered(*loggedIn("dept01"));
}

TEST_F(Limits, ConnectionsBeforeLoginMakeRoomForANewOne)
{
    start({QStringLiteral("--max-before-login"), QStringLiteral("3")});
    auto loggedInEarlier = loggedIn("dept01");
    std::vector<std::unique_ptr<TestClient>> idle;
    for (int i = 0; i < 5; ++i) {
        idle.push_back(client());
        ASSERT_TRUE(idle.back()->sync()) << i;
    }
    auto honest = loggedIn("unit01");
    answered(*honest);
    // Once they have had a second to log in, the two oldest are closed to make room; the three
    // newest and every logged-in one stay.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(idle[i]->waitForDisconnected()) << i;
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(idle[i]->sync()) << i;
    answered(*loggedInEarlier);
}

TEST_F(Limits, RequestsWithTooManyItemsAreRefusedWithAReason)
{
    start({QStringLiteral("--max-plan-items"), QStringLiteral("3"), QStringLiteral("--max-recipients"),
           QStringLiteral("2")});
    auto c = loggedIn("unit01");
    const auto plan = [](int items) {
        QList<QByteArray> lines;
        for (int i = 0; i < items; ++i)
            lines.append("[&1&]SB10001-01[&1&]unit01[&1&]" + g(u"时") + "[&1&]8/30[&1&]" + g(u"点检"));
        return "unit01[&0&]" + lines.join("\r\n");
    };
    c->send(u"计添", plan(4));
    EXPECT_EQ(c->payloadOf(u"计添"), g(u"计划未保存:一次最多保存3项"));
    c->send(u"计取", "unit01[&0&]SB10001-01");
    const std::optional<korvane::Message> stored = c->waitFor(u"计取");
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->payload.isEmpty());
    c->send(u"计添", plan(3));
    EXPECT_EQ(c->payloadOf(u"计添"), g(u"计划已保存:新增3项,修改0项,删除0项"));

    ASSERT_TRUE(UploadShare(*c, "unit01", "a.txt", "hello"));
    const QByteArray reference = SplitText(c->payloadOf(u"一完"), "[&0&]").value(1).toByteArray();
    ASSERT_FALSE(reference.isEmpty());
    const auto message = [&](const QByteArray& recipients) {
        return "unit01[&0&]" + recipients + "[&0&]" + g(u"请查收") + "[&0&]" + reference + "[&0&]x";
    };
    c->send(u"企消", message("dept01|audit01|admin01"));
    EXPECT_EQ(c->payloadOf(u"企消"), g(u"发送失败:接收人员最多2个,请用@all发给全体"));
    c->send(u"企消", message("dept01|audit01"));
    EXPECT_EQ(c->payloadOf(u"企消"), g(u"消息已发送,在线接收用户 0 个"));
}

TEST_F(Limits, PasswordChecksOfClosedConnectionsAreDropped)
{
    server.captureLog(QStringLiteral("korvane.server.net.info=true"));
    start({});
    // Connect, send a wrong login, close: none of them waits for its answer.
    for (int i = 0; i < 30; ++i) {
        auto c = client();
        c->send(u"登录", "unit01\r\nwrong-password");
        ASSERT_TRUE(c->connected());
    }
    // The honest login is checked after whatever was queued before it.
    answered(*loggedIn("unit01"));
    server.stop();
    EXPECT_TRUE(server.log().contains(QStringLiteral("password checks of closed connections")));
}

} // namespace
