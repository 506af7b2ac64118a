#pragma once

#include "store/IndexStore.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <functional>
#include <optional>

namespace korvane::server {

// The device index replies ("设名") of the nodes asked for, kept packed and ready. A reply is
// served again only while every node it lists still has the version of its devices it was
// made from, and the node still has the same units in the same order: the database counts a
// node's version up in the same transaction as any change to its devices, so a device changed
// by this server, by an admin command or by another server on the same database is in the next
// reply. Checking costs one small query; making a reply of a large unit costs reading its
// devices and compressing them, which is what the cache saves.
//
// The replies held together stay within a budget of packed bytes; the one used longest ago
// goes first.
class IndexReplies
{
public:
    static constexpr qint64 kDefaultBudgetBytes = 32 * 1024 * 1024;

    explicit IndexReplies(const Database& db, qint64 budgetBytes = kDefaultBudgetBytes);

    // A packed message (code and payload) ready to write, and its payload's size.
    struct Reply
    {
        QByteArray block;
        qsizetype payloadSize = 0;
    };

    // The message `code` listing the devices of `node` and then those of its units that
    // `listed` admits, in their order. Nothing when the node does not exist.
    std::optional<Reply> reply(QByteArrayView code, int node, const std::function<bool(int unit)>& listed);

    // Packed bytes held, and replies made rather than served from the cache (for tests).
    qint64 heldBytes() const { return m_heldBytes; }
    qint64 made() const { return m_made; }

private:
    struct Entry
    {
        QList<IndexPart> parts; // the nodes listed, with the versions the reply was made from
        Reply reply;
        quint64 lastUse = 0;
    };

    // The reply listing `parts`; `complete` says whether every node's devices could be read.
    Reply make(QByteArrayView code, const QList<IndexPart>& parts, bool* complete) const;
    void keep(const QList<int>& key, Entry entry);

    IndexStore m_store;
    const qint64 m_budget;
    QHash<QList<int>, Entry> m_entries; // by the nodes listed, the asked node first
    qint64 m_heldBytes = 0;
    quint64 m_uses = 0;
    qint64 m_made = 0;
};

} // namespace korvane::server
