/*
 * Finds the registered sessions whose logged-in user matches one name, any user, or a recipients
 * text, by walking the whole set on each call; a session not logged in is never returned.
 */
#include "net/SessionRegistry.h"

#include "net/Session.h"
#include "text/SplitText.h"

#include <QSet>

namespace korvane::server {

QList<Session*> SessionRegistry::loggedInAs(QByteArrayView name) const
{
    QList<Session*> sessions;
    for (Session* session : m_sessions) {
        if (session->user() && session->user()->name == name)
            sessions.append(session);
    }
    return sessions;
}

QList<Session*> SessionRegistry::loggedIn() const
{
    QList<Session*> sessions;
    for (Session* session : m_sessions) {
        if (session->user())
            sessions.append(session);
    }
    return sessions;
}

QList<Session*> SessionRegistry::recipients(QByteArrayView recipients) const
{
    // Only the exact text "@all" selects every logged-in session; any other text is split on "|"
    // into names.
    if (recipients == "@all")
        return loggedIn();
    // The names go into a set, so a name listed twice still yields its sessions once each.
    QSet<QByteArray> names;
    for (const QByteArrayView name : SplitText(recipients, "|"))
        names.insert(name.toByteArray());
    QList<Session*> sessions;
    for (Session* session : m_sessions) {
        if (session->user() && names.contains(session->user()->name))
            sessions.append(session);
    }
    return sessions;
}

} // namespace korvane::server
