#pragma once

#include "store/ShareStore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace korvane::server {

class Router;
class Session;
struct ServerContext;

// Shared files pulled from the client ("一备", "一传", "一完"), the user list ("企用",
// "用一") and the messages that announce a shared file ("企消").
class ShareHandler
{
public:
    static constexpr qsizetype kMaxSharedFileBytes = 64 * 1024 * 1024;
    static constexpr qsizetype kMaxMessageTextBytes = 4096;

    explicit ShareHandler(ServerContext& context) : m_context(context) {}
    void install(Router& router);

    // "@all" and then every user name, joined by "[&0&]".
    QByteArray userList() const;

    // Shows a message another server stored (announced with its id) to this server's sessions.
    void deliverAnnounced(QByteArrayView announcement);

private:
    void users(Session& session, QByteArrayView replyCode) const;
    void beginUpload(Session& session, QByteArrayView payload);
    void chunk(Session& session, QByteArrayView payload);
    void endUpload(Session& session, QByteArrayView payload);
    void message(Session& session, QByteArrayView payload);
    // Shows a message to the sessions of its recipients here, but not to `sender`; returns how
    // many users it reached.
    int deliver(const MessageRecord& message, const Session* sender);

    ServerContext& m_context;
};

} // namespace korvane::server
