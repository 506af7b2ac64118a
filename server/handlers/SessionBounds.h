#pragma once

#include <QByteArrayView>
#include <QString>

namespace korvane::server {

class Session;
class SessionRegistry;
struct ServerOptions;
struct UserRecord;

// The sessions one account may hold: at most options.maxSessionsPerAccount logged in as one
// account (a further login ends the oldest of them, which is told why), and at most
// options.maxLevel0Sessions logged in as accounts without rights, all together (a further
// such login is refused): an account anyone can register cannot fill the server.
class SessionBounds
{
public:
    SessionBounds(SessionRegistry& sessions, const ServerOptions& options) : m_sessions(sessions), m_options(options) {}

    // Why `session` may not log in as `user` now; empty when it may.
    QString refusal(const Session& session, const UserRecord& user) const;

    // Ends the oldest sessions of `name` (other than `session`) until one more fits.
    void makeRoomFor(const Session& session, QByteArrayView name);

private:
    SessionRegistry& m_sessions;
    const ServerOptions& m_options;
};

} // namespace korvane::server
