/*
 * Drives ConnectionKeeper, which connects to the server, asks the version, may count down to an
 * automatic login, and then waits before finishing. The link, timer and sender are fakes driven by
 * hand. Tests advance the keeper step by step with link.finish and timer.fire. They then read the
 * statuses and pictures shown, the messages sent, the timer's pending interval and the keeper's
 * state. Suspend, resume and wake change when the next step runs, and a log capture checks how
 * outages are reported in the korvane.net category.
 */
#include "net/ConnectionKeeper.h"

#include "FakeSeams.h"
#include "ScriptedPrompter.h"
#include "TestText.h"
#include "accounts/AccountSession.h"
#include "accounts/CredentialStore.h"
#include "base/Session.h"
#include "wire/MessageCodes.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

using korvane::ConnectionKeeper;
using korvane::StatusPicture;
using State = korvane::ConnectionKeeper::State;

namespace {

class KeeperTest : public testing::Test
{
protected:
    KeeperTest()
    {
        // This address and port reappear in the outage warning checked further down.
        session.setServer({"127.0.0.1", 20116});
        // The keeper reads the login form only through the account session it is given here.
        keeper.setAutoLogin(&account);
    }

    // What the login form holds; the keeper asks the account session for it.
    void fillForm(const QString& userName, const QString& password, bool autoLogin)
    {
        // Both flags of the form take the same tick value.
        account.setForm({userName, password, autoLogin, autoLogin}, true);
    }

    QList<QByteArray> sentCodes() const
    {
        QList<QByteArray> codes;
        for (const auto& s : sender.sent)
            codes.append(s.first);
        return codes;
    }

    // Members are built in declaration order: the account session and the keeper hold references
    // to the session, sender and fakes declared above them, and the view watches the keeper, so it
    // comes last.
    korvane::Session session{"v1.2"};
    RecordingSender sender;
    ManualLink link;
    ManualTimer timer;
    korvane::ScriptedPrompter prompter;
    korvane::CredentialStore store;
    korvane::AccountSession account{session, sender, prompter, store};
    ConnectionKeeper keeper{session, sender, link, timer};
    KeeperStatus view{keeper};
};

// Collects what is logged in the category korvane.net, debug messages included, while it lives.
class NetLogCapture
{
public:
    NetLogCapture()
    {
        // A Qt message handler is a bare function with no context argument, so the live capture is
        // reached through this static.
        s_current = this;
        // This rule turns on the category's debug messages, so the retries can be seen.
        QLoggingCategory::setFilterRules(QStringLiteral("korvane.net.debug=true"));
        // The previous handler is kept so the destructor can put it back; captured messages are
        // not passed on to it.
        m_previous = qInstallMessageHandler(&NetLogCapture::handle);
    }
    ~NetLogCapture()
    {
        qInstallMessageHandler(m_previous);
        // Clearing the rules drops the debug override, so later tests log with the default rules.
        QLoggingCategory::setFilterRules(QString());
        s_current = nullptr;
    }
    QList<QtMsgType> types() const
    {
        QList<QtMsgType> result;
        for (const auto& message : messages)
            result.append(message.first);
        return result;
    }

    QList<std::pair<QtMsgType, QString>> messages;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // Messages from other categories, and any that arrive while no capture lives, are dropped.
        if (s_current && context.category && qstrcmp(context.category, "korvane.net") == 0)
            s_current->messages.append({type, text});
    }

    // A single pointer allows one capture at a time: a second one would take over, and the first
    // one's destructor would clear it.
    static inline NetLogCapture* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};

const QString kOk = QStringLiteral(u"连接服务器成功");
const QString kFail = QStringLiteral(u"连接服务器失败");

TEST_F(KeeperTest, UnreachableServerRetriesEverySecondAndAsksTheVersionEachPass)
{
    // In each pass the attempt fails, kFail and NotConnected are shown, a one-second wait is armed
    // with no attempt in flight, and firing the timer starts the next attempt.
    keeper.start();
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_TRUE(link.finish(false));
        EXPECT_EQ(view.statuses.last(), kFail);
        EXPECT_EQ(view.pictures.last(), StatusPicture::NotConnected);
        EXPECT_EQ(timer.pendingMs, 1000);
        EXPECT_FALSE(link.pending()); // no new attempt before the wait ends
        ASSERT_TRUE(timer.fire());
    }
    // One attempt from start plus one per fired wait gives 1 + 3 = 4; only the first three passes
    // finished, so three version requests went out.
    EXPECT_EQ(link.attempts.size(), 4);
    EXPECT_EQ(sentCodes(), QList<QByteArray>(3, korvane::code::kVersion.toByteArray()));
    EXPECT_EQ(keeper.state(), State::Running);
}

