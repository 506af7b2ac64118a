/*
 * Decides what a "版本" reply means. The payload text is compared with the session's local version.
 * A difference either restarts an active download or asks the user, and the answer is passed on by
 * the signals.
 */
#include "update/VersionCheck.h"

#include "base/Prompter.h"
#include "base/Session.h"
#include "net/ConnectionKeeper.h"
#include "net/Dispatcher.h"
#include "net/Sender.h"
#include "text/PayloadText.h"
#include "update/UpdateDownload.h"
#include "wire/MessageCodes.h"

namespace korvane {

VersionCheck::VersionCheck(Session& session, Sender& sender, Prompter& prompter, ConnectionKeeper& keeper,
                           UpdateDownload& download, QObject* parent)
    : QObject(parent),
      m_session(session),
      m_sender(sender),
      m_prompter(prompter),
      m_keeper(keeper),
      m_download(download)
{}

void VersionCheck::installRoutes(Dispatcher& dispatcher)
{
    dispatcher.on(code::kVersion, [this](const Message& m) { onReply(m.payload); });
}

void VersionCheck::checkNow()
{
    m_sender.send(code::kVersion, {});
}

void VersionCheck::onReply(QByteArrayView payload)
{
    // The first equal reply only confirms the version in the session; equal replies after that are
    // reported to the user.
    if (PayloadText(payload) == m_session.localVersion()) {
        if (m_session.versionChecked())
            m_prompter.show(QStringLiteral(u"提示：当前版本为最新版本"), box::kInformation);
        else
            m_session.confirmVersion();
        return;
    }
    // The keeper is suspended before both branches, the repeated download and the question.
    m_keeper.suspend();
    if (m_download.active()) {
        // The user agreed already; the download lost its connection and starts over.
        m_download.requestAgain();
        return;
    }
    const int answer =
        m_prompter.show(QStringLiteral(u"提示：发现新版本，请确定是否立即更新？"), box::kOkCancel | box::kInformation);
    // Any answer other than OK ends the client.
    if (answer == box::kAnswerOk)
        emit updateRequested();
    else
        emit endRequested();
}

} // namespace korvane
