#include "net/Session.h"

#include "net/NetworkLog.h"
#include "net/Router.h"
#include "net/WireLog.h"
#include "text/Gbk.h"
#include "wire/MessageCodes.h"
#include "wire/PackedBlock.h"

#include <QTcpSocket>

namespace korvane::server {

Session::Session(QTcpSocket* socket, const Router& router, Timeouts timeouts, QObject* parent)
    : QObject(parent), m_socket(socket), m_router(router), m_timeouts(timeouts)
{
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_address = m_socket->peerAddress().toString();
    m_peer = QStringLiteral("%1:%2").arg(m_address).arg(m_socket->peerPort());
    m_loginIdle.setSingleShot(true);
    m_blockTimer.setSingleShot(true);
    connect(&m_loginIdle, &QTimer::timeout, this, [this] {
        qCInfo(lcNetwork) << m_peer << "did not log in and sent nothing for" << m_timeouts.loginIdleMs << "ms; closing";
        close();
    });
    connect(&m_blockTimer, &QTimer::timeout, this, [this] {
        qCWarning(lcNetwork) << m_peer << "did not complete a block within" << m_timeouts.blockMs << "ms; closing";
        close();
    });
    if (m_timeouts.loginIdleMs > 0)
        m_loginIdle.start(m_timeouts.loginIdleMs);
    connect(m_socket, &QTcpSocket::readyRead, this, &Session::onReadyRead);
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
    m_socket->write(Pack(message));
    // Write now rather than at the next turn of the event loop: nearly every message is the
    // answer the client waits for.
    m_socket->flush();
    qCDebug(lcWire) << m_peer << "sent" << gbk::decode(code) << payload.size();
    if (m_socket->bytesToWrite() > kMaxUnsentBytes) {
        qCWarning(lcNetwork) << m_peer << "does not read what is sent; closing";
        close();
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

void Session::logIn(LoggedInUser user)
{
    m_user = std::move(user);
    m_loginIdle.stop();
}

void Session::logOut()
{
    m_user.reset();
    if (m_timeouts.loginIdleMs > 0 && !m_closing)
        m_loginIdle.start(m_timeouts.loginIdleMs);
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
    m_loginIdle.stop();
}

void Session::resume()
{
    m_paused = false;
    if (!m_user && !m_closing && m_timeouts.loginIdleMs > 0)
        m_loginIdle.start(m_timeouts.loginIdleMs);
    processPending();
}

void Session::close()
{
    if (m_closing)
        return;
    m_closing = true;
    m_pending.clear();
    m_loginIdle.stop();
    m_blockTimer.stop();
    m_socket->abort();
    onDisconnected();
}

void Session::onReadyRead()
{
    const QByteArray bytes = m_socket->readAll();
    // Fed in slices, so that the size of an unfinished block is checked as it grows, however
    // the bytes were grouped into arrivals.
    constexpr qsizetype kSlice = 64 * 1024;
    for (qsizetype offset = 0; offset < bytes.size() && !m_closing; offset += kSlice) {
        for (ArrivedBlock& block :
             m_reader.feed(QByteArrayView(bytes).sliced(offset, qMin(kSlice, bytes.size() - offset)))) {
            if (block.statedLength > kMaxMessageBytes) {
                qCWarning(lcNetwork) << m_peer << "sent a message of" << block.statedLength << "bytes; closing";
                close();
                return;
            }
            m_pending.enqueue(std::move(block.message));
            if (!m_user && !m_paused && m_timeouts.loginIdleMs > 0)
                m_loginIdle.start(m_timeouts.loginIdleMs);
        }
        if (m_reader.pending() > kMaxMessageBytes + kMaxMessageBytes / 8) {
            qCWarning(lcNetwork) << m_peer << "sent an oversized or endless block; closing";
            close();
            return;
        }
    }
    // A sender that begins a block and then trickles it (or stops) holds the session only so long.
    if (m_reader.pending() == 0)
        m_blockTimer.stop();
    else if (m_timeouts.blockMs > 0 && !m_blockTimer.isActive())
        m_blockTimer.start(m_timeouts.blockMs);
    processPending();
}

void Session::processPending()
{
    while (!m_paused && !m_closing && !m_pending.isEmpty())
        dispatch(m_pending.dequeue());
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
    route->handler(*this, payload);
}

void Session::onDisconnected()
{
    if (m_gone)
        return;
    m_gone = true;
    m_closing = true;
    m_pending.clear();
    m_loginIdle.stop();
    m_blockTimer.stop();
    qCInfo(lcNetwork) << m_peer << "disconnected";
    emit closed(this);
    deleteLater();
}

} // namespace korvane::server
