#include "web/GuardedTcpServer.h"

#include "web/WebLog.h"

#include <QTcpSocket>
#include <QTimer>

namespace korvane::server {

void GuardedTcpServer::incomingConnection(qintptr handle)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(kIdleMs);
    connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
    idle->start();
    // Connected before the HTTP server takes the socket, so this runs first on every arrival,
    // while the bytes are still unread.
    connect(socket, &QTcpSocket::readyRead, socket, [socket, idle, received = qint64(0)]() mutable {
        received += socket->bytesAvailable();
        if (received > kMaxConnectionBytes) {
            qCInfo(lcWeb) << "closed a connection that sent more than" << kMaxConnectionBytes << "bytes from"
                          << socket->peerAddress().toString();
            socket->abort();
            return;
        }
        idle->start();
    });
    addPendingConnection(socket);
}

} // namespace korvane::server
