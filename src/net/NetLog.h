#pragma once

#include <QLoggingCategory>

namespace korvane {
Q_DECLARE_LOGGING_CATEGORY(lcNet)
// The wire trace: codes and sizes of every block, never payload texts. Switch it on with
// QT_LOGGING_RULES="korvane.net.wire.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcWire)
} // namespace korvane
