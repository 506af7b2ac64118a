#include "Server.h"

#include "Log.h"
#include "Session.h"

#include "text/Gbk.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace korvane::server {

Server::Server(const ServerOptions& options, const Database& db, QObject* parent)
    : QObject(parent), m_options(options), m_context(options, db, m_sessions, m_slowWork), m_accounts(m_context),
      m_tree(m_context), m_archives(m_context), m_shares(m_context), m_plans(m_context), m_updates(m_context),
      m_levelWatcher(db, m_context.users, m_sessions, options.levelPollMs),
      m_scheduleRunner(
          m_context.plans, [this] { return m_context.clock(); },
          [this](const PlanItem& item, const QDateTime& minute) { deliverPlanItem(item, minute); })
{
    m_accounts.install(m_router);
    m_tree.install(m_router);
    m_archives.install(m_router);
    m_shares.install(m_router);
    m_plans.install(m_router);
    m_updates.install(m_router);
    m_scheduleRunner.start(options.scheduleTickMs);
    connect(&m_tcp, &QTcpServer::newConnection, this, &Server::onNewConnection);
}

Server::~Server()
{
    m_tcp.close();
    // Sessions are children of the server but use its members: end them while those exist.
    for (Session* session : findChildren<Session*>(Qt::FindDirectChildrenOnly)) {
        session->disconnect(this);
        m_sessions.remove(session);
        delete session;
    }
}

bool Server::listen(QString* error)
{
    QHostAddress address;
    if (!address.setAddress(m_options.host)) {
        if (error)
            *error = QStringLiteral("not an IP address: %1").arg(m_options.host);
        return false;
    }
    if (!m_tcp.listen(address, m_options.port)) {
        if (error)
            *error = m_tcp.errorString();
        return false;
    }
    return true;
}

QString Server::address() const
{
    return m_tcp.serverAddress().toString();
}

quint16 Server::port() const
{
    return m_tcp.serverPort();
}

void Server::onNewConnection()
{
    while (QTcpSocket* socket = m_tcp.nextPendingConnection()) {
        if (m_sessions.size() >= kMaxSessions) {
            qCWarning(lcServer) << "refused a connection: already" << m_sessions.size() << "sessions";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* session = new Session(socket, m_router, this);
        m_sessions.add(session);
        connect(session, &Session::closed, this, [this](Session* s) { m_sessions.remove(s); });
    }
}

void Server::deliverPlanItem(const PlanItem& item, const QDateTime& minute)
{
    const QByteArray text = gbk::encode(u"计划提醒 [") + item.deviceText + gbk::encode(u"] ")
                            + gbk::encode(minute.toString(QStringLiteral("yyyy/M/d hh:mm"))) + "\r\n"
                            + item.content;
    const QList<Session*> targets = m_sessions.recipients(item.recipients);
    for (Session* session : targets)
        session->notice(NoticeIcon::Information, QByteArrayView(text));
    qCInfo(lcServer) << "plan item" << item.id << "sent to" << targets.size() << "sessions";
}

} // namespace korvane::server
