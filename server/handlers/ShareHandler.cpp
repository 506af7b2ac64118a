/*
 * Handles file sharing and share messages for logged-in sessions. An upload runs as begin, pieces
 * and done on the session's UploadState. beginUpload opens an UploadBuffer, chunk appends to it,
 * and each accepted step asks the client for a piece. endUpload checks the digest, then hands the
 * buffer to the store-work thread, whose result is sent back to the session. message() checks,
 * stores and shows a message to the online recipients, then announces its id on the database
 * change feed; deliverAnnounced() turns such an announcement into the same notices for this
 * server's sessions.
 */
#include "handlers/ShareHandler.h"

#include "handlers/HandlerLog.h"
#include "handlers/ServerContext.h"
#include "handlers/StoreWork.h"
#include "net/Payload.h"
#include "net/Router.h"
#include "net/Session.h"
#include "net/SessionRegistry.h"
#include "store/ChangeFeed.h"
#include "store/Database.h"
#include "text/DigestText.h"
#include "text/Gbk.h"
#include "text/SplitText.h"
#include "text/Trim.h"
#include "wire/MessageCodes.h"
#include "wire/Separators.h"

#include <QSet>

namespace korvane::server {
namespace {

// The file name of a path: the text after its last "\" or "/", stepping over GBK characters
// (a "\" byte can be the second byte of a double-byte character).
QByteArray baseName(QByteArrayView path)
{
    // Example: "C:\dir\a.txt" gives "a.txt"; a path that ends in a separator gives an empty name,
    // which beginUpload refuses.
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < path.size()) {
        const int length = gbk::charLength(path.data() + i, path.size() - i);
        // Only single-byte characters count as separators, so a "\" that is the second byte of a
        // double-byte character stays in the name.
        if (length == 1 && (path[i] == '\\' || path[i] == '/'))
            start = i + 1;
        i += length;
    }
    return path.sliced(start).toByteArray();
}

bool hasControl(QByteArrayView text)
{
    for (const char c : text) {
        // Any byte below 0x20 counts, including tab and line ends.
        if (static_cast<unsigned char>(c) < 0x20)
            return true;
    }
    return false;
}

} // namespace

void ShareHandler::install(Router& router)
{
    // chunk and endUpload do nothing unless beginUpload left the session's upload active.
    router.add(code::kShareBegin, Access::LoggedIn, [this](Session& s, QByteArrayView p) { beginUpload(s, p); });
    router.add(code::kSharePiece, Access::LoggedIn, [this](Session& s, QByteArrayView p) { chunk(s, p); });
    router.add(code::kShareDone, Access::LoggedIn, [this](Session& s, QByteArrayView p) { endUpload(s, p); });
    router.add(code::kShareUsers, Access::LoggedIn,
               [this](Session& s, QByteArrayView) { users(s, code::kShareUsers); });
    // Both list requests share users(), and each reply carries the code of its own request.
    router.add(code::kPlanUsers, Access::LoggedIn, [this](Session& s, QByteArrayView) { users(s, code::kPlanUsers); });
    router.add(code::kShareMessage, Access::LoggedIn, [this](Session& s, QByteArrayView p) { message(s, p); });
}

// The user names go only to accounts with a level: a self-registered account waiting for one
// learns nothing of who else has an account.
void ShareHandler::users(Session& session, QByteArrayView replyCode) const
{
    if (session.user()->level <= 0) {
        session.notice(NoticeIcon::Stop, u"账号尚未分配权限,不能查看用户列表");
        return;
    }
    session.send(replyCode, userList());
}

QByteArray ShareHandler::userList() const
{
    // "@all" heads the list ahead of the stored names, as the recipient text that message() treats
    // as everyone.
    QList<QByteArray> names{"@all"};
    names.append(m_context.users.names());
    return Join(names, kFieldSeparator);
}

