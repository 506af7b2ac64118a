// The plan session: what it sends, and the replies it takes only while the editor is open.
#include "plans/PlanSession.h"

#include "FakeSeams.h"
#include "TestText.h"
#include "base/Session.h"
#include "net/Dispatcher.h"
#include "wire/PackedBlock.h"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// Fixture that gives each test a session with the credentials unit01/pw, a dispatcher for fake
// replies and a sender that records what goes out; session is declared after state and sender, so
// both are already built when it is constructed from them.
struct PlanSessionTest : testing::Test
{
    PlanSessionTest()
    {
        state.setCredentials("unit01", "pw");
        // Installing the routes here is what lets arrive() reach the session's handlers in every
        // test below.
        session.installRoutes(dispatcher);
    }

    // Simulates a reply: the code's bytes and the payload are joined, passed through Pack and
    // handed to the dispatcher.
    void arrive(const char16_t* code, const QByteArray& payload) { dispatcher.dispatch(Pack(g(code) + payload)); }

    Session state{"v1.2"};
    Dispatcher dispatcher;
    RecordingSender sender;
    PlanSession session{state, sender};
};

using Sent = QList<std::pair<QByteArray, QByteArray>>;

TEST_F(PlanSessionTest, OpeningFetchesThePlanOfTheDevice)
{
    session.open(g(u"离心泵"));
    // The fetch payload is the user name from the credentials, the [&0&] separator, then the
    // device text; the password is not part of it.
    EXPECT_EQ(sender.sent, (Sent{{g(u"计取"), "unit01[&0&]" + g(u"离心泵")}}));
    EXPECT_EQ(session.deviceText(), g(u"离心泵"));
}

TEST_F(PlanSessionTest, RepliesAreDroppedWhileClosed)
{
    int items = 0, answers = 0, users = 0;
    QObject::connect(&session, &PlanSession::itemsArrived, [&] { ++items; });
    QObject::connect(&session, &PlanSession::saveAnswered, [&] { ++answers; });
    QObject::connect(&session, &PlanSession::usersArrived, [&] { ++users; });
    // Three replies arrive before any open, and one more after an editor has been opened and
    // closed again; none of the four may emit a signal.
    arrive(u"计取", "1[&1&]d[&1&]a[&1&]b[&1&]c[&1&]m");
    arrive(u"计添", g(u"计划已保存"));
    arrive(u"用一", "a[&0&]b");
    // close takes the token that open returns, so this opens and closes in one step.
    session.close(session.open("SB-01"));
    arrive(u"计添", g(u"计划已保存"));
    EXPECT_EQ(items + answers + users, 0);
    // Only the opening's "计取" went out: a save reply while closed asks for nothing.
    EXPECT_EQ(sender.sent.size(), 1);
}

TEST_F(PlanSessionTest, ASaveReplyFetchesAgainThenTellsItsText)
{
    session.open("SB-01");
    QList<QByteArray> answers;
    qsizetype sentBeforeAnswer = -1;
    QObject::connect(&session, &PlanSession::saveAnswered, [&](const QByteArray& text) {
        answers.append(text);
        sentBeforeAnswer = sender.sent.size();
    });
    // Only the first row reaches the payload: its empty id leads the [&1&]-joined fields and its
    // trailing empty list adds nothing, while the row with id 9 for SB-02 is not sent.
    session.save(
        {PlanRow{"", "SB-01", "a", g(u"分"), "5", "m", {}}, PlanRow{"9", "SB-02", "a", g(u"分"), "5", "m", {}}});
    // The text handed to saveAnswered stops at the embedded zero byte, so the junk after it is
    // dropped.
    arrive(u"计添", g(u"计划已保存:新增1项") + QByteArray("\0junk", 5));
    EXPECT_EQ(answers, (QList<QByteArray>{g(u"计划已保存:新增1项")}));
    EXPECT_EQ(sender.sent,
              (Sent{{g(u"计取"), "unit01[&0&]SB-01"},
                    {g(u"计添"), "unit01[&0&]" + QByteArray("[&1&]SB-01[&1&]a[&1&]") + g(u"分") + "[&1&]5[&1&]m"},
                    {g(u"计取"), "unit01[&0&]SB-01"}}));
    // Three sends had been recorded when saveAnswered fired, so the refetch goes out before the
    // answer is told.
    EXPECT_EQ(sentBeforeAnswer, 3);
}

TEST_F(PlanSessionTest, RepliesArriveParsed)
{
    session.open("SB-01");
    QList<PlanRow> rows;
    QList<QByteArray> names;
    QObject::connect(&session, &PlanSession::itemsArrived, [&](const QList<PlanRow>& r) { rows = r; });
    QObject::connect(&session, &PlanSession::usersArrived, [&](const QList<QByteArray>& n) { names = n; });
    // The second line has only five fields and is left out; only the six-field row with id 1 is
    // delivered.
    arrive(u"计取", "1[&1&]SB-01[&1&]a[&1&]b[&1&]c[&1&]m\r\n2[&1&]SB-01[&1&]a[&1&]b[&1&]c");
    // The first entry, @all, is not among the names delivered.
    arrive(u"用一", "@all[&0&]dept01[&0&]unit01");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].id, QByteArray("1"));
    EXPECT_EQ(names, (QList<QByteArray>{"dept01", "unit01"}));
    // requestUsers sends the 用一 code with an empty payload.
    session.requestUsers();
    EXPECT_EQ(sender.sent.last(), (std::pair<QByteArray, QByteArray>{g(u"用一"), {}}));
}

TEST_F(PlanSessionTest, ALateCloseOfAnEarlierEditorLeavesTheNewOneOpen)
{
    // Each open returns its own token; closing with the first one after a second open leaves the
    // session open and still delivering the SB-02 rows, and only the latest token closes it.
    const int first = session.open("SB-01");
    const int second = session.open("SB-02");
    session.close(first);
    EXPECT_TRUE(session.isOpen());
    QList<PlanRow> rows;
    QObject::connect(&session, &PlanSession::itemsArrived, [&](const QList<PlanRow>& r) { rows = r; });
    arrive(u"计取", "1[&1&]SB-02[&1&]a[&1&]b[&1&]c[&1&]m");
    EXPECT_EQ(rows.size(), 1);
    session.close(second);
    EXPECT_FALSE(session.isOpen());
}

} // namespace
