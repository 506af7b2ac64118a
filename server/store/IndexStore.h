#pragma once

#include <QByteArray>
#include <QList>

namespace korvane::server {

class Database;

// One node whose devices a device index lists, with the version its devices have now
// (index_versions: counted up by the database whenever a device of the node is added,
// removed, moved or changed, by whichever process or server).
struct IndexPart
{
    int node = 0;
    qint64 version = 0;

    friend bool operator==(const IndexPart&, const IndexPart&) = default;
};

// A node of the organization as a search over every device sees it: departments first, in their
// order, then units in theirs. `parent` is 0 for a department.
struct IndexNode
{
    int value = 0;
    int parent = 0;
    QByteArray name;
    qint64 version = 0;
};

// What the device index of a node ("设名") is made of, read so that a server can keep a reply
// ready and know when it is no longer current.
class IndexStore
{
public:
    explicit IndexStore(const Database& db) : m_db(db) {}

    // The node and then its units in their order, each with its version; empty when the node
    // does not exist. One statement: the list and the versions are of one moment.
    QList<IndexPart> parts(int node) const;

    // Appends the index lines of the devices of `node` alone (not of its units) in the order of
    // their ids to `text`: the seven fields joined by tabs, lines joined by "\r\n" (none before
    // the first). False when the database could not be read; `text` may then hold some lines.
    bool appendLines(int node, QByteArray& text) const;
    // The same, with three fields a device: id, number, name.
    bool appendSearchLines(int node, QByteArray& text) const;

    // Every node with its name, its parent and its version. One statement.
    QList<IndexNode> nodes() const;

private:
    // Lines of one value a device, joined by the database.
    bool joinedLines(const QString& sql, int node, QByteArray& text) const;

    const Database& m_db;
};

} // namespace korvane::server
