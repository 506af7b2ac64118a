// The server's epoll event loop, installed before the application exists as the server does, and
// driven through Qt's own classes: sockets, notifiers, timers, posted events, nested loops.
#include "net/EpollEventDispatcher.h"
#include "net/TimerQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>
#include <QTimerEvent>

#include <functional>
#include <memory>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

using korvane::server::EpollEventDispatcher;
using korvane::server::TimerQueue;
using namespace std::chrono_literals;

namespace {

// Runs the event loop until `done` holds; false after `ms` without it. It lets the loop block
// (WaitForMoreEvents), unlike the support library's waitUntil, so each turn also tests the wait.
template <typename Done>
bool spin(Done done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Two connected local sockets, closed at the end.
struct SocketPair
{
    int fds[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0); }
    ~SocketPair()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void send() const { ASSERT_EQ(::write(fds[0], "x", 1), 1); }
    bool take() const
    {
        char byte = 0;
        return ::read(fds[1], &byte, 1) == 1;
    }
};

class TimerRecorder : public QObject
{
public:
    std::vector<int> fired;
    std::function<void(int)> onTimer;

protected:
    void timerEvent(QTimerEvent* event) override
    {
        fired.push_back(event->timerId());
        if (onTimer)
            onTimer(event->timerId());
    }
};

} // namespace

TEST(EventLoop, ItIsTheDispatcherInUse)
{
    EXPECT_NE(dynamic_cast<EpollEventDispatcher*>(QCoreApplication::eventDispatcher()), nullptr);
}

// Megabytes both ways through a read buffer smaller than the data, so the read notifier is
// switched off and on and the write notifier comes and goes; then a close seen by the other side.
TEST(EventLoop, TcpTransfersBothWaysAndSeesTheClose)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(spin([&] { return server.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> accepted(server.nextPendingConnection());
    accepted->setReadBufferSize(16 * 1024);
    ASSERT_TRUE(spin([&] { return client.state() == QAbstractSocket::ConnectedState; }));

    QByteArray data(4 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + i / 4096);
    QByteArray atServer, atClient;
    QObject::connect(accepted.get(), &QTcpSocket::readyRead, [&] {
        const QByteArray got = accepted->readAll();
        atServer += got;
        accepted->write(got); // echo
    });
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { atClient += client.readAll(); });
    client.write(data);
    ASSERT_TRUE(spin([&] { return atClient.size() >= data.size(); }, 30000)) << atClient.size();
    EXPECT_EQ(atServer, data);
    EXPECT_EQ(atClient, data);

    bool closed = false;
    QObject::connect(accepted.get(), &QTcpSocket::disconnected, [&] { closed = true; });
    client.disconnectFromHost();
    EXPECT_TRUE(spin([&] { return closed; }));
}

// Two sockets ready in one turn, each handler deleting the other's notifier: whichever runs
// first, the other must not run (it would be a deleted object).
TEST(EventLoop, ANotifierDeletedByAnEarlierOneInTheSameTurnIsNotActivated)
{
    SocketPair a, b;
    auto* first = new QSocketNotifier(a.fds[1], QSocketNotifier::Read);
    auto* second = new QSocketNotifier(b.fds[1], QSocketNotifier::Read);
    int activations = 0;
    QObject::connect(first, &QSocketNotifier::activated, [&] {
        activations += a.take();
        delete second;
        second = nullptr;
    });
    QObject::connect(second, &QSocketNotifier::activated, [&] {
        activations += b.take();
        delete first;
        first = nullptr;
    });
    a.send();
    b.send();
    ASSERT_TRUE(spin([&] { return activations > 0; }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(activations, 1);
    delete first;
    delete second;
}

// A socket that stays readable is reported again, turn after turn, until it is read.
TEST(EventLoop, UnreadDataIsReportedAgain)
{
    SocketPair pair;
    QSocketNotifier notifier(pair.fds[1], QSocketNotifier::Read);
    int activations = 0;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] { ++activations; });
    pair.send();
    EXPECT_TRUE(spin([&] { return activations >= 3; }));
    ASSERT_TRUE(pair.take());
    QCoreApplication::processEvents();
    const int settled = activations;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(activations, settled);
}

// A socket's write notifier switched on and off again before the loop waits (as a socket does
// that writes a whole reply at once) is not activated, though the socket could take data; its
// read notifier still is.
TEST(EventLoop, AWriteNotifierSwitchedOffBeforeTheWaitIsNotActivated)
{
    SocketPair pair;
    QSocketNotifier reader(pair.fds[1], QSocketNotifier::Read);
    QSocketNotifier writer(pair.fds[1], QSocketNotifier::Write);
    int reads = 0, writes = 0;
    QObject::connect(&reader, &QSocketNotifier::activated, [&] { reads += pair.take(); });
    QObject::connect(&writer, &QSocketNotifier::activated, [&] { ++writes; });
    ASSERT_TRUE(spin([&] { return writes > 0; })); // writable, and watched for it
    writer.setEnabled(false);
    writer.setEnabled(true);
    writer.setEnabled(false);
    writes = 0;
    pair.send();
    ASSERT_TRUE(spin([&] { return reads > 0; }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(writes, 0);
}

// A socket closed after its notifier went and another opened under the same descriptor number,
// its notifier watching for the same thing: the new socket is watched, not taken for the old one.
TEST(EventLoop, ADescriptorNumberTakenAgainIsWatchedForItsNewSocket)
{
    auto first = std::make_unique<SocketPair>();
    const int number = first->fds[1];
    auto notifier = std::make_unique<QSocketNotifier>(number, QSocketNotifier::Read);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10); // the kernel watches it now
    notifier.reset();
    first.reset();
    SocketPair second;
    ASSERT_EQ(second.fds[1], number) << "the number was not taken again";
    QSocketNotifier again(number, QSocketNotifier::Read);
    int reads = 0;
    QObject::connect(&again, &QSocketNotifier::activated, [&] { reads += second.take(); });
    second.send();
    EXPECT_TRUE(spin([&] { return reads > 0; }));
}

// A plain file cannot be watched by epoll; like poll, the loop calls it always ready.
TEST(EventLoop, APlainFileIsAlwaysReady)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    QSocketNotifier notifier(file.handle(), QSocketNotifier::Read);
    int activations = 0;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] { ++activations; });
    EXPECT_TRUE(spin([&] { return activations >= 2; }));
    notifier.setEnabled(false);
    const int settled = activations;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(activations, settled);
}

