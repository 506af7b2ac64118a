#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>

namespace korvane::server {

// Failed logins counted per account and per address, so that guessing spread over many
// connections is slowed as much as guessing on one. After `freeFailures` failures of an
// account (or from an address), each further attempt is refused without a password check
// until a back-off has passed: 1 s after the first failure beyond the free ones, doubling with
// each further failure up to `maxSeconds`. A successful login clears its account and address.
//
// An address that has logged in to an account before is not held back by that account's
// failures, only by its own: so whoever knows an account's name cannot lock its owner out by
// failing from elsewhere.
class LoginThrottle
{
public:
    // `forgetAfterQuietSeconds`: a record with no failure for that long is forgotten (0: kept
    // until a success clears it).
    LoginThrottle(int freeFailures, int maxSeconds, int forgetAfterQuietSeconds = 0);

    // Seconds (rounded up) before `name` may try again from `address`; 0 when it may try now.
    int waitSeconds(QByteArrayView name, const QString& address) const;
    // The same for what is counted per address only (registrations).
    int addressWaitSeconds(const QString& address) const;
    // Whether `address` has logged in to `name` before (while this server runs).
    bool known(QByteArrayView name, const QString& address) const;

    void failed(QByteArrayView name, const QString& address);
    // An attempt counted against its address only.
    void addressFailed(const QString& address);
    void succeeded(QByteArrayView name, const QString& address);

private:
    struct Record
    {
        int failures = 0;
        qint64 untilMs = 0; // no attempt before this
        qint64 lastMs = 0;  // the last failure
    };
    template <typename Key>
    void fail(QHash<Key, Record>& records, const Key& key);
    template <typename Key>
    qint64 remainingMs(const QHash<Key, Record>& records, const Key& key) const;
    template <typename Key>
    void forgetExpired(QHash<Key, Record>& records);
    static QString pairKey(QByteArrayView name, const QString& address);

    const int m_freeFailures;
    const qint64 m_maxMs;
    const qint64 m_forgetAfterMs;
    QElapsedTimer m_clock;
    QHash<QByteArray, Record> m_accounts;
    QHash<QString, Record> m_addresses;
    QSet<QString> m_knownPairs; // "address name" of the logins that succeeded
};

} // namespace korvane::server
