#pragma once

// Lays the slowest requests of a load run beside the servers' trace of their threads
// (korvane.server.turns), so that a stall is found rather than averaged away. For every request
// at or above a latency it finds the message the server handled for it (same client port, begun
// between the request's send and its answer) and splits its time into:
//   before:   sent until the server began handling it (the kernel, the server's queue);
//   handling: the server's handler;
//   after:    the handler's end until the client had read the answer (the kernel, the
//             client's own event loop).
// "before" is split again by the turn of the server's event loop that handled it: either the
// server was asleep in the kernel when the request was sent and woke late (the machine did not
// run it), or it was busy with other work (it queued behind that work).
#include "net/TurnTrace.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

// The requests' times are taken with the clock of the server's trace (MonotonicNs).
using korvane::server::MonotonicNs;

struct TracedRequest
{
    qint64 sentNs = 0;
    qint64 answeredNs = 0;
    quint16 port = 0; // the client's own port: the server's peer port
};

class SlowRequestTrace
{
public:
    // Reads the trace lines of the server's standard error file.
    void read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            const qsizetype at = line.indexOf("turns: ");
            if (at < 0)
                continue;
            const QList<QByteArray> f = line.sliced(at + 7).split(' ');
            if (f.size() == 6 && f[0] == "turn") {
                m_turns.push_back({f[1].toLongLong(), f[2].toLongLong(), f[3].toLongLong(), f[4].toLongLong(),
                                   f[5].toInt()});
            } else if (f.size() == 6 && f[0] == "message") {
                const Message m{f[1].toLongLong(), f[2].toLongLong(), f[3].toLongLong(), f[5]};
                m_messages[quint16(f[4].toUInt())].push_back(m);
                m_allMessages.push_back(m);
            }
        }
        std::sort(m_turns.begin(), m_turns.end(), [](const Turn& a, const Turn& b) { return a.began < b.began; });
    }

    // Prints the split of every request at or above `thresholdUs`, summed up.
    void report(const std::vector<TracedRequest>& requests, double thresholdUs) const
    {
        std::vector<double> before, handling, after, wakeDelay, queued, culpritTook, culpritCpu;
        std::map<QByteArray, int> culpritCodes;
        int unmatched = 0, asleep = 0, busy = 0, total = 0;
        for (const TracedRequest& r : requests) {
            if (double(r.answeredNs - r.sentNs) / 1000.0 < thresholdUs)
                continue;
            ++total;
            const Message* m = messageFor(r);
            if (!m) {
                ++unmatched;
                continue;
            }
            before.push_back(double(m->began - r.sentNs) / 1000.0);
            handling.push_back(double(m->took) / 1000.0);
            after.push_back(double(r.answeredNs - (m->began + m->took)) / 1000.0);
            if (const Turn* t = turnAt(m->began)) {
                const qint64 waitBegan = t->began + t->posted;
                const qint64 woke = waitBegan + t->waited;
                if (waitBegan <= r.sentNs && r.sentNs < woke) {
                    ++asleep;
                    wakeDelay.push_back(double(woke - r.sentNs) / 1000.0);
                } else {
                    ++busy;
                    queued.push_back(double(m->began - r.sentNs) / 1000.0);
                    if (const Message* culprit = longestBetween(r.sentNs, m->began)) {
                        culpritTook.push_back(double(culprit->took) / 1000.0);
                        culpritCpu.push_back(double(culprit->onCpu) / 1000.0);
                        ++culpritCodes[culprit->code];
                    }
                }
            }
        }
        std::printf("trace: %d requests at or above %.0f us; %d not found in the server's trace\n", total,
                    thresholdUs, unmatched);
        print("  before handling", before);
        print("  handling       ", handling);
        print("  after handling ", after);
        std::printf("trace: when sent, the server was asleep in %d of them (then woke after:) and busy in %d "
                    "(then began after:)\n",
                    asleep, busy);
        print("  woke after     ", wakeDelay);
        print("  began after    ", queued);
        std::printf("trace: the longest message the server handled while a busy one waited:");
        for (const auto& [code, count] : culpritCodes)
            std::printf(" %s %d times", code.constData(), count);
        std::printf("\n");
        print("  it took        ", culpritTook);
        print("  on the CPU     ", culpritCpu);
        slowMessages(requests);
        worst(requests);
        longest();
    }

