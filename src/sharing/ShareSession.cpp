/*
 * Runs the sharing feature around one ShareHandOff at a time. takeHandedFile starts an upload of
 * the path stored in the config, the dispatcher routes the server's piece requests and upload
 * result to that hand-off, and its success asks the server for the user list. Replies for the
 * window pass only while the latest opening is open. A lost connection or a re-login during an
 * upload parks its path and user; the next login by that user restarts it once, and m_restarted
 * turns a second cut into a failure.
 */
#include "sharing/ShareSession.h"

#include "base/ConfigFile.h"
#include "base/Session.h"
#include "net/Dispatcher.h"
#include "net/Sender.h"
#include "sharing/ShareHandOff.h"
#include "sharing/SharePayloads.h"
#include "text/Gbk.h"
#include "text/PayloadText.h"
#include "wire/MessageCodes.h"

#include <QFileInfo>

#include <utility>

namespace korvane {

ShareSession::ShareSession(const Session& session, ConfigFile& config, Sender& sender, QObject* parent)
    : QObject(parent), m_session(session), m_config(config), m_sender(sender)
{
    // Only logins act; a logout changes nothing here.
    connect(&session, &Session::loggedInChanged, this, [this](bool loggedIn) {
        if (loggedIn)
            onLoggedIn();
    });
}

ShareSession::~ShareSession()
{
    delete m_handOff.data();
}

void ShareSession::installRoutes(Dispatcher& dispatcher)
{
    dispatcher.on(code::kSharePiece, [this](const Message&) {
        if (m_handOff)
            m_handOff->onPull(m_sender);
    });
    dispatcher.on(code::kShareDone, [this](const Message& m) {
        if (m_handOff)
            m_handOff->onResult(m.payload);
    });
    dispatcher.on(code::kShareUsers, [this](const Message& m) {
        // Replies that arrive while the window is closed are dropped, not kept for the next
        // opening.
        if (m_open)
            emit usersArrived(ParseShareUsers(PayloadText(m.payload)));
    });
    dispatcher.on(code::kShareMessage, [this](const Message& m) {
        if (m_open)
            emit messageAnswered(PayloadText(m.payload).toByteArray());
    });
}

int ShareSession::open()
{
    m_open = true;
    // Each opening gets a new number: after open() returns 1 and then 2, close(1) leaves the
    // window open and only close(2) closes it.
    return ++m_opening;
}

void ShareSession::close(int opening)
{
    if (opening == m_opening)
        m_open = false;
}

QString ShareSession::pendingHandedFile() const
{
    const QString file = gbk::decode(m_config.read(config::kHandedFile));
    return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

void ShareSession::forgetHandedFile()
{
    m_config.write(config::kHandedFile, "");
}

void ShareSession::takeHandedFile()
{
    const QString path = gbk::decode(m_config.read(config::kHandedFile));
    // The key is cleared before any check, so a file that is missing or fails to start is not
    // offered again.
    forgetHandedFile();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.fileName().isEmpty())
        return;

    // A newly handed file has no pending restart and may itself be restarted once.
    m_interruptedPath.clear();
    m_restarted = false;
    const bool opened = startHandOff(path);
    emit fileHanded(path, opened);
}

bool ShareSession::startHandOff(const QString& path)
{
    // deleteLater keeps the old hand-off alive until control returns to the event loop, while
    // m_handOff moves to the new one at once so the routes reach only that.
    if (m_handOff)
        m_handOff->deleteLater();
    auto* handOff = new ShareHandOff(path, m_session.user().userName, this);
    m_handOff = handOff;
    connect(handOff, &ShareHandOff::progressed, this, &ShareSession::progress);
    connect(handOff, &ShareHandOff::succeeded, this, [this](const QByteArray& fileId) {
        if (!m_open)
            return;
        emit uploadSucceeded(fileId);
        // An empty "企用" request asks the server for the names the window then offers.
        m_sender.send(code::kShareUsers, {});
    });
    connect(handOff, &ShareHandOff::failed, this, [this] {
        if (m_open)
            emit uploadFailed();
    });
    return handOff->begin(m_sender);
}

void ShareSession::onLoggedIn()
{
    const QByteArray& user = m_session.user().userName;
    // A login ends what the server was receiving: an upload still under way (the user logged in
    // again without losing the connection) is cut off as by a lost connection.
    if (m_handOff && m_handOff->underWay())
        interrupt();
    if (!m_interruptedPath.isEmpty()) {
        // The parked path is taken out whatever follows, so it restarts at most once.
        const QString path = std::exchange(m_interruptedPath, QString());
        if (m_interruptedUser != user) {
            emit handOffDropped();
            return;
        }
        m_restarted = true;
        if (m_open)
            emit uploadRestarted();
        if (!startHandOff(path) && m_open)
            emit uploadFailed(); // the file went away meanwhile
        return;
    }
    // With nothing parked, a hand-off left from another user's login is dropped so its file is not
    // shared under this one.
    if (m_handOff && m_handOff->userName() != user) {
        m_handOff->deleteLater();
        m_handOff = nullptr;
        emit handOffDropped();
    }
}

void ShareSession::sendMessage(const QByteArray& recipients, const QByteArray& content, const QByteArray& fileId)
{
    const CurrentUser& user = m_session.user();
    m_sender.send(code::kShareMessage, ShareMessagePayload(user.userName, recipients, content, fileId, user.nickname));
}

void ShareSession::onConnectionLost()
{
    if (m_handOff && m_handOff->underWay())
        interrupt();
}

void ShareSession::interrupt()
{
    // A hand-off that is itself a restart is failed in place rather than parked again.
    if (m_restarted) {
        m_handOff->fail();
        return;
    }
    // The server forgets an upload with its connection: this one begins anew after the login.
    m_interruptedPath = m_handOff->path();
    m_interruptedUser = m_handOff->userName();
    m_handOff->deleteLater();
    m_handOff = nullptr;
    if (m_open)
        emit uploadInterrupted();
}

} // namespace korvane
