// 60 sessions downloading the same 16 MiB archive at once, against one session downloading it
// alone: the server's CPU time (user and system, all its threads, from /proc) for the 60
// against that of the one. Beside the 60, a login of another account is timed from its
// connect to its answer: it must stay within a second. The sessions log in before the
// downloads start, so that password hashing is not counted; each download ends before the
// next run, so that every run starts from a new snapshot of the archive.
//
// The sessions read each reply as the raw bytes the first download received, and compare
// them, and one thread drives all 60 through the event loop, so that the benchmark's own work
// (no unpacking, one thread) crowds the server off the two cores as little as it can.
#include "BenchFigures.h"
#include "QuietServer.h"
#include "RawClient.h"
#include "text/Gbk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using korvane::gbk::encode;

constexpr int kSessions = 60;
constexpr int kRuns = 5;
constexpr int kAloneRuns = 3;
constexpr qsizetype kArchiveBytes = 16 * 1024 * 1024;
constexpr int kLoginDelayMs = 200; // the honest login starts while the downloads run

const QByteArray kLogin = encode(u"登录");
const QByteArray kRead = encode(u"读取");
const QByteArray kFetch = encode(u"文取");
const QByteArray kBegin = encode(u"文备");
const QByteArray kPiece = encode(u"文传");
const QByteArray kDone = encode(u"文完");
const QByteArray kDevice = "1[&0&]SB10001-01[&0&]admin01";

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "bench_shared_download: %s\n", what);
    std::exit(1);
}

// An archive text of change records, as long as the largest archive the server takes: it
// packs about as well as a real one.
QByteArray LargeArchive()
{
    std::mt19937 random(7);
    QByteArray text = encode(u"设备名称\t设备编号\r\n离心泵\tSB10001-01\t[&0&]序号[&0&]序号\t日期\t变更内容");
    const QByteArray words[] = {encode(u"更换轴承"), encode(u"加注润滑脂"), encode(u"校正联轴器"),
                                encode(u"紧固地脚螺栓"), encode(u"更换机械密封"), encode(u"清洗过滤器")};
    for (int n = 1; text.size() < kArchiveBytes - 200; ++n) {
        text += "\r\n" + QByteArray::number(n) + "\t2024-" + QByteArray::number(1 + random() % 12) + '-'
                + QByteArray::number(1 + random() % 28) + '\t' + words[random() % 6] + ','
                + words[random() % 6] + QByteArray::number(random() % 1000);
    }
    text.truncate(kArchiveBytes - 200);
    return text + "[&0&]";
}

// The server's CPU time so far, in seconds.
double CpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        fail("cannot read the server's CPU time");
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime are the 14th and 15th fields of the line, the 12th and 13th after the name.
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// One request of a download and the reply's bytes as the first download received them.
struct Exchange
{
    QByteArray request; // packed
    QByteArray reply;
};

// Logs a session in as `user` on `client`.
void LogIn(RawClient& client, const char* user)
{
    client.send(kLogin, QByteArray(user) + "\r\nkorvane1");
    const auto answer = client.waitFor(kLogin);
    if (!answer || answer->payload.count("\r\n") != 2)
        fail("cannot log in");
}

// The first download, recorded: "读取", "文取", then "文传" until "文完".
QList<Exchange> RecordDownload(RawClient& client)
{
    QList<Exchange> exchanges;
    const auto exchange = [&](const QByteArray& code, QByteArrayView payload) {
        QByteArray message = code;
        message.append(payload);
        const QByteArray request = korvane::Pack(message);
        client.sendRaw(request);
        const QByteArray reply = client.readBlockRaw();
        if (reply.isEmpty())
            fail("a reply did not come");
        exchanges.append({request, reply});
        return korvane::SplitMessage(korvane::Unpack(reply));
    };
    if (exchange(kRead, kDevice).code != kRead || exchange(kFetch, {}).code != kBegin)
        fail("the download did not begin");
    while (exchange(kPiece, {}).code != kDone) {
    }
    return exchanges;
}

// A download that must receive what the first one did, on a blocking client.
void RepeatDownload(RawClient& client, const QList<Exchange>& exchanges)
{
    for (const Exchange& e : exchanges) {
        client.sendRaw(e.request);
        if (client.readRaw(e.reply.size()) != e.reply)
            fail("a reply differs from the first download's");
    }
}

// The same, driven by the event loop, so that one thread of the benchmark serves every
// session and the benchmark's own threads do not crowd the server off the cores.
class PulledDownload : public QObject
{
public:
    PulledDownload(QTcpSocket& socket, const QList<Exchange>& exchanges, int& running)
        : m_socket(socket), m_exchanges(exchanges), m_running(running)
    {
        connect(&m_socket, &QTcpSocket::readyRead, this, &PulledDownload::read);
    }

