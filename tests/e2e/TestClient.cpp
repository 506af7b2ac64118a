/*
 * Implements the blocking test client. send encodes the code as GBK, appends the payload, packs it
 * into a block and writes it; readSome feeds the socket's bytes to the BlockReader and appends
 * every complete message to the inbox. waitForAny first scans the inbox and then reads more until
 * a single deadline passes, so messages of other codes stay for later calls. payloadOf, sync and
 * login are all built on waitFor.
 */
#include "TestClient.h"

#include "text/Gbk.h"
#include "text/SplitText.h"
#include "wire/PackedBlock.h"

#include <QDeadlineTimer>
#include <QHostAddress>

namespace korvane::e2e {

TestClient::TestClient(quint16 port)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    // The result is not checked here; callers use connected().
    m_socket.waitForConnected(kTimeoutMs);
}

TestClient::TestClient(quint16 port, const QString& fromAddress)
{
    // Binding before connecting fixes the source address the server sees.
    m_socket.bind(QHostAddress(fromAddress));
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    m_socket.waitForConnected(kTimeoutMs);
}

void TestClient::send(QStringView code, QByteArrayView payload)
{
    QByteArray message = gbk::encode(code);
    message.append(payload);
    sendRaw(Pack(message));
}

void TestClient::sendRaw(QByteArrayView bytes)
{
    m_socket.write(bytes.data(), bytes.size());
    m_socket.waitForBytesWritten(kTimeoutMs);
}

bool TestClient::readSome(int timeoutMs)
{
    // Bytes already buffered are read at once. This returns false only when nothing is buffered
    // and nothing arrives in time. A partial block returns true with no new message, and the
    // caller loops.
    if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(timeoutMs))
        return false;
    for (const ArrivedBlock& block : m_reader.feed(m_socket.readAll()))
        m_inbox.append(SplitMessage(block.message));
    return true;
}

std::optional<Message> TestClient::waitFor(QStringView code, int timeoutMs)
{
    return waitForAny({code}, timeoutMs);
}

std::optional<Message> TestClient::waitForAny(const QList<QStringView>& codes, int timeoutMs)
{
    QList<QByteArray> wanted;
    for (const QStringView code : codes)
        wanted.append(gbk::encode(code));
    // One deadline covers the whole wait, so repeated reads cannot extend it.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The inbox is scanned oldest first, so the earliest arrival of any wanted code is taken.
        for (qsizetype i = 0; i < m_inbox.size(); ++i) {
            if (wanted.contains(m_inbox[i].code))
                return m_inbox.takeAt(i);
        }
        // The wait is clamped to at least 1 ms, so the forever value -1 and 0 are never passed to
        // the read.
        if (deadline.hasExpired() || !readSome(int(qMax<qint64>(1, deadline.remainingTime()))))
            return std::nullopt;
    }
}

QByteArray TestClient::payloadOf(QStringView code, int timeoutMs)
{
    const std::optional<Message> message = waitFor(code, timeoutMs);
    return message ? message->payload : QByteArray();
}

bool TestClient::sync()
{
    send(u"版本");
    return waitFor(u"版本").has_value();
}

bool TestClient::has(QStringView code) const
{
    const QByteArray wanted = gbk::encode(code);
    for (const Message& message : m_inbox) {
        if (message.code == wanted)
            return true;
    }
    return false;
}

bool TestClient::waitForDisconnected(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (m_socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        // When nothing was read but the socket is still connected, this waits for the disconnect
        // directly; the loop then checks the state again.
        if (!readSome(int(qMax<qint64>(1, deadline.remainingTime())))
            && m_socket.state() == QAbstractSocket::ConnectedState)
            m_socket.waitForDisconnected(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return m_socket.state() == QAbstractSocket::UnconnectedState;
}

QList<QByteArray> TestClient::login(QByteArrayView name, QByteArrayView password)
{
    QByteArray payload = name.toByteArray();
    // The payload is "name\r\npassword".
    payload.append("\r\n").append(password);
    send(u"登录", payload);
    QList<QByteArray> lines;
    const QByteArray reply = payloadOf(u"登录");
    for (const QByteArrayView line : SplitText(reply, "\r\n"))
        lines.append(line.toByteArray());
    return lines;
}

} // namespace korvane::e2e
