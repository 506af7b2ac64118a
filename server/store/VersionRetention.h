#pragma once

#include <QDateTime>
#include <QList>

namespace korvane::server {

class Database;

// How long every version of an archive is kept: all versions saved within `keepAllDays` of now,
// and of the older ones the newest of each calendar month (in the time zone of the server's
// clock). The
// newest version of a device, its current archive, is always kept.
struct RetentionRule
{
    static constexpr int kDefaultKeepAllDays = 90;
    int keepAllDays = kDefaultKeepAllDays;

    // Versions saved before this time are thinned out to one a month.
    QDateTime cutoff(const QDateTime& now) const { return now.addDays(-keepAllDays); }
};

struct VersionStamp
{
    int number = 0;
    QDateTime savedAt;
};

// The numbers of the versions the rule drops, of one device's versions in any order.
QList<int> VersionsToDrop(const QList<VersionStamp>& versions, const RetentionRule& rule, const QDateTime& now);

// Drops what the rule drops of every device's versions, one device per transaction so that a
// save waits for one device at most. Returns how many versions were dropped.
int PruneArchiveHistory(const Database& db, const RetentionRule& rule, const QDateTime& now);

} // namespace korvane::server
