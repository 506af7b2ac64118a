/*
 * Gatekeeps a handler's access to a device, and each refusal sends its own notice, so callers only
 * return. Callers run BrowsableDevice first and pass its record to MayChangeArchive.
 */
#include "handlers/DeviceAccess.h"

#include "handlers/ServerContext.h"
#include "net/Session.h"
#include "wire/Permissions.h"

namespace korvane::server {

std::optional<DeviceRecord> BrowsableDevice(ServerContext& context, Session& session, qint64 id)
{
    // An id of zero or below skips the lookup and gets the same notice as an unknown device.
    const std::optional<DeviceRecord> device = id > 0 ? context.devices.find(id) : std::nullopt;
    if (!device) {
        session.notice(NoticeIcon::Stop, u"设备不存在,请刷新设备列表");
        return std::nullopt;
    }
    if (!MayBrowse(session.user()->level, device->node)) {
        session.notice(NoticeIcon::Stop, u"浏览权限等级不够,请联系管理员");
        return std::nullopt;
    }
    return device;
}

bool MayChangeArchive(Session& session, const DeviceRecord& device)
{
    // The auditor is tested before the level, so it gets its own notice even when its level would
    // allow the change.
    if (session.user()->level == kAuditorLevel) {
        session.notice(NoticeIcon::Stop, u"审计账号只能查看档案,不能保存");
        return false;
    }
    if (!MayChange(session.user()->level, device.node)) {
        session.notice(NoticeIcon::Stop, u"权限等级不够,不能保存该设备的档案");
        return false;
    }
    return true;
}

} // namespace korvane::server
