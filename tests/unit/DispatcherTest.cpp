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
    Message last;
    Dispatcher dispatcher(last);
    QList<QByteArray> calls;
    dispatcher.on(korvane::code::kLogin, [&](const Message& m) { calls.append("login:" + m.payload); });
    dispatcher.on(korvane::code::kNotice, [&](const Message& m) { calls.append("notice:" + m.payload); });

    dispatcher.dispatch(Pack(g(u"登录") + "a\r\nb\r\n10001"));
    dispatcher.dispatch(Pack(g(u"提示") + "64hi"));
    EXPECT_EQ(calls, (QList<QByteArray>{"login:a\r\nb\r\n10001", "notice:64hi"}));
    EXPECT_EQ(last.code, g(u"提示"));
    EXPECT_EQ(last.payload, "64hi");
}

TEST(Dispatcher, IgnoresUnknownEmptyAndBrokenArrivals)
{
    Message last;
    Dispatcher dispatcher(last);
    int calls = 0;
    dispatcher.on(korvane::code::kLogin, [&](const Message&) { ++calls; });
    dispatcher.dispatch(Pack(g(u"未知") + "x"));
    dispatcher.dispatch(Pack(g(u"注册") + "x")); // sent by the client only: no route
    dispatcher.dispatch("abc");
    dispatcher.dispatch(Pack(""));
    dispatcher.dispatch(Pack(g(u"权限"))); // a known code without a handler
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(last.code.isEmpty() || last.code == g(u"权限"));
}

TEST(Dispatcher, FileDoneClosesFilesFirstThenRunsTheReadHandler)
{
    Message last;
    Dispatcher dispatcher(last);
    QStringList steps;
    dispatcher.beforeFileDone([&] { steps.append(QStringLiteral("close device file")); });
    dispatcher.beforeFileDone([&] { steps.append(QStringLiteral("close staging file")); });
    dispatcher.on(korvane::code::kRead, [&](const Message& m) {
        steps.append(QStringLiteral("read handler ") + QString::fromLatin1(m.payload));
    });
    dispatcher.dispatch(Pack(g(u"文完") + "d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(steps, (QStringList{QStringLiteral("close device file"), QStringLiteral("close staging file"),
                                  QStringLiteral("read handler d41d8cd98f00b204e9800998ecf8427e")}));
}
