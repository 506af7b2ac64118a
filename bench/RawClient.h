#pragma once

#include "wire/BlockReader.h"
#include "wire/PackedBlock.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpSocket>

#include <optional>

// A blocking client of the server for benchmarks: sends packed messages, and takes replies
// either as messages or as a known number of raw bytes (so that a measured time ends with the
// reply's last byte, not with the client's own unpacking of it).
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        m_connected = m_socket.waitForConnected(10000);
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }

    bool connected() const { return m_connected; }
    QTcpSocket& socket() { return m_socket; }

    // Writes a packed block as it is.
    void sendRaw(const QByteArray& block)
    {
        m_socket.write(block);
        m_socket.flush();
    }

    void send(const QByteArray& code, QByteArrayView payload = {})
    {
        QByteArray message = code;
        message.append(payload);
        m_socket.write(korvane::Pack(message));
        m_socket.flush();
    }

    // The next message of code `code`, passing over others (notices); nothing after 60 s.
    std::optional<korvane::Message> waitFor(const QByteArray& code)
    {
        for (;;) {
            while (!m_inbox.isEmpty()) {
                const korvane::Message m = m_inbox.takeFirst();
                if (m.code == code)
                    return m;
            }
            if (!m_socket.waitForReadyRead(60000))
                return std::nullopt;
            for (const korvane::ArrivedBlock& block : m_reader.feed(m_socket.readAll()))
                m_inbox.append(korvane::SplitMessage(block.message));
        }
    }

    // The bytes of the next block as they arrived, when nothing else is on the way; empty after
    // 60 s without a whole block.
    QByteArray readBlockRaw()
    {
        QByteArray bytes;
        for (;;) {
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(60000))
                return {};
            const QByteArray arrived = m_socket.readAll();
            bytes.append(arrived);
            if (!m_reader.feed(arrived).isEmpty())
                return bytes;
        }
    }

    // Exactly `size` bytes as they arrive; empty after 60 s without them.
    QByteArray readRaw(qsizetype size)
    {
        QByteArray bytes;
        bytes.reserve(size);
        while (bytes.size() < size) {
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(60000))
                return {};
            bytes.append(m_socket.read(size - bytes.size()));
        }
        return bytes;
    }

private:
    QTcpSocket m_socket;
    korvane::BlockReader m_reader;
    QList<korvane::Message> m_inbox;
    bool m_connected = false;
};
