#include "sharing/DeviceUpload.h"

#include "base/Records.h"
#include "net/Sender.h"
#include "sharing/ChunkPump.h"
#include "text/DigestText.h"
#include "wire/MessageCodes.h"

#include <QFile>

namespace korvane {

void PumpDeviceUpload(Records& records, Sender& sender)
{
    TransferState& transfer = records.transfer;
    QFileDevice* file = transfer.cacheFile.get();
    if (!file || !file->isOpen() || !file->isReadable() || file->isWritable())
        return;
    if (const auto chunk = NextUploadChunk(*file)) {
        sender.send(code::kUploadPiece, *chunk);
        return;
    }
    transfer.closeFile();
    QByteArray content;
    QFile whole(transfer.cachePath);
    if (whole.open(QIODevice::ReadOnly))
        content = whole.readAll();
    sender.send(code::kUploadDone, DigestText(content) + "[&0&]" + transfer.device.deviceNumber());
}

} // namespace korvane
