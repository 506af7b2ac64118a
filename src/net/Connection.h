#pragma once

#include "wire/BlockReader.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

class QHostAddress;
class QTcpSocket;

namespace korvane {

// The client's one TCP connection, on the GUI thread. IPv4 only: a host name is resolved and
// its first IPv4 address used; the port is taken modulo 65536. Received bytes are cut into
// whole blocks (BlockReader) so that TCP's splitting and joining lose no message.
class Connection : public QObject
{
    Q_OBJECT

public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    // Starts a connection attempt; the previous socket, if any, is closed first (without a
    // lost event). connectFinished reports the result.
    void connectTo(const QByteArray& host, int port);

    // Writes a whole block. False when not connected or when the socket refuses the bytes.
    // An empty block writes nothing and returns true.
    bool send(QByteArrayView block);

    bool isConnected() const;

signals:
    void connectFinished(bool connected);
    void messageArrived(const QByteArray& message);
    // Once per connection, when the peer closes it or it breaks.
    void lost();

private:
    void startSocket(const QHostAddress& address, quint16 port);
    void dropSocket();
    void onReadyRead();
    void onSocketGone();

    QPointer<QTcpSocket> m_socket;
    // Sockets dropped while an arrival of theirs was being handled: the socket's own signal is
    // still on the stack (a handler may have run a nested loop in which the connection was lost
    // and replaced), so they are deleted only once the outermost arrival has returned.
    QList<QPointer<QTcpSocket>> m_retired;
    int m_receiving = 0; // arrivals being handled, nested
    BlockReader m_reader;
    int m_attempt = 0; // identifies the newest attempt; stale lookups are ignored
    bool m_established = false;
};

} // namespace korvane
