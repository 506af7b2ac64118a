// Archive transfers through the real korvane-server over loopback, against a plain socket
// ping-pong of the same number and sizes of messages in the same run:
//   - download of a 10 MiB archive (the server's 4096-byte pieces, each pulled by "文传");
//   - upload of a 1 MiB archive in 1,000-byte chunks (each pulled by "上传"), ending with the
//     digest check and the store.
// The ping-pong replays, message for message, the messages of one real transfer between two
// blocking sockets with TCP_NODELAY: each side packs what it sends and unpacks what it gets,
// as the wire format demands, and does nothing else (no event loop, no block cutting, no
// session, no database). A second, transport-only ping-pong writes and reads the same byte
// counts without packing; its ratio is printed as a note, since no compressing protocol can
// come near a bare loopback round trip.
#include "BenchFigures.h"
#include "admin/DemoSeed.h"
#include "text/DigestText.h"
#include "text/Gbk.h"
#include "wire/BlockReader.h"
#include "wire/PackedBlock.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <numeric>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using korvane::gbk::encode;

constexpr qsizetype kDownloadBytes = 10 * 1024 * 1024;
constexpr qsizetype kUploadBytes = 1024 * 1024;
constexpr qsizetype kChunk = 1000;

// One request and what the other side sent back for it: the messages (unpacked) and the
// size of each on the wire.
struct Exchange
{
    QByteArray request;
    qsizetype requestWire = 0;
    QList<QByteArray> replies;
    QList<qsizetype> replyWires;
    qsizetype replyWire() const { return std::accumulate(replyWires.begin(), replyWires.end(), qsizetype(0)); }
};

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "bench_server: %s\n", what);
    std::exit(1);
}

// A blocking client of the server that records the wire size of every exchange.
class Client
{
public:
    explicit Client(quint16 port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!m_socket.waitForConnected(10000))
            fail("cannot connect to the server");
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }

    // Sends one message and waits for a message of one of `replyCodes`; returns it. Messages
    // of other codes (notices) on the way count as part of the reply.
    korvane::Message call(const QByteArray& code, QByteArrayView payload, const QList<QByteArray>& replyCodes)
    {
        QByteArray message = code;
        message.append(payload);
        const QByteArray block = korvane::Pack(message);
        m_socket.write(block);
        Exchange exchange;
        if (m_recording) {
            exchange.request = message;
            exchange.requestWire = block.size();
        }
        for (;;) {
            while (m_inbox.isEmpty()) {
                if (!m_socket.waitForReadyRead(10000))
                    fail("the server did not answer");
                for (const korvane::ArrivedBlock& b : m_reader.feed(m_socket.readAll())) {
                    m_inbox.append(korvane::SplitMessage(b.message));
                    if (m_recording) {
                        exchange.replies.append(b.message);
                        exchange.replyWires.append(b.wireSize);
                    }
                }
            }
            const korvane::Message m = m_inbox.takeFirst();
            if (replyCodes.contains(m.code)) {
                if (m_recording)
                    m_exchanges.append(exchange);
                return m;
            }
        }
    }

    void record(bool on)
    {
        m_recording = on;
        if (on)
            m_exchanges.clear();
    }
    const QList<Exchange>& exchanges() const { return m_exchanges; }

private:
    QTcpSocket m_socket;
    korvane::BlockReader m_reader;
    QList<korvane::Message> m_inbox;
    QList<Exchange> m_exchanges;
    bool m_recording = false;
};

struct Codes
{
    QByteArray login = encode(u"登录"), read = encode(u"读取"), fetch = encode(u"文取"), begin = encode(u"文备"),
               piece = encode(u"文传"), end = encode(u"文完"), announce = encode(u"上备"), pull = encode(u"上传"),
               done = encode(u"上完"), taken = encode(u"设取");
};

// The server with a demo database whose device 1 has a 10 MiB archive.
struct Fixture
{
    QTemporaryDir dir;
    QProcess server;
    quint16 port = 0;
    std::unique_ptr<Client> client;
    QByteArray number = "SB10001-01";
    QByteArray uploadArchive;
    QList<Exchange> downloadExchanges;
    QList<Exchange> uploadExchanges;
    Codes codes;

