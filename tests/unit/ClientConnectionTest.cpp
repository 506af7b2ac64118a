// The client's core against a scripted server on a loopback port: what it sends first, how it
// retries, reconnects and shows notices.
#include "FakeSeams.h"
#include "NestedLoopPrompter.h"
#include "ScriptedServer.h"
#include "TestText.h"
#include "app/Client.h"
#include "wire/BlockReader.h"
#include "wire/MessageCodes.h"
#include "wire/PackedBlock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ClientConnectionTest : public testing::Test
{
protected:
    ClientConnectionTest() : client(dir.path(), prompter) { prompter.nested = false; }

    void useServerPort(quint16 port) { client.session.setServer({"127.0.0.1", port}); }

    QTemporaryDir dir;
    // Answers at once; a test that sets `nested` gets boxes that run a real nested loop, as on
    // the desktop.
    NestedLoopPrompter prompter{};
    korvane::Client client;
    KeeperStatus view{client.keeper};
};

TEST_F(ClientConnectionTest, FirstBlockIsTheVersionRequest)
{
    ScriptedServer server;
    useServerPort(server.port());
    client.keeper.start();
    ASSERT_TRUE(waitUntil([&] { return !server.received.isEmpty(); }));
    EXPECT_EQ(server.received.first(), g(u"版本"));
    EXPECT_TRUE(client.session.connected());
    EXPECT_EQ(view.statuses.first(), QStringLiteral(u"连接服务器成功"));
}

TEST_F(ClientConnectionTest, UnreachableServerFailsEveryPass)
{
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    useServerPort(port);
    client.keeper.start();
    ASSERT_TRUE(waitUntil([&] { return view.statuses.size() >= 2; }, 8000));
    EXPECT_EQ(view.statuses, QStringList(view.statuses.size(), QStringLiteral(u"连接服务器失败")));
    EXPECT_EQ(view.pictures.last(), korvane::StatusPicture::NotConnected);
    EXPECT_FALSE(client.session.connected());
    EXPECT_FALSE(client.sender.send(korvane::code::kVersion, {}));
}

TEST_F(ClientConnectionTest, ConnectsAgainAfterTheServerClosesTheConnection)
{
    ScriptedServer server;
    useServerPort(server.port());
    client.keeper.start();
    ASSERT_TRUE(waitUntil([&] { return client.keeper.state() == korvane::ConnectionKeeper::State::Finished; }));
    ASSERT_EQ(server.sockets.size(), 1);
    server.sockets.first()->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return server.sockets.size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return client.session.connected(); }));
}

TEST_F(ClientConnectionTest, NoticesArriveEvenWhenTcpSplitsOrJoinsBlocks)
{
    ScriptedServer server;
    useServerPort(server.port());
    client.keeper.start();
    ASSERT_TRUE(waitUntil([&] { return server.sockets.size() == 1 && client.session.connected(); }));
    QTcpSocket* socket = server.sockets.first();

    const QByteArray first = korvane::Pack(g(u"提示") + "48" + g(u"请检查"));
    const QByteArray second = korvane::Pack(g(u"提示") + "64" + g(u"第二条"));
    socket->write(first.left(5));
    socket->flush();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    socket->write(first.mid(5) + second);
    socket->flush();
    ASSERT_TRUE(waitUntil([&] { return prompter.shown().size() == 2; }));
    EXPECT_EQ(prompter.shown()[0].text, QStringLiteral(u"请检查"));
    EXPECT_EQ(prompter.shown()[0].flags, 48 + 65536);
    EXPECT_EQ(prompter.shown()[1].text, QStringLiteral(u"第二条"));
}

TEST_F(ClientConnectionTest, BlocksOfAConnectionThatAHandlerReplacedAreDropped)
{
    ScriptedServer server;
    useServerPort(server.port());
    client.keeper.start();
    ASSERT_TRUE(waitUntil([&] { return server.sockets.size() == 1 && client.session.connected(); }));
    // A handler that connects anew, as a successful password change does (a code of the test's
    // own: every code of the client has its handler already).
    ASSERT_TRUE(client.dispatcher.on(
        g(u"测试"), [&](const korvane::Message&) { client.connection.connectTo("127.0.0.1", server.port()); }));
    // Both in one write, so that they arrive together.
    server.last()->write(korvane::Pack(g(u"测试") + "10001") + korvane::Pack(g(u"提示") + "64" + g(u"旧连接的消息")));
    server.last()->flush();
    ASSERT_TRUE(waitUntil([&] { return server.sockets.size() == 2; }));
    server.reply(g(u"提示"), "64" + g(u"新连接的消息"));
    // The old connection's notice came in the same read as "测试", before the new connection
    // existed: had it been shown, it would be the first box.
    ASSERT_TRUE(waitUntil([&] { return !prompter.shown().isEmpty(); }));
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].text, QStringLiteral(u"新连接的消息"));
}

// A box shown from an arrival, while the server closes the connection right after it: the lost
// connection is handled inside the box's loop and the keeper connects anew, which replaces the
// socket whose arrival is still on the stack. That socket must outlive the arrival.
TEST_F(ClientConnectionTest, ConnectionLostUnderABoxOpenedByAnArrivalKeepsItsSocketAlive)
{
    prompter.nested = true;
    ScriptedServer server;
    useServerPort(server.port());
    client.keeper.start();
    ASSERT_TRUE(waitUntil([&] { return server.sockets.size() == 1 && client.session.connected(); }));

    prompter.closeWhen = [&] { return server.sockets.size() == 2; }; // the keeper connected anew
    // The client's socket that delivers the notice: its readyRead is on the stack below the box.
    const QPointer<QTcpSocket> delivering = client.connection.findChild<QTcpSocket*>();
    ASSERT_TRUE(delivering);
    bool aliveWhenTheBoxCloses = false;
    prompter.afterClose = [&] { aliveWhenTheBoxCloses = !delivering.isNull(); };
    QTcpSocket* socket = server.sockets.first();
    socket->write(korvane::Pack(g(u"提示") + "16" + g(u"密码错误")));
    socket->flush();
    socket->disconnectFromHost();

    ASSERT_TRUE(waitUntil([&] { return prompter.boxesRun == 1 && server.sockets.size() == 2; }));
    EXPECT_TRUE(aliveWhenTheBoxCloses) << "the socket was deleted while its signal was on the stack";
    // Once the arrival has returned, the old socket goes.
    EXPECT_TRUE(waitUntil([&] { return delivering.isNull(); }));
    ASSERT_TRUE(waitUntil([&] { return client.session.connected(); }));
    // The new connection works: a notice on it is shown.
    prompter.closeWhen = nullptr;
    server.reply(g(u"提示"), "64" + g(u"新连接"));
    ASSERT_TRUE(waitUntil([&] { return prompter.shown().size() == 2; }));
    EXPECT_EQ(prompter.shown()[1].text, QStringLiteral(u"新连接"));
}

} // namespace
