/*
 * Defines the korvane.base logging category, which shows info messages and above by default.
 */
#include "base/BaseLog.h"

namespace korvane {
Q_LOGGING_CATEGORY(lcBase, "korvane.base", QtInfoMsg)
} // namespace korvane
