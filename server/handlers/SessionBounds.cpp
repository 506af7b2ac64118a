/*
 * Bounds logins through the registry's logged-in sessions. refusal() counts the other sessions
 * without rights to refuse such a login once the limit is reached. makeRoomFor() ends the oldest
 * other sessions of the same name.
 */
#include "handlers/SessionBounds.h"

#include "core/ServerOptions.h"
#include "handlers/SessionEnd.h"
#include "net/Session.h"
#include "net/SessionRegistry.h"
#include "store/UserStore.h"

#include <algorithm>

namespace korvane::server {

QString SessionBounds::refusal(const Session& session, const UserRecord& user) const
{
    if (user.level > 0)
        return {};
    // The session itself is not counted. Example: with a limit of 5, four others allow the login
    // and five refuse it.
    qsizetype withoutRights = 0;
    for (const Session* other : m_sessions.loggedIn()) {
        if (other != &session && other->user()->level <= 0)
            ++withoutRights;
    }
    if (withoutRights < m_options.maxLevel0Sessions)
        return {};
    return QStringLiteral("未分配权限的账号登录的会话已达%1个,请稍后再试").arg(m_options.maxLevel0Sessions);
}

void SessionBounds::makeRoomFor(const Session& session, QByteArrayView name)
{
    QList<Session*> others = m_sessions.loggedInAs(name);
    others.removeAll(&session);
    // Example: a limit of 3 with 4 other sessions of the name gives an excess of 2, so two end,
    // leaving 2 plus this one.
    const qsizetype excess = others.size() - (m_options.maxSessionsPerAccount - 1);
    if (excess <= 0)
        return;
    // The lowest login numbers come first and are taken as the oldest.
    std::sort(others.begin(), others.end(),
              [](const Session* a, const Session* b) { return a->user()->loginNumber < b->user()->loginNumber; });
    const QString why =
        QStringLiteral("该账号同时登录的会话已达%1个,最早登录的本会话已结束").arg(m_options.maxSessionsPerAccount);
    for (qsizetype i = 0; i < excess; ++i)
        EndSession(*others[i], why);
}

} // namespace korvane::server
