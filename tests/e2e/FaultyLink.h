#pragma once

#include "wire/Message.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMutex>
#include <QThread>

#include <memory>

namespace korvane::e2e {

class FaultyLinkWorker;
class FaultyRelay;

// A TCP relay between a client and the server on 127.0.0.1 that behaves like a poor network:
// it passes every byte on unchanged and in order, but cuts the stream at random places, joins
// what arrived in several blocks into one write, and delays each write by a few milliseconds.
// armDrop() makes it cut the connection at a chosen byte, as a network that fails does.
//
// It runs on a thread of its own, so a client that blocks (TestClient) and one that runs in the
// test's event loop (the real client's windows) can both use it. Its random choices come from
// one seed, printed when the link starts; KORVANE_LINK_SEED=<seed> repeats them. Where the
// operating system joins or splits writes differs from run to run, so a seed repeats the
// link's own decisions, not every arrival.
//
//     FaultyLink link(server.port());
//     TestClient client(link.port());
class FaultyLink
{
public:
    enum class Direction {
        ToServer,
        ToClient
    };

    // Everything one connection carried, in the order it was passed on.
    struct Traffic
    {
        QByteArray toServer;
        QByteArray toClient;
        // The size of each write the link made, in order: where it cut and joined the stream.
        QList<qsizetype> writesToServer;
        QList<qsizetype> writesToClient;
        bool dropped = false; // the link cut it (armDrop), not one of its ends
    };

    explicit FaultyLink(quint16 serverPort);
    ~FaultyLink();
    FaultyLink(const FaultyLink&) = delete;
    FaultyLink& operator=(const FaultyLink&) = delete;

    quint16 port() const { return m_port; }
    quint64 seed() const { return m_seed; }

    // After `bytes` more bytes in `direction` (counted from now, over whichever connection
    // carries them) the link passes no further byte and closes both sides of that connection.
    // Once: later connections pass everything again.
    void armDrop(Direction direction, qint64 bytes);
    bool dropArmed() const;

    // Every connection so far, the oldest first.
    QList<Traffic> traffic() const;
    int drops() const;

private:
    friend class FaultyLinkWorker;
    friend class FaultyRelay;

    // Shared with the worker thread, under m_mutex.
    mutable QMutex m_mutex;
    QList<Traffic> m_traffic;
    Direction m_dropDirection = Direction::ToServer;
    qint64 m_dropLeft = -1; // -1: no drop armed
    int m_drops = 0;

    quint64 m_seed = 0;
    quint16 m_serverPort = 0;
    quint16 m_port = 0;
    QThread m_thread;
    FaultyLinkWorker* m_worker = nullptr; // lives on m_thread
};

// The messages of one direction of a connection, cut and unpacked as its receiver does.
QList<Message> MessagesOf(QByteArrayView stream);
// The payloads of every message of `code` that went towards the server, over every
// connection, joined in order: the chunks of an upload make up the file that was sent.
QByteArray PayloadsToServer(const QList<FaultyLink::Traffic>& traffic, QByteArrayView code);
// How the link's writes of one direction fell on its blocks: how many writes ended inside a
// block (cutting it), and how many held the end of one block and the start of the next
// (joining them).
struct CutsAndJoins
{
    int cuts = 0;
    int joins = 0;
};
CutsAndJoins CountCutsAndJoins(QByteArrayView stream, const QList<qsizetype>& writes);

} // namespace korvane::e2e
