/*
 * Relays TCP connections between clients and a server on a thread of its own, splitting, delaying
 * and joining the bytes at random, and it can drop a connection after a set number of bytes while
 * recording all traffic. The constructor starts the thread and listens; each accepted connection
 * gets a FaultyRelay with one Pipe per direction, each Pipe with a random generator seeded from
 * the link's seed and the connection's index. Bytes go take, then schedule, then pass: take
 * appends to the pipe's pending bytes, schedule arms one timer, and pass writes a random-sized
 * chunk and schedules again. m_mutex guards the drop state, the traffic and the drop count that
 * the test's thread reads. The free functions decode recorded streams into messages and count how
 * the writes cut or joined blocks.
 */
#include "FaultyLink.h"

#include "wire/BlockReader.h"
#include "wire/PackedBlock.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <array>

namespace korvane::e2e {

namespace {

// A value that parses as an unsigned integer is used as given; otherwise a random 32-bit value is
// drawn.
quint64 chooseSeed()
{
    bool ok = false;
    const quint64 given = qEnvironmentVariable("KORVANE_LINK_SEED").toULongLong(&ok);
    return ok ? given : QRandomGenerator::global()->generate();
}

} // namespace

// One connection: the client's socket, the socket to the server, and the bytes on their way in
// each direction.
class FaultyRelay : public QObject
{
public:
    FaultyRelay(FaultyLink& link, int index, QTcpSocket* client, quint16 serverPort, QObject* parent);

private:
    // One direction of a connection: pending holds bytes read and not yet written, scheduled marks
    // a pending timer, and fromClosed marks that the source end has closed or the server never
    // connected.
    struct Pipe
    {
        FaultyLink::Direction direction;
        QTcpSocket* from = nullptr;
        QTcpSocket* to = nullptr;
        QByteArray pending;
        bool scheduled = false;
        bool fromClosed = false;
        QRandomGenerator random;
    };

    void take(Pipe& pipe);
    void schedule(Pipe& pipe);
    void pass(Pipe& pipe);
    qsizetype cutSize(Pipe& pipe) const;
    void cut();