// A loop blocked with nothing to wait for wakes for an event posted by another thread.
TEST(EventLoop, AnEventPostedFromAnotherThreadWakesTheLoop)
{
    QEventLoop loop;
    QTimer watchdog;
    bool timedOut = false;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        loop.quit();
    });
    watchdog.start(5000);
    std::thread poster([&loop] {
        std::this_thread::sleep_for(50ms);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    poster.join();
    EXPECT_FALSE(timedOut);
}

TEST(EventLoop, TimersFireOnTimeInOrderAndStopWhenStopped)
{
    QElapsedTimer clock;
    clock.start();
    std::vector<std::pair<int, qint64>> fired; // (which, ms)
    QTimer late, early, repeating;
    late.setSingleShot(true);
    early.setSingleShot(true);
    QObject::connect(&late, &QTimer::timeout, [&] { fired.emplace_back(2, clock.elapsed()); });
    QObject::connect(&early, &QTimer::timeout, [&] { fired.emplace_back(1, clock.elapsed()); });
    int repeats = 0;
    QObject::connect(&repeating, &QTimer::timeout, [&] {
        if (++repeats == 3)
            repeating.stop();
    });
    late.start(60);
    early.start(20);
    repeating.start(5);
    ASSERT_TRUE(spin([&] { return fired.size() == 2; }));
    EXPECT_EQ(fired[0].first, 1);
    EXPECT_GE(fired[0].second, 20);
    EXPECT_EQ(fired[1].first, 2);
    EXPECT_GE(fired[1].second, 60);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
    EXPECT_EQ(repeats, 3);
}

// Two timers due in one turn, each stopping the other: only one fires. And an object's timers
// go with it.
TEST(EventLoop, ATimerStoppedByAnEarlierOneInTheSameTurnDoesNotFire)
{
    TimerRecorder recorder;
    const int a = recorder.startTimer(10ms, Qt::PreciseTimer);
    const int b = recorder.startTimer(10ms, Qt::PreciseTimer);
    recorder.onTimer = [&](int id) {
        recorder.killTimer(id == a ? b : a);
        recorder.killTimer(id);
    };
    std::this_thread::sleep_for(15ms); // both are due when the loop next looks
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.fired.size(), 1u);

    auto doomed = std::make_unique<TimerRecorder>();
    const int id = doomed->startTimer(1000ms);
    const auto* dispatcher = QCoreApplication::eventDispatcher();
    EXPECT_EQ(dispatcher->registeredTimers(doomed.get()).size(), 1);
    EXPECT_GT(QCoreApplication::eventDispatcher()->remainingTime(id), 900);
    doomed.reset();
    EXPECT_EQ(QCoreApplication::eventDispatcher()->remainingTime(id), -1);
}

