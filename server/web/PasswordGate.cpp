/*
 * Throttles password tries per address: each address keeps the times of its wrong passwords in a
 * sliding window, and once their count reaches the limit, tries are refused unchecked.
 */
#include "web/PasswordGate.h"

#include <QCryptographicHash>

#include <sodium.h>

namespace korvane::server {

bool SamePassword(QByteArrayView a, QByteArrayView b)
{
    // Hashing gives two 32-byte values, so inputs of any length fit the fixed-size comparison.
    const QByteArray da = QCryptographicHash::hash(a, QCryptographicHash::Sha256);
    const QByteArray db = QCryptographicHash::hash(b, QCryptographicHash::Sha256);
    return crypto_verify_32(reinterpret_cast<const unsigned char*>(da.constData()),
                            reinterpret_cast<const unsigned char*>(db.constData()))
           == 0;
}

PasswordGate::PasswordGate(int maxFailures, std::function<qint64()> nowMs)
    : m_maxFailures(maxFailures), m_nowMs(std::move(nowMs))
{}

PasswordGate::Verdict PasswordGate::check(const QString& address, QByteArrayView given, QByteArrayView expected)
{
    const qint64 now = m_nowMs();
    const auto recent = [now](qint64 at) { return now - at < kWindowMs; };
    // Only a new address can grow the table, so stale entries go first; isEmpty is tested before
    // last() so an empty list is never read.
    if (m_failures.size() >= kMaxAddresses && !m_failures.contains(address)) {
        m_failures.removeIf(
            [&](const auto& entry) { return entry.value().isEmpty() || !recent(entry.value().last()); });
        if (m_failures.size() >= kMaxAddresses)
            m_failures.clear(); // starting afresh keeps the memory bounded
    }
    QList<qint64>& failures = m_failures[address];
    failures.removeIf([&](qint64 at) { return !recent(at); });
    if (failures.size() >= m_maxFailures)
        return Verdict::Limited;
    // A right password leaves earlier failures counted until they leave the window.
    if (!expected.isEmpty() && SamePassword(given, expected)) {
        if (failures.isEmpty())
            m_failures.remove(address);
        return Verdict::Open;
    }
    failures.append(now);
    return Verdict::Wrong;
}

} // namespace korvane::server
