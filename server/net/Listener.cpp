#include "net/Listener.h"

#include "net/NetworkLog.h"
#include "net/Session.h"
#include "net/SessionRegistry.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace korvane::server {

Listener::Listener(const Router& router, SessionRegistry& sessions, const ServerOptions& options, QObject* parent)
    : QObject(parent),
      m_router(router),
      m_sessions(sessions),
      m_options(options),
      m_replies(qint64(options.maxUnsentMib) * 1024 * 1024)
{
    connect(&m_tcp, &QTcpServer::newConnection, this, &Listener::onNewConnection);
}

Listener::~Listener()
{
    m_tcp.close();
    // Sessions are children of the listener but use what its owner holds (the router, the
    // handlers): end them while those exist.
    for (Session* session : findChildren<Session*>(Qt::FindDirectChildrenOnly)) {
        session->disconnect(this);
        m_sessions.remove(session);
        delete session;
    }
}

bool Listener::listen(const QString& host, quint16 port, QString* error)
{
    QHostAddress address;
    if (!address.setAddress(host)) {
        if (error)
            *error = QStringLiteral("not an IP address: %1").arg(host);
        return false;
    }
    if (!m_tcp.listen(address, port)) {
        if (error)
            *error = m_tcp.errorString();
        return false;
    }
    return true;
}

QString Listener::address() const
{
    return m_tcp.serverAddress().toString();
}

quint16 Listener::port() const
{
    return m_tcp.serverPort();
}

void Listener::onNewConnection()
{
    while (QTcpSocket* socket = m_tcp.nextPendingConnection()) {
        if (!admit(socket->peerAddress().toString())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const Session::Timeouts timeouts{m_options.loginIdleSeconds * 1000, m_options.blockSeconds * 1000,
                                         m_options.loggedInIdleSeconds * 1000};
        const Session::Bounds bounds{qint64(m_options.maxInflateBeforeLoginMib) * 1024 * 1024, &m_replies};
        auto* session = new Session(socket, m_router, timeouts, bounds, this);
        m_sessions.add(session);
        connect(session, &Session::closed, this, [this](Session* s) { m_sessions.remove(s); });
    }
}

bool Listener::admit(const QString& address)
{
    // Children in the order they were made: the first one not logged in is the oldest. One
    // whose password check is queued or running is a login in progress: it is never closed and
    // does not count here (the checks are bounded on their own). One whose bytes have arrived
    // but are not handled yet is closed only when every other one has some too: its login may
    // be among them.
    int open = 0;
    int fromAddress = 0;
    int beforeLogin = 0;             // not logged in and no password check waiting
    Session* oldestIdle = nullptr;   // the oldest of those with nothing arrived
    Session* oldestBusy = nullptr;   // the oldest of those with arrivals
    Session* oldestLevel0 = nullptr; // logged in as an account without rights
    for (Session* session : findChildren<Session*>(Qt::FindDirectChildrenOnly)) {
        if (session->closing())
            continue;
        ++open;
        if (session->address() == address)
            ++fromAddress;
        if (!session->user()) {
            if (session->paused())
                continue;
            ++beforeLogin;
            Session*& oldest = session->hasArrivals() ? oldestBusy : oldestIdle;
            if (!oldest)
                oldest = session;
        } else if (session->user()->level <= 0
                   && (!oldestLevel0 || session->user()->loginNumber < oldestLevel0->user()->loginNumber)) {
            oldestLevel0 = session;
        }
    }
    if (fromAddress >= m_options.maxPerAddress) {
        qCWarning(lcNetwork) << "refused a connection from" << address << ": already" << fromAddress;
        return false;
    }
    if (!oldestIdle)
        oldestIdle = oldestBusy;
    if (beforeLogin >= m_options.maxBeforeLogin) {
        qCWarning(lcNetwork) << oldestIdle->peer() << "closed:" << beforeLogin << "connections have not logged in";
        oldestIdle->close();
        return true;
    }
    if (open < m_options.maxSessions)
        return true;
    // Full: an account without rights, or a connection that has not logged in, gives up its
    // place, so that sessions of a level-0 account never keep out one with rights.
    Session* room = oldestIdle ? oldestIdle : oldestLevel0;
    if (!room) {
        qCWarning(lcNetwork) << "refused a connection: already" << open << "sessions";
        return false;
    }
    qCWarning(lcNetwork) << room->peer() << "closed to make room: already" << open << "sessions";
    room->close();
    return true;
}

} // namespace korvane::server
