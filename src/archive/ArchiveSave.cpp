#include "archive/ArchiveSave.h"

#include "archive/ArchiveLog.h"
#include "archive/UnsentEdits.h"
#include "base/Records.h"
#include "net/Sender.h"
#include "wire/MessageCodes.h"
#include "wire/Separators.h"

#include <QFile>
#include <QSaveFile>

#include <memory>

namespace korvane {

SaveResult SaveArchive(Records& records, Sender& sender, const QByteArray& text)
{
    TransferState& transfer = records.transfer;
    transfer.closeFile();
    if (transfer.cachePath.isEmpty())
        return SaveResult::NotWritten;

    // Marked unsent before the file is replaced: a crash between the two leaves the marker on
    // the former file (set aside needlessly at the next download, nothing lost), never the
    // edit without its marker, which the next download would replace unseen.
    const bool wasUnsent = IsUnsent(transfer.cachePath);
    transfer.uploadMark = MarkUnsent(transfer.cachePath);
    // Written beside and renamed over the cache file: a failure or a crash leaves the former
    // file whole.
    QSaveFile file(transfer.cachePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        qCWarning(lcArchive) << "archive not saved:" << transfer.cachePath << file.errorString();
        if (!wasUnsent)
            ClearUnsent(transfer.cachePath);
        return SaveResult::NotWritten;
    }
    auto reader = std::make_unique<QFile>(transfer.cachePath);
    if (!reader->open(QIODevice::ReadOnly)) {
        qCWarning(lcArchive) << "saved archive not readable for the upload:" << transfer.cachePath;
        return SaveResult::NotWritten;
    }
    transfer.cacheFile = std::move(reader);

    const CurrentUser& user = records.user;
    const QByteArray payload = Joined({QByteArray::number(user.permissionLevel), transfer.device.deviceId(),
                                       transfer.device.deviceNumber(), user.userName});
    if (!sender.send(code::kUploadBegin, payload)) {
        qCInfo(lcArchive) << "archive saved locally, upload not announced: not connected";
        transfer.closeFile();
        return SaveResult::NotAnnounced;
    }
    return SaveResult::Announced;
}

void ArchiveUploadSent(TransferState& transfer)
{
    transfer.confirmPath = transfer.cachePath;
    transfer.confirmMark = transfer.uploadMark;
}

void ArchiveUploadConfirmed(TransferState& transfer)
{
    ClearUnsentMark(transfer.confirmPath, transfer.confirmMark);
    transfer.confirmPath.clear();
    transfer.confirmMark.clear();
}

} // namespace korvane
