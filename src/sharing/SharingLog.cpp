/*
 * Defines the sharing log category, with info messages and above enabled by default.
 */
#include "sharing/SharingLog.h"

namespace korvane {
Q_LOGGING_CATEGORY(lcSharing, "korvane.sharing", QtInfoMsg)
} // namespace korvane
