#pragma once

#include <QLoggingCategory>

namespace korvane::server {
// korvane.server.net: connections and sessions.
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)
} // namespace korvane::server
