/*
 * Declares the web server's logging category for the files that log with it.
 */
#pragma once

#include <QLoggingCategory>

namespace korvane::server {
Q_DECLARE_LOGGING_CATEGORY(lcWeb)
} // namespace korvane::server
