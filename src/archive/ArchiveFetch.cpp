#include "archive/ArchiveFetch.h"

#include "archive/ArchiveLog.h"
#include "archive/UnsentEdits.h"
#include "base/Prompter.h"
#include "net/Sender.h"
#include "text/DigestText.h"
#include "text/PayloadText.h"
#include "wire/MessageCodes.h"
#include "wire/Separators.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvane {

ArchiveFetch::ArchiveFetch(DeviceEntry device, QString cachePath, Sender& sender, Prompter& prompter, quint64& sequence,
                           bool verifyFirstMatch, QObject* parent)
    : QObject(parent),
      m_device(std::move(device)),
      m_cachePath(std::move(cachePath)),
      m_sender(sender),
      m_prompter(prompter),
      m_sequence(sequence),
      m_verify(verifyFirstMatch)
{}

void ArchiveFetch::start(const QByteArray& userName)
{
    const QString folder = QFileInfo(m_cachePath).path();
    QDir().mkpath(folder);
    QDir().mkpath(folder + QStringLiteral("/up"));
    m_state = State::AwaitingDigest;
    m_waitingSince = ++m_sequence;
    m_sender.send(code::kRead, Joined({m_device.deviceId(), m_device.deviceNumber(), userName}));
}

void ArchiveFetch::onDigest(QByteArrayView payload)
{
    if (m_state != State::AwaitingDigest)
        return;
    m_digestAnswered = true;
    compare(PayloadText(payload));
}

void ArchiveFetch::compare(QByteArrayView serverDigest)
{
    QByteArray content;
    QFile cached(m_cachePath);
    if (cached.open(QIODevice::ReadOnly))
        content = cached.readAll();
    const QByteArray digest = DigestText(content);
    // Only the first comparison can meet another fetch's reply; after a transfer the digest is
    // the transfer's own.
    const bool trusted = !std::exchange(m_verify, false);
    if (serverDigest != digest || !trusted) {
        requestFile();
        return;
    }
    m_state = State::Finished;
    emit ready(FetchedArchive{m_device, m_cachePath, digest});
}

void ArchiveFetch::requestFile()
{
    if (m_transfers >= kMaxTransfers) {
        fail(Failure::DigestNeverMatched);
        m_prompter.show(QStringLiteral(u"设备档案多次下载后仍校验失败，已停止下载，请稍后重试或联系管理员"),
                        box::kWarning);
        return;
    }
    m_state = State::AwaitingFile;
    m_waitingSince = ++m_sequence;
    m_sender.send(code::kFileFetch, {});
}

void ArchiveFetch::onFileBegin(QByteArrayView)
{
    if (m_state != State::AwaitingFile)
        return;
    m_state = State::Receiving;
    m_download.reset();
    // Edits saved while the server could not be reached would be replaced by the server's
    // copy: they are kept under a dated name first, and the user is told where.
    const SetAside aside = SetUnsentAside(m_cachePath, QDateTime::currentDateTime());
    if (aside.outcome == SetAside::Outcome::Kept) {
        m_prompter.show(QStringLiteral(u"本机保存的档案修改未上传到服务器，已另存为：\n")
                            + QDir::toNativeSeparators(aside.keptPath),
                        box::kWarning);
    } else if (aside.outcome == SetAside::Outcome::Failed) {
        // The unsent file stays: the pieces are dropped, so the digest differs at the end and
        // the fetch stops after its retries with the file untouched.
        m_sender.send(code::kFilePiece, {});
        return;
    }
    if (m_state != State::Receiving)
        return; // ended while the box was open
    auto download = std::make_unique<QSaveFile>(m_cachePath);
    // A file that cannot be created drops the pieces; the digest then differs at the end.
    if (download->open(QIODevice::WriteOnly))
        m_download = std::move(download);
    else
        qCWarning(lcArchive) << "cache file not writable:" << m_cachePath << download->errorString();
    m_sender.send(code::kFilePiece, {});
}

void ArchiveFetch::onPiece(QByteArrayView payload)
{
    if (m_state != State::Receiving)
        return;
    if (m_download)
        m_download->write(payload.data(), payload.size());
    m_sender.send(code::kFilePiece, {});
}

void ArchiveFetch::onFileDone(QByteArrayView payload)
{
    if (m_state != State::Receiving)
        return;
    if (m_download)
        m_download->commit();
    m_download.reset();
    ++m_transfers;
    compare(PayloadText(payload));
}

void ArchiveFetch::fail(Failure failure)
{
    if (m_state == State::Finished)
        return;
    m_state = State::Finished;
    m_download.reset(); // an unfinished download never replaces the cache file
    emit failed(failure);
}

} // namespace korvane
