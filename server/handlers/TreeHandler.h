#pragma once

#include "handlers/IndexReplies.h"
#include "store/DeviceStore.h"
#include "store/OrgStore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace korvane::server {

class Router;
class Session;
struct ServerContext;

// The organization tree ("树名") and the device index of a node ("设名").
class TreeHandler
{
public:
    explicit TreeHandler(ServerContext& context);
    void install(Router& router);

    // The tree text: departments joined by "[&0&]", each "name[#0#]value[#1#]" and its units
    // "name[#0#]value" joined by "[#2#]".
    static QByteArray TreeText(const QList<OrgDepartment>& tree);

private:
    void tree(Session& session);
    void index(Session& session, QByteArrayView payload);

    ServerContext& m_context;
    IndexReplies m_indexReplies; // kept ready while the devices they list are unchanged
};

} // namespace korvane::server