    FaultyLink& m_link;
    int m_index;
    QTcpSocket* m_client;
    QTcpSocket* m_server;
    std::array<Pipe, 2> m_pipes; // to the server, to the client
    bool m_cut = false;
};

FaultyRelay::FaultyRelay(FaultyLink& link, int index, QTcpSocket* client, quint16 serverPort, QObject* parent)
    : QObject(parent), m_link(link), m_index(index), m_client(client), m_server(new QTcpSocket(this))
{
    // The relay takes ownership of the accepted socket, so both sockets are deleted with it.
    m_client->setParent(this);
    // Connection i seeds its pipes with seed*C + 2i and seed*C + 2i + 1, so no two pipes of a link
    // share a seed, and the same link seed repeats each connection's choices.
    const quint64 base = link.seed() * 0x9E3779B97F4A7C15ull + quint64(index) * 2;
    m_pipes[0].direction = FaultyLink::Direction::ToServer;
    m_pipes[0].from = m_client;
    m_pipes[0].to = m_server;
    m_pipes[0].random.seed(base);
    m_pipes[1].direction = FaultyLink::Direction::ToClient;
    m_pipes[1].from = m_server;
    m_pipes[1].to = m_client;
    m_pipes[1].random.seed(base + 1);

    for (Pipe& pipe : m_pipes) {
        connect(pipe.from, &QTcpSocket::readyRead, this, [this, &pipe] { take(pipe); });
        // Remaining bytes are taken before the close is marked, so that pass forwards the close
        // only after they have gone out.
        connect(pipe.from, &QTcpSocket::disconnected, this, [this, &pipe] {
            take(pipe);
            pipe.fromClosed = true;
            schedule(pipe);
        });
    }
    // Bytes from the client that arrived before the server answered wait in pending; pass returns
    // early until then.
    connect(m_server, &QTcpSocket::connected, this, [this] { schedule(m_pipes[0]); });
    // A failed or lost server connection counts as the close of the to-client pipe, only once, so
    // the client is closed after what it is still owed.
    connect(m_server, &QTcpSocket::errorOccurred, this, [this] {
        if (m_server->state() != QAbstractSocket::ConnectedState && !m_pipes[1].fromClosed) {
            m_pipes[1].fromClosed = true;
            schedule(m_pipes[1]);
        }
    });
    m_server->connectToHost(QHostAddress::LocalHost, serverPort);
    // Bytes the client sent before readyRead was connected raise no signal, so they are read here.
    if (m_client->bytesAvailable() > 0)
        take(m_pipes[0]);
}

void FaultyRelay::take(Pipe& pipe)
{
    // After a cut nothing more is read.
    if (m_cut)
        return;
    pipe.pending.append(pipe.from->readAll());
    schedule(pipe);
}

// Each pass waits a little: mostly 0 to 2 ms, sometimes up to 15 ms, long enough for more
// blocks to arrive and be joined with those waiting.
void FaultyRelay::schedule(Pipe& pipe)
{
    // One timer per pipe: bytes that arrive meanwhile join pending and go out in the same pass.
    if (pipe.scheduled || m_cut)
        return;
    pipe.scheduled = true;
    // Eight draws in ten give 0 to 2 ms; bounded's upper limit is exclusive, so the rest give 3 to
    // 15 ms.
    const int delay = pipe.random.bounded(10) < 8 ? pipe.random.bounded(3) : pipe.random.bounded(3, 16);
    QTimer::singleShot(delay, this, [this, &pipe] { pass(pipe); });
}

// A third of the passes write a few bytes (cutting inside a block header or a code), a third
// up to a typical segment, a third everything waiting (joining blocks).
qsizetype FaultyRelay::cutSize(Pipe& pipe) const
{
    const qsizetype waiting = pipe.pending.size();
    switch (pipe.random.bounded(3)) {
    case 0:
        // Every case is capped at what is waiting, so a pass never writes more than pending holds.
        return qMin<qsizetype>(waiting, 1 + pipe.random.bounded(16));
    case 1:
        return qMin<qsizetype>(waiting, 1 + pipe.random.bounded(1500));
    default:
        return waiting;
    }
}

void FaultyRelay::pass(Pipe& pipe)
{
    // Cleared first, so that this pass can arm the next timer.
    pipe.scheduled = false;
    if (m_cut || pipe.to->state() != QAbstractSocket::ConnectedState) {
        if (pipe.fromClosed && pipe.to->state() == QAbstractSocket::UnconnectedState)
            cut(); // the server never answered: the client is told by a close
        return;
    }
    if (pipe.pending.isEmpty()) {
        if (pipe.fromClosed)
            pipe.to->disconnectFromHost();
        return;
    }
    qsizetype size = cutSize(pipe);
    bool drop = false;
    {
        QMutexLocker lock(&m_link.m_mutex);
        // m_dropLeft counts the bytes still allowed in the armed direction across all connections.
        // The pass that reaches it is shortened to exactly that count, disarms the drop and cuts
        // afterwards; for example 10 left and a size of 16 writes 10 bytes, and 0 left writes
        // nothing and cuts.
        if (m_link.m_dropLeft >= 0 && m_link.m_dropDirection == pipe.direction) {
            if (size >= m_link.m_dropLeft) {
                size = m_link.m_dropLeft;
                m_link.m_dropLeft = -1;
                drop = true;
            } else {
                m_link.m_dropLeft -= size;
            }
        }
        // Traffic is recorded in the same sizes as the writes, so CountCutsAndJoins can replay
        // them.
        FaultyLink::Traffic& traffic = m_link.m_traffic[m_index];
        const bool toServer = pipe.direction == FaultyLink::Direction::ToServer;
        (toServer ? traffic.toServer : traffic.toClient).append(pipe.pending.first(size));
        (toServer ? traffic.writesToServer : traffic.writesToClient).append(size);
        if (drop) {
            traffic.dropped = true;
            ++m_link.m_drops;
        }
    }
    pipe.to->write(pipe.pending.first(size));
    pipe.to->flush();
    pipe.pending.remove(0, size);
    if (drop) {
        cut();
        return;
    }
    // Scheduled again while bytes remain or a close still has to be forwarded.
    if (!pipe.pending.isEmpty() || pipe.fromClosed)
        schedule(pipe);
}

// Both ends are closed; what was written reaches them first, nothing more is passed on.
void FaultyRelay::cut()
{
    // From here take, schedule and pass do nothing.
    m_cut = true;
    m_client->disconnectFromHost();
    m_server->disconnectFromHost();
}

class FaultyLinkWorker : public QObject
{
public:
    explicit FaultyLinkWorker(FaultyLink& link) : m_link(link) {}

