#pragma once

#include "store/DeviceStore.h"

#include <optional>

namespace korvane::server {

class Session;
struct ServerContext;

// The device `id` when the session's user may browse its unit; otherwise the refusal notice
// ("设备不存在..." or "浏览权限等级不够...") is sent and nothing is returned. Every request that
// reads a device's archive, in any version, goes through it.
std::optional<DeviceRecord> BrowsableDevice(ServerContext& context, Session& session, qint64 id);

// Whether the session's user may change `device`'s archive; otherwise the refusal notice is
// sent. The auditor reads everything and changes nothing.
bool MayChangeArchive(Session& session, const DeviceRecord& device);

} // namespace korvane::server
