#pragma once

#include <QTcpServer>

namespace korvane::server {

// The listening socket of the web pages. The HTTP server keeps what a connection sends in
// memory until a request is complete, so each connection may send at most kMaxConnectionBytes
// in all (a page visit sends a few hundred) and is closed after kIdleMs without data; a
// connection that sends more, or sends nothing, cannot hold the server's memory or a socket.
class GuardedTcpServer : public QTcpServer
{
public:
    static constexpr qint64 kMaxConnectionBytes = 64 * 1024;
    static constexpr int kIdleMs = 30 * 1000;

    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr handle) override;
};

} // namespace korvane::server
