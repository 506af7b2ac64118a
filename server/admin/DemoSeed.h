#pragma once

#include "store/PasswordHash.h"
#include "wire/ArchiveText.h"

#include <QByteArray>
#include <QString>

namespace korvane::server {

class Database;

// The demo organization: five departments (node values 10000 to 50000) with their units
// (department + 1, + 2, ...), a few hundred devices with full archives, and one account per
// kind of level, each with the password kDemoPassword:
//   admin01 999999 (系统管理员), audit01 888888, dept01 10000, unit01 10001.
// Everything is made from a fixed seed, so every demo database is the same.
namespace DemoSeed {

inline constexpr char kDemoPassword[] = "korvane1";

// Seeds an empty database (no users, nodes or devices) in one transaction. Returns false with
// a reason when the database is not empty or a write fails.
bool seed(const Database& db, QString* error, PasswordCost cost = {});

// A demo device's archive, field by field: the standard fields and titles, every field filled
// in but some remarks, a few components and `changeRows` change records.
ArchiveContent archiveContent(int deviceIndex, const QByteArray& name, const QByteArray& number, int changeRows);

// Its archive text, as the seed stores it (the benchmark uses large ones).
QByteArray archiveFor(int deviceIndex, const QByteArray& name, const QByteArray& number, int changeRows);

} // namespace DemoSeed
} // namespace korvane::server
