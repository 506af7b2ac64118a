#pragma once

#include <QHash>
#include <QString>
#include <QTcpServer>

class QTcpSocket;
class QTimer;

namespace korvane::server {

// The listening socket of the web pages, which share the protocol's event loop and must not
// stall it. The HTTP server keeps what a connection sends in memory until a request is
// complete, so each connection may send at most kMaxConnectionBytes in all (a page visit sends
// a few hundred) and is closed after kIdleMs without data. Beyond that:
// - a request's head (request line and headers) must be complete within `headMs` of its first
//   byte (of the connection's start for the first request), however slowly it trickles in;
// - at most `maxConnections` are open, and `maxPerAddress` from one address; when all places
//   are taken, a new connection closes the oldest one whose head is not complete (an honest
//   browser sends its head at once), and is refused when there is none.
class GuardedTcpServer : public QTcpServer
{
public:
    static constexpr qint64 kMaxConnectionBytes = 64 * 1024;
    static constexpr int kIdleMs = 30 * 1000;

    struct Limits
    {
        int maxConnections = 256;
        int maxPerAddress = 16;
        int headMs = 10 * 1000;
    };

    explicit GuardedTcpServer(Limits limits, QObject* parent = nullptr);

    // Connections open now.
    qsizetype openConnections() const { return m_open.size(); }

protected:
    void incomingConnection(qintptr handle) override;

private:
    struct Connection
    {
        QString address;
        quint64 number = 0;     // in the order they were accepted
        bool inHead = true;     // a request head has begun and is not complete
        int headEndMatched = 0; // bytes of "\r\n\r\n" seen at the end of what arrived
        QTimer* headDeadline = nullptr;
    };

    // Makes room for a connection from `address`; false when it must be refused.
    bool admit(const QString& address);
    // Follows the bytes that arrived on `socket` (not yet read by the HTTP server): where a
    // head ends and where the next one begins.
    void watchHead(QTcpSocket* socket, Connection& connection);

    Limits m_limits;
    QHash<QTcpSocket*, Connection> m_open;
    quint64 m_accepted = 0;
};

} // namespace korvane::server