TEST_F(KeeperTest, AnOutageIsLoggedOnceAsAWarningAndItsRetriesAtDebugLevel)
{
    NetLogCapture log;
    keeper.start();
    // A connected first pass logs at info level, and the final wait then ends the keeper.
    ASSERT_TRUE(link.finish(true));
    ASSERT_TRUE(timer.fire());
    ASSERT_EQ(keeper.state(), State::Finished);

    session.setConnected(false); // the connection is lost and the server stays down
    keeper.wake();
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_TRUE(link.finish(false));
        ASSERT_TRUE(timer.fire());
    }
    ASSERT_TRUE(link.finish(true));

    // Info for the first connection, one warning naming the address when the outage begins, debug
    // for the second and third failures, and info on reconnecting that counts the three failures.
    EXPECT_EQ(log.types(), (QList<QtMsgType>{QtInfoMsg, QtWarningMsg, QtDebugMsg, QtDebugMsg, QtInfoMsg}));
    ASSERT_EQ(log.messages.size(), 5);
    EXPECT_TRUE(log.messages[1].second.contains(QStringLiteral("127.0.0.1:20116")))
        << log.messages[1].second.toStdString();
    EXPECT_TRUE(log.messages[4].second.contains(QStringLiteral("after 3 failed")))
        << log.messages[4].second.toStdString();

    // The next outage is told again.
    ASSERT_TRUE(timer.fire());
    session.setConnected(false);
    keeper.wake();
    ASSERT_TRUE(link.finish(false));
    // Once the server has been reached again, the next failure counts as a new outage and is a
    // warning again.
    EXPECT_EQ(log.types().last(), QtWarningMsg);
}

TEST_F(KeeperTest, ConnectedPassEndsTheKeeperAfterTheFinalWait)
{
    keeper.start();
    ASSERT_TRUE(link.finish(true));
    EXPECT_TRUE(session.connected());
    // Only kOk shows, with no countdown, because no login form was filled.
    EXPECT_EQ(view.statuses, QStringList{kOk});
    EXPECT_EQ(view.pictures.last(), StatusPicture::Connected);
    EXPECT_EQ(timer.pendingMs, 1000);
    ASSERT_TRUE(timer.fire());
    EXPECT_EQ(keeper.state(), State::Finished);
    EXPECT_FALSE(link.pending());
}

TEST_F(KeeperTest, VersionIsNotAskedOnceConfirmed)
{
    session.confirmVersion();
    keeper.start();
    link.finish(false);
    // With the version confirmed, a pass leaves out the request, so this failed pass sends
    // nothing.
    EXPECT_TRUE(sender.sent.isEmpty());
}

TEST_F(KeeperTest, AutomaticLoginCountsDownAndSendsTheBoxes)
{
    fillForm(QStringLiteral(u"张三"), QStringLiteral("secret1"), true); // 4 bytes: no length check here
    keeper.start();
    // A connected pass with a ticked, filled form counts down from 3 in 500 ms steps instead of
    // arming the one-second final wait.
    link.finish(true);
    EXPECT_EQ(view.statuses.last(), QStringLiteral(u"即将自动登录 3"));
    EXPECT_EQ(timer.pendingMs, 500);
    timer.fire();
    EXPECT_EQ(view.statuses.last(), QStringLiteral(u"即将自动登录 2"));
    EXPECT_EQ(timer.pendingMs, 500);
    timer.fire();
    EXPECT_EQ(view.statuses.last(), QStringLiteral(u"即将自动登录 1"));
    EXPECT_EQ(sender.sent.size(), 1); // only "版本" so far
    // The third tick sends the login, with user name and password joined by CRLF. It also records
    // the user on the session, brings kOk back and arms the one-second final wait.
    timer.fire();
    ASSERT_EQ(sender.sent.size(), 2);
    EXPECT_EQ(sender.sent[1].first, korvane::code::kLogin.toByteArray());
    EXPECT_EQ(sender.sent[1].second, g(u"张三") + "\r\nsecret1");
    EXPECT_EQ(session.user().userName, g(u"张三"));
    EXPECT_EQ(view.statuses.last(), kOk);
    EXPECT_EQ(timer.pendingMs, 1000);
}

TEST_F(KeeperTest, AutomaticLoginConditions)
{
    // Each row gives the form's texts, the tick and whether the connect succeeds; counts tells
    // whether the 500 ms countdown starts instead of the 1000 ms wait.
    const struct
    {
        const char* name;
        QString user;
        QString password;
        bool ticked;
        bool connected;
        bool counts;
    } cases[] = {
        {"all_hold", QStringLiteral("user01"), QStringLiteral("pw"), true, true, true},
        {"not_ticked", QStringLiteral("user01"), QStringLiteral("pw"), false, true, false},
        {"user_placeholder", QStringLiteral(u"请输入用户名"), QStringLiteral("pw"), true, true, false},
        {"password_placeholder", QStringLiteral("user01"), QStringLiteral(u"请输入密码"), true, true, false},
        {"user_empty", QString(), QStringLiteral("pw"), true, true, false},
        {"password_empty", QStringLiteral("user01"), QString(), true, true, false},
        {"not_connected", QStringLiteral("user01"), QStringLiteral("pw"), true, false, false},
    };
    // Each case builds its own objects in the fixture's order, so no keeper state carries over;
    // placeholder texts in the form count as no entry.
    for (const auto& c : cases) {
        korvane::Session session{"v1.2"};
        RecordingSender sender;
        ManualLink link;
        ManualTimer timer;
        korvane::ScriptedPrompter prompter;
        korvane::CredentialStore store;
        korvane::AccountSession account{session, sender, prompter, store};
        ConnectionKeeper keeper(session, sender, link, timer);
        keeper.setAutoLogin(&account);
        account.setForm({c.user, c.password, c.ticked, c.ticked}, true);
        keeper.start();
        link.finish(c.connected);
        // Any unmet condition, the failed connection included, leaves the plain 1000 ms wait.
        EXPECT_EQ(timer.pendingMs, c.counts ? 500 : 1000) << c.name;
    }
}

