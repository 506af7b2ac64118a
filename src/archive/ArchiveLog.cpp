/*
 * Defines the archive logging category; debug messages are off by default.
 */
#include "archive/ArchiveLog.h"

namespace korvane {
Q_LOGGING_CATEGORY(lcArchive, "korvane.archive", QtInfoMsg)
} // namespace korvane
