/*
 * Defines the store's logging category, with info and above enabled by default.
 */
#include "store/StoreLog.h"

namespace korvane::server {
Q_LOGGING_CATEGORY(lcStore, "korvane.server.store", QtInfoMsg)
} // namespace korvane::server
