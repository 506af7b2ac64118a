/*
 * Runs the keeper's pass as a chain of steps. run performs one step and passes the next to
 * advance, either directly or after a WaitTimer wait, and the connect step continues only from the
 * link's callback. advance is the one gate where a suspended keeper parks its step until resume
 * runs it. Each asynchronous callback carries the generation it was armed in, and it is ignored
 * once a start has bumped that generation.
 */
#include "net/ConnectionKeeper.h"

#include "base/Session.h"
#include "net/NetLog.h"
#include "net/Sender.h"
#include "net/WaitTimer.h"
#include "text/Gbk.h"
#include "wire/MessageCodes.h"

namespace korvane {
namespace {
const QString kConnectedText = QStringLiteral(u"连接服务器成功");
const QString kFailedText = QStringLiteral(u"连接服务器失败");
const QString kCountdownText = QStringLiteral(u"即将自动登录 ");
} // namespace

ConnectionKeeper::ConnectionKeeper(Session& session, Sender& sender, KeeperLink& link, WaitTimer& timer,
                                   QObject* parent)
    : QObject(parent), m_session(session), m_sender(sender), m_link(link), m_timer(timer)
{}

void ConnectionKeeper::start()
{
    // Only a keeper that is NotStarted or Finished starts a pass; a running or suspended keeper is
    // already mid-pass and keeps its place.
    if (m_state == State::Running || m_state == State::Suspended)
        return;
    // Bumping the generation makes any connect result or timer callback of an earlier pass stale,
    // and clearing the parked flag drops the step where that pass stopped.
    ++m_generation;
    m_parked = false;
    m_state = State::Running;
    run(Step::Connect);
}

void ConnectionKeeper::suspend()
{
    if (m_state == State::Running)
        m_state = State::Suspended;
}

void ConnectionKeeper::resume()
{
    if (m_state != State::Suspended)
        return;
    m_state = State::Running;
    // Resuming before a step boundary was reached leaves nothing parked; the pending wait or
    // connect result then runs its step through advance as usual.
    if (m_parked) {
        m_parked = false;
        run(m_parkedStep);
    }
}

void ConnectionKeeper::wake()
{
    if (m_state == State::Suspended)
        resume();
    else if (m_state == State::Finished)
        start();
}

void ConnectionKeeper::advance(Step next)
{
    // A step reached while suspended is kept rather than run, and a keeper that is NotStarted or
    // Finished drops it.
    if (m_state == State::Suspended) {
        m_parked = true;
        m_parkedStep = next;
        return;
    }
    if (m_state == State::Running)
        run(next);
}

void ConnectionKeeper::waitThen(int ms, Step next)
{
    // The generation taken now is compared when the timer fires, so a wait armed by a pass that
    // start has since replaced does nothing.
    const int generation = m_generation;
    m_timer.start(ms, [this, generation, next] {
        if (generation == m_generation)
            advance(next);
    });
}

void ConnectionKeeper::showStatus(const QString& text)
{
    emit statusTextChanged(text);
}

void ConnectionKeeper::logConnectResult(bool connected)
{
    const ServerEndpoint& endpoint = m_session.server();
    const QString server = gbk::decode(endpoint.host) + u':' + QString::number(endpoint.port);
    if (connected) {
        if (m_failedAttempts > 0)
            qCInfo(lcNet).noquote() << "server" << server << "reachable again after" << m_failedAttempts
                                    << "failed attempts";
        else
            qCInfo(lcNet).noquote() << "connected to" << server;
        m_failedAttempts = 0;
        return;
    }
    if (++m_failedAttempts == 1)
        qCWarning(lcNet).noquote() << "cannot reach the server" << server << "- trying again every second";
    else
        qCDebug(lcNet).noquote() << "attempt" << m_failedAttempts << "to reach" << server << "failed";
}

bool ConnectionKeeper::autoLoginWanted() const
{
    return m_session.connected() && m_autoLogin && m_autoLogin->autoLoginWanted();
}

void ConnectionKeeper::run(Step step)
{
    switch (step) {
    case Step::Connect: {
        const int generation = m_generation;
        const ServerEndpoint endpoint = m_session.server();
        m_link.connectTo(endpoint.host, endpoint.port, [this, generation](bool connected) {
            if (generation != m_generation)
                return;
            m_session.setConnected(connected);
            logConnectResult(connected);
            advance(Step::Version);
        });
        return;
    }
    case Step::Version:
        if (!m_session.versionChecked())
            m_sender.send(code::kVersion, {});
        return advance(Step::Status);
    case Step::Status:
        showStatus(m_session.connected() ? kConnectedText : kFailedText);
        emit statusPictureChanged(m_session.connected() ? StatusPicture::Connected : StatusPicture::NotConnected);
        return advance(Step::AutoLogin);
    // With automatic login the status counts 3, 2, 1 at 500 ms each, so the login is sent about
    // 1.5 s after the result is shown, and the 1000 ms final wait follows.
    case Step::AutoLogin:
        if (!autoLoginWanted())
            return advance(Step::FinalWait);
        showStatus(kCountdownText + u'3');
        return waitThen(500, Step::Count2);
    case Step::Count2:
        showStatus(kCountdownText + u'2');
        return waitThen(500, Step::Count1);
    case Step::Count1:
        showStatus(kCountdownText + u'1');
        return waitThen(500, Step::Login);
    case Step::Login:
        if (m_autoLogin)
            m_autoLogin->logInAutomatically();
        showStatus(kConnectedText);
        return advance(Step::FinalWait);
    case Step::FinalWait:
        return waitThen(1000, Step::EndPass);
    case Step::EndPass:
        // Only a pass that ends connected finishes; otherwise the next pass starts at once, so a
        // server that is down is retried about every second plus the connect time.
        if (m_session.connected()) {
            m_state = State::Finished;
            return;
        }
        return advance(Step::Connect);
    }
}

} // namespace korvane
