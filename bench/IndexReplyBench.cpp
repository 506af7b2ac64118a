// The device index ("设名") of a unit of 100,000 devices, answered by the real server, against
// compressing the same reply bytes with zlib at level 6 in this process: the first request
// after the server started, and a repeated one. A measured time runs from the request's send to
// the reply's last byte; the client compares the bytes with the expected block afterwards, so
// its own unpacking is not counted. Each request is timed beside a zlib run of its own, and the
// figure is the median of those ratios, so a load that comes and goes weighs on both sides.
#include "BenchFigures.h"
#include "LargeUnit.h"
#include "QuietServer.h"
#include "RawClient.h"
#include "text/Gbk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <zlib.h>

namespace {

using korvane::gbk::encode;

constexpr int kDevices = 100000;
constexpr int kStarts = 5;
constexpr int kRepeats = 7;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "bench_index_reply: %s\n", what);
    std::exit(1);
}

const QByteArray kLogin = encode(u"登录");
const QByteArray kIndex = encode(u"设名");

double zlib6Seconds(const QByteArray& bytes)
{
    std::vector<Bytef> out(compressBound(uLong(bytes.size())));
    uLongf length = uLongf(out.size());
    QElapsedTimer t;
    t.start();
    if (compress2(out.data(), &length, reinterpret_cast<const Bytef*>(bytes.constData()), uLong(bytes.size()), 6)
        != Z_OK)
        fail("zlib failed");
    benchmark::DoNotOptimize(out.data());
    return double(t.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// A server on the database, and a client logged in as admin01.
struct Served
{
    QProcess process;
    std::unique_ptr<RawClient> client;

    Served(const QString& exe, const QString& db)
    {
        const quint16 port = StartQuietServer(
            process, exe, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"), db});
        if (port == 0)
            fail("the server did not start");
        client = std::make_unique<RawClient>(port);
        client->send(kLogin, "admin01\r\nkorvane1");
        const auto answer = client->waitFor(kLogin);
        if (!answer || answer->payload.count("\r\n") != 2)
            fail("cannot log in");
    }
    ~Served()
    {
        client.reset();
        process.terminate();
        process.waitForFinished(10000);
    }

    // Seconds from the request to the last byte of `expected`.
    double ask(const QByteArray& expected)
    {
        QElapsedTimer t;
        t.start();
        client->send(kIndex, QByteArray::number(kLargeUnit));
        const QByteArray arrived = client->readRaw(expected.size());
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        if (arrived != expected)
            fail("the index reply differs from the expected one");
        return seconds;
    }
};

struct Setup
{
    QTemporaryDir dir;
    QString exe = QStringLiteral(KORVANE_SERVER_EXECUTABLE);
    QString db;
    QByteArray message; // the reply: code and payload
    QByteArray block;   // as the server packs it

    Setup()
    {
        db = dir.filePath(QStringLiteral("index.db"));
        if (!MakeLargeUnit(exe, db, kDevices))
            fail("cannot make the database");
        Served served(exe, db);
        served.client->send(kIndex, QByteArray::number(kLargeUnit));
        const auto reply = served.client->waitFor(kIndex);
        if (!reply || reply->payload.count("\r\n") < kDevices - 1)
            fail("the index reply is incomplete");
        message = reply->bytes();
        block = korvane::Pack(message);
    }
};

Setup* g_setup = nullptr;

void BM_RepeatedIndexReply(benchmark::State& state)
{
    Served served(g_setup->exe, g_setup->db);
    served.ask(g_setup->block);
    for (auto _ : state)
        served.ask(g_setup->block);
    state.SetBytesProcessed(state.iterations() * g_setup->message.size());
}

void BM_Zlib6OfReply(benchmark::State& state)
{
    for (auto _ : state)
        zlib6Seconds(g_setup->message);
    state.SetBytesProcessed(state.iterations() * g_setup->message.size());
}

BENCHMARK(BM_RepeatedIndexReply)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Zlib6OfReply)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Setup setup;
    g_setup = &setup;
    std::printf("index reply: %lld bytes for %d devices, packed %lld bytes\n",
                static_cast<long long>(setup.message.size()), kDevices, static_cast<long long>(setup.block.size()));
    return RunWithFigures(argc, argv, [&setup](const FigureReporter&) {
        std::vector<double> first;
        std::vector<double> repeated;
        for (int start = 0; start < kStarts; ++start) {
            Served served(setup.exe, setup.db);
            const double seconds = served.ask(setup.block);
            first.push_back(seconds / zlib6Seconds(setup.message));
            for (int i = 0; i < kRepeats; ++i) {
                const double again = served.ask(setup.block);
                repeated.push_back(again / zlib6Seconds(setup.message));
            }
        }
        std::printf("note index-reply-100k first request after start, against zlib 6: %.2f to %.2f over %d starts\n",
                    *std::min_element(first.begin(), first.end()), *std::max_element(first.begin(), first.end()),
                    kStarts);
        PrintFigure("index-reply-100k-vs-zlib6-first", median(first), "<=", 2);
        PrintFigure("index-reply-100k-vs-zlib6-repeat", median(repeated), "<=", 0.5);
    });
}
