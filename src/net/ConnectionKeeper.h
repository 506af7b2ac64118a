#pragma once

#include "net/StatusPicture.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace korvane {

class Sender;
class Session;
class WaitTimer;

// What the keeper needs of the account for an automatic login. It knows no window: the account
// session keeps what the login form holds.
class AutoLogin
{
public:
    virtual ~AutoLogin() = default;
    // Automatic login is ticked and the form holds a user name and a password (neither empty
    // nor its placeholder).
    virtual bool autoLoginWanted() const = 0;
    // Sends "登录" with the form's user name and password, unless a user is logged in already.
    virtual void logInAutomatically() = 0;
};

// Starts a connection attempt and reports its result once.
class KeeperLink
{
public:
    virtual ~KeeperLink() = default;
    virtual void connectTo(const QByteArray& host, int port, std::function<void(bool)> done) = 0;
};

// Keeps the client connected. While not connected it repeats a pass: connect; send "版本"
// until the version is confirmed; show the result; count down and log in when automatic login
// is on; wait 1000 ms. It finishes after a pass that ends connected.
//
// It runs on the GUI thread as a state machine driven by the connect result and a timer.
// Suspension is cooperative: it takes effect at the next step boundary (a wait or the connect
// finishing), and a suspended keeper takes no further step until resumed.
//
// Logging (category korvane.net): the first failed connect of an outage is a warning, the
// retries are debug messages, and the connect that ends it is an information.
class ConnectionKeeper : public QObject
{
    Q_OBJECT

public:
    enum class State {
        NotStarted,
        Running,
        Suspended,
        Finished
    };

    ConnectionKeeper(Session& session, Sender& sender, KeeperLink& link, WaitTimer& timer, QObject* parent = nullptr);

    void setAutoLogin(AutoLogin* autoLogin) { m_autoLogin = autoLogin; }

    State state() const { return m_state; }

    // Starts a pass from the top (not started or finished only).
    void start();
    // Suspends a running keeper; no effect otherwise.
    void suspend();
    // Resumes a suspended keeper where it stopped.
    void resume();
    // What a lost connection does: resume when suspended, start again when finished.
    void wake();

signals:
    // What the login window shows of the connection.
    void statusTextChanged(const QString& text);
    void statusPictureChanged(korvane::StatusPicture picture);

private:
    enum class Step {
        Connect,
        Version,
        Status,
        AutoLogin,
        Count2,
        Count1,
        Login,
        FinalWait,
        EndPass
    };

    void advance(Step next);
    void run(Step step);
    void waitThen(int ms, Step next);
    bool autoLoginWanted() const;
    void showStatus(const QString& text);
    // Logs a connect result: an outage once as a warning and the retries at debug level, so a
    // server that is down does not fill the terminal; the reconnection once.
    void logConnectResult(bool connected);

    Session& m_session;
    Sender& m_sender;
    KeeperLink& m_link;
    WaitTimer& m_timer;
    AutoLogin* m_autoLogin = nullptr;

    State m_state = State::NotStarted;
    bool m_parked = false; // suspended at a step boundary, waiting to run m_parkedStep
    Step m_parkedStep = Step::Connect;
    int m_generation = 0;     // a restart makes callbacks of older passes stale
    int m_failedAttempts = 0; // failed connects since the last successful one
};

} // namespace korvane
