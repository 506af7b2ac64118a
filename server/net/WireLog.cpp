#include "net/WireLog.h"

namespace korvane::server {
Q_LOGGING_CATEGORY(lcWire, "korvane.server.wire", QtWarningMsg)
} // namespace korvane::server
