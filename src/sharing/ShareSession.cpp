#include "sharing/ShareSession.h"

#include "base/ConfigFile.h"
#include "base/Records.h"
#include "net/Dispatcher.h"
#include "net/Sender.h"
#include "sharing/ChunkPump.h"
#include "sharing/SharePayloads.h"
#include "text/Gbk.h"
#include "text/PayloadText.h"
#include "wire/MessageCodes.h"

#include <QFile>
#include <QFileInfo>

namespace korvane {

ShareSession::ShareSession(Records& records, ConfigFile& config, Dispatcher& dispatcher, Sender& sender,
                           QObject* parent)
    : QObject(parent), m_records(records), m_config(config), m_sender(sender)
{
    dispatcher.on(code::kSharePiece, [this](const Message&) { pump(); });
    dispatcher.on(code::kShareDone, [this](const Message& m) {
        if (m_open)
            onUploadResult(PayloadText(m.payload).toByteArray());
    });
    dispatcher.on(code::kShareUsers, [this](const Message& m) {
        if (m_open)
            emit usersArrived(ParseShareUsers(PayloadText(m.payload)));
    });
    dispatcher.on(code::kShareMessage, [this](const Message& m) {
        if (m_open)
            emit messageAnswered(PayloadText(m.payload).toByteArray());
    });
}

int ShareSession::open()
{
    m_open = true;
    return ++m_opening;
}

void ShareSession::close(int opening)
{
    if (opening == m_opening)
        m_open = false;
}

void ShareSession::takeHandedFile()
{
    const QString path = gbk::decode(m_config.read(config::kHandedFile));
    m_config.write(config::kHandedFile, "");
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.fileName().isEmpty())
        return;

    ShareUpload& upload = m_records.shareUpload;
    upload.closeFile();
    auto file = std::make_unique<QFile>(path);
    const bool opened = file->open(QIODevice::ReadOnly);
    if (opened)
        upload.file = std::move(file);
    upload.path = path;
    m_sent = 0;
    m_size = opened ? upload.file->size() : 0;
    emit fileHanded(path, opened);
    if (opened)
        m_sender.send(code::kShareBegin, ShareBeginPayload(m_records.user.userName, gbk::encode(info.fileName())));
}

void ShareSession::pump()
{
    ShareUpload& upload = m_records.shareUpload;
    const QByteArray userName = m_records.user.userName;
    const QByteArray path = gbk::encode(upload.path);
    const PullAnswer answer =
        AnswerUploadPull({upload.file, upload.path, code::kSharePiece, code::kShareDone,
                          [&](const QByteArray& digest) { return ShareDonePayload(userName, digest, path); }},
                         m_sender);
    if (answer == PullAnswer::Piece) {
        m_sent = upload.file->pos();
        emit progress(m_sent, m_size);
    } else if (answer == PullAnswer::End) {
        upload.path.clear();
    }
}

void ShareSession::onUploadResult(const QByteArray& payload)
{
    const std::optional<QByteArray> fileId = ParseShareResult(payload);
    if (!fileId)
        return;
    emit uploadSucceeded(*fileId);
    m_sender.send(code::kShareUsers, {});
}

void ShareSession::sendMessage(const QByteArray& recipients, const QByteArray& content, const QByteArray& fileId)
{
    const CurrentUser& user = m_records.user;
    m_sender.send(code::kShareMessage, ShareMessagePayload(user.userName, recipients, content, fileId, user.nickname));
}

} // namespace korvane
