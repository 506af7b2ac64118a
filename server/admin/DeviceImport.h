#pragma once

#include <QStringList>
#include <QTextStream>

namespace korvane::server {

class Database;

// The "device" admin commands: import (CSV or TSV, all rows or none), archive (replace one
// device's archive from a file) and list.
int DeviceCommand(const Database& db, const QStringList& words, QTextStream& out, QTextStream& err);

} // namespace korvane::server
