#include "handlers/UpdateHandler.h"

#include "handlers/HandlerLog.h"
#include "handlers/ServerContext.h"
#include "net/Router.h"
#include "net/Session.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace korvane::server {

void UpdateHandler::install(Router& router)
{
    router.add(u"更新", Access::Anyone, [this](Session& s, QByteArrayView) { begin(s); });
    router.add(u"传送", Access::Anyone, [this](Session& s, QByteArrayView) { next(s); });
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
        session.send(u"更错");
        return;
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(file.get()) || !file->seek(0)) {
        session.send(u"更错");
        return;
    }
    qCInfo(lcHandlers) << session.peer() << "downloads the update" << path;
    update.digest = hash.result().toHex();
    const qint64 size = file->size();
    update.file = std::move(file);
    session.send(u"更新", QByteArray::number(size));
}

void UpdateHandler::next(Session& session)
{
    UpdateState& update = session.update();
    if (!update.file) {
        session.send(u"更错");
        return;
    }
    const QByteArray piece = update.file->read(m_context.options.pieceSize);
    if (piece.isEmpty()) {
        const bool complete = update.file->atEnd();
        const QByteArray digest = update.digest;
        update = UpdateState{};
        if (complete)
            session.send(u"更完", digest);
        else
            session.send(u"更错");
        return;
    }
    session.send(u"传送", piece);
}

} // namespace korvane::server
