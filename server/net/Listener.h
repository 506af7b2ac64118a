#pragma once

#include <QObject>
#include <QString>
#include <QTcpServer>

namespace korvane::server {

class Router;
class SessionRegistry;

// Accepts connections and gives each a Session that routes its codes through `router`; the
// sessions are registered in `sessions` while they are open. Connections beyond kMaxSessions
// are refused. Sessions end with the listener.
class Listener : public QObject
{
public:
    static constexpr qsizetype kMaxSessions = 1000;

    Listener(const Router& router, SessionRegistry& sessions, QObject* parent = nullptr);
    ~Listener() override;

    // Binds host:port (port 0: a free one). Returns false with a reason.
    bool listen(const QString& host, quint16 port, QString* error);
    QString address() const;
    quint16 port() const;

private:
    void onNewConnection();

    const Router& m_router;
    SessionRegistry& m_sessions;
    QTcpServer m_tcp;
};

} // namespace korvane::server
