#pragma once

#include <QLoggingCategory>

// korvane.server: the server's events; korvane.server.wire: one line per message (codes and
// sizes, never payloads), off unless QT_LOGGING_RULES turns it on.
Q_DECLARE_LOGGING_CATEGORY(lcServer)
Q_DECLARE_LOGGING_CATEGORY(lcWire)
