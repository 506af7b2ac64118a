#pragma once

#include "accounts/CredentialRecord.h"
#include "accounts/FormOutcome.h"
#include "accounts/LoginForm.h"
#include "net/ConnectionKeeper.h"

#include <QByteArrayView>
#include <QObject>

namespace korvane {

class CredentialStore;
class Dispatcher;
class OfflineLogin;
class Prompter;
class Sender;
class Session;
struct PasswordChangeInput;
struct RegistrationInput;

// The account feature: the login form's state and the credential store that remembers it, the
// login (by the button or automatically), the login reply, a changed permission level ("权限"),
// registration, and password and nickname changes with their reply ("改密"). It writes the
// session's user and login flag, and tells the windows through its signals. The connection
// keeper asks it for an automatic login; it knows no window.
class AccountSession : public QObject, public AutoLogin
{
    Q_OBJECT

public:
    AccountSession(Session& session, Sender& sender, Prompter& prompter, CredentialStore& store,
                   QObject* parent = nullptr);

    // Routes "登录", "权限" and "改密".
    void installRoutes(Dispatcher& dispatcher);
    // What a login without a connection is tried against (none: such a login is refused).
    void setOfflineLogin(OfflineLogin* offline) { m_offline = offline; }

    const Session& session() const { return m_session; }

    // What the credential store remembered at start-up, for the login form.
    const CredentialRecord& remembered() const;
    // The login form as it now stands. `byUser`: the user changed it (typing, ticking), after
    // which the store is written at the next login and at the end.
    void setForm(const LoginForm& form, bool byUser);
    const LoginForm& form() const { return m_form; }
    // The user has changed the form during this run.
    bool formChanged() const { return m_formChanged; }
    // Writes the form into the credential store when the user has changed it during this run.
    void storeFormIfChanged();

    // The login button with the form's texts, which become the current user's: refused with a
    // stop box with incomplete input; without a connection an offline login, refused with a
    // stop box when the user never logged in here or the password differs; logs out when
    // logged in; otherwise sends "登录".
    void pressLogin();
    // Applies a login reply text: three lines log in, anything else ("假" included) logs out.
    void applyLoginReply(QByteArrayView text);
    // Logs out locally, as a "假" reply would.
    void logOut();

    // The registration form: refused with its message in a stop box, or "注册" sent (true).
    bool registerUser(const RegistrationInput& input);
    // The account form: a password change (refused as above, or "改密" sent: true) ...
    bool changePassword(const PasswordChangeInput& input);
    // ... or a nickname change, which is always sent.
    void changeNickname(const QString& nickname);

    // AutoLogin
    bool autoLoginWanted() const override;
    void logInAutomatically() override;

signals:
    // The user is logged in; the session holds the nickname and the level.
    void loggedIn();
    // The user logged in without the server: the session is offline.
    void loggedInOffline();
    // The user is logged out (a failed login, a logout or a switch of account).
    void loggedOut();
    // The server changed the user's permission level.
    void permissionChanged(int level);
    // The account was changed: the session ends and the user logs in again.
    void accountChanged();

private:
    // Tries the offline login with the session's credentials: true when it was answered (logged
    // in, or refused with a box), false when nothing is saved for the user.
    bool logInOffline();
    void onPermission(QByteArrayView payload);
    void onChangeReply(QByteArrayView payload);

    Session& m_session;
    Sender& m_sender;
    Prompter& m_prompter;
    CredentialStore& m_store;
    OfflineLogin* m_offline = nullptr;
    LoginForm m_form;
    bool m_formChanged = false;
};

} // namespace korvane
