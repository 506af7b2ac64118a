#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>

namespace korvane::server {

class Session;

// The open sessions, so that a message for a user reaches every session that user is logged in
// with (notices, permission changes, plan reminders).
class SessionRegistry
{
public:
    void add(Session* session) { m_sessions.insert(session); }
    void remove(Session* session) { m_sessions.remove(session); }
    qsizetype size() const { return m_sessions.size(); }
    const QSet<Session*>& all() const { return m_sessions; }

    // Sessions logged in as `name`.
    QList<Session*> loggedInAs(QByteArrayView name) const;

    // Every logged-in session.
    QList<Session*> loggedIn() const;

    // The logged-in sessions of a recipients text: "@all", or user names joined by "|".
    QList<Session*> recipients(QByteArrayView recipients) const;

private:
    QSet<Session*> m_sessions;
};

} // namespace korvane::server