    Fixture()
    {
        const QString exe = QStringLiteral(KORVANE_SERVER_EXECUTABLE);
        const QString db = dir.filePath(QStringLiteral("bench.db"));
        if (QProcess::execute(exe, {QStringLiteral("--db"), db, QStringLiteral("demo")}) != 0)
            fail("cannot make the demo database");
        QByteArray big = korvane::server::DemoSeed::archiveFor(1, encode(u"桥式起重机1号"), number, 300000);
        if (big.size() < kDownloadBytes)
            fail("the generated archive is too small");
        big.truncate(kDownloadBytes);
        QFile file(dir.filePath(QStringLiteral("big.h")));
        if (!file.open(QIODevice::WriteOnly) || file.write(big) != big.size())
            fail("cannot write the archive");
        file.close();
        if (QProcess::execute(exe, {QStringLiteral("--db"), db, QStringLiteral("device"), QStringLiteral("archive"),
                                    QString::fromLatin1(number), file.fileName()})
            != 0)
            fail("cannot store the archive");
        uploadArchive = korvane::server::DemoSeed::archiveFor(2, encode(u"燃气锅炉2号"), "SB10001-02", 30000);
        if (uploadArchive.size() < kUploadBytes)
            fail("the generated upload is too small");
        uploadArchive.truncate(kUploadBytes);

        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("korvane.server*.info=false"));
        server.setProcessEnvironment(environment);
        server.start(exe, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"), db});
        if (!server.waitForStarted() || !server.waitForReadyRead(30000))
            fail("the server did not start");
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("listening on [0-9.]+:(\\d+)"))
                                                  .match(QString::fromUtf8(server.readLine()));
        if (!match.hasMatch())
            fail("no listening line");
        port = quint16(match.captured(1).toUInt());
        client = std::make_unique<Client>(port);
        if (client->call(codes.login, "admin01\r\nkorvane1", {codes.login}).payload.count("\r\n") != 2)
            fail("cannot log in");
        // One transfer of each kind, recorded for the ping-pong.
        client->record(true);
        download();
        downloadExchanges = client->exchanges();
        client->record(true);
        upload();
        uploadExchanges = client->exchanges();
        client->record(false);
    }

    ~Fixture()
    {
        client.reset();
        server.terminate();
        server.waitForFinished(10000);
    }

    void download()
    {
        const QByteArray digest = client->call(codes.read, "1[&0&]" + number + "[&0&]admin01", {codes.read}).payload;
        client->call(codes.fetch, {}, {codes.begin});
        qsizetype received = 0;
        for (;;) {
            const korvane::Message answer = client->call(codes.piece, {}, {codes.piece, codes.end});
            if (answer.code == codes.end) {
                if (answer.payload != digest || received != kDownloadBytes)
                    fail("the download is incomplete or its digest differs");
                return;
            }
            received += answer.payload.size();
        }
    }

    void upload()
    {
        client->call(codes.announce, "999999[&0&]2[&0&]SB10001-02[&0&]admin01", {codes.pull});
        for (qsizetype offset = 0; offset < uploadArchive.size(); offset += kChunk)
            client->call(codes.pull,
                         QByteArrayView(uploadArchive).sliced(offset, qMin(kChunk, uploadArchive.size() - offset)),
                         {codes.pull});
        client->call(codes.done, korvane::DigestText(uploadArchive) + "[&0&]SB10001-02", {codes.taken});
    }
};

Fixture* g_fixture = nullptr;

// A plain ping-pong between two blocking sockets that replays the exchanges of a transfer.
// With `packing`, the client packs each request and unpacks each reply, and the other side
// unpacks each request and packs each reply; without it, both only move the bytes.
class PingPong
{
public:
    PingPong(QList<Exchange> exchanges, bool packing) : m_exchanges(std::move(exchanges)), m_packing(packing)
    {
        qsizetype largest = 0;
        for (const Exchange& e : m_exchanges)
            largest = qMax(largest, qMax(e.requestWire, e.replyWire()));
        m_buffer.resize(largest);
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, 1) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            fail("cannot listen for the ping-pong");
        m_client = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(m_client, reinterpret_cast<sockaddr*>(&address), length) != 0)
            fail("cannot connect the ping-pong");
        const int server = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        noDelay(m_client);
        noDelay(server);
        m_thread = std::thread([this, server] { serve(server); });
    }

    ~PingPong()
    {
        ::shutdown(m_client, SHUT_RDWR);
        ::close(m_client);
        m_thread.join();
    }

    void run()
    {
        for (const Exchange& e : m_exchanges) {
            if (m_packing) {
                const QByteArray block = korvane::Pack(e.request);
                writeAll(m_client, block.constData(), block.size());
            } else {
                writeAll(m_client, m_buffer.constData(), e.requestWire);
            }
            if (!readExact(m_client, m_buffer.data(), e.replyWire()))
                fail("the ping-pong broke");
            if (m_packing) {
                qsizetype offset = 0;
                for (const qsizetype wire : e.replyWires) {
                    const QByteArray message = korvane::Unpack(QByteArrayView(m_buffer).sliced(offset, wire));
                    benchmark::DoNotOptimize(message.constData());
                    offset += wire;
                }
            }
        }
    }

