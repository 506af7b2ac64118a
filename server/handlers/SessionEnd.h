#pragma once

#include <QByteArrayView>
#include <QStringView>

namespace korvane::server {

class Session;
class SessionRegistry;
struct UserRecord;

// Ends a session's login (and its transfers) with a notice that says why; the connection stays,
// so the client can show the notice and log in again.
void EndSession(Session& session, QStringView why);

// Ends every session logged in as `user` with a password older than its current one.
void EndSessionsOfOldPasswords(SessionRegistry& sessions, const UserRecord& user);

} // namespace korvane::server
