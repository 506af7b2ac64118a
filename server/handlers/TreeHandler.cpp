/*
 * Answers two logged-in requests: the whole organization tree as text, and the device index of one
 * node. The tree text is made from the org store's tree at each request. The index comes from
 * IndexReplies, which is asked with a filter so that a department lists only units the user's
 * level may browse; it is sent already packed.
 */
#include "handlers/TreeHandler.h"

#include "handlers/HandlerLog.h"
#include "handlers/ServerContext.h"
#include "net/Payload.h"
#include "net/Router.h"
#include "net/Session.h"
#include "text/TextToInteger.h"
#include "wire/MessageCodes.h"
#include "wire/Permissions.h"
#include "wire/Separators.h"

namespace korvane::server {

TreeHandler::TreeHandler(ServerContext& context) : m_context(context), m_indexReplies(context.db) {}

void TreeHandler::install(Router& router)
{
    router.add(code::kTreeNames, Access::LoggedIn, [this](Session& s, QByteArrayView) { tree(s); });
    router.add(code::kNodeIndex, Access::LoggedIn, [this](Session& s, QByteArrayView p) { index(s, p); });
}

QByteArray TreeHandler::TreeText(const QList<OrgDepartment>& tree)
{
    QList<QByteArray> records;
    for (const OrgDepartment& department : tree) {
        QList<QByteArray> units;
        for (const OrgNode& unit : department.units)
            units.append(Joined({unit.name, QByteArray::number(unit.value)}, separator::kTreeValue));
        records.append(
            Joined({Joined({department.node.name, QByteArray::number(department.node.value)}, separator::kTreeValue),
                    Join(units, separator::kTreeUnit)},
                   separator::kTreeUnits));
    }
    return Join(records, kFieldSeparator);
}

void TreeHandler::tree(Session& session)
{
    session.send(code::kTreeNames, TreeText(m_context.org.tree()));
}

void TreeHandler::index(Session& session, QByteArrayView payload)
{
    const int value = TextToInteger(PayloadText(payload));
    const int level = session.user()->level;
    // Non-positive, missing and unindexed nodes all get this same notice.
    const auto unknown = [&session] { session.notice(NoticeIcon::Stop, u"该组织节点不存在,请刷新列表"); };
    if (value <= 0)
        return unknown();
    // A refused value that names no node gets the "does not exist" notice, so the permission
    // notice only ever speaks of nodes that exist.
    if (!MayBrowse(level, value)) {
        if (!m_context.org.find(value))
            return unknown();
        qCInfo(lcHandlers) << session.peer() << "refused node" << value << "at level" << level;
        session.notice(NoticeIcon::Stop, u"浏览权限等级不够,请联系管理员");
        return;
    }
    // A department lists its units' devices too, but only those of units the user may browse.
    const std::optional<IndexReplies::Reply> reply =
        m_indexReplies.reply(code::kNodeIndex, value, [level](int unit) { return MayBrowse(level, unit); });
    // No reply from the index is answered like an unknown node.
    if (!reply)
        return unknown();
    session.sendPacked(code::kNodeIndex, reply->block, reply->payloadSize);
}

} // namespace korvane::server
