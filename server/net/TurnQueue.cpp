#include "net/TurnQueue.h"

namespace korvane::server {

void TurnQueue::push(const QString& address, Job job)
{
    const std::lock_guard lock(m_mutex);
    Address& entry = m_addresses[address];
    if (entry.waiting.empty())
        m_turns.push_back(address);
    entry.waiting.push_back(std::move(job));
    ++entry.counted;
    ++m_count;
}

std::optional<std::pair<QString, TurnQueue::Job>> TurnQueue::takeNext()
{
    const std::lock_guard lock(m_mutex);
    if (m_turns.empty())
        return std::nullopt;
    QString address = std::move(m_turns.front());
    m_turns.pop_front();
    Address& entry = m_addresses[address];
    Job job = std::move(entry.waiting.front());
    entry.waiting.pop_front();
    if (!entry.waiting.empty())
        m_turns.push_back(address);
    return std::pair{std::move(address), std::move(job)};
}

void TurnQueue::finished(const QString& address)
{
    const std::lock_guard lock(m_mutex);
    const auto entry = m_addresses.find(address);
    if (entry == m_addresses.end())
        return;
    --m_count;
    if (--entry->counted == 0)
        m_addresses.erase(entry);
}

int TurnQueue::count() const
{
    const std::lock_guard lock(m_mutex);
    return m_count;
}

int TurnQueue::countFrom(const QString& address) const
{
    const std::lock_guard lock(m_mutex);
    const auto entry = m_addresses.constFind(address);
    return entry == m_addresses.cend() ? 0 : entry->counted;
}

} // namespace korvane::server
