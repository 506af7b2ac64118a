#pragma once

#include "handlers/LoginThrottle.h"
#include "handlers/SessionBounds.h"
#include "store/PasswordHash.h"

#include <QByteArrayView>

namespace korvane::server {

class Router;
class Session;
struct ServerContext;

// Version, login, registration and password or nickname changes.
class AccountHandler
{
public:
    explicit AccountHandler(ServerContext& context);
    void install(Router& router);

    // Failed logins after which a connection is closed.
    static constexpr int kMaxFailedLogins = 5;

private:
    void version(Session& session);
    void login(Session& session, QByteArrayView payload);
    void registerUser(Session& session, QByteArrayView payload);
    void changePassword(Session& session, QByteArrayView payload);
    // True when as many password checks wait as the server allows, in all or from the
    // session's address: the request is refused. `known`: a login from an address that has
    // logged in to the account before, which may use a share of its own.
    bool checksFull(const Session& session, bool known = false) const;
    // The cost of the hashes made now (the options').
    PasswordCost cost() const;

    ServerContext& m_context;
    LoginThrottle m_throttle;
    LoginThrottle m_registrations; // counted per address only
    SessionBounds m_sessionBounds;
    quint64 m_logins = 0; // successful logins so far: the order of the sessions' logins
};

} // namespace korvane::server
