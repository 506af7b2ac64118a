// The web port itself: pages over real connections, and connections that send too much.
#include "web/WebServer.h"

#include "DatabaseFixture.h"
#include "store/DeviceStore.h"
#include "store/OrgStore.h"
#include "web/GuardedTcpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

using namespace korvane::server;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class WebServerTest : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        ASSERT_TRUE(OrgStore(*db).add(OrgNode{10000, "dept", 0, 0}));
        DeviceRecord device;
        device.node = 10000;
        device.name = "pump";
        device.number = "P-1";
        device.componentsShown = "1";
        device.changesShown = "1";
        device.qrPage = "p1";
        ASSERT_TRUE(DeviceStore(*db).add(device, "a\tb\r\n1\t2\t[&0&]"));
        web = std::make_unique<WebServer>(*db, options);
        QString error;
        ASSERT_TRUE(web->listen(QStringLiteral("127.0.0.1"), 0, &error)) << error.toStdString();
    }

    ServerOptions options; // the default bounds of the web pages
    // Sends `request` on a new connection and returns the answer: its head and as many body
    // bytes as its Content-Length says (empty when none came within ten seconds).
    QByteArray exchange(const QByteArray& request)
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), web->port());
        if (!waitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
            return {};
        socket.write(request);
        QByteArray answer;
        const auto complete = [&answer] {
            const qsizetype headEnd = answer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return false;
            const QByteArray head = answer.left(headEnd).toLower();
            const qsizetype field = head.indexOf("content-length:");
            const qsizetype length =
                field < 0 ? 0 : head.mid(field + 15, head.indexOf("\r\n", field) - field - 15).trimmed().toLongLong();
            return answer.size() >= headEnd + 4 + length;
        };
        waitFor([&] {
            answer += socket.readAll();
            return complete() || socket.state() == QAbstractSocket::UnconnectedState;
        });
        return complete() ? answer : QByteArray();
    }

    std::unique_ptr<WebServer> web;
};

TEST_F(WebServerTest, answersPagesOverConnections)
{
    const QByteArray page = exchange("GET /up/qr/p1.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(page.startsWith("HTTP/1.1 200")) << page.left(40).toStdString();
    EXPECT_TRUE(page.contains("P-1"));
    EXPECT_TRUE(
        exchange("GET /up/qr/p2.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").startsWith("HTTP/1.1 404"));
    EXPECT_TRUE(exchange("GET /up/qr/%2E%2E%2Fx.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                    .startsWith("HTTP/1.1 400"));
}

TEST_F(WebServerTest, connectionSendingMoreThanItsShareIsClosed)
{
    // A body announced as 10 MB: the HTTP server would keep collecting it. After 100 KiB the
    // connection is closed without an answer, and the next visitor is served.
    QTcpSocket flood;
    flood.connectToHost(QStringLiteral("127.0.0.1"), web->port());
    ASSERT_TRUE(waitFor([&] { return flood.state() == QAbstractSocket::ConnectedState; }));
    flood.write("POST /up/qr/p1.html HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                "Content-Length: 10000000\r\n\r\npassword=");
    flood.write(QByteArray(100 * 1024, 'a'));
    EXPECT_TRUE(waitFor([&] { return flood.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_FALSE(flood.readAll().contains("HTTP/1.1"));
    EXPECT_TRUE(
        exchange("GET /up/qr/p1.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").startsWith("HTTP/1.1 200"));
}

} // namespace
