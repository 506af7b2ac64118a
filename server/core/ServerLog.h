#pragma once

#include <QLoggingCategory>

namespace korvane::server {
// korvane.server: the program's own events (start, demo organization, stop).
Q_DECLARE_LOGGING_CATEGORY(lcServer)
} // namespace korvane::server
