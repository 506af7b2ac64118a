#include "net/Session.h"

#include "net/NetworkLog.h"
#include "net/ReplyBudget.h"
#include "net/Router.h"
#include "net/TurnTrace.h"
#include "net/WireLog.h"
#include "text/Gbk.h"
#include "wire/MessageCodes.h"
#include "wire/PackedBlock.h"

#include <QTcpSocket>

#include <sys/ioctl.h>

namespace korvane::server {

Session::Session(QTcpSocket* socket, const Router& router, Timeouts timeouts, Bounds bounds, QObject* parent)
    : QObject(parent), m_socket(socket), m_router(router), m_timeouts(timeouts), m_bounds(bounds)
{
    m_age.start();
    m_socket->setParent(this);
    // Qt stops reading from the network when this much waits unread; what the session does not
    // take stays in the kernel's buffers and then with the sender.
    m_socket->setReadBufferSize(kReadBufferBytes);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_address = m_socket->peerAddress().toString();
    m_peer = QStringLiteral("%1:%2").arg(m_address).arg(m_socket->peerPort());
    m_idle.setSingleShot(true);
    m_blockTimer.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_user)
            qCInfo(lcNetwork) << m_peer << "logged in as" << gbk::decode(m_user->name) << "sent nothing for"
                              << m_timeouts.loggedInIdleMs << "ms; closing";
        else
            qCInfo(lcNetwork) << m_peer << "did not log in and sent nothing for" << m_timeouts.loginIdleMs
                              << "ms; closing";
        close();
    });
    connect(&m_blockTimer, &QTimer::timeout, this, [this] {
        qCWarning(lcNetwork) << m_peer << "did not complete a block within" << m_timeouts.blockMs << "ms; closing";
        close();
    });
    restartIdle();
    connect(m_socket, &QTcpSocket::readyRead, this, &Session::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &Session::onBytesWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, &Session::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError)
            qCInfo(lcNetwork) << m_peer << "connection error:" << m_socket->errorString();
        onDisconnected();
    });
    qCInfo(lcNetwork) << m_peer << "connected";
}

Session::~Session() = default;

void Session::send(QByteArrayView code, QByteArrayView payload)
{
    if (m_closing)
        return;
    QByteArray message;
    message.reserve(code.size() + payload.size());
    message.append(code);
    message.append(payload);
    sendPacked(code, Pack(message), payload.size());
}

void Session::sendPacked(QByteArrayView code, const QByteArray& block, qsizetype payloadSize)
{
    if (m_closing)
        return;
    m_sentThisTurn += block.size();
    m_socket->write(block);
    // Write now rather than at the next turn of the event loop: nearly every message is the
    // answer the client waits for.
    m_socket->flush();
    qCDebug(lcWire) << m_peer << "sent" << gbk::decode(code) << payloadSize;
    if (m_socket->bytesToWrite() > kMaxUnsentBytes) {
        qCWarning(lcNetwork) << m_peer << "does not read what is sent; closing";
        close();
        return;
    }
    checkUnsent();
}

qint64 Session::unsentBytes() const
{
    return m_socket->bytesToWrite();
}

void Session::onBytesWritten()
{
    if (m_closing)
        return;
    checkUnsent();
}

void Session::checkUnsent()
{
    const qint64 unsent = m_socket->bytesToWrite();
    if (m_bounds.replies) {
        m_bounds.replies->update(this, unsent);
        if (m_closing)
            return;
    }
    if (!m_holding && unsent > kHoldUnsentBytes) {
        m_holding = true;
        qCInfo(lcNetwork) << m_peer << "holds" << unsent << "unsent bytes; its requests wait until it reads";
    } else if (m_holding && unsent <= kHoldUnsentBytes / 2) {
        m_holding = false;
        // Continue with what is queued or waits in the socket, at the next turn of the event
        // loop: this may be called from within a handler.
        QMetaObject::invokeMethod(this, &Session::onReadyRead, Qt::QueuedConnection);
    }
}

void Session::notice(NoticeIcon icon, QStringView text)
{
    notice(icon, QByteArrayView(gbk::encode(text)));
}

void Session::notice(NoticeIcon icon, QByteArrayView gbkText)
{
    send(code::kNotice, QByteArray::number(static_cast<int>(icon)).append(gbkText));
}

void Session::restartIdle()
{
    const int ms = m_user ? m_timeouts.loggedInIdleMs : m_timeouts.loginIdleMs;
    if (ms > 0 && !m_closing && !m_paused)
        m_idle.start(ms);
    else
        m_idle.stop();
}

void Session::logIn(LoggedInUser user)
{
    m_user = std::move(user);
    restartIdle();
}

void Session::logOut()
{
    m_user.reset();
    endTransfers();
    restartIdle();
}

void Session::endTransfers()
{
    m_download = DownloadState{};
    m_archiveUpload.reset();
    m_shareUpload.reset();
    m_update = UpdateState{};
}

void Session::setLevel(int level)
{
    if (m_user)
        m_user->level = level;
}

