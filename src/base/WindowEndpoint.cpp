/*
 * Lets one client process reach another's window through a local socket named after a random
 * token: the listening side emits signals for raise and text requests, and the static helpers
 * connect, send one command and wait for the "ok" line. A "text" command gives the byte count on
 * its line, then the bytes follow. Each blocking step waits at most three seconds.
 */
#include "base/WindowEndpoint.h"

#include "base/BaseLog.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRandomGenerator>

#include <climits>

namespace korvane {
namespace {

constexpr int kTimeoutMs = 3000;
constexpr qsizetype kMaxRequest = 64 * 1024;

QString serverName(int token)
{
    return QStringLiteral("korvane-window-") + QString::number(token);
}

// One request: a command line ("raise" or "text"), for "text" followed by the bytes up to the
// end of the connection's data. The answer is "ok\n".
bool request(int token, const QByteArray& command)
{
    // Tokens start at 1, so 0 or below stands for an endpoint that never listened and is not
    // tried.
    if (token <= 0)
        return false;
    QLocalSocket socket;
    socket.connectToServer(serverName(token));
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    // An empty command only checks that something listens under the token, which is how isLive()
    // probes.
    if (command.isEmpty())
        return true;
    socket.write(command);
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return false;
    // Data may arrive in pieces, so it waits until a whole line is buffered before comparing.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kTimeoutMs))
            return false;
    }
    return socket.readLine() == "ok\n";
}

} // namespace

WindowEndpoint::WindowEndpoint(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A name already in use makes listen() fail, so up to eight random tokens are tried; the token
    // stays 0 if all of them fail.
    for (int attempt = 0; attempt < 8 && m_token == 0; ++attempt) {
        const int token = QRandomGenerator::global()->bounded(1, INT_MAX);
        if (m_server->listen(serverName(token)))
            m_token = token;
    }
    if (m_token == 0)
        qCWarning(lcBase) << "no local endpoint for a window:" << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, &WindowEndpoint::onConnection);
}

WindowEndpoint::~WindowEndpoint() = default;

bool WindowEndpoint::isLive(int token)
{
    return request(token, {});
}

bool WindowEndpoint::requestRaise(int token)
{
    return request(token, "raise\n");
}

bool WindowEndpoint::sendText(int token, const QByteArray& text)
{
    // E.g. "abc" goes out as "text 3\nabc".
    return request(token, "text " + QByteArray::number(text.size()) + '\n' + text);
}

void WindowEndpoint::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A peer that buffers more than the limit without completing a request is dropped.
            if (socket->bytesAvailable() > kMaxRequest) {
                socket->abort();
                return;
            }
            // peek() leaves the bytes in the socket, so an incomplete request is parsed again when
            // more data arrives.
            const QByteArray pending = socket->peek(kMaxRequest);
            const qsizetype newline = pending.indexOf('\n');
            if (newline < 0)
                return;
            const QByteArray command = pending.first(newline);
            if (command == "raise") {
                socket->read(newline + 1);
                socket->write("ok\n");
                emit raiseRequested();
            } else if (command.startsWith("text ")) {
                // toLongLong() gives 0 for a non-number, so a malformed size reads as an empty
                // text.
                const qsizetype size = command.sliced(5).toLongLong();
                if (size < 0 || size > kMaxRequest) {
                    socket->abort();
                    return;
                }
                if (pending.size() < newline + 1 + size)
                    return; // wait for the rest
                socket->read(newline + 1);
                const QByteArray text = socket->read(size);
                // Acknowledged only once the receiver has acted: the sender waits for it.
                QPointer<QLocalSocket> alive(socket);
                emit textReceived(text);
                // A socket destroyed while the text was handled, for instance in a nested event
                // loop, leaves the guard null and gets no answer.
                if (alive)
                    alive->write("ok\n");
            } else {
                socket->abort();
            }
        });
    }
}

} // namespace korvane
