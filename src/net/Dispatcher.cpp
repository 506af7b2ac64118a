/*
 * Routes arrived messages by a linear search over a list of code and handler pairs. The
 * constructor preloads the list with the known codes and empty handlers, so their comparison order
 * is fixed. on fills in or appends a route, and dispatch unpacks a block and hands the split
 * message to its route's handler.
 */
#include "net/Dispatcher.h"

#include "net/NetLog.h"
#include "text/Gbk.h"
#include "wire/MessageCodes.h"
#include "wire/PackedBlock.h"

namespace korvane {

Dispatcher::Dispatcher()
{
    using namespace code;
    // The order in which arrivals are compared.
    for (QByteArrayView c : {kNotice,     kLogin,     kNodeIndex,   kTreeNames,   kChangePassword, kPermission,
                             kVersion,    kUpdate,    kUpdatePiece, kUpdateDone,  kUpdateError,    kRead,
                             kFileBegin,  kFilePiece, kFileDone,    kUploadPiece, kPlanFetch,      kPlanSave,
                             kSharePiece, kShareDone, kShareUsers,  kPlanUsers,   kShareMessage,   kArchiveTaken})
        m_routes.append({c.toByteArray(), {}});
}

Dispatcher::Route* Dispatcher::find(QByteArrayView code)
{
    for (Route& route : m_routes) {
        if (route.code == code)
            return &route;
    }
    return nullptr;
}

const Dispatcher::Route* Dispatcher::find(QByteArrayView code) const
{
    // The non-const find changes nothing, so casting away const here only shares its search.
    return const_cast<Dispatcher*>(this)->find(code);
}

bool Dispatcher::on(QByteArrayView code, Handler handler)
{
    Route* route = find(code);
    if (!route) {
        m_routes.append({code.toByteArray(), {}});
        route = &m_routes.last();
    }
    if (route->handler) {
        qCCritical(lcNet).noquote() << "a second handler for" << gbk::decode(code) << "was refused";
        return false;
    }
    route->handler = std::move(handler);
    return true;
}

bool Dispatcher::handles(QByteArrayView code) const
{
    const Route* route = find(code);
    return route && route->handler;
}

void Dispatcher::dispatch(QByteArrayView block)
{
    dispatchMessage(Unpack(block));
}

void Dispatcher::dispatchMessage(const QByteArray& bytes)
{
    const Message message = SplitMessage(bytes);
    // Anything whose code is not exactly four bytes is dropped before the lookup and is not
    // logged.
    if (message.code.size() != 4)
        return;
    qCDebug(lcWire).noquote() << "arrival" << gbk::decode(message.code) << "payload" << message.payload.size()
                              << "bytes";
    // A copy of the handler: one that waits in a modal loop may see routes added meanwhile.
    const Route* route = find(message.code);
    if (!route || !route->handler)
        return;
    // Calling through the route itself could dangle, because appending a route while the handler
    // runs may move the list's elements.
    const Handler handler = route->handler;
    handler(message);
}

} // namespace korvane
