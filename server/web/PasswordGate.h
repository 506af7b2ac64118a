#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace korvane::server {

// Decides whether a password given for a device page opens its full view. Passwords are
// compared in constant time (their SHA-256 digests, with libsodium's comparison), so the time
// taken tells nothing about how much of a guess was right. Each address gets at most
// `maxFailures` wrong passwords within kWindowMs, for whatever pages; after that its tries are
// refused unchecked until its oldest failure leaves the window, which makes guessing slow. The
// count is the address's, not the page's: a guesser locks out only itself, never the people who
// know a page's password. A device without a view password has no full view.
class PasswordGate
{
public:
    static constexpr qint64 kWindowMs = 60 * 1000;
    // Addresses remembered at most; beyond them, those without a failure in the window go.
    static constexpr qsizetype kMaxAddresses = 100000;

    enum class Verdict {
        Open,    // the right password
        Wrong,   // a wrong one (or the device has none), counted
        Limited, // too many wrong ones lately: not checked
    };

    // `nowMs`: a monotonic clock in milliseconds (tests move it by hand).
    PasswordGate(int maxFailures, std::function<qint64()> nowMs);

    // A try from `address` of `given` for a page whose password is `expected`.
    Verdict check(const QString& address, QByteArrayView given, QByteArrayView expected);

private:
    const int m_maxFailures;
    std::function<qint64()> m_nowMs;
    QHash<QString, QList<qint64>> m_failures; // address -> times of its recent wrong passwords
};

// Whether two byte strings are equal, in a time that does not depend on where they differ.
bool SamePassword(QByteArrayView a, QByteArrayView b);

} // namespace korvane::server
