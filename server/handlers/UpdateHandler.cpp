#include "handlers/UpdateHandler.h"

#include "handlers/HandlerLog.h"
#include "handlers/ServerContext.h"
#include "net/Router.h"
#include "net/Session.h"
#include "wire/MessageCodes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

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
    const QFileInfoList files =
        QDir(dir).entryInfoList(QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

void UpdateHandler::begin(Session& session)
{
    UpdateState& update = session.update();
    update = UpdateState{};
    const QString path = NewestFile(m_context.options.updatesDir);
    auto file = std::make_unique<QFile>(path);
    if (path.isEmpty() || !file->open(QIODevice::ReadOnly)) {
        session.send(code::kUpdateError);
        return;
    }
    if (!digestOf(*file, &update.digest)) {
        session.send(code::kUpdateError);
        return;
    }
    qCInfo(lcHandlers) << session.peer() << "downloads the update" << path;
    const qint64 size = file->size();
    update.file = std::move(file);
    session.send(code::kUpdate, QByteArray::number(size));
}

bool UpdateHandler::digestOf(QFile& file, QByteArray* digest)
{
    const QFileInfo info(file);
    const QString path = info.absoluteFilePath();
    const qint64 size = file.size();
    const QDateTime modified = info.lastModified();
    if (m_known.path == path && m_known.size == size && m_known.modified == modified && modified.isValid()) {
        *digest = m_known.digest;
        return true;
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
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
    const QByteArray piece = update.file->read(m_context.options.pieceSize);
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
    session.send(code::kUpdatePiece, piece);
}

} // namespace korvane::server
