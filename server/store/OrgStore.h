#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace korvane::server {

class Database;

// A department (parent 0) or a unit (parent = its department's value). Names are GBK bytes.
struct OrgNode
{
    int value = 0;
    QByteArray name;
    int parent = 0;
    int position = 0;
};

// A department with its units, in display order.
struct OrgDepartment
{
    OrgNode node;
    QList<OrgNode> units;
};

// The organization tree: departments under a fixed root, units under departments.
class OrgStore
{
public:
    explicit OrgStore(const Database& db) : m_db(db) {}

    QList<OrgDepartment> tree() const;
    std::optional<OrgNode> find(int value) const;

    // Adds a node at the end of its parent's children. A unit's parent must be a department.
    // Fails when the value is taken or not positive.
    bool add(const OrgNode& node);
    bool rename(int value, QByteArrayView name);

    // Removes a node that has no units and no devices.
    bool remove(int value);

    int count() const;

private:
    const Database& m_db;
};

} // namespace korvane::server
