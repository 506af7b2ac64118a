#include "net/PackAhead.h"

#include "wire/PackedBlock.h"

#include <QThread>

namespace korvane::server {
namespace {

QByteArray PackPiece(QByteArrayView code, const QByteArray& content, qsizetype offset, qsizetype length)
{
    QByteArray message;
    message.reserve(code.size() + length);
    message.append(code);
    message.append(QByteArrayView(content).sliced(offset, length));
    return Pack(message);
}

} // namespace

PackAhead::PackAhead(qint64 budgetBytes, int threads) : m_budget(budgetBytes)
{
    m_pool.setMaxThreadCount(threads > 0 ? threads : QThread::idealThreadCount());
}

PackAhead::~PackAhead()
{
    m_pool.waitForDone();
}

PackAhead::Kept* PackAhead::find(const Key& key, const std::shared_ptr<const QByteArray>& content)
{
    const auto found = m_kept.find(key);
    if (found == m_kept.end())
        return nullptr;
    // While the kept snapshot lives, no other content can have its address; once it has ended
    // the entry is of no use to anyone.
    if (found->content.lock() != content) {
        m_kept.erase(found);
        return nullptr;
    }
    found->lastUse = ++m_uses;
    return &*found;
}

bool PackAhead::makeRoom(qint64 bytes)
{
    if (*m_held + bytes <= m_budget)
        return true;
    m_kept.removeIf([](const auto& entry) { return entry.value().content.expired(); });
    while (*m_held + bytes > m_budget) {
        auto oldest = m_kept.end();
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if (it->held.use_count() == 1 && (oldest == m_kept.end() || it->lastUse < oldest->lastUse))
                oldest = it;
        }
        if (oldest == m_kept.end())
            return false; // what is left is held by sessions
        m_kept.erase(oldest);
    }
    return true;
}

std::shared_ptr<void> PackAhead::hold(qsizetype length)
{
    // Only the server's thread makes and drops tokens, so the room checked before and this
    // count cannot race with another start.
    *m_held += length;
    return std::shared_ptr<void>(nullptr, [counter = m_held, length](void*) { *counter -= length; });
}

PackedAhead PackAhead::start(QByteArrayView code, const std::shared_ptr<const QByteArray>& content, qsizetype offset,
                             qsizetype length)
{
    const Key key{content.get(), offset, length, code.toByteArray()};
    if (const Kept* kept = find(key, content))
        return PackedAhead{offset, length, kept->block, kept->held};
    if (!makeRoom(length))
        return {};
    auto promise = std::make_shared<std::promise<QByteArray>>();
    PackedAhead packed{offset, length, promise->get_future().share(), hold(length)};
    // The work holds the content and the promise itself, so a session that closes or starts
    // another transfer meanwhile only drops the future.
    const bool started = m_pool.tryStart([promise, code = key.code, content, offset, length] {
        promise->set_value(PackPiece(code, *content, offset, length));
    });
    if (!started)
        return {};
    ++m_packed;
    m_kept.insert(key, Kept{content, packed.block, packed.held, ++m_uses});
    return packed;
}

QByteArray PackAhead::pack(QByteArrayView code, const std::shared_ptr<const QByteArray>& content, qsizetype offset,
                           qsizetype length)
{
    const Key key{content.get(), offset, length, code.toByteArray()};
    if (const Kept* kept = find(key, content))
        return kept->block.get();
    QByteArray block = PackPiece(code, *content, offset, length);
    ++m_packed;
    if (makeRoom(length)) {
        std::promise<QByteArray> done;
        done.set_value(block);
        m_kept.insert(key, Kept{content, done.get_future().share(), hold(length), ++m_uses});
    }
    return block;
}

} // namespace korvane::server
