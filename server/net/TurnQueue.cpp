/*
 * Keeps jobs in two lanes under one mutex, the ahead lane served first; each lane gives one job
 * per address per round, and an address's count rises on push and falls only on finished, after
 * its job has run.
 */
#include "net/TurnQueue.h"

namespace korvane::server {

void TurnQueue::push(const QString& address, Job job, bool ahead)
{
    const std::lock_guard lock(m_mutex);
    Lane& lane = m_lanes[ahead ? 0 : 1];
    std::deque<Job>& waiting = lane.waiting[address];
    // Only an address with nothing waiting joins the turns, so jobs pushed as A1, A2, B1 are taken
    // as A1, B1, A2.
    if (waiting.empty())
        lane.turns.push_back(address);
    waiting.push_back(std::move(job));
    ++m_counted[address];
    ++m_count;
}

std::optional<std::pair<QString, TurnQueue::Job>> TurnQueue::takeNext()
{
    const std::lock_guard lock(m_mutex);
    for (Lane& lane : m_lanes) {
        if (lane.turns.empty())
            continue;
        QString address = std::move(lane.turns.front());
        lane.turns.pop_front();
        const auto waiting = lane.waiting.find(address);
        Job job = std::move(waiting->front());
        waiting->pop_front();
        // An emptied address is erased, so the next push for it adds a turn again.
        if (waiting->empty())
            lane.waiting.erase(waiting);
        else
            lane.turns.push_back(address);
        return std::pair{std::move(address), std::move(job)};
    }
    return std::nullopt;
}

void TurnQueue::finished(const QString& address)
{
    const std::lock_guard lock(m_mutex);
    const auto entry = m_counted.find(address);
    if (entry == m_counted.end())
        return;
    --m_count;
    if (--*entry == 0)
        m_counted.erase(entry);
}

int TurnQueue::count() const
{
    const std::lock_guard lock(m_mutex);
    return m_count;
}

int TurnQueue::countFrom(const QString& address) const
{
    const std::lock_guard lock(m_mutex);
    return m_counted.value(address);
}

} // namespace korvane::server
