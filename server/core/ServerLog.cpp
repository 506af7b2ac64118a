#include "core/ServerLog.h"

Q_LOGGING_CATEGORY(lcServer, "korvane.server", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWire, "korvane.server.wire", QtWarningMsg)
