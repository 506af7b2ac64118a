/*
 * Accepts TCP connections for the HTTP server and guards them before handing them on through
 * addPendingConnection. incomingConnection admits or refuses each new socket, records it in m_open
 * with an acceptance number, and attaches a head-deadline timer, an idle timer and a readyRead
 * handler. That handler counts bytes and follows request heads through watchHead. An entry leaves
 * m_open when its socket disconnects or is destroyed. admit uses m_open to apply the per-address
 * and total limits, and closes the oldest connection still in its head when the total is reached.
 */
#include "web/GuardedTcpServer.h"

#include "web/WebLog.h"

#include <QTcpSocket>
#include <QTimer>

namespace korvane::server {

GuardedTcpServer::GuardedTcpServer(Limits limits, QObject* parent) : QTcpServer(parent), m_limits(limits) {}

bool GuardedTcpServer::admit(const QString& address)
{
    // One pass over the open connections both counts those from this address and finds the oldest
    // one with an incomplete head.
    int fromAddress = 0;
    QTcpSocket* oldestInHead = nullptr;
    quint64 oldestNumber = 0;
    for (auto it = m_open.cbegin(); it != m_open.cend(); ++it) {
        if (it->address == address)
            ++fromAddress;
        if (it->inHead && (!oldestInHead || it->number < oldestNumber)) {
            oldestInHead = it.key();
            oldestNumber = it->number;
        }
    }
    // The per-address refusal comes before any eviction, so an address at its limit never closes
    // another client's connection.
    if (fromAddress >= m_limits.maxPerAddress) {
        qCInfo(lcWeb) << "refused a connection from" << address << ": already" << fromAddress;
        return false;
    }
    if (m_open.size() < m_limits.maxConnections)
        return true;
    if (!oldestInHead) {
        qCWarning(lcWeb) << "refused a connection from" << address << ": already" << m_open.size() << "open";
        return false;
    }
    qCInfo(lcWeb) << "closed a connection from" << oldestInHead->peerAddress().toString()
                  << "whose request was not complete, to make room";
    // The evicted entry leaves m_open through its disconnected or destroyed handler, and the new
    // connection takes its place.
    oldestInHead->abort();
    return true;
}

void GuardedTcpServer::incomingConnection(qintptr handle)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    const QString address = socket->peerAddress().toString();
    if (!admit(address)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    Connection& connection = m_open[socket];
    connection.address = address;
    // Numbers increase with each accepted connection, so the lowest number among heads in progress
    // belongs to the oldest connection.
    connection.number = ++m_accepted;
    // The timers are children of the socket, so they are deleted with it.
    connection.headDeadline = new QTimer(socket);
    connection.headDeadline->setSingleShot(true);
    connect(connection.headDeadline, &QTimer::timeout, socket, [socket] {
        qCInfo(lcWeb) << "closed a connection from" << socket->peerAddress().toString()
                      << "that did not complete its request in time";
        socket->abort();
    });
    // For the first request, the head deadline counts from acceptance.
    connection.headDeadline->start(m_limits.headMs);
    // Both signals may run this. Removing a key that is already gone does nothing.
    const auto forget = [this, socket] { m_open.remove(socket); };
    connect(socket, &QTcpSocket::disconnected, this, forget);
    connect(socket, &QObject::destroyed, this, forget);

    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(kIdleMs);
    connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
    idle->start();
    // Connected before the HTTP server takes the socket, so this runs first on every arrival,
    // while the bytes are still unread.
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, idle, received = qint64(0)]() mutable {
        // received adds the bytes available at each arrival. Past 65536 bytes, the connection is
        // aborted before the HTTP server reads anything.
        received += socket->bytesAvailable();
        if (received > kMaxConnectionBytes) {
            qCInfo(lcWeb) << "closed a connection that sent more than" << kMaxConnectionBytes << "bytes from"
                          << socket->peerAddress().toString();
            socket->abort();
            return;
        }
        // Every arrival restarts the 30-second idle timer.
        idle->start();
        // The entry may already have been removed after a disconnect, so it is looked up on each
        // arrival.
        const auto it = m_open.find(socket);
        if (it != m_open.end())
            watchHead(socket, *it);
    });
    addPendingConnection(socket);
}

void GuardedTcpServer::watchHead(QTcpSocket* socket, Connection& connection)
{
    static constexpr char kHeadEnd[] = "\r\n\r\n";
    // peek does not consume the bytes, so the HTTP server still reads every one of them.
    const QByteArray arrived = socket->peek(socket->bytesAvailable());
    for (const char byte : arrived) {
        if (!connection.inHead) {
            // A byte after a complete head: a body, or the next request on the connection.
            connection.inHead = true;
            connection.headEndMatched = 0;
            connection.headDeadline->start(m_limits.headMs);
        }
        // headEndMatched is the length of the longest tail that begins "\r\n\r\n", and a
        // mismatching '\r' restarts the match at 1. Example: "\r\n\r\r\n\r\n" goes 1, 2, 3, then
        // back to 1 on the second '\r', then 2, 3, 4.
        if (byte == kHeadEnd[connection.headEndMatched])
            ++connection.headEndMatched;
        else
            connection.headEndMatched = byte == '\r' ? 1 : 0;
        // The head is complete, so its deadline stops. The next byte starts a new head with a
        // fresh deadline.
        if (connection.headEndMatched == 4) {
            connection.inHead = false;
            connection.headDeadline->stop();
        }
    }
}

} // namespace korvane::server
