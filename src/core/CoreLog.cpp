/*
 * Defines the core's logging category, with debug messages off by default.
 */
#include "core/CoreLog.h"

namespace korvane {
Q_LOGGING_CATEGORY(lcCore, "korvane.core", QtInfoMsg)
} // namespace korvane
