/*
 * Sends tree and node-list requests and pairs each list reply with the oldest entry in m_asked,
 * because replies come back in request order. Each list reply replaces the session's device index.
 * Raw replies are re-emitted so the offline store can keep them. While offline, saved data stands
 * in and nothing is sent.
 */
#include "browser/OrgBrowser.h"

#include "base/Prompter.h"
#include "base/Session.h"
#include "browser/OfflineLists.h"
#include "net/Dispatcher.h"
#include "net/Sender.h"
#include "text/PayloadText.h"
#include "wire/MessageCodes.h"
#include "wire/Permissions.h"

namespace korvane {

OrgBrowser::OrgBrowser(Session& session, Sender& sender, Prompter& prompter, QObject* parent)
    : QObject(parent), m_session(session), m_sender(sender), m_prompter(prompter)
{
    // A dropped connection means no pending reply will come, so the queue is emptied; otherwise
    // later replies would be matched to stale nodes.
    connect(&m_session, &Session::connectedChanged, this, [this](bool connected) {
        if (!connected)
            m_asked.clear();
    });
}

void OrgBrowser::installRoutes(Dispatcher& dispatcher)
{
    dispatcher.on(code::kTreeNames, [this](const Message& m) {
        emit treeReplyArrived(m.payload);
        emit treeArrived(ParseTreeReply(PayloadText(m.payload)));
    });
    dispatcher.on(code::kNodeIndex, [this](const Message& m) {
        // Replies come in the order of the requests; after a refusal nothing is certain.
        const int node = m_asked.isEmpty() ? 0 : m_asked.takeFirst();
        if (node > 0)
            emit listReplyArrived(node, m.payload);
        // The index is replaced even when the node is unknown (0), so a reply after a refusal
        // still reaches the list; it is just not saved.
        m_session.replaceDeviceIndex(DeviceIndex::FromReply(m.payload));
    });
}

void OrgBrowser::onRefusal()
{
    // Zeroing keeps one entry for each reply still expected but forgets which node each one was.
    // For example, [12, 15] becomes [0, 0], so the next two replies update the index without being
    // saved.
    m_asked.fill(0);
}

void OrgBrowser::requestTree()
{
    if (m_session.offline()) {
        if (const std::optional<QByteArray> tree = m_offline ? m_offline->savedTree() : std::nullopt)
            emit treeArrived(ParseTreeReply(PayloadText(*tree)));
        return;
    }
    m_sender.send(code::kTreeNames, {});
}

bool OrgBrowser::selectUnit(int value)
{
    if (value <= 0)
        return false;
    if (!MayBrowse(m_session.user().permissionLevel, value)) {
        m_prompter.show(QStringLiteral(u"浏览权限等级不够,请联系管理员"), box::kStop);
        return false;
    }
    if (m_session.offline()) {
        const std::optional<QByteArray> list = m_offline ? m_offline->savedList(value) : std::nullopt;
        if (!list) {
            m_prompter.show(QStringLiteral(u"离线时只能查看本机保存过的设备列表,该节点的列表没有保存"), box::kInformation);
            return false;
        }
        m_session.replaceDeviceIndex(DeviceIndex::FromReply(*list));
        return true;
    }
    // The node is queued only when the send succeeded, so no reply is awaited for a failed send;
    // the call still returns true.
    if (m_sender.send(code::kNodeIndex, QByteArray::number(value)))
        m_asked.append(value);
    return true;
}

} // namespace korvane
