/*
 * Decides which of a device's archive versions a RetentionRule removes, and applies that to every
 * device. VersionsToDrop makes two passes over the same list. The first picks, for each calendar
 * month in the time zone of the server's clock, the newest version saved before the cutoff. The
 * second lists every other pre-cutoff version except the one with the highest number, and versions
 * with an invalid time are never listed. PruneArchiveHistory builds stamps for each device that
 * ArchiveHistory reports with versions before the cutoff, then removes the chosen numbers for that
 * device.
 */
#include "store/VersionRetention.h"

#include "store/ArchiveHistory.h"
#include "store/StoreLog.h"

#include <QHash>
#include <QTimeZone>

#include <algorithm>

namespace korvane::server {

QList<int> VersionsToDrop(const QList<VersionStamp>& versions, const RetentionRule& rule, const QDateTime& now)
{
    if (versions.isEmpty())
        return {};
    const QDateTime cutoff = rule.cutoff(now);
    const QTimeZone zone = now.timeZone(); // months are those of the server's clock
    // The current archive is the one with the highest number, not the latest savedAt. It is kept
    // even when it is older than the cutoff.
    const auto newest =
        std::max_element(versions.begin(), versions.end(),
                         [](const VersionStamp& a, const VersionStamp& b) { return a.number < b.number; });
    // Of the versions older than the cutoff: the newest one of each month.
    QHash<int, const VersionStamp*> monthKeeper; // year * 12 + month - 1
    for (const VersionStamp& v : versions) {
        if (!v.savedAt.isValid() || v.savedAt >= cutoff)
            continue;
        const QDate local = v.savedAt.toTimeZone(zone).date();
        // Example: March 2024 is 2024 * 12 + 3 - 1 = 24290, so the same month in different years
        // never collides.
        const int month = local.year() * 12 + local.month() - 1;
        const VersionStamp*& keeper = monthKeeper[month];
        // Equal times go to the higher number, so the keeper does not depend on list order. The
        // stored pointers stay valid because versions is not changed.
        if (!keeper || v.savedAt > keeper->savedAt || (v.savedAt == keeper->savedAt && v.number > keeper->number))
            keeper = &v;
    }
    QList<int> drop;
    for (const VersionStamp& v : versions) {
        if (!v.savedAt.isValid() || v.savedAt >= cutoff || &v == &*newest)
            continue;
        const QDate local = v.savedAt.toTimeZone(zone).date();
        // Every version reaching this point has an entry for its month, and only that entry's
        // keeper survives.
        if (monthKeeper.value(local.year() * 12 + local.month() - 1) != &v)
            drop.append(v.number);
    }
    std::sort(drop.begin(), drop.end());
    return drop;
}

int PruneArchiveHistory(const Database& db, const RetentionRule& rule, const QDateTime& now)
{
    ArchiveHistory history(db);
    int dropped = 0;
    for (const qint64 deviceId : history.devicesWithVersionsBefore(rule.cutoff(now))) {
        QList<VersionStamp> stamps;
        for (const ArchiveVersion& v : history.versions(deviceId))
            stamps.append(VersionStamp{v.number, v.savedAt});
        const QList<int> drop = VersionsToDrop(stamps, rule, now);
        if (drop.isEmpty())
            continue;
        // A device whose removal fails is logged and skipped, and its versions are not counted in
        // dropped.
        if (!history.remove(deviceId, drop)) {
            qCWarning(lcStore) << "cannot drop old versions of device" << deviceId;
            continue;
        }
        dropped += int(drop.size());
    }
    return dropped;
}

} // namespace korvane::server
