/*
 * Defines the two categories: lcNet shows info and above by default, and lcWire shows only
 * warnings.
 */
#include "net/NetLog.h"

namespace korvane {
Q_LOGGING_CATEGORY(lcNet, "korvane.net", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWire, "korvane.net.wire", QtWarningMsg)
} // namespace korvane