private:
    struct Turn
    {
        qint64 began, posted, waited, busy;
        int handled;
    };
    struct Message
    {
        qint64 began, took, onCpu;
        QByteArray code;
    };

    const Message* messageFor(const TracedRequest& r) const
    {
        const auto it = m_messages.find(r.port);
        if (it == m_messages.end())
            return nullptr;
        for (const Message& m : it->second) {
            if (m.began >= r.sentNs && m.began <= r.answeredNs)
                return &m;
        }
        return nullptr;
    }

    // What the server's thread did between the send of the slowest request and its handling:
    // its turns (posted events, waits, busy time) and the messages it handled meanwhile.
    void worst(const std::vector<TracedRequest>& requests) const
    {
        const TracedRequest* slowest = nullptr;
        for (const TracedRequest& r : requests) {
            if (!slowest || r.answeredNs - r.sentNs > slowest->answeredNs - slowest->sentNs)
                slowest = &r;
        }
        const Message* m = slowest ? messageFor(*slowest) : nullptr;
        if (!m)
            return;
        qint64 posted = 0, waited = 0, busy = 0, handledTime = 0;
        int turns = 0, messages = 0, handled = 0;
        for (const Turn& t : m_turns) {
            if (t.began >= slowest->sentNs && t.began < m->began) {
                ++turns, posted += t.posted, waited += t.waited, busy += t.busy, handled += t.handled;
            }
        }
        for (const Message& other : m_allMessages) {
            if (other.began >= slowest->sentNs && other.began < m->began)
                ++messages, handledTime += other.took;
        }
        const qint64 arrivedFrom = slowest->sentNs - 50'000'000;
        int sentBefore = 0;
        for (const auto& [port, list] : m_messages) {
            for (const Message& other : list) {
                if (other.began >= arrivedFrom && other.began < slowest->sentNs)
                    ++sentBefore;
            }
        }
        std::printf("trace: the slowest request waited %.0f us for its handling; meanwhile the server's thread "
                    "turned %d times (posted events %.0f us, waiting %.0f us, busy %.0f us, %d sockets and timers) "
                    "and handled %d messages in %.0f us; in the 50 ms before its send it handled %d\n",
                    double(m->began - slowest->sentNs) / 1000.0, turns, double(posted) / 1000.0,
                    double(waited) / 1000.0, double(busy) / 1000.0, handled, messages, double(handledTime) / 1000.0,
                    sentBefore);
    }

    // The longest message whose handling began in [from, to).
    const Message* longestBetween(qint64 from, qint64 to) const
    {
        const Message* found = nullptr;
        for (const Message& m : m_allMessages) {
            if (m.began >= from && m.began < to && (!found || m.took > found->took))
                found = &m;
        }
        return found;
    }

    // How the server's handlers took their time over the requests' span, by code.
    void slowMessages(const std::vector<TracedRequest>& requests) const
    {
        if (requests.empty())
            return;
        qint64 from = requests.front().sentNs, to = requests.front().answeredNs;
        for (const TracedRequest& r : requests)
            from = std::min(from, r.sentNs), to = std::max(to, r.answeredNs);
        std::map<QByteArray, std::vector<double>> took, onCpu, slowOnCpu;
        for (const Message& m : m_allMessages) {
            if (m.began >= from && m.began < to) {
                took[m.code].push_back(double(m.took) / 1000.0);
                onCpu[m.code].push_back(double(m.onCpu) / 1000.0);
                if (m.took >= 1'000'000)
                    slowOnCpu[m.code].push_back(double(m.onCpu) / 1000.0);
            }
        }
        for (auto& [code, us] : took) {
            const auto slow = std::count_if(us.begin(), us.end(), [](double t) { return t >= 1000.0; });
            std::printf("trace: %s handled %zu times meanwhile, %td of them for 1 ms or more\n", code.constData(),
                        us.size(), slow);
            print("  took           ", us);
            print("  on the CPU     ", onCpu[code]);
            print("  on the CPU, of those of 1 ms or more", slowOnCpu[code]);
        }
    }

    const Turn* turnAt(qint64 ns) const
    {
        auto it = std::upper_bound(m_turns.begin(), m_turns.end(), ns,
                                   [](qint64 value, const Turn& t) { return value < t.began; });
        if (it == m_turns.begin())
            return nullptr;
        --it;
        return ns <= it->began + it->posted + it->waited + it->busy ? &*it : nullptr;
    }

    static void print(const char* what, std::vector<double> us)
    {
        if (us.empty()) {
            std::printf("%s: none\n", what);
            return;
        }
        std::sort(us.begin(), us.end());
        std::printf("%s: median %8.0f us   90%% %8.0f us   max %8.0f us\n", what, us[us.size() / 2],
                    us[us.size() * 9 / 10], us.back());
    }

    // The server thread's longest turns and messages over the whole trace.
    void longest() const
    {
        std::vector<Turn> turns = m_turns;
        std::sort(turns.begin(), turns.end(), [](const Turn& a, const Turn& b) { return a.busy > b.busy; });
        std::printf("trace: the server's longest turns (busy us, posted us, handled):");
        for (std::size_t i = 0; i < std::min<std::size_t>(5, turns.size()); ++i)
            std::printf(" %.0f/%.0f/%d", double(turns[i].busy) / 1000.0, double(turns[i].posted) / 1000.0,
                        turns[i].handled);
        std::vector<Message> messages = m_allMessages;
        std::sort(messages.begin(), messages.end(), [](const Message& a, const Message& b) { return a.took > b.took; });
        std::printf("\ntrace: its longest messages (us, code):");
        for (std::size_t i = 0; i < std::min<std::size_t>(5, messages.size()); ++i)
            std::printf(" %.0f/%s", double(messages[i].took) / 1000.0, messages[i].code.constData());
        std::printf("\n");
    }

    std::vector<Turn> m_turns;
    std::map<quint16, std::vector<Message>> m_messages;
    std::vector<Message> m_allMessages;
};
