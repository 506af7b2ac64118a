/*
 * Carries one shared file through its states. begin opens the upload and announces it, each onPull
 * sends a piece or the end, onResult takes the server's answer only once the end was sent, and
 * fail ends anything not yet finished. The end payload lambda captures this, so it reads the user
 * name and path at the moment it runs.
 */
#include "sharing/ShareHandOff.h"

#include "net/Sender.h"
#include "sharing/SharePayloads.h"
#include "text/Gbk.h"
#include "text/PayloadText.h"
#include "wire/MessageCodes.h"

#include <QFileInfo>

namespace korvane {

ShareHandOff::ShareHandOff(QString path, QByteArray userName, QObject* parent)
    : QObject(parent),
      m_upload(std::move(path), code::kSharePiece, code::kShareDone,
               [this](const QByteArray& digest) {
                   return ShareDonePayload(m_userName, digest, gbk::encode(m_upload.path()));
               }),
      m_userName(std::move(userName))
{}

bool ShareHandOff::begin(Sender& sender)
{
    // A file that cannot be read stays NotOpened, which onPull and fail both ignore.
    if (!m_upload.open())
        return false;
    m_state = State::Announced;
    sender.send(code::kShareBegin, ShareBeginPayload(m_userName, gbk::encode(QFileInfo(path()).fileName())));
    return true;
}

void ShareHandOff::onPull(Sender& sender)
{
    if (m_state != State::Announced && m_state != State::Sending)
        return;
    // The end moves the state to EndSent without a progress signal, so onResult now accepts an
    // answer.
    if (m_upload.answerPull(sender) == PulledUpload::Answer::End) {
        m_state = State::EndSent;
        return;
    }
    m_state = State::Sending;
    emit progressed(m_upload.sent(), m_upload.size());
}

void ShareHandOff::onResult(QByteArrayView payload)
{
    if (m_state != State::EndSent)
        return;
    // Only "成功" with a non-empty identifier counts; any other payload fails the hand-off.
    if (const std::optional<QByteArray> fileId = ParseShareResult(PayloadText(payload))) {
        m_state = State::Succeeded;
        m_fileId = *fileId;
        emit succeeded(m_fileId);
        return;
    }
    m_state = State::Failed;
    emit failed();
}

void ShareHandOff::fail()
{
    // fail fires at most once, and never for a hand-off that already finished or never opened.
    if (m_state == State::Succeeded || m_state == State::Failed || m_state == State::NotOpened)
        return;
    m_state = State::Failed;
    emit failed();
}

} // namespace korvane
