/*
 * Serves the history extension: listing a device's archive versions, sending one, and restoring
 * one as a new version. Every request first passes BrowsableDevice, and a restore also passes
 * MayChangeArchive, answering "refused" with the raw id and number echoed back. The list is read
 * from the database where the request arrives, while fetch and restore run on the store worker
 * through storeWork.run and answer from its completion callback with the session.
 */
#include "handlers/HistoryHandler.h"

#include "handlers/DeviceAccess.h"
#include "handlers/HandlerLog.h"
#include "handlers/ServerContext.h"
#include "handlers/StoreWork.h"
#include "net/Payload.h"
#include "net/Router.h"
#include "net/Session.h"
#include "store/ArchiveHistory.h"
#include "store/Database.h"

#include <climits>
#include "wire/MessageCodes.h"
#include "wire/Separators.h"

namespace korvane::server {
namespace {

// The status words: refused before any store access, missing when a fetch finds nothing, failed
// when a restore does not happen.
constexpr QByteArrayView kOk = "ok";
constexpr QByteArrayView kRefused = "refused";
constexpr QByteArrayView kMissing = "missing";
constexpr QByteArrayView kFailed = "failed";

// A text field of a version line: no tab or line end may end it early.
QByteArray LineField(QByteArray text)
{
    // Replaces rather than removes, so a name like "a\tb" becomes "a b" and the line keeps exactly
    // its five tab-separated columns.
    for (char& c : text) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    }
    return text;
}

} // namespace

void HistoryHandler::install(Router& router)
{
    if (!m_context.options.extensions)
        return;
    router.add(code::kHistoryList, Access::LoggedIn, [this](Session& s, QByteArrayView p) { list(s, p); });
    router.add(code::kHistoryFetch, Access::LoggedIn, [this](Session& s, QByteArrayView p) { fetch(s, p); });
    router.add(code::kHistoryRestore, Access::LoggedIn, [this](Session& s, QByteArrayView p) { restore(s, p); });
}

// "历表": deviceId. Answer: deviceId [&0&] status [&0&] one line a version, oldest first:
// number \t saved at (UTC, ISO) \t saved by \t bytes \t the version it restored (0: none).
void HistoryHandler::list(Session& session, QByteArrayView payload)
{
    // The raw id text is echoed, not the parsed value, so the client can match the answer even
    // when the id does not name a device.
    const QByteArray id = Fields(payload, kFieldSeparator).value(0);
    const auto device = BrowsableDevice(m_context, session, PlainId(id));
    if (!device) {
        session.send(code::kHistoryList, Joined({id, kRefused}));
        return;
    }
    QByteArray lines;
    for (const ArchiveVersion& v : ArchiveHistory(m_context.db).versions(device->id)) {
        // Lines are joined with CRLF and none follows the last, so a device without versions
        // answers with an empty third field.
        if (!lines.isEmpty())
            lines += "\r\n";
        // The time is converted to UTC before formatting, so the ISO text carries a Z suffix
        // whatever the server's zone.
        lines += QByteArray::number(v.number) + '\t' + v.savedAt.toUTC().toString(Qt::ISODate).toLatin1() + '\t'
                 + LineField(v.savedBy) + '\t' + QByteArray::number(v.size) + '\t' + QByteArray::number(v.restoredFrom);
    }
    session.send(code::kHistoryList, Joined({id, kOk, lines}));
}

// "历取": deviceId [&0&] number. Answer: deviceId [&0&] number [&0&] status [&0&] the version's
// archive text (the rest of the payload, separators and all).
void HistoryHandler::fetch(Session& session, QByteArrayView payload)
{
    const QList<QByteArray> fields = Fields(payload, kFieldSeparator);
    const QByteArray id = fields.value(0);
    const QByteArray number = fields.value(1);
    const auto device = BrowsableDevice(m_context, session, PlainId(id));
    if (!device) {
        session.send(code::kHistoryFetch, Joined({id, number, kRefused}));
        return;
    }
    // Parsed here but range-checked on the worker, where a number outside 1 to INT_MAX becomes
    // nullopt and is answered "missing", like an absent version.
    const qint64 version = PlainId(number);
    // The work captures only the device id and version, so it touches nothing but the database;
    // the session is used only in the reply callback.
    m_context.storeWork.run<std::optional<QByteArray>>(
        session,
        [deviceId = device->id, version](const Database& db) {
            return version > 0 && version <= INT_MAX ? ArchiveHistory(db).content(deviceId, int(version))
                                                     : std::nullopt;
        },
        [id, number](Session& s, std::optional<QByteArray> content) {
            if (!content) {
                s.notice(NoticeIcon::Stop, u"该档案版本不存在或已损坏");
                s.send(code::kHistoryFetch, Joined({id, number, kMissing}));
                return;
            }
            // The content goes last, so separators inside the archive text cannot shift the fields
            // before it.
            s.send(code::kHistoryFetch, Joined({id, number, kOk, *content}));
        });
}

// "历复": deviceId [&0&] number. Answer: deviceId [&0&] number [&0&] status [&0&] the number of
// the new version that holds the restored archive.
void HistoryHandler::restore(Session& session, QByteArrayView payload)
{
    const QList<QByteArray> fields = Fields(payload, kFieldSeparator);
    const QByteArray id = fields.value(0);
    const QByteArray number = fields.value(1);
    const auto device = BrowsableDevice(m_context, session, PlainId(id));
    // Both checks share one "refused" answer; the notice each of them sends tells the user which
    // rule failed.
    if (!device || !MayChangeArchive(session, *device)) {
        session.send(code::kHistoryRestore, Joined({id, number, kRefused}));
        return;
    }
    const qint64 version = PlainId(number);
    m_context.storeWork.run<std::optional<int>>(
        session,
        [deviceId = device->id, version, user = session.user()->name,
         clockFile = m_context.options.clockFile](const Database& db) -> std::optional<int> {
            // Same range check as a fetch; an out-of-range number here answers "failed" and
            // changes nothing.
            if (version <= 0 || version > INT_MAX)
                return std::nullopt;
            return DeviceStore(db, ServerClock(clockFile)).restoreVersion(deviceId, int(version), user);
        },
        [id, number](Session& s, std::optional<int> restored) {
            if (!restored) {
                s.notice(NoticeIcon::Stop, u"档案版本未能恢复,档案没有改变");
                s.send(code::kHistoryRestore, Joined({id, number, kFailed}));
                return;
            }
            qCInfo(lcHandlers) << s.peer() << "restored version" << number << "of device" << id << "as" << *restored;
            s.send(code::kHistoryRestore, Joined({id, number, kOk, QByteArray::number(*restored)}));
        });
}

} // namespace korvane::server
