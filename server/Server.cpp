/*
 * Builds the server from its parts so that each part gets references to parts built before it. The
 * stores and sessions feed a shared context that every handler takes, and each handler installs
 * its codes on the router. On PostgreSQL, a change feed relays what other servers on the same
 * database announce to the level watcher, the shares and the plans. The schedule runner and
 * history pruner start at the end of construction, but connections are accepted only once listen
 * is called.
 */
#include "Server.h"

#include "core/ServerLog.h"
#include "store/ChangeFeed.h"
#include "store/Database.h"

namespace korvane::server {

// The server keeps a reference to options, so the caller's options must outlive it. Members are
// built in their declaration order in Server.h, not in this list's order. That is why m_context
// can take m_sessions, m_slowWork and m_storeWork: they are declared before it.
Server::Server(const ServerOptions& options, const Database& db, QObject* parent)
    : QObject(parent),
      m_options(options),
      m_storeWork(options.databasePath, db),
      m_context(options, db, m_sessions, m_slowWork, m_storeWork),
      m_accounts(m_context),
      m_tree(m_context),
      m_archives(m_context),
      m_shares(m_context),
      m_plans(m_context),
      m_updates(m_context),
      m_extensions(options),
      m_history(m_context),
      m_search(m_context),
      m_levelWatcher(db, m_context.users, m_sessions, options.levelPollMs),
      m_scheduleRunner(
          m_context.plans, m_context.devices, [this] { return m_context.clock(); },
          [this](const PlanItem& item, const QDateTime& minute) {
              // Every server on a shared database looks at every item; one of them sends it.
              if (m_context.plans.claimFiring(item.id, minute.toString(Qt::ISODate), QDateTime::currentDateTimeUtc()))
                  m_plans.remind(item, minute);
          }),
      m_historyPruner(options.databasePath, RetentionRule{options.historyKeepAllDays}, m_context.clock),
      m_listener(m_router, m_sessions, options)
{
    // This runs before listen, so the folder exists before any session connects.
    UploadBuffer::prepareFolder(m_context.uploadFolder);
    m_accounts.install(m_router);
    m_tree.install(m_router);
    m_archives.install(m_router);
    m_shares.install(m_router);
    m_plans.install(m_router);
    m_updates.install(m_router);
    m_extensions.install(m_router);
    m_history.install(m_router);
    m_search.install(m_router);
    // On other dialects m_feed stays null and none of the connections below are made.
    if (db.dialect() == Database::Dialect::PostgreSQL) {
        m_feed = std::make_unique<ChangeFeed>(db);
        QString error;
        const QStringList channels{QString::fromLatin1(ChangeFeed::kUsersChannel),
                                   QString::fromLatin1(ChangeFeed::kShareChannel),
                                   QString::fromLatin1(ChangeFeed::kPlanChannel)};
        // A failed listen is only logged: construction goes on and the feed's signals are still
        // connected.
        if (!m_feed->listen(channels, &error))
            qCWarning(lcServer) << "cannot hear the other servers on the database:" << error;
        // Each channel goes to one receiver, and an unknown channel is ignored.
        connect(m_feed.get(), &ChangeFeed::announced, this, [this](const QString& channel, const QByteArray& body) {
            if (channel == QLatin1String(ChangeFeed::kUsersChannel))
                m_levelWatcher.refresh();
            else if (channel == QLatin1String(ChangeFeed::kShareChannel))
                m_shares.deliverAnnounced(body);
            else if (channel == QLatin1String(ChangeFeed::kPlanChannel))
                m_plans.remindAnnounced(body);
        });
        // Level changes made while the feed was deaf are read again. Messages and reminders
        // that other servers announced meanwhile do not reach this server's sessions.
        connect(m_feed.get(), &ChangeFeed::resumed, this, [this] { m_levelWatcher.refresh(); });
    }
    m_scheduleRunner.start(options.scheduleTickMs);
    m_historyPruner.start();
}

Server::~Server() = default;

bool Server::listen(QString* error)
{
    return m_listener.listen(m_options.host, m_options.port, error);
}

} // namespace korvane::server
