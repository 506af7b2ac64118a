#include "browser/OrgBrowser.h"

#include "base/Prompter.h"
#include "base/Session.h"
#include "net/Dispatcher.h"
#include "net/Sender.h"
#include "text/PayloadText.h"
#include "wire/MessageCodes.h"
#include "wire/Permissions.h"

namespace korvane {

OrgBrowser::OrgBrowser(Session& session, Sender& sender, Prompter& prompter, QObject* parent)
    : QObject(parent), m_session(session), m_sender(sender), m_prompter(prompter)
{}

void OrgBrowser::installRoutes(Dispatcher& dispatcher)
{
    dispatcher.on(code::kTreeNames,
                  [this](const Message& m) { emit treeArrived(ParseTreeReply(PayloadText(m.payload))); });
    dispatcher.on(code::kNodeIndex,
                  [this](const Message& m) { m_session.replaceDeviceIndex(DeviceIndex::FromReply(m.payload)); });
}

void OrgBrowser::requestTree()
{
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
    m_sender.send(code::kNodeIndex, QByteArray::number(value));
    return true;
}

} // namespace korvane
