/*
 * Takes one saved archive through announce, pulls and confirmation, moving m_state forward at each
 * step. announce() opens the file and sends the begin message. Each pull is answered by m_pull
 * until it reports the end. The confirmation then clears the marker of this save only. Every step
 * stamps m_waitingSince from the counter shared with the service, which compares stamps to find
 * the oldest request.
 */
#include "archive/ArchiveUpload.h"

#include "archive/ArchiveLog.h"
#include "archive/UnsentEdits.h"
#include "net/Sender.h"
#include "wire/MessageCodes.h"
#include "wire/Separators.h"

namespace korvane {

ArchiveUpload::ArchiveUpload(DeviceEntry device, QString cachePath, QByteArray mark, quint64& sequence, QObject* parent)
    : QObject(parent),
      m_device(std::move(device)),
      m_path(std::move(cachePath)),
      m_mark(std::move(mark)),
      m_pull(m_path, code::kUploadPiece, code::kUploadDone,
             [number = m_device.deviceNumber()](const QByteArray& digest) {
                 // The end message joins the digest of the file sent with this device's number.
                 return Joined({digest, number});
             }),
      m_sequence(sequence)
{}

bool ArchiveUpload::announce(Sender& sender, int permissionLevel, const QByteArray& userName)
{
    // The file is opened before anything is sent, so either failure leaves the state Waiting.
    if (!m_pull.open()) {
        qCWarning(lcArchive) << "saved archive not readable for the upload:" << m_path;
        return false;
    }
    const QByteArray payload =
        Joined({QByteArray::number(permissionLevel), m_device.deviceId(), m_device.deviceNumber(), userName});
    if (!sender.send(code::kUploadBegin, payload))
        return false;
    m_state = State::Announced;
    // Stamped only once the announcement is sent.
    m_waitingSince = ++m_sequence;
    return true;
}

void ArchiveUpload::onPull(Sender& sender)
{
    // Pulls that come before the announcement or after the end are ignored.
    if (m_state != State::Announced && m_state != State::Sending)
        return;
    if (m_pull.answerPull(sender) == PulledUpload::Answer::End)
        m_state = State::EndSent;
    else
        m_state = State::Sending;
    m_waitingSince = ++m_sequence;
}

void ArchiveUpload::onTaken()
{
    if (m_state != State::EndSent)
        return;
    // The server stored this save: the file holds nothing the server lacks, unless a newer save
    // has marked it again since.
    ClearUnsentMark(m_path, m_mark);
    finish(Outcome::Stored);
}

void ArchiveUpload::finish(Outcome outcome)
{
    // Keeps a second finish, such as a refusal after the confirmation, from emitting finished
    // again.
    if (m_state == State::Finished)
        return;
    m_state = State::Finished;
    emit finished(outcome);
}

} // namespace korvane
