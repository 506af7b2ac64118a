#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QThreadPool>

#include <atomic>
#include <future>
#include <memory>

namespace korvane::server {

// A message packed on a spare thread, and what it holds. `block` is invalid when nothing was
// started.
struct PackedAhead
{
    qsizetype offset = -1; // where its piece begins in the content
    qsizetype length = 0;  // the piece's length
    std::shared_future<QByteArray> block;
    std::shared_ptr<void> held; // counts the piece against the budget until it is dropped
};

// Packs the next pieces of a download on spare threads while the client is still taking the
// current one, so that compressing them overlaps the round trips instead of following each.
// Work starts only on a thread that is free at once: on a busy server nothing queues, and the
// session packs on its own thread as it would without this.
//
// A piece is packed once per snapshot: sessions that download the same snapshot (the same
// content object) get the block another session's request packed, keyed by the snapshot and
// the piece's place in it, never a block of another snapshot. Packed pieces stay for the
// sessions that come after while they fit in a budget shared by all sessions; the pieces held
// by a session (packed ahead for it) count too, so memory stays bounded whatever the piece
// size and the number of sessions. Pieces no session holds give way, those of snapshots no
// longer downloaded first, then those used longest ago.
//
// Only the server's thread calls start() and pack(); the spare threads only pack.
class PackAhead
{
public:
    static constexpr qint64 kDefaultBudgetBytes = 64 * 1024 * 1024;

    // `threads` 0: one per processor.
    explicit PackAhead(qint64 budgetBytes = kDefaultBudgetBytes, int threads = 0);
    ~PackAhead(); // waits for work still running

    PackAhead(const PackAhead&) = delete;
    PackAhead& operator=(const PackAhead&) = delete;

    // Starts packing `code` followed by `length` bytes of `content` from `offset`, or joins
    // that piece when it is packed or being packed already. The result holds no future when
    // the piece is not kept, and no thread was free or the budget has no room for `length`
    // bytes.
    PackedAhead start(QByteArrayView code, const std::shared_ptr<const QByteArray>& content, qsizetype offset,
                      qsizetype length);

    // The same message as a block, now: the one kept (waiting for it when it is still being
    // packed), or else packed on this thread and kept for the other sessions when it fits.
    QByteArray pack(QByteArrayView code, const std::shared_ptr<const QByteArray>& content, qsizetype offset,
                    qsizetype length);

    // Bytes of pieces kept or held by sessions.
    qint64 heldBytes() const { return *m_held; }
    // Pieces packed, here or on a spare thread, since the start (for tests and benchmarks).
    qint64 packedCount() const { return m_packed; }

private:
    struct Key
    {
        const QByteArray* content = nullptr; // valid while `Kept::content` has not expired
        qsizetype offset = 0;
        qsizetype length = 0;
        QByteArray code;

        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.content, key.offset, key.length, key.code);
        }
    };
    struct Kept
    {
        std::weak_ptr<const QByteArray> content;
        std::shared_future<QByteArray> block;
        std::shared_ptr<void> held;
        quint64 lastUse = 0;
    };

    // The kept piece of `key`, when its snapshot is still alive.
    Kept* find(const Key& key, const std::shared_ptr<const QByteArray>& content);
    // Lets kept pieces that no session holds give way until `bytes` more fit in the budget.
    bool makeRoom(qint64 bytes);
    // A token that counts `length` bytes against the budget until its last copy is dropped.
    std::shared_ptr<void> hold(qsizetype length);

    QThreadPool m_pool;
    const qint64 m_budget;
    std::shared_ptr<std::atomic<qint64>> m_held = std::make_shared<std::atomic<qint64>>(0);
    QHash<Key, Kept> m_kept;
    quint64 m_uses = 0;
    qint64 m_packed = 0;
};

} // namespace korvane::server
