// The label pages share the protocol's event loop: half-open requests from other addresses
// cannot take their connections, and wrong view passwords from one address lock out only that
// address.
#include "E2eSupport.h"
#include "StoredData.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include <vector>

using namespace korvane::e2e;

namespace {

// A connection to the web pages from a loopback address of the test's choice.
std::unique_ptr<QTcpSocket> webConnection(quint16 port, const QString& fromAddress)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->bind(QHostAddress(fromAddress));
    socket->connectToHost(QHostAddress::LocalHost, port);
    socket->waitForConnected(5000);
    return socket;
}

// Whether the server closes `socket` within `ms`, reading whatever it sends meanwhile.
bool closedWithin(QTcpSocket& socket, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        socket.readAll();
    }
    return socket.state() != QAbstractSocket::ConnectedState;
}

// The status of one request (0 when no answer came within five seconds).
int status(quint16 port, const QString& fromAddress, const QByteArray& method, const QByteArray& page,
           const QByteArray& form = {})
{
    auto socket = webConnection(port, fromAddress);
    QByteArray request = method + " /up/qr/" + page + ".html HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!form.isEmpty())
        request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                   + QByteArray::number(form.size()) + "\r\n";
    request += "\r\n" + form;
    socket->write(request);
    QByteArray answer;
    const QDeadlineTimer deadline(5000);
    while (!answer.contains("\r\n") && !deadline.hasExpired()) {
        if (socket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            answer += socket->readAll();
        else if (socket->state() != QAbstractSocket::ConnectedState)
            break;
    }
    const QList<QByteArray> words = answer.split(' ');
    return words.size() > 1 ? words[1].toInt() : 0;
}

class WebBounds : public LimitedServerTest
{
protected:
    void startWeb(QStringList limits)
    {
        start(limits << QStringLiteral("--web") << QStringLiteral("127.0.0.1:0"));
        ASSERT_NE(server.webPort(), 0);
    }
};

// A request whose head trickles in, a header line at a time, is closed once its deadline has
// passed, however regularly the lines come.
TEST_F(WebBounds, ARequestHeadMustBeCompleteWithinItsDeadline)
{
    ASSERT_NO_FATAL_FAILURE(startWeb({QStringLiteral("--web-head-seconds"), QStringLiteral("1")}));
    auto slow = webConnection(server.webPort(), QStringLiteral("127.0.0.2"));
    slow->write("GET /up/qr/sb10001-01.html HTTP/1.1\r\n");
    bool closed = false;
    for (int line = 0; line < 12 && !closed; ++line) {
        slow->write("X-Line: " + QByteArray::number(line) + "\r\n");
        closed = closedWithin(*slow, 250);
    }
    EXPECT_TRUE(closed) << "still open after 3 s of header lines";
    EXPECT_EQ(status(server.webPort(), QStringLiteral("127.0.0.1"), "GET", "sb10001-01"), 200);
}

// Half-open requests from several addresses fill the connections; each address gets only its
// share, and an honest request still gets its page: it closes the oldest half-open one.
TEST_F(WebBounds, HalfOpenRequestsCannotTakeTheConnections)
{
    ASSERT_NO_FATAL_FAILURE(startWeb({QStringLiteral("--web-max-connections"), QStringLiteral("4"),
                                      QStringLiteral("--web-max-per-address"), QStringLiteral("2")}));
    std::vector<std::unique_ptr<QTcpSocket>> halfOpen;
    for (int i = 0; i < 6; ++i) {
        halfOpen.push_back(webConnection(server.webPort(), QStringLiteral("127.0.0.%1").arg(2 + i / 3)));
        halfOpen.back()->write("GET /up/qr/sb10001-01.html HTTP/1.1\r\n");
        halfOpen.back()->waitForBytesWritten(1000);
    }
    // The third of each address was refused.
    EXPECT_TRUE(closedWithin(*halfOpen[2], 2000));
    EXPECT_TRUE(closedWithin(*halfOpen[5], 2000));
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(status(server.webPort(), QStringLiteral("127.0.0.1"), "GET", "sb10001-01"), 200) << round;
    EXPECT_TRUE(closedWithin(*halfOpen[0], 2000)) << "the oldest half-open request made room";
}

// Five wrong view passwords from one address hold that address back for the minute, not the
// page: the right password from elsewhere still opens it. The demo's view passwords are long.
TEST_F(WebBounds, WrongViewPasswordsLockOutOnlyTheirAddress)
{
    ASSERT_NO_FATAL_FAILURE(startWeb({}));
    StoredData stored(server.databasePath());
    const QVariant shortest =
        stored.value(QStringLiteral("SELECT MIN(LENGTH(view_password)) FROM devices WHERE LENGTH(view_password) > 0"));
    EXPECT_GE(shortest.toInt(), 8);
    const QByteArray page = stored
                                .value(QStringLiteral("SELECT qr_page FROM devices WHERE LENGTH(view_password) > 0"
                                                      " ORDER BY id LIMIT 1"))
                                .toByteArray();
    const QByteArray password =
        stored.value(QStringLiteral("SELECT view_password FROM devices WHERE qr_page = ?"), {page}).toByteArray();
    ASSERT_FALSE(page.isEmpty());
    const QString guesser = QStringLiteral("127.0.0.2");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(status(server.webPort(), guesser, "POST", page, "password=0000" + QByteArray::number(i)), 403) << i;
    EXPECT_EQ(status(server.webPort(), guesser, "POST", page, "password=" + password), 429);
    EXPECT_EQ(status(server.webPort(), QStringLiteral("127.0.0.1"), "POST", page, "password=" + password), 200);
}

} // namespace