// "一备": userName [&0&] fileName.
void ShareHandler::beginUpload(Session& session, QByteArrayView payload)
{
    UploadState& upload = session.shareUpload();
    // Any upload in progress is dropped first, so a refused begin also ends the earlier upload.
    upload.reset();
    if (session.user()->level <= 0) {
        session.notice(NoticeIcon::Stop, u"账号尚未分配权限,不能分享文件,请联系管理员");
        return;
    }
    const QList<QByteArray> fields = Fields(payload, kFieldSeparator);
    // Only the file name in the second field is kept; the rest of the path is not used.
    const QByteArray name = baseName(fields.value(1));
    // A name must be 1 to 255 bytes with no control bytes.
    if (name.isEmpty() || name.size() > 255 || hasControl(name)) {
        session.notice(NoticeIcon::Stop, u"文件名不可用,未上传");
        return;
    }
    upload.received = std::make_unique<UploadBuffer>();
    if (!upload.received->open(m_context.uploadFolder)) {
        upload.reset();
        session.notice(NoticeIcon::Stop, u"服务器保存文件失败,请稍后再试");
        return;
    }
    // The upload becomes active only once the buffer is open, so chunk and endUpload always find a
    // buffer.
    upload.active = true;
    upload.fileName = name;
    // A bare piece message asks the client for the first piece; every accepted piece is answered
    // the same way.
    session.send(code::kSharePiece);
}

void ShareHandler::chunk(Session& session, QByteArrayView payload)
{
    UploadState& upload = session.shareUpload();
    if (!upload.active)
        return;
    // The size is checked before the append, so nothing beyond the limit is written.
    if (upload.received->size() + payload.size() > kMaxSharedFileBytes) {
        // Resetting ends the upload, so the pieces that follow are ignored.
        upload.reset();
        session.notice(NoticeIcon::Stop, u"分享文件超过64MB,未上传");
        session.send(code::kShareDone, Joined({gbk::encode(u"失败"), gbk::encode(u"文件过大")}));
        return;
    }
    if (!upload.received->append(payload)) {
        upload.reset();
        session.notice(NoticeIcon::Stop, u"服务器保存文件失败,请稍后再试");
        session.send(code::kShareDone, Joined({gbk::encode(u"失败"), gbk::encode(u"保存失败")}));
        return;
    }
    session.send(code::kSharePiece);
}

// "一完": userName [&0&] digest [&0&] full path. The answer carries the file's identifier.
void ShareHandler::endUpload(Session& session, QByteArrayView payload)
{
    UploadState& upload = session.shareUpload();
    if (!upload.active)
        return;
    // The digest is taken while the buffer is still in the upload state.
    const QByteArray digest = upload.received->digestText();
    // Read back and stored by the database thread: the content is in memory only while it is
    // written.
    std::shared_ptr<UploadBuffer> received(std::move(upload.received));
    const QByteArray name = upload.fileName;
    // The upload state is cleared before the digest check, so a failed check also ends the upload;
    // the buffer lives on in received.
    upload.reset();
    const QList<QByteArray> fields = Fields(payload, kFieldSeparator);
    // The client's digest is the second field; a missing field compares as empty and fails.
    if (fields.value(1) != digest) {
        session.notice(NoticeIcon::Stop, u"文件上传校验失败,请重新分享");
        session.send(code::kShareDone, Joined({gbk::encode(u"失败"), gbk::encode(u"校验失败")}));
        return;
    }
    // The first lambda reads the content and stores the file with the database. The second is
    // given the session together with the file's reference, or nullopt when reading or storing
    // failed.
    m_context.storeWork.run<std::optional<QByteArray>>(
        session,
        [received, user = session.user()->name, name](const Database& db) mutable -> std::optional<QByteArray> {
            const std::optional<QByteArray> content = received->readAll();
            received.reset(); // the file is removed now, not when the work is destroyed
            if (!content)
                return std::nullopt;
            return ShareStore(db).addFile(user, name, *content);
        },
        [name, size = received->size()](Session& s, std::optional<QByteArray> reference) {
            if (!reference) {
                s.notice(NoticeIcon::Stop, u"服务器保存文件失败,请稍后再试");
                s.send(code::kShareDone, Joined({gbk::encode(u"失败"), gbk::encode(u"保存失败")}));
                return;
            }
            qCInfo(lcHandlers) << s.peer() << "shared" << gbk::decode(name) << size << "bytes as" << *reference;
            // The success answer is "成功", the field separator, then the file's reference.
            s.send(code::kShareDone, gbk::encode(u"成功") + kFieldSeparator.toByteArray() + *reference);
        });
}

