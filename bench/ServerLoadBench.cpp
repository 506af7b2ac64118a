// The reference server under many sessions at once: N sessions log in together, then each asks
// for a unit's device index ("设名") and a device's digest ("读取") in turn, as fast as the
// answers come, for a fixed time. Prints requests per second and the median and 99th
// percentile latency for each N, the time 500 logins at once take, and the figures.
//
// A closed loop of N sessions that never pause keeps N requests in the server at every moment,
// so its latency is N / throughput by Little's law, whatever the server does. The latency
// figure is therefore taken from a paced run: the 500 sessions together offer half the
// requests per second that one session achieved alone, each waiting a random think time
// between requests, as people at desks do. That shows what the load costs a request beyond
// its own work: queueing behind the others, slow work on the event loop, a collapse.
//
// "--postgres ADDRESS" (an empty PostgreSQL database, e.g. of scripts/postgres.sh) runs the
// same on two servers sharing that database, the sessions spread over both, as behind a load
// balancer; scripts/bench.sh prints those figures beside the SQLite ones.
//
// "--trace" turns the servers' trace of their threads on (korvane.server.turns) and lays the
// slowest requests of the single session and of the paced run beside it (SlowRequestTrace.h):
// where their time went, in the kernel, the server's queue, its handler or this program.
#include "BenchFigures.h"
#include "EventLoopWait.h"
#include "QuietServer.h"
#include "SlowRequestTrace.h"
#include "net/EpollEventDispatcher.h"
#include "text/Gbk.h"
#include "wire/BlockReader.h"
#include "wire/PackedBlock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sched.h>
#include <sys/prctl.h>
#include <vector>

namespace {

using korvane::gbk::encode;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "bench_server_load: %s\n", what);
    std::exit(1);
}

struct Codes
{
    QByteArray login = encode(u"登录"), index = encode(u"设名"), read = encode(u"读取");
};

// Latencies in microseconds, shared by every session of a run.
struct Samples
{
    std::vector<double> latencies;
    std::vector<double> lateness; // of paced sends after their due time, in microseconds
    qint64 requests = 0;
    bool counting = false;
    bool tracing = false;
    std::vector<TracedRequest> traced;

    double percentile(double p) const { return percentile(latencies, p); }
    static double percentile(const std::vector<double>& values, double p)
    {
        if (values.empty())
            return 0.0;
        std::vector<double> sorted = values;
        const auto at = std::min(sorted.size() - 1, std::size_t(p * double(sorted.size())));
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(at), sorted.end());
        return sorted[at];
    }
};

// One client connection driven by the event loop: connects, logs in, then alternates the two
// requests. With a think time, it waits a random 0..2×thinkMs before each request.
class LoadSession : public QObject
{
public:
    LoadSession(quint16 port, Samples& samples, int thinkMs) : m_samples(samples), m_thinkMs(thinkMs)
    {
        m_timer.setSingleShot(true);
        // A coarse timer (Qt's default) is moved by up to 5% to fire together with others: the
        // random think times of 500 sessions would bunch into bursts that no set of people at
        // desks makes, and the bursts' queueing would be measured as the server's latency.
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { sendNext(); });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(&m_socket, &QTcpSocket::connected, this, [this] { send(m_codes.login, "admin01\r\nkorvane1"); });
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    }

    bool loggedIn() const { return m_loggedIn; }
    qint64 loginMicroseconds() const { return m_loginTime; }
    void start() { m_running = true, schedule(); }
    void stop() { m_running = false, m_timer.stop(); }

