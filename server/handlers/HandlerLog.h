#pragma once

#include <QLoggingCategory>

namespace korvane::server {
// korvane.server.handlers: what the handlers did for a session (logins, saves, refusals).
Q_DECLARE_LOGGING_CATEGORY(lcHandlers)
} // namespace korvane::server
