#pragma once

#include <QByteArray>
#include <QByteArrayView>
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
    std::future<QByteArray> block;
    std::shared_ptr<void> held; // counts the piece against the budget until it is dropped
};

// Packs the next pieces of a download on spare threads while the client is still taking the
// current one, so that compressing them overlaps the round trips instead of following each.
// Work starts only on a thread that is free at once: on a busy server nothing queues, and the
// session packs on its own thread as it would without this. Packed pieces that wait for their
// request count against a budget shared by all sessions (a client that asks for one piece and
// then stops asking holds what was packed for it), so their memory stays bounded whatever the
// piece size and the number of sessions.
class PackAhead
{
public:
    static constexpr qint64 kDefaultBudgetBytes = 64 * 1024 * 1024;

    // `threads` 0: one per processor.
    explicit PackAhead(qint64 budgetBytes = kDefaultBudgetBytes, int threads = 0);
    ~PackAhead(); // waits for work still running

    PackAhead(const PackAhead&) = delete;
    PackAhead& operator=(const PackAhead&) = delete;

    // Starts packing `code` followed by `length` bytes of `content` from `offset`. The result
    // holds no future when no thread was free or the budget has no room for `length` bytes.
    PackedAhead start(QByteArrayView code, std::shared_ptr<const QByteArray> content, qsizetype offset,
                      qsizetype length);

    // Bytes of pieces started and not yet dropped.
    qint64 heldBytes() const { return *m_held; }

private:
    QThreadPool m_pool;
    const qint64 m_budget;
    std::shared_ptr<std::atomic<qint64>> m_held = std::make_shared<std::atomic<qint64>>(0);
};

} // namespace korvane::server
