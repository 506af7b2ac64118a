#include "web/PasswordGate.h"

#include <QCryptographicHash>

#include <sodium.h>

namespace korvane::server {

bool SamePassword(QByteArrayView a, QByteArrayView b)
{
    const QByteArray da = QCryptographicHash::hash(a, QCryptographicHash::Sha256);
    const QByteArray db = QCryptographicHash::hash(b, QCryptographicHash::Sha256);
    return crypto_verify_32(reinterpret_cast<const unsigned char*>(da.constData()),
                            reinterpret_cast<const unsigned char*>(db.constData()))
           == 0;
}

PasswordGate::PasswordGate(std::function<qint64()> nowMs) : m_nowMs(std::move(nowMs)) {}

PasswordGate::Verdict PasswordGate::check(QByteArrayView page, QByteArrayView given, QByteArrayView expected)
{
    const qint64 now = m_nowMs();
    const QByteArray key = page.toByteArray();
    QList<qint64>& failures = m_failures[key];
    failures.removeIf([now](qint64 at) { return now - at >= kWindowMs; });
    if (failures.size() >= kMaxFailures)
        return Verdict::Limited;
    if (!expected.isEmpty() && SamePassword(given, expected)) {
        if (failures.isEmpty())
            m_failures.remove(key);
        return Verdict::Open;
    }
    failures.append(now);
    return Verdict::Wrong;
}

} // namespace korvane::server
