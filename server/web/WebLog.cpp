/*
 * Defines the web server's logging category, with info as its default level.
 */
#include "web/WebLog.h"

namespace korvane::server {
Q_LOGGING_CATEGORY(lcWeb, "korvane.server.web", QtInfoMsg)
} // namespace korvane::server
