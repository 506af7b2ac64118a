/*
 * Serves the client's self-update file in pieces. begin opens the newest file of the updates
 * folder, digests it and announces its size; each piece request reads the next pieceSize bytes,
 * and an empty read ends the download with the digest or an error. The open file, digest, bytes
 * sent and start time live in the session's UpdateState, which begin resets. Before a login,
 * downloads are limited in number and each piece is delayed to hold the configured rate. The
 * digest of the last file is kept across sessions while its path, size and modification time
 * match.
 */
#include "handlers/UpdateHandler.h"

#include "handlers/HandlerLog.h"
#include "handlers/ServerContext.h"
#include "net/Router.h"
#include "net/Session.h"
#include "net/SessionRegistry.h"
#include "wire/MessageCodes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace korvane::server {

void UpdateHandler::install(Router& router)
{
    router.add(code::kUpdate, Access::Anyone, [this](Session& s, QByteArrayView) { begin(s); });
    router.add(code::kUpdatePiece, Access::Anyone, [this](Session& s, QByteArrayView) { next(s); });
}

QString UpdateHandler::NewestFile(const QString& dir)
{
    if (dir.isEmpty())
        return {};
    // QDir::Time sorts newest first, so the first entry is the newest; an empty dir returns early
    // instead of listing the current directory.
    const QFileInfoList files =
        QDir(dir).entryInfoList(QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

int UpdateHandler::downloadsBeforeLogin() const
{
    int downloads = 0;
    for (const Session* session : m_context.sessions.all()) {
        if (!session->user() && session->updateOpen())
            ++downloads;
    }
    return downloads;
}

void UpdateHandler::begin(Session& session)
{
    UpdateState& update = session.update();
    // Resetting first drops any download this session already had open, so a repeated request
    // starts over.
    update = UpdateState{};
    // Anyone may download the update before logging in, so those downloads are bounded in
    // number (and paced, see next()): they cannot take the server's bandwidth from the logins.
    if (!session.user() && downloadsBeforeLogin() >= m_context.options.maxUpdatesBeforeLogin) {
        qCInfo(lcHandlers) << session.peer() << "update refused:" << m_context.options.maxUpdatesBeforeLogin
                           << "downloads before login already";
        session.notice(NoticeIcon::Warning, u"下载更新的连接过多,请稍后再试");
        session.send(code::kUpdateError);
        return;
    }
    const QString path = NewestFile(m_context.options.updatesDir);
    auto file = std::make_unique<QFile>(path);
    if (path.isEmpty() || !file->open(QIODevice::ReadOnly)) {
        session.send(code::kUpdateError);
        return;
    }
    // The digest is taken before the size is announced, so a file that cannot be read gets an
    // error instead of a download.
    if (!digestOf(*file, &update.digest)) {
        session.send(code::kUpdateError);
        return;
    }
    qCInfo(lcHandlers) << session.peer() << "downloads the update" << path;
    const qint64 size = file->size();
    update.file = std::move(file);
    update.started.start();
    session.send(code::kUpdate, QByteArray::number(size));
}

bool UpdateHandler::digestOf(QFile& file, QByteArray* digest)
{
    const QFileInfo info(file);
    const QString path = info.absoluteFilePath();
    const qint64 size = file.size();
    const QDateTime modified = info.lastModified();
    // A file whose modification time is invalid is digested again at every request.
    if (m_known.path == path && m_known.size == size && m_known.modified == modified && modified.isValid()) {
        *digest = m_known.digest;
        return true;
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    // The hash reads to the end; without the seek back, the first piece read would be empty and
    // the download would end at once with no pieces.
    if (!hash.addData(&file) || !file.seek(0))
        return false;
    *digest = hash.result().toHex();
    m_known = KnownDigest{path, size, modified, *digest};
    return true;
}

void UpdateHandler::next(Session& session)
{
    UpdateState& update = session.update();
    if (!update.file) {
        session.send(code::kUpdateError);
        return;
    }
    // Before login, a piece goes no sooner than the pace allows: the session waits (its
    // further messages with it) until then.
    if (!session.user()) {
        const qint64 bytesPerSecond = qint64(m_context.options.updateKibPerSecondBeforeLogin) * 1024;
        // At 100 KiB per second (102400 bytes), after 204800 bytes sent the next piece is due at
        // 2000 ms; with 1500 ms elapsed, dueMs is 500 and the session waits that long. The first
        // piece, with nothing sent, goes at once.
        const qint64 dueMs = update.sent * 1000 / bytesPerSecond - update.started.elapsed();
        if (dueMs > 0) {
            session.pause();
            // The timer has the session as its context, so it does not fire after the session is
            // gone; a session already closing is not sent to and stays paused.
            QTimer::singleShot(dueMs, &session, [this, target = QPointer<Session>(&session)] {
                if (!target || target->closing())
                    return;
                sendNext(*target);
                target->resume();
            });
            return;
        }
    }
    sendNext(session);
}

void UpdateHandler::sendNext(Session& session)
{
    UpdateState& update = session.update();
    if (!update.file) {
        session.send(code::kUpdateError);
        return;
    }
    const QByteArray piece = update.file->read(m_context.options.pieceSize);
    // An empty read at the end of the file completes the download and sends the digest; before the
    // end it is a read failure. Either way the state is reset, which releases the file, so a
    // further piece request gets an error.
    if (piece.isEmpty()) {
        const bool complete = update.file->atEnd();
        const QByteArray digest = update.digest;
        update = UpdateState{};
        if (complete)
            session.send(code::kUpdateDone, digest);
        else
            session.send(code::kUpdateError);
        return;
    }
    // The running count that next() uses to pace downloads before login.
    update.sent += piece.size();
    session.send(code::kUpdatePiece, piece);
}

} // namespace korvane::server
