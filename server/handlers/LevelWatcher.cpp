#include "handlers/LevelWatcher.h"

#include "handlers/HandlerLog.h"
#include "handlers/SessionEnd.h"
#include "net/Session.h"
#include "net/SessionRegistry.h"
#include "store/Database.h"
#include "store/UserStore.h"
#include "text/Gbk.h"
#include "wire/MessageCodes.h"

#include <QHash>

namespace korvane::server {

LevelWatcher::LevelWatcher(const Database& db, const UserStore& users, SessionRegistry& sessions, int intervalMs,
                           QObject* parent)
    : QObject(parent), m_db(db), m_users(users), m_sessions(sessions)
{
    m_dataVersion = m_db.dataVersion();
    connect(&m_timer, &QTimer::timeout, this, &LevelWatcher::check);
    m_timer.start(intervalMs);
}

void LevelWatcher::check()
{
    const qint64 version = m_db.dataVersion();
    if (version == m_dataVersion)
        return;
    m_dataVersion = version;
    refresh();
}

void LevelWatcher::refresh()
{
    const QList<Session*> online = m_sessions.loggedIn();
    if (online.isEmpty())
        return;
    QHash<QByteArray, UserRecord> accounts;
    for (const UserRecord& user : m_users.levels())
        accounts.insert(user.name, user);
    for (Session* session : online) {
        if (!session->user())
            continue; // its login ended earlier in this loop
        const auto it = accounts.constFind(session->user()->name);
        if (it == accounts.cend()) {
            // The account is gone: the session may do nothing more.
            session->logOut();
            continue;
        }
        // A password changed elsewhere (another window, the admin command, another server)
        // ends the sessions logged in with the previous one.
        if (it->passwordEpoch != session->user()->passwordEpoch) {
            EndSessionsOfOldPasswords(m_sessions, *it);
            continue;
        }
        if (it->level == session->user()->level)
            continue;
        qCInfo(lcHandlers) << session->peer() << "level of" << gbk::decode(session->user()->name) << "is now"
                           << it->level;
        session->setLevel(it->level);
        session->send(code::kPermission, QByteArray::number(it->level));
    }
}

} // namespace korvane::server
