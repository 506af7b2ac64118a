/*
 * Reads and changes the two-level organization tree in org_nodes, where a row with no parent is a
 * department and a row with a parent is a unit under it. tree() and find() only read, and a failed
 * read looks the same as no rows. add, rename and remove each open a Transaction and commit only
 * when every statement succeeded; any early false return leaves it uncommitted. add relies on
 * find() to check that a unit's parent is a department.
 */
#include "store/OrgStore.h"

#include "store/Blob.h"
#include "store/Database.h"

#include <QHash>
#include <QVariant>

namespace korvane::server {

QList<OrgDepartment> OrgStore::tree() const
{
    QList<OrgDepartment> departments;
    QHash<int, qsizetype> indexOf;
    // "parent IS NOT NULL" is false for departments, so they all come first and are in indexOf
    // before any unit looks up its parent; siblings then follow position, with value breaking
    // ties.
    QSqlQuery q = m_db.prepare(QStringLiteral("SELECT value, name, COALESCE(parent, 0), position FROM org_nodes"
                                              " ORDER BY parent IS NOT NULL, position, value"));
    if (!Database::run(q))
        return departments;
    while (q.next()) {
        OrgNode node{q.value(0).toInt(), q.value(1).toByteArray(), q.value(2).toInt(), q.value(3).toInt()};
        if (node.parent == 0) {
            indexOf.insert(node.value, departments.size());
            departments.append({node, {}});
        } else if (const auto it = indexOf.constFind(node.parent); it != indexOf.cend()) {
            departments[*it].units.append(node);
        }
    }
    return departments;
}

std::optional<OrgNode> OrgStore::find(int value) const
{
    QSqlQuery q = m_db.prepare(
        QStringLiteral("SELECT value, name, COALESCE(parent, 0), position FROM org_nodes WHERE value = ?"));
    q.addBindValue(value);
    if (!Database::run(q) || !q.next())
        return std::nullopt;
    return OrgNode{q.value(0).toInt(), q.value(1).toByteArray(), q.value(2).toInt(), q.value(3).toInt()};
}

bool OrgStore::add(const OrgNode& node)
{
    // Zero means "no parent" in OrgNode, so no node may take a value of zero or below.
    if (node.value <= 0)
        return false;
    Transaction transaction(m_db);
    if (node.parent != 0) {
        const auto parent = find(node.parent);
        // The parent must exist and be a department itself, which keeps the tree at two levels.
        if (!parent || parent->parent != 0)
            return false;
    }
    // The new node comes last among its siblings.
    const QVariant parent = node.parent == 0 ? QVariant() : QVariant(node.parent);
    // Two statements because "parent = ?" never matches NULL. For example, siblings at positions
    // 1, 2 and 5 give the new node 6, and no siblings gives COALESCE 0, so the position is 1.
    QSqlQuery last = m_db.prepare(
        node.parent == 0 ? QStringLiteral("SELECT COALESCE(MAX(position), 0) FROM org_nodes WHERE parent IS NULL")
                         : QStringLiteral("SELECT COALESCE(MAX(position), 0) FROM org_nodes WHERE parent = ?"));
    if (node.parent != 0)
        last.addBindValue(node.parent);
    if (!Database::run(last) || !last.next())
        return false;
    const int position = last.value(0).toInt() + 1;
    QSqlQuery q =
        m_db.prepare(QStringLiteral("INSERT INTO org_nodes (value, name, parent, position) VALUES (?, ?, ?, ?)"));
    q.addBindValue(node.value);
    q.addBindValue(Blob(node.name));
    q.addBindValue(parent);
    q.addBindValue(position);
    return Database::run(q) && transaction.commit();
}

bool OrgStore::rename(int value, QByteArrayView name)
{
    Transaction transaction(m_db);
    QSqlQuery q = m_db.prepare(QStringLiteral("UPDATE org_nodes SET name = ? WHERE value = ?"));
    q.addBindValue(Blob(name));
    q.addBindValue(value);
    // A value that does not exist updates no row and fails the rename.
    return Database::run(q) && q.numRowsAffected() == 1 && transaction.commit();
}

bool OrgStore::remove(int value)
{
    Transaction transaction(m_db);
    // Both counts are summed; 2 units and 0 devices give 2, and any sum above zero refuses the
    // removal.
    QSqlQuery used = m_db.prepare(QStringLiteral("SELECT (SELECT COUNT(*) FROM org_nodes WHERE parent = ?)"
                                                 " + (SELECT COUNT(*) FROM devices WHERE node = ?)"));
    used.addBindValue(value);
    used.addBindValue(value);
    if (!Database::run(used) || !used.next() || used.value(0).toInt() != 0)
        return false;
    QSqlQuery q = m_db.prepare(QStringLiteral("DELETE FROM org_nodes WHERE value = ?"));
    q.addBindValue(value);
    return Database::run(q) && q.numRowsAffected() == 1 && transaction.commit();
}

int OrgStore::count() const
{
    QSqlQuery q = m_db.prepare(QStringLiteral("SELECT COUNT(*) FROM org_nodes"));
    // A failed read also returns 0.
    return Database::run(q) && q.next() ? q.value(0).toInt() : 0;
}

} // namespace korvane::server
