#include "net/PackAhead.h"

#include "wire/PackedBlock.h"

#include <QThread>

namespace korvane::server {

PackAhead::PackAhead(qint64 budgetBytes, int threads) : m_budget(budgetBytes)
{
    m_pool.setMaxThreadCount(threads > 0 ? threads : QThread::idealThreadCount());
}

PackAhead::~PackAhead()
{
    m_pool.waitForDone();
}

PackedAhead PackAhead::start(QByteArrayView code, std::shared_ptr<const QByteArray> content, qsizetype offset,
                             qsizetype length)
{
    if (*m_held + length > m_budget)
        return {};
    auto promise = std::make_shared<std::promise<QByteArray>>();
    // Only the server's thread starts and drops pieces, so the check above and this count
    // cannot race with another start.
    *m_held += length;
    std::shared_ptr<void> held(nullptr, [counter = m_held, length](void*) { *counter -= length; });
    PackedAhead packed{offset, length, promise->get_future(), std::move(held)};
    // The work holds the content and the promise itself, so a session that closes or starts
    // another transfer meanwhile only drops the future.
    const bool started = m_pool.tryStart([promise, code = code.toByteArray(), content, offset, length] {
        QByteArray message;
        message.reserve(code.size() + length);
        message.append(code);
        message.append(QByteArrayView(*content).sliced(offset, length));
        promise->set_value(Pack(message));
    });
    if (!started)
        return {};
    return packed;
}

} // namespace korvane::server
