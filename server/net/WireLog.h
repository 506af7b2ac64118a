#pragma once

#include <QLoggingCategory>

namespace korvane::server {
// korvane.server.wire: one line per message (codes and sizes, never payloads), off unless
// QT_LOGGING_RULES="korvane.server.wire.debug=true" turns it on.
Q_DECLARE_LOGGING_CATEGORY(lcWire)
} // namespace korvane::server
