#pragma once

#include <QByteArray>

#include <optional>

namespace korvane::server {

class Database;

// A message announced to users (a shared file with a text).
struct MessageRecord
{
    QByteArray sender;
    QByteArray senderNickname;
    QByteArray recipients;
    QByteArray content;
    QByteArray fileRef;
};

// Shared files and the messages that announce them.
class ShareStore
{
public:
    explicit ShareStore(const Database& db) : m_db(db) {}

    // Stores a shared file; returns its identifier text (more than 3 bytes), or nullopt.
    std::optional<QByteArray> addFile(QByteArrayView owner, QByteArrayView name, QByteArrayView content);

    bool fileExists(QByteArrayView reference) const;

    // Stores a message; returns its row id, or nullopt.
    std::optional<qint64> addMessage(const MessageRecord& message);
    bool setDeliveredCount(qint64 messageId, int count);
    // Adds to the users a message reached: each server that shows it adds its own.
    bool addDeliveredCount(qint64 messageId, int count);
    // A stored message (for a server that shows a message another server stored).
    std::optional<MessageRecord> message(qint64 messageId) const;

    // Identifier text of a shared file row: "SF" and at least 6 digits.
    static QByteArray reference(qint64 id);

private:
    const Database& m_db;
};

} // namespace korvane::server
