#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>

#include <functional>

namespace korvane::server {

// Decides whether a password given for a device page opens its full view. Passwords are
// compared in constant time (their SHA-256 digests, with libsodium's comparison), so the time
// taken tells nothing about how much of a guess was right. Each page accepts at most
// kMaxFailures wrong passwords within kWindowMs; after that every try for that page is refused
// unchecked until the oldest failure leaves the window, which makes guessing a short password
// slow. A device without a view password has no full view.
class PasswordGate
{
public:
    static constexpr int kMaxFailures = 5;
    static constexpr qint64 kWindowMs = 60 * 1000;

    enum class Verdict {
        Open,    // the right password
        Wrong,   // a wrong one (or the device has none), counted
        Limited, // too many wrong ones lately: not checked
    };

    // `nowMs`: a monotonic clock in milliseconds (tests move it by hand).
    explicit PasswordGate(std::function<qint64()> nowMs);

    Verdict check(QByteArrayView page, QByteArrayView given, QByteArrayView expected);

private:
    std::function<qint64()> m_nowMs;
    QHash<QByteArray, QList<qint64>> m_failures; // page -> times of its recent wrong passwords
};

// Whether two byte strings are equal, in a time that does not depend on where they differ.
bool SamePassword(QByteArrayView a, QByteArrayView b);

} // namespace korvane::server
