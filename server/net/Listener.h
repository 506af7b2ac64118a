#pragma once

#include "core/ServerOptions.h"
#include "net/ReplyBudget.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

namespace korvane::server {

class Router;
class Session;
class SessionRegistry;

// Accepts connections and gives each a Session that routes its codes through `router`; the
// sessions are registered in `sessions` while they are open. Connections from an address that
// already holds options.maxPerAddress are refused. When options.maxBeforeLogin connections have
// not logged in (not counting those whose password check is queued, which are never closed),
// the oldest of them are closed, those with nothing arrived first and none younger than kGraceMs,
// once the sessions have read what arrived with the new ones: idle connections cannot keep an
// honest client from logging in, and logins in progress are not undone. When options.maxSessions are open, a
// new connection closes the oldest connection not logged in, else the oldest session of an account without rights
// (level 0), else it is refused. The replies waiting in all sessions together are bounded by options.maxUnsentMib.
// Sessions end with the listener.
class Listener : public QObject
{
public:
    // How long a new connection has to send its login before it may be taken for an idle one.
    static constexpr int kGraceMs = 1000;

    Listener(const Router& router, SessionRegistry& sessions, const ServerOptions& options, QObject* parent = nullptr);
    ~Listener() override;

    // Binds host:port (port 0: a free one). Returns false with a reason.
    bool listen(const QString& host, quint16 port, QString* error);
    QString address() const;
    quint16 port() const;

private:
    void onNewConnection();
    // Makes room for one more connection from `address`; false when it must be refused.
    bool admit(const QString& address);
    // Closes the oldest connections not logged in beyond options.maxBeforeLogin.
    void trimBeforeLogin();
    // The connections not logged in that may be closed, the first to close first.
    QList<Session*> closableBeforeLogin() const;

    const Router& m_router;
    SessionRegistry& m_sessions;
    const ServerOptions& m_options;
    ReplyBudget m_replies;
    QTcpServer m_tcp;
    bool m_trimQueued = false;
};

} // namespace korvane::server
