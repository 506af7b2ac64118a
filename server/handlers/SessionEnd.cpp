/*
 * Ends logins with a logged reason and a warning notice, and ends those logins of an account made
 * before its password epoch changed.
 */
#include "handlers/SessionEnd.h"

#include "handlers/HandlerLog.h"
#include "net/Session.h"
#include "net/SessionRegistry.h"
#include "store/UserStore.h"
#include "text/Gbk.h"

namespace korvane::server {

void EndSession(Session& session, QStringView why)
{
    // A session that is not logged in is left as it is.
    if (!session.user())
        return;
    qCInfo(lcHandlers) << session.peer() << "login of" << gbk::decode(session.user()->name) << "ended:" << why;
    session.logOut();
    session.notice(NoticeIcon::Warning, why);
}

void EndSessionsOfOldPasswords(SessionRegistry& sessions, const UserRecord& user)
{
    for (Session* session : sessions.loggedInAs(user.name)) {
        // Sessions logged in under the current epoch stay.
        if (session->user()->passwordEpoch != user.passwordEpoch)
            EndSession(*session, u"该账号的密码已修改,请用新密码重新登录");
    }
}

} // namespace korvane::server
