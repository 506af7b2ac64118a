#pragma once

#include <QLoggingCategory>

namespace korvane::server {
// korvane.server.store: the database (opening, migrations, failed statements).
Q_DECLARE_LOGGING_CATEGORY(lcStore)
} // namespace korvane::server