void Session::pause()
{
    m_paused = true;
    // Waiting for the server's own work (a password check) is not idling.
    m_idle.stop();
}

void Session::resume()
{
    m_paused = false;
    restartIdle();
    // The messages queued before the pause, then whatever waited in the socket meanwhile.
    onReadyRead();
}

bool Session::hasArrivals() const
{
    if (!m_pending.isEmpty() || m_socket->bytesAvailable() > 0)
        return true;
    int inKernel = 0;
    return ::ioctl(int(m_socket->socketDescriptor()), FIONREAD, &inKernel) == 0 && inKernel > 0;
}

void Session::close()
{
    if (m_closing)
        return;
    m_closing = true;
    m_pending.clear();
    m_idle.stop();
    m_blockTimer.stop();
    m_socket->abort();
    onDisconnected();
}

void Session::onReadyRead()
{
    if (m_reading)
        return;
    m_reading = true;
    // One small slice at a time, each handled before the next is read, so a session that
    // pauses (a password check) or whose replies wait leaves the rest unread, and no more than
    // a few blocks are unpacked ahead of their handling. A turn ends after kTurnBytes (read and
    // unpacked and sent), and the session continues at the next turn of the event loop: a
    // client that sends without pause, or asks for many large replies at once, does not keep
    // the others waiting.
    qint64 turn = 0;
    m_sentThisTurn = 0;
    while (!m_closing && !m_paused && !m_holding) {
        if (turn + m_sentThisTurn >= kTurnBytes) {
            QMetaObject::invokeMethod(this, &Session::onReadyRead, Qt::QueuedConnection);
            break;
        }
        if (!m_pending.isEmpty()) {
            const QByteArray message = m_pending.dequeue();
            turn += message.size();
            dispatch(message);
            continue;
        }
        const QByteArray bytes = m_socket->read(kReadSliceBytes);
        if (bytes.isEmpty() || !take(bytes))
            break;
        turn += bytes.size();
    }
    m_reading = false;
    if (m_closing)
        return;
    // A sender that begins a block and then trickles it (or stops) holds the session only so long.
    if (m_reader.pending() == 0)
        m_blockTimer.stop();
    else if (m_timeouts.blockMs > 0 && !m_blockTimer.isActive())
        m_blockTimer.start(m_timeouts.blockMs);
}

bool Session::take(QByteArrayView bytes)
{
    for (ArrivedBlock& block : m_reader.feed(bytes)) {
        if (block.statedLength > kMaxMessageBytes) {
            qCWarning(lcNetwork) << m_peer << "sent a message of" << block.statedLength << "bytes; closing";
            close();
            return false;
        }
        if (!m_user && m_bounds.inflateBeforeLogin > 0) {
            m_inflated += qMax<qint64>(block.statedLength, block.message.size());
            if (m_inflated > m_bounds.inflateBeforeLogin) {
                qCWarning(lcNetwork) << m_peer << "unpacked" << m_inflated << "bytes without logging in; closing";
                close();
                return false;
            }
        }
        m_pending.enqueue(std::move(block.message));
        restartIdle();
    }
    if (m_reader.pending() > kMaxMessageBytes + kMaxMessageBytes / 8) {
        qCWarning(lcNetwork) << m_peer << "sent an oversized or endless block; closing";
        close();
        return false;
    }
    return true;
}

void Session::dispatch(const QByteArray& bytes)
{
    if (bytes.size() < 4) {
        qCDebug(lcWire) << m_peer << "ignored a block that does not unpack to a message";
        return;
    }
    const QByteArrayView code = QByteArrayView(bytes).first(4);
    const QByteArrayView payload = QByteArrayView(bytes).sliced(4);
    qCDebug(lcWire) << m_peer << "received" << gbk::decode(code) << payload.size();
    const Router::Route* route = m_router.find(code);
    if (!route) {
        qCInfo(lcNetwork) << m_peer << "sent an unknown code" << code.toByteArray().toHex();
        return;
    }
    if (route->access == Access::LoggedIn && !m_user) {
        notice(NoticeIcon::Stop, u"请先登录");
        return;
    }
    if (!lcTurns().isDebugEnabled()) {
        route->handler(*this, payload);
        return;
    }
    const quint16 port = m_socket->peerPort();
    const qint64 began = MonotonicNs();
    const qint64 cpu = ThreadCpuNs();
    route->handler(*this, payload);
    const qint64 took = MonotonicNs() - began;
    qCDebug(lcTurns).noquote().nospace() << "message " << began << ' ' << took << ' ' << ThreadCpuNs() - cpu << ' '
                                         << port << ' ' << code.toByteArray().toHex();
}

void Session::onDisconnected()
{
    if (m_gone)
        return;
    m_gone = true;
    m_closing = true;
    if (m_bounds.replies)
        m_bounds.replies->remove(this);
    m_pending.clear();
    m_idle.stop();
    m_blockTimer.stop();
    qCInfo(lcNetwork) << m_peer << "disconnected";
    emit closed(this);
    deleteLater();
}

} // namespace korvane::server