private:
    void serve(int fd)
    {
        QByteArray buffer(m_buffer.size(), Qt::Uninitialized);
        for (;;) {
            for (const Exchange& e : m_exchanges) {
                if (!readExact(fd, buffer.data(), e.requestWire)) {
                    ::close(fd);
                    return;
                }
                if (!m_packing) {
                    writeAll(fd, buffer.constData(), e.replyWire());
                    continue;
                }
                const QByteArray request = korvane::Unpack(QByteArrayView(buffer).first(e.requestWire));
                benchmark::DoNotOptimize(request.constData());
                QByteArray reply;
                for (const QByteArray& message : e.replies)
                    reply.append(korvane::Pack(message));
                writeAll(fd, reply.constData(), reply.size());
            }
        }
    }

    static void noDelay(int fd)
    {
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    static bool readExact(int fd, char* data, qsizetype size)
    {
        while (size > 0) {
            const ssize_t n = ::read(fd, data, size_t(size));
            if (n <= 0)
                return false;
            data += n;
            size -= n;
        }
        return true;
    }
    static void writeAll(int fd, const char* data, qsizetype size)
    {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size_t(size));
            if (n <= 0)
                return;
            data += n;
            size -= n;
        }
    }

    QList<Exchange> m_exchanges;
    bool m_packing;
    QByteArray m_buffer;
    int m_client = -1;
    std::thread m_thread;
};

// The work compression sets for a transfer, without any network: each exchange's request and
// replies packed and unpacked in one thread.
class CodecFloor
{
public:
    explicit CodecFloor(QList<Exchange> exchanges) : m_exchanges(std::move(exchanges)) {}

    void run() const
    {
        for (const Exchange& e : m_exchanges) {
            const QByteArray request = korvane::Unpack(korvane::Pack(e.request));
            benchmark::DoNotOptimize(request.constData());
            for (const QByteArray& message : e.replies) {
                const QByteArray reply = korvane::Unpack(korvane::Pack(message));
                benchmark::DoNotOptimize(reply.constData());
            }
        }
    }

private:
    QList<Exchange> m_exchanges;
};

void BM_ServerDownload10MiB(benchmark::State& state)
{
    for (auto _ : state)
        g_fixture->download();
    state.SetBytesProcessed(state.iterations() * kDownloadBytes);
}

void BM_ServerUpload1MiB(benchmark::State& state)
{
    for (auto _ : state)
        g_fixture->upload();
    state.SetBytesProcessed(state.iterations() * kUploadBytes);
}

void BM_PingPongDownload(benchmark::State& state)
{
    PingPong pingPong(g_fixture->downloadExchanges, state.range(0) != 0);
    for (auto _ : state)
        pingPong.run();
    state.SetBytesProcessed(state.iterations() * kDownloadBytes);
}

void BM_PingPongUpload(benchmark::State& state)
{
    PingPong pingPong(g_fixture->uploadExchanges, state.range(0) != 0);
    for (auto _ : state)
        pingPong.run();
    state.SetBytesProcessed(state.iterations() * kUploadBytes);
}

// Arg 1: packing ping-pong; arg 0: transport only.
BENCHMARK(BM_ServerDownload10MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PingPongDownload)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ServerUpload1MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PingPongUpload)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Fixture fixture;
    g_fixture = &fixture;
    std::printf("download: %lld exchanges, upload: %lld exchanges\n",
                static_cast<long long>(fixture.downloadExchanges.size()),
                static_cast<long long>(fixture.uploadExchanges.size()));
    return RunWithFigures(argc, argv, [](const FigureReporter&) {
        // The figures come from rounds that alternate the two sides, one transfer each, and take
        // the median of the per-round ratios: the machine is shared, and a load that comes and
        // goes then weighs on both sides alike.
        auto ratio = [](auto&& ours, auto& plain, int rounds) {
            std::vector<double> ratios;
            for (int i = 0; i < rounds; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                ours();
                const auto t1 = std::chrono::steady_clock::now();
                plain.run();
                const auto t2 = std::chrono::steady_clock::now();
                ratios.push_back(std::chrono::duration<double>(t2 - t1) / std::chrono::duration<double>(t1 - t0));
            }
            std::sort(ratios.begin(), ratios.end());
            return ratios[ratios.size() / 2];
        };
        Fixture& f = *g_fixture;
        PingPong download(f.downloadExchanges, true), downloadBare(f.downloadExchanges, false);
        PingPong upload(f.uploadExchanges, true), uploadBare(f.uploadExchanges, false);
        PrintFigure("download-exchanges-per-MiB", double(f.downloadExchanges.size()) / (kDownloadBytes / 1048576.0),
                    "<=", 16);
        CodecFloor codec(f.downloadExchanges);
        PrintFigure("server-download-10MiB-vs-codec", ratio([&] { f.download(); }, codec, 7), ">=", 0.6);
        PrintFigure("server-download-10MiB-vs-pingpong", ratio([&] { f.download(); }, download, 7), ">=", 0.5);
        PrintFigure("server-upload-1MiB-vs-pingpong", ratio([&] { f.upload(); }, upload, 15), ">=", 0.5);
        std::printf("note transport-only ping-pong ratios (no packing): download %.3f, upload %.3f\n",
                    ratio([&] { f.download(); }, downloadBare, 7), ratio([&] { f.upload(); }, uploadBare, 15));
    });
}
