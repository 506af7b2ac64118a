#pragma once

#include "core/ServerOptions.h"
#include "net/ReplyBudget.h"

#include <QObject>
#include <QString>
#include <QTcpServer>

namespace korvane::server {

class Router;
class SessionRegistry;

// Accepts connections and gives each a Session that routes its codes through `router`; the
// sessions are registered in `sessions` while they are open. Connections beyond kMaxSessions
// are refused, and so are connections from an address that already holds options.maxPerAddress.
// When options.maxBeforeLogin connections have not logged in, a new one closes the oldest of
// them: idle connections cannot keep an honest client from logging in. The replies waiting in
// all sessions together are bounded by options.maxUnsentMib. Sessions end with the listener.
class Listener : public QObject
{
public:
    static constexpr qsizetype kMaxSessions = 1000;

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

    const Router& m_router;
    SessionRegistry& m_sessions;
    const ServerOptions& m_options;
    ReplyBudget m_replies;
    QTcpServer m_tcp;
};

} // namespace korvane::server
