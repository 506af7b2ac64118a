#pragma once

#include <QByteArrayView>
#include <QObject>

namespace korvane {

class Dispatcher;
class Prompter;
class Sender;
struct Records;

// The protocol state of the logged-in account: the login reply, a changed permission level
// ("权限") and the reply to a password or nickname change ("改密"). It updates the records and
// tells the windows through its signals.
class AccountSession : public QObject
{
    Q_OBJECT

public:
    AccountSession(Records& records, Dispatcher& dispatcher, Sender& sender, Prompter& prompter,
                   QObject* parent = nullptr);

    // The login button with the typed user name and password, which become the current user's:
    // refused with a stop box without a connection or with incomplete input; logs out when
    // logged in; otherwise sends "登录".
    void pressLogin(const QByteArray& userName, const QByteArray& password);

    // Applies a login reply text: three lines log in, anything else ("假" included) logs out.
    void applyLoginReply(QByteArrayView text);
    // Logs out locally, as a "假" reply would.
    void logOut();

signals:
    // The user is logged in; the records hold the nickname and the level.
    void loggedIn();
    // The user is logged out (a failed login, a logout or a switch of account).
    void loggedOut();
    // The server changed the user's permission level; the records hold the new one.
    void permissionChanged();
    // The account was changed: the session ends and the user logs in again.
    void accountChanged();

private:
    void onPermission(QByteArrayView payload);
    void onChangeReply(QByteArrayView payload);

    Records& m_records;
    Sender& m_sender;
    Prompter& m_prompter;
};

} // namespace korvane
