#pragma once

#include <QByteArray>

#include <optional>

namespace korvane {

// What the browsing feature shows while the user works offline: the organization tree ("树名"
// payload) and the device lists ("设名" payloads) saved at the user's last online login.
class OfflineLists
{
public:
    virtual ~OfflineLists() = default;
    virtual std::optional<QByteArray> savedTree() = 0;
    virtual std::optional<QByteArray> savedList(int node) = 0;
};

} // namespace korvane
