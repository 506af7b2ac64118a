#include "store/Schema.h"

#include <utility>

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
         },
         {}},
        // Every stored archive of a device as a numbered version. `content` holds the archive
        // as it is (packing 0: empty archives, and those that existed before versions were kept,
        // which become each device's version 1), packed as one message block (packing 1), or
        // compressed against version `base` of the same device (packing 2, VersionCodec), which
        // is never itself of packing 2. The three index fields are those the device had once the
        // version was stored, so that a restore brings them back too.
        {2,
         {
             QStringLiteral("CREATE TABLE archive_versions ("
                            " device_id INTEGER NOT NULL REFERENCES devices(id) ON DELETE CASCADE,"
                            " number INTEGER NOT NULL,"
                            " content BLOB NOT NULL,"
                            " packing INTEGER NOT NULL,"
                            " base INTEGER,"
                            " size INTEGER NOT NULL,"
                            " digest TEXT NOT NULL,"
                            " saved_at TEXT NOT NULL,"
                            " saved_by BLOB NOT NULL,"
                            " components_shown BLOB NOT NULL,"
                            " changes_shown BLOB NOT NULL,"
                            " view_password BLOB NOT NULL,"
                            " restored_from INTEGER,"
                            " PRIMARY KEY (device_id, number))"),
             QStringLiteral("CREATE INDEX archive_versions_saved_at ON archive_versions(saved_at)"),
             QStringLiteral("INSERT INTO archive_versions (device_id, number, content, packing, size, digest, saved_at,"
                            " saved_by, components_shown, changes_shown, view_password)"
                            " SELECT a.device_id, 1, a.content, 0, LENGTH(a.content), a.digest, a.updated_at,"
                            " a.updated_by, d.components_shown, d.changes_shown, d.view_password"
                            " FROM archives a JOIN devices d ON d.id = a.device_id"),
         },
         {
             // Every change to the users (a level set by an admin command in another process,
             // an account removed) is announced to the servers that share the database.
             QStringLiteral("CREATE FUNCTION korvane_users_changed() RETURNS trigger LANGUAGE plpgsql AS"
                            " $$BEGIN PERFORM pg_notify('korvane_users', ''); RETURN NULL; END$$"),
             QStringLiteral("CREATE TRIGGER users_changed AFTER INSERT OR UPDATE OR DELETE ON users"
                            " FOR EACH STATEMENT EXECUTE FUNCTION korvane_users_changed()"),
             // A plan item fires once per minute across all servers: the server whose row
             // lands here first sends it.
             QStringLiteral("CREATE TABLE plan_firings ("
                            " item_id BIGINT NOT NULL,"
                            " minute TEXT NOT NULL,"
                            " fired_at TEXT NOT NULL,"
                            " PRIMARY KEY (item_id, minute))"),
         }},
        // A scanned label's page is found by its name; without an index every page request
        // read the whole devices table.
        {3,
         {
             QStringLiteral("CREATE INDEX devices_qr_page ON devices(qr_page)"),
         }},
        // A password change counts here, so that every server ends the sessions logged in with
        // the previous password; a rehash of the same password at another cost does not count.
        {4,
         {
             QStringLiteral("ALTER TABLE users ADD COLUMN password_epoch INTEGER NOT NULL DEFAULT 0"),
         }},
        // The version of each node's devices as the index lists them: a device added, removed,
        // moved or changed in any of its fields counts its node (and, when moved, the node it
        // left) one up, in the same transaction, whichever process or server wrote it. A server
        // keeps index replies ready and serves one only while the versions it was made from are
        // still those in the database. An update that changes no field counts nothing.
        {5,
         {
             QStringLiteral("CREATE TABLE index_versions (node INTEGER PRIMARY KEY, version BIGINT NOT NULL)"),
         },
         {
             QStringLiteral("CREATE FUNCTION korvane_devices_indexed() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN"
                            " IF TG_OP <> 'INSERT' THEN"
                            "  INSERT INTO index_versions (node, version) VALUES (OLD.node, 1)"
                            "   ON CONFLICT (node) DO UPDATE SET version = index_versions.version + 1;"
                            " END IF;"
                            " IF TG_OP = 'INSERT' OR (TG_OP = 'UPDATE' AND NEW.node <> OLD.node) THEN"
                            "  INSERT INTO index_versions (node, version) VALUES (NEW.node, 1)"
                            "   ON CONFLICT (node) DO UPDATE SET version = index_versions.version + 1;"
                            " END IF;"
                            " RETURN NULL; END$$"),
             QStringLiteral("CREATE TRIGGER devices_indexed AFTER INSERT OR DELETE ON devices"
                            " FOR EACH ROW EXECUTE FUNCTION korvane_devices_indexed()"),
             QStringLiteral("CREATE TRIGGER devices_reindexed AFTER UPDATE ON devices"
                            " FOR EACH ROW WHEN (OLD.* IS DISTINCT FROM NEW.*) EXECUTE FUNCTION korvane_devices_indexed()"),
         },
         {
             QStringLiteral("CREATE TRIGGER devices_indexed AFTER INSERT ON devices BEGIN"
                            " INSERT INTO index_versions (node, version) VALUES (NEW.node, 1)"
                            "  ON CONFLICT (node) DO UPDATE SET version = version + 1; END"),
             QStringLiteral("CREATE TRIGGER devices_unindexed AFTER DELETE ON devices BEGIN"
                            " INSERT INTO index_versions (node, version) VALUES (OLD.node, 1)"
                            "  ON CONFLICT (node) DO UPDATE SET version = version + 1; END"),
             QStringLiteral("CREATE TRIGGER devices_reindexed AFTER UPDATE ON devices"
                            " WHEN OLD.node IS NOT NEW.node OR OLD.id IS NOT NEW.id OR OLD.name IS NOT NEW.name"
                            "  OR OLD.number IS NOT NEW.number OR OLD.components_shown IS NOT NEW.components_shown"
                            "  OR OLD.changes_shown IS NOT NEW.changes_shown OR OLD.view_password IS NOT NEW.view_password"
                            "  OR OLD.qr_page IS NOT NEW.qr_page BEGIN"
                            " INSERT INTO index_versions (node, version) VALUES (OLD.node, 1)"
                            "  ON CONFLICT (node) DO UPDATE SET version = version + 1;"
                            " INSERT INTO index_versions (node, version) VALUES (NEW.node, 1)"
                            "  ON CONFLICT (node) DO UPDATE SET version = version + 1; END"),
         }},
        // A SQLite row keeps a large value in a chain of overflow pages, and a column after it
        // is found only by walking that chain: the digest of a 16 MiB archive took 15 ms to
        // read, on every "读取". The archive's content goes last. PostgreSQL keeps large values
        // apart from the row already.
        {6,
         {},
         {},
         {
             QStringLiteral("CREATE TABLE archives_by_digest ("
                            " device_id INTEGER PRIMARY KEY REFERENCES devices(id) ON DELETE CASCADE,"
                            " digest TEXT NOT NULL,"
                            " updated_at TEXT NOT NULL,"
                            " updated_by BLOB NOT NULL DEFAULT x'',"
                            " content BLOB NOT NULL)"),
             QStringLiteral("INSERT INTO archives_by_digest (device_id, digest, updated_at, updated_by, content)"
                            " SELECT device_id, digest, updated_at, updated_by, content FROM archives"),
             QStringLiteral("DROP TABLE archives"),
             QStringLiteral("ALTER TABLE archives_by_digest RENAME TO archives"),
         }},
    };
    return migrations;
}

QString PostgresStatement(const QString& statement)
{
    static const QList<std::pair<QString, QString>> translations = {
        {QStringLiteral(" id INTEGER PRIMARY KEY,"),
         QStringLiteral(" id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,")},
        {QStringLiteral(" device_id INTEGER "), QStringLiteral(" device_id BIGINT ")},
        {QStringLiteral(" BLOB "), QStringLiteral(" BYTEA ")},
        {QStringLiteral(" BLOB,"), QStringLiteral(" BYTEA,")},
        {QStringLiteral(" BLOB)"), QStringLiteral(" BYTEA)")},
        {QStringLiteral("x''"), QStringLiteral("'\\x'::bytea")},
    };
    QString translated = statement;
    for (const auto& [sqlite, postgres] : translations)
        translated.replace(sqlite, postgres);
    return translated;
}

int CurrentSchemaVersion()
{
    return Migrations().isEmpty() ? 0 : Migrations().last().version;
}

} // namespace korvane::server
