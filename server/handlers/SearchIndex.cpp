/*
 * Searches device numbers and names across the node tree. find() reads the node list with
 * versions, drops the kept lines of nodes that no longer exist, and walks the nodes in tree order.
 * It gets each node's text through linesOf(), which reuses kept text when the version matches and
 * otherwise reads it from the store. Each line is split at its first two tabs and its number and
 * name are matched against the text. Matches are counted, those in the requested page are copied
 * into hits, and the walk stops at the first match beyond cap.
 */
#include "handlers/SearchIndex.h"

#include "text/FindText.h"

#include <QSet>

namespace korvane::server {
namespace {

// The nodes in the order of the tree: each department, then its units.
QList<const IndexNode*> TreeOrder(const QList<IndexNode>& nodes)
{
    // Units are grouped by parent first, so each department can be followed by its units in a
    // single pass; a unit whose parent matches no top-level node does not appear in the order.
    QHash<int, QList<const IndexNode*>> units;
    QList<const IndexNode*> order;
    for (const IndexNode& node : nodes) {
        if (node.parent != 0)
            units[node.parent].append(&node);
    }
    for (const IndexNode& node : nodes) {
        if (node.parent != 0)
            continue;
        order.append(&node);
        // value() gives an empty list for a department without units.
        order.append(units.value(node.value));
    }
    return order;
}

// The next "\r\n"-ended line of `text` from `at` on, with `at` moved past it.
QByteArrayView NextLine(QByteArrayView text, qsizetype& at)
{
    // A last line without "\r\n" runs to the end of the text. Example: "a\r\nb": the first call
    // gives "a" with at 3, the second gives "b" with at 5, which ends the caller's loop.
    const qsizetype end = text.indexOf("\r\n", at);
    const QByteArrayView line = text.sliced(at, (end < 0 ? text.size() : end) - at);
    at = end < 0 ? text.size() : end + 2;
    return line;
}

} // namespace

const QByteArray& SearchIndex::linesOf(const IndexNode& node, QByteArray& unkept)
{
    const auto kept = m_lines.constFind(node.value);
    // The kept text is returned by reference; the caller uses it only until its next call, which
    // may change m_lines.
    if (kept != m_lines.cend() && kept->version == node.version)
        return kept->text;
    ++m_reads;
    QByteArray text;
    // On a failed read any kept copy is dropped and the partial text goes out through the caller's
    // unkept, which lives for one node of the walk.
    if (!m_store.appendSearchLines(node.value, text)) {
        m_lines.remove(node.value);
        unkept = std::move(text);
        return unkept;
    }
    Lines& lines = m_lines[node.value];
    lines.version = node.version;
    lines.text = std::move(text);
    return lines.text;
}

SearchIndex::Result SearchIndex::find(QByteArrayView text, const std::function<bool(int node)>& browsable,
                                      int offset, int pageSize, int cap)
{
    // The versions are read before any line, so that lines changed meanwhile are kept with an
    // older version than their content and read again next time: never served stale twice.
    const QList<IndexNode> nodes = m_store.nodes();
    QSet<int> present;
    for (const IndexNode& node : nodes)
        present.insert(node.value);
    // Dropping the lines of vanished nodes keeps the cache to the nodes that exist now.
    m_lines.removeIf([&present](const auto& entry) { return !present.contains(entry.key()); });

    QHash<int, const IndexNode*> byValue;
    for (const IndexNode& node : nodes)
        byValue.insert(node.value, &node);

    Result result;
    for (const IndexNode* node : TreeOrder(nodes)) {
        if (!browsable(node->value))
            continue;
        QByteArray unkept;
        const QByteArrayView lines = linesOf(*node, unkept);
        const IndexNode* department = node->parent != 0 ? byValue.value(node->parent) : nullptr;
        qsizetype at = 0;
        while (at < lines.size()) {
            const QByteArrayView line = NextLine(lines, at);
            const qsizetype firstTab = line.indexOf('\t');
            const qsizetype secondTab = firstTab < 0 ? -1 : line.indexOf('\t', firstTab + 1);
            // A line with fewer than two tabs has no number and name and is skipped.
            if (secondTab < 0)
                continue;
            const QByteArrayView number = line.sliced(firstTab + 1, secondTab - firstTab - 1);
            const QByteArrayView name = line.sliced(secondTab + 1);
            // A FindText result of zero or below counts as no match in that field; the line
            // matches when either field matches.
            if (FindText(number, text, CaseSensitivity::FoldAscii) <= 0
                && FindText(name, text, CaseSensitivity::FoldAscii) <= 0)
                continue;
            // Example with cap 100: the 101st match sets capped and returns at once, leaving found
            // at 100.
            if (result.found == cap) {
                result.capped = true;
                return result;
            }
            // Example: offset 40, page size 20: the matches counted 40 to 59 (from 0) become hits;
            // later ones are only counted.
            if (result.found >= offset && result.hits.size() < pageSize) {
                result.hits.append({line.first(firstTab).toByteArray(), number.toByteArray(), name.toByteArray(),
                                    node->value, node->name, department ? department->name : QByteArray()});
            }
            ++result.found;
        }
    }
    return result;
}

} // namespace korvane::server