TEST_F(KeeperTest, CountdownWhileLoggedInSendsNothing)
{
    fillForm(QStringLiteral("user01"), QStringLiteral("korvane1"), true);
    session.logIn("nick", 10001);
    // The user is already logged in, so the countdown still runs but must not send a login.
    keeper.start();
    link.finish(true);
    // Three ticks run the countdown out; afterwards only the version request has been sent and kOk
    // is back.
    timer.fire();
    timer.fire();
    timer.fire();
    EXPECT_EQ(sentCodes(), QList<QByteArray>{korvane::code::kVersion.toByteArray()});
    EXPECT_EQ(view.statuses.last(), kOk);
}

TEST_F(KeeperTest, SuspendedDuringTheFinalWaitStartsNoPassUntilResumed)
{
    keeper.start();
    link.finish(false);
    // Suspending during the retry wait changes the state at once.
    keeper.suspend();
    EXPECT_EQ(keeper.state(), State::Suspended);
    timer.fire(); // the wait ends while suspended
    EXPECT_FALSE(link.pending());
    EXPECT_EQ(link.attempts.size(), 1);
    keeper.resume(); // goes on where it stopped: the next pass connects
    // Resuming starts the pass that was held back straight away, without another timer tick.
    EXPECT_TRUE(link.pending());
    EXPECT_EQ(link.attempts.size(), 2);
}

TEST_F(KeeperTest, SuspendedDuringTheCountdownGoesOnFromThere)
{
    fillForm(QStringLiteral("user01"), QStringLiteral("korvane1"), true);
    keeper.start();
    link.finish(true);
    timer.fire(); // "2"
    keeper.suspend();
    timer.fire(); // would show "1": parked instead
    EXPECT_EQ(view.statuses.last(), QStringLiteral(u"即将自动登录 2"));
    // -1 shows that no timer is armed while the step is parked.
    EXPECT_EQ(timer.pendingMs, -1);
    keeper.resume();
    // Resuming runs the parked tick at once, so 1 shows before any timer fire.
    EXPECT_EQ(view.statuses.last(), QStringLiteral(u"即将自动登录 1"));
    timer.fire();
    EXPECT_EQ(sentCodes().last(), korvane::code::kLogin.toByteArray());
}

TEST_F(KeeperTest, SuspendDuringConnectTakesEffectWhenItFinishes)
{
    keeper.start();
    // Suspended while the connect is still in flight.
    keeper.suspend();
    link.finish(true);
    EXPECT_TRUE(session.connected());
    EXPECT_TRUE(sender.sent.isEmpty()); // parked before the version step
    keeper.resume();
    // Resuming runs the version step that was parked.
    EXPECT_EQ(sentCodes(), QList<QByteArray>{korvane::code::kVersion.toByteArray()});
}

TEST_F(KeeperTest, WakeRestartsAFinishedKeeperAndIgnoresARunningOne)
{
    keeper.start();
    link.finish(true);
    timer.fire();
    ASSERT_EQ(keeper.state(), State::Finished);
    keeper.suspend(); // no effect when finished
    EXPECT_EQ(keeper.state(), State::Finished);

    session.setConnected(false);
    // With the connection lost, wake starts a new run, and with it a new attempt.
    keeper.wake();
    EXPECT_EQ(keeper.state(), State::Running);
    EXPECT_EQ(link.attempts.size(), 2);
    keeper.wake(); // running: left alone
    EXPECT_EQ(link.attempts.size(), 2);
}

TEST_F(KeeperTest, ServerAddressIsReadAfreshOnEveryAttempt)
{
    keeper.start();
    link.finish(false);
    // Changed during the retry wait; the next attempt takes the new address, with the port value
    // passed on as given.
    session.setServer({"10.1.2.3", 70000});
    timer.fire();
    ASSERT_EQ(link.attempts.size(), 2);
    EXPECT_EQ(link.attempts[1].first, "10.1.2.3");
    EXPECT_EQ(link.attempts[1].second, 70000);
}

} // namespace
