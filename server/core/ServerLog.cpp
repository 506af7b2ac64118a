/*
 * Defines the program's logging category; its debug messages are off by default.
 */
#include "core/ServerLog.h"

namespace korvane::server {
Q_LOGGING_CATEGORY(lcServer, "korvane.server", QtInfoMsg)
} // namespace korvane::server
