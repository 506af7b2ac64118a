#pragma once

#include <QList>
#include <QString>

namespace korvane::server {

// One step of the schema: the statements that take the database from version - 1 to version.
struct Migration
{
    int version;
    QList<QString> statements;
};

// Every migration in order; the last one's version is the current schema version. Texts that
// travel on the wire (names, device fields, archive contents, messages, plans) are kept as GBK
// byte BLOBs, so that what a client sent comes back byte for byte.
const QList<Migration>& Migrations();

int CurrentSchemaVersion();

} // namespace korvane::server