// A zero-interval timer runs every turn, and sockets are still served between its runs.
TEST(EventLoop, AZeroTimerDoesNotStarveSockets)
{
    SocketPair pair;
    QSocketNotifier notifier(pair.fds[1], QSocketNotifier::Read);
    bool read = false;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] { read = pair.take(); });
    QTimer spinner;
    int turns = 0;
    QObject::connect(&spinner, &QTimer::timeout, [&] { ++turns; });
    spinner.start(0);
    pair.send();
    EXPECT_TRUE(spin([&] { return read && turns > 2; }));
}

// A handler that runs a nested event loop: the nested loop serves the other ready sockets and
// timers, the outer one goes on afterwards, nothing is activated twice or after deletion.
TEST(EventLoop, ANestedLoopInAHandlerLeavesTheOuterLoopWhole)
{
    SocketPair a, b;
    QSocketNotifier first(a.fds[1], QSocketNotifier::Read);
    QSocketNotifier second(b.fds[1], QSocketNotifier::Read);
    int firstRuns = 0, secondRuns = 0;
    QObject::connect(&first, &QSocketNotifier::activated, [&] {
        if (!a.take())
            return;
        ++firstRuns;
        QEventLoop nested;
        QTimer::singleShot(20, &nested, &QEventLoop::quit);
        nested.exec();
    });
    QObject::connect(&second, &QSocketNotifier::activated, [&] {
        if (b.take())
            ++secondRuns;
    });
    a.send();
    b.send();
    EXPECT_TRUE(spin([&] { return firstRuns == 1 && secondRuns == 1; }));
    a.send();
    EXPECT_TRUE(spin([&] { return firstRuns == 2; }));
    EXPECT_EQ(secondRuns, 1);
}

// The queue itself, on a clock the test sets: a timer that fell behind fires once and is next
// due an interval from now; one whose event is still running is not fired again by a nested
// loop.
TEST(EventLoop, TimerQueueCatchesUpOnceAndNeverFiresATimerInsideItself)
{
    TimerQueue queue;
    TimerRecorder recorder;
    const TimerQueue::Clock::time_point start{};
    queue.add(7, 10, Qt::PreciseTimer, &recorder, start);
    EXPECT_EQ(queue.waitTime(start), 10ms);
    EXPECT_EQ(queue.fire(start + 9ms), 0);
    EXPECT_EQ(queue.fire(start + 35ms), 1);
    EXPECT_EQ(queue.waitTime(start + 35ms), 10ms);
    EXPECT_EQ(queue.waitTime(start + 44500us), 500us);
    EXPECT_EQ(queue.remainingMs(7, start + 40ms), 5);

    int nestedSent = -1;
    recorder.onTimer = [&](int) { nestedSent = queue.fire(start + 100ms); };
    EXPECT_EQ(queue.fire(start + 50ms), 1);
    EXPECT_EQ(nestedSent, 0);
    EXPECT_EQ(recorder.fired.size(), 2u);
    EXPECT_TRUE(queue.remove(7));
    EXPECT_LT(queue.waitTime(start).count(), 0);
}

int main(int argc, char** argv)
{
    QCoreApplication::setEventDispatcher(new EpollEventDispatcher);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
