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

QByteArray TreeHandler::IndexText(const QList<DeviceRecord>& devices)
{
    QByteArray text;
    for (const DeviceRecord& d : devices) {
        if (!text.isEmpty())
            text.append(kLineSeparator);
        text.append(QByteArray::number(d.id)).append('\t').append(d.name).append('\t').append(d.number);
        text.append('\t').append(d.componentsShown).append('\t').append(d.changesShown);
        text.append('\t').append(d.viewPassword).append('\t').append(d.qrPage);
    }
    return text;
}

void TreeHandler::tree(Session& session)
{
    session.send(code::kTreeNames, TreeText(m_context.org.tree()));
}

void TreeHandler::index(Session& session, QByteArrayView payload)
{
    const int value = TextToInteger(PayloadText(payload));
    const int level = session.user()->level;
    if (value <= 0 || !m_context.org.find(value)) {
        session.notice(NoticeIcon::Stop, u"该组织节点不存在,请刷新列表");
        return;
    }
    if (!MayBrowse(level, value)) {
        qCInfo(lcHandlers) << session.peer() << "refused node" << value << "at level" << level;
        session.notice(NoticeIcon::Stop, u"浏览权限等级不够,请联系管理员");
        return;
    }
    QList<DeviceRecord> devices = m_context.devices.devicesUnder(value);
    // A department lists its units' devices too, but only those of units the user may browse.
    devices.removeIf([level](const DeviceRecord& d) { return !MayBrowse(level, d.node); });
    session.send(code::kNodeIndex, IndexText(devices));
}

} // namespace korvane::server
