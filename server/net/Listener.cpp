#include "net/Listener.h"

#include "net/NetworkLog.h"
#include "net/Session.h"
#include "net/SessionRegistry.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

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
    // The connections not logged in are trimmed once the sessions have read what arrived in
    // this turn of the event loop: a connection whose login was on its way has queued its
    // password check by then, and is passed over.
    if (!m_trimQueued) {
        m_trimQueued = true;
        QMetaObject::invokeMethod(this, &Listener::trimBeforeLogin, Qt::QueuedConnection);
    }
}

QList<Session*> Listener::closableBeforeLogin() const
{
    // Children in the order they were made, so the oldest come first. One whose password check
    // is queued or running is a login in progress: it is never closed and does not count (the
    // checks are bounded on their own). One whose bytes have arrived but are not handled yet
    // comes after all those with nothing on its way: its login may be among them.
    QList<Session*> idle;
    QList<Session*> busy;
    for (Session* session : findChildren<Session*>(Qt::FindDirectChildrenOnly)) {
        if (session->closing() || session->user() || session->paused())
            continue;
        (session->hasArrivals() ? busy : idle).append(session);
    }
    return idle + busy;
}

void Listener::trimBeforeLogin()
{
    m_trimQueued = false;
    const QList<Session*> closable = closableBeforeLogin();
    qsizetype excess = closable.size() - m_options.maxBeforeLogin;
    bool youngLeft = false;
    for (Session* session : closable) {
        if (excess <= 0)
            break;
        // A connection made a moment ago has had no time to send its login: it is looked at
        // again once it has (the connections are bounded meanwhile by --max-sessions).
        if (session->ageMs() < kGraceMs) {
            youngLeft = true;
            continue;
        }
        qCWarning(lcNetwork) << session->peer() << "closed:" << closable.size() << "connections have not logged in";
        session->close();
        --excess;
    }
    if (excess > 0 && youngLeft && !m_trimQueued) {
        m_trimQueued = true;
        QTimer::singleShot(kGraceMs, this, &Listener::trimBeforeLogin);
    }
}

bool Listener::admit(const QString& address)
{
    int open = 0;
    int fromAddress = 0;
    Session* oldestLevel0 = nullptr; // logged in as an account without rights
    for (Session* session : findChildren<Session*>(Qt::FindDirectChildrenOnly)) {
        if (session->closing())
            continue;
        ++open;
        if (session->address() == address)
            ++fromAddress;
        if (session->user() && session->user()->level <= 0
            && (!oldestLevel0 || session->user()->loginNumber < oldestLevel0->user()->loginNumber))
            oldestLevel0 = session;
    }
    if (fromAddress >= m_options.maxPerAddress) {
        qCWarning(lcNetwork) << "refused a connection from" << address << ": already" << fromAddress;
        return false;
    }
    if (open < m_options.maxSessions)
        return true;
    // Full: a connection that has not logged in, or else an account without rights, gives up
    // its place, so that sessions of a level-0 account never keep out one with rights.
    const QList<Session*> closable = closableBeforeLogin();
    Session* room = closable.isEmpty() ? oldestLevel0 : closable.first();
    if (!room) {
        qCWarning(lcNetwork) << "refused a connection: already" << open << "sessions";
        return false;
    }
    qCWarning(lcNetwork) << room->peer() << "closed to make room: already" << open << "sessions";
    room->close();
    return true;
}

} // namespace korvane::server
