#include "store/Schema.h"

namespace korvane::server {

const QList<Migration>& Migrations()
{
    static const QList<Migration> migrations = {
        {1,
         {
             QStringLiteral("CREATE TABLE users ("
                            " id INTEGER PRIMARY KEY,"
                            " name BLOB NOT NULL UNIQUE,"
                            " password_hash TEXT NOT NULL,"
                            " nickname BLOB NOT NULL,"
                            " qq BLOB NOT NULL DEFAULT x'',"
                            " level INTEGER NOT NULL DEFAULT 0,"
                            " created_at TEXT NOT NULL)"),
             // Departments have no parent; units have their department as parent.
             QStringLiteral("CREATE TABLE org_nodes ("
                            " value INTEGER PRIMARY KEY CHECK (value > 0),"
                            " name BLOB NOT NULL,"
                            " parent INTEGER REFERENCES org_nodes(value),"
                            " position INTEGER NOT NULL DEFAULT 0)"),
             QStringLiteral("CREATE INDEX org_nodes_parent ON org_nodes(parent, position)"),
             QStringLiteral("CREATE TABLE devices ("
                            " id INTEGER PRIMARY KEY,"
                            " node INTEGER NOT NULL REFERENCES org_nodes(value),"
                            " name BLOB NOT NULL,"
                            " number BLOB NOT NULL UNIQUE,"
                            " components_shown BLOB NOT NULL DEFAULT x'',"
                            " changes_shown BLOB NOT NULL DEFAULT x'',"
                            " view_password BLOB NOT NULL DEFAULT x'',"
                            " qr_page BLOB NOT NULL)"),
             QStringLiteral("CREATE INDEX devices_node ON devices(node, id)"),
             QStringLiteral("CREATE TABLE archives ("
                            " device_id INTEGER PRIMARY KEY REFERENCES devices(id) ON DELETE CASCADE,"
                            " content BLOB NOT NULL,"
                            " digest TEXT NOT NULL,"
                            " updated_at TEXT NOT NULL,"
                            " updated_by BLOB NOT NULL DEFAULT x'')"),
             QStringLiteral("CREATE TABLE shared_files ("
                            " id INTEGER PRIMARY KEY,"
                            " owner BLOB NOT NULL,"
                            " name BLOB NOT NULL,"
                            " content BLOB NOT NULL,"
                            " digest TEXT NOT NULL,"
                            " created_at TEXT NOT NULL)"),
             QStringLiteral("CREATE TABLE messages ("
                            " id INTEGER PRIMARY KEY,"
                            " sender BLOB NOT NULL,"
                            " sender_nickname BLOB NOT NULL,"
                            " recipients BLOB NOT NULL,"
                            " content BLOB NOT NULL,"
                            " file_ref BLOB NOT NULL,"
                            " delivered_to INTEGER NOT NULL DEFAULT 0,"
                            " sent_at TEXT NOT NULL)"),
             QStringLiteral("CREATE TABLE plan_items ("
                            " id INTEGER PRIMARY KEY,"
                            " device_text BLOB NOT NULL,"
                            " recipients BLOB NOT NULL,"
                            " task_type BLOB NOT NULL,"
                            " task_time BLOB NOT NULL,"
                            " content BLOB NOT NULL,"
                            " created_by BLOB NOT NULL,"
                            " updated_at TEXT NOT NULL)"),
             QStringLiteral("CREATE INDEX plan_items_device ON plan_items(device_text, id)"),
         }},
    };
    return migrations;
}

int CurrentSchemaVersion()
{
    return Migrations().isEmpty() ? 0 : Migrations().last().version;
}

} // namespace korvane::server