private:
    void send(const QByteArray& code, const QByteArray& payload)
    {
        m_sent.start();
        m_sentNs = m_samples.tracing ? MonotonicNs() : 0;
        m_socket.write(korvane::Pack(code + payload));
        // Out now, not when this program's event loop next gets to the socket's write
        // notifier: behind 500 sessions that wait is this program's, not the server's.
        m_socket.flush();
    }

    void schedule()
    {
        if (!m_running || m_waiting)
            return;
        if (m_thinkMs <= 0) {
            sendNext();
            return;
        }
        const int ms = int(QRandomGenerator::global()->bounded(2 * m_thinkMs + 1));
        m_due.start();
        m_dueNs = qint64(ms) * 1000000;
        m_timer.start(ms);
    }

    void sendNext()
    {
        if (!m_running)
            return;
        m_waiting = true;
        if (m_samples.counting && m_thinkMs > 0)
            m_samples.lateness.push_back(double(m_due.nsecsElapsed() - m_dueNs) / 1000.0);
        m_askIndex = !m_askIndex;
        if (m_askIndex)
            send(m_codes.index, "10001");
        else
            send(m_codes.read, "1[&0&]SB10001-01[&0&]admin01");
    }

    void onReadyRead()
    {
        for (const korvane::ArrivedBlock& block : m_reader.feed(m_socket.readAll())) {
            const korvane::Message m = korvane::SplitMessage(block.message);
            if (!m_loggedIn && m.code == m_codes.login) {
                if (m.payload.count("\r\n") != 2)
                    fail("a login was refused");
                m_loggedIn = true;
                m_loginTime = m_sent.nsecsElapsed() / 1000;
                continue;
            }
            if (m_waiting && m.code == (m_askIndex ? m_codes.index : m_codes.read)) {
                m_waiting = false;
                if (m_samples.counting) {
                    m_samples.latencies.push_back(double(m_sent.nsecsElapsed()) / 1000.0);
                    ++m_samples.requests;
                    if (m_samples.tracing)
                        m_samples.traced.push_back({m_sentNs, MonotonicNs(), m_socket.localPort()});
                }
                schedule();
            }
        }
    }

    Samples& m_samples;
    const int m_thinkMs;
    Codes m_codes;
    QTcpSocket m_socket;
    korvane::BlockReader m_reader;
    QElapsedTimer m_sent;
    qint64 m_sentNs = 0;
    QElapsedTimer m_due; // since the think time began
    qint64 m_dueNs = 0;  // the think time
    QTimer m_timer;
    bool m_loggedIn = false;
    bool m_running = false;
    bool m_waiting = false;
    bool m_askIndex = false;
    qint64 m_loginTime = 0;
};

struct RunResult
{
    double perSecond = 0;
    double medianUs = 0;
    double p99Us = 0;
    double loginSeconds = 0;
    double lateMedianUs = 0; // paced: how late this program sent
    double lateP99Us = 0;
    std::vector<TracedRequest> traced; // with --trace
};

// Logs in `sessions` connections at once, then measures `seconds` of requests.
RunResult runLoad(const std::vector<quint16>& ports, int sessions, int thinkMs, double seconds, bool trace)
{
    Samples samples;
    samples.tracing = trace;
    std::vector<std::unique_ptr<LoadSession>> all;
    QElapsedTimer login;
    login.start();
    for (int i = 0; i < sessions; ++i)
        all.push_back(std::make_unique<LoadSession>(ports[std::size_t(i) % ports.size()], samples, thinkMs));
    if (!SpinUntil([&] { return std::all_of(all.begin(), all.end(), [](auto& s) { return s->loggedIn(); }); }, 600000))
        fail("not every session logged in");
    RunResult result;
    result.loginSeconds = double(login.elapsed()) / 1000.0;
    for (auto& s : all)
        s->start();
    // A warm-up second, then the measured time.
    SpinUntil([] { return false; }, 1000);
    samples.counting = true;
    QElapsedTimer measured;
    measured.start();
    SpinUntil([] { return false; }, int(seconds * 1000));
    samples.counting = false;
    result.perSecond = double(samples.requests) / (double(measured.nsecsElapsed()) / 1e9);
    result.medianUs = samples.percentile(0.5);
    result.p99Us = samples.percentile(0.99);
    result.lateMedianUs = Samples::percentile(samples.lateness, 0.5);
    result.lateP99Us = Samples::percentile(samples.lateness, 0.99);
    result.traced = std::move(samples.traced);
    for (auto& s : all)
        s->stop();
    all.clear();
    QCoreApplication::processEvents();
    return result;
}

void print(const char* what, int sessions, const RunResult& r)
{
    std::printf("%-8s N=%-4d %10.0f requests/s   median %8.0f us   p99 %8.0f us   (logins %.2f s)\n", what, sessions,
                r.perSecond, r.medianUs, r.p99Us, r.loginSeconds);
    std::fflush(stdout);
}

// Starts a server on `db`; returns its port.
quint16 startServer(QProcess& server, const QString& exe, const QString& db, const QString& traceFile)
{
    // Every session comes from this one address and logs in at once, as one account: lift the
    // limits per address, per account, before login and on queued password checks above the
    // sessions measured.
    const quint16 port = StartQuietServer(
        server, exe,
        {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"), db,
         QStringLiteral("--max-per-address"), QStringLiteral("1000"), QStringLiteral("--max-before-login"),
         QStringLiteral("1000"), QStringLiteral("--max-queued-checks"), QStringLiteral("1000"),
         QStringLiteral("--max-queued-checks-per-address"), QStringLiteral("1000"),
         QStringLiteral("--max-sessions-per-account"), QStringLiteral("1000")},
        traceFile);
    if (port == 0)
        fail("the server did not start");
    return port;
}

