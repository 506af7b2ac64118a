/*
 * Defines the application's logging category, which shows info messages and above by default.
 */
#include "app/AppLog.h"

namespace korvane {
Q_LOGGING_CATEGORY(lcApp, "korvane.app", QtInfoMsg)
} // namespace korvane
