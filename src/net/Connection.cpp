/*
 * Wraps one TCP socket to an IPv4 address, feeds incoming bytes to m_reader and emits each message
 * it returns. connectTo drops any previous socket and tags each name lookup with m_attempt, so
 * results from an abandoned attempt are ignored. m_established tells a failed connect, reported as
 * connectFinished(false), apart from a lost connection, reported once through lost(). Sockets
 * dropped while messages are being delivered wait in m_retired until the outermost onReadyRead has
 * finished.
 */
#include "net/Connection.h"

#include "net/NetLog.h"
#include "text/Gbk.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>

#include <utility>

namespace korvane {

Connection::Connection(QObject* parent) : QObject(parent) {}

Connection::~Connection()
{
    dropSocket();
}

void Connection::dropSocket()
{
    if (!m_socket)
        return;
    QTcpSocket* socket = m_socket;
    m_socket.clear();
    // Disconnecting first keeps abort() from reaching onSocketGone or the error handler.
    socket->disconnect(this);
    socket->abort();
    // While onReadyRead is running, this socket is still inside its readyRead signal, so its
    // deletion waits in m_retired.
    if (m_receiving > 0)
        m_retired.append(socket);
    else
        socket->deleteLater();
    m_established = false;
}

void Connection::connectTo(const QByteArray& host, int port)
{
    dropSocket();
    m_reader.clear();
    const int attempt = ++m_attempt;
    // The port is masked to 16 bits; for example, 65616 becomes 80.
    const auto wirePort = static_cast<quint16>(static_cast<unsigned>(port) & 0xFFFFu);

    QHostAddress address;
    // A literal IPv4 address skips the lookup; names and IPv6 literals go through the lookup, and
    // only IPv4 results are used from it.
    if (address.setAddress(QString::fromLatin1(host)) && address.protocol() == QAbstractSocket::IPv4Protocol) {
        startSocket(address, wirePort);
        return;
    }
    QHostInfo::lookupHost(gbk::decode(host), this, [this, attempt, wirePort](const QHostInfo& info) {
        // A newer connectTo has started since this lookup began, so its result is dropped.
        if (attempt != m_attempt)
            return;
        for (const QHostAddress& candidate : info.addresses()) {
            if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
                startSocket(candidate, wirePort);
                return;
            }
        }
        qCDebug(lcNet) << "no IPv4 address for" << info.hostName();
        emit connectFinished(false);
    });
}

void Connection::startSocket(const QHostAddress& address, quint16 port)
{
    auto* socket = new QTcpSocket(this);
    m_socket = socket;
    connect(socket, &QTcpSocket::connected, this, [this] {
        m_established = true;
        emit connectFinished(true);
    });
    connect(socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &Connection::onSocketGone);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // Before the connection is made, any error counts as a failed connect; afterwards it
        // counts as a lost connection.
        if (!m_established) {
            qCDebug(lcNet) << "connect failed:" << error; // the keeper logs an outage once
            dropSocket();
            emit connectFinished(false);
        } else {
            onSocketGone();
        }
    });
    socket->connectToHost(address, port);
}

void Connection::onReadyRead()
{
    if (!m_socket)
        return;
    QTcpSocket* const socket = m_socket;
    const QByteArray bytes = socket->readAll();
    // Counts nested calls, since a message handler can lead back into onReadyRead.
    ++m_receiving;
    for (const ArrivedBlock& block : m_reader.feed(bytes)) {
        qCDebug(lcWire) << "received a message of" << block.message.size() << "bytes";
        emit messageArrived(block.message);
        // A handler may have closed this connection or started a new one: the rest of what
        // the old one delivered is not for the new session.
        if (m_socket != socket)
            break;
    }
    if (--m_receiving == 0) {
        // Back in the frame of the outermost arrival: a deleteLater() now takes effect only
        // once the socket's signal has returned.
        for (const QPointer<QTcpSocket>& retired : std::exchange(m_retired, {}))
            if (retired)
                retired->deleteLater();
    }
}

void Connection::onSocketGone()
{
    // A socket that never connected, or a loss that was already reported, emits nothing.
    if (!m_established)
        return;
    m_established = false; // deliver the lost event once
    qCInfo(lcNet) << "connection lost";
    emit lost();
}

bool Connection::send(QByteArrayView block)
{
    // An empty block counts as sent even without a connection.
    if (block.isEmpty())
        return true;
    if (!m_socket || !m_established || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    // A short write counts as a failure.
    return m_socket->write(block.data(), block.size()) == block.size();
}

bool Connection::isConnected() const
{
    return m_socket && m_established;
}

} // namespace korvane
