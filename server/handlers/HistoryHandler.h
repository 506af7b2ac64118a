#pragma once

#include <QByteArrayView>

namespace korvane::server {

class Router;
class Session;
struct ServerContext;

// The archive versions of a device, for the client's history view (docs/protocol-extensions.md):
// "历表" lists them, "历取" sends one, "历复" makes one current again as a new version. Reading
// follows the rule of "读取", restoring the rule of "上备". Every request gets exactly one answer
// of its own code with a status ("ok", "refused", "missing", "failed"); a refusal also sends
// the notice a read or a save would. Installed only with the extensions on.
class HistoryHandler
{
public:
    explicit HistoryHandler(ServerContext& context) : m_context(context) {}
    void install(Router& router);

private:
    void list(Session& session, QByteArrayView payload);
    void fetch(Session& session, QByteArrayView payload);
    void restore(Session& session, QByteArrayView payload);

    ServerContext& m_context;
};

} // namespace korvane::server