// "企消": userName [&0&] recipients [&0&] content [&0&] fileId [&0&] nickname. The message is
// stored, then shown as a notice in every session of each recipient who is online.
void ShareHandler::message(Session& session, QByteArrayView payload)
{
    const QList<QByteArray> fields = Fields(payload, kFieldSeparator);
    // The sender is copied, so the checks and the stored record use one snapshot of the user.
    const LoggedInUser sender = *session.user();
    if (sender.level <= 0) {
        session.send(code::kShareMessage, gbk::encode(u"发送失败:账号尚未分配权限"));
        return;
    }
    const QByteArray recipients = fields.value(1);
    const QByteArray content = fields.value(2);
    const QByteArray reference = fields.value(3);
    // Content made only of trimmed characters counts as empty; the recipient text is not trimmed.
    if (recipients.isEmpty() || Trim(content).isEmpty()) {
        session.send(code::kShareMessage, gbk::encode(u"发送失败:接收人员和消息内容不能为空"));
        return;
    }
    // The limit counts "|"-separated names, duplicates included; "@all" is exempt.
    if (recipients != "@all" && SplitText(recipients, "|").size() > m_context.options.maxRecipients) {
        session.send(
            code::kShareMessage,
            gbk::encode(
                QStringLiteral("发送失败:接收人员最多%1个,请用@all发给全体").arg(m_context.options.maxRecipients)));
        return;
    }
    if (content.size() > kMaxMessageTextBytes) {
        session.send(code::kShareMessage, gbk::encode(u"发送失败:消息内容过长"));
        return;
    }
    if (!m_context.shares.fileExists(reference)) {
        session.send(code::kShareMessage, gbk::encode(u"发送失败:文件ID不存在"));
        return;
    }
    // The message is stored before anyone is shown it, so it has an id for the delivered count and
    // the announcement.
    const std::optional<qint64> id =
        m_context.shares.addMessage(MessageRecord{sender.name, sender.nickname, recipients, content, reference});
    if (!id) {
        session.send(code::kShareMessage, gbk::encode(u"发送失败:服务器保存消息失败"));
        return;
    }

    // Unknown names are counted once each after duplicates are removed; they do not stop a message
    // that is already stored. Example: "a|b|a" with b unknown gives 1.
    int unknown = 0;
    if (recipients != "@all") {
        QSet<QByteArray> names;
        for (const QByteArrayView name : SplitText(recipients, "|"))
            names.insert(name.toByteArray());
        for (const QByteArray& name : names) {
            if (!m_context.users.find(name))
                ++unknown;
        }
    }
    // The sender's session is passed so that it is not shown its own message.
    const int reached = deliver(MessageRecord{sender.name, sender.nickname, recipients, content, reference}, &session);
    // Here the count is written even when no one was reached.
    m_context.shares.addDeliveredCount(*id, reached);
    // Recipients logged in with other servers on the same database see it through them.
    m_context.db.notify(QString::fromLatin1(ChangeFeed::kShareChannel),
                        ChangeFeed::announcement(QByteArray::number(*id)));
    QString reply = QStringLiteral("消息已发送,在线接收用户 %1 个").arg(reached);
    if (unknown > 0)
        reply += QStringLiteral(",未知用户 %1 个").arg(unknown);
    session.send(code::kShareMessage, gbk::encode(reply));
}

int ShareHandler::deliver(const MessageRecord& message, const Session* sender)
{
    // The notice is built once as GBK bytes; the record's fields are appended as stored.
    const QByteArray notice = gbk::encode(u"来自 ") + message.senderNickname + "(" + message.sender + ")"
                              + gbk::encode(u" 的分享消息：\r\n") + message.content + gbk::encode(u"\r\n文件ID：")
                              + message.fileRef;
    // Users, not sessions, are counted: a recipient online in two sessions gets two notices but
    // counts once.
    QSet<QByteArray> reached;
    for (Session* target : m_context.sessions.recipients(message.recipients)) {
        if (target == sender)
            continue;
        target->notice(NoticeIcon::Information, QByteArrayView(notice));
        reached.insert(target->user()->name);
    }
    return int(reached.size());
}

void ShareHandler::deliverAnnounced(QByteArrayView announcement)
{
    bool ok = false;
    // The announcement carries the decimal id; a non-number or an id with no stored message shows
    // nothing.
    const qint64 id = announcement.toLongLong(&ok);
    const std::optional<MessageRecord> message = ok ? m_context.shares.message(id) : std::nullopt;
    if (!message)
        return;
    const int reached = deliver(*message, nullptr);
    // Nothing is written when no session here was reached.
    if (reached > 0)
        m_context.shares.addDeliveredCount(id, reached);
    qCInfo(lcHandlers) << "message" << id << "of another server shown to" << reached << "users";
}

} // namespace korvane::server
