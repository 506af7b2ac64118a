/*
 * Defines the handlers' logging category, with info messages and above enabled by default.
 */
#include "handlers/HandlerLog.h"

namespace korvane::server {
Q_LOGGING_CATEGORY(lcHandlers, "korvane.server.handlers", QtInfoMsg)
} // namespace korvane::server
