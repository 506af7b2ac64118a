/*
 * Defines the korvane.server.net log category; its debug messages are off unless enabled.
 */
#include "net/NetworkLog.h"

namespace korvane::server {
Q_LOGGING_CATEGORY(lcNetwork, "korvane.server.net", QtInfoMsg)
} // namespace korvane::server
