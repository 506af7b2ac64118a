#pragma once

#include <QString>

namespace korvane::server {

class Router;
class Session;
struct ServerContext;

// The client's self-update: "更新" announces the size of the newest file of the updates
// folder, each "传送" sends its next piece, "更完" ends with its digest, "更错" says there is
// none. Like "版本", these work before a login: the client updates at its login window.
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

    ServerContext& m_context;
};

} // namespace korvane::server
