#pragma once

#include "handlers/SearchIndex.h"

#include <QByteArrayView>

namespace korvane::server {

class Router;
class Session;
struct ServerContext;

// One search over every device the user may browse ("全搜", docs/protocol-extensions.md): the
// devices of the nodes the permission rule lets the user browse whose number or name holds the
// text, with their unit and department, a page at a time. Every request gets exactly one
// answer. Installed only with the extensions on.
class SearchHandler
{
public:
    explicit SearchHandler(ServerContext& context);
    void install(Router& router);

private:
    void find(Session& session, QByteArrayView payload);

    ServerContext& m_context;
    SearchIndex m_index;
};

} // namespace korvane::server
