#pragma once

#include <QObject>
#include <QTimer>

namespace korvane::server {

class Database;
class SessionRegistry;
class UserStore;

// Permission levels are set by an administrator with the admin commands, which write the
// database from another process. The watcher asks SQLite at a short interval whether another
// connection has committed; when one has, it reads the levels again and sends "权限" with the
// new level to every session of a user whose level changed, which then also counts for the
// server's own permission checks, and ends the sessions of a user whose password changed. Several servers on one
// PostgreSQL database hear of a change through the database's announcement, and each refreshes its own sessions.
class LevelWatcher : public QObject
{
public:
    LevelWatcher(const Database& db, const UserStore& users, SessionRegistry& sessions, int intervalMs,
                 QObject* parent = nullptr);

    // Checks at once (the timer calls this).
    void check();
    // Reads the levels again whether or not SQLite saw a commit: a PostgreSQL database
    // announces a change of its users instead (ChangeFeed::kUsersChannel).
    void refresh();

private:
    const Database& m_db;
    const UserStore& m_users;
    SessionRegistry& m_sessions;
    QTimer m_timer;
    qint64 m_dataVersion = -1;
};

} // namespace korvane::server
