/*
 * Serves the archive-history extension: sends the list, fetch and restore requests, and turns each
 * kind of answer into a signal carrying the device id back. installRoutes registers the handlers
 * on the dispatcher; each handler cuts its payload into a fixed number of leading fields, reads
 * the status and parses the body only when the status is ok. Server numbers are read strictly, so
 * a malformed field becomes 0 rather than a partial value.
 */
#include "archive/ArchiveHistory.h"

#include "base/Session.h"
#include "net/Dispatcher.h"
#include "net/Sender.h"
#include "text/SplitText.h"
#include "wire/Extensions.h"
#include "wire/MessageCodes.h"
#include "wire/Permissions.h"
#include "wire/Separators.h"

#include <climits>

namespace korvane {
namespace {

// The payload split at its first `count` field separators: the last part keeps the rest whole
// (an archive text holds the same separator).
QList<QByteArrayView> LeadingFields(QByteArrayView payload, int count)
{
    // With count 2 and "|" standing for the separator, "dev|ok|a|b" gives "dev", "ok" and "a|b";
    // with fewer separators the list is shorter, which each caller checks.
    QList<QByteArrayView> parts;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = payload.indexOf(separator::kField);
        if (at < 0)
            break;
        parts.append(payload.first(at));
        payload = payload.sliced(at + separator::kField.size());
    }
    parts.append(payload);
    return parts;
}

// A number the server wrote: decimal digits only; anything else, or too large, is 0.
qint64 PlainNumber(QByteArrayView text)
{
    // Nineteen digits could overflow qint64, so anything longer than 18 digits is refused as 0; 18
    // nines still fit.
    if (text.isEmpty() || text.size() > 18)
        return 0;
    qint64 n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

int NumberOf(QByteArrayView text)
{
    const qint64 n = PlainNumber(text);
    // A value that fits in 64 bits but not in int also becomes 0.
    return n <= INT_MAX ? int(n) : 0;
}

} // namespace

namespace history {

ArchiveHistory::Status ParseStatus(QByteArrayView text)
{
    // Any other text reads as Failed.
    if (text == "ok")
        return ArchiveHistory::Status::Ok;
    if (text == "refused")
        return ArchiveHistory::Status::Refused;
    if (text == "missing")
        return ArchiveHistory::Status::Missing;
    return ArchiveHistory::Status::Failed;
}

QList<ArchiveVersionEntry> ParseVersions(QByteArrayView lines)
{
    QList<ArchiveVersionEntry> versions;
    for (QByteArrayView line : SplitText(lines, separator::kLine)) {
        const QList<QByteArrayView> cells = SplitText(line, separator::kColumn);
        // A line with fewer than five cells is skipped; cells after the fifth are ignored.
        if (cells.size() < 5)
            continue;
        ArchiveVersionEntry entry;
        entry.number = NumberOf(cells[0]);
        entry.savedAt = QDateTime::fromString(QString::fromLatin1(cells[1]), Qt::ISODate);
        entry.savedBy = cells[2].toByteArray();
        entry.size = PlainNumber(cells[3]);
        entry.restoredFrom = NumberOf(cells[4]);
        // A number of 0, which includes an unreadable one, or an unreadable date leaves the line
        // out; size and restoredFrom may still be 0.
        if (entry.number > 0 && entry.savedAt.isValid())
            versions.append(entry);
    }
    return versions;
}

} // namespace history

ArchiveHistory::ArchiveHistory(const Session& session, Sender& sender, QObject* parent)
    : QObject(parent), m_session(session), m_sender(sender)
{}

void ArchiveHistory::installRoutes(Dispatcher& dispatcher)
{
    dispatcher.on(code::kHistoryList, [this](const Message& m) {
        const QList<QByteArrayView> f = LeadingFields(m.payload, 2);
        if (f.size() < 2)
            return;
        // The version lines are parsed only for an ok status; any other status carries an empty
        // list.
        const Status status = history::ParseStatus(f[1]);
        emit versionsArrived(f[0].toByteArray(), status,
                             status == Status::Ok && f.size() > 2 ? history::ParseVersions(f[2]) : QList<ArchiveVersionEntry>{});
    });
    dispatcher.on(code::kHistoryFetch, [this](const Message& m) {
        // Only three fields are cut because the archive text may hold the field separator; it
        // stays whole in f[3], and a non-ok answer carries an empty text.
        const QList<QByteArrayView> f = LeadingFields(m.payload, 3);
        if (f.size() < 3)
            return;
        const Status status = history::ParseStatus(f[2]);
        emit versionArrived(f[0].toByteArray(), NumberOf(f[1]), status,
                            status == Status::Ok && f.size() > 3 ? f[3].toByteArray() : QByteArray());
    });
    dispatcher.on(code::kHistoryRestore, [this](const Message& m) {
        const QList<QByteArrayView> f = LeadingFields(m.payload, 3);
        if (f.size() < 3)
            return;
        // A missing fourth field reports the new version number as 0.
        emit restoreDone(f[0].toByteArray(), NumberOf(f[1]), history::ParseStatus(f[2]),
                         f.size() > 3 ? NumberOf(f[3]) : 0);
    });
}

bool ArchiveHistory::available() const
{
    return m_session.serverExtensions().contains(extensions::kHistory);
}

bool ArchiveHistory::mayRestore() const
{
    const int level = m_session.user().permissionLevel;
    // A level of 0 or below, or the auditor level, may not restore.
    return level > 0 && level != kAuditorLevel;
}

void ArchiveHistory::requestVersions(const QByteArray& deviceId)
{
    m_sender.send(code::kHistoryList, deviceId);
}

void ArchiveHistory::requestVersion(const QByteArray& deviceId, int number)
{
    m_sender.send(code::kHistoryFetch, Joined({deviceId, QByteArray::number(number)}));
}

void ArchiveHistory::requestRestore(const QByteArray& deviceId, int number)
{
    m_sender.send(code::kHistoryRestore, Joined({deviceId, QByteArray::number(number)}));
}

} // namespace korvane
