#pragma once

#include "wire/BlockReader.h"
#include "wire/Message.h"

#include <QByteArray>
#include <QList>
#include <QStringView>
#include <QTcpSocket>

#include <optional>

namespace korvane::e2e {

// A blocking client of the server for tests, built on korvane_core: it packs what it sends
// with Pack and cuts what it receives into blocks with BlockReader, so it sees exactly the
// messages the server wrote.
//
// Every message that arrives goes to an inbox. waitFor(code) takes the first message of that
// code from the inbox, reading more until one comes or the time is up; messages of other
// codes stay in the inbox for later waitFor calls (a notice "提示" sent before a reply is not
// lost). sync() is a barrier: the server handles a connection's messages in order, so once
// the answer to a "版本" sent now has arrived, every message the server sent before it is in
// the inbox; has(code) then tells whether something was sent, without sleeping.
class TestClient
{
public:
    static constexpr int kTimeoutMs = 10000;

    // Connects to 127.0.0.1:port (blocking). Check connected().
    explicit TestClient(quint16 port);
    // The same from another loopback address, e.g. "127.0.0.2": the server sees another machine.
    TestClient(quint16 port, const QString& fromAddress);

    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    // Sends one message; `code` is written as text (e.g. u"登录") and sent as GBK.
    void send(QStringView code, QByteArrayView payload = {});
    // Writes bytes as they are (for malformed input).
    void sendRaw(QByteArrayView bytes);

    // The first message of `code`, from the inbox or arriving within the time limit.
    std::optional<Message> waitFor(QStringView code, int timeoutMs = kTimeoutMs);
    // The first message of any of `codes`.
    std::optional<Message> waitForAny(const QList<QStringView>& codes, int timeoutMs = kTimeoutMs);
    // Its payload, or an empty array when it did not come (check with waitFor when it matters).
    QByteArray payloadOf(QStringView code, int timeoutMs = kTimeoutMs);

    // Waits until the answer to a "版本" sent now has arrived (see above).
    bool sync();
    bool has(QStringView code) const;
    qsizetype inboxSize() const { return m_inbox.size(); }
    void clearInbox() { m_inbox.clear(); }

    // Waits for the server to close the connection.
    bool waitForDisconnected(int timeoutMs = kTimeoutMs);

    // Logs in; returns the lines of the "登录" reply (three on success).
    QList<QByteArray> login(QByteArrayView name, QByteArrayView password);

private:
    bool readSome(int timeoutMs);

    QTcpSocket m_socket;
    BlockReader m_reader;
    QList<Message> m_inbox;
};

} // namespace korvane::e2e
