#pragma once

#include "net/BlockReader.h"

#include <QByteArray>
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
    void blockArrived(const QByteArray& block);
    // Once per connection, when the peer closes it or it breaks.
    void lost();

private:
    void startSocket(const QHostAddress& address, quint16 port);
    void dropSocket();
    void onReadyRead();
    void onSocketGone();

    QPointer<QTcpSocket> m_socket;
    BlockReader m_reader;
    int m_attempt = 0;       // identifies the newest attempt; stale lookups are ignored
    bool m_established = false;
};

} // namespace korvane
