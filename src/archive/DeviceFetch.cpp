#include "archive/DeviceFetch.h"

#include "archive/UnsentEdits.h"
#include "base/Prompter.h"
#include "base/Records.h"
#include "base/RunDirectory.h"
#include "net/Sender.h"
#include "text/DigestText.h"
#include "text/PayloadText.h"
#include "text/SafeFileName.h"
#include "wire/MessageCodes.h"
#include "wire/Separators.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace korvane {

QString CachePath(const RunDirectory& run, QByteArrayView deviceId)
{
    return run.bufferDir() + u'/' + SafePathName(deviceId) + QStringLiteral(".h");
}

DeviceFetch::DeviceFetch(Records& records, Sender& sender, const RunDirectory& run, Prompter& prompter, QObject* parent)
    : QObject(parent), m_records(records), m_sender(sender), m_run(run), m_prompter(prompter)
{}

bool DeviceFetch::fetchDevice(int itemValue, bool labelMode)
{
    QDir().mkpath(m_run.bufferDir());
    QDir().mkpath(m_run.path(QStringLiteral("buffer/up")));
    // Devices waiting for labels go first, in both modes.
    if (!m_records.labelQueue.isEmpty())
        itemValue = m_records.labelQueue.takeFirst();
    if (itemValue <= 0)
        return false;
    const qsizetype entry = m_records.deviceIndex.findById(QByteArray::number(itemValue));
    if (entry < 0)
        return false;

    TransferState& transfer = m_records.transfer;
    transfer.labelMode = labelMode;
    if (labelMode)
        emit listEnabled(false);
    transfer.closeFile();
    transfer.device = m_records.deviceIndex.entry(entry);
    transfer.cachePath = CachePath(m_run, transfer.device.deviceId());
    m_transfers = 0;
    m_sender.send(code::kRead,
                  Joined({transfer.device.deviceId(), transfer.device.deviceNumber(), m_records.user.userName}));
    return true;
}

void DeviceFetch::onDigestReply(QByteArrayView payload)
{
    TransferState& transfer = m_records.transfer;
    QByteArray content;
    QFile cached(transfer.cachePath);
    if (cached.open(QIODevice::ReadOnly))
        content = cached.readAll();
    if (PayloadText(payload) != DigestText(content)) {
        if (m_transfers >= kMaxTransfers) {
            m_transfers = 0;
            if (transfer.labelMode)
                emit listEnabled(true);
            m_prompter.show(QStringLiteral(u"设备档案多次下载后仍校验失败，已停止下载，请稍后重试或联系管理员"),
                            box::kWarning);
            return;
        }
        m_sender.send(code::kFileFetch, {});
        return;
    }
    m_transfers = 0;
    emit listEnabled(true);
    emit deviceReady();
}

void DeviceFetch::onFileBegin(QByteArrayView)
{
    TransferState& transfer = m_records.transfer;
    transfer.closeFile();
    // Edits saved while the server could not be reached would be replaced by the server's
    // copy: they are kept under a dated name first, and the user is told where.
    const SetAside aside = SetUnsentAside(transfer.cachePath, QDateTime::currentDateTime());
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
    auto download = std::make_unique<QSaveFile>(transfer.cachePath);
    // A file that cannot be created drops the pieces; the digest then differs at the end.
    if (download->open(QIODevice::WriteOnly))
        transfer.cacheFile = std::move(download);
    m_sender.send(code::kFilePiece, {});
}

void DeviceFetch::onFileChunk(QByteArrayView payload)
{
    QFileDevice* file = m_records.transfer.cacheFile.get();
    if (file && file->isWritable())
        file->write(payload.data(), payload.size());
    m_sender.send(code::kFilePiece, {});
}

void DeviceFetch::finishDownload()
{
    TransferState& transfer = m_records.transfer;
    if (auto* download = dynamic_cast<QSaveFile*>(transfer.cacheFile.get()))
        download->commit();
    transfer.closeFile();
    ++m_transfers;
}

} // namespace korvane
