/*
 * Keeps shared files and the messages that announce them in two tables, with each insert or update
 * run inside its own Transaction and committed only after the statement succeeds. Outside this
 * class a shared file is known by its reference text, "SF" followed by its row id padded to six
 * digits. idOf parses that text back to an id, and fileExists accepts only the exact text that
 * reference() would produce. Messages store sender, nickname, recipients, content and file
 * reference as blobs. Their delivered_to count can be set outright or added to.
 */
#include "store/ShareStore.h"

#include "store/Blob.h"
#include "store/Database.h"
#include "text/DigestText.h"

#include <QDateTime>
#include <QVariant>

namespace korvane::server {
namespace {

// UTC time as ISO 8601 text, the form both tables' time columns receive.
QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// Parses the digits after "SF". At least one byte must follow the prefix, and the id must parse
// and be positive, so "SF0" and "SF-5" give nothing. Leading zeros parse, so "SF000042" gives 42.
std::optional<qint64> idOf(QByteArrayView reference)
{
    if (!reference.startsWith("SF") || reference.size() < 3)
        return std::nullopt;
    bool ok = false;
    const qint64 id = reference.sliced(2).toLongLong(&ok);
    return ok && id > 0 ? std::optional(id) : std::nullopt;
}

} // namespace

QByteArray ShareStore::reference(qint64 id)
{
    // Example: id 42 gives "SF000042". rightJustified never truncates, so 1234567 gives
    // "SF1234567".
    return "SF" + QByteArray::number(id).rightJustified(6, '0');
}

std::optional<QByteArray> ShareStore::addFile(QByteArrayView owner, QByteArrayView name, QByteArrayView content)
{
    Transaction transaction(m_db);
    QSqlQuery q = m_db.prepareInsert(
        QStringLiteral("INSERT INTO shared_files (owner, name, content, digest, created_at) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(Blob(owner));
    q.addBindValue(Blob(name));
    q.addBindValue(Blob(content));
    q.addBindValue(QString::fromLatin1(DigestText(content)));
    q.addBindValue(now());
    if (!Database::run(q))
        return std::nullopt;
    // The id is read from the query before commit. A failed commit still returns nullopt, so no
    // reference comes out for an uncommitted row.
    const qint64 id = m_db.insertedId(q);
    if (!transaction.commit())
        return std::nullopt;
    return reference(id);
}

bool ShareStore::fileExists(QByteArrayView reference) const
{
    const auto id = idOf(reference);
    // Comparing with the text that reference() makes rejects other spellings of the same id, such
    // as "SF42" or "SF0000042", which idOf alone accepts.
    if (!id || ShareStore::reference(*id) != reference)
        return false;
    QSqlQuery q = m_db.prepare(QStringLiteral("SELECT 1 FROM shared_files WHERE id = ?"));
    q.addBindValue(*id);
    return Database::run(q) && q.next();
}

std::optional<qint64> ShareStore::addMessage(const MessageRecord& message)
{
    Transaction transaction(m_db);
    QSqlQuery q = m_db.prepareInsert(
        QStringLiteral("INSERT INTO messages (sender, sender_nickname, recipients, content, file_ref, sent_at)"
                       " VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(Blob(message.sender));
    q.addBindValue(Blob(message.senderNickname));
    q.addBindValue(Blob(message.recipients));
    q.addBindValue(Blob(message.content));
    q.addBindValue(Blob(message.fileRef));
    q.addBindValue(now());
    if (!Database::run(q))
        return std::nullopt;
    const qint64 id = m_db.insertedId(q);
    if (!transaction.commit())
        return std::nullopt;
    return id;
}

bool ShareStore::setDeliveredCount(qint64 messageId, int count)
{
    Transaction transaction(m_db);
    // Overwrites the count, whereas addDeliveredCount adds to whatever is already stored.
    QSqlQuery q = m_db.prepare(QStringLiteral("UPDATE messages SET delivered_to = ? WHERE id = ?"));
    q.addBindValue(count);
    q.addBindValue(messageId);
    return Database::run(q) && transaction.commit();
}

bool ShareStore::addDeliveredCount(qint64 messageId, int count)
{
    Transaction transaction(m_db);
    // The sum is computed in SQL, so adders running at the same time do not overwrite each other's
    // counts as a read-then-write would.
    QSqlQuery q = m_db.prepare(QStringLiteral("UPDATE messages SET delivered_to = delivered_to + ? WHERE id = ?"));
    q.addBindValue(count);
    q.addBindValue(messageId);
    return Database::run(q) && transaction.commit();
}

std::optional<MessageRecord> ShareStore::message(qint64 messageId) const
{
    QSqlQuery q = m_db.prepare(
        QStringLiteral("SELECT sender, sender_nickname, recipients, content, file_ref FROM messages WHERE id = ?"));
    q.addBindValue(messageId);
    if (!Database::run(q) || !q.next())
        return std::nullopt;
    // Columns are read by position in the SELECT's order, which is also MessageRecord's field
    // order.
    return MessageRecord{q.value(0).toByteArray(), q.value(1).toByteArray(), q.value(2).toByteArray(),
                         q.value(3).toByteArray(), q.value(4).toByteArray()};
}

} // namespace korvane::server
