#include "net/Dispatcher.h"

#include "TestText.h"
#include "wire/MessageCodes.h"
#include "wire/PackedBlock.h"

#include <gtest/gtest.h>

using korvane::Dispatcher;
using korvane::Message;
using korvane::Pack;

TEST(Dispatcher, CallsTheHandlerOfTheCodeWithItsPayload)
{
    Dispatcher dispatcher;
    QList<QByteArray> calls;
    dispatcher.on(korvane::code::kLogin, [&](const Message& m) { calls.append("login:" + m.payload); });
    dispatcher.on(korvane::code::kNotice, [&](const Message& m) { calls.append("notice:" + m.payload); });

    dispatcher.dispatch(Pack(g(u"登录") + "a\r\nb\r\n10001"));
    dispatcher.dispatch(Pack(g(u"提示") + "64hi"));
    EXPECT_EQ(calls, (QList<QByteArray>{"login:a\r\nb\r\n10001", "notice:64hi"}));
}

TEST(Dispatcher, IgnoresUnknownEmptyAndBrokenArrivals)
{
    Dispatcher dispatcher;
    int calls = 0;
    dispatcher.on(korvane::code::kLogin, [&](const Message&) { ++calls; });
    dispatcher.dispatch(Pack(g(u"未知") + "x"));
    dispatcher.dispatch(Pack(g(u"注册") + "x")); // sent by the client only: no route
    dispatcher.dispatch("abc");
    dispatcher.dispatch(Pack(""));
    dispatcher.dispatch(Pack(g(u"权限"))); // a known code without a handler
    EXPECT_EQ(calls, 0);
}

// Two features installing a route for one code is a mistake of the program: the first keeps it,
// and the second is told so instead of silently taking its replies.
TEST(Dispatcher, RefusesASecondHandlerForACode)
{
    Dispatcher dispatcher;
    QStringList calls;
    EXPECT_TRUE(dispatcher.on(korvane::code::kRead, [&](const Message&) { calls.append(QStringLiteral("first")); }));
    EXPECT_FALSE(dispatcher.on(korvane::code::kRead, [&](const Message&) { calls.append(QStringLiteral("second")); }));
    dispatcher.dispatch(Pack(g(u"读取") + "d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("first")});
}

// "文完" is the end of a download, routed like any other code (no longer folded into "读取").
TEST(Dispatcher, FileDoneHasARouteOfItsOwn)
{
    Dispatcher dispatcher;
    QStringList calls;
    dispatcher.on(korvane::code::kRead, [&](const Message&) { calls.append(QStringLiteral("read")); });
    dispatcher.on(korvane::code::kFileDone,
                  [&](const Message& m) { calls.append(QStringLiteral("done ") + QString::fromLatin1(m.payload)); });
    dispatcher.dispatch(Pack(g(u"文完") + "d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("done d41d8cd98f00b204e9800998ecf8427e")});
}

// An extension code unknown to the fixed list gets a route after the known ones.
TEST(Dispatcher, TakesRoutesForNewCodes)
{
    Dispatcher dispatcher;
    QByteArray payload;
    EXPECT_FALSE(dispatcher.handles(g(u"史列")));
    EXPECT_TRUE(dispatcher.on(g(u"史列"), [&](const Message& m) { payload = m.payload; }));
    dispatcher.dispatch(Pack(g(u"史列") + "x"));
    EXPECT_EQ(payload, "x");
}
