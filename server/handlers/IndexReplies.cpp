#include "handlers/IndexReplies.h"

#include "wire/PackedBlock.h"
#include "wire/Separators.h"

#include <algorithm>

namespace korvane::server {

IndexReplies::IndexReplies(const Database& db, qint64 budgetBytes) : m_store(db), m_budget(budgetBytes) {}

std::optional<IndexReplies::Reply> IndexReplies::reply(QByteArrayView code, int node,
                                                       const std::function<bool(int unit)>& listed)
{
    // Read before any device, so that a change committed meanwhile leaves the reply with older
    // versions than its content: it is then made again next time, never served stale.
    QList<IndexPart> parts = m_store.parts(node);
    if (parts.isEmpty() || parts.front().node != node)
        return std::nullopt;
    parts.erase(std::remove_if(parts.begin() + 1, parts.end(), [&](const IndexPart& p) { return !listed(p.node); }),
                parts.end());
    QList<int> key;
    key.reserve(parts.size());
    for (const IndexPart& part : parts)
        key.append(part.node);
    const auto found = m_entries.find(key);
    if (found != m_entries.end() && found->parts == parts) {
        found->lastUse = ++m_uses;
        return found->reply;
    }
    bool complete = false;
    Reply made = make(code, parts, &complete);
    ++m_made;
    // A reply that lacks devices the database did not give is sent as it is, and not kept.
    if (complete)
        keep(key, Entry{parts, made, ++m_uses});
    return made;
}

IndexReplies::Reply IndexReplies::make(QByteArrayView code, const QList<IndexPart>& parts, bool* complete) const
{
    QByteArray message(code.toByteArray());
    *complete = true;
    for (const IndexPart& part : parts) {
        const qsizetype before = message.size();
        if (before > code.size())
            message.append(separator::kLine);
        if (!m_store.appendLines(part.node, message))
            *complete = false;
        if (message.size() == before + separator::kLine.size())
            message.truncate(before); // a node without devices adds no line
    }
    return Reply{Pack(message), message.size() - code.size()};
}

void IndexReplies::keep(const QList<int>& key, Entry entry)
{
    if (const auto old = m_entries.constFind(key); old != m_entries.cend()) {
        m_heldBytes -= old->reply.block.size();
        m_entries.erase(old);
    }
    const qint64 size = entry.reply.block.size();
    if (size > m_budget)
        return;
    // The replies used longest ago make room.
    while (m_heldBytes + size > m_budget && !m_entries.isEmpty()) {
        const auto oldest = std::min_element(m_entries.cbegin(), m_entries.cend(),
                                             [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        m_heldBytes -= oldest->reply.block.size();
        m_entries.erase(oldest);
    }
    m_heldBytes += size;
    m_entries.insert(key, std::move(entry));
}

} // namespace korvane::server
