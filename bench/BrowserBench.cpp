// A 100,000-device index: applying the reply (parse and list model reset) against splitting the
// same payload alone, one search keystroke against a memmem scan over the same texts, and the
// resident memory the index costs the client per byte of its reply.
#include "BenchFigures.h"
#include "RecordingNavigator.h"
#include "ResidentMemory.h"
#include "ScriptedPrompter.h"
#include "app/Client.h"
#include "base/DeviceIndex.h"
#include "text/Gbk.h"
#include "text/SplitText.h"
#include "ui/browser/DeviceListModel.h"
#include "ui/browser/MainWindow.h"
#include "wire/MessageCodes.h"
#include "wire/PackedBlock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstring>
#include <utility>
#include <vector>

namespace {

const QByteArray& payload()
{
    static const QByteArray text = [] {
        QByteArray out;
        const QByteArray name = korvane::gbk::encode(u"离心泵");
        for (int n = 0; n < 100000; ++n) {
            out += QByteArray::number(100000 + n) + '\t' + name + QByteArray::number(n) + "\tNO-"
                   + QByteArray::number(n) + "\t3\t5\tpw" + QByteArray::number(n % 97) + "\tpage"
                   + QByteArray::number(n) + "\r\n";
        }
        return out;
    }();
    return text;
}

void BM_ApplyIndexReply(benchmark::State& state)
{
    korvane::DeviceIndex index;
    korvane::DeviceListModel model(index);
    for (auto _ : state) {
        model.clear();
        index = korvane::DeviceIndex::FromReply(payload());
        model.showAll();
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void BM_SplitTextAlone(benchmark::State& state)
{
    for (auto _ : state) {
        qsizetype fields = 0;
        for (QByteArrayView line : korvane::SplitText(payload(), "\r\n"))
            fields += korvane::SplitText(line, "\t").size();
        benchmark::DoNotOptimize(fields);
    }
}

void BM_SearchKeystroke(benchmark::State& state)
{
    korvane::DeviceIndex index = korvane::DeviceIndex::FromReply(payload());
    korvane::DeviceListModel model(index);
    for (auto _ : state) {
        model.showRows(index.match("no-4"));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

// The plain scan: memmem of the same (case-exact) text over the same two fields of every entry.
// The fields are found before the clock starts, so that the scan is the floor of any search
// whatever the index keeps per entry.
void BM_MemmemScan(benchmark::State& state)
{
    const korvane::DeviceIndex index = korvane::DeviceIndex::FromReply(payload());
    std::vector<std::pair<QByteArrayView, QByteArrayView>> fields;
    fields.reserve(size_t(index.size()));
    for (qsizetype i = 0; i < index.size(); ++i)
        fields.emplace_back(index.field(i, korvane::DeviceField::Number), index.field(i, korvane::DeviceField::Name));
    const char needle[] = "NO-4";
    for (auto _ : state) {
        qsizetype hits = 0;
        for (const auto& [number, name] : fields) {
            if (memmem(number.data(), size_t(number.size()), needle, 4)
                || memmem(name.data(), size_t(name.size()), needle, 4))
                ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
}

BENCHMARK(BM_ApplyIndexReply)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitTextAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemmemScan)->Unit(benchmark::kMillisecond);

// Serves the event loop until `done` holds or `seconds` have passed; returns `done`.
template <typename Done>
bool ServeEventsUntil(Done done, int seconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Serves the event loop for `milliseconds`: long enough for the list view to lay out all its
// items, which it does in batches from timers.
void Settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct IndexMemory
{
    double before = 0;
    double after = 0;
    double replyBytes = 0;
};

// The resident memory that the index of the payload costs a client whose main window is shown.
// The reply takes the path of a real one: a loopback socket into the client's connection (block
// reader and inflation), the dispatcher, the browser's route, the session, and the device list
// of the main window, which then lays out every item. A four-device reply goes first, so that
// what any first index costs once (the device icon, the view's first layout) is not counted.
// Both samples are taken with the event loop settled and free memory given back.
IndexMemory MeasureIndexMemory()
{
    IndexMemory out;
    QTemporaryDir dir;
    korvane::ScriptedPrompter prompter;
    RecordingNavigator navigator;
    auto client = std::make_unique<korvane::Client>(dir.path(), prompter);
    auto window = std::make_unique<korvane::MainWindow>(
        korvane::MainWindowFeatures{client->browser, client->search, client->account, client->options,
                                    client->versionCheck, client->share, client->labels, client->offline},
        navigator, prompter);
    window->show();

    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return out;
    client->connection.connectTo("127.0.0.1", server.serverPort());
    if (!ServeEventsUntil([&] { return server.hasPendingConnections() && client->connection.isConnected(); }, 10))
        return out;
    QTcpSocket* peer = server.nextPendingConnection();
    const korvane::DeviceIndex& index = client->session.deviceIndex();
    const auto deliver = [&](const QByteArray& block, qsizetype devices) {
        peer->write(block);
        const bool arrived = ServeEventsUntil([&] { return index.size() == devices && peer->bytesToWrite() == 0; }, 30);
        Settle(1500);
        return arrived;
    };

    const QByteArray small = payload().left(payload().indexOf("\r\n", 0) + 2).repeated(4);
    if (!deliver(korvane::Pack(korvane::code::kNodeIndex.toByteArray() + small), 4))
        return out;
    const QByteArray message = korvane::code::kNodeIndex.toByteArray() + payload();
    const QByteArray block = korvane::Pack(message);
    out.replyBytes = double(message.size());
    out.before = ResidentBytes();
    if (!deliver(block, 100000))
        return {};
    out.after = ResidentBytes();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // First, while nothing else has been allocated and freed.
    const IndexMemory memory = MeasureIndexMemory();
    std::printf("client resident memory around a 100,000-device index of %.0f bytes: %.1f MB before, %.1f MB after\n",
                memory.replyBytes, memory.before / 1e6, memory.after / 1e6);
    return RunWithFigures(argc, argv, [&memory](const FigureReporter& r) {
        const double split = r.time("BM_SplitTextAlone");
        if (split > 0)
            PrintFigure("apply-index-100k", r.time("BM_ApplyIndexReply") / split, "<=", 4);
        const double scan = r.time("BM_MemmemScan");
        if (scan > 0)
            PrintFigure("search-keystroke-100k", r.time("BM_SearchKeystroke") / scan, "<=", 5);
        if (memory.replyBytes > 0)
            PrintFigure("client-index-bytes-per-reply-byte", (memory.after - memory.before) / memory.replyBytes,
                        "<=", 2);
    });
}
