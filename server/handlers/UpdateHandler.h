#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QFile;

namespace korvane::server {

class Router;
class Session;
struct ServerContext;

// The client's self-update: "更新" announces the size of the newest file of the updates
// folder, each "传送" sends its next piece, "更完" ends with its digest, "更错" says there is
// none. Like "版本", these work before a login: the client updates at its login window, and
// there they are bounded: options.maxUpdatesBeforeLogin at once, each at
// options.updateKibPerSecondBeforeLogin.
class UpdateHandler
{
public:
    explicit UpdateHandler(ServerContext& context) : m_context(context) {}
    void install(Router& router);

    // The newest regular file of `dir` (by modification time, then name), or empty.
    static QString NewestFile(const QString& dir);

private:
    void begin(Session& session);
    void next(Session& session);
    // Sends the next piece (or the end) now.
    void sendNext(Session& session);
    // Update downloads open on connections not logged in.
    int downloadsBeforeLogin() const;
    // The digest of the open update file; false when it cannot be read.
    bool digestOf(QFile& file, QByteArray* digest);

    // The digest of the update file last digested, kept while its path, size and modification
    // time stay the same. "更新" works before a login, so without it every request, from anyone,
    // read and digested the whole file on the server's thread.
    struct KnownDigest
    {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        QByteArray digest;
    };

    ServerContext& m_context;
    KnownDigest m_known;
};

} // namespace korvane::server