// The sessions stand for people at desks on other machines. Here they share the servers' two
// cores, and the kernel let this program's thread, woken by a reply, preempt the server's thread
// that had just written it (the server's trace showed its thread off the processor for
// milliseconds inside one message while the processors were three quarters idle; the
// scheduler's record showed some 3,400 such preemptions in one paced run, nearly all by this
// program): the server then waited for this program's whole turn. As a batch thread this one
// never preempts at wake-up; the servers, started before, keep the normal policy. Its think
// times end when they are due, not up to the kernel's default slack of 50 us later, which lets
// timers due close together fire together.
void StopPreemptingTheServers()
{
    const sched_param none = {};
    if (::sched_setscheduler(0, SCHED_BATCH, &none) != 0)
        std::fprintf(stderr, "bench_server_load: not a batch thread (%s); its wake-ups may preempt the servers\n",
                     std::strerror(errno));
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

} // namespace

int main(int argc, char** argv)
{
    // 500 sessions in this one thread: the server's epoll dispatcher keeps this program's own
    // turns as cheap as the server's, so its latency is not measured as the server's.
    if (auto dispatcher = std::make_unique<korvane::server::EpollEventDispatcher>(); dispatcher->isValid())
        QCoreApplication::setEventDispatcher(dispatcher.release());
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString exe = QStringLiteral(KORVANE_SERVER_EXECUTABLE);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype postgresAt = arguments.indexOf(QStringLiteral("--postgres"));
    const QString postgres = postgresAt > 0 ? arguments.value(postgresAt + 1) : QString();
    const QString db = postgres.isEmpty() ? dir.filePath(QStringLiteral("load.db")) : postgres;
    const bool trace = arguments.contains(QStringLiteral("--trace"));
    QStringList traceFiles;
    if (QProcess::execute(exe, {QStringLiteral("--db"), db, QStringLiteral("demo")}) != 0)
        fail("cannot make the demo database");
    // SQLite: one server. PostgreSQL: two on the one database.
    std::vector<std::unique_ptr<QProcess>> servers;
    std::vector<quint16> ports;
    for (int i = 0; i < (postgres.isEmpty() ? 1 : 2); ++i) {
        servers.push_back(std::make_unique<QProcess>());
        if (trace)
            traceFiles.append(dir.filePath(QStringLiteral("trace-%1.log").arg(i)));
        ports.push_back(startServer(*servers.back(), exe, db, trace ? traceFiles.last() : QString()));
    }
    StopPreemptingTheServers();
    const std::string figure = postgres.isEmpty() ? "" : "pg2-";
    const char* closed = postgres.isEmpty() ? "closed" : "pg2 closed";
    const char* pacedName = postgres.isEmpty() ? "paced" : "pg2 paced";
    std::printf("database: %s, %zu server(s)\n", postgres.isEmpty() ? "SQLite" : "PostgreSQL", servers.size());

    constexpr double kSeconds = 5.0;
    const RunResult one = runLoad(ports, 1, 0, kSeconds, trace);
    print(closed, 1, one);
    const RunResult fifty = runLoad(ports, 50, 0, kSeconds, trace);
    print(closed, 50, fifty);
    const RunResult many = runLoad(ports, 500, 0, kSeconds, trace);
    print(closed, 500, many);
    // Paced: 500 sessions offering half of what one session achieved alone.
    const int thinkMs = std::max(1, int(500.0 / (one.perSecond / 2.0) * 1000.0));
    const RunResult paced = runLoad(ports, 500, thinkMs, kSeconds, trace);
    print(pacedName, 500, paced);
    std::printf("note paced run: requests sent after their think time ended by a median of %.0f us, p99 %.0f us\n",
                paced.lateMedianUs, paced.lateP99Us);
    std::printf("note paced run: each session waits 0..%d ms between requests\n", 2 * thinkMs);
    if (trace) {
        SlowRequestTrace servers;
        for (const QString& file : traceFiles)
            servers.read(file);
        std::printf("== the single session's slowest 1%% against the servers' trace\n");
        servers.report(one.traced, one.p99Us);
        std::printf("== the paced run's slowest 1%% against the servers' trace\n");
        servers.report(paced.traced, paced.p99Us);
    }

    PrintFigure((figure + "server-load-500-vs-1").c_str(), one.perSecond > 0 ? many.perSecond / one.perSecond : 0.0,
                ">=", 0.8);
    PrintFigure((figure + "server-load-500-p99-vs-median-1").c_str(),
                one.medianUs > 0 ? paced.p99Us / one.medianUs : 0.0, "<=", 20);
    std::printf("figure %slogin-500-seconds %.2f note Argon2id at 19 MiB and two passes, on %d threads\n",
                figure.c_str(), many.loginSeconds, QThread::idealThreadCount());
    for (auto& server : servers) {
        server->terminate();
        server->waitForFinished(10000);
    }
    return 0;
}
