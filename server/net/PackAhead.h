#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QThreadPool>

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
};

// Packs the next pieces of a download on spare threads while the client is still taking the
// current one, so that compressing them overlaps the round trips instead of following each.
// Work starts only on a thread that is free at once: on a busy server nothing queues, and the
// session packs on its own thread as it would without this.
class PackAhead
{
public:
    PackAhead();
    ~PackAhead(); // waits for work still running

    PackAhead(const PackAhead&) = delete;
    PackAhead& operator=(const PackAhead&) = delete;

    // Starts packing `code` followed by `length` bytes of `content` from `offset`. The result
    // holds no future when no thread was free.
    PackedAhead start(QByteArrayView code, std::shared_ptr<const QByteArray> content, qsizetype offset,
                      qsizetype length);

private:
    QThreadPool m_pool;
};

} // namespace korvane::server
