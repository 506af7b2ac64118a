#pragma once

// A loopback server for client tests: it accepts connections, cuts what each sends into
// messages, and lets the test answer with any message.
#include "net/Sender.h"
#include "wire/BlockReader.h"
#include "wire/MessageCodes.h"
#include "wire/PackedBlock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

inline bool waitUntil(const std::function<bool()>& condition, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class ScriptedServer : public QObject
{
public:
    ScriptedServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                sockets.append(socket);
                readers.push_back(std::make_unique<korvane::BlockReader>());
                korvane::BlockReader* reader = readers.back().get();
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, reader] {
                    for (const korvane::ArrivedBlock& block : reader->feed(socket->readAll())) {
                        received.append(block.message);
                        messages.append(korvane::SplitMessage(block.message));
                    }
                });
            }
        });
    }

    quint16 port() const { return server.serverPort(); }
    QTcpSocket* last() const { return sockets.isEmpty() ? nullptr : sockets.last(); }

    // Sends one message on the newest connection.
    void reply(const QByteArray& code, const QByteArray& payload)
    {
        if (QTcpSocket* socket = last()) {
            socket->write(korvane::Pack(code + payload));
            socket->flush();
        }
    }

    // Makes the client send a marker and waits until it has arrived. The connection keeps the
    // order of messages, so whatever the client sent before the marker has arrived as well: a
    // test can then check that something was not sent, without waiting for an arbitrary time.
    bool awaitMarker(korvane::Sender& sender)
    {
        const QByteArray payload = "marker " + QByteArray::number(++m_markers);
        if (!sender.send(korvane::code::kVersion, payload))
            return false;
        return waitUntil([&] {
            return std::any_of(messages.cbegin(), messages.cend(),
                               [&](const korvane::Message& m) { return m.payload == payload; });
        });
    }

    // The messages received with this code, newest last.
    QList<korvane::Message> withCode(const QByteArray& code) const
    {
        QList<korvane::Message> out;
        for (const korvane::Message& m : messages)
            if (m.code == code)
                out.append(m);
        return out;
    }

    QTcpServer server;
    QList<QTcpSocket*> sockets;
    std::vector<std::unique_ptr<korvane::BlockReader>> readers;
    QList<QByteArray> received; // every message, unpacked, in order of arrival
    QList<korvane::Message> messages;

private:
    int m_markers = 0;
};
