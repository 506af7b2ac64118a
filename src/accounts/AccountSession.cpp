/*
 * Drives login, logout, registration and account changes against the shared Session, sending
 * requests through the Sender and showing results through the Prompter. Server replies arrive
 * through the routes that installRoutes adds, and each updates the session before emitting the
 * matching signal. The login form is kept here and written to the credential store only after the
 * user has changed it. installRoutes must run before replies are expected, and setOfflineLogin
 * before a login without a connection can succeed.
 */
#include "accounts/AccountSession.h"

#include "accounts/AccountChangeRequest.h"
#include "accounts/CredentialStore.h"
#include "accounts/LoginRules.h"
#include "accounts/OfflineLogin.h"
#include "accounts/RegistrationRequest.h"
#include "base/Prompter.h"
#include "base/Session.h"
#include "net/Dispatcher.h"
#include "net/Sender.h"
#include "text/Gbk.h"
#include "text/PayloadText.h"
#include "text/TextToInteger.h"
#include "wire/MessageCodes.h"

namespace korvane {

AccountSession::AccountSession(Session& session, Sender& sender, Prompter& prompter, CredentialStore& store,
                               QObject* parent)
    : QObject(parent), m_session(session), m_sender(sender), m_prompter(prompter), m_store(store)
{}

void AccountSession::installRoutes(Dispatcher& dispatcher)
{
    dispatcher.on(code::kLogin, [this](const Message& m) { applyLoginReply(PayloadText(m.payload)); });
    dispatcher.on(code::kPermission, [this](const Message& m) { onPermission(m.payload); });
    dispatcher.on(code::kChangePassword, [this](const Message& m) { onChangeReply(m.payload); });
}

const CredentialRecord& AccountSession::remembered() const
{
    return m_store.record();
}

void AccountSession::setForm(const LoginForm& form, bool byUser)
{
    m_form = form;
    // Updates with byUser false leave the flag untouched, and nothing here ever clears it.
    if (byUser)
        m_formChanged = true;
}

void AccountSession::storeFormIfChanged()
{
    if (!m_formChanged)
        return;
    m_store.write(
        {gbk::encode(m_form.userName), gbk::encode(m_form.password), m_form.rememberPassword, m_form.autoLogin});
}

void AccountSession::pressLogin()
{
    // The form is stored before the credentials are taken from it, so the store reflects what was
    // used for this attempt.
    storeFormIfChanged();
    m_session.setCredentials(gbk::encode(m_form.userName), gbk::encode(m_form.password));
    const CurrentUser& user = m_session.user();
    if (!m_session.connected()) {
        // An offline login is tried only when the session is not already offline and the input
        // passes the login checks; an already offline session, bad input or nothing saved all end
        // in the no-connection box.
        if (!m_session.offline() && !CheckLoginInput(user.userName, user.password) && logInOffline())
            return;
        m_prompter.show(QStringLiteral(u"与服务器未连接,请检查网络"), box::kStop);
        return;
    }
    if (const auto message = CheckLoginInput(user.userName, user.password)) {
        m_prompter.show(*message, box::kStop);
        return;
    }
    // Pressing while logged in acts as a logout toggle, and no request is sent.
    if (m_session.loggedIn()) {
        logOut();
        return;
    }
    m_sender.send(code::kLogin, LoginPayload(user.userName, user.password));
}

bool AccountSession::logInOffline()
{
    if (!m_offline)
        return false;
    const CurrentUser& user = m_session.user();
    switch (m_offline->logInOffline(user.userName, user.password)) {
    case OfflineLogin::Result::LoggedIn:
        emit loggedInOffline();
        return true;
    case OfflineLogin::Result::WrongPassword:
        m_prompter.show(QStringLiteral(u"与服务器未连接,离线登录失败:密码与在本机上次登录时的不同"), box::kStop);
        return true;
    case OfflineLogin::Result::NothingSaved:
        break;
    }
    return false;
}

bool AccountSession::autoLoginWanted() const
{
    // Offline, the keeper logs in as soon as the server is back, so that the user leaves the
    // offline mode without doing anything.
    return m_form.readyForAutoLogin() || (m_session.offline() && !m_session.user().password.isEmpty());
}

void AccountSession::logInAutomatically()
{
    if (m_session.loggedIn())
        return;
    // The length checks of the login button are not applied here. Offline, the session holds
    // the credentials of the offline login.
    if (!m_session.offline())
        m_session.setCredentials(gbk::encode(m_form.userName), gbk::encode(m_form.password));
    const CurrentUser& user = m_session.user();
    m_sender.send(code::kLogin, LoginPayload(user.userName, user.password));
}

void AccountSession::applyLoginReply(QByteArrayView text)
{
    if (const auto reply = ParseLoginReply(text)) {
        m_session.logIn(reply->nickname, reply->permissionLevel);
        emit loggedIn();
        return;
    }
    m_session.logOut();
    emit loggedOut();
}

void AccountSession::logOut()
{
    // This goes through applyLoginReply, so a local logout and a refused login reset the session
    // and emit loggedOut in the same place.
    applyLoginReply(gbk::encode(u"假"));
}

bool AccountSession::registerUser(const RegistrationInput& input)
{
    return CarryOut(CheckRegistration(input, m_session.connected()), m_prompter, m_sender);
}

bool AccountSession::changePassword(const PasswordChangeInput& input)
{
    return CarryOut(CheckPasswordChange(input, m_session.user()), m_prompter, m_sender);
}

void AccountSession::changeNickname(const QString& nickname)
{
    CarryOut(NicknameChangeRequest(nickname, m_session.user()), m_prompter, m_sender);
}

void AccountSession::onPermission(QByteArrayView payload)
{
    // The level is read from the payload's text as an integer and applied before the signal, so
    // listeners read the new level from the session.
    const int level = TextToInteger(PayloadText(payload));
    m_session.setPermissionLevel(level);
    emit permissionChanged(level);
    m_prompter.show(QStringLiteral(u"提示：用户权限已更改"), box::kInformation | box::kForeground);
}

void AccountSession::onChangeReply(QByteArrayView payload)
{
    // Any other reply text is ignored silently: no signal and no box.
    if (PayloadText(payload) != gbk::encode(u"修改成功"))
        return;
    emit accountChanged();
    m_prompter.show(QStringLiteral(u"修改成功,请重新登录"), box::kInformation | box::kForeground);
}

} // namespace korvane
