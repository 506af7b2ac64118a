#pragma once

#include "handlers/LoginThrottle.h"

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
    // session's address: the request is refused.
    bool checksFull(const Session& session) const;

    ServerContext& m_context;
    LoginThrottle m_throttle;
};

} // namespace korvane::server
