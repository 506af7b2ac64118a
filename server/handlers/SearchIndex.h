#pragma once

#include "store/IndexStore.h"
#include "wire/SearchPayload.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>

#include <functional>

namespace korvane::server {

class Database;

// The numbers and names of every device, node by node, for one search over all the nodes a
// user may browse. A node's lines are read once and kept while the node keeps the version of
// its devices they were read at (the database counts it up with every change of a device, by
// whichever server), so a search reads one small table and scans memory. Node names are read
// with every search, so a renamed unit shows its new name at once.
class SearchIndex
{
public:
    explicit SearchIndex(const Database& db) : m_store(db) {}

    struct Result
    {
        QList<search::Hit> hits; // from `offset` on, at most `pageSize`
        int found = 0;           // at most `cap`
        bool capped = false;     // more devices matched than `cap`
    };

    // The devices whose number, or else whose name, holds `text` (ASCII letters without regard
    // to case, other characters exactly, never across a character boundary), in the order of the
    // tree: each department's own devices, then those of its units, each node's by id. Only the
    // nodes `browsable` admits are searched.
    Result find(QByteArrayView text, const std::function<bool(int node)>& browsable, int offset,
                int pageSize = search::kPageSize, int cap = search::kCap);

    // Nodes whose lines were read from the database rather than kept (for tests).
    qint64 reads() const { return m_reads; }

private:
    struct Lines
    {
        qint64 version = -1;
        QByteArray text; // "id \t number \t name" lines joined by "\r\n"
    };

    // The lines of `node` at `version`, read again when the kept ones are older. Lines that
    // could not be read completely are used once and not kept.
    const QByteArray& linesOf(const IndexNode& node, QByteArray& unkept);

    IndexStore m_store;
    QHash<int, Lines> m_lines;
    qint64 m_reads = 0;
};

} // namespace korvane::server
