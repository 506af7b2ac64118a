#include "net/Dispatcher.h"

#include "net/NetLog.h"
#include "text/Gbk.h"
#include "wire/MessageCodes.h"
#include "wire/PackedBlock.h"

namespace korvane {

Dispatcher::Dispatcher(Message& lastMessage) : m_lastMessage(lastMessage)
{
    using namespace code;
    // The order in which arrivals are compared.
    for (QByteArrayView c : {kNotice,     kLogin,     kNodeIndex,   kTreeNames,   kChangePassword, kPermission,
                             kVersion,    kUpdate,    kUpdatePiece, kUpdateDone,  kUpdateError,    kRead,
                             kFileBegin,  kFilePiece, kFileDone,    kUploadPiece, kPlanFetch,      kPlanSave,
                             kSharePiece, kShareDone, kShareUsers,  kPlanUsers,   kShareMessage,   kArchiveTaken})
        m_routes.append({c, {}});
}

Dispatcher::Route* Dispatcher::find(QByteArrayView code)
{
    for (Route& route : m_routes) {
        if (route.code == code)
            return &route;
    }
    return nullptr;
}

void Dispatcher::on(QByteArrayView code, Handler handler)
{
    if (Route* route = find(code))
        route->handler = std::move(handler);
    else
        qCWarning(lcNet) << "no route for code" << gbk::decode(code);
}

void Dispatcher::beforeFileDone(std::function<void()> step)
{
    m_beforeFileDone.append(std::move(step));
}

void Dispatcher::dispatch(QByteArrayView block)
{
    dispatchMessage(Unpack(block));
}

void Dispatcher::dispatchMessage(const QByteArray& bytes)
{
    m_lastMessage = SplitMessage(bytes);
    // A copy: a handler that waits in a modal loop may see the last message replaced.
    const Message message = m_lastMessage;
    if (message.code.size() != 4)
        return;
    qCDebug(lcWire).noquote() << "arrival" << gbk::decode(message.code) << "payload" << message.payload.size()
                              << "bytes";
    Route* route = find(message.code);
    if (!route)
        return;
    if (message.code == code::kFileDone) {
        for (const auto& step : m_beforeFileDone)
            step();
        route = find(code::kRead);
    }
    if (route->handler)
        route->handler(message);
}

} // namespace korvane
