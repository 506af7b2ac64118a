/*
 * Adapts Connection to KeeperLink by holding one pending callback and calling it on the next
 * connectFinished.
 */
#include "net/ConnectionLink.h"

#include "net/Connection.h"

namespace korvane {

ConnectionLink::ConnectionLink(Connection& connection) : m_connection(connection)
{
    QObject::connect(&m_connection, &Connection::connectFinished, &m_connection, [this](bool ok) {
        // The callback is taken out before it is called, so a callback that starts another attempt
        // keeps its new one.
        auto done = std::move(m_done);
        m_done = nullptr;
        if (done)
            done(ok);
    });
}

void ConnectionLink::connectTo(const QByteArray& host, int port, std::function<void(bool)> done)
{
    m_done = std::move(done);
    m_connection.connectTo(host, port);
}

} // namespace korvane