    void start()
    {
        m_next = 0;
        m_received.clear();
        ++m_running;
        m_socket.write(m_exchanges[0].request);
    }

private:
    void read()
    {
        m_received.append(m_socket.readAll());
        const QByteArray& expected = m_exchanges[m_next].reply;
        if (m_received.size() < expected.size())
            return;
        if (m_received != expected)
            fail("a reply differs from the first download's");
        m_received.clear();
        if (++m_next == m_exchanges.size()) {
            --m_running;
            return;
        }
        m_socket.write(m_exchanges[m_next].request);
    }

    QTcpSocket& m_socket;
    const QList<Exchange>& m_exchanges;
    int& m_running;
    qsizetype m_next = 0;
    QByteArray m_received;
};

// Seconds from the connect of a new session to its login's answer.
double HonestLogin(quint16 port)
{
    QElapsedTimer login;
    login.start();
    RawClient honest(port);
    LogIn(honest, "dept01");
    return double(login.nsecsElapsed()) / 1e9;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString exe = QStringLiteral(KORVANE_SERVER_EXECUTABLE);
    const QString db = dir.filePath(QStringLiteral("shared.db"));
    const QString archive = dir.filePath(QStringLiteral("large.h"));
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly) || file.write(LargeArchive()) != kArchiveBytes - 195)
            fail("cannot write the archive");
    }
    if (QProcess::execute(exe, {QStringLiteral("--db"), db, QStringLiteral("demo")}) != 0
        || QProcess::execute(exe, {QStringLiteral("--db"), db, QStringLiteral("device"), QStringLiteral("archive"),
                                   QStringLiteral("SB10001-01"), archive})
               != 0)
        fail("cannot make the database");

    QProcess server;
    const quint16 port =
        StartQuietServer(server, exe,
                         {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"), db,
                          QStringLiteral("--max-sessions-per-account"), QString::number(kSessions + 10)});
    if (port == 0)
        fail("the server did not start");
    const qint64 pid = server.processId();

    QList<Exchange> exchanges;
    std::vector<double> alone;
    {
        RawClient one(port);
        LogIn(one, "admin01");
        exchanges = RecordDownload(one);
        for (int run = 0; run < kAloneRuns; ++run) {
            const double before = CpuSeconds(pid);
            RepeatDownload(one, exchanges);
            alone.push_back(CpuSeconds(pid) - before);
        }
    }
    qint64 wireBytes = 0;
    for (const Exchange& e : exchanges)
        wireBytes += e.reply.size();
    std::printf("archive %lld bytes in %lld pieces, %lld bytes on the wire per download\n",
                static_cast<long long>(kArchiveBytes - 195), static_cast<long long>(exchanges.size() - 3),
                static_cast<long long>(wireBytes));

    std::vector<double> quietLogins;
    for (int run = 0; run < kAloneRuns; ++run)
        quietLogins.push_back(HonestLogin(port));

    std::vector<std::unique_ptr<RawClient>> clients;
    std::vector<std::unique_ptr<PulledDownload>> downloads;
    int running = 0;
    for (int s = 0; s < kSessions; ++s) {
        clients.push_back(std::make_unique<RawClient>(port));
        LogIn(*clients.back(), "admin01");
        downloads.push_back(std::make_unique<PulledDownload>(clients.back()->socket(), exchanges, running));
    }

    std::vector<double> shared;
    std::vector<double> logins;
    std::vector<double> walls;
    for (int run = 0; run < kRuns; ++run) {
        const double before = CpuSeconds(pid);
        QElapsedTimer wall;
        wall.start();
        for (const auto& download : downloads)
            download->start();
        double login = 0;
        std::thread honest([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(kLoginDelayMs));
            login = HonestLogin(port);
        });
        while (running > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        honest.join();
        walls.push_back(double(wall.nsecsElapsed()) / 1e9);
        shared.push_back(CpuSeconds(pid) - before);
        logins.push_back(login);
    }

    const double one = Median(alone);
    std::printf("server CPU, one session alone: %.3f s (median of %d)\n", one, kAloneRuns);
    std::printf("note the same login on the idle server: %.3f s (median of %d)\n", Median(quietLogins), kAloneRuns);
    for (int run = 0; run < kRuns; ++run)
        std::printf("run %d: %d sessions: server CPU %.3f s (%.2f times one), %.2f s in all; honest login %.3f s\n",
                    run + 1, kSessions, shared[run], shared[run] / one, walls[run], logins[run]);
    PrintFigure("download-60-same-vs-1", *std::max_element(shared.begin(), shared.end()) / one, "<=", 8);
    PrintFigure("download-60-same-login-s", *std::max_element(logins.begin(), logins.end()), "<=", 1);
    server.terminate();
    server.waitForFinished(10000);
    return 0;
}
