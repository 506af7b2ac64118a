// bench_login_burst: 200 staff logging in at once, from 200 connections, against the real
// server: the 99th percentile of the time from a login's send to its answer, at the server's
// password cost (Argon2id, 19 MiB, two passes) and, in the same run, at libsodium's
// "interactive" cost (64 MiB, two passes) at which passwords were stored before. Each burst
// runs against a server whose stored hashes have that burst's cost, so no rehash is measured.
//
// Figures: the burst at the new cost against the old, and against its floor: 200 single checks
// (one check timed alone on this machine, the median of several) divided by the server's
// password threads. A queue that adds nothing and serves logins in arrival order comes close
// to the floor.
#include "BenchFigures.h"
#include "EventLoopWait.h"
#include "QuietServer.h"
#include "store/PasswordHash.h"
#include "text/Gbk.h"
#include "wire/BlockReader.h"
#include "wire/PackedBlock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using korvane::server::PasswordCost;
using korvane::server::PasswordHash::make;
using korvane::server::PasswordHash::verify;

constexpr int kLogins = 200;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "bench_login_burst: %s\n", what);
    std::exit(1);
}

QStringList costArguments(PasswordCost cost)
{
    return {QStringLiteral("--password-memory-kib"), QString::number(cost.memoryKib),
            QStringLiteral("--password-passes"), QString::number(cost.passes)};
}

// A demo database whose passwords are stored at `cost`, served by a server hashing at `cost`.
quint16 startServer(QProcess& server, const QString& exe, const QString& db, PasswordCost cost)
{
    if (QProcess::execute(exe, QStringList{QStringLiteral("--db"), db} + costArguments(cost)
                                   + QStringList{QStringLiteral("demo")})
        != 0)
        fail("cannot make the demo database");
    // The 200 logins come from one address and one account: lift the bounds per address and
    // per account above them.
    const quint16 port = StartQuietServer(
        server, exe,
        QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"), db,
                    QStringLiteral("--max-per-address"), QStringLiteral("1000"), QStringLiteral("--max-before-login"),
                    QStringLiteral("1000"), QStringLiteral("--max-queued-checks-per-address"), QStringLiteral("1000"),
                    QStringLiteral("--max-sessions-per-account"), QStringLiteral("1000")}
            + costArguments(cost));
    if (port == 0)
        fail("the server did not start");
    return port;
}

// The login times of `kLogins` connections that send their logins at once, in seconds, sorted.
std::vector<double> burst(quint16 port)
{
    struct Login
    {
        QTcpSocket socket;
        korvane::BlockReader reader;
        QElapsedTimer sent;
        double seconds = -1;
    };
    std::vector<std::unique_ptr<Login>> logins;
    for (int i = 0; i < kLogins; ++i) {
        logins.push_back(std::make_unique<Login>());
        logins.back()->socket.connectToHost(QHostAddress::LocalHost, port);
    }
    if (!SpinUntil(
            [&] {
                return std::all_of(logins.begin(), logins.end(),
                                   [](auto& l) { return l->socket.state() == QAbstractSocket::ConnectedState; });
            },
            60000))
        fail("not every connection was made");
    const QByteArray code = korvane::gbk::encode(u"登录");
    const QByteArray block = korvane::Pack(code + "admin01\r\nkorvane1");
    for (auto& login : logins) {
        Login* l = login.get();
        QObject::connect(&l->socket, &QTcpSocket::readyRead, &l->socket, [l, code] {
            for (const korvane::ArrivedBlock& arrived : l->reader.feed(l->socket.readAll())) {
                if (arrived.message.startsWith(code) && l->seconds < 0) {
                    if (!arrived.message.mid(code.size()).startsWith(korvane::gbk::encode(u"成功")))
                        fail("a login was refused");
                    l->seconds = double(l->sent.nsecsElapsed()) / 1e9;
                }
            }
        });
    }
    for (auto& login : logins) {
        login->sent.start();
        login->socket.write(block);
        login->socket.flush();
    }
    if (!SpinUntil([&] { return std::all_of(logins.begin(), logins.end(), [](auto& l) { return l->seconds >= 0; }); },
                   600000))
        fail("not every login was answered");
    std::vector<double> seconds;
    for (auto& login : logins)
        seconds.push_back(login->seconds);
    std::sort(seconds.begin(), seconds.end());
    return seconds;
}

double p99(const std::vector<double>& sorted)
{
    return sorted[std::min(sorted.size() - 1, std::size_t(0.99 * double(sorted.size())))];
}

// One password check alone at `cost`, in seconds: the median of several.
double singleCheck(PasswordCost cost)
{
    const QByteArray stored = make("korvane1", cost);
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer t;
        t.start();
        if (!verify(stored, "korvane1"))
            fail("a check failed");
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The same `kLogins` checks at `cost` on `threads` threads of this process, without a server or
// a network, in seconds: what the machine gives two password threads at the moment, beside the
// floor that assumes whole cores.
double checksOnThreads(PasswordCost cost, int threads)
{
    const QByteArray stored = make("korvane1", cost);
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kLogins; ++i)
        pool.start([&stored] {
            if (!verify(stored, "korvane1"))
                fail("a check failed");
        });
    pool.waitForDone();
    return double(t.nsecsElapsed()) / 1e9;
}

double measure(const QString& exe, const QString& db, PasswordCost cost, const char* what)
{
    QProcess server;
    const quint16 port = startServer(server, exe, db, cost);
    const std::vector<double> seconds = burst(port);
    std::printf("%-22s %d logins at once: median %.2f s, p99 %.2f s, last %.2f s\n", what, kLogins,
                seconds[seconds.size() / 2], p99(seconds), seconds.back());
    server.terminate();
    server.waitForFinished(10000);
    return p99(seconds);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString exe = QStringLiteral(KORVANE_SERVER_EXECUTABLE);
    const PasswordCost now;
    const PasswordCost before = PasswordCost::interactive();
    // The server checks passwords on this many threads (SlowWork).
    const int threads = std::max(2, QThread::idealThreadCount());

    const double oldP99 = measure(exe, dir.filePath(QStringLiteral("old.db")), before, "64 MiB, 2 passes:");
    const double newP99 = measure(exe, dir.filePath(QStringLiteral("new.db")), now, "19 MiB, 2 passes:");
    const double check = singleCheck(now);
    const double floor = kLogins * check / threads;
    std::printf("one check alone at 19 MiB: %.3f s; floor of the burst: %d x %.3f s / %d threads = %.2f s\n", check,
                kLogins, check, threads, floor);
    std::printf("the same %d checks on %d threads of this process, without the server: %.2f s\n", kLogins, threads,
                checksOnThreads(now, threads));
    PrintFigure("login-burst-200-p99", oldP99 > 0 ? newP99 / oldP99 : 0.0, "<=", 0.35);
    PrintFigure("login-burst-200-p99-vs-floor", floor > 0 ? newP99 / floor : 0.0, "<=", 1.2);
    return 0;
}
