#include "net/PackAhead.h"

#include "wire/PackedBlock.h"

#include <QThread>

namespace korvane::server {

PackAhead::PackAhead()
{
    m_pool.setMaxThreadCount(QThread::idealThreadCount());
}

PackAhead::~PackAhead()
{
    m_pool.waitForDone();
}

PackedAhead PackAhead::start(QByteArrayView code, std::shared_ptr<const QByteArray> content, qsizetype offset,
                             qsizetype length)
{
    auto promise = std::make_shared<std::promise<QByteArray>>();
    PackedAhead packed{offset, length, promise->get_future()};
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
