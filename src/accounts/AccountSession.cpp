#include "accounts/AccountSession.h"

#include "accounts/LoginRules.h"
#include "base/Prompter.h"
#include "base/Records.h"
#include "net/Dispatcher.h"
#include "net/Sender.h"
#include "text/Gbk.h"
#include "text/PayloadText.h"
#include "text/TextToInteger.h"
#include "wire/MessageCodes.h"

namespace korvane {

AccountSession::AccountSession(Records& records, Dispatcher& dispatcher, Sender& sender, Prompter& prompter,
                               QObject* parent)
    : QObject(parent), m_records(records), m_sender(sender), m_prompter(prompter)
{
    dispatcher.on(code::kLogin, [this](const Message& m) { applyLoginReply(PayloadText(m.payload)); });
    dispatcher.on(code::kPermission, [this](const Message& m) { onPermission(m.payload); });
    dispatcher.on(code::kChangePassword, [this](const Message& m) { onChangeReply(m.payload); });
}

void AccountSession::pressLogin(const QByteArray& userName, const QByteArray& password)
{
    CurrentUser& user = m_records.user;
    user.userName = userName;
    user.password = password;
    if (!m_records.state.connected) {
        m_prompter.show(QStringLiteral(u"与服务器未连接,请检查网络"), box::kStop);
        return;
    }
    if (const auto message = CheckLoginInput(user.userName, user.password)) {
        m_prompter.show(*message, box::kStop);
        return;
    }
    if (m_records.state.loggedIn) {
        logOut();
        return;
    }
    m_sender.send(code::kLogin, LoginPayload(user.userName, user.password));
}

void AccountSession::applyLoginReply(QByteArrayView text)
{
    if (const auto reply = ParseLoginReply(text)) {
        m_records.user.nickname = reply->nickname;
        m_records.user.permissionLevel = reply->permissionLevel;
        m_records.state.loggedIn = true;
        emit loggedIn();
        return;
    }
    m_records.state.loggedIn = false;
    emit loggedOut();
}

void AccountSession::logOut()
{
    applyLoginReply(gbk::encode(u"假"));
}

void AccountSession::onPermission(QByteArrayView payload)
{
    m_records.user.permissionLevel = TextToInteger(PayloadText(payload));
    emit permissionChanged();
    m_prompter.show(QStringLiteral(u"提示：用户权限已更改"), box::kInformation | box::kForeground);
}

void AccountSession::onChangeReply(QByteArrayView payload)
{
    if (PayloadText(payload) != gbk::encode(u"修改成功"))
        return;
    emit accountChanged();
    m_prompter.show(QStringLiteral(u"修改成功,请重新登录"), box::kInformation | box::kForeground);
}

} // namespace korvane
