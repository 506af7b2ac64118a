#include "handlers/LoginThrottle.h"

#include <algorithm>

namespace korvane::server {
namespace {

// Records kept at most; beyond them, those whose back-off has passed are forgotten (guessing
// under ever new names must not grow the server without bound).
constexpr qsizetype kMaxRecords = 100000;

} // namespace

LoginThrottle::LoginThrottle(int freeFailures, int maxSeconds, int forgetAfterQuietSeconds)
    : m_freeFailures(std::max(1, freeFailures)),
      m_maxMs(qint64(std::max(1, maxSeconds)) * 1000),
      m_forgetAfterMs(qint64(std::max(0, forgetAfterQuietSeconds)) * 1000)
{
    m_clock.start();
}

QString LoginThrottle::pairKey(QByteArrayView name, const QString& address)
{
    return address + u' ' + QString::fromLatin1(name.toByteArray().toHex());
}

int LoginThrottle::waitSeconds(QByteArrayView name, const QString& address) const
{
    const qint64 account = known(name, address) ? 0 : remainingMs(m_accounts, name.toByteArray());
    const qint64 ms = std::max(account, remainingMs(m_addresses, address));
    return int((ms + 999) / 1000);
}

int LoginThrottle::addressWaitSeconds(const QString& address) const
{
    return int((remainingMs(m_addresses, address) + 999) / 1000);
}

bool LoginThrottle::known(QByteArrayView name, const QString& address) const
{
    return m_knownPairs.contains(pairKey(name, address));
}

void LoginThrottle::failed(QByteArrayView name, const QString& address)
{
    fail(m_accounts, name.toByteArray());
    fail(m_addresses, address);
}

void LoginThrottle::addressFailed(const QString& address)
{
    fail(m_addresses, address);
}

void LoginThrottle::succeeded(QByteArrayView name, const QString& address)
{
    m_accounts.remove(name.toByteArray());
    m_addresses.remove(address);
    // Bounded like the failure records; forgetting them all only brings back the plain rule.
    if (m_knownPairs.size() >= kMaxRecords)
        m_knownPairs.clear();
    m_knownPairs.insert(pairKey(name, address));
}

template <typename Key>
void LoginThrottle::fail(QHash<Key, Record>& records, const Key& key)
{
    if (records.size() >= kMaxRecords)
        forgetExpired(records);
    const qint64 now = m_clock.elapsed();
    Record& record = records[key];
    if (m_forgetAfterMs > 0 && record.failures > 0 && now - record.lastMs >= m_forgetAfterMs)
        record = Record{};
    record.lastMs = now;
    ++record.failures;
    const int beyond = record.failures - m_freeFailures;
    if (beyond <= 0)
        return;
    const qint64 backOff = beyond > 30 ? m_maxMs : std::min(m_maxMs, qint64(1000) << (beyond - 1));
    record.untilMs = now + backOff;
}

template <typename Key>
qint64 LoginThrottle::remainingMs(const QHash<Key, Record>& records, const Key& key) const
{
    const auto it = records.constFind(key);
    return it == records.cend() ? 0 : std::max<qint64>(0, it->untilMs - m_clock.elapsed());
}

template <typename Key>
void LoginThrottle::forgetExpired(QHash<Key, Record>& records)
{
    const qint64 now = m_clock.elapsed();
    records.removeIf([now](const auto& entry) { return entry.value().untilMs <= now; });
    // Still full: every one is in a back-off. Starting afresh keeps the memory bounded; filling
    // it again takes hundreds of thousands of password checks.
    if (records.size() >= kMaxRecords)
        records.clear();
}

} // namespace korvane::server