    quint16 listen()
    {
        m_listener = new QTcpServer(this);
        connect(m_listener, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_listener->nextPendingConnection()) {
                int index = 0;
                {
                    QMutexLocker lock(&m_link.m_mutex);
                    // The index is the connection's position in m_traffic, so traffic() lists
                    // connections in the order they were accepted.
                    index = int(m_link.m_traffic.size());
                    m_link.m_traffic.append(FaultyLink::Traffic{});
                }
                new FaultyRelay(m_link, index, client, m_link.m_serverPort, this);
            }
        });
        // Port 0 lets the system choose; 0 comes back when listening fails.
        return m_listener->listen(QHostAddress::LocalHost, 0) ? m_listener->serverPort() : 0;
    }

private:
    FaultyLink& m_link;
    QTcpServer* m_listener = nullptr;
};

FaultyLink::FaultyLink(quint16 serverPort) : m_seed(chooseSeed()), m_serverPort(serverPort)
{
    qInfo("faulty link: seed %llu (KORVANE_LINK_SEED=%llu repeats its choices)",
          static_cast<unsigned long long>(m_seed), static_cast<unsigned long long>(m_seed));
    m_thread.setObjectName(QStringLiteral("faulty link"));
    m_thread.start();
    // The worker is moved before listen runs, so the listener and every relay live on the link's
    // thread; the blocking call sets m_port before the constructor returns.
    m_worker = new FaultyLinkWorker(*this);
    m_worker->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        m_worker, [this] { m_port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
}

FaultyLink::~FaultyLink()
{
    // The worker and its sockets are deleted on their own thread, before the thread stops.
    QMetaObject::invokeMethod(
        m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void FaultyLink::armDrop(Direction direction, qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_dropDirection = direction;
    // A negative count becomes 0, which cuts at the next pass in that direction; -1 in m_dropLeft
    // means disarmed, and arming again replaces the earlier drop.
    m_dropLeft = qMax<qint64>(0, bytes);
}

bool FaultyLink::dropArmed() const
{
    QMutexLocker lock(&m_mutex);
    return m_dropLeft >= 0;
}

QList<FaultyLink::Traffic> FaultyLink::traffic() const
{
    QMutexLocker lock(&m_mutex);
    // A copy, taken under the mutex.
    return m_traffic;
}

int FaultyLink::drops() const
{
    QMutexLocker lock(&m_mutex);
    return m_drops;
}

QList<Message> MessagesOf(QByteArrayView stream)
{
    BlockReader reader;
    QList<Message> messages;
    for (const ArrivedBlock& block : reader.feed(stream))
        messages.append(SplitMessage(block.message));
    return messages;
}

// Payloads of every message with `code` sent to the server, joined in connection order and then in
// stream order.
QByteArray PayloadsToServer(const QList<FaultyLink::Traffic>& traffic, QByteArrayView code)
{
    QByteArray joined;
    for (const FaultyLink::Traffic& connection : traffic) {
        for (const Message& message : MessagesOf(connection.toServer)) {
            if (message.code == code)
                joined.append(message.payload);
        }
    }
    return joined;
}

// Writes are counted as cuts when they end anywhere but at a block end, and a join is counted for
// each block end strictly inside a write. For example, with blocks ending at 10 and 25 and writes
// of 4 and 21, the first write ends at 4 (a cut) and the second holds end 10 and ends at 25,
// giving 1 cut and 1 join.
CutsAndJoins CountCutsAndJoins(QByteArrayView stream, const QList<qsizetype>& writes)
{
    QList<qsizetype> blockEnds;
    BlockReader reader;
    qsizetype end = 0;
    for (const ArrivedBlock& block : reader.feed(stream)) {
        end += block.wireSize;
        blockEnds.append(end);
    }
    CutsAndJoins counted;
    qsizetype writeStart = 0;
    for (const qsizetype size : writes) {
        const qsizetype writeEnd = writeStart + size;
        bool endsAtABlockEnd = false;
        for (const qsizetype blockEnd : blockEnds) {
            if (blockEnd > writeStart && blockEnd < writeEnd)
                ++counted.joins; // a block ends inside this write and the next begins in it
            endsAtABlockEnd = endsAtABlockEnd || blockEnd == writeEnd;
        }
        // A zero-sized write, as from a drop with nothing left to send, is not counted as a cut.
        if (!endsAtABlockEnd && size > 0)
            ++counted.cuts;
        writeStart = writeEnd;
    }
    return counted;
}

} // namespace korvane::e2e
