#include "handlers/AccountHandler.h"

#include "handlers/AccountRules.h"
#include "handlers/HandlerLog.h"
#include "handlers/ServerContext.h"
#include "handlers/SessionEnd.h"
#include "net/Payload.h"
#include "net/Router.h"
#include "net/Session.h"
#include "net/SlowWork.h"
#include "store/PasswordHash.h"
#include "text/Gbk.h"
#include "wire/MessageCodes.h"

namespace korvane::server {

namespace {

// Registrations counted per address are forgotten after an hour without one, so that an
// office that registers a few people a month never waits.
constexpr int kRegistrationsForgottenAfterSeconds = 3600;

} // namespace

AccountHandler::AccountHandler(ServerContext& context)
    : m_context(context),
      m_throttle(context.options.loginFailures, context.options.loginBackoffMaxSeconds),
      m_registrations(context.options.loginFailures, context.options.loginBackoffMaxSeconds,
                      kRegistrationsForgottenAfterSeconds),
      m_sessionBounds(context.sessions, context.options)
{}

PasswordCost AccountHandler::cost() const
{
    return PasswordCost::of(m_context.options);
}

bool AccountHandler::checksFull(const Session& session, bool known) const
{
    // A login from an address known to the account may also use a share of its own, so that
    // checks queued by addresses that keep failing cannot fill the queue for it.
    const int allowed = m_context.options.maxQueuedChecks + (known ? m_context.options.maxQueuedKnownChecks : 0);
    return m_context.slowWork.waiting() >= allowed
           || m_context.slowWork.waitingFrom(session.address()) >= m_context.options.maxQueuedChecksPerAddress;
}

void AccountHandler::install(Router& router)
{
    router.add(code::kVersion, Access::Anyone, [this](Session& s, QByteArrayView) { version(s); });
    router.add(code::kLogin, Access::Anyone, [this](Session& s, QByteArrayView p) { login(s, p); });
    router.add(code::kRegister, Access::Anyone, [this](Session& s, QByteArrayView p) { registerUser(s, p); });
    router.add(code::kChangePassword, Access::LoggedIn, [this](Session& s, QByteArrayView p) { changePassword(s, p); });
}

void AccountHandler::version(Session& session)
{
    session.send(code::kVersion, m_context.options.version);
}

void AccountHandler::login(Session& session, QByteArrayView payload)
{
    const QList<QByteArray> lines = Fields(payload, kLineSeparator);
    const QByteArray name = lines.value(0);
    const QByteArray password = lines.value(1);
    // A login, whatever comes of it, ends what the connection was transferring: a download or
    // upload one user began is never continued as another's.
    session.endTransfers();
    // Refused without a check: the answer looks like a failed login, with the reason.
    const auto refuse = [&session](QStringView reason) {
        session.logOut();
        session.notice(NoticeIcon::Stop, reason);
        session.send(code::kLogin, gbk::encode(u"假"));
        if (++session.failedLogins() >= kMaxFailedLogins)
            session.close();
    };
    if (const int wait = m_throttle.waitSeconds(name, session.address()); wait > 0) {
        qCInfo(lcHandlers) << session.peer() << "login of" << gbk::decode(name) << "refused for" << wait
                           << "s after failed ones";
        refuse(QStringLiteral("登录失败次数过多,请%1秒后再试").arg(wait));
        return;
    }
    const bool known = m_throttle.known(name, session.address());
    if (checksFull(session, known)) {
        qCWarning(lcHandlers) << session.peer() << "login refused:" << m_context.slowWork.waiting()
                              << "password checks wait";
        refuse(u"服务器忙,请稍后再登录");
        return;
    }
    const std::optional<UserRecord> user = name.isEmpty() ? std::nullopt : m_context.users.find(name);
    // An unknown name is checked against nothing but still costs a hash, so that answers do
    // not tell which names exist.
    const QByteArray stored = user ? user->passwordHash : QByteArray();
    const qint64 epoch = user ? user->passwordEpoch : -1;
    struct Outcome
    {
        bool ok = false;
        QByteArray rehashed; // the password at the server's cost, when it was stored at another
    };
    m_context.slowWork.run<Outcome>(
        session,
        [stored, password, cost = cost()] {
            Outcome outcome;
            if (stored.isEmpty()) {
                PasswordHash::make(password, cost);
                return outcome;
            }
            outcome.ok = PasswordHash::verify(stored, password);
            if (outcome.ok && PasswordHash::needsRehash(stored, cost))
                outcome.rehashed = PasswordHash::make(password, cost);
            return outcome;
        },
        [this, name, stored, epoch, address = session.address()](Session& s, Outcome outcome) {
            // Read the account again: it may have changed while the hash was checked. A password
            // changed meanwhile fails the login; a rehash at another cost does not.
            const std::optional<UserRecord> current = outcome.ok ? m_context.users.find(name) : std::nullopt;
            if (!current || current->passwordEpoch != epoch) {
                // A failed login also ends a login the session had: the client shows the
                // logged-out look for it.
                s.logOut();
                const int failures = ++s.failedLogins();
                m_throttle.failed(name, address);
                qCInfo(lcHandlers) << s.peer() << "failed login" << gbk::decode(name);
                s.notice(NoticeIcon::Stop, u"用户名或密码错误,请重新输入");
                s.send(code::kLogin, gbk::encode(u"假"));
                if (failures >= kMaxFailedLogins)
                    s.close();
                return;
            }
            if (const QString refusal = m_sessionBounds.refusal(s, *current); !refusal.isEmpty()) {
                s.logOut();
                s.notice(NoticeIcon::Stop, refusal);
                s.send(code::kLogin, gbk::encode(u"假"));
                return;
            }
            if (!outcome.rehashed.isEmpty() && m_context.users.replaceHash(name, stored, outcome.rehashed))
                qCInfo(lcHandlers) << "hashed the password of" << gbk::decode(name) << "again at the current cost";
            s.failedLogins() = 0;
            m_throttle.succeeded(name, address);
            s.logOut(); // a session that was logged in as another user ends that login first
            m_sessionBounds.makeRoomFor(s, current->name);
            s.logIn(LoggedInUser{current->name, current->nickname, current->level, current->passwordEpoch, ++m_logins});
            qCInfo(lcHandlers) << s.peer() << "logged in as" << gbk::decode(name) << current->level;
            s.send(code::kLogin, gbk::encode(u"成功") + kLineSeparator.toByteArray() + current->nickname
                                     + kLineSeparator.toByteArray() + QByteArray::number(current->level));
        },
        known);
}

void AccountHandler::registerUser(Session& session, QByteArrayView payload)
{
    const QList<QByteArray> lines = Fields(payload, kLineSeparator);
    if (lines.size() < 3 || lines.size() > 4) {
        session.notice(NoticeIcon::Stop, u"注册信息不完整,账号未创建");
        return;
    }
    const QByteArray name = lines[0];
    const QByteArray password = lines[1];
    const QByteArray nickname = lines[2];
    const QByteArray qq = lines.value(3);
    for (const QString& reason : {AccountRules::checkUserName(name), AccountRules::checkPassword(password),
                                  AccountRules::checkNickname(nickname), AccountRules::checkQq(qq)}) {
        if (!reason.isEmpty()) {
            session.notice(NoticeIcon::Stop, QString(reason + QStringLiteral(",账号未创建")));
            return;
        }
    }
    // Every registration that gets as far as the name counts against its address, like a
    // failed login: otherwise "用户名已存在" would list the accounts at thousands a second.
    if (const int wait = m_registrations.addressWaitSeconds(session.address()); wait > 0) {
        qCInfo(lcHandlers) << session.peer() << "registration refused for" << wait << "s";
        session.notice(NoticeIcon::Stop, QStringLiteral("注册过于频繁,账号未创建,请%1秒后再试").arg(wait));
        return;
    }
    m_registrations.addressFailed(session.address());
    if (m_context.users.find(name)) {
        session.notice(NoticeIcon::Stop, u"用户名已存在,请换一个用户名");
        return;
    }
    if (checksFull(session)) {
        session.notice(NoticeIcon::Stop, u"服务器忙,账号未创建,请稍后再试");
        return;
    }
    m_context.slowWork.run<QByteArray>(
        session, [password, cost = cost()] { return PasswordHash::make(password, cost); },
        [this, name, nickname, qq](Session& s, QByteArray hash) {
            if (hash.isEmpty()) {
                s.notice(NoticeIcon::Stop, u"服务器忙,账号未创建,请稍后再试");
                return;
            }
            if (!m_context.users.add(UserRecord{0, name, hash, nickname, qq, 0})) {
                s.notice(NoticeIcon::Stop, u"用户名已存在,请换一个用户名");
                return;
            }
            qCInfo(lcHandlers) << s.peer() << "registered" << gbk::decode(name);
            s.notice(NoticeIcon::Information, u"注册成功,请等待管理员分配权限后登录使用");
        });
}

void AccountHandler::changePassword(Session& session, QByteArrayView payload)
{
    const QList<QByteArray> lines = Fields(payload, kLineSeparator);
    if (lines.size() != 4 || lines[0] != session.user()->name) {
        session.notice(NoticeIcon::Stop, u"修改信息不完整,未修改");
        return;
    }
    const QByteArray current = lines[1];
    const QByteArray next = lines[2];
    const QByteArray nickname = lines[3];
    const bool passwordChanges = next != current;
    QString reason = AccountRules::checkNickname(nickname);
    if (reason.isEmpty() && passwordChanges)
        reason = AccountRules::checkPassword(next);
    if (!reason.isEmpty()) {
        session.notice(NoticeIcon::Stop, QString(reason + QStringLiteral(",未修改")));
        return;
    }
    const std::optional<UserRecord> user = m_context.users.find(lines[0]);
    if (!user) {
        session.notice(NoticeIcon::Stop, u"账号不存在");
        return;
    }
    if (checksFull(session)) {
        session.notice(NoticeIcon::Stop, u"服务器忙,未修改,请稍后再试");
        return;
    }
    struct Outcome
    {
        bool verified = false;
        QByteArray newHash;
    };
    m_context.slowWork.run<Outcome>(
        session,
        [stored = user->passwordHash, current, next, passwordChanges, cost = cost()] {
            Outcome outcome;
            outcome.verified = PasswordHash::verify(stored, current);
            if (outcome.verified && passwordChanges)
                outcome.newHash = PasswordHash::make(next, cost);
            return outcome;
        },
        [this, name = user->name, nickname, passwordChanges](Session& s, Outcome outcome) {
            if (!outcome.verified) {
                s.notice(NoticeIcon::Stop, u"当前密码输入错误,未修改");
                return;
            }
            if (passwordChanges
                && (outcome.newHash.isEmpty() || !m_context.users.setPasswordHash(name, outcome.newHash))) {
                s.notice(NoticeIcon::Stop, u"服务器忙,未修改,请稍后再试");
                return;
            }
            m_context.users.setNickname(name, nickname);
            qCInfo(lcHandlers) << s.peer() << "changed the account of" << gbk::decode(name);
            // The client logs in again after a change; this session no longer counts as logged in.
            s.logOut();
            s.send(code::kChangePassword, gbk::encode(u"修改成功"));
            // The account's other sessions, logged in with the old password, end now; those on
            // other servers when they hear of the change (LevelWatcher).
            if (const std::optional<UserRecord> changed = m_context.users.find(name); changed && passwordChanges)
                EndSessionsOfOldPasswords(m_context.sessions, *changed);
        });
}

} // namespace korvane::server
